// Consistency checks and the where-used chain.
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_support.h"
#include "cli/commands.h"
#include "maintenance/check_commands.h"
#include "maintenance/where_used.h"

namespace kb::cli {

namespace {

using maintenance::CheckInfo;
using maintenance::CheckTarget;

// Highest record number accepted by `--ms` and `--sound`.
constexpr size_t kLastRecord = 9999;

// The names accepted for NAME come from the same table that FindCheck searches at run time.
std::vector<std::string> checkNames() {
    std::vector<std::string> names;
    for (const CheckInfo& info : maintenance::CheckTable()) names.emplace_back(info.name);
    return names;
}

// The fixes whose whole purpose is the changed bank; reverb-damping also reports, so it runs
// without -o.
bool needsOutput(maintenance::CheckId id) {
    using maintenance::CheckId;
    // These three fixes must have -o. reverb-damping changes the bank but may still run without
    // -o.
    return id == CheckId::RemoveUnusedMultisamples || id == CheckId::FixDuplicatedSounds ||
           id == CheckId::FixStereoGroup;
}

int usage(const std::string& text) {
    std::cerr << "kbank: " << text << std::endl;
    return kExitUsage;
}

CommandRunner defineCheck(CLI::App& sub) {
    struct Args {
        std::string name;
        std::string bank;
        // Optional, so that a missing value can be told apart from record 0.
        std::optional<size_t> multisample;
        std::optional<size_t> sound;
        std::string out;
    };
    auto args = std::make_shared<Args>();
    sub.add_option("NAME", args->name, "The check to run")
        ->required()
        ->check(CLI::IsMember(checkNames()));
    sub.add_option("BANK", args->bank, "Script or bank file")->required();
    sub.add_option("--ms", args->multisample, "Current multisample (multisample-use)")
        ->check(CLI::Range(size_t{0}, kLastRecord));
    sub.add_option("--sound", args->sound,
                   "Current sound (sound-use, sounds-*-groups, same-oscillator-mode)")
        ->check(CLI::Range(size_t{0}, kLastRecord));
    sub.add_option(
        "-o", args->out,
        "Script to write the changed bank to (remove-unused-multisamples, reverb-damping, "
        "fix-duplicated-sounds, fix-stereo-group)");
    return [args](TerminalUi& ui) {
        // NAME passed IsMember over CheckTable's names, so FindCheck finds an entry for it.
        const CheckInfo& info = *maintenance::FindCheck(args->name);
        maintenance::CurrentItems current;
        // The check's target decides which of `--ms` or `--sound` is required. A value given for
        // the other one is not used.
        if (info.target == CheckTarget::CurrentMultisample) {
            if (!args->multisample)
                return usage("check " + args->name + " needs --ms N");
            current.multisample = *args->multisample;
        }
        if (info.target == CheckTarget::CurrentSound) {
            if (!args->sound)
                return usage("check " + args->name + " needs --sound N");
            current.sound = *args->sound;
        }
        // -o is refused for checks that never change the bank.
        if (!info.changesBank && !args->out.empty())
            return usage("check " + args->name + " does not change the bank; -o has no use");
        if (needsOutput(info.id) && args->out.empty())
            return usage("check " + args->name + " needs -o OUT.kbs for the changed bank");

        bank::Workspace ws;
        if (!loadAny(ws, args->bank, ui).ok)
            return int{kExitFailed};
        const maintenance::CheckOutcome outcome =
            maintenance::RunCheckCommand(ws, info.id, current, ui);
        // A check that did not run, or one that cannot change the bank, ends with kExitOk.
        if (!outcome.ran || !info.changesBank)
            return int{kExitOk};
        if (!args->out.empty())
            return saveOutput(ws, args->out, ui);
        // A change without -o is only warned about. The exit status stays kExitOk.
        if (ws.isModified()) {
            std::cerr << "kbank: the changes of " << args->name
                      << " were not saved; give -o OUT.kbs to keep them" << std::endl;
        }
        return int{kExitOk};
    };
}

CommandRunner defineWhereUsed(CLI::App& sub) {
    struct Args {
        std::string bank;
        std::optional<size_t> multisample;
        std::optional<size_t> sound;
        std::optional<std::string> path;
    };
    auto args = std::make_shared<Args>();
    sub.add_option("BANK", args->bank, "Script or bank file")->required();
    auto* ms = sub.add_option("--ms", args->multisample, "Start at this multisample")
                   ->check(CLI::Range(size_t{0}, kLastRecord));
    auto* sound = sub.add_option("--sound", args->sound, "Start at this sound")
                      ->check(CLI::Range(size_t{0}, kLastRecord));
    auto* path =
        sub.add_option("--path", args->path, "Start at this WAV path (as the bank stores it)");
    // CLI11 refuses any two of `--ms`, `--sound` and `--path` together at parse time. Giving none
    // is caught in the runner.
    ms->excludes(sound)->excludes(path);
    sound->excludes(path);
    return [args](TerminalUi& ui) {
        maintenance::WhereUsedStart start;
        // Since at most one is set, the order of these tests does not matter.
        if (args->multisample) {
            start.kind = maintenance::WhereUsedStart::Kind::Multisample;
            start.number = *args->multisample;
        } else if (args->sound) {
            start.kind = maintenance::WhereUsedStart::Kind::Sound;
            start.number = *args->sound;
        } else if (args->path) {
            start.kind = maintenance::WhereUsedStart::Kind::Path;
            start.path = *args->path;
        } else {
            return usage("where-used needs one of --ms N, --sound N or --path TEXT");
        }
        bank::Workspace ws;
        if (!loadAny(ws, args->bank, ui).ok)
            return int{kExitFailed};
        maintenance::ShowWhereUsed(ws.working(), start, ui);
        // After a successful load the exit status is always kExitOk.
        return int{kExitOk};
    };
}

}  // namespace

std::vector<Command> CheckCommands() {
    return {
        {"check", "Run one consistency check or report on a bank", defineCheck},
        {"where-used", "Show where a WAV path, multisample or sound is used, up to the set list",
         defineWhereUsed},
    };
}

}  // namespace kb::cli
