// The assistants without their windows: search and bank combinator.
#include <charconv>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "assistants/combinator.h"
#include "assistants/search.h"
#include "cli/cli_support.h"
#include "cli/commands.h"

namespace kb::cli {

namespace {

// `kbank search BANK TEXT [--in presets|sounds|multisamples|paths]...`: the search assistant's
// result lists. Without --in it searches what the window's check boxes search at start (the
// three name lists). One list prints its lines alone; several print each after a heading line
// "Presets: N" (N lines follow), in the window's order.
CommandRunner defineSearch(CLI::App& sub) {
    // Filled in by CLI11 while parsing. It is held through a shared_ptr so that the runner
    // returned below can still read it after this function has returned.
    struct Args {
        std::string bank;
        std::string text;
        std::vector<std::string> lists;
    };
    // The options bind to fields of this shared object, and the runner captures the pointer, so
    // the parsed values live as long as the runner.
    auto args = std::make_shared<Args>();
    sub.add_option("BANK", args->bank, "Script or bank file")->required();
    sub.add_option("TEXT", args->text, "Text to find, letter case ignored")->required();
    // `--in` can be repeated or comma-separated, so "--in presets,paths" and "--in presets --in
    // paths" give the same two entries. IsMember rejects any other word at parse time.
    sub.add_option("--in", args->lists,
                   "What to search (repeatable; default: the three name lists)")
        ->check(CLI::IsMember({"presets", "sounds", "multisamples", "paths"}))
        ->delimiter(',');
    return [args](TerminalUi& ui) {
        // The scope is left at its default when `--in` is absent.
        assistants::SearchScope scope;
        if (!args->lists.empty()) {
            // Once any `--in` is given, start with every list off and turn on only the named ones.
            // A name given twice just sets the same flag again.
            scope = {false, false, false, false};
            for (const std::string& list : args->lists) {
                scope.presets |= list == "presets";
                scope.sounds |= list == "sounds";
                scope.multisamples |= list == "multisamples";
                scope.paths |= list == "paths";
            }
        }
        bank::Workspace ws;
        // loadAny takes a script or a bank file. On failure it is left to loadAny and the core to
        // say why, and the runner only returns kExitFailed.
        if (!loadAny(ws, args->bank, ui).ok)
            return int{kExitFailed};
        // The search runs on the bank as loaded. Nothing is changed or saved.
        const assistants::SearchResults found = assistants::Search(ws.working(), args->text, scope);

        // Refers to a list inside `found`, which lives until the runner returns, so the references
        // stay valid during printing.
        struct List {
            bool searched;
            const char* heading;
            const assistants::TextLines& lines;
        };
        // The order of this array is the printed order: Presets, Sounds, Multisamples, Paths.
        const List lists[] = {{scope.presets, "Presets", found.presets},
                              {scope.sounds, "Sounds", found.sounds},
                              {scope.multisamples, "Multisamples", found.multisamples},
                              {scope.paths, "Paths", found.paths}};
        // The number of lists searched decides whether headings are printed. For example, "--in
        // sounds,paths" gives 2: with 3 sound hits and no path hits, the output is "Sounds: 3",
        // three lines, then "Paths: 0".
        const int searched =
            int(scope.presets) + int(scope.sounds) + int(scope.multisamples) + int(scope.paths);
        for (const List& list : lists) {
            if (!list.searched)
                continue;
            if (searched > 1)
                std::cout << list.heading << ": " << list.lines.size() << '\n';
            // Each result line is printed as given, one per output line.
            for (size_t i = 0; i < list.lines.size(); ++i) std::cout << list.lines[i] << '\n';
        }
        std::cout.flush();
        // Flushing first lets a failed write show in the stream state, which then turns into
        // kExitFailed.
        return std::cout ? int{kExitOk} : int{kExitFailed};
    };
}

// ---------------------------------------------------------------------------------------------
// combine

// One --sounds or --presets selection: SLOT:FROM[-TO][@DEST].
struct Selection {
    // Set by parseSlot, which subtracts one from the 1-based SLOT the user typed.
    size_t slot = 0;  // 0-based
    // FROM and TO form an inclusive range, with FROM <= TO enforced by parseSelection.
    size_t first = 0;
    size_t last = 0;
    // Value-initialised steps keep this -1. Only an "@DEST" in the text sets it, to 0..9999.
    long destination = -1;  // -1: where the previous selection of the same kind ended
};

// Accepts decimal digits only, covering the whole of `text`. An empty text, a sign, trailing
// characters ("12a") or a value above `max` all give false.
bool parseNumber(std::string_view text, size_t& value, size_t max) {
    if (text.empty())
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size() && value <= max;
}

// Slot numbers are 1-based, as the window's tabs show them, and must name a given source.
bool parseSlot(std::string_view text, size_t sources, size_t& slot) {
    // Valid texts are 1..sources. With 3 sources, "3" gives slot 2, while "0" and "4" fail.
    size_t n = 0;
    if (!parseNumber(text, n, sources) || n == 0)
        return false;
    slot = n - 1;
    return true;
}

// Example: "2:10-20@5" with at least 2 sources gives slot 1, first 10, last 20, destination 5.
// "1:7" gives first = last = 7 and leaves destination at -1.
bool parseSelection(const std::string& text, size_t sources, Selection& out) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos ||
        !parseSlot(std::string_view(text).substr(0, colon), sources, out.slot))
        return false;
    std::string_view rest = std::string_view(text).substr(colon + 1);
    // "@DEST" is split off first, so that the range part is parsed without it.
    if (const size_t at = rest.find('@'); at != std::string_view::npos) {
        size_t destination = 0;
        if (!parseNumber(rest.substr(at + 1), destination, 9999))
            return false;
        out.destination = static_cast<long>(destination);
        rest = rest.substr(0, at);
    }
    // With no dash, substr(0, npos) is the whole rest and yields a single number. "5-" fails,
    // because the empty text after the dash is rejected.
    const size_t dash = rest.find('-');
    if (!parseNumber(rest.substr(0, dash), out.first, 9999))
        return false;
    out.last = out.first;
    if (dash != std::string_view::npos && !parseNumber(rest.substr(dash + 1), out.last, 9999))
        return false;
    // A reversed range such as "9-3" is refused.
    return out.first <= out.last;
}

CommandRunner defineCombine(CLI::App& sub) {
    // Each target is in a shared_ptr because CLI11 writes through references to it while the
    // runner captures copies of the pointers with [=].
    auto sources = std::make_shared<std::vector<std::string>>();
    auto out = std::make_shared<std::string>();
    auto sounds = std::make_shared<std::vector<std::string>>();
    auto presets = std::make_shared<std::vector<std::string>>();
    auto all = std::make_shared<std::vector<std::string>>();
    auto globals = std::make_shared<std::string>();
    // The position of each file among the SOURCE arguments is its slot, from 0 up to
    // kSourceSlotCount - 1.
    sub.add_option("SOURCE", *sources, "Source bank files (.kbb), slots 1 to 4 in this order")
        ->required()
        ->expected(1, static_cast<int>(assistants::kSourceSlotCount));
    sub.add_option("-o,--output", *out, "Destination: a bank file (.kbb) or a bank script (.kbs)")
        ->required();
    CLI::Option* soundOption = sub.add_option(
        "--sounds", *sounds,
        "SLOT:FROM[-TO][@DEST]: add sounds FROM..TO of source SLOT from destination position "
        "DEST on (default: after the last sound added)");
    CLI::Option* presetOption = sub.add_option(
        "--presets", *presets,
        "SLOT:FROM[-TO][@DEST]: add presets FROM..TO of source SLOT with their sounds from "
        "destination position DEST on (default: after the last preset added)");
    CLI::Option* allOption = sub.add_option(
        "--all", *all, "SLOT: every used preset and sound of source SLOT, and its global settings");
    CLI::Option* globalsOption = sub.add_option(
        "--globals", *globals, "SLOT or 'default': where the global settings come from");
    // Each occurrence takes one value, and TakeAll keeps every occurrence. Each vector therefore
    // holds one entry per use, in command-line order.
    for (CLI::Option* o : {soundOption, presetOption, allOption}) o->expected(1);
    soundOption->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    presetOption->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    allOption->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);

    // The subcommand is captured so that parse_order() can be read once parsing is done.
    CLI::App* app = &sub;
    return [=](TerminalUi& ui) {
        const size_t sourceCount = sources->size();
        // The selections in command-line order: the destination positions depend on it.
        struct Step {
            char kind;  // 's' sounds, 'p' presets, 'a' all, 'g' globals
            Selection selection;
        };
        std::vector<Step> steps;
        // One read index per vector. The k-th `--sounds` in parse_order is matched with
        // (*sounds)[k], and likewise for presets and all.
        size_t nextSound = 0, nextPreset = 0, nextAll = 0;
        // parse_order lists option occurrences in command-line order, repeats included. The order
        // of steps is kept because a default destination continues from the previous selection of
        // the same kind.
        for (const CLI::Option* o : app->parse_order()) {
            // Value-initialised, so slot is 0 and destination is -1 unless set below.
            Step step{};
            if (o == soundOption || o == presetOption) {
                const std::string& text =
                    o == soundOption ? (*sounds)[nextSound++] : (*presets)[nextPreset++];
                if (!parseSelection(text, sourceCount, step.selection)) {
                    ui.Error("Error", "Invalid selection " + text +
                                          ": expected SLOT:FROM[-TO][@DEST] with SLOT 1.." +
                                          std::to_string(sourceCount) +
                                          " and numbers 0..9999, FROM <= TO");
                    // Bad selection text ends the command with kExitUsage before any source file
                    // is loaded.
                    return int{kExitUsage};
                }
                step.kind = o == soundOption ? 's' : 'p';
            } else if (o == allOption) {
                const std::string& text = (*all)[nextAll++];
                if (!parseSlot(text, sourceCount, step.selection.slot)) {
                    ui.Error("Error", "Invalid source slot " + text + ": expected 1.." +
                                          std::to_string(sourceCount));
                    return int{kExitUsage};
                }
                step.kind = 'a';
            } else if (o == globalsOption) {
                step.kind = 'g';
                // For globals the destination field serves as a marker: -1 means default settings,
                // and 0 means copy from `slot`.
                if (*globals == "default") {
                    step.selection.destination = -1;
                } else if (parseSlot(*globals, sourceCount, step.selection.slot)) {
                    step.selection.destination = 0;
                } else {
                    ui.Error("Error", "Invalid --globals " + *globals + ": expected 1.." +
                                          std::to_string(sourceCount) + " or default");
                    return int{kExitUsage};
                }
            } else {
                // Any other option, such as SOURCE or -o, is not a step.
                continue;
            }
            steps.push_back(step);
        }

        auto combinator = std::make_unique<assistants::Combinator>();
        // Sources load in slot order. The first one that fails stops the command before anything
        // is added.
        for (size_t slot = 0; slot < sourceCount; ++slot) {
            if (!combinator->loadSource(slot, absolutePath((*sources)[slot]), ui))
                return int{kExitFailed};
        }
        // Sounds and presets keep separate cursors, both starting at position 0.
        size_t soundCursor = 0, presetCursor = 0;
        for (const Step& step : steps) {
            const Selection& s = step.selection;
            if (step.kind == 's' || step.kind == 'p') {
                size_t& cursor = step.kind == 's' ? soundCursor : presetCursor;
                // For example, "--sounds 1:0-3 --sounds 2:5": the first add starts at 0, and if it
                // returns nextPosition 4 the second starts at 4. An explicit @DEST overrides the
                // cursor, and the cursor then continues from where that add ended.
                const size_t start =
                    s.destination >= 0 ? static_cast<size_t>(s.destination) : cursor;
                const assistants::AddResult r =
                    step.kind == 's' ? combinator->addSounds(s.slot, s.first, s.last, start, ui)
                                     : combinator->addPresets(s.slot, s.first, s.last, start, ui);
                // An add may ask a question that the terminal interface could not answer. The
                // command then stops with kExitUsage and nothing is saved.
                if (ui.unansweredQuestion())
                    return int{kExitUsage};
                cursor = r.nextPosition;
            } else if (step.kind == 'a') {
                combinator->loadAllFrom(s.slot, ui);
            } else if (s.destination < 0) {
                combinator->initialiseGlobals();
            } else {
                combinator->copyGlobalsFrom(s.slot);
            }
        }
        // The extension alone picks the format: ".kbs" writes a script, and any other name writes
        // a bank file.
        const std::string target = absolutePath(*out);
        const bool saved = hasExtension(target, ".kbs") ? combinator->saveScript(target, ui)
                                                        : combinator->saveBankFile(target, ui);
        return saved ? int{kExitOk} : int{kExitFailed};
    };
}

}  // namespace

// Both commands go into the shared command table under these names.
std::vector<Command> AssistantCommands() {
    return {
        {"search", "Find presets, sounds and multisamples by name and WAV files by path",
         defineSearch},
        {"combine",
         "Combine presets and sounds of up to four bank files into a new bank file or script",
         defineCombine},
    };
}

}  // namespace kb::cli
