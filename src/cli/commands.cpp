#include "cli/commands.h"
#include "cli/cli_support.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>

#include "files/bank_file.h"
#include "bank/bank_summary.h"
#include "files/file_sectors.h"
#include "files/script_file.h"
#include "files/validation.h"
#include "bank/workspace.h"
#include "text/format.h"

namespace kb::cli {

namespace {

using bank::BankFileKind;
using bank::Workspace;

std::string jsonEscape(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out.push_back(static_cast<char>(c));
                }
        }
    }
    return out;
}

int formatVersionOf(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return -1;
    int version = -1;
    if (std::fseek(f, static_cast<long>(bank::kSectorSize - 1), SEEK_SET) == 0) version = std::fgetc(f);
    std::fclose(f);
    return version;
}

CommandRunner defineNew(CLI::App& sub) {
    auto out = std::make_shared<std::string>();
    sub.add_option("OUT", *out, "Script file to write (.kbs)")->required();
    return [out](TerminalUi& ui) {
        // The sizes of the empty bank are stored, so that `info` shows what a build would give.
        Workspace ws;
        return bank::SaveScriptCommand(ws, absolutePath(*out), ui, bank::Recalculate::Yes) ? kExitOk : kExitFailed;
    };
}

CommandRunner defineInfo(CLI::App& sub) {
    auto file = std::make_shared<std::string>();
    auto json = std::make_shared<bool>(false);
    sub.add_option("FILE", *file, "Script or bank file")->required();
    sub.add_flag("--json", *json, "Print one JSON object");
    return [file, json](TerminalUi& ui) {
        Workspace ws;
        const LoadedFile loaded = loadAny(ws, *file, ui);
        if (!loaded.ok) return int{kExitFailed};
        const bank::bank_file_info& info = ws.working().fileInfo();
        const bank::BankCounts counts = bank::CountBankContents(ws.working());
        const char* kind = loaded.kind == BankFileKind::Script ? "script" : "bank";
        const int version = formatVersionOf(*file);
        if (*json) {
            std::cout << "{\"file\":\"" << jsonEscape(*file) << "\",\"kind\":\"" << kind << "\",\"formatVersion\":" << version
                      << ",\"totalSize\":" << info.totalSize() << ",\"sampleDataStart\":" << info.sampleDataStart()
                      << ",\"sampleDataSize\":" << info.sampleDataSize() << ",\"namesDataSize\":" << info.namesDataSize()
                      << ",\"storedPath\":\"" << jsonEscape(info.path()) << "\",\"usedPresets\":" << counts.usedPresets
                      << ",\"usedSounds\":" << counts.usedSounds << ",\"usedMultisamples\":" << counts.usedMultisamples
                      << ",\"filledMultisampleSlots\":" << counts.filledMultisampleSlots
                      << ",\"usedDrumSamples\":" << counts.usedDrumSamples << "}\n";
        } else {
            std::cout << "File:                     " << *file << '\n'
                      << "Kind:                     " << kind << '\n'
                      << "Format version:           " << version << '\n'
                      << "Total size:               " << text::FormatGrouped(info.totalSize()) << " bytes\n"
                      << "Sample data start:        " << text::FormatGrouped(info.sampleDataStart()) << " bytes\n"
                      << "Sample data size:         " << text::FormatGrouped(info.sampleDataSize()) << " bytes\n"
                      << "Path/names data size:     " << text::FormatGrouped(info.namesDataSize()) << " bytes\n"
                      << "Stored path:              " << info.path() << '\n'
                      << "Used presets:             " << counts.usedPresets << '\n'
                      << "Used sounds:              " << counts.usedSounds << '\n'
                      << "Used multisamples:        " << counts.usedMultisamples << '\n'
                      << "Filled multisample slots: " << counts.filledMultisampleSlots << '\n'
                      << "Used drum samples:        " << counts.usedDrumSamples << '\n';
        }
        return int{kExitOk};
    };
}

CommandRunner defineSize(CLI::App& sub) {
    auto file = std::make_shared<std::string>();
    sub.add_option("SCRIPT", *file, "Script (or bank file) to measure")->required();
    return [file](TerminalUi& ui) {
        Workspace ws;
        if (!loadAny(ws, *file, ui).ok) return int{kExitFailed};
        bank::BankSizeInfo sizes;
        bank::ValidateBank(ws.working(), sizes, ui);
        std::cout << bank::EstimateBankSizeText(sizes) << '\n';
        return int{kExitOk};
    };
}

CommandRunner defineBuild(CLI::App& sub) {
    auto script = std::make_shared<std::string>();
    auto out = std::make_shared<std::string>();
    sub.add_option("SCRIPT", *script, "Script to build from")->required();
    sub.add_option("OUT", *out, "Bank file to write (.kbb); volumes .K01, .K02 ... beside it")->required();
    return [script, out](TerminalUi& ui) {
        Workspace ws;
        if (!loadAny(ws, *script, ui).ok) return int{kExitFailed};
        return bank::BuildBankFileCommand(ws, absolutePath(*out), ui) ? int{kExitOk} : int{kExitFailed};
    };
}

CommandRunner defineConvert(CLI::App& sub) {
    auto in = std::make_shared<std::string>();
    auto out = std::make_shared<std::string>();
    auto recalculate = std::make_shared<bool>(false);
    sub.add_option("IN", *in, "Script or bank file to read")->required();
    sub.add_option("OUT", *out, "Script file to write (.kbs)")->required();
    sub.add_flag("--recalculate", *recalculate, "Validate first and store the new sizes and path");
    return [in, out, recalculate](TerminalUi& ui) {
        Workspace ws;
        if (!loadAny(ws, *in, ui).ok) return int{kExitFailed};
        const bank::Recalculate r = *recalculate ? bank::Recalculate::Yes : bank::Recalculate::No;
        return bank::SaveScriptCommand(ws, absolutePath(*out), ui, r) ? int{kExitOk} : int{kExitFailed};
    };
}

CommandRunner defineVerify(CLI::App& sub) {
    auto file = std::make_shared<std::string>();
    sub.add_option("FILE", *file, "Script or bank file to check")->required();
    return [file](TerminalUi& ui) {
        Workspace ws;
        const bool ok = loadAny(ws, *file, ui).ok;
        std::cout << (ok ? "OK" : "FAILED") << '\n';
        return ok ? int{kExitOk} : int{kExitFailed};
    };
}

}  // namespace

const std::vector<Command>& CommandTable() {
    static const std::vector<Command> table = [] {
        std::vector<Command> all = {
        {"new", "Write the script of a cleared bank", defineNew},
        {"info", "Show the format, sizes, stored path and content counts of a script or bank file", defineInfo},
        {"size", "Validate a bank and print its estimated bank file size", defineSize},
        {"build", "Build the bank file and its volumes from a script", defineBuild},
        {"convert", "Save a script or bank file as a script", defineConvert},
        {"verify", "Load a script or bank file with every check and report OK or the failure", defineVerify},
        };
        for (const std::vector<Command>& area :
             {EditingCommands(), ExportCommands(), CheckCommands(), Revazev2Commands(), AudioCommands(),
              SideFileCommands(), AssistantCommands(), CardCommands(), PrepareCommands()}) {
            all.insert(all.end(), area.begin(), area.end());
        }
        return all;
    }();
    return table;
}

}  // namespace kb::cli
