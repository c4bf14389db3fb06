/*
 * Shared helpers for the kbank commands: making paths absolute, matching extensions, loading a
 * script or a bank file into a workspace, and saving the working bank as a script. loadAny and
 * saveOutput both pass their paths through absolutePath before handing them to the bank commands.
 */
#include "cli/cli_support.h"

#include <cctype>
#include <filesystem>

#include "cli/commands.h"

namespace kb::cli {

std::string absolutePath(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::absolute(path, ec);
    // If the absolute form cannot be made, the path is returned as given instead of failing.
    return ec ? path : p.string();
}

bool hasExtension(const std::string& path, const char* ext) {
    // Only the text from the last dot counts: "a.tar.KBB" gives ".KBB", lowered to ".kbb", which
    // matches. A dot only in a folder name gives a suffix that contains a slash, so it matches no
    // extension.
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos) return false;
    std::string e = path.substr(dot);
    for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return e == ext;
}

LoadedFile loadAny(bank::Workspace& ws, const std::string& given, TerminalUi& ui) {
    const std::string path = absolutePath(given);
    LoadedFile f;
    f.kind = bank::DetectBankFileKind(path);
    // Content decides the kind. The extension chooses only when detection gives Unknown, and every
    // name not ending in .kbb then goes to the script loader.
    if (f.kind == bank::BankFileKind::Unknown) {
        f.kind = hasExtension(path, ".kbb") ? bank::BankFileKind::BankFile : bank::BankFileKind::Script;
    }
    f.ok = f.kind == bank::BankFileKind::Script ? bank::OpenScriptCommand(ws, path, ui)
                                                : bank::OpenBankFileCommand(ws, path, ui);
    return f;
}

int saveOutput(bank::Workspace& ws, const std::string& out, TerminalUi& ui) {
    return bank::SaveScriptCommand(ws, absolutePath(out), ui, bank::Recalculate::No) ? kExitOk : kExitFailed;
}

}  // namespace kb::cli
