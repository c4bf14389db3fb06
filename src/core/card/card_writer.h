// The card copy: the selected bank files, OS files and MP3 files, the checks before anything is
// written, the copy in its fixed order and the read-back verification.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "card/card_volume.h"
#include "ui/ui.h"

namespace kb::card {

inline constexpr const char* kCardTitle = "SD Write Assistant";
inline constexpr const char* kMp3FolderName = "Mp3";

struct CardFile {
    std::string path;
    uint64_t sizeBytes = 0;  // 0 when the file does not exist
};

// Index 0 the bank file, 1..99 its volumes ".K01".."K99", 100 ".TXT", 101 ".KBS": the order
// in which they are copied.
inline constexpr size_t kBankFileSetSize = 102;
inline constexpr size_t kBankTextIndex = 100;
inline constexpr size_t kBankScriptIndex = 101;

struct BankFileSet {
    std::array<CardFile, kBankFileSetSize> files;
    uint64_t totalBytes = 0;
};

// The 102 names of `bankPath` with the size of each one that exists (regular files only).
BankFileSet SelectBankFiles(const std::string& bankPath);
// The bank memo: path + "   Size: " + size + " bytes" for each existing file, in copy order.
std::vector<std::string> BankMemoLines(const BankFileSet& set);

struct FileSelection {
    std::vector<CardFile> files;  // existing regular files only, in the order given
    uint64_t totalBytes = 0;
};
FileSelection SelectFiles(const std::vector<std::string>& paths);

struct CardWritePlan {
    bool bankChosen = false;
    BankFileSet bank;
    bool osChosen = false;
    FileSelection os;
    bool mp3Chosen = false;
    FileSelection mp3;

    // The bytes the chosen parts will write.
    uint64_t totalBytes() const;
};

// Test seam: runs after every file is written and flushed, before the read-back.
struct CardWriteHooks {
    std::function<void()> beforeVerify;
};

// The percentage of one file's copy: whole numbers 0..100, 100 for an empty file.
int CopyPercent(uint64_t copiedBytes, uint64_t sizeBytes);

// The checks before writing: FAT32, enough free space, an empty root. Each refusal is shown
// titled "SD Write Assistant" and returns false; nothing is written.
bool CheckCard(const CardWritePlan& plan, const CardVolume& volume, ui::Ui& ui);

// Checks, then copies the bank files, the OS files and the Mp3 folder with its files, each
// file created under its final name (an existing file is never replaced). Each file is flushed
// to the card; then every written file is read back past the page cache and its SHA-256
// compared with the source's. Stops at the first failure with a message naming the file and
// the cause; a cancel or a failed copy removes the file it was writing. "Write COMPLETE!" is
// shown, and true returned, only when every file was written and verified.
bool WriteToCard(const CardWritePlan& plan, const CardVolume& volume, ui::Ui& ui,
                 const CardWriteHooks& hooks = {});

}  // namespace kb::card
