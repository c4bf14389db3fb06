/*
 * Tests the workspace-level commands that need no files: the window title built from the current
 * bank path, and Clear All, which asks for confirmation and then resets the working and manager
 * banks and the path.
 */
#include <gtest/gtest.h>

#include "bank/workspace.h"
#include "support/test_ui.h"

namespace kb::bank {
namespace {

// The title keeps only what follows the last '/' or '\\', so Unix and Windows paths both give the
// bare file name.
TEST(Workspace, TitleUsesTheFileNamePartOfEitherSeparator) {
    Workspace ws;
    EXPECT_EQ(WindowTitle(ws), "Korvalith Zavozid 3 Bank Manager - Version: 1.02 / No loaded bank!");
    ws.setCurrentBankPath("/home/me/Banks/Pop.kbs");
    EXPECT_EQ(WindowTitle(ws), "Korvalith Zavozid 3 Bank Manager - Version: 1.02 / Pop.kbs");
    ws.setCurrentBankPath("C:\\Banks\\Pop.KBB");
    EXPECT_EQ(WindowTitle(ws), "Korvalith Zavozid 3 Bank Manager - Version: 1.02 / Pop.KBB");
}

TEST(Workspace, ClearAllOnlyOnYes) {
    Workspace ws;
    ws.setCurrentBankPath("/b/x.kbs");
    ws.working().presetAt(1).setName("Keep");
    ws.manager().presetAt(1).setName("Keep");
    test::TestUi ui;
    ui.no();
    // Answering No changes nothing and makes the command return false.
    EXPECT_FALSE(ClearAllCommand(ws, ui));
    EXPECT_EQ(ws.working().presetAt(1).name(), "Keep");
    EXPECT_EQ(ws.currentBankPath(), "/b/x.kbs");
    ui.yes();
    EXPECT_TRUE(ClearAllCommand(ws, ui));
    // Both banks go back to the default 32-character name.
    EXPECT_EQ(ws.working().presetAt(1).name(), "- - -" + std::string(27, ' '));
    EXPECT_EQ(ws.manager().presetAt(1).name(), "- - -" + std::string(27, ' '));
    EXPECT_EQ(ws.currentBankPath(), "No loaded bank!");
    // One confirmation box per call, two calls.
    ASSERT_EQ(ui.boxes().size(), 2u);
    EXPECT_EQ(ui.boxes()[0].title, "Clear ALL");
    EXPECT_EQ(ui.boxes()[0].text, "Are You Sure ?");
}

}  // namespace
}  // namespace kb::bank
