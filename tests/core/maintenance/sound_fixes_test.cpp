// The three sound workers of the checks menu through their menu commands: free sounds, the
// automatic fix of duplicated sounds and the Stereo group fix, on banks built to trigger them and
// on banks where they find nothing; each fix one undoable step.
#include "maintenance/sound_fixes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "maintenance/check_commands.h"
#include "support/bank_snapshot.h"
#include "support/temp_dir.h"
#include "support/test_ui.h"
#include "support/wav_builder.h"

namespace kb::maintenance {
namespace {

using bank::Bank;
using bank::SoundGroup;

class SoundFixes : public ::testing::Test {
protected:
    // One Workspace serves every test in the suite, so SetUp has to reset its bank and history
    // before each test.
    static void SetUpTestSuite() { s_ws = std::make_unique<bank::Workspace>(); }
    static void TearDownTestSuite() { s_ws.reset(); }
    void SetUp() override {
        // Clearing comes before the new history starts, so each test's step count and undo cover
        // only the fixes it runs itself.
        bank::ClearBank(ws().working());
        ws().startNewHistory();
    }
    static bank::Workspace& ws() { return *s_ws; }
    static Bank& bank() { return s_ws->working(); }
    static inline std::unique_ptr<bank::Workspace> s_ws;

    // A sound that is not at its defaults: a name and one zone.
    static void makeSound(size_t s, const char* name, uint16_t multisample = 1) {
        // A name and a zone 0 multisample move the sound off its defaults; the multisample
        // defaults to 1, and the Pair sounds pass 7.
        bank().soundAt(s).setName(name);
        bank().soundAt(s).zone(0).setMultisample(multisample);
    }
    // The sound number and the on flag are set separately, so a test can point a switched-off
    // upper at a sound.
    static void setUpper(size_t p, size_t u, uint16_t sound, bool on = true) {
        bank().presetAt(p).upper(u).setSoundNumber(sound);
        bank().presetAt(p).upper(u).setOn(on);
    }
    // Expects exactly one report and flattens it to its title followed by its lines, so one
    // EXPECT_EQ compares the whole report; with no report it returns empty instead of indexing
    // past the end.
    static std::vector<std::string> reportOf(const test::TestUi& ui) {
        EXPECT_EQ(ui.reports().size(), 1u);
        if (ui.reports().empty())
            return {};
        std::vector<std::string> shown{ui.reports()[0].title};
        shown.insert(shown.end(), ui.reports()[0].lines.begin(), ui.reports()[0].lines.end());
        return shown;
    }
};

// Sound 0 is free because only default uppers name it; sound 3 is named by nothing; sound 5 is
// changed only in its groups. Sound 4 is named by an off upper and sound 9999 by an on upper, so
// both count as used.
TEST_F(SoundFixes, FreeSoundsAreTheUsedOnesNoPresetNames) {
    makeSound(0, "Zero");  // only uppers left at their defaults name it: free
    makeSound(3, "Free");
    makeSound(4, "Off");    // named by an upper that is switched off: not free
    makeSound(9999, "On");  // named: not free
    bank().presetAt(1).setName("One");
    setUpper(1, 7, 4, false);
    setUpper(1, 0, 9999);
    bank().soundAt(5).setGroups(1);  // changed without zones still counts as used
    // Sound 7 is at its defaults and named by nothing: not a finding.

    test::TestUi ui;
    // The count is the number of free sounds listed, 3, and they are reported in sound number
    // order.
    const CheckOutcome outcome = RunCheckCommand(ws(), CheckId::FreeSounds, {}, ui);
    EXPECT_EQ(outcome.count, 3u);
    // An unnamed sound shows as five dash characters plus 11 spaces, 16 in all.
    EXPECT_EQ(reportOf(ui),
              (std::vector<std::string>{"Report: FREE Sounds, not used in any preset",
                                        "Sound 0000 [ Zero ]", "Sound 0003 [ Free ]",
                                        "Sound 0005 [ - - -" + std::string(11, ' ') + " ]"}));
    // The free-sounds check only reports: it shows no message, leaves no progress open and records
    // no history step.
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_FALSE(ui.progressOpen());
    EXPECT_EQ(ws().history().stepCount(), 0u);
}

// Sound 2 is named only by a switched-off upper, which still counts as use, so the result is a
// message and not a report.
TEST_F(SoundFixes, NoFreeSoundsIsItsMessage) {
    makeSound(2, "Used");
    setUpper(6, 3, 2, false);
    test::TestUi ui;
    EXPECT_EQ(RunCheckCommand(ws(), CheckId::FreeSounds, {}, ui).count, 0u);
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{
                                 "Check For Sounds, not used in preset...|No FREE Sounds, whu not "
                                 "used in any preset!"}));
    EXPECT_TRUE(ui.reports().empty());
}

// Sounds 2, 5 and 9 are identical, and so are 4 and 8; each upper naming a twin is pointed at the
// lowest number of its group.
TEST_F(SoundFixes, DuplicatedSoundsPointEveryUpperAtTheLowestTwinInOneStep) {
    for (size_t s : {2, 5, 9}) makeSound(s, "Twin");
    for (size_t s : {4, 8}) makeSound(s, "Pair", 7);
    makeSound(6, "Twin");
    bank().soundAt(6).zone(0).setVolume(1);  // one byte apart from the twins: its own sound
    bank().presetAt(1).setName("Lead");
    setUpper(1, 0, 5);
    setUpper(1, 1, 9);
    setUpper(1, 2, 6);
    setUpper(2, 7, 8, false);  // switched off, rewritten all the same
    setUpper(3, 0, 2);         // the keeper itself
    // Sounds 10 and 11 are at their defaults, equal but empty: an upper naming one stays.
    setUpper(4, 0, 11);
    // This snapshot of the whole bank is compared after the refused run and again after undo.
    const test::BankSnapshot before(bank());

    test::TestUi ui;
    // Answering no to the confirmation makes the run report ran false and leaves every byte of the
    // bank as it was.
    ui.no();
    EXPECT_FALSE(RunCheckCommand(ws(), CheckId::FixDuplicatedSounds, {}, ui).ran);
    EXPECT_EQ(test::BankSnapshot(bank()), before);

    ui.yes();
    // The count is 3 rewritten uppers: 5→2, 9→2 and 8→4. Report rows number uppers from 1, so
    // upper index 7 shows as Upper 8, and an unnamed preset's dashes are padded with 19 spaces to
    // 24 characters.
    EXPECT_EQ(RunCheckCommand(ws(), CheckId::FixDuplicatedSounds, {}, ui).count, 3u);
    EXPECT_EQ(ui.boxes().back().title, "Automatic Fix DUPLICATED SOUNDS!");
    EXPECT_EQ(ui.boxes().back().text, "Are You Sure ?");
    EXPECT_EQ(reportOf(ui),
              (std::vector<std::string>{
                  "Report: Automatic fix DUPLICATED SOUNDS!",
                  "Preset 0001 [ Lead ] Upper 1: Sound 0005 [ Twin ] -> Sound 0002 [ Twin ]",
                  "Preset 0001 [ Lead ] Upper 2: Sound 0009 [ Twin ] -> Sound 0002 [ Twin ]",
                  "Preset 0002 [ - - -" + std::string(19, ' ') +
                      " ] Upper 8: Sound 0008 [ Pair ] -> Sound 0004 [ Pair ]"}));
    // Uppers naming sounds 6, 2 and 11 keep their numbers: sound 6 is unique, 2 is the keeper, and
    // 11 is a default sound.
    const std::vector<std::pair<size_t, size_t>> uppers{{1, 0}, {1, 1}, {1, 2},
                                                        {2, 7}, {3, 0}, {4, 0}};
    const std::vector<uint16_t> expected{2, 2, 6, 4, 2, 11};
    for (size_t i = 0; i < uppers.size(); ++i) {
        EXPECT_EQ(bank().presetAt(uppers[i].first).upper(uppers[i].second).soundNumber(),
                  expected[i])
            << uppers[i].first << "/" << uppers[i].second;
    }
    // Only the sound number of the off upper changes, not its on flag.
    EXPECT_FALSE(bank().presetAt(2).upper(7).isOn());
    EXPECT_EQ(bank().soundAt(9).name(), "Twin");  // the sounds themselves stay
    // All three rewrites form a single undo step under this caption.
    EXPECT_EQ(ws().history().stepCount(), 1u);
    EXPECT_EQ(ws().history().undoCaption(), "Automatic Fix Duplicated Sounds...");

    // Fixed: nothing left to point elsewhere, and nothing recorded.
    ui.yes();
    // After the fix no upper names a non-lowest twin, so the second run gives a message and adds
    // no step.
    EXPECT_EQ(RunCheckCommand(ws(), CheckId::FixDuplicatedSounds, {}, ui).count, 0u);
    EXPECT_EQ(ui.messages().back(),
              "Automatic fix DUPLICATED SOUNDS...|No DUPLICATED SOUNDS found!");
    EXPECT_EQ(ws().history().stepCount(), 1u);

    // A single undo restores the exact snapshot, and the workspace is no longer marked as
    // modified.
    ASSERT_TRUE(ws().undo());
    EXPECT_EQ(test::BankSnapshot(bank()), before);
    EXPECT_FALSE(ws().isModified());
}

// Adds a per-test temporary directory holding a mono WAV and a stereo WAV of 64 data bytes each,
// plus a path that is never written.
class StereoGroup : public SoundFixes {
protected:
    // This sector number goes into the location word of every built slot, with the stereo bit ORed
    // on when needed.
    static constexpr uint32_t kSector = 578300;

    void SetUp() override {
        SoundFixes::SetUp();
        // The WAV files are written anew for each test, because m_dir belongs to the test
        // instance.
        test::WavBuilder().channels(1).dataBytes(64).writeTo(m_dir.file("mono.wav"));
        test::WavBuilder().channels(2).dataBytes(64).writeTo(m_dir.file("stereo.wav"));
    }
    std::string mono() const { return m_dir.file("mono.wav"); }
    std::string stereo() const { return m_dir.file("stereo.wav"); }
    std::string missing() const { return m_dir.file("gone.wav"); }

    // A slot of a built bank: its location word says where the sample is and whether it is stereo.
    static void builtSlot(size_t m, size_t k, const std::string& path, bool isStereo) {
        bank().multisamplePath(m, k) = path;
        bank().multisampleAt(m).slot(k).setLocationWord(
            kSector | (isStereo ? bank::location::kStereoBit : 0));
        bank().multisampleAt(m).slot(k).setLengthSectors(1);
    }
    // Zones are filled three apart, at 0, 3, 6 and so on. Each sound joins the Piano group, so the
    // test can show the fix touches only Stereo. stereoBit sets the starting Stereo membership.
    static void sound(size_t s, const char* name, std::initializer_list<uint16_t> multisamples,
                      bool stereoBit) {
        bank().soundAt(s).setName(name);
        size_t z = 0;
        for (uint16_t m : multisamples) bank().soundAt(s).zone(z++ * 3).setMultisample(m);
        bank().soundAt(s).setInGroup(SoundGroup::Piano, true);
        bank().soundAt(s).setInGroup(SoundGroup::Stereo, stereoBit);
    }

    test::ScopedTempDir m_dir;
};

TEST_F(StereoGroup, SetExactlyWhenAZoneMultisampleHoldsAStereoSample) {
    bank().multisamplePath(1, 0) = mono();
    bank().multisamplePath(1, 5) = stereo();
    bank().multisamplePath(2, 40) = mono();
    builtSlot(3, 2, missing(), true);  // built: the location word decides, the file is not read
    builtSlot(4, 2, stereo(), false);  // built mono, whatever the file holds now
    bank().multisamplePath(5, 0) = missing();
    bank().multisamplePath(6, 0) = missing();
    bank().multisamplePath(6, 1) = stereo();

    // MonoThenStereo becomes SET because MS0001 slot 5 is stereo. Unreadable stays undecided: its
    // only other sample is mono. StereoWins becomes SET because one stereo file settles it despite
    // an unreadable one. NoZones loses its flag.
    sound(1, "MonoThenStereo", {2, 1}, false);
    sound(2, "Mono", {2}, true);
    sound(3, "BuiltStereo", {3}, false);
    sound(4, "BuiltMono", {4}, true);
    sound(5, "Unreadable", {2, 5}, true);
    sound(6, "StereoWins", {5, 6}, false);
    sound(7, "MonoOk", {2}, false);
    sound(8, "NoZones", {}, true);
    sound(9, "StereoOk", {1}, true);
    const test::BankSnapshot before(bank());

    test::TestUi ui;
    ui.yes();
    // The confirmation box uses kLongTimeQuestion as its text.
    const CheckOutcome outcome = RunCheckCommand(ws(), CheckId::FixStereoGroup, {}, ui);
    EXPECT_EQ(ui.boxes().front().title, "Automatic fix SOUNDS Stereo Group Assignment!!!");
    EXPECT_EQ(ui.boxes().front().text, kLongTimeQuestion);
    // The count is 7: six sounds change and one is left undecided.
    EXPECT_EQ(outcome.count, 7u);  // six changed, one left undecided
    // Changed sounds come first in sound order, then a blank line, then undecided sounds with the
    // path of the unreadable file.
    EXPECT_EQ(
        reportOf(ui),
        (std::vector<std::string>{
            "Report: Automatic sounds STEREO GROUP checker",
            "Sound 0001 [ MonoThenStereo ] : Stereo group SET",
            "Sound 0002 [ Mono ] : Stereo group CLEARED",
            "Sound 0003 [ BuiltStereo ] : Stereo group SET",
            "Sound 0004 [ BuiltMono ] : Stereo group CLEARED",
            "Sound 0006 [ StereoWins ] : Stereo group SET",
            "Sound 0008 [ NoZones ] : Stereo group CLEARED", "",
            "Sound 0005 [ Unreadable ] : not changed, WAV file cannot be read: " + missing()}));
    // Indexed by sound number: sound 0 is never set up, sound 5 keeps its old true, and sounds 7
    // and 9 were already right.
    const std::vector<bool> stereoAfter{false, true, false, true,  false,
                                        true,  true, false, false, true};
    for (size_t s = 0; s < stereoAfter.size(); ++s) {
        EXPECT_EQ(bank().soundAt(s).inGroup(SoundGroup::Stereo), stereoAfter[s]) << s;
        // Sound 0 was never put through sound(), so only sounds from 1 on are checked for Piano.
        if (s > 0) {
            EXPECT_TRUE(bank().soundAt(s).inGroup(SoundGroup::Piano)) << s;
        }
    }
    // All six changes form one history step.
    EXPECT_EQ(ws().history().stepCount(), 1u);

    // Again: only the undecided sound is left to report, nothing changes.
    ui.yes();
    // A rerun lists only the undecided sound and records no step.
    EXPECT_EQ(RunCheckCommand(ws(), CheckId::FixStereoGroup, {}, ui).count, 1u);
    EXPECT_EQ(ui.reports().back().lines,
              (std::vector<std::string>{"Sound 0005 [ Unreadable ] : not changed, WAV file cannot "
                                        "be read: " +
                                        missing()}));
    EXPECT_EQ(ws().history().stepCount(), 1u);

    // Undo brings back the snapshot, including the Stereo flags of the sounds that were right to
    // begin with.
    ASSERT_TRUE(ws().undo());
    EXPECT_EQ(test::BankSnapshot(bank()), before);
}

// Sound 1 is stereo and flagged, and sound 2 has no zones and no flag, so the fix finds nothing.
TEST_F(StereoGroup, NothingToChangeIsItsMessageAndNoAnswerChangesNothing) {
    bank().multisamplePath(1, 0) = stereo();
    sound(1, "Stereo", {1}, true);
    sound(2, "Mono", {}, false);
    const test::BankSnapshot before(bank());

    test::TestUi ui;
    ui.no();
    // A no answer returns before anything runs; the yes answer that follows gives a message, no
    // report and no step.
    EXPECT_FALSE(RunCheckCommand(ws(), CheckId::FixStereoGroup, {}, ui).ran);
    ui.yes();
    EXPECT_EQ(RunCheckCommand(ws(), CheckId::FixStereoGroup, {}, ui).count, 0u);
    EXPECT_EQ(ui.messages(),
              (std::vector<std::string>{"Automatic sounds STEREO GROUP checker...|No change in "
                                        "sounds STEREO GROUP status.\nStereo group assignment of "
                                        "all sounds are OK!"}));
    EXPECT_TRUE(ui.reports().empty());
    EXPECT_EQ(test::BankSnapshot(bank()), before);
    EXPECT_EQ(ws().history().stepCount(), 0u);
}

}  // namespace
}  // namespace kb::maintenance
