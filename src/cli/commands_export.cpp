// Export commands: samples out of a bank file, multisample name files, library common path.
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "bank/layout.h"
#include "cli/cli_support.h"
#include "cli/commands.h"
#include "maintenance/sample_export.h"

namespace kb::cli {

namespace {

using bank::Workspace;
using maintenance::CommandStatus;
using maintenance::ExportKind;
using maintenance::ExportRequest;

// "A-B" (inclusive, A <= B) within the drum samples; nothing when malformed.
std::optional<std::pair<size_t, size_t>> parseDrumRange(const std::string& text) {
    // The dash must split two non-empty parts, so "-5", "5-" and "5" are refused before any number
    // is read. Only the first dash counts: for "1-2-3" the rest is "2-3", and it fails the
    // full-length check below.
    const size_t dash = text.find('-');
    if (dash == std::string::npos || dash == 0 || dash + 1 == text.size())
        return std::nullopt;
    try {
        size_t used = 0;
        // stoul reports through used how many characters it consumed. Requiring used == dash
        // refuses trailing text before the dash, such as "3x-5".
        const unsigned long first = std::stoul(text.substr(0, dash), &used);
        if (used != dash)
            return std::nullopt;
        const std::string rest = text.substr(dash + 1);
        const unsigned long last = std::stoul(rest, &used);
        // For example, "3-7" gives (3, 7) when 7 is below kDrumSampleCount, and "7-3" is refused
        // because first > last. A single sample is written "4-4".
        if (used != rest.size() || first > last || last >= bank::kDrumSampleCount)
            return std::nullopt;
        return std::make_pair(size_t(first), size_t(last));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The option values live in shared_ptr storage. CLI11 writes into it while parsing, and the
// returned runner, which outlives this function, reads the parsed values through its own copies of
// the pointers.
CommandRunner defineExport(CLI::App& sub) {
    auto file = std::make_shared<std::string>();
    auto dir = std::make_shared<std::string>();
    auto ms = std::make_shared<std::optional<size_t>>();
    auto drums = std::make_shared<std::string>();
    sub.add_option("BANK", *file, "Bank file (.kbb, first volume)")->required();
    sub.add_option("DIR", *dir, "Export folder (created when missing)")->required();
    auto* msOption =
        sub.add_option("--ms", *ms, "Export the samples of multisample N, flat, with its .msn file")
            ->check(CLI::Range(size_t{0}, bank::kMultisampleCount - 1));
    sub.add_option("--drums", *drums,
                   "Export drum samples A-B (inclusive), flat, or 'all' as a tree")
        ->excludes(msOption)
        ->check([](const std::string& v) {
            // A CLI11 validator returns an empty string to accept and a message to reject.
            // Malformed ranges are therefore refused while parsing, before any bank is loaded.
            return v == "all" || parseDrumRange(v) ? std::string()
                                                   : std::string("expected A-B or all");
        });
    return [file, dir, ms, drums](TerminalUi& ui) {
        ExportRequest request;
        // --ms is tested first; the two options exclude each other anyway. With neither option
        // given, the request keeps its default-constructed fields.
        if (*ms) {
            request.kind = ExportKind::SelectedMultisample;
            request.multisample = **ms;
        } else if (*drums == "all") {
            request.kind = ExportKind::AllDrumSamples;
        } else if (!drums->empty()) {
            const auto range = parseDrumRange(*drums);
            request.kind = ExportKind::DrumRange;
            // The validator above already accepted this text, so parseDrumRange yields a value
            // here.
            request.firstDrum = range->first;
            request.lastDrum = range->second;
        }
        Workspace ws;
        if (!loadAny(ws, *file, ui).ok)
            return int{kExitFailed};
        // The desktop's folder dialog: DIR is the folder confirmed.
        const std::string folder = absolutePath(*dir);
        // Both string arguments are ignored, and the callback returns the same folder every time.
        // create_directories reports its error through ec instead of throwing, and the folder is
        // returned either way.
        const auto chooseFolder = [&folder](std::string_view,
                                            std::string_view) -> std::optional<std::string> {
            std::error_code ec;
            std::filesystem::create_directories(folder, ec);
            return folder;
        };
        const auto outcome = maintenance::RunExportCommand(ws.working(), ws.currentBankPath(),
                                                           request, chooseFolder, ui);
        // Declined exits successfully. Ran succeeds only when no export error was counted. Refused
        // and Failed fall through to the failing exit below.
        switch (outcome.status) {
            case CommandStatus::Declined:
                return int{kExitOk};
            case CommandStatus::Ran:
                return outcome.result.errors == 0 ? int{kExitOk} : int{kExitFailed};
            case CommandStatus::Refused:
            case CommandStatus::Failed:
                break;
        }
        return int{kExitFailed};
    };
}

CommandRunner defineMsn(CLI::App& sub) {
    auto file = std::make_shared<std::string>();
    sub.add_option("BANK", *file, "Script or bank file")->required();
    return [file](TerminalUi& ui) {
        Workspace ws;
        if (!loadAny(ws, *file, ui).ok)
            return int{kExitFailed};
        // The exit status depends only on the error count of the name-file run.
        return maintenance::SaveMultisampleNameFiles(ws.working(), ui).errors == 0
                   ? int{kExitOk}
                   : int{kExitFailed};
    };
}

CommandRunner defineCommonPath(CLI::App& sub) {
    auto file = std::make_shared<std::string>();
    sub.add_option("BANK", *file, "Script or bank file")->required();
    return [file](TerminalUi& ui) {
        Workspace ws;
        if (!loadAny(ws, *file, ui).ok)
            return int{kExitFailed};
        // The path goes to stdout on its own line, so a script can capture it.
        std::cout << maintenance::ComputeLibraryCommonPath(ws.working()) << '\n';
        return int{kExitOk};
    };
}

}  // namespace

// Each entry pairs a subcommand name and its help summary with the function that declares its
// options and returns its runner.
std::vector<Command> ExportCommands() {
    return {
        {"export",
         "Export the samples of a bank file to WAV files (all as a library tree, --ms N, --drums "
         "A-B|all)",
         defineExport},
        {"msn", "Write the .msn name file of every used multisample beside its source WAV files",
         defineMsn},
        {"common-path", "Print the library common path of the multisample WAV paths",
         defineCommonPath},
    };
}

}  // namespace kb::cli
