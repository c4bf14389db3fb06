/*
 * Tests the scripted Ui used in place of real dialogs. Queued answers are handed to questions in
 * order, every box is recorded, an unqueued question fails the test, and nested progress keeps its
 * outer kind.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "support/test_ui.h"
#include "ui/scripted_ui.h"

namespace kb::ui {
namespace {

TEST(ScriptedUi, RecordsBoxesAndAnswersFromTheQueue) {
    test::TestUi ui;
    ui.yes().answer(Answer::Cancel);
    ui.Info("Info", "hello");
    EXPECT_TRUE(ui.AskYesNo("Question", "go?"));
    EXPECT_EQ(ui.AskYesNoCancel("Question", "really?"), Answer::Cancel);
    ui.Error("Error", "bad");
    // boxes() counts all four calls, including the questions. messages() holds only the
    // non-question boxes, as "title|text".
    ASSERT_EQ(ui.boxes().size(), 4u);
    EXPECT_TRUE(ui.boxes()[1].isQuestion);
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{"Info|hello", "Error|bad"}));
}

TEST(ScriptedUi, UnexpectedQuestionFailsTheTest) {
    // EXPECT_NONFATAL_FAILURE, from gtest-spi, catches the failure that TestUi reports and checks
    // that its text contains the question.
    EXPECT_NONFATAL_FAILURE(
        {
            test::TestUi ui;
            EXPECT_FALSE(ui.AskYesNo("Question", "nobody expected this"));
        },
        "nobody expected this");
}

TEST(ScriptedUi, NestedProgressKeepsTheFirstAndCancelReachesTheFlag) {
    test::TestUi ui;
    bool cancel = false;
    ui.ProgressOpen('w', &cancel);
    ui.ProgressOpen('r');
    EXPECT_EQ(ui.progressKind(), 'w');
    // The flag given to the first ProgressOpen is set at the next ProgressPercent. Each open needs
    // its own ProgressClose before progressOpen() turns false.
    ui.cancelAtNextPoll();
    ui.ProgressPercent(10);
    EXPECT_TRUE(cancel);
    ui.ProgressClose();
    ui.ProgressClose();
    EXPECT_FALSE(ui.progressOpen());
}

}  // namespace
}  // namespace kb::ui
