/*
 * Drives the bank combinator against three in-memory source banks, which the fixture loads into
 * slots 0 to 2 under fixed paths. Each test copies sounds or presets into destination positions
 * and checks names, origins (source slot and number) and the questions and messages recorded by
 * the test UI. Covered cases: the overwrite question for taken positions, stopping past the last
 * position, freeing a slot's entries, refusing the same file twice, presets pulling in their
 * sounds, loading a whole bank with its global settings, and the size estimate. A test that
 * answers questions must queue its answers on the TestUi before making the call.
 */
#include "assistants/combinator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/test_ui.h"

namespace kb::assistants {
namespace {

using bank::Bank;
using ui::Answer;

// A source bank in memory: sounds named "S<slot>-<n>", presets named "P<slot>-<n>". One bank
// object is reused (a slot keeps a copy of what it needs).
Bank& SourceWithNames(int tag, size_t count = 20) {
    // One heap bank is shared by all calls and cleared each time, so a caller must hand it to
    // loadSourceFrom before the next call renames it.
    static Bank* const bank = new Bank;
    bank::ClearBank(*bank);
    for (size_t n = 0; n < count; ++n) {
        bank->soundAt(n).setName("S" + std::to_string(tag) + "-" + std::to_string(n));
        bank->presetAt(n).setName("P" + std::to_string(tag) + "-" + std::to_string(n));
    }
    return *bank;
}

// Tags are 1-based while slots are 0-based, so "S1-0" is sound 0 of slot 0 and "S3-9" is sound 9
// of slot 2.
struct CombinatorTest : ::testing::Test {
    void SetUp() override {
        for (int tag = 1; tag <= 3; ++tag) {
            combinator.loadSourceFrom(static_cast<size_t>(tag - 1), SourceWithNames(tag),
                                      "/banks/source" + std::to_string(tag) + ".kbb");
        }
    }
    std::string soundName(size_t d) const { return combinator.soundAt(d).name(); }
    Combinator combinator;
};

TEST_F(CombinatorTest, AddingSoundsAnswersTheTakenPositionQuestion) {
    struct Case {
        const char* name;
        std::vector<Answer> answers;
        std::vector<std::pair<size_t, std::string>> expected;  // position, name
        // added is the count returned by addSounds, and next is the position after the last one
        // used.
        size_t added;
        size_t next;
    };
    // Source sounds 0..2 of slot 1 to destination 0005 while 0006 holds a sound of slot 3.
    const std::vector<Case> cases = {
        {"No jumps to the next free position",
         {Answer::No},
         {{5, "S1-0"}, {6, "S3-9"}, {7, "S1-1"}, {8, "S1-2"}},
         3,
         9},
        {"Yes overwrites", {Answer::Yes}, {{5, "S1-0"}, {6, "S1-1"}, {7, "S1-2"}}, 3, 8},
        {"Cancel keeps the sounds already added",
         {Answer::Cancel},
         {{5, "S1-0"}, {6, "S3-9"}, {7, "- - -           "}},
         1,
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from an empty destination that holds only slot 3's sound 9 at 0006, so
        // the three cases do not affect one another.
        combinator.resetDestination();
        test::TestUi setup;
        combinator.addSounds(2, 9, 9, 6, setup);
        test::TestUi ui;
        for (Answer a : c.answers) ui.answer(a);
        // Sound 0 lands at 0005; 0006 is taken, which brings up the question. No skips to 0007 and
        // 0008 and ends at 0009. Yes overwrites 0006 and ends at 0008. Cancel stops after one
        // sound, at 0006.
        const AddResult r = combinator.addSounds(0, 0, 2, 5, ui);
        EXPECT_EQ(r.added, c.added);
        EXPECT_EQ(r.nextPosition, c.next);
        for (const auto& [position, name] : c.expected)
            EXPECT_EQ(soundName(position), name) << position;
        // After No, 0007 and 0008 are free, so only one warning box appears in every case.
        ASSERT_EQ(ui.boxes().size(), 1u);
        EXPECT_EQ(ui.boxes()[0].title, "WARNING!!!");
        EXPECT_EQ(combinator.soundOrigin(5), (Origin{0, 0}));
    }
}

TEST_F(CombinatorTest, TheQuestionIsAskedAgainForEveryTakenPosition) {
    test::TestUi setup;
    combinator.addSounds(2, 0, 0, 1, setup);
    combinator.addSounds(2, 1, 1, 3, setup);
    test::TestUi ui;
    // Two No answers, one for each taken position the run reaches.
    ui.no().no();
    const AddResult r = combinator.addSounds(0, 0, 3, 1, ui);
    // 1 taken -> 2; 3 taken -> 4.
    EXPECT_EQ(r.added, 4u);
    EXPECT_EQ(soundName(2), "S1-0");
    EXPECT_EQ(soundName(4), "S1-1");
    EXPECT_EQ(soundName(5), "S1-2");
    EXPECT_EQ(soundName(6), "S1-3");
}

TEST_F(CombinatorTest, RunningPastTheLastPositionStopsAndSaysHowManyWereAdded) {
    test::TestUi ui;
    // Sounds 0 and 1 fill 9998 and 9999, the last position. The run stops there and reports the
    // count instead of adding sounds 2 to 4.
    const AddResult r = combinator.addSounds(0, 0, 4, 9998, ui);
    EXPECT_EQ(r.added, 2u);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(soundName(9999), "S1-1");
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_NE(ui.messages()[0].find("2 sounds were added"), std::string::npos) << ui.messages()[0];

    // Skipping to a free position that does not exist stops the same way.
    test::TestUi presets;
    presets.no();
    // This first call fills 9999 without stopping, so it adds no message. The second call meets
    // 9999 taken, and the No moves it past the end.
    combinator.addPresets(1, 0, 0, 9999, presets);
    combinator.addPresets(1, 1, 2, 9999, presets);
    ASSERT_EQ(presets.messages().size(), 1u);
    EXPECT_NE(presets.messages()[0].find("0 presets were added"), std::string::npos);
}

TEST_F(CombinatorTest, ClearingOrReloadingASlotFreesExactlyItsEntries) {
    test::TestUi ui;
    combinator.addSounds(0, 0, 2, 0, ui);
    combinator.addSounds(1, 0, 2, 3, ui);
    combinator.addSounds(2, 0, 2, 6, ui);
    combinator.addPresets(1, 5, 6, 0, ui);
    combinator.addPresets(2, 5, 5, 2, ui);

    // Sound positions and preset positions go into one list, with presets shifted by 10000 so the
    // two never collide.
    const auto takenBy = [&](uint8_t slot) {
        std::vector<size_t> positions;
        for (size_t d = 0; d < bank::kSoundCount; ++d)
            if (combinator.soundOrigin(d).slot == slot)
                positions.push_back(d);
        for (size_t p = 0; p < bank::kPresetCount; ++p)
            if (combinator.presetOrigin(p).slot == slot)
                positions.push_back(10000 + p);
        return positions;
    };
    const std::vector<size_t> slot1 = takenBy(0), slot3 = takenBy(2);

    // Reloading slot 2 (here from memory) frees its entries like clearing does.
    combinator.loadSourceFrom(1, SourceWithNames(2), "/banks/source2.kbb");
    EXPECT_TRUE(takenBy(1).empty());
    EXPECT_EQ(takenBy(0), slot1);
    EXPECT_EQ(takenBy(2), slot3);
    // A freed position goes back to the empty marker, padded to the full name length (16
    // characters for sounds, 32 for presets).
    EXPECT_EQ(soundName(3), "- - -           ");
    EXPECT_EQ(combinator.presetAt(0).name(), "- - -                           ");

    combinator.addSounds(1, 0, 0, 4, ui);
    ui.no();
    // Clearing asks first; No leaves the slot loaded and its sound at 0004 in place.
    EXPECT_FALSE(combinator.clearSource(1, ui));
    EXPECT_EQ(combinator.soundOrigin(4).slot, 1);
    ui.yes();
    EXPECT_TRUE(combinator.clearSource(1, ui));
    EXPECT_FALSE(combinator.source(1).loaded());
    EXPECT_TRUE(takenBy(1).empty());
    EXPECT_EQ(takenBy(0), slot1);
    EXPECT_EQ(takenBy(2), slot3);
    EXPECT_EQ(ui.boxes().back().title, "Clear Source Sound Bank 2!");
}

TEST_F(CombinatorTest, TheSameFileCannotBeLoadedIntoTwoSlots) {
    test::TestUi ui;
    combinator.addSounds(0, 0, 0, 0, ui);
    // Slot 0 already holds this path, so slot 1 keeps its own path and the destination is left
    // alone.
    EXPECT_FALSE(combinator.loadSource(1, "/banks/source1.kbb", ui));
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{
                                 "ERROR!|This bank is alredy opened in another source slot!\nNot "
                                 "possible to open the same bank in different source slots!"}));
    EXPECT_EQ(combinator.source(1).path(), "/banks/source2.kbb");
    EXPECT_TRUE(combinator.soundOrigin(0).taken());
}

TEST_F(CombinatorTest, PresetsBringTheirSoundsAlong) {
    Bank& source = SourceWithNames(4);
    // Preset 7: upper 1 -> sound 3, upper 2 -> sound 4, upper 3 off -> sound 5, upper 4 -> 3.
    bank::preset& p = source.presetAt(7);
    const uint16_t sounds[] = {3, 4, 5, 3};
    for (size_t n = 0; n < 4; ++n) {
        p.upper(n).setSoundNumber(sounds[n]);
        p.upper(n).setOn(n != 2);
    }
    combinator.loadSourceFrom(3, source, "/banks/source4.kbb");
    test::TestUi ui;
    // Sound 3 of slot 4 already sits at 0020, so every upper naming sound 3 is pointed there
    // instead of getting a new copy.
    combinator.addSounds(3, 3, 3, 20, ui);  // sound 3 of slot 4 already at 0020
    combinator.addSounds(0, 0, 1, 0, ui);   // 0000 and 0001 taken by slot 1

    // Upper 2 names sound 4. Positions 0000 and 0001 are taken, so sound 4 goes to 0002.
    const AddResult r = combinator.addPresets(3, 7, 7, 50, ui);
    EXPECT_EQ(r.added, 1u);
    const bank::preset& added = combinator.presetAt(50);
    EXPECT_EQ(added.name(), "P4-7");
    EXPECT_EQ(added.upper(0).soundNumber(), 20);
    EXPECT_EQ(added.upper(1).soundNumber(), 2);  // the lowest free position
    EXPECT_EQ(soundName(2), "S4-4");
    EXPECT_FALSE(added.upper(2).isOn());
    // An upper that is off brings no sound along, and its number stays as in the source.
    EXPECT_EQ(added.upper(2).soundNumber(), 5);  // off: left as it was
    EXPECT_EQ(added.upper(3).soundNumber(), 20);
    EXPECT_EQ(combinator.presetOrigin(50), (Origin{3, 7}));
    EXPECT_EQ(combinator.soundOrigin(2), (Origin{3, 4}));
    EXPECT_TRUE(ui.reports().empty());

    // A second copy reuses the sounds; with no free sound position an upper is switched off.
    combinator.addPresets(3, 7, 7, 51, ui);
    EXPECT_EQ(combinator.presetAt(51).upper(1).soundNumber(), 2);
    // These steps fill every sound position except 0020. Sound 4 of slot 4 then has no place when
    // preset 7 is copied again.
    combinator.unloadSource(0);  // frees 0000 and 0001
    test::TestUi fill;
    EXPECT_TRUE(combinator.removeSound(2, fill.yes()));  // sound 4 of slot 4 is gone again
    fill.no();
    // The single queued No answers the question at 0020, the only taken position, so slot 2's
    // sounds take every other position.
    combinator.addSounds(1, 0, 9999, 0, fill);  // every free position; 0020 keeps its sound
    ASSERT_FALSE(combinator.soundOrigin(2).slot == 3);
    test::TestUi full;
    combinator.addPresets(3, 7, 7, 52, full);
    // Upper 1 needs sound 4, which has no free position, so it is switched off and reported. Upper
    // 0 keeps sound 3 at 0020.
    EXPECT_FALSE(combinator.presetAt(52).upper(1).isOn());
    EXPECT_TRUE(combinator.presetAt(52).upper(0).isOn());
    ASSERT_EQ(full.reports().size(), 1u);
    EXPECT_EQ(
        full.reports()[0].lines,
        (std::vector<std::string>{
            "Preset 0052 (source 0007): upper 2 switched off, no free position for sound 0004"}));
}

TEST_F(CombinatorTest, LoadAllKeepsNumbersWhereFreeAndTakesTheGlobalSettings) {
    Bank& source = SourceWithNames(4, 5);
    source.globals().bytes[100] = 77;
    source.presetAt(2).upper(0).setSoundNumber(4);
    source.presetAt(2).upper(0).setOn(true);
    combinator.loadSourceFrom(3, source, "/banks/source4.kbb");
    test::TestUi ui;
    combinator.addSounds(0, 0, 0, 1, ui);  // 0001 is taken
    combinator.addPresets(0, 0, 0, 3, ui);
    // Entries keep their own numbers where free, and only then do the displaced ones take the
    // lowest free positions. So S4-2 stays at 0002 while S4-1, displaced by 0001, lands at 0005.
    // The same holds for P4-3 at 0005. The count of ten matches the five named sounds and five
    // named presets.
    EXPECT_EQ(combinator.loadAllFrom(3, ui), 10u);
    EXPECT_EQ(soundName(0), "S4-0");
    EXPECT_EQ(soundName(1), "S1-0");
    EXPECT_EQ(soundName(2), "S4-2");
    EXPECT_EQ(soundName(5), "S4-1");  // 0001 taken: the lowest free position
    EXPECT_EQ(combinator.presetAt(3).name(), "P1-0");
    // Sound 4 kept its number, so the preset's upper still points at 4.
    EXPECT_EQ(combinator.presetAt(2).upper(0).soundNumber(), 4);
    EXPECT_EQ(combinator.presetAt(5).name(), "P4-3");
    EXPECT_EQ(combinator.globals().bytes[100], 77);
    EXPECT_EQ(combinator.globalsLabel(), "Source Bank 4");
    // Resetting replaces the copied global settings and also changes the label.
    combinator.initialiseGlobals();
    EXPECT_NE(combinator.globals().bytes[100], 77);
    EXPECT_EQ(combinator.globalsLabel(), "Default Initialized Standard Parameters");
}

TEST_F(CombinatorTest, RemovingAsksAndFreesThePosition) {
    test::TestUi ui;
    combinator.addSounds(0, 0, 0, 0, ui);
    combinator.addPresets(0, 0, 0, 0, ui);
    EXPECT_FALSE(combinator.removeSound(0, ui.no()));
    EXPECT_TRUE(combinator.soundOrigin(0).taken());
    EXPECT_TRUE(combinator.removeSound(0, ui.yes()));
    EXPECT_TRUE(combinator.removePreset(0, ui.yes()));
    EXPECT_FALSE(combinator.soundOrigin(0).taken());
    EXPECT_FALSE(combinator.presetOrigin(0).taken());
    // The third box follows one sound question answered No, one answered Yes, then the preset
    // question.
    EXPECT_EQ(ui.boxes()[2].title, "Remove Preset");
    EXPECT_TRUE(combinator.clearDestination(ui.yes()));
}

// ---------------------------------------------------------------------------------------------
// Size estimate

TEST(CombinatorEstimate, EmptyDestination) {
    Combinator combinator;
    // The shown text divides the byte count by 1048576 to two decimals (55346144 / 1048576 =
    // 52.78) and groups the bytes by spaces.
    EXPECT_EQ(combinator.estimatedSize(), 55346144u);
    test::TestUi ui;
    combinator.showEstimatedSize(ui);
    EXPECT_EQ(ui.messages(),
              (std::vector<std::string>{
                  "Bank Combinator|Estimated Bank Size is:  52.78 MB  /  55 346 144 bytes"}));
}

TEST(CombinatorEstimate, AMultisampleCountsOncePerSlot) {
    // Multisample 7 of either source: slots 0 and 1 hold 3 and 5 sectors, slot 2 a path of 10.
    auto source = std::make_unique<Bank>();
    bank::ClearBank(*source);
    source->multisampleAt(7).slot(0).setLengthSectors(3);
    source->multisampleAt(7).slot(1).setLengthSectors(5);
    source->multisamplePath(7, 2) = "/a/b/c.wav";
    for (size_t s = 0; s < 3; ++s) source->soundAt(s).zone(s).setMultisample(7);
    source->soundAt(0).zone(9).setMultisample(12000);  // beyond the bank: counts nothing
    // Slots 0 and 1 add 3 + 5 = 8 sectors of data. Slot 2 holds only a path and adds no sectors.
    const uint64_t msBytes = 8 * 512 + 113 * 7 + 12;
    Combinator combinator;
    combinator.loadSourceFrom(0, *source, "/one.kbb");
    combinator.loadSourceFrom(1, *source, "/two.kbb");
    test::TestUi ui;
    // Both sounds use multisample 7 of the same slot, so the estimate counts it once.
    combinator.addSounds(0, 0, 1, 0, ui);  // two sounds, same multisample, same slot
    // Against the empty estimate, the one destination multisample replaces 798 bytes with msBytes.
    EXPECT_EQ(combinator.estimatedSize(), 55346144u - 798 + msBytes);
    // Number 7 from another slot is a separate destination multisample, so it is counted a second
    // time.
    combinator.addSounds(1, 2, 2, 5, ui);  // the same number in another slot
    EXPECT_EQ(combinator.estimatedSize(), 55346144u - 2 * 798 + 2 * msBytes);
}

}  // namespace
}  // namespace kb::assistants
