/*
 * Defines the kbank commands new, info, size, build, convert and verify, and the table that joins
 * them with the command lists of the other areas. Each define function registers its arguments on
 * the subcommand into values held by shared pointers, and returns a runner lambda that captures
 * those pointers. Parsing fills the values after the define function has returned, and the runner
 * reads them when it is called. Every runner makes its own Workspace, loads through loadAny when
 * it reads a file, and returns kExitOk or kExitFailed.
 */
#include "cli/commands.h"
#include "cli/cli_support.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>

#include <nlohmann/json.hpp>

#include "files/bank_compare.h"
#include "files/bank_file.h"
#include "bank/bank_summary.h"
#include "files/file_sectors.h"
#include "files/script_file.h"
#include "files/validation.h"
#include "bank/workspace.h"
#include "text/format.h"

namespace kb::cli {

namespace {

using bank::BankFileKind;
using bank::Workspace;

// Opens the file a second time, apart from the load, and takes the byte at kSectorSize - 1, the
// last byte of the first sector, as the version (0 to 255). If the file cannot be opened or the
// seek fails, the result is -1; if the file is shorter than that, the result is whatever fgetc
// returns at end of file.
int formatVersionOf(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return -1;
    int version = -1;
    if (std::fseek(f, static_cast<long>(bank::kSectorSize - 1), SEEK_SET) == 0) version = std::fgetc(f);
    std::fclose(f);
    return version;
}

CommandRunner defineNew(CLI::App& sub) {
    auto out = std::make_shared<std::string>();
    sub.add_option("OUT", *out, "Script file to write (.kbs)")->required();
    return [out](TerminalUi& ui) {
        // The sizes of the empty bank are stored, so that `info` shows what a build would give.
        Workspace ws;
        return bank::SaveScriptCommand(ws, absolutePath(*out), ui, bank::Recalculate::Yes) ? kExitOk : kExitFailed;
    };
}

CommandRunner defineInfo(CLI::App& sub) {
    auto file = std::make_shared<std::string>();
    auto json = std::make_shared<bool>(false);
    sub.add_option("FILE", *file, "Script or bank file")->required();
    sub.add_flag("--json", *json, "Print one JSON object");
    return [file, json](TerminalUi& ui) {
        Workspace ws;
        const LoadedFile loaded = loadAny(ws, *file, ui);
        // A failed load ends the command before anything is printed to stdout.
        if (!loaded.ok) return int{kExitFailed};
        const bank::bank_file_info& info = ws.working().fileInfo();
        const bank::BankCounts counts = bank::CountBankContents(ws.working());
        const char* kind = loaded.kind == BankFileKind::Script ? "script" : "bank";
        // The version is read from the path as the user typed it, while the load used its absolute
        // form.
        const int version = formatVersionOf(*file);
        // The JSON form has the same fields in the same order as the text form, because
        // ordered_json keeps keys in insertion order. dump(-1) writes it compactly on one line.
        if (*json) {
            nlohmann::ordered_json j;
            j["file"] = *file;
            j["kind"] = kind;
            j["formatVersion"] = version;
            j["totalSize"] = info.totalSize();
            j["sampleDataStart"] = info.sampleDataStart();
            j["sampleDataSize"] = info.sampleDataSize();
            j["namesDataSize"] = info.namesDataSize();
            j["storedPath"] = info.path();
            j["usedPresets"] = counts.usedPresets;
            j["usedSounds"] = counts.usedSounds;
            j["usedMultisamples"] = counts.usedMultisamples;
            j["filledMultisampleSlots"] = counts.filledMultisampleSlots;
            j["usedDrumSamples"] = counts.usedDrumSamples;
            // Paths from banks made elsewhere need not be UTF-8: replace what is not.
            std::cout << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        } else {
            // The four sizes go through text::FormatGrouped here, while the JSON form gives them
            // as bare numbers.
            std::cout << "File:                     " << *file << '\n'
                      << "Kind:                     " << kind << '\n'
                      << "Format version:           " << version << '\n'
                      << "Total size:               " << text::FormatGrouped(info.totalSize()) << " bytes\n"
                      << "Sample data start:        " << text::FormatGrouped(info.sampleDataStart()) << " bytes\n"
                      << "Sample data size:         " << text::FormatGrouped(info.sampleDataSize()) << " bytes\n"
                      << "Path/names data size:     " << text::FormatGrouped(info.namesDataSize()) << " bytes\n"
                      << "Stored path:              " << info.path() << '\n'
                      << "Used presets:             " << counts.usedPresets << '\n'
                      << "Used sounds:              " << counts.usedSounds << '\n'
                      << "Used multisamples:        " << counts.usedMultisamples << '\n'
                      << "Filled multisample slots: " << counts.filledMultisampleSlots << '\n'
                      << "Used drum samples:        " << counts.usedDrumSamples << '\n';
        }
        return int{kExitOk};
    };
}

CommandRunner defineSize(CLI::App& sub) {
    auto file = std::make_shared<std::string>();
    sub.add_option("SCRIPT", *file, "Script (or bank file) to measure")->required();
    return [file](TerminalUi& ui) {
        Workspace ws;
        if (!loadAny(ws, *file, ui).ok) return int{kExitFailed};
        bank::BankSizeInfo sizes;
        // ValidateBank fills sizes. Nothing here looks at the validation's outcome, so the
        // estimate is printed and kExitOk returned whatever it reports to ui.
        bank::ValidateBank(ws.working(), sizes, ui);
        std::cout << bank::EstimateBankSizeText(sizes) << '\n';
        return int{kExitOk};
    };
}

CommandRunner defineBuild(CLI::App& sub) {
    auto script = std::make_shared<std::string>();
    auto out = std::make_shared<std::string>();
    sub.add_option("SCRIPT", *script, "Script to build from")->required();
    sub.add_option("OUT", *out, "Bank file to write (.kbb); volumes .K01, .K02 ... beside it")->required();
    return [script, out](TerminalUi& ui) {
        Workspace ws;
        // The script is loaded through loadAny, so a bank file given here is read by its content
        // too.
        if (!loadAny(ws, *script, ui).ok) return int{kExitFailed};
        // The output is made absolute because the bank records where it was built.
        return bank::BuildBankFileCommand(ws, absolutePath(*out), ui) ? int{kExitOk} : int{kExitFailed};
    };
}

CommandRunner defineConvert(CLI::App& sub) {
    auto in = std::make_shared<std::string>();
    auto out = std::make_shared<std::string>();
    auto recalculate = std::make_shared<bool>(false);
    sub.add_option("IN", *in, "Script or bank file to read")->required();
    sub.add_option("OUT", *out, "Script file to write (.kbs)")->required();
    sub.add_flag("--recalculate", *recalculate, "Validate first and store the new sizes and path");
    return [in, out, recalculate](TerminalUi& ui) {
        Workspace ws;
        if (!loadAny(ws, *in, ui).ok) return int{kExitFailed};
        // Without --recalculate, the sizes and path read from the input are written back as they
        // were.
        const bank::Recalculate r = *recalculate ? bank::Recalculate::Yes : bank::Recalculate::No;
        return bank::SaveScriptCommand(ws, absolutePath(*out), ui, r) ? int{kExitOk} : int{kExitFailed};
    };
}

CommandRunner defineVerify(CLI::App& sub) {
    auto file = std::make_shared<std::string>();
    auto against = std::make_shared<std::string>();
    sub.add_option("FILE", *file, "Script or bank file to check")->required();
    sub.add_option("--against", *against,
                   "Script the bank file was built from: every record, path and sample must match it");
    return [file, against](TerminalUi& ui) {
        Workspace ws;
        const LoadedFile loaded = loadAny(ws, *file, ui);
        // A loader that warns and goes on has not read a sound file.
        if (!loaded.ok) {
            std::cout << "FAILED" << '\n';
            return int{kExitFailed};
        }
        // ui remembers the first problem reported during the load. A loader that reported one and
        // still returned true fails verify here, with that problem printed.
        if (ui.firstProblem()) {
            std::cout << "FAILED: " << *ui.firstProblem() << '\n';
            return int{kExitFailed};
        }
        // --against defaults to empty, so an empty string means the option was not given.
        if (!against->empty()) {
            if (loaded.kind != BankFileKind::BankFile) {
                ui.Error("Error", "--against compares a bank file with its script; " + *file + " is a script!");
                return int{kExitFailed};
            }
            // The script loads into a separate Workspace, so the bank file's working bank stays as
            // loaded for the comparison.
            Workspace project;
            if (!loadAny(project, *against, ui).ok) {
                std::cout << "FAILED" << '\n';
                return int{kExitFailed};
            }
            // The same ui carries over, and the check above found no problem before this load, so
            // any problem now came from loading the script.
            if (ui.firstProblem()) {
                std::cout << "FAILED: " << *ui.firstProblem() << '\n';
                return int{kExitFailed};
            }
            std::string difference;
            // The bank file's absolute path is passed along with both banks. Match falls through
            // to OK; Differs prints the text that CompareBuiltBank put into difference.
            switch (bank::CompareBuiltBank(ws.working(), project.working(), absolutePath(*file), ui, difference)) {
                case bank::CompareResult::Match:
                    break;
                case bank::CompareResult::Differs:
                    std::cout << "DIFFERS: " << difference << '\n';
                    return int{kExitFailed};
                case bank::CompareResult::Failed:
                    std::cout << "FAILED" << '\n';
                    return int{kExitFailed};
            }
        }
        // Reached only when the load raised no problem and, if --against was given, the comparison
        // matched.
        std::cout << "OK" << '\n';
        return int{kExitOk};
    };
}

}  // namespace

const std::vector<Command>& CommandTable() {
    // The table is built once, on the first call, by the lambda that initialises the static. Later
    // calls return the same vector.
    static const std::vector<Command> table = [] {
        std::vector<Command> all = {
        {"new", "Write the script of a cleared bank", defineNew},
        {"info", "Show the format, sizes, stored path and content counts of a script or bank file", defineInfo},
        {"size", "Validate a bank and print its estimated bank file size", defineSize},
        {"build", "Build the bank file and its volumes from a script", defineBuild},
        {"convert", "Save a script or bank file as a script", defineConvert},
        {"verify", "Load a script or bank file with every check and report OK or the failure", defineVerify},
        };
        // The six commands above come first, then each area's list, appended in the order given
        // here, which sets the order of the whole table.
        for (const std::vector<Command>& area :
             {EditingCommands(), ListCommands(), ExportCommands(), CheckCommands(), Revazev2Commands(), AudioCommands(),
              SideFileCommands(), AssistantCommands(), CardCommands(), PrepareCommands()}) {
            all.insert(all.end(), area.begin(), area.end());
        }
        return all;
    }();
    return table;
}

}  // namespace kb::cli
