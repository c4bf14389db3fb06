// Sample preparation: converting audio files into the instrument's WAV form.
#include <iostream>
#include <memory>

#include "audio/prepare.h"
#include "cli/cli_support.h"
#include "cli/commands.h"

namespace kb::cli {

namespace {

CommandRunner definePrepare(CLI::App& sub) {
    auto args = std::make_shared<std::vector<std::string>>();
    auto to = std::make_shared<std::string>();
    auto out = std::make_shared<std::string>();
    sub.add_option("--to", *to, "Convert the FILEs given into DEST_DIR, without a bank");
    sub.add_option("-o", *out, "Script file to write the prepared bank to (.kbs)");
    sub.add_option("ARGS", *args, "BANK DEST_DIR, or with --to DEST_DIR the FILEs to convert");
    // There are two forms. With --to, ARGS are the files to convert and no bank is involved.
    // Without it, ARGS must be exactly BANK and DEST_DIR, and -o is required.
    return [args, to, out](TerminalUi& ui) {
        const auto usage = [] {
            std::cerr << "kbank prepare: use `kbank prepare BANK DEST_DIR -o OUT.kbs` or "
                         "`kbank prepare --to DEST_DIR FILE...`"
                      << std::endl;
            return int{kExitUsage};
        };
        if (!to->empty()) {
            // --to with no files, or with -o (there is no bank to write), prints the usage line.
            if (args->empty() || !out->empty())
                return usage();
            std::vector<std::string> files;
            // Each file path is made absolute before conversion.
            for (const std::string& f : *args) files.push_back(absolutePath(f));
            return audio::PrepareFiles(files, absolutePath(*to), ui).ran ? int{kExitOk}
                                                                         : int{kExitFailed};
        }
        // For example, "prepare bank.kbs out" without -o, or with a third argument, prints the
        // usage line.
        if (args->size() != 2 || out->empty())
            return usage();
        bank::Workspace ws;
        if (!loadAny(ws, (*args)[0], ui).ok)
            return int{kExitFailed};
        const std::string dest = absolutePath((*args)[1]);
        // The conversion runs as one named editing step on the loaded bank. When summary.ran is
        // false, nothing is saved.
        const audio::PrepareSummary summary =
            ws.edit("Prepare Samples For The Instrument",
                    [&](editing::Edit& e) { return audio::PrepareBankSamples(e, dest, ui); });
        if (!summary.ran)
            return int{kExitFailed};
        return saveOutput(ws, *out, ui);
    };
}

}  // namespace

std::vector<Command> PrepareCommands() {
    return {{"prepare", "Convert sample files into the instrument's WAV form (16-bit, 48 kHz)",
             definePrepare}};
}

}  // namespace kb::cli
