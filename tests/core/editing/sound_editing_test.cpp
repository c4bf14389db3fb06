/*
 * Tests the sound editing commands against the working bank of one workspace that the whole suite
 * shares. Each test starts from a cleared bank and a fresh undo history. It sets bytes directly
 * through the record accessors, then runs a command inside ws().edit so the command becomes one
 * undoable step, and reads the bytes back. The cases cover name cells, zone multisample lists,
 * zone following, copying the zone 1 name and the drag labels and steps. The last test checks that
 * every command undoes and redoes to the exact bytes.
 */
#include "editing/sound_editing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "bank/bank.h"
#include "bank/workspace.h"

namespace kb::editing {
namespace {

using bank::Bank;

class SoundEditingTest : public ::testing::Test {
protected:
    // The workspace is built once for the suite and shared by every test, so SetUp must reset
    // whatever state a test can leave behind.
    static void SetUpTestSuite() { s_ws = std::make_unique<bank::Workspace>(); }
    static void TearDownTestSuite() { s_ws.reset(); }
    void SetUp() override {
        // Clearing the bank and starting a new history before each test keeps one test's bytes and
        // undo steps out of the next test.
        bank::ClearBank(ws().working());
        ws().startNewHistory();
    }
    bank::Workspace& ws() { return *s_ws; }
    Bank& b() { return s_ws->working(); }
    bank::blend& sound(size_t s) { return b().soundAt(s); }

    // Runs fn as one step and checks that undo and redo give the sound region back exactly.
    template <typename Fn>
    void stepUndoRedo(Fn&& fn) {
        // region is a live view into the working bank, so comparing it after undo and after redo
        // shows the bytes as they are at that moment; before and after are fixed snapshots.
        const auto region = b().regionBytes(bank::Region::Sounds);
        const std::vector<uint8_t> before(region.begin(), region.end());
        ws().edit("step", fn);
        const std::vector<uint8_t> after(region.begin(), region.end());
        // A command that changed nothing would make the undo and redo checks pass trivially, so
        // each step must change the sound region.
        ASSERT_NE(before, after);
        ASSERT_TRUE(ws().undo());
        EXPECT_TRUE(std::equal(region.begin(), region.end(), before.begin()));
        ASSERT_TRUE(ws().redo());
        EXPECT_TRUE(std::equal(region.begin(), region.end(), after.begin()));
    }

    static std::unique_ptr<bank::Workspace> s_ws;
};
std::unique_ptr<bank::Workspace> SoundEditingTest::s_ws;

TEST_F(SoundEditingTest, NameCellRules) {
    // An empty name is stored as "- - -" followed by zero bytes, filling the whole 16-byte name
    // cell.
    ws().edit("n", [](Edit& e) { SetSoundName(e, 4, ""); });
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sound(4).bytes), 16),
              std::string("- - -") + std::string(11, '\0'));
    // The name has 17 characters, so only the first 16 fit and the last '!' is dropped.
    ws().edit("n", [](Edit& e) { SetSoundName(e, 4, "Seventeen chars!!"); });
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sound(4).bytes), 16), "Seventeen chars!");
}

TEST_F(SoundEditingTest, ZoneListsWriteBitsTwoToFifteenAndKeepBitsZeroAndOne) {
    // 0x0003 sets only the two low bits; the multisample number is kept above them, so this zone
    // counts as having no multisample.
    bytes::storeU16(sound(1).zone(3).bytes, 0x0003);  // bits 0-1 set, no multisample
    std::array<int, bank::kZonesPerSound> lists{};
    lists.fill(0);
    // 9999 is written into bits 2-15: 9999 << 2 = 39996, and ORing in the kept low bits 3 gives
    // 39999.
    lists[3] = 9999;
    lists[5] = -1;  // no selection: untouched
    sound(1).zone(5).setMultisample(77);
    ws().edit("zones", [&](Edit& e) { WriteZoneMultisamples(e, 1, lists); });
    EXPECT_EQ(bytes::loadU16(sound(1).zone(3).bytes), uint16_t(9999 << 2 | 3));
    EXPECT_EQ(sound(1).zone(5).multisample(), 77);
    // Zones whose list value is 0 get multisample 0 written.
    EXPECT_EQ(sound(1).zone(0).multisample(), 0);
}

TEST_F(SoundEditingTest, ZoneCaptionFollowsThePreviousZone) {
    const struct {
        uint16_t previous;
        uint16_t current;
        uint16_t expected;
    } cases[] = {{0, 12, 12}, {5, 0, 6}, {9999, 40, 40}, {9998, 0, 9999}, {6, 7, 7}};
    for (const auto& c : cases) {
        sound(0).zone(0).setMultisample(c.previous);
        sound(0).zone(1).setMultisample(c.current);
        ws().edit("follow", [](Edit& e) { FollowPreviousZone(e, 0, 1); });
        EXPECT_EQ(sound(0).zone(1).multisample(), c.expected) << c.previous;
    }
    // Zone 1 has no caption action.
    ws().edit("follow", [](Edit& e) { EXPECT_FALSE(FollowPreviousZone(e, 0, 0)); });
}

TEST_F(SoundEditingTest, CopyZoneOneNameOnlyWithAMultisample) {
    b().multisampleAt(5).setName("Bells Multi Name");
    sound(2).setName("Old");
    // In a cleared bank zone 0 has multisample 0, so there is no name to copy and the command
    // reports false, leaving "Old".
    ws().edit("copy", [](Edit& e) { EXPECT_FALSE(CopyZone1NameToSound(e, 2)); });
    EXPECT_EQ(sound(2).name(), "Old");
    // Bits 0-1 alone are no multisample either.
    bytes::storeU16(sound(2).zone(0).bytes, 3);
    ws().edit("copy", [](Edit& e) { EXPECT_FALSE(CopyZone1NameToSound(e, 2)); });
    sound(2).zone(0).setMultisample(5);
    ws().edit("copy", [](Edit& e) { EXPECT_TRUE(CopyZone1NameToSound(e, 2)); });
    // On success the multisample's 16-byte name is copied into the first 16 bytes of the sound
    // record.
    EXPECT_EQ(0, std::memcmp(sound(2).bytes, "Bells Multi Name", 16));
}

TEST_F(SoundEditingTest, DragLabelsMapToTheirZoneValues) {
    // The hundreds digit picks the value (1 velocity limit, 4 volume, 5 transposition) and the
    // last two digits pick a zone index from 0 to 19. 120 (a twentieth index), 200 and -1 are
    // refused.
    const struct {
        int number;
        bool ok;
        ZoneValue value;
        size_t zone;
    } cases[] = {
        {100, true, ZoneValue::VelocityLimit, 0}, {119, true, ZoneValue::VelocityLimit, 19},
        {400, true, ZoneValue::Volume, 0},        {519, true, ZoneValue::Transposition, 19},
        {120, false, ZoneValue::Volume, 0},       {200, false, ZoneValue::Volume, 0},
        {-1, false, ZoneValue::Volume, 0}};
    for (const auto& c : cases) {
        DragLabelTarget t{};
        EXPECT_EQ(DragLabelTargetFor(c.number, t), c.ok) << c.number;
        if (c.ok) {
            EXPECT_EQ(t.value, c.value);
            EXPECT_EQ(t.zone, c.zone);
        }
    }
}

TEST_F(SoundEditingTest, DragStepsByOneWithinZeroTo127) {
    // Negative dy is an upward move and raises the value by exactly one per call, however far the
    // move goes. Positive dy lowers it by one and 0 changes nothing. Results stay within 0..127,
    // so 127 moved up stays 127 and 0 moved down stays 0.
    const struct {
        int label;
        uint8_t start;
        int dy;
        uint8_t expected;
    } cases[] = {
        {100, 50, -300, 51},  // 300 pixels up in one move: one step
        {100, 50, 4, 49},    {100, 127, -1, 127}, {100, 0, 1, 0},
        {100, 9, 0, 9},      {405, 0, -1, 1},     {505, 127, -1, 127},  // +63 stays +63
        {505, 0, 1, 0},                                                 // -64 stays -64
    };
    for (const auto& c : cases) {
        DragLabelTarget t{};
        ASSERT_TRUE(DragLabelTargetFor(c.label, t));
        // All three values get the same start, so whichever one the label targets begins from
        // c.start.
        bank::blend_zone& zone = sound(3).zone(t.zone);
        zone.setVelocityLimit(c.start);
        zone.setVolume(c.start);
        zone.setStoredTranspose(c.start);
        ws().edit("drag", [&](Edit& e) { DragZoneValue(e, 3, t, c.dy); });
        EXPECT_EQ(ZoneValueOf(sound(3), t), c.expected)
            << c.label << " " << int(c.start) << " " << c.dy;
    }
}

// Sound 7 gets a multisample in zone 0, a group and a named multisample 5, so the copy and
// clear-groups steps have something to change.
TEST_F(SoundEditingTest, EveryCommandUndoesAndRedoesExactly) {
    sound(7).zone(0).setMultisample(5);
    sound(7).setInGroup(bank::SoundGroup::Brass, true);
    b().multisampleAt(5).setName("Name");
    stepUndoRedo([](Edit& e) { SetSoundName(e, 7, "Renamed"); });
    stepUndoRedo([](Edit& e) {
        std::array<int, bank::kZonesPerSound> lists{};
        lists.fill(3);
        WriteZoneMultisamples(e, 7, lists);
    });
    stepUndoRedo([](Edit& e) { FollowPreviousZone(e, 7, 1); });
    stepUndoRedo([](Edit& e) { CopyZone1NameToSound(e, 7); });
    stepUndoRedo([](Edit& e) {
        DragLabelTarget t{};
        // Label 402 targets the volume of zone index 2.
        DragLabelTargetFor(402, t);
        for (int i = 0; i < 5; ++i)
            DragZoneValue(e, 7, t, i == 0 ? -1 : 1);  // a whole drag is one step
    });
    stepUndoRedo([](Edit& e) { SetOscillatorMode(e, 7, 12); });
    stepUndoRedo([](Edit& e) { SetSoundGroup(e, 7, 0, true); });
    stepUndoRedo([](Edit& e) { ClearSoundGroups(e, 7); });
}

}  // namespace
}  // namespace kb::editing
