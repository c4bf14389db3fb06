// kbank: builds, checks and converts sample banks from the command line.
#include <iostream>
#include <string>
#include <optional>

#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/terminal_ui.h"

int main(int argc, char** argv) {
    using namespace kb::cli;

    CLI::App app{"kbank: build, check and convert sample banks and bank scripts"};
    app.set_version_flag("--version", std::string("kbank ") + KBANK_VERSION);
    app.require_subcommand(1);
    app.fallthrough();  // --yes, --no and --quiet also after the command's name
    bool yes = false;
    bool no = false;
    bool quiet = false;
    // Giving both --yes and --no is a parse error, so at most one fixed answer reaches the UI.
    auto* yesOpt = app.add_flag("-y,--yes", yes, "Answer Yes to every question");
    auto* noOpt = app.add_flag("-n,--no", no, "Answer No to every question");
    yesOpt->excludes(noOpt);
    app.add_flag("-q,--quiet", quiet, "Hide progress and information messages (errors are always shown)");

    // runner stays empty unless a subcommand's callback fires. Each callback only stores its
    // runner, so no command does any work until parsing has fully succeeded.
    CommandRunner runner;
    for (const Command& command : CommandTable()) {
        CLI::App* sub = app.add_subcommand(command.name, command.summary);
        CommandRunner run = command.define(*sub);
        sub->callback([&runner, run] { runner = run; });
    }

    try {
        // Help and version requests leave through app.exit, which prints them and returns their
        // code. Other parse errors are printed the same way, but the process ends with kExitUsage.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return kExitUsage;
    }

    TerminalUi::Options options;
    if (yes) options.answer = true;
    if (no) options.answer = false;
    options.quiet = quiet;
    TerminalUi ui(options);
    // With no runner chosen, the run ends with the usage status.
    const int status = runner ? runner(ui) : kExitUsage;
    // Even when the command itself returned success, a question answered by default ends the run
    // with the usage status and names the question.
    if (ui.unansweredQuestion()) {
        std::cerr << "kbank: cannot ask \"" << *ui.unansweredQuestion()
                  << "\" without a terminal; answer it with --yes or --no" << std::endl;
        return kExitUsage;
    }
    return status;
}
