// Previous-generation banks: import and set-list update.
#include <sys/stat.h>

#include <memory>
#include <string>

#include "cli/cli_support.h"
#include "cli/commands.h"
#include "maintenance/revazev2_import.h"

namespace kb::cli {

namespace {

// The readers end silently on a file they cannot open; the command line says why.
bool existsOrSay(const std::string& path, TerminalUi& ui) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        return true;
    ui.Error("Error", "File " + path + " not exist!");
    return false;
}

CommandRunner defineImport(CLI::App& sub) {
    auto r2 = std::make_shared<std::string>();
    auto out = std::make_shared<std::string>();
    auto into = std::make_shared<std::string>();
    sub.add_option("R2", *r2, "Revazev 2 bank file (.kbb, first volume)")->required();
    sub.add_option("-o", *out, "Script file to write (.kbs)")->required();
    sub.add_option("--into", *into,
                   "Import into this script or bank file instead of a cleared bank");
    return [r2, out, into](TerminalUi& ui) {
        bank::Workspace ws;
        if (!into->empty() && !loadAny(ws, *into, ui).ok)
            return int{kExitFailed};
        const std::string path = absolutePath(*r2);
        if (!existsOrSay(path, ui))
            return int{kExitFailed};
        // A failed read would convert the defaults over the bank: nothing is written then.
        if (!bank::ImportRevazev2Command(ws, path, ui))
            return int{kExitFailed};
        return saveOutput(ws, *out, ui);
    };
}

CommandRunner defineSetList(CLI::App& sub) {
    auto r2 = std::make_shared<std::string>();
    auto target = std::make_shared<std::string>();
    sub.add_option("R2", *r2, "Revazev 2 bank file (.kbb, first volume)")->required();
    sub.add_option("TARGET", *target,
                   "Existing bank file (.kbb) whose set list is rewritten in place")
        ->required();
    return [r2, target](TerminalUi& ui) {
        const std::string source = absolutePath(*r2);
        const std::string destination = absolutePath(*target);
        if (!existsOrSay(source, ui) || !existsOrSay(destination, ui))
            return int{kExitFailed};
        bank::Workspace ws;
        // After a failed read the set list would be the defaults: the target is left alone.
        if (!bank::ImportRevazev2Command(ws, source, ui, false))
            return int{kExitFailed};
        return bank::UpdateSetListInBankFile(ws.working(), destination, ui) ? int{kExitOk}
                                                                            : int{kExitFailed};
    };
}

}  // namespace

std::vector<Command> Revazev2Commands() {
    return {
        {"import-r2",
         "Import a Revazev 2 bank into a cleared bank (or into --into BANK) and save it with -o",
         defineImport},
        {"setlist-r2", "Import a Revazev 2 bank and write its set list into an existing bank file",
         defineSetList},
    };
}

}  // namespace kb::cli
