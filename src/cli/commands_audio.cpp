// Audio tools: silence trimming, level analysis, normalization.
#include <algorithm>
#include <iostream>
#include <memory>

#include "audio/level.h"
#include "audio/silence.h"
#include "bank/layout.h"
#include "cli/cli_support.h"
#include "cli/commands.h"

namespace kb::cli {

namespace {

// Reports an argument combination that CLI11 cannot check by itself, on stderr with the "kbank: "
// prefix.
int usage(const std::string& text) {
    std::cerr << "kbank: " << text << std::endl;
    return kExitUsage;
}

// Turns the core's success flag into an exit status. The core has already told the user about a
// failure.
int statusOf(bool ok) {
    return ok ? kExitOk : kExitFailed;
}

// All three subcommands bind into one instance of this struct. `action` records which of them was
// parsed.
struct SilenceArgs {
    // Stays None only if no subcommand callback ran.
    enum class Action { None, Report, Trim, CutStart } action = Action::None;
    std::string where;  // "start" or "end"
    std::string bank;
    // -1 until `--threshold` is parsed. Its range depends on WHERE and is checked in the runner.
    int threshold = -1;
    bool noFade = false;
    // Kept as text and handed over through a callback. The 1..2048 range is not checked here.
    std::string frames;
};

CommandRunner defineSilence(CLI::App& sub) {
    auto args = std::make_shared<SilenceArgs>();
    // Exactly one of report, trim or cut-start must follow.
    sub.require_subcommand(1);
    sub.fallthrough();
    // Used only while this function runs, so capturing by reference is enough. report and trim get
    // the same WHERE and BANK positionals.
    const auto addWhere = [&](CLI::App* app) {
        app->fallthrough();
        app->add_option("WHERE", args->where, "start or end of the files")
            ->required()
            ->check(CLI::IsMember({"start", "end"}));
        app->add_option("BANK", args->bank, "Script or bank file whose WAV files are used")
            ->required();
    };

    CLI::App* report =
        sub.add_subcommand("report", "Measure the silence at 20 thresholds; no file is changed");
    addWhere(report);
    report->add_flag("--no-fade", args->noFade, "End report: count without the 2 ms fade-out");
    // The callback runs when this subcommand is parsed and records the chosen action.
    report->callback([args] { args->action = SilenceArgs::Action::Report; });

    CLI::App* trim = sub.add_subcommand("trim", "Cut the silence at the start or end of the files");
    addWhere(trim);
    trim->add_option("--threshold", args->threshold,
                     "Largest silent value: end 0, 10, ..., 100; start 0, 3 or 10")
        ->required();
    trim->add_flag("--no-fade", args->noFade, "End cut: no 2 ms fade-out after the cut");
    trim->callback([args] { args->action = SilenceArgs::Action::Trim; });

    CLI::App* cut =
        sub.add_subcommand("cut-start", "Cut a fixed number of frames from the start of the files");
    cut->fallthrough();
    cut->add_option("BANK", args->bank, "Script or bank file whose WAV files are used")->required();
    cut->add_option("--frames", args->frames, "Frames to cut, 1 to 2048")->required();
    cut->callback([args] { args->action = SilenceArgs::Action::CutStart; });

    return [args](TerminalUi& ui) {
        // cut-start has no WHERE, so `where` stays empty and `end` is false.
        const bool end = args->where == "end";
        size_t startIndex = 0;
        if (args->action == SilenceArgs::Action::Trim) {
            // The end threshold must be a multiple of 10 from 0 to 100. For example, 35 and 110
            // are refused.
            if (end && (args->threshold < 0 || args->threshold > 100 || args->threshold % 10 != 0))
                return usage("the end threshold is one of 0, 10, 20, ..., 100");
            if (!end) {
                // The start threshold is searched among the first kStartCommandCount table
                // entries. The start trim is given the index of the match, not the value.
                const auto* at = std::find(
                    audio::kStartThresholds.begin(),
                    audio::kStartThresholds.begin() + audio::kStartCommandCount, args->threshold);
                if (at == audio::kStartThresholds.begin() + audio::kStartCommandCount)
                    return usage("the start threshold is one of 0, 3 or 10");
                startIndex = static_cast<size_t>(at - audio::kStartThresholds.begin());
            }
            // The fade applies only to the end. A start report ignores the flag, because
            // CheckStartSilenceCommand takes no fade.
            if (!end && args->noFade)
                return usage("--no-fade applies to the end cut only");
        }
        bank::Workspace ws;
        if (!loadAny(ws, args->bank, ui).ok)
            return int{kExitFailed};
        const bank::Bank& b = ws.working();
        const bool fade = !args->noFade;
        switch (args->action) {
            case SilenceArgs::Action::Report:
                return statusOf(end ? audio::CheckEndSilenceCommand(b, fade, ui)
                                    : audio::CheckStartSilenceCommand(b, ui));
            case SilenceArgs::Action::Trim:
                return statusOf(end ? audio::RemoveEndSilenceCommand(b, args->threshold, fade, ui)
                                    : audio::RemoveStartSilenceCommand(b, startIndex, ui));
            case SilenceArgs::Action::CutStart:
                return statusOf(
                    audio::RemoveFixedStartCommand(b, ui, [args] { return args->frames; }));
            case SilenceArgs::Action::None:
                break;
        }
        // Reached only if no subcommand callback set the action.
        return int{kExitUsage};
    };
}

// BANK --ms N (the multisample's path list) or FILE... (a group of WAV files).
struct LevelArgs {
    // The WAV files of a group, or the single BANK when `--ms` is given.
    std::vector<std::string> inputs;
    // -1 means `--ms` was not given. The Range check keeps a given value within
    // 0..kMultisampleCount-1.
    int multisample = -1;
};

// `level` and `normalize` share this argument handling. `normalize` only picks NormalizeCommand
// over AnalyseCommand.
CommandRunner defineLevelCommand(CLI::App& sub, bool normalize) {
    auto args = std::make_shared<LevelArgs>();
    sub.add_option("INPUT", args->inputs, "BANK with --ms, or the WAV files of the group")
        ->required();
    sub.add_option("--ms", args->multisample, "Multisample number (0..9999) of BANK")
        ->check(CLI::Range(0, static_cast<int>(bank::kMultisampleCount) - 1));
    return [args, normalize](TerminalUi& ui) {
        if (args->multisample < 0) {
            std::vector<std::string> files;
            for (const std::string& f : args->inputs) files.push_back(absolutePath(f));
            // The second argument to NormalizeCommand is false for a loose group of files and true
            // for a multisample's path list.
            return statusOf(normalize ? audio::NormalizeCommand(files, false, ui)
                                      : audio::AnalyseCommand(files, ui));
        }
        // For example, "kbank level a.kbs b.wav --ms 3" is refused.
        if (args->inputs.size() != 1)
            return usage("--ms takes exactly one BANK");
        bank::Workspace ws;
        if (!loadAny(ws, args->inputs.front(), ui).ok)
            return int{kExitFailed};
        const auto paths =
            audio::MultisamplePathList(ws.working(), static_cast<size_t>(args->multisample));
        return statusOf(normalize ? audio::NormalizeCommand(paths, true, ui)
                                  : audio::AnalyseCommand(paths, ui));
    };
}

CommandRunner defineLevel(CLI::App& sub) {
    return defineLevelCommand(sub, false);
}
CommandRunner defineNormalize(CLI::App& sub) {
    return defineLevelCommand(sub, true);
}

}  // namespace

std::vector<Command> AudioCommands() {
    return {
        {"silence", "Measure or cut silence at the start or end of the bank's WAV files",
         defineSilence},
        {"level", "Find the loudest WAV file of a multisample or of a group of files", defineLevel},
        {"normalize", "Raise a multisample's or a group's WAV files together to -0.5 dB",
         defineNormalize},
    };
}

}  // namespace kb::cli
