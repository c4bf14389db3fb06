/*
 * Tests the drum editing functions against a workspace. Covered: sample file assignment with name
 * and group taken from the file name, the packed 32-bit zone word, zone stepping, inserting and
 * deleting, velocity read from names, batch adding, auto-assign, drum instrument fields and the
 * sample picker. The fixture sends every change through Workspace::edit, so each call becomes one
 * undoable step. User messages are collected in a TestUi, so the exact warning text can be
 * compared. The addSample, setZone and zone helpers read and write through that same path, and
 * later tests build their state with them before calling the function under test.
 */
#include "editing/drum_editing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "bank/workspace.h"
#include "support/test_ui.h"

namespace kb::editing {
namespace {

using bank::DrumMultisampleRecord;

class DrumEditingTest : public ::testing::Test {
protected:
    bank::Bank& b() { return ws.working(); }
    template <typename Fn>
    auto edit(Fn&& fn) {
        // Every helper call is recorded under the label "test", one history step each.
        return ws.edit("test", std::forward<Fn>(fn));
    }
    void addSample(size_t d, const std::string& path) {
        edit([&](Edit& e) { AssignDrumSampleFile(e, d, path); });
    }
    // Writes the raw packed word, bypassing the range checks of the zone editing functions.
    void setZone(size_t dm, size_t z, DrumZone zone) {
        edit([&](Edit& e) { e.drumMultisample(dm).setZoneWord(z, zone.word()); });
    }
    DrumZone zone(size_t dm, size_t z) { return GetDrumZone(b(), dm, z); }

    bank::Workspace ws;
    test::TestUi ui;
};

// Zone fields pack into 32 bits: a 15-bit sample up to 32767, 7-bit velocity, 5-bit volume and
// 5-bit tune, so all at maximum give 0xFFFFFFFF.
TEST(DrumZoneTest, BitFieldsRoundTripAtTheirExtremes) {
    struct Case {
        uint32_t sample, velocity, volume, tune;
    };
    for (const Case c : {Case{0, 1, 1, 1}, Case{32767, 127, 31, 31}, Case{1, 127, 16, 16},
                         Case{32767, 1, 31, 1}, Case{16384, 64, 1, 31}}) {
        const DrumZone z{c.sample, c.velocity, c.volume, c.tune};
        const DrumZone back = DrumZone::fromWord(z.word());
        EXPECT_EQ(back.sample, c.sample);
        EXPECT_EQ(back.velocity, c.velocity);
        EXPECT_EQ(back.volume, c.volume);
        EXPECT_EQ(back.tune, c.tune);
    }
    // A default-constructed zone must equal the record's default zone word, which inserted and
    // cleared zones take.
    EXPECT_EQ(DrumZone{}.word(), DrumMultisampleRecord::kDefaultZone);
    EXPECT_EQ((DrumZone{32767, 127, 31, 31}.word()), 0xFFFFFFFFu);
}

// The name is the file name without folder and extension, cut to 24 characters. The group comes
// from an upper-case two-letter prefix: BD gives 1, SN 2, HH 5, PE 8. Lower-case bd or an unknown
// prefix gives 0.
TEST_F(DrumEditingTest, NameAndGroupFromFile) {
    struct Case {
        const char* path;
        const char* name;
        int group;
    };
    // Backslash folders are stripped as well as slashes, and the stored path keeps the full
    // original text.
    const Case cases[] = {
        {"/lib/BD064r1Acoustic.wav", "BD064r1Acoustic", 1},
        {"C:\\drums\\SN100r2Tight.WAV", "SN100r2Tight", 2},
        {"/lib/bd064r1Acoustic.wav", "bd064r1Acoustic", 0},
        {"/lib/PE010Shaker.v2.wav", "PE010Shaker", 8},
        {"/lib/HH127r3ClosedLongNameOverTwentyFour.wav", "HH127r3ClosedLongNameOve", 5},
        {"/lib/xx.wav", "xx", 0},
    };
    // Positions start at 1, one per case, so case 4 (PE010Shaker.v2) lands at position 4.
    size_t d = 1;
    for (const Case& c : cases) {
        addSample(d, c.path);
        EXPECT_EQ(b().drumSampleAt(d).name(), c.name) << c.path;
        EXPECT_EQ(DrumSampleGroup(b().drumSampleAt(d)), c.group) << c.path;
        EXPECT_EQ(b().drumPath(d), c.path);
        ++d;
    }
    // Every dot becomes a zero byte, so the bytes after the first dot are kept but unseen.
    const uint8_t* raw = b().drumSampleAt(4).bytes;
    EXPECT_EQ(raw[11], 0);
    EXPECT_EQ(std::memcmp(raw + 12, "v2", 2), 0);
    EXPECT_TRUE(ws.isModified());
}

// Sample 5 is "BD064r1Acoustic": the digits 064 after the prefix give zone 0 velocity 64 in place
// of 127, and the return value counts the one zone changed.
TEST_F(DrumEditingTest, AcousticKickThroughZoneFunctions) {
    addSample(5, "/lib/BD064r1Acoustic.wav");
    setZone(1, 0, DrumZone{5, 127, 16, 16});
    EXPECT_EQ(edit([&](Edit& e) { return VelocitiesFromZoneNames(e, 1); }), 1u);
    EXPECT_EQ(zone(1, 0).velocity, 64u);
    EXPECT_TRUE(edit([&](Edit& e) { return NameDrumMultisampleFromSample(e, 1, 0); }));
    // The multisample name derived from the sample is pinned exactly; its group follows the BD
    // prefix just as the sample's does.
    EXPECT_EQ(b().drumMultisampleAt(1).name(), "coustic R1");
    EXPECT_EQ(DrumMultisampleGroup(b().drumMultisampleAt(1)), 1);
    // An empty zone names nothing.
    EXPECT_FALSE(edit([&](Edit& e) { return NameDrumMultisampleFromSample(e, 1, 1); }));
}

// Only values 1..127 are taken: 000 and 128 are out of range and "abc" is no number. So only zone
// 3 (SN001) changes, from 90 to 1, and the count is 1.
TEST_F(DrumEditingTest, VelocityFromNamesLeavesOutOfRangeValues) {
    addSample(1, "/l/SN000x.wav");
    addSample(2, "/l/SN128x.wav");
    addSample(3, "/l/SNabcx.wav");
    addSample(4, "/l/SN001x.wav");
    // Zones 0..3 get samples 1..4 in order, each at velocity 90.
    for (size_t z = 0; z < 4; ++z) setZone(2, z, DrumZone{uint32_t(z + 1), 90, 16, 16});
    EXPECT_EQ(edit([&](Edit& e) { return VelocitiesFromZoneNames(e, 2); }), 1u);
    EXPECT_EQ(zone(2, 0).velocity, 90u);
    EXPECT_EQ(zone(2, 1).velocity, 90u);
    EXPECT_EQ(zone(2, 2).velocity, 90u);
    EXPECT_EQ(zone(2, 3).velocity, 1u);
}

// The search starts at 32763 and stops at the last position, 32767. Three of the five files fit,
// the warning gives placed and requested counts, and the whole batch is one undo step.
TEST_F(DrumEditingTest, AddMultipleFilesSkipsUsedPositionsAndReportsShortfall) {
    // Free after 32762: 32763, 32765, 32767 (32764 and 32766 are used).
    addSample(32764, "/l/used1.wav");
    addSample(32766, "/l/used2.wav");
    addSample(10, "/l/before.wav");  // before the start: never looked at
    const std::vector<std::string> files = {"/n/a.wav", "/n/b.wav", "/n/c.wav", "/n/d.wav",
                                            "/n/e.wav"};
    // The return value is the number of files placed.
    EXPECT_EQ(edit([&](Edit& e) { return AddDrumSampleFiles(e, 32763, files, ui); }), 3u);
    EXPECT_EQ(
        ui.messages(),
        std::vector<std::string>{
            "WARNING!|Added only 3 from 5 files,\nbecouse no more free Drum sample positions!"});
    EXPECT_EQ(b().drumPath(32763), "/n/a.wav");
    EXPECT_EQ(b().drumPath(32764), "/l/used1.wav");
    EXPECT_EQ(b().drumPath(32765), "/n/b.wav");
    EXPECT_EQ(b().drumPath(32767), "/n/c.wav");
    EXPECT_EQ(b().drumSampleAt(32767).name(), "c");
    // One user action, one step.
    EXPECT_TRUE(ws.undo());
    // After undo, an empty path reads "- - -".
    EXPECT_EQ(b().drumPath(32763), "- - -");
    EXPECT_EQ(b().drumPath(32764), "/l/used1.wav");
}

// Starting at 0, the first file goes to 1, and each new name still sets its group (SN002 gives 2).
TEST_F(DrumEditingTest, AddMultipleFilesAllPlaced) {
    const std::vector<std::string> files = {"/n/BD001.wav", "/n/SN002.wav"};
    EXPECT_EQ(edit([&](Edit& e) { return AddDrumSampleFiles(e, 0, files, ui); }), 2u);
    EXPECT_EQ(ui.messages(),
              std::vector<std::string>{"Info|OK!\n\nAll files are added succesfully!"});
    EXPECT_EQ(b().drumPath(1), "/n/BD001.wav");  // record 0 is never used
    EXPECT_EQ(DrumSampleGroup(b().drumSampleAt(2)), 2);
}

// Auto-assign reads the previous zone's sample and puts sample+1 in the chosen zone, copying
// velocity, volume and tune from the previous zone. Each failing case leaves exactly one warning
// and returns false.
TEST_F(DrumEditingTest, AutoAssignNextSample) {
    addSample(32767, "/l/last.wav");
    addSample(7, "/l/seven.wav");
    addSample(8, "/l/eight.wav");
    struct Case {
        uint32_t previous;
        size_t z;
        const char* message;
        uint32_t assigned;
    };
    // Zone 0 has no previous zone; previous sample 0 is empty; 32767 has no next position; 8's
    // next position, 9, holds no sample. Only 7 succeeds, assigning 8.
    const Case cases[] = {
        {7, 0, "WARNING!|No Auto-Assign drum sample function for Zone 1!", 0},
        {0, 1, "WARNING!|On previous zone no assigned drum sample!", 0},
        {32767, 1, "WARNING!|On next position, no drum sample!", 0},
        {8, 1, "WARNING!|On next position, no drum sample!", 0},
        {7, 1, nullptr, 8},
    };
    for (const Case& c : cases) {
        test::TestUi local;
        // Both zones are rewritten on every pass, so each case starts from the same two zone
        // words.
        setZone(3, 0, DrumZone{c.previous, 127, 16, 16});
        setZone(3, 1, DrumZone{0, 50, 3, 3});
        const bool ok = edit([&](Edit& e) { return AutoAssignNextSample(e, 3, c.z, local); });
        EXPECT_EQ(ok, c.message == nullptr);
        if (c.message) {
            EXPECT_EQ(local.messages(), std::vector<std::string>{c.message});
        } else {
            // Zone 1 had velocity, volume and tune 50, 3, 3; after assigning 8 it carries the
            // previous zone's 127, 16, 16.
            EXPECT_EQ(zone(3, 1).word(), (DrumZone{c.assigned, 127, 16, 16}.word()));
        }
    }
}

// A step that would pass a field's limit returns false and changes nothing: velocity 127 cannot
// rise, volume 31 cannot rise and tune 1 cannot fall.
TEST_F(DrumEditingTest, FieldStepsStayInBounds) {
    setZone(1, 0, DrumZone{9, 127, 31, 1});
    EXPECT_FALSE(edit([&](Edit& e) { return StepZoneField(e, 1, 0, ZoneField::Velocity, 1); }));
    EXPECT_FALSE(edit(
        [&](Edit& e) { return StepZoneField(e, 1, 0, ZoneField::Volume, 1); }));  // +15 dB stays
    EXPECT_FALSE(edit([&](Edit& e) { return StepZoneField(e, 1, 0, ZoneField::Tune, -1); }));
    EXPECT_TRUE(edit([&](Edit& e) { return StepZoneField(e, 1, 0, ZoneField::Volume, -1); }));
    EXPECT_EQ(zone(1, 0).volume, 30u);
    // A zone without a sample is not stepped.
    EXPECT_FALSE(edit([&](Edit& e) { return StepZoneField(e, 1, 1, ZoneField::Velocity, -1); }));
    // Velocity typed in: 1..127 only.
    EXPECT_FALSE(edit([&](Edit& e) { return SetZoneVelocity(e, 1, 0, 128); }));
    EXPECT_FALSE(edit([&](Edit& e) { return SetZoneVelocity(e, 1, 0, 0); }));
    EXPECT_TRUE(edit([&](Edit& e) { return SetZoneVelocity(e, 1, 0, 12); }));
    EXPECT_EQ(zone(1, 0).velocity, 12u);
    // Reset returns velocity to 127 and tune to 16, while volume keeps its stepped 30, as the word
    // check shows.
    EXPECT_TRUE(edit([&](Edit& e) { return ResetZoneField(e, 1, 0, ZoneField::Velocity); }));
    EXPECT_TRUE(edit([&](Edit& e) { return ResetZoneField(e, 1, 0, ZoneField::Tune); }));
    EXPECT_EQ(zone(1, 0).word(), (DrumZone{9, 127, 30, 16}.word()));
}

// fill gives multisample 4 zones holding samples 1..32, so each operation's shift can be read from
// the sample column.
TEST_F(DrumEditingTest, ZoneInsertAndDeleteAtFirstAndLastZone) {
    const auto fill = [&] {
        edit([&](Edit& e) {
            for (size_t z = 0; z < 32; ++z)
                e.drumMultisample(4).setZoneWord(z, DrumZone{uint32_t(z + 1), 100, 10, 20}.word());
        });
    };
    const auto samples = [&] {
        std::vector<uint32_t> s;
        for (size_t z = 0; z < 32; ++z) s.push_back(zone(4, z).sample);
        return s;
    };
    std::vector<uint32_t> expected(32);

    fill();
    // Insert at 0 moves every zone down one place. The old last zone (sample 32) is lost, and zone
    // 0 becomes the default with sample 0.
    edit([&](Edit& e) { InsertZone(e, 4, 0); });
    for (size_t z = 0; z < 32; ++z) expected[z] = uint32_t(z);  // 0, 1..31; 32 dropped
    EXPECT_EQ(samples(), expected);
    EXPECT_EQ(zone(4, 0).word(), DrumMultisampleRecord::kDefaultZone);

    fill();
    // Insert at the last zone only replaces it with the default; nothing moves.
    edit([&](Edit& e) { InsertZone(e, 4, 31); });
    for (size_t z = 0; z < 32; ++z) expected[z] = uint32_t(z + 1);
    expected[31] = 0;
    EXPECT_EQ(samples(), expected);

    fill();
    // Delete-and-move-up at 0 shifts zones 1..31 up, so zone 0 holds sample 2 with its own
    // settings, and the last zone becomes the default.
    edit([&](Edit& e) { DeleteZoneMoveUp(e, 4, 0); });
    for (size_t z = 0; z < 31; ++z) expected[z] = uint32_t(z + 2);
    expected[31] = 0;
    EXPECT_EQ(samples(), expected);
    EXPECT_EQ(zone(4, 31).word(), DrumMultisampleRecord::kDefaultZone);
    EXPECT_EQ(zone(4, 0).word(), (DrumZone{2, 100, 10, 20}.word()));

    fill();
    // Deleting the last zone this way moves nothing and only clears it.
    edit([&](Edit& e) { DeleteZoneMoveUp(e, 4, 31); });
    for (size_t z = 0; z < 31; ++z) expected[z] = uint32_t(z + 1);
    expected[31] = 0;
    EXPECT_EQ(samples(), expected);

    fill();
    // Plain DeleteZone clears in place, and returns false when the zone is already the default.
    EXPECT_TRUE(edit([&](Edit& e) { return DeleteZone(e, 4, 31); }));
    EXPECT_EQ(zone(4, 31).word(), DrumMultisampleRecord::kDefaultZone);
    EXPECT_FALSE(edit([&](Edit& e) { return DeleteZone(e, 4, 31); }));
}

// Each field is set to both ends of its range while every other field is checked against its
// initialised value, which catches overlapping bit fields. The field is restored afterwards, so
// the next case starts clean.
TEST_F(DrumEditingTest, InstrumentFieldsRoundTripWithoutTouchingNeighbours) {
    struct Case {
        DrumInstrumentField f;
        int lo, hi;
    };
    const Case cases[] = {
        {DrumInstrumentField::SoundGroup, 0, 8},      {DrumInstrumentField::MuteGroup, 0, 7},
        {DrumInstrumentField::VeloOffset, -15, 15},   {DrumInstrumentField::VeloCurve, 0, 31},
        {DrumInstrumentField::VeloDepth, 0, 100},     {DrumInstrumentField::OutBus, 0, 3},
        {DrumInstrumentField::RoundRobins, 0, 2},     {DrumInstrumentField::Volume, -127, 127},
        {DrumInstrumentField::Tune, -127, 127},       {DrumInstrumentField::AttackTime, 0, 63},
        {DrumInstrumentField::AttackCurve, 0, 3},     {DrumInstrumentField::DecayTime, 0, 63},
        {DrumInstrumentField::DecayCurve, 0, 3},      {DrumInstrumentField::Multisample1, 0, 9999},
        {DrumInstrumentField::Multisample2, 0, 9999}, {DrumInstrumentField::Multisample3, 0, 9999},
        {DrumInstrumentField::ToAux1, 0, 127},        {DrumInstrumentField::ToAux2, 0, 127},
    };
    // initialise gives VeloOffset 0, VeloCurve 15 and the name "- - -" padded with spaces to 24
    // characters.
    bank::DrumInstrumentRecord r;
    r.initialise();
    std::vector<int> before;
    for (const Case& c : cases) before.push_back(GetDrumInstrumentField(r, c.f));
    EXPECT_EQ(GetDrumInstrumentField(r, DrumInstrumentField::VeloOffset), 0);
    EXPECT_EQ(GetDrumInstrumentField(r, DrumInstrumentField::VeloCurve), 15);
    for (size_t i = 0; i < std::size(cases); ++i) {
        for (int v : {cases[i].lo, cases[i].hi}) {
            SetDrumInstrumentField(r, cases[i].f, v);
            for (size_t j = 0; j < std::size(cases); ++j) {
                EXPECT_EQ(GetDrumInstrumentField(r, cases[j].f), j == i ? v : before[j])
                    << i << " " << j;
            }
        }
        SetDrumInstrumentField(r, cases[i].f, before[i]);
    }
    EXPECT_EQ(r.name(), "- - -                   ");
}

// Entries list only used positions, in position order, each as a five-digit zero-padded position,
// ": " and the name.
TEST_F(DrumEditingTest, PickerEntriesAndSearch) {
    addSample(3, "/l/BD064Kick.wav");
    addSample(12, "/l/sn020Snare.wav");
    addSample(32767, "/l/HHopen.wav");
    const std::vector<std::string> entries = DrumSamplePickerEntries(b());
    EXPECT_EQ(entries,
              (std::vector<std::string>{"00003: BD064Kick", "00012: sn020Snare", "32767: HHopen"}));
    const DrumSampleSearch search(entries);
    // Search is case-insensitive on the entry text and returns entry indices; an empty query
    // matches all of them.
    EXPECT_EQ(search.find("SNARE"), std::vector<size_t>{1});
    EXPECT_EQ(search.find("kick"), std::vector<size_t>{0});
    EXPECT_EQ(search.find(""), (std::vector<size_t>{0, 1, 2}));
    EXPECT_TRUE(search.find("zzz").empty());
    // The position is read back from the five leading digits; a non-digit among them or a
    // too-short entry gives 0.
    EXPECT_EQ(DrumSampleFromPickerEntry(entries[2]), 32767u);
    EXPECT_EQ(DrumSampleFromPickerEntry("12a45: x"), 0u);
    EXPECT_EQ(DrumSampleFromPickerEntry("12"), 0u);
}

}  // namespace
}  // namespace kb::editing
