/*
 * Tests list operations on sound and preset records (move, swap, copy, cancel), preset and
 * multisample range removal, selector and caption texts, and sound reorganization. Every test uses
 * one shared workspace. SetUp clears its working bank, starts a new history, names sounds and
 * presets 0 to 11 "S<i>" and "P<i>", and names record 9999 "Last" and "LastP", so the expected
 * names show where each record ended up. Table-driven tests call SetUp again for each case, run
 * the operation as one edit, check the names, then undo and compare a BankSnapshot to show the
 * bank was fully restored.
 */
#include <gtest/gtest.h>

#include <memory>

#include "bank/workspace.h"
#include "editing/list_operations.h"
#include "support/bank_snapshot.h"
#include "support/test_ui.h"

namespace kb::editing {
namespace {

using test::BankSnapshot;

class ListOperations : public ::testing::Test {
protected:
    // The workspace is built once for the suite and shared by every test; SetUp resets its working
    // bank instead of building a new one.
    static void SetUpTestSuite() { s_ws = std::make_unique<bank::Workspace>(); }
    static void TearDownTestSuite() { s_ws.reset(); }
    // The bank is cleared before the history restarts, and the names below are written straight
    // into the bank outside any edit, so this named state is the baseline that each test's undo
    // must return to.
    void SetUp() override {
        bank::ClearBank(b());
        ws().startNewHistory();
        // Records 0 to 11 get readable names, and record 9999 gets one too, so moves to and from
        // the far end of the list have something to check.
        for (size_t i = 0; i < 12; ++i) {
            b().soundAt(i).setName("S" + std::to_string(i));
            b().presetAt(i).setName("P" + std::to_string(i));
        }
        b().soundAt(9999).setName("Last");
        b().presetAt(9999).setName("LastP");
    }
    bank::Workspace& ws() { return *s_ws; }
    // b() is the working bank of the shared workspace; tests read and write it directly.
    bank::Bank& b() { return s_ws->working(); }
    std::string soundName(size_t s) { return b().soundAt(s).name(); }
    static std::unique_ptr<bank::Workspace> s_ws;
};
std::unique_ptr<bank::Workspace> ListOperations::s_ws;

TEST_F(ListOperations, MoveSwapAndCopyInTheRecordsAndUndo) {
    // Each case holds the list, the source and target records, the operation, and (record,
    // expected sound name) pairs to check after the edit.
    struct Case {
        RecordList list;
        size_t from, to;
        ListOperation op;
        std::vector<std::pair<size_t, std::string>> expect;
    } cases[] = {
        // Sound 10 to position 2: 2..9 shift to 3..10.
        {RecordList::Sounds, 10, 2, ListOperation::Move, {{2, "S10"}, {3, "S2"}, {10, "S9"}, {11, "S11"}, {1, "S1"}}},
        {RecordList::Sounds, 2, 10, ListOperation::Move, {{2, "S3"}, {9, "S10"}, {10, "S2"}, {11, "S11"}}},
        {RecordList::Sounds, 0, 9999, ListOperation::Move, {{0, "S1"}, {9998, "Last"}, {9999, "S0"}}},
        {RecordList::Sounds, 9999, 0, ListOperation::Swap, {{0, "Last"}, {9999, "S0"}, {1, "S1"}}},
        {RecordList::Sounds, 3, 7, ListOperation::Copy, {{3, "S3"}, {7, "S3"}, {8, "S8"}}},
        {RecordList::Sounds, 3, 7, ListOperation::Cancel, {{3, "S3"}, {7, "S7"}}},
    };
    for (const Case& c : cases) {
        // The fixture runs SetUp only once per test, so each case calls it again to start from the
        // same named bank and a fresh history.
        SetUp();
        const BankSnapshot before(b());
        // The operation runs inside one named edit, so it is a single undo step that the lines
        // below can take back.
        ws().edit("drag", [&](Edit& e) { ApplyListOperation(e, c.list, c.from, c.to, c.op); });
        // The streamed from->to pair labels which case failed.
        for (const auto& [record, name] : c.expect) EXPECT_EQ(soundName(record), name) << c.from << "->" << c.to;
        ws().undo();
        // Undo must restore the whole bank byte for byte, not only the records listed in expect.
        EXPECT_TRUE(BankSnapshot(b()) == before);
    }
}

TEST_F(ListOperations, PresetMoveKeepsTheUppersSoundNumbers) {
    // Preset 2's first upper is pointed at sound 2 before sound 10 is moved into position 2.
    b().presetAt(2).upper(0).setSoundNumber(2);
    ws().edit("drag", [&](Edit& e) { ApplyListOperation(e, RecordList::Sounds, 10, 2, ListOperation::Move); });
    // The preset still names sound 2, which is now the former sound 10.
    EXPECT_EQ(b().presetAt(2).upper(0).soundNumber(), 2);
    EXPECT_EQ(soundName(2), "S10");
    // Moving preset 2 to position 0 carries its uppers with it: preset 0 is now P2 and still names
    // sound 2.
    ws().edit("drag", [&](Edit& e) { ApplyListOperation(e, RecordList::Presets, 2, 0, ListOperation::Move); });
    EXPECT_EQ(b().presetAt(0).name(), "P2");
    EXPECT_EQ(b().presetAt(0).upper(0).soundNumber(), 2);
}

TEST_F(ListOperations, SelectorTexts) {
    b().presetAt(4).setName("Piano Grand");
    b().presetAt(5).setName("Strings 1");
    // SelectorText puts the record number, padded to four digits, in brackets before the name.
    const std::string from = SelectorText(b(), RecordList::Presets, 4);
    const std::string to = SelectorText(b(), RecordList::Presets, 5);
    EXPECT_EQ(from, "[0004] - Piano Grand");
    // In the expected strings the first name is cut to "Piano" and the second to "String" inside
    // fixed spacing. CopyCaption is given the selector texts and keeps only their bracketed
    // numbers.
    EXPECT_EQ(MoveCaption("Piano Grand", "Strings 1"), "Move:   Piano   to  String");
    EXPECT_EQ(SwapCaption("Piano Grand", "Strings 1"), "Swap:   Piano   with  String");
    EXPECT_EQ(CopyCaption(from, to), "Copy:   [0004]  to  [0005]");
}

TEST_F(ListOperations, RangeRemovalStopsBeforeTo) {
    struct Case {
        // from and to bound the range, and removed is the count RemovePresets should return.
        size_t from, to, removed;
    } cases[] = {{10, 12, 2}, {5, 5, 0}, {0, 1, 1}, {9998, 9999, 1}, {7, 3, 0}};
    for (const Case& c : cases) {
        SetUp();
        // Presets 0, 1111, 2222 and so on up to 9999 are named "X", as are 10 to 12 and 9998. The
        // cases show a half-open range: 10..12 removes 10 and 11 (2), 9998..9999 removes only
        // 9998, and 5..5 and 7..3 remove nothing.
        for (size_t i = 0; i < 10000; i += 1111) b().presetAt(i).setName("X");
        b().presetAt(10).setName("X");
        b().presetAt(11).setName("X");
        b().presetAt(12).setName("X");
        b().presetAt(9998).setName("X");
        const BankSnapshot before(b());
        // The name at to is read before the edit; since to is excluded from the range, it must be
        // unchanged afterwards.
        const std::string atTo = b().presetAt(c.to).name();
        const size_t removed = ws().edit("remove", [&](Edit& e) { return RemovePresets(e, c.from, c.to); });
        EXPECT_EQ(removed, c.removed) << c.from << ".." << c.to;
        EXPECT_EQ(b().presetAt(c.to).name(), atTo) << "the To record stays";
        // For 10..12, preset 12 keeps its "X" while preset 11 loses it.
        if (c.from == 10) {
            EXPECT_EQ(b().presetAt(12).name(), "X");
            EXPECT_NE(b().presetAt(11).name(), "X");
        }
        ws().undo();
        EXPECT_TRUE(BankSnapshot(b()) == before);
    }
    // Removing multisamples 3..4 resets multisample 3's slot paths to the empty marker "- - -".
    b().multisampleAt(3).setName("M");
    b().multisamplePath(3, 5) = "/x.wav";
    ws().edit("remove", [&](Edit& e) { RemoveMultisamples(e, 3, 4); });
    EXPECT_EQ(b().multisamplePath(3, 5), "- - -");
}

TEST_F(ListOperations, ReorganizeClosesGapsAndEveryPresetPlaysTheSameSound) {
    // Used sounds at 0, 3, 7 and 11 (others at defaults), presets naming them and an empty one.
    bank::ClearBank(b());
    ws().startNewHistory();
    const size_t usedSounds[] = {3, 7, 11, 40};
    for (size_t s : usedSounds) b().soundAt(s).setName("S" + std::to_string(s));
    // Presets 0 to 3 each play two used sounds: upper 0 names usedSounds[p] and upper 1 names
    // usedSounds[3 - p]. Preset 0, for example, plays sounds 3 and 40.
    for (size_t p = 0; p < 4; ++p) {
        b().presetAt(p).setName("P");
        b().presetAt(p).upper(0).setSoundNumber(static_cast<uint16_t>(usedSounds[p]));
        b().presetAt(p).upper(1).setSoundNumber(static_cast<uint16_t>(usedSounds[3 - p]));
    }
    // Preset 5 plays sound 1, which was never named. The expected results (4 moved, S40 landing at
    // 3) show that sound 1 is not counted as used.
    b().presetAt(5).setName("Plays empty 1");
    b().presetAt(5).upper(0).setSoundNumber(1);
    const BankSnapshot before(b());
    // The comparison uses the raw bytes of the sound an upper points at, not its number, so it
    // still holds after the sounds are renumbered.
    auto soundBytes = [&](size_t p, size_t u) {
        const auto& s = b().soundAt(b().presetAt(p).upper(u).soundNumber());
        return std::vector<uint8_t>(s.bytes, s.bytes + sizeof s.bytes);
    };
    // The used presets; a default preset (4, 9 here) is not rewritten.
    const size_t usedPresets[] = {0, 1, 2, 3, 5};
    // All 8 uppers of each used preset are recorded before the reorganize; matching afterwards
    // shows the presets were rewritten to follow their moved sounds.
    std::vector<std::vector<uint8_t>> played;
    for (size_t p : usedPresets)
        for (size_t u = 0; u < 8; ++u) played.push_back(soundBytes(p, u));

    test::TestUi ui;
    ui.yes();
    // ui.yes() answers the confirmation. Four sounds move: 3 to 0, 7 to 1, 11 to 2 and 40 to 3.
    const size_t moved = ws().edit("reorganize", [&](Edit& e) { return ReorganizeSoundsCommand(e, ui); });
    EXPECT_EQ(moved, 4u);
    EXPECT_EQ(b().soundAt(0).name(), "S3");
    EXPECT_EQ(b().soundAt(3).name(), "S40");
    // Position 4 is past the packed sounds, and 40 was vacated, so both are empty.
    EXPECT_TRUE(IsEmptySound(b(), 4));
    EXPECT_TRUE(IsEmptySound(b(), 40));
    size_t i = 0;
    for (size_t p : usedPresets)
        for (size_t u = 0; u < 8; ++u) EXPECT_EQ(soundBytes(p, u), played[i++]) << p << "/" << u;
    // A default preset stays default.
    EXPECT_EQ(std::memcmp(b().presetAt(9).bytes, before.image.data() + bank::region(bank::Region::Presets).offset + 9 * 1024, 1024), 0);
    // Each message is a title and a text joined by "|".
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"Auto SOUND reorder Info...|4 SOUNDS reordered!\nPRESETS updated to follow their SOUNDS."});
    ws().undo();
    EXPECT_TRUE(BankSnapshot(b()) == before);

    // After the first reorganize the sounds are already packed, so the second finds nothing to
    // move. again.yes() is used inline as the ui argument, so the confirmation is answered for
    // that call too.
    test::TestUi again;
    again.yes();
    ws().edit("reorganize", [&](Edit& e) { ReorganizeSoundsCommand(e, again); });
    ws().edit("reorganize", [&](Edit& e) { ReorganizeSoundsCommand(e, again.yes()); });
    EXPECT_EQ(again.messages().back(), "Auto SOUND reorder Info...|No reordered SOUNDS found!");
}

}  // namespace
}  // namespace kb::editing
