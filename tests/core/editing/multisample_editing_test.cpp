/*
 * Tests note naming, placing sample files into multisample slots by their names, multisample name
 * and comment fields, octave shifts, file-location checks, and exact undo and redo of every
 * command. Pure functions are checked with plain TESTs. Commands run on a shared workspace whose
 * working bank is cleared, with a new history, before each fixture test. Snapshot identifies a
 * whole bank by its image bytes plus a running hash of every path string, and expectUndoRedoExact
 * uses it to check that a command, its undo and its redo each leave the expected bank.
 */
#include "editing/multisample_editing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "bank/workspace.h"
#include "support/temp_dir.h"
#include "support/test_ui.h"

namespace kb::editing {
namespace {

using bank::Bank;

// A whole bank for byte-for-byte comparisons: the image itself and a digest of every path entry
// (copying 1.17 million strings per comparison would make the test slow under the sanitizers).
struct Snapshot {
    // A full copy of the bank image, kBankImageSize bytes.
    std::vector<uint8_t> image;
    // Paths are compared through this combined hash instead of being copied.
    uint64_t pathDigest = 0;
    explicit Snapshot(const Bank& b)
        : image(b.image(), b.image() + bank::kBankImageSize), pathDigest(digest(b)) {}
    // The defaulted equality compares both image and digest, so it is used only between two
    // Snapshots.
    bool operator==(const Snapshot&) const = default;
    // Whether `b` is this bank, without copying it.
    bool matches(const Bank& b) const {
        // Compares against the live bank without copying it; image and path digest must both
        // agree.
        return std::memcmp(b.image(), image.data(), image.size()) == 0 && digest(b) == pathDigest;
    }
    static uint64_t digest(const Bank& b) {
        const std::hash<std::string> hash;
        uint64_t d = 0;
        // Multiplying before each add makes the digest depend on path order, so moving a path
        // between slots changes it (barring a hash collision). Drum paths are folded in after the
        // multisample paths.
        for (const std::string& p : b.allMultisamplePaths()) d = d * 1000003u + hash(p);
        for (const std::string& p : b.drumPaths()) d = d * 1000003u + hash(p);
        return d;
    }
};

// One workspace for the suite (two whole banks); each test starts from a cleared bank and a new
// history.
class MultisampleEditingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_ws = std::make_unique<bank::Workspace>(); }
    static void TearDownTestSuite() { s_ws.reset(); }
    void SetUp() override {
        bank::ClearBank(ws().working());
        ws().startNewHistory();
    }
    bank::Workspace& ws() { return *s_ws; }
    Bank& b() { return s_ws->working(); }
    // Returns a reference into the bank, so reads always show the current path.
    const std::string& path(size_t m, size_t s) { return b().multisamplePath(m, s); }

    // Runs `command` on the bank `current` holds, then checks that undo gives that bank back and
    // redo the bank after the command, byte for byte; `current` then holds the bank after it.
    template <typename Command>
    void expectUndoRedoExact(Snapshot& current, Command&& command) {
        // current must describe the bank before the command runs; ASSERT stops the test otherwise.
        ASSERT_TRUE(current.matches(b()));
        command();
        Snapshot after(b());
        // A command that changed nothing would make the undo and redo checks pass trivially, so
        // that case fails here.
        ASSERT_FALSE(after == current) << "the command changed nothing";
        // Undo and redo must each report success as well as restore the right bank.
        ASSERT_TRUE(ws().undo());
        EXPECT_TRUE(current.matches(b()));
        ASSERT_TRUE(ws().redo());
        EXPECT_TRUE(after.matches(b()));
        // current moves forward to the post-command bank, so the next call chains from here.
        current = std::move(after);
    }

    static std::unique_ptr<bank::Workspace> s_ws;
};
std::unique_ptr<bank::Workspace> MultisampleEditingTest::s_ws;

// The cases fit octave = note / 12: 60 gives C 5, 125 gives F 10. The Blank style adds a space
// only between a one-character name and a one-digit octave. Note 71 (pitch class 11) is "H" in the
// upper styles and "b" in lower case.
TEST(NoteNames, ThreeStylesAndKeyPictures) {
    const struct {
        unsigned note;
        const char* blank;
        const char* upper;
        const char* lower;
    } cases[] = {{60, "C 5", "C5", "c5"}, {12, "C 1", "C1", "c1"},     {61, "C#5", "C#5", "c#5"},
                 {71, "H 5", "H5", "b5"}, {125, "F 10", "F10", "f10"}, {0, "C 0", "C0", "c0"}};
    for (const auto& c : cases) {
        EXPECT_EQ(NoteName(NoteNameStyle::Blank, c.note), c.blank);
        EXPECT_EQ(NoteName(NoteNameStyle::Upper, c.note), c.upper);
        EXPECT_EQ(NoteName(NoteNameStyle::Lower, c.note), c.lower);
    }
    // Indexed by note % 12 from C; the two WhiteEdge entries fall on E (4) and the top pitch class
    // (11). The loop checks notes 12 to 35.
    const KeyPicture expected[12] = {
        KeyPicture::White,     KeyPicture::Black, KeyPicture::White, KeyPicture::Black,
        KeyPicture::WhiteEdge, KeyPicture::White, KeyPicture::Black, KeyPicture::White,
        KeyPicture::Black,     KeyPicture::White, KeyPicture::Black, KeyPicture::WhiteEdge};
    for (unsigned n = 0; n < 24; ++n) EXPECT_EQ(KeyPictureForNote(n + 12), expected[n % 12]) << n;
    // Slot s plays note s + 12, so slot 0 is note 12 and slot 113 is note 125.
    EXPECT_EQ(SlotNote(0), 12u);
    EXPECT_EQ(SlotNote(113), 125u);
}

TEST(PlacementKeys, CriteriaTranspositionsAndTheWrap) {
    const struct {
        PlacementCriterion criterion;
        int semitones;
        size_t slot;
        const char* key;
    } cases[] = {
        {PlacementCriterion::NoteNumber, 0, 48, " 060"},  // the blank is part of the key
        {PlacementCriterion::NoteNumber, 0, 0, " 012"},
        {PlacementCriterion::NoteNameBlank, 0, 0, "C 1"},
        {PlacementCriterion::NoteNameBlank, 0, 113, "F 10"},
        {PlacementCriterion::NoteName, 0, 113, "F10"},
        {PlacementCriterion::NoteNameLower, 0, 11, "b1"},
        {PlacementCriterion::NoteNumber, -48, 0, " 220"},  // 0 + 0 - 36 wraps to 220
        {PlacementCriterion::NoteNameBlank, -48, 0, "E 18"},
        {PlacementCriterion::NoteNumber, -48, 36, " 000"},
        {PlacementCriterion::NoteNumber, +12, 0, " 024"},
        {PlacementCriterion::NoteNumber, +48, 113, " 173"},
        {PlacementCriterion::NoteNumber, -12, 0, " 000"},
    };
    for (const auto& c : cases) {
        // The cases fit note = slot + transposition - 36, taken mod 256. Slot 48 at the default
        // gives 60. Slot 0 at -48 (byte 0) gives -36, which wraps to 220, and NoteNameBlank shows
        // that as "E 18".
        const auto t = PlacementTransposition(c.semitones);
        // Asserting first means *t is only read for an accepted transposition.
        ASSERT_TRUE(t);
        EXPECT_EQ(PlacementKey(c.criterion, PlacementNote(c.slot, *t)), c.key)
            << int(c.criterion) << " " << c.semitones << " " << c.slot;
    }
    // The accepted values fit byte = semitones + 48: -48 gives 0 and 48 gives 96.
    EXPECT_EQ(PlacementTransposition(-48), uint8_t{0});
    EXPECT_EQ(PlacementTransposition(0), kDefaultPlacementTransposition);
    EXPECT_EQ(PlacementTransposition(48), uint8_t{96});
    // Values outside +-48, or not a multiple of 12, are rejected.
    for (int bad : {-60, 60, 5, -1}) EXPECT_FALSE(PlacementTransposition(bad)) << bad;
}

TEST(PlacementPlanTest, LastMatchWinsBothCountAndUnmatchedAndContestedAreListed) {
    // File 1 lacks the blank that is part of the key " 060", so it does not match. File 2 uses
    // backslashes and still matches.
    const std::vector<std::string> files = {"/lib/Piano 060.wav", "/lib/Piano060.wav",
                                            "C:\\lib\\Soft 060.wav", "/lib/Piano 061.wav"};
    const PlacementPlan plan = PlanPlacement(files, PlacementCriterion::NoteNumber, 48);
    // Slot 48 lists both matching files in file order, and slot 48 is reported as contested.
    EXPECT_EQ(plan.matches[48], (std::vector<size_t>{0, 2}));
    EXPECT_EQ(plan.matches[49], (std::vector<size_t>{3}));
    EXPECT_EQ(plan.matchCount, 3u);
    EXPECT_EQ(plan.unmatched, (std::vector<size_t>{1}));
    EXPECT_EQ(plan.contested, (std::vector<size_t>{48}));
    EXPECT_EQ(plan.keys[48], " 060");
}

TEST(PlacementPlanTest, TheFolderIsNotSearched) {
    // "060" appears only in the folder name, which is not searched, so nothing matches.
    const std::vector<std::string> files = {"/lib/Set 060/Piano.wav"};
    const PlacementPlan plan = PlanPlacement(files, PlacementCriterion::NoteNumber, 48);
    EXPECT_EQ(plan.matchCount, 0u);
}

TEST_F(MultisampleEditingTest, PlacementByNameWithoutNameFileAsksNothing) {
    test::ScopedTempDir dir;
    const std::vector<std::string> files = {dir.file("Piano 060.wav"), dir.file("Piano060.wav"),
                                            dir.file("Loud 060.wav")};
    test::TestUi ui;
    int refreshes = 0;
    // Files 0 and 2 match slot 48 and file 1 does not. The refresh callback is counted so the test
    // can check it runs once.
    const size_t count = PlaceByNameCommand(ws(), 7, files, PlacementCriterion::NoteNumber, 48, ui,
                                            [&] { ++refreshes; });
    EXPECT_EQ(count, 2u);
    // The later match, files[2], is the one left in slot 48.
    EXPECT_EQ(path(7, 48), files[2]);
    // Every other slot keeps the empty marker.
    for (size_t s = 0; s < bank::kSlotsPerMultisample; ++s) {
        if (s != 48) {
            EXPECT_EQ(path(7, s), "- - -") << s;
        }
    }
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{"Info|Added 2 from 3 files."}));
    EXPECT_EQ(refreshes, 1);
    // The whole placement is one history step.
    EXPECT_EQ(ws().history().stepCount(), 1u);
    EXPECT_TRUE(ws().isModified());
}

TEST_F(MultisampleEditingTest, NameFileIsOfferedAndCutToSixteenCharacters) {
    test::ScopedTempDir dir;
    // An empty .msn file in the same folder supplies the offered name, cut to 16 characters.
    test::WriteBytes(dir.file("Concert Grand Piano Hall.msn"), {});
    const std::vector<std::string> files = {dir.file("Piano C 5.wav")};
    // One pass declines the name and one accepts it; SetUp runs before each pass.
    for (const bool yes : {false, true}) {
        SetUp();
        test::TestUi ui;
        if (yes)
            ui.yes();
        else
            ui.no();
        const Snapshot before(b());
        PlaceByNameCommand(ws(), 3, files, PlacementCriterion::NoteNameBlank, 48, ui);
        EXPECT_EQ(path(3, 48), files[0]);
        // The second of the two boxes is the name question.
        ASSERT_EQ(ui.boxes().size(), 2u);
        EXPECT_EQ(ui.boxes()[1].title, "Question");
        EXPECT_EQ(ui.boxes()[1].text, "Use multisample name: \"Concert Grand Pi\" ?");
        const auto& name = b().multisampleAt(3).bytes;
        if (yes) {
            // All 16 name bytes are taken by the text, so there is no terminator in the field.
            EXPECT_EQ(0, std::memcmp(name, "Concert Grand Pi", 16));
        } else {
            EXPECT_NE(0, std::memcmp(name, "Concert Grand Pi", 16));
        }
        // Placement and name are one step.
        EXPECT_EQ(ws().history().stepCount(), 1u);
        // Undoing that single step restores the snapshot, name included.
        ASSERT_TRUE(ws().undo());
        EXPECT_TRUE(Snapshot(b()) == before);
    }
}

TEST_F(MultisampleEditingTest, InvalidCriterionChangesNothing) {
    test::TestUi ui;
    const Snapshot before(b());
    // A missing criterion returns 0, shows a message and records no step, so the bank stays
    // unmodified.
    EXPECT_EQ(PlaceByNameCommand(ws(), 1, {"/a/x 060.wav"}, std::nullopt, 48, ui), 0u);
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{"Info|Invalid Criteria!"}));
    EXPECT_TRUE(Snapshot(b()) == before);
    EXPECT_FALSE(ws().isModified());
}

TEST(MultisampleNames, CellAndNameFileRules) {
    // An empty cell becomes "- - -", and text longer than 16 characters is cut to 16.
    EXPECT_EQ(NameFromCell(""), "- - -");
    EXPECT_EQ(NameFromCell("Short"), "Short");
    EXPECT_EQ(NameFromCell("Exactly sixteen!"), "Exactly sixteen!");
    EXPECT_EQ(NameFromCell("Seventeen chars!!"), "Seventeen chars!");
    EXPECT_EQ(MultisampleNameFromFile("/lib/Strings.msn"), "Strings");
    // Backslashes count as separators, and a bare ".msn" gives the empty marker.
    EXPECT_EQ(MultisampleNameFromFile("C:\\lib\\.msn"), "- - -");
}

TEST_F(MultisampleEditingTest, NameCellStoresTextAndZeroBytes) {
    const struct {
        std::string cell;
        std::string bytes;  // all 16
    } cases[] = {
        {"", std::string("- - -") + std::string(11, '\0')},
        {"Pad", std::string("Pad") + std::string(13, '\0')},
        {"A name longer than sixteen", "A name longer th"},
    };
    for (const auto& c : cases) {
        // The field is prefilled with 16 '#' so any byte not written by SetMultisampleName would
        // show up.
        b().multisampleAt(9).setName("################");
        ws().edit("name", [&](Edit& e) { SetMultisampleName(e, 9, c.cell); });
        // All 16 bytes are read, including the zeros after shorter names; an empty cell stores "-
        // - -" followed by 11 zeros.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(b().multisampleAt(9).bytes), 16),
                  c.bytes)
            << c.cell;
    }
}

TEST_F(MultisampleEditingTest, CommentKeepsAtMost239CharactersAndItsTerminator) {
    const std::string long_(300, 'x');
    ws().edit("comment", [&](Edit& e) { SetMultisampleComment(e, 4, long_); });
    // The comment starts at byte 24 of the record; 239 characters are kept and byte 24 + 239 holds
    // the terminator.
    EXPECT_EQ(b().multisampleAt(4).comment(), std::string(239, 'x'));
    EXPECT_EQ(b().multisampleAt(4).bytes[24 + 239], 0);
    // A shorter comment replaces the long one; the terminator hides the old text after it.
    ws().edit("comment", [&](Edit& e) { SetMultisampleComment(e, 4, "short"); });
    EXPECT_EQ(b().multisampleAt(4).comment(), "short");
}

TEST_F(MultisampleEditingTest, OctaveMovesShiftTwelveSlotsAndEmptyTheVacatedOctave) {
    // Each slot gets a distinct path "f<s>" so shifts can be traced.
    const auto fill = [&] {
        for (size_t s = 0; s < bank::kSlotsPerMultisample; ++s)
            b().multisamplePath(2, s) = "f" + std::to_string(s);
    };
    fill();
    // Moving down puts slot s + 12 into slot s, and the top 12 slots, from 102 on, become empty.
    ws().edit("down", [&](Edit& e) { MoveOctaveDown(e, 2); });
    for (size_t s = 0; s < bank::kSlotsPerMultisample; ++s) {
        EXPECT_EQ(path(2, s), s < 102 ? "f" + std::to_string(s + 12) : std::string("- - -")) << s;
    }
    fill();
    // Moving up puts slot s - 12 into slot s, and the first 12 slots become empty.
    ws().edit("up", [&](Edit& e) { MoveOctaveUp(e, 2); });
    for (size_t s = 0; s < bank::kSlotsPerMultisample; ++s) {
        EXPECT_EQ(path(2, s), s < 12 ? std::string("- - -") : "f" + std::to_string(s - 12)) << s;
    }
    // The shift keeps the paths list at kSlotsPerMultisample entries.
    EXPECT_EQ(b().multisamplePaths(2).size(), bank::kSlotsPerMultisample);
    // Other multisamples are untouched.
    EXPECT_EQ(path(1, 0), "- - -");
    EXPECT_EQ(path(3, 113), "- - -");
}

TEST_F(MultisampleEditingTest, OctaveCommandsAskFirst) {
    b().multisamplePath(5, 20) = "/lib/a.wav";
    test::TestUi ui;
    // Declining returns false and leaves slot 20 alone; accepting moves it to 8, and moving up
    // brings it back to 20.
    ui.no();
    EXPECT_FALSE(MoveOctaveDownCommand(ws(), 5, ui));
    EXPECT_EQ(path(5, 20), "/lib/a.wav");
    ui.yes();
    EXPECT_TRUE(MoveOctaveDownCommand(ws(), 5, ui));
    EXPECT_EQ(path(5, 8), "/lib/a.wav");
    ui.yes();
    EXPECT_TRUE(MoveOctaveUpCommand(ws(), 5, ui));
    EXPECT_EQ(path(5, 20), "/lib/a.wav");
    // Three boxes for three questions, but only two history steps, because the declined command
    // records none.
    ASSERT_EQ(ui.boxes().size(), 3u);
    EXPECT_EQ(ui.boxes()[0].title, "Move 1 Octave Down?");
    EXPECT_EQ(ui.boxes()[0].text, "Are You Sure?");
    EXPECT_EQ(ui.boxes()[2].title, "Move 1 Octave Up?");
    EXPECT_EQ(ws().history().stepCount(), 2u);
}

TEST_F(MultisampleEditingTest, EveryCommandUndoesAndRedoesByteForByte) {
    // Every third slot gets a path, and the history restarts after this set-up so the first undo
    // stops here.
    for (size_t s = 0; s < bank::kSlotsPerMultisample; s += 3)
        b().multisamplePath(6, s) = "/lib/s" + std::to_string(s) + ".wav";
    b().multisampleAt(6).setName("Before");
    ws().startNewHistory();
    test::TestUi ui;
    Snapshot current(b());
    expectUndoRedoExact(current, [&] {
        PlaceByNameCommand(ws(), 6, {"/x/P 030.wav", "/x/P 031.wav", "/x/Q 031.wav"},
                           PlacementCriterion::NoteNumber, 48, ui);
    });
    expectUndoRedoExact(current, [&] {
        ws().edit("fill", [&](Edit& e) { FillSlots(e, 6, 10, 40, "/lib/one.wav"); });
    });
    // Each octave command asks first, so a yes is set before each one.
    ui.yes();
    expectUndoRedoExact(current, [&] { MoveOctaveDownCommand(ws(), 6, ui); });
    ui.yes();
    expectUndoRedoExact(current, [&] { MoveOctaveUpCommand(ws(), 6, ui); });
    expectUndoRedoExact(current,
                        [&] { ws().edit("name", [&](Edit& e) { SetMultisampleName(e, 6, ""); }); });
    expectUndoRedoExact(
        current, [&] { ws().edit("comment", [&](Edit& e) { SetMultisampleComment(e, 6, "c"); }); });
    expectUndoRedoExact(current,
                        [&] { ws().edit("empty", [&](Edit& e) { EmptySlots(e, 6, 0, 113); }); });
}

TEST(FileLocation, RefusesAndTellsWhy) {
    test::ScopedTempDir dir;
    const std::string existing = dir.file("a.wav");
    test::WriteBytes(existing, {1, 2, 3});
    const struct {
        std::vector<std::string> selected;
        const char* message;  // nullptr: opens
    } cases[] = {
        {{existing, existing}, "Info|Please select only one file!"},
        {{"- - -"}, "Info|This is empty file"},
        {{dir.file("missing.wav")}, "Info|File Not Exist!"},
        {{existing}, nullptr},
    };
    for (const auto& c : cases) {
        test::TestUi ui;
        // Returns the folder to open, or nothing after showing a message.
        const auto folder = FileLocationToOpen(c.selected, ui);
        if (c.message) {
            EXPECT_FALSE(folder);
            EXPECT_EQ(ui.messages(), (std::vector<std::string>{c.message}));
        } else {
            ASSERT_TRUE(folder);
            // The folder is the file's directory with a trailing "/", and no box is shown.
            EXPECT_EQ(*folder, dir.path() + "/");
            EXPECT_TRUE(ui.boxes().empty());
        }
    }
}

}  // namespace
}  // namespace kb::editing
