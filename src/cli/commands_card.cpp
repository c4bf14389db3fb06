// The SD card write assistant without its window: list the card drives, write a bank with its
// volumes, OS files and MP3 files to an empty FAT32 card.
#include <iostream>
#include <memory>

#include "card/card_volume.h"
#include "card/card_writer.h"
#include "cli/cli_support.h"
#include "cli/commands.h"
#include "text/format.h"

namespace kb::cli {

namespace {

// Gives the human-readable size, then the exact grouped byte count, separated by " / ".
std::string spaceText(uint64_t bytes) {
    return text::FormatByteSize(bytes) + "  /  " + text::FormatGrouped(bytes) + " bytes";
}

// One block per volume, with the labels of the assistant's drive step.
void printVolume(const card::CardVolume& v) {
    // When the space is not known, the two space labels are still printed, with an empty value.
    std::cout << v.mountPoint << '\n'
              << "  Name: " << v.label << '\n'
              << "  File System: " << v.fileSystem << '\n'
              << "  Total Space: " << (v.spaceKnown ? spaceText(v.totalBytes) : "") << '\n'
              << "  Free Space: " << (v.spaceKnown ? spaceText(v.freeBytes) : "") << '\n';
}

// Every named file must exist: the desktop's dialogs offer existing files only.
bool selectNamed(const std::vector<std::string>& given, card::FileSelection& out, TerminalUi& ui) {
    // Made absolute first, so that the comparison with the selected files' paths below can match.
    std::vector<std::string> paths;
    for (const std::string& p : given)
        paths.push_back(absolutePath(p));
    out = card::SelectFiles(paths);
    // If as many files were selected as were named, the selection is accepted without the search
    // below.
    if (out.files.size() == paths.size())
        return true;
    // Otherwise the first named path with no selected file is reported. If every name still finds
    // a match, the selection is accepted.
    for (const std::string& p : paths) {
        bool found = false;
        for (const card::CardFile& f : out.files)
            found = found || f.path == p;
        if (!found) {
            ui.Error("Error", "File not found: " + p);
            return false;
        }
    }
    return true;
}

CommandRunner defineCard(CLI::App& sub) {
    // Exactly one of list or write must be given.
    sub.require_subcommand(1);
    CLI::App* list = sub.add_subcommand("list", "List the mounted removable drives (SD cards)");
    CLI::App* write = sub.add_subcommand(
        "write", "Write a bank with its volumes, OS files and MP3 files to an empty FAT32 card");
    auto bank = std::make_shared<std::string>();
    auto mount = std::make_shared<std::string>();
    auto os = std::make_shared<std::vector<std::string>>();
    auto mp3 = std::make_shared<std::vector<std::string>>();
    write->add_option("BANK", *bank, "Bank file (.kbb); its volumes, .TXT and .KBS go along")
        ->required();
    write->add_option("MOUNTPOINT", *mount, "Where the card is mounted")->required();
    write->add_option("--os", *os, "Operating-system files (.AS2) for the card root");
    write->add_option("--mp3", *mp3, "MP3 files (and MP3_LIST.TXT) for the card's Mp3 folder");

    return [list, bank, mount, os, mp3](TerminalUi& ui) {
        // parsed() on the captured subcommand tells which of the two ran.
        if (list->parsed()) {
            for (const card::CardVolume& v : card::ListRemovableVolumes())
                printVolume(v);
            return int{kExitOk};
        }
        card::CardWritePlan plan;
        // BANK is required, so a bank is always part of the plan.
        plan.bankChosen = true;
        plan.bank = card::SelectBankFiles(absolutePath(*bank));
        // files[0] is treated as the bank file itself. A size of 0 stands for a missing or empty
        // bank.
        if (plan.bank.files[0].sizeBytes == 0) {
            ui.Error("Error", "Bank file not found or empty: " + plan.bank.files[0].path);
            return int{kExitFailed};
        }
        // OS and MP3 files are in the plan only when named. An empty list leaves the selection
        // with no files.
        plan.osChosen = !os->empty();
        plan.mp3Chosen = !mp3->empty();
        if (!selectNamed(*os, plan.os, ui) || !selectNamed(*mp3, plan.mp3, ui))
            return int{kExitFailed};
        // The card is described by what is read at the mount point. WriteToCard decides whether
        // the write can go ahead.
        const card::CardVolume volume = card::ReadCardVolume(absolutePath(*mount));
        return card::WriteToCard(plan, volume, ui) ? int{kExitOk} : int{kExitFailed};
    };
}

}  // namespace

std::vector<Command> CardCommands() {
    return {{"card", "SD card write assistant: list card drives, write a bank to a card",
             defineCard}};
}

}  // namespace kb::cli
