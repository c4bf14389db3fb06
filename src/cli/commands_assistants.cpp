// The assistants without their windows: search and bank combinator.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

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
    struct Args {
        std::string bank;
        std::string text;
        std::vector<std::string> lists;
    };
    auto args = std::make_shared<Args>();
    sub.add_option("BANK", args->bank, "Script or bank file")->required();
    sub.add_option("TEXT", args->text, "Text to find, letter case ignored")->required();
    sub.add_option("--in", args->lists,
                   "What to search (repeatable; default: the three name lists)")
        ->check(CLI::IsMember({"presets", "sounds", "multisamples", "paths"}))
        ->delimiter(',');
    return [args](TerminalUi& ui) {
        assistants::SearchScope scope;
        if (!args->lists.empty()) {
            scope = {false, false, false, false};
            for (const std::string& list : args->lists) {
                scope.presets |= list == "presets";
                scope.sounds |= list == "sounds";
                scope.multisamples |= list == "multisamples";
                scope.paths |= list == "paths";
            }
        }
        bank::Workspace ws;
        if (!loadAny(ws, args->bank, ui).ok)
            return int{kExitFailed};
        const assistants::SearchResults found = assistants::Search(ws.working(), args->text, scope);

        struct List {
            bool searched;
            const char* heading;
            const assistants::TextLines& lines;
        };
        const List lists[] = {{scope.presets, "Presets", found.presets},
                              {scope.sounds, "Sounds", found.sounds},
                              {scope.multisamples, "Multisamples", found.multisamples},
                              {scope.paths, "Paths", found.paths}};
        const int searched =
            int(scope.presets) + int(scope.sounds) + int(scope.multisamples) + int(scope.paths);
        for (const List& list : lists) {
            if (!list.searched)
                continue;
            if (searched > 1)
                std::cout << list.heading << ": " << list.lines.size() << '\n';
            for (size_t i = 0; i < list.lines.size(); ++i) std::cout << list.lines[i] << '\n';
        }
        std::cout.flush();
        return std::cout ? int{kExitOk} : int{kExitFailed};
    };
}

}  // namespace

std::vector<Command> AssistantCommands() {
    return {
        {"search", "Find presets, sounds and multisamples by name and WAV files by path",
         defineSearch},
    };
}

}  // namespace kb::cli
