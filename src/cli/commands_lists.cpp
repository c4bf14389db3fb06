// List and path commands: text replacement in WAV paths, relinking the library, and the sound
// reorganisation.
#include <iostream>
#include <memory>

#include "cli/cli_support.h"
#include "cli/commands.h"
#include "editing/list_operations.h"
#include "editing/path_edits.h"

namespace kb::cli {

namespace {

// BANK positional and -o OUT.kbs, shared by the commands that change the bank.
struct BankInOut {
    // Shared pointers let the copies of BankInOut captured by runner lambdas see the strings CLI11
    // wrote while parsing.
    std::shared_ptr<std::string> bank = std::make_shared<std::string>();
    std::shared_ptr<std::string> out = std::make_shared<std::string>();
    void declare(CLI::App& sub) {
        sub.add_option("BANK", *bank, "Script or bank file to read")->required();
        // -o is required, so a changing command always writes a separate script rather than
        // touching the file it read.
        sub.add_option("-o", *out, "Script file to write the changed bank to (.kbs)")->required();
    }
};

CommandRunner defineReplace(CLI::App& sub) {
    BankInOut io;
    io.declare(sub);
    auto find = std::make_shared<std::string>();
    auto replacement = std::make_shared<std::string>();
    auto drums = std::make_shared<bool>(false);
    sub.add_option("FIND", *find, "Text to replace (letter case exact)")->required();
    sub.add_option("REPLACEMENT", *replacement, "Text to put in its place")->required();
    sub.add_flag("--drums", *drums, "Replace in the drum sample paths instead of the multisample paths");
    return [io, find, replacement, drums](TerminalUi& ui) {
        bank::Workspace ws;
        if (!loadAny(ws, *io.bank, ui).ok) return int{kExitFailed};
        // The --drums flag selects which of the two path lists the replacement searches.
        const editing::PathList list = *drums ? editing::PathList::Drums : editing::PathList::Multisamples;
        // ws.edit runs the lambda as one named editing step and passes back its result. Here that
        // result is the number of paths ReplaceInPaths changed.
        const size_t changed = ws.edit("Replace text in file path", [&](editing::Edit& e) {
            return editing::ReplaceInPaths(e, list, *find, *replacement);
        });
        // The count is printed even when it is zero, and the output is saved in that case too.
        std::cout << changed << " paths changed\n";
        return saveOutput(ws, *io.out, ui);
    };
}

CommandRunner defineRelink(CLI::App& sub) {
    BankInOut io;
    io.declare(sub);
    auto oldPrefix = std::make_shared<std::string>();
    auto folder = std::make_shared<std::string>();
    sub.add_option("OLD_PREFIX", *oldPrefix, "Start of the paths as the bank stores them (e.g. D:\\Lib\\)")->required();
    sub.add_option("NEW_FOLDER", *folder, "Folder where the library lives now")->required();
    return [io, oldPrefix, folder](TerminalUi& ui) {
        bank::Workspace ws;
        if (!loadAny(ws, *io.bank, ui).ok) return int{kExitFailed};
        // The new folder is made absolute, so the stored paths do not depend on the directory
        // kbank was started from.
        const std::string target = absolutePath(*folder);
        // The counts are taken from the bank before the edit below, so they describe the stored
        // paths and the effect the relink would have.
        const editing::RelinkCounts counts = editing::CountRelink(ws.working(), *oldPrefix, target);
        ws.edit("Relink Library Folder", [&](editing::Edit& e) { editing::Relink(e, *oldPrefix, target); });
        std::cout << "Paths:              " << counts.paths << '\n'
                  << "Existing before:    " << counts.existNow << '\n'
                  << "Existing after:     " << counts.existAfter << '\n'
                  << "Changed:            " << counts.changed << '\n';
        return saveOutput(ws, *io.out, ui);
    };
}

CommandRunner defineReorganizeSounds(CLI::App& sub) {
    BankInOut io;
    io.declare(sub);
    return [io](TerminalUi& ui) {
        bank::Workspace ws;
        if (!loadAny(ws, *io.bank, ui).ok) return int{kExitFailed};
        ws.edit("Reorganize all SOUNDS", [&](editing::Edit& e) { editing::ReorganizeSoundsCommand(e, ui); });
        // If the reorganisation asked a question nobody could answer, it took No. The run ends
        // with the usage status and writes no output.
        if (ui.unansweredQuestion()) return int{kExitUsage};
        return saveOutput(ws, *io.out, ui);
    };
}

}  // namespace

std::vector<Command> ListCommands() {
    return {
        {"replace", "Replace text in every multisample (or, with --drums, drum sample) WAV path", defineReplace},
        {"relink", "Move the library: replace the paths' prefix by a folder, flipping separators for this system",
         defineRelink},
        {"reorganize-sounds", "Close the gaps of empty sounds and rewrite the presets' sound numbers",
         defineReorganizeSounds},
    };
}

}  // namespace kb::cli
