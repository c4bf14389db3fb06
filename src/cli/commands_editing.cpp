// Editing commands: placement, path replacement, relink, sound reorganisation, drums.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_support.h"
#include "cli/commands.h"
#include "editing/drum_editing.h"
#include "editing/multisample_editing.h"

namespace kb::cli {

namespace {

struct PlaceOptions {
    std::string bank;
    unsigned multisample = 0;
    // Without `--criterion`, files are placed by note number.
    std::string criterion = "number";
    // Kept as text so that IsMember can accept both "+12" and "12".
    std::string transpose = "0";
    std::vector<std::string> files;
    std::string out;
};

// Names outside the three listed fall back to NoteNumber. IsMember means only "number" reaches
// that line.
editing::PlacementCriterion criterionNamed(const std::string& name) {
    if (name == "name-blank")
        return editing::PlacementCriterion::NoteNameBlank;
    if (name == "name")
        return editing::PlacementCriterion::NoteName;
    if (name == "name-lower")
        return editing::PlacementCriterion::NoteNameLower;
    return editing::PlacementCriterion::NoteNumber;
}

CommandRunner definePlace(CLI::App& sub) {
    auto o = std::make_shared<PlaceOptions>();
    sub.add_option("BANK", o->bank, "Script or bank file")->required();
    // Multisample 0 cannot be chosen. The accepted range is 1..kMultisampleCount-1.
    sub.add_option("--ms", o->multisample, "Multisample number (1..9999)")
        ->required()
        ->check(CLI::Range(1u, unsigned(bank::kMultisampleCount - 1)));
    sub.add_option("--criterion", o->criterion, "number, name-blank, name or name-lower")
        ->check(CLI::IsMember({"number", "name-blank", "name", "name-lower"}));
    sub.add_option("--transpose", o->transpose, "-48, -36, ..., +48")
        ->check(CLI::IsMember({"-48", "-36", "-24", "-12", "0", "+0", "+12", "+24", "+36", "+48",
                               "12", "24", "36", "48"}));
    sub.add_option("WAV", o->files, "WAV files, in the order the dialog would give them")
        ->required();
    sub.add_option("-o", o->out, "Script to write (.kbs)")->required();
    return [o](TerminalUi& ui) {
        bank::Workspace ws;
        if (!loadAny(ws, o->bank, ui).ok)
            return int{kExitFailed};
        // std::stoi accepts a leading plus, so "+12" and "12" give the same value, 12. The option
        // check keeps the value to multiples of 12 from -48 to 48.
        const auto transposition = editing::PlacementTransposition(std::stoi(o->transpose));
        std::vector<std::string> files;
        // Made absolute while keeping the order given.
        for (const std::string& f : o->files) files.push_back(absolutePath(f));
        editing::PlaceByNameCommand(ws, o->multisample, files, criterionNamed(o->criterion),
                                    *transposition, ui);
        return saveOutput(ws, o->out, ui);
    };
}

// kbank drums add BANK --from N WAV... -o OUT.kbs
CommandRunner defineDrums(CLI::App& sub) {
    auto bankPath = std::make_shared<std::string>();
    // -1 until `--from` is parsed. The range is checked in the runner, not by CLI11.
    auto from = std::make_shared<long long>(-1);
    auto files = std::make_shared<std::vector<std::string>>();
    auto out = std::make_shared<std::string>();
    sub.require_subcommand(1);
    CLI::App* add = sub.add_subcommand(
        "add", "Add drum WAV files from drum sample N on, as \"Add MULTIPLE WAV files\" does");
    add->add_option("BANK", *bankPath, "Bank script or bank file")->required();
    add->add_option("--from", *from, "First drum sample to look at (1..32767)")->required();
    add->add_option("WAV", *files, "WAV files, in the order to add them")->required();
    add->add_option("-o", *out, "Script file to write the changed bank to (.kbs)")->required();
    return [bankPath, from, files, out](TerminalUi& ui) {
        // The valid range is 1..kDrumSampleCount-1. 0 and anything past the last drum sample are
        // refused with kExitUsage.
        if (*from < 1 || *from >= static_cast<long long>(bank::kDrumSampleCount)) {
            std::cerr << "kbank drums add: --from takes a drum sample number 1..32767" << std::endl;
            return int{kExitUsage};
        }
        bank::Workspace ws;
        if (!loadAny(ws, *bankPath, ui).ok)
            return int{kExitFailed};
        std::vector<std::string> paths;
        paths.reserve(files->size());
        for (const std::string& f : *files) paths.push_back(absolutePath(f));
        // The workspace edit runs under this name. Its lambda passes on the result of
        // AddDrumSampleFiles.
        ws.edit("Add MULTIPLE WAV files, starting from current position...", [&](editing::Edit& e) {
            return editing::AddDrumSampleFiles(e, size_t(*from), paths, ui);
        });
        // The changed bank is written to the script named by -o.
        return saveOutput(ws, *out, ui);
    };
}

}  // namespace

// Adds place and drums to the shared command table.
std::vector<Command> EditingCommands() {
    return {
        {"place", "Place WAV files into the slots of a multisample by the note in their names",
         definePlace},
        {"drums", "Drum sample commands (add)", defineDrums},
    };
}

}  // namespace kb::cli
