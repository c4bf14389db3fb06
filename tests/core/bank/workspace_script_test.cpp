/*
 * Tests the open-script and save-script commands on a Workspace, with a scripted UI that answers
 * questions in queued order and records every box and message. A save may ask to overwrite an
 * existing file and then whether to recalculate sizes, unless a Recalculate argument decides that.
 * Recalculation writes sizes and the destination path into the workspace's bank_file_info, which
 * the script stores in its second sector. Each test gets a fresh temporary folder and workspace
 * from the fixture.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/file_sectors.h"
#include "files/script_file.h"
#include "bank/workspace.h"
#include "support/temp_dir.h"
#include "support/test_ui.h"

namespace kb::bank {
namespace {

const std::string kOverwriteTitle = "Overwrite SCRIPT File";
const std::string kRecalculateQuestion =
    "Recalculate Bank Size before save script ?\n\nNOTE:\nRecalculating my be need long time "
    "period!";

// bank_file_info as stored in sector 1 of a script.
bank_file_info storedInfo(const std::string& path) {
    // Starts zeroed. The byte range read is [kSectorSize, kSectorSize + kBankFileInfoSize).
    bank_file_info info{};
    std::ifstream f(path, std::ios::binary);
    f.seekg(kSectorSize);
    f.read(reinterpret_cast<char*>(info.bytes), kBankFileInfoSize);
    // A file too short to hold the record fails here rather than silently comparing zeros.
    EXPECT_TRUE(f.good()) << path;
    return info;
}

// Keeps only the titles of question boxes, in the order they were asked.
std::vector<std::string> questionTitles(const ui::ScriptedUi& ui) {
    std::vector<std::string> titles;
    for (const auto& box : ui.boxes()) {
        if (box.isQuestion)
            titles.push_back(box.title);
    }
    return titles;
}

// A new folder and workspace per test, so saved files and edits never leak between tests.
class WorkspaceScript : public testing::Test {
protected:
    test::ScopedTempDir dir;
    Workspace ws;
};

TEST_F(WorkspaceScript, OpenSetsTheCurrentPathWhateverTheOutcome) {
    const std::string path = dir.file("a.kbs");
    {
        test::TestUi ui;
        ASSERT_TRUE(SaveBankScript(ws.working(), path, ui));
    }
    // The edit comes after the save, so opening the script must replace it.
    ws.working().presetAt(3).setName("Edited");
    test::TestUi ui;
    EXPECT_TRUE(OpenScriptCommand(ws, path, ui));
    EXPECT_EQ(ws.currentBankPath(), path);
    EXPECT_NE(ws.working().presetAt(3).name(), "Edited");
    // Messages are recorded as the title and text joined by '|'.
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"Info|Script loading OK!"});

    const std::string missing = dir.file("missing.kbs");
    // A failed open still sets the current path to the file that was asked for.
    EXPECT_FALSE(OpenScriptCommand(ws, missing, ui));
    EXPECT_EQ(ws.currentBankPath(), missing);
}

TEST_F(WorkspaceScript, NoToRecalculationSavesTheInfoUnchanged) {
    bank_file_info& info = ws.working().fileInfo();
    info.setTotalSize(999);
    info.setPath("/old/destination/Pop.KBB");
    const bank_file_info before = info;
    const std::string path = dir.file("keep.kbs");
    test::TestUi ui;
    // The file does not exist yet, so the only question asked is the recalculation one, and this
    // No answers it.
    ui.no();
    EXPECT_TRUE(SaveScriptCommand(ws, path, ui));
    EXPECT_EQ(questionTitles(ui), std::vector<std::string>{"Question"});
    EXPECT_EQ(ui.boxes()[0].text, kRecalculateQuestion);
    EXPECT_TRUE(ui.messages().empty());
    const bank_file_info stored = storedInfo(path);
    // Declining recalculation stores the info byte for byte, including the stale size 999 and the
    // old path.
    EXPECT_EQ(std::memcmp(stored.bytes, before.bytes, kBankFileInfoSize), 0);
    EXPECT_EQ(stored.path(), "/old/destination/Pop.KBB");
}

TEST_F(WorkspaceScript, RecalculationRecordsTheSizesAndTheDestination) {
    bank_file_info& info = ws.working().fileInfo();
    // 0xEE marks every byte that recalculation leaves alone.
    std::fill(std::begin(info.bytes), std::end(info.bytes), uint8_t{0xEE});
    const std::string path = dir.file("sized.kbs");
    test::TestUi ui;
    ui.yes();
    EXPECT_TRUE(SaveScriptCommand(ws, path, ui));
    EXPECT_TRUE(ui.messages().empty()) << testing::PrintToString(ui.messages());
    const bank_file_info stored = storedInfo(path);
    // The stored record equals the workspace's own info, so recalculation writes its results back
    // into the workspace too.
    EXPECT_EQ(std::memcmp(stored.bytes, info.bytes, kBankFileInfoSize), 0);
    // The first four bytes are cleared over the 0xEE.
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(stored.bytes[i], 0) << i;
    EXPECT_EQ(stored.totalSize(), 304300000u);
    EXPECT_EQ(stored.sampleDataStart(), 296089600u);
    EXPECT_EQ(stored.sampleDataSize(), 0u);
    EXPECT_EQ(stored.namesDataSize(), 8209376u);
    for (size_t i = 36; i < 256; ++i) EXPECT_EQ(stored.bytes[i], 0) << i;
    EXPECT_EQ(stored.path(), path);
    // The path starts at byte 256 and is padded with zeros through byte 511.
    for (size_t i = 256 + path.size(); i < 512; ++i) EXPECT_EQ(stored.bytes[i], 0) << i;
}

TEST_F(WorkspaceScript, CalculationErrorsAreReportedAndTheScriptStillSaved) {
    ws.working().multisamplePath(1, 0) = dir.file("nowhere.wav");
    const std::string path = dir.file("errors.kbs");
    test::TestUi ui;
    ui.no();  // do not show the list of missing files
    // Passing Recalculate::Yes skips the recalculation question, so the one queued No goes to the
    // missing-files question.
    EXPECT_TRUE(SaveScriptCommand(ws, path, ui, Recalculate::Yes));
    EXPECT_EQ(ui.messages(),
              std::vector<std::string>{
                  "Calculating Error Found|Some error found (1), while calculating!"});
    EXPECT_TRUE(std::filesystem::exists(path));
    // Despite the error, the script is written with the destination recorded.
    EXPECT_EQ(storedInfo(path).path(), path);
}

TEST_F(WorkspaceScript, OverwriteQuestion) {
    const std::string path = dir.file("exists.kbs");
    test::WriteBytes(path, {'o', 'l', 'd'});
    {
        test::TestUi ui;
        ui.no();
        // Declining the overwrite saves nothing, returns false and leaves the old bytes in place.
        EXPECT_FALSE(SaveScriptCommand(ws, path, ui));
        EXPECT_EQ(questionTitles(ui), std::vector<std::string>{kOverwriteTitle});
        EXPECT_EQ(ui.boxes()[0].text, "OVERWRITE SCRIPT FILE ?\nAre You Sure ?");
        EXPECT_EQ(test::ReadBytes(path), (std::vector<uint8_t>{'o', 'l', 'd'}));
    }
    test::TestUi ui;
    // The answers are used in order: Yes to overwrite, then No to recalculate.
    ui.yes().no();
    EXPECT_TRUE(SaveScriptCommand(ws, path, ui));
    EXPECT_EQ(questionTitles(ui), (std::vector<std::string>{kOverwriteTitle, "Question"}));
    EXPECT_EQ(std::filesystem::file_size(path), kScriptFixedSize + 512 + 8209376 + 512);
}

TEST_F(WorkspaceScript, DestinationPathLengthLimit) {
    // Paths of exactly 254 and 255 characters inside the test folder.
    const auto pathOfLength = [&](size_t length) {
        const std::string base = dir.path() + "/";
        EXPECT_LT(base.size() + 5, length);
        return base + std::string(length - base.size() - 4, 'p') + ".kbs";
    };
    const std::string tooLong = pathOfLength(255);
    ASSERT_EQ(tooLong.size(), 255u);
    {
        test::TestUi ui;
        EXPECT_FALSE(SaveScriptCommand(ws, tooLong, ui, Recalculate::Yes));
        EXPECT_EQ(ui.messages(),
                  std::vector<std::string>{"Save script...|Bank destination path > 255 "
                                           "chars!\nPlease reduce bank patch size!"});
        // The refusal happens before the file is created.
        EXPECT_FALSE(std::filesystem::exists(tooLong));
    }
    {
        // Without recalculation the path is not recorded, so its length does not matter.
        test::TestUi ui;
        EXPECT_TRUE(SaveScriptCommand(ws, tooLong, ui, Recalculate::No));
        EXPECT_TRUE(ui.messages().empty());
    }
    const std::string longest = pathOfLength(254);
    test::TestUi ui;
    EXPECT_TRUE(SaveScriptCommand(ws, longest, ui, Recalculate::Yes));
    EXPECT_TRUE(ui.messages().empty());
    // The 254 characters fill bytes 256-509, and the record's last byte still stays 0.
    EXPECT_EQ(storedInfo(longest).path(), longest);
    EXPECT_EQ(storedInfo(longest).bytes[511], 0);
}

}  // namespace
}  // namespace kb::bank
