/*
 * Tests EditHistory and the Workspace built on it by comparing whole-bank snapshots before and
 * after apply, undo and redo. Each step runs through an Edit that records the bytes and paths it
 * touches, and undo and redo must restore the bank byte for byte. A step with no net change is not
 * kept, a new step ends the redo branch, and a memory bound drops the oldest steps whole. A single
 * bank is created once for the suite and cleared before every test, so each test starts from the
 * same empty state. The last tests check the workspace's modified flag against its save point, and
 * the three answers to the unsaved-changes question.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "bank/bank.h"
#include "bank/workspace.h"
#include "editing/edit_history.h"
#include "support/test_ui.h"

namespace kb::editing {
namespace {

using bank::Bank;

// A whole bank as bytes and paths, for byte-for-byte comparisons.
struct Snapshot {
    // The full bank image is compared together with both path lists, so path-only edits count as
    // changes too.
    std::vector<uint8_t> image;
    std::vector<std::string> msPaths;
    std::vector<std::string> drumPaths;
    explicit Snapshot(const Bank& b)
        : image(b.image(), b.image() + bank::kBankImageSize),
          msPaths(b.allMultisamplePaths().begin(), b.allMultisamplePaths().end()),
          drumPaths(b.drumPaths().begin(), b.drumPaths().end()) {}
    // Defaulted equality compares all three members element by element.
    bool operator==(const Snapshot&) const = default;
};

class EditHistoryTest : public ::testing::Test {
protected:
    // One Bank is shared by the suite; SetUp clears it, so no test sees another test's edits.
    static void SetUpTestSuite() {
        s_bank = std::make_unique<Bank>();
        bank::ClearBank(*s_bank);
    }
    void SetUp() override { bank::ClearBank(*s_bank); }
    Bank& b() { return *s_bank; }
    static std::unique_ptr<Bank> s_bank;
};
std::unique_ptr<Bank> EditHistoryTest::s_bank;

TEST_F(EditHistoryTest, UndoAndRedoGiveBackEveryRecordKindAndPath) {
    EditHistory h;
    const Snapshot before(b());
    // One step that touches presets, sounds, multisamples and their paths, drum samples and their
    // paths, drum multisamples, drum instruments, globals and raw image bytes in a reserved
    // region.
    h.apply(b(), "many", [](Edit& e) {
        e.preset(9999).setName("Last preset");
        e.sound(0).zone(19).setVolume(3);
        e.multisample(1).setComment("comment");
        e.multisamplePath(1, 113) = "/lib/a.wav";
        e.drumSample(32767).setName("BD");
        e.drumPath(32767) = "C:\\drums\\bd.wav";
        e.drumMultisample(5).setZoneWord(31, 7);
        e.drumInstrument(9999).setName("DI");
        e.globals().bytes[100] = 0x5A;
        e.imageBytes(bank::region(bank::Region::ReservedBlockA).offset + 10, 4)[3] = 1;
    });
    const Snapshot after(b());
    ASSERT_FALSE(after == before);
    ASSERT_TRUE(h.undo(b()));
    EXPECT_TRUE(Snapshot(b()) == before);
    ASSERT_TRUE(h.redo(b()));
    EXPECT_TRUE(Snapshot(b()) == after);
    // After redo the history is at its newest step, so a second redo returns false.
    EXPECT_FALSE(h.redo(b()));
}

TEST_F(EditHistoryTest, AStepThatChangesNothingIsNotRecorded) {
    EditHistory h;
    EXPECT_FALSE(h.canUndo());
    // Both writes store what is already there, so the step has no net change: nothing becomes
    // undoable and stateId stays 0.
    h.apply(b(), "same", [](Edit& e) {
        e.sound(3).setName(e.bank().soundAt(3).name());
        e.multisamplePath(2, 2) = std::string(bank::kEmptyPathMarker);
    });
    EXPECT_FALSE(h.canUndo());
    EXPECT_EQ(h.stateId(), 0u);
}

// Sound 4's name is written twice and then overwritten through raw bytes; path (7,0) is also
// written twice. Undo must restore the value from before the first write, not an intermediate one.
TEST_F(EditHistoryTest, RepeatedAndOverlappingTouchesUndoToTheOldestBytes) {
    EditHistory h;
    const Snapshot before(b());
    h.apply(b(), "x", [](Edit& e) {
        e.sound(4).setName("A");
        e.sound(4).setName("B");
        // Offset of sound 4: the Sounds region start plus four records of kBlendSize bytes each.
        const size_t at = bank::region(bank::Region::Sounds).offset + 4 * bank::kBlendSize;
        e.imageBytes(at, 4)[0] = 'C';
        e.sound(4).zone(0).setVolume(1);
        e.multisamplePath(7, 0) = "a";
        e.multisamplePath(7, 0) = "b";
    });
    const Snapshot after(b());
    h.undo(b());
    EXPECT_TRUE(Snapshot(b()) == before);
    h.redo(b());
    EXPECT_TRUE(Snapshot(b()) == after);
}

TEST_F(EditHistoryTest, StepsUndoInOrderAndANewStepEndsTheRedoBranch) {
    EditHistory h;
    // states[i] is the bank after i steps, and states[0] is the cleared bank.
    std::vector<Snapshot> states{Snapshot(b())};
    for (int i = 0; i < 5; ++i) {
        h.apply(b(), "step", [i](Edit& e) {
            e.sound(static_cast<size_t>(i % 2)).zone(0).setVolume(static_cast<uint8_t>(i + 1));
            e.multisamplePath(1, static_cast<size_t>(i)) = "p" + std::to_string(i);
        });
        states.emplace_back(b());
    }
    for (int i = 4; i >= 0; --i) {
        ASSERT_TRUE(h.undo(b()));
        EXPECT_TRUE(Snapshot(b()) == states[static_cast<size_t>(i)]) << i;
    }
    EXPECT_FALSE(h.undo(b()));
    // Two redos reach states[2]. The new step then drops the three undone steps, and undoing it
    // returns to states[2].
    h.redo(b());
    h.redo(b());
    h.apply(b(), "branch", [](Edit& e) { e.preset(0).setName("new"); });
    EXPECT_FALSE(h.canRedo());
    h.undo(b());
    EXPECT_TRUE(Snapshot(b()) == states[2]);
}

TEST_F(EditHistoryTest, MemoryBoundDropsTheOldestStepsAndNeverCorrupts) {
    // Each step changes one 2,560-byte multisample: about 5 kB a step; 20 kB keeps 3 of them.
    EditHistory h(20000);
    std::vector<Snapshot> states{Snapshot(b())};
    for (size_t i = 1; i <= 6; ++i) {
        h.apply(b(), "ms", [i](Edit& e) { e.multisample(i).setName("M" + std::to_string(i)); });
        states.emplace_back(b());
    }
    EXPECT_LE(h.memoryBytes(), 20000u);
    // Undo until refused. Between 2 and 5 steps survive, and the bank then equals the state that
    // many steps back; for example, 3 undone gives states[3].
    size_t undone = 0;
    while (h.undo(b())) ++undone;
    EXPECT_GE(undone, 2u);
    EXPECT_LT(undone, 6u);
    EXPECT_TRUE(Snapshot(b()) == states[6 - undone]);
}

// The huge step alone exceeds 20000 bytes, so it is not kept, and the small step before it is
// dropped too. Undo then returns false rather than restoring the small step's old bytes under the
// huge step's changes.
TEST_F(EditHistoryTest, AStepLargerThanTheBoundCannotBeUndoneButEarlierStateIsNotRestoredHalfway) {
    EditHistory h(20000);
    h.apply(b(), "small", [](Edit& e) { e.preset(1).setName("one"); });
    h.apply(b(), "huge", [](Edit& e) {
        for (size_t m = 1; m < 50; ++m) e.multisample(m).setName("big");
    });
    const Snapshot after(b());
    EXPECT_FALSE(h.undo(b()));
    EXPECT_TRUE(Snapshot(b()) == after);
    // stateId still moves on for the unrecorded step, so it differs from the initial 0.
    EXPECT_NE(h.stateId(), 0u);
}

// rollBack inside the callback restores every touched byte and path, and the step is not recorded.
TEST_F(EditHistoryTest, RollBackRestoresAndRecordsNothing) {
    EditHistory h;
    const Snapshot before(b());
    h.apply(b(), "cancelled", [](Edit& e) {
        e.sound(9).setName("x");
        e.drumPath(3) = "y";
        e.rollBack();
    });
    EXPECT_TRUE(Snapshot(b()) == before);
    EXPECT_FALSE(h.canUndo());
}

TEST_F(EditHistoryTest, UndoOfTenThousandPathEntriesRestoresThemAll) {
    EditHistory h;
    const Snapshot before(b());
    h.apply(b(), "paths", [](Edit& e) {
        // Multisample paths hold 114 slots each: entry i goes to multisample 1 + i/114, slot
        // i%114, so entry 9999 lands in multisample 88, slot 81.
        for (size_t i = 0; i < 10000; ++i) e.multisamplePath(1 + i / 114, i % 114) = "/lib/f" + std::to_string(i) + ".wav";
    });
    h.undo(b());
    EXPECT_TRUE(Snapshot(b()) == before);
}

// The workspace's unsaved-changes state follows the history and its save point.
TEST(WorkspaceChanges, ModifiedFollowsEditsUndoAndSavePoint) {
    // Modified means the current history state differs from the save point. Undoing back to the
    // start clears it; undoing past a later save point sets it again.
    bank::Workspace ws;
    EXPECT_FALSE(ws.isModified());
    ws.edit("name", [](Edit& e) { e.sound(1).setName("S"); });
    EXPECT_TRUE(ws.isModified());
    ws.undo();
    EXPECT_FALSE(ws.isModified());
    ws.redo();
    ws.markSaved();
    EXPECT_FALSE(ws.isModified());
    ws.undo();
    EXPECT_TRUE(ws.isModified());
    // Starting a new history clears the modified flag.
    ws.startNewHistory();
    EXPECT_FALSE(ws.isModified());
}

// Not modified: no question, go on. Yes: save, and go on only if the save succeeded. No: go on
// without saving. Cancel: stop.
TEST(WorkspaceChanges, UnsavedChangesQuestionInItsThreeAnswers) {
    struct Case {
        bool modified;
        std::optional<ui::Answer> answer;
        bool saveResult;
        bool expectGoOn;
        int expectSaves;
    };
    const Case cases[] = {
        {false, std::nullopt, true, true, 0},
        {true, ui::Answer::Yes, true, true, 1},
        {true, ui::Answer::Yes, false, false, 1},
        {true, ui::Answer::No, true, true, 0},
        {true, ui::Answer::Cancel, true, false, 0},
    };
    for (const Case& c : cases) {
        bank::Workspace ws;
        if (c.modified) ws.edit("e", [](Edit& e) { e.preset(2).setName("P"); });
        test::TestUi ui;
        if (c.answer) ui.answer(*c.answer);
        int saves = 0;
        // The save callback counts its calls and returns the case's save result.
        EXPECT_EQ(bank::ConfirmUnsavedChanges(ws, ui, [&] { ++saves; return c.saveResult; }), c.expectGoOn);
        EXPECT_EQ(saves, c.expectSaves);
        // The question box appears only when there are unsaved changes, and it shows
        // kSaveChangesQuestion.
        if (c.answer) {
            ASSERT_EQ(ui.boxes().size(), 1u);
            EXPECT_EQ(ui.boxes()[0].text, bank::kSaveChangesQuestion);
        } else {
            EXPECT_TRUE(ui.boxes().empty());
        }
    }
}

}  // namespace
}  // namespace kb::editing
