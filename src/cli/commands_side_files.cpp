// Parameter side files and the name list: kpp, ksp, dif (each with save and load) and names.
#include <memory>
#include <string>

#include "cli/cli_support.h"
#include "cli/commands.h"
#include "maintenance/side_files.h"

namespace kb::cli {

namespace {

using bank::Workspace;

// Holds the bank to read, the side file to write or read, and the script to write after a load.
// sound is only declared for kpp and stays 0 otherwise.
struct SideFileArgs {
    std::string bank;
    std::string file;
    std::string out;
    size_t sound = 0;
};

// A save writes FILE from BANK; a load reads FILE into BANK and writes the result to -o.
struct SaveLoad {
    // These point to subcommands owned by the parent CLI::App. After parsing, they tell which of
    // the two ran.
    CLI::App* save = nullptr;
    CLI::App* load = nullptr;
    // Each subcommand binds to its own arguments. The shared pointers keep them alive in the
    // copies of SaveLoad captured by the runners.
    std::shared_ptr<SideFileArgs> saveArgs = std::make_shared<SideFileArgs>();
    std::shared_ptr<SideFileArgs> loadArgs = std::make_shared<SideFileArgs>();
};

SaveLoad defineSaveLoad(CLI::App& sub, const char* what, const char* ext, bool withSound) {
    SaveLoad s;
    // Exactly one of save and load must be given, so a runner that finds save unparsed can treat
    // the call as a load.
    sub.require_subcommand(1);
    s.save = sub.add_subcommand("save", std::string("Write the ") + what);
    s.save->add_option("BANK", s.saveArgs->bank, "Script or bank file")->required();
    if (withSound)
        s.save->add_option("--sound", s.saveArgs->sound, "Sound number")
            ->required()
            ->check(CLI::Range(0, 9999));
    s.save->add_option("OUT", s.saveArgs->file, std::string("File to write (") + ext + ")")
        ->required();

    s.load = sub.add_subcommand("load", std::string("Read the ") + what + " into the bank");
    s.load->add_option("BANK", s.loadArgs->bank, "Script or bank file")->required();
    if (withSound)
        s.load->add_option("--sound", s.loadArgs->sound, "Sound number")
            ->required()
            ->check(CLI::Range(0, 9999));
    s.load->add_option("IN", s.loadArgs->file, std::string("File to read (") + ext + ")")
        ->required();
    s.load->add_option("-o", s.loadArgs->out, "Script file to write the changed bank to (.kbs)")
        ->required();
    return s;
}

// Loads the bank, runs `save(bank, path)`; the exit status.
template <typename Save>
int runSave(const SideFileArgs& a, TerminalUi& ui, Save save) {
    Workspace ws;
    if (!loadAny(ws, a.bank, ui).ok)
        return kExitFailed;
    // The side file path is made absolute, and the callback's bool becomes the exit status.
    return save(ws.working(), absolutePath(a.file)) ? kExitOk : kExitFailed;
}

// Loads the bank, runs `load(edit, path)` as one step, writes the result to -o.
template <typename Load>
int runLoad(const SideFileArgs& a, const char* caption, TerminalUi& ui, Load load) {
    Workspace ws;
    if (!loadAny(ws, a.bank, ui).ok)
        return kExitFailed;
    const std::string path = absolutePath(a.file);
    // The load runs as one named editing step, and its bool result is passed back through ws.edit.
    const bool loaded = ws.edit(caption, [&](editing::Edit& e) { return load(e, path); });
    // A failed load writes no output script.
    if (!loaded)
        return kExitFailed;
    // A question nobody could answer was taken as No: no bank is written on that guess.
    if (ui.unansweredQuestion())
        return kExitUsage;
    return saveOutput(ws, a.out, ui);
}

CommandRunner defineKpp(CLI::App& sub) {
    const SaveLoad s = defineSaveLoad(sub, "program parameter file of a sound", ".kpp", true);
    return [s](TerminalUi& ui) {
        // Exactly one subcommand is required, so falling past this branch means load was parsed.
        if (s.save->parsed()) {
            // The sound number is read into a local that the callback captures by reference.
            // runSave calls the callback before returning, so the local is still alive.
            const size_t sound = s.saveArgs->sound;
            return runSave(*s.saveArgs, ui, [&](const bank::Bank& b, const std::string& path) {
                return maintenance::SaveSoundParameters(b, sound, path, ui);
            });
        }
        const size_t sound = s.loadArgs->sound;
        // The caption names the editing step that the load is recorded under.
        return runLoad(*s.loadArgs, "Read Current Program Parameters from file...", ui,
                       [&](editing::Edit& e, const std::string& path) {
                           return maintenance::LoadSoundParameters(e, sound, path, ui);
                       });
    };
}

CommandRunner defineKsp(CLI::App& sub) {
    const SaveLoad s =
        defineSaveLoad(sub, "system parameter file (global settings)", ".ksp", false);
    return [s](TerminalUi& ui) {
        if (s.save->parsed()) {
            return runSave(*s.saveArgs, ui, [&](const bank::Bank& b, const std::string& path) {
                return maintenance::SaveSystemParameters(b, path, ui);
            });
        }
        return runLoad(*s.loadArgs, "Read System /Global/ Settings from file...", ui,
                       [&](editing::Edit& e, const std::string& path) {
                           return maintenance::LoadSystemParameters(e, path, ui);
                       });
    };
}

CommandRunner defineDif(CLI::App& sub) {
    const SaveLoad s =
        defineSaveLoad(sub, "drum info file (drum tables and drum paths)", ".dif", false);
    return [s](TerminalUi& ui) {
        if (s.save->parsed()) {
            return runSave(*s.saveArgs, ui, [&](const bank::Bank& b, const std::string& path) {
                return maintenance::SaveDrumInfo(b, path, ui);
            });
        }
        return runLoad(*s.loadArgs, "Load DRUMS Info...", ui,
                       [&](editing::Edit& e, const std::string& path) {
                           return maintenance::LoadDrumInfo(e, path, ui);
                       });
    };
}

CommandRunner defineNames(CLI::App& sub) {
    // names only has the save direction, and reuses SideFileArgs with out and sound left unused.
    auto a = std::make_shared<SideFileArgs>();
    sub.add_option("BANK", a->bank, "Script or bank file")->required();
    sub.add_option("OUT", a->file, "Text file to write (.txt)")->required();
    return [a](TerminalUi& ui) {
        return runSave(*a, ui, [&](const bank::Bank& b, const std::string& path) {
            return maintenance::ExportNameList(b, path, ui);
        });
    };
}

}  // namespace

// Each entry pairs a subcommand name and summary with its defining function.
std::vector<Command> SideFileCommands() {
    return {
        {"kpp", "Save or load the program parameter file (.kpp) of a sound", defineKpp},
        {"ksp", "Save or load the system parameter file (.ksp)", defineKsp},
        {"dif", "Save or load the drum info file (.dif)", defineDif},
        {"names", "Write the name list of presets, sounds and multisamples", defineNames},
    };
}

}  // namespace kb::cli
