// A whole bank as bytes and paths, for byte-for-byte comparisons (undo, unchanged banks).
#pragma once

#include <string>
#include <vector>

#include "bank/bank.h"

namespace kb::test {

struct BankSnapshot {
    std::vector<uint8_t> image;
    std::vector<std::string> multisamplePaths;
    std::vector<std::string> drumPaths;

    explicit BankSnapshot(const bank::Bank& b)
        : image(b.image(), b.image() + bank::kBankImageSize),
          multisamplePaths(b.allMultisamplePaths().begin(), b.allMultisamplePaths().end()),
          drumPaths(b.drumPaths().begin(), b.drumPaths().end()) {}
    bool operator==(const BankSnapshot&) const = default;
};

}  // namespace kb::test
