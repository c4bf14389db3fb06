/*
 * Checks that each on-disk record type compiles to the byte size the bank files use, and turns
 * every mismatch into a user-facing message; with all sizes right the result is empty.
 */
#include "bank/record_sizes.h"

#include <cstddef>

#include "bank/bank.h"
#include "bank/revazev2_bank.h"

namespace kb::bank {

namespace {

// One row of the check: the type's name for the message, its compiled sizeof, and the size its
// record has in the file.
struct SizeCheck {
    const char* name;
    size_t actual;
    size_t expected;
};

}  // namespace

// Walks the table in its written order, so messages come out in that order.
std::vector<std::string> RecordSizeMessages() {
    const SizeCheck checks[] = {
        {"global_parameter", sizeof(global_parameter), 2048},
        {"blend", sizeof(blend), 512},
        {"s2_sample_V2", sizeof(s2_sample_V2), 6},
        {"s2_sample_V3", sizeof(s2_sample_V3), 10},
        {"s2_multisample_V2", sizeof(s2_multisample_V2), 1024},
        {"s2_multisample_V3", sizeof(s2_multisample_V3), 1536},
        {"s2_upper_parameters", sizeof(s2_upper_parameters), 176},
        {"s2_help_synth_parameters", sizeof(s2_help_synth_parameters), 64},
        {"s2_preset_terca_parameters", sizeof(s2_preset_terca_parameters), 16},
        {"s2_preset_scala_parameters", sizeof(s2_preset_scala_parameters), 14},
        {"s2_preset", sizeof(s2_preset), 1024},
        {"s3_sample_in_bank_file_V1", sizeof(s3_sample_in_bank_file_V1), 20},
        {"s3_multisample_in_bank_file_V1", sizeof(s3_multisample_in_bank_file_V1), 2560},
        {"global_parameter", sizeof(global_parameter), 2048},
        {"blend", sizeof(blend), 512},
        {"upper_parameters", sizeof(upper_parameters), 64},
        {"preset_terca_parameters", sizeof(preset_terca_parameters), 16},
        {"preset_scala_parameters", sizeof(preset_scala_parameters), 14},
        {"preset", sizeof(preset), 1024},
    };
    std::vector<std::string> messages;
    for (const SizeCheck& c : checks) {
        if (c.actual != c.expected) {
            // E.g. blend compiling to 516 bytes gives "Size of struct blend is not equal to 512
            // bytes!".
            messages.push_back("Size of struct " + std::string(c.name) + " is not equal to " +
                               std::to_string(c.expected) + " bytes!");
        }
    }
    return messages;
}

}  // namespace kb::bank
