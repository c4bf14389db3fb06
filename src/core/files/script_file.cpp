// Bank script: header, the bank image regions in file order, names sector, path text, end sector.
#include "files/script_file.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "files/file_sectors.h"
#include "files/split_file.h"

namespace kb::bank {

namespace {

constexpr size_t kFillerSize = 224;  // zero bytes after MultisamplePathLengths

// Regions 2..6 (global_parameter through MultisamplePathLengths) follow each other in the image
// as they do in the file; so do regions 7..12 (ReservedBlockA through DrumPathLengths).
constexpr size_t kFirstRunOffset = region(Region::GlobalParameter).offset;
constexpr size_t kFirstRunEnd =
    region(Region::MultisamplePathLengths).offset + region(Region::MultisamplePathLengths).size;
constexpr size_t kSecondRunOffset = region(Region::ReservedBlockA).offset;
constexpr size_t kSecondRunEnd = kBankImageSize;
static_assert(kFirstRunEnd == kSecondRunOffset);
static_assert(kHeaderSize + (kFirstRunEnd - kFirstRunOffset) + kFillerSize +
                  (kSecondRunEnd - kSecondRunOffset) ==
              kScriptFixedSize);

// Only the first 511 bytes of the end sector are read: a read ending exactly at the end of the
// data counts as outside all files.
constexpr size_t kEndSectorCompared = kSectorSize - 1;

constexpr std::string_view kSaveFailed = "Script file is not saved!\n\n";
constexpr std::string_view kLoadAborted = "Script loading is aborted!";

// Closes the progress window on every way out unless it was closed already.
class ProgressGuard {
public:
    explicit ProgressGuard(ui::Ui& ui) : m_ui(ui) {}
    ~ProgressGuard() { close(); }
    ProgressGuard(const ProgressGuard&) = delete;
    ProgressGuard& operator=(const ProgressGuard&) = delete;
    void close() {
        if (m_open)
            m_ui.ProgressClose();
        m_open = false;
    }

private:
    ui::Ui& m_ui;
    bool m_open = true;
};

// Writes one path list as lines; the gauge shows the share of used paths written so far.
bool writePathList(MySplitFileWriter& out, std::span<const std::string> paths, ui::Ui& ui,
                   size_t usedPaths, size_t& writtenUsed) {
    if (!out.WriteLines(paths))
        return false;
    writtenUsed += static_cast<size_t>(
        std::ranges::count_if(paths, [](const std::string& p) { return !isEmptyPath(p); }));
    ui.ProgressPercent(static_cast<int>(writtenUsed * 100 / usedPaths));
    ui.ProcessEvents();
    return true;
}

bool writeScript(const Bank& bank, MySplitFileWriter& out, const HeaderKey& key, ui::Ui& ui) {
    const size_t usedPaths = CountUsedPaths(bank);

    const Header header = BuildHeader(bank.fileInfo(), key);
    const uint8_t filler[kFillerSize] = {};
    if (!out.Write(header.data(), header.size()) ||
        !out.Write(bank.image() + kFirstRunOffset, kFirstRunEnd - kFirstRunOffset) ||
        !out.Write(filler, sizeof filler) ||
        !out.Write(bank.image() + kSecondRunOffset, kSecondRunEnd - kSecondRunOffset)) {
        return false;
    }
    const Sector names = NamesSector(HeaderDigest(header));
    if (!out.Write(names.data(), names.size()))
        return false;

    size_t writtenUsed = 0;
    ui.ProgressText("Saving SOLO Multisamples Path");
    for (size_t m = 0; m < kMultisampleCount; ++m) {
        if (!writePathList(out, bank.multisamplePaths(m), ui, usedPaths, writtenUsed))
            return false;
    }
    ui.ProgressText("Saving DRUM Samples Path");
    if (!writePathList(out, bank.drumPaths(), ui, usedPaths, writtenUsed))
        return false;

    const Sector end = EndSector();
    return out.Write(end.data(), end.size());
}

// One read of `length` bytes that must leave data behind it (every part of a script is
// followed by more). The reader shows its own message when the data end early.
bool readPart(MySplitFileReader& in, void* buffer, size_t length) {
    const uint64_t before = in.Position();
    return in.Read(buffer, length) == length && in.Position() == before + length;
}

}  // namespace

bool SaveBankScript(Bank& bank, const std::string& path, ui::Ui& ui) {
    ui.ProgressOpen('w');
    ProgressGuard progress(ui);
    ui.ProgressText("Saving KBS file...");

    HeaderKey key{};
    std::string keyError;
    if (!LoadHeaderKey(key, keyError)) {
        progress.close();
        ui.Error("Error", std::string(kSaveFailed) + keyError);
        return false;
    }

    MySplitFileWriter out;
    if (!out.Open(path, true) || !writeScript(bank, out, key, ui) || !out.Close()) {
        out.Abort();
        progress.close();
        ui.Error("Error", std::string(kSaveFailed) + out.errorMessage());
        return false;
    }
    return true;
}

bool LoadBankScript(Bank& bank, const std::string& path, ui::Ui& ui) {
    ui.ProgressOpen('r');
    ProgressGuard progress(ui);
    ui.ProgressText("Reading KBS file...");

    HeaderKey key{};
    std::string keyError;
    if (!LoadHeaderKey(key, keyError)) {
        ui.Error("Error", keyError);
        return false;
    }

    MySplitFileReader in(ui);
    if (!in.Open(path, false)) {
        ui.Error(
            "Error",
            (in.FileExists(0) ? "Script file is empty:\n" : "Cannot open script file:\n") + path);
        return false;
    }

    // A late failure (or a script that ends early, which the reader has already reported): the
    // bank may hold part of the file, so it is cleared.
    const auto abortLoad = [&] {
        ui.Info("Info", kLoadAborted);
        ClearBank(bank);
        return false;
    };

    Header header{};
    if (!readPart(in, header.data(), kSectorSize))
        return abortLoad();
    const Sector magic = MagicSector();
    if (std::memcmp(header.data(), magic.data(), kSectorSize - 1) != 0) {
        ui.Error("Error", "Invalid Avrel VOXA 3 Sampler Script!\n\n" + path);
        return false;
    }
    if (header[kSectorSize - 1] != kFormatVersion) {
        ui.Error("Error", "Uncown Script File Version!");
        return false;
    }

    if (!readPart(in, bank.fileInfo().bytes, kSectorSize))
        return abortLoad();
    std::memcpy(header.data() + kSectorSize, bank.fileInfo().bytes, kSectorSize);
    if (!readPart(in, header.data() + 2 * kSectorSize, 2 * kSectorSize))
        return abortLoad();
    if (!HeaderIsValid(header, key)) {
        ui.Error("ERRORR", "Invalid Script");
        return false;
    }

    uint8_t filler[kFillerSize];
    if (!readPart(in, bank.image() + kFirstRunOffset, kFirstRunEnd - kFirstRunOffset) ||
        !readPart(in, filler, sizeof filler) ||
        !readPart(in, bank.image() + kSecondRunOffset, kSecondRunEnd - kSecondRunOffset)) {
        return abortLoad();
    }

    Sector names{};
    if (!readPart(in, names.data(), names.size()))
        return abortLoad();
    if (!NamesSectorDigestMatches(names, HeaderDigest(header))) {
        ui.Error("ERRORR", "Invalid Script");
        return false;
    }
    if (!NamesSectorTextIsValid(names)) {
        ui.Error(
            "Error",
            "In position where need to be special sector before file names, not correct info!");
        return abortLoad();
    }

    const auto badEndSector = [&] {
        ui.Error("Error", "Uncown last sector!\n My be Script is not loaded correctly!");
        return abortLoad();
    };

    const uint64_t remaining = in.TotalSize() - in.Position();
    if (remaining < kSectorSize)
        return badEndSector();
    const size_t textSize = static_cast<size_t>(remaining - kSectorSize);
    std::unique_ptr<char[]> text(new (std::nothrow) char[textSize]);
    if (!text) {
        ui.Error("Error", "Not enough memory to read the " + std::to_string(textSize) +
                              " bytes of path text of the script!");
        return abortLoad();
    }
    if (textSize > 0 && !readPart(in, text.get(), textSize))
        return abortLoad();
    size_t lineCount = 0;
    const std::vector<std::string_view> lines =
        SplitPathText({text.get(), textSize}, kPathTextLineCount, lineCount);
    if (lineCount == kPathTextLineCount) {
        AssignPathLines(bank, lines, ui);
    } else {
        ui.Error(std::to_string(lineCount), "Bad s->Count Size!");
    }

    Sector end{};
    const Sector expectedEnd = EndSector();
    if (in.Read(end.data(), kEndSectorCompared) != kEndSectorCompared ||
        std::memcmp(end.data(), expectedEnd.data(), kEndSectorCompared) != 0) {
        return badEndSector();
    }
    progress.close();
    ui.Info("Info", "Script loading OK!");
    return true;
}

}  // namespace kb::bank
