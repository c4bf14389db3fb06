// The menu commands of the consistency checks on small banks built to trigger each one: report
// caption and lines (header lines included), none-found messages, questions and progress lines.
#include "maintenance/check_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/test_ui.h"

namespace kb::maintenance {
namespace {

using bank::Bank;

// A TestUi that also keeps the progress window's second lines.
class DetailUi : public test::TestUi {
public:
    // Records each second line of the progress window in order, so the test can compare the first
    // few and the last.
    void ProgressDetail(std::string_view text) override { details.emplace_back(text); }
    std::vector<std::string> details;
};

// Test banks are filled through an edit, so that each case can give the bank back cheaply.
using Fill = editing::Edit;

// Points one zone of a sound at multisample m. In the cases, a sound with at least one such zone
// counts as used, and a sound with all zones empty does not.
void useMultisample(Fill& b, size_t sound, size_t zone, uint16_t m) {
    b.sound(sound).zone(zone).setMultisample(m);
}

// The reverb type lives in the low nibble of the byte at kReverbTypeOffset, and the high nibble is
// kept. For example, 0xA5 with type 3 becomes 0xA3. Damping is set through its own setter.
void setReverb(Fill& b, size_t p, uint8_t type, uint8_t damping) {
    uint8_t& t = b.preset(p).bytes[bank::preset::kReverbTypeOffset];
    t = static_cast<uint8_t>((t & 0xF0) | type);
    b.preset(p).setReverbDamping(damping);
}

// Sets which sound an upper slot of a preset plays and whether that slot is switched on.
void setUpper(Fill& b, size_t p, size_t u, uint16_t sound, bool on) {
    b.preset(p).upper(u).setSoundNumber(sound);
    b.preset(p).upper(u).setOn(on);
}

// The divider line that opens each duplicate entry in the duplicate reports.
const std::string kDup = "Dublicate Found! -------------------------------------------";

struct Case {
    const char* label;
    CheckId id;
    // The current multisample or sound for the checks that work on one item; the other fields stay
    // zero.
    CurrentItems current;
    std::function<void(Fill&)> fill;
    std::vector<bool> answers;           // to the questions, in order
    std::vector<std::string> questions;  // "title|text" of each question asked
    std::vector<std::string> messages;   // "title|text" of each message box
    std::vector<std::string> report;     // empty: no report; else caption, then the lines
    // The count RunCheckCommand returns. In these cases it equals the number of items the report
    // lists.
    uint32_t count;
};

std::vector<Case> cases() {
    // The warning text asked before the slow duplicate scans; answering No ends the command.
    const std::string longTime = std::string(kLongTimeQuestion);
    return {
        {"duplicated samples: pairs in the order of the pairwise comparison, MS0000 and one "
         "multisample left out",
         CheckId::DuplicatedSamples,
         {},
         [](Fill& b) {
             // MS0000 is skipped, and so is the pair (1,3)/(1,7), which sits inside one
             // multisample. That leaves the pairs (1,3)/(2,5) and (1,7)/(2,5). The b.wav pair is
             // also inside one multisample, and B.wav differs by case, so neither is reported.
             b.multisamplePath(0, 0) = "/lib/a.wav";
             b.multisamplePath(1, 3) = "/lib/a.wav";
             b.multisamplePath(1, 7) = "/lib/a.wav";
             b.multisamplePath(2, 5) = "/lib/a.wav";
             b.multisamplePath(3, 1) = "/lib/b.wav";
             b.multisamplePath(3, 2) = "/lib/b.wav";
             b.multisamplePath(4, 0) = "/lib/B.wav";
         },
         {true},
         {"Checking for DUPLICATED samples!|" + longTime},
         {},
         {"Report: Check for DUPLICATED samples!", kDup, "Sample 003 from MS0001: /lib/a.wav",
          "and", "Sample 005 from MS0002: /lib/a.wav", "", kDup,
          "Sample 007 from MS0001: /lib/a.wav", "and", "Sample 005 from MS0002: /lib/a.wav", ""},
         2},
        {"duplicated samples: No to the warning scans nothing",
         CheckId::DuplicatedSamples,
         {},
         [](Fill& b) {
             // A duplicate exists, but the No answer means nothing is scanned, nothing is reported
             // and the count is 0.
             b.multisamplePath(1, 0) = "/x.wav";
             b.multisamplePath(2, 0) = "/x.wav";
         },
         {false},
         {"Checking for DUPLICATED samples!|" + longTime},
         {},
         {},
         0},
        {"duplicated samples: none",
         CheckId::DuplicatedSamples,
         {},
         [](Fill& b) { b.multisamplePath(1, 0) = "/x.wav"; },
         {true},
         {"Checking for DUPLICATED samples!|" + longTime},
         {"Checking for DUPLICATED samples...|No DUPLICATED samples found!"},
         {},
         0},
        {"duplicated drum samples: each pair from both sides",
         CheckId::DuplicatedDrumSamples,
         {},
         [](Fill& b) {
             // Drums 5 and 9 match and are listed once from each side, which gives the count of 2.
             // Drum 10 differs only by case and is not matched.
             b.drumPath(5) = "/d/kick.wav";
             b.drumPath(9) = "/d/kick.wav";
             b.drumPath(10) = "/d/Kick.wav";
         },
         {true},
         {"Checking for DUPLICATED DRUM Samples!|" + longTime},
         {},
         {"Report: Check for DUPLICATED Drum Samples!", kDup, "Drum Sample 005 from /d/kick.wav",
          "and", "Drum Sample 009 from /d/kick.wav", "", kDup, "Drum Sample 009 from /d/kick.wav",
          "and", "Drum Sample 005 from /d/kick.wav", ""},
         2},
        {"duplicated drum samples: none",
         CheckId::DuplicatedDrumSamples,
         {},
         [](Fill&) {},
         {true},
         {"Checking for DUPLICATED DRUM Samples!|" + longTime},
         {"Checking for DUPLICATED DRUM Samples...|No DUPLICATED Drum Samples found!"},
         {},
         0},
        {"duplicated sounds: each used sound lists the later equal ones",
         CheckId::DuplicatedSounds,
         {},
         [](Fill& b) {
             // Sound 2 lists 4 and 7, sound 4 lists 7, and sound 7 has no later match, giving 2+1
             // = 3. Sound 8 differs by name, and sound 9 has no zones.
             for (size_t s : {2, 4, 7, 8}) {
                 b.sound(s).setName("Pad");
                 useMultisample(b, s, 0, 3);
             }
             b.sound(8).setName("Pad 2");  // differs by its name only
             b.sound(9).setName("Pad");    // unused: zones empty
         },
         {},
         {},
         {},
         {"Report: Check for DUPLICATED SOUNDS!", "", kDup,
          "Sound 0002 [ Pad ] is duplicated with sounds:", " - 0004 [ Pad ]", " - 0007 [ Pad ]", "",
          kDup, "Sound 0004 [ Pad ] is duplicated with sounds:", " - 0007 [ Pad ]"},
         3},
        {"duplicated sounds: none",
         CheckId::DuplicatedSounds,
         {},
         [](Fill&) {},
         {},
         {},
         {"Checking for DUPLICATED SOUNDS...|No DUPLICATED SOUNDS found!"},
         {},
         0},
        {"non-latin: bytes from 0x80 and controls, not the tilde; MS0000 left out",
         CheckId::NonLatinChars,
         {},
         [](Fill& b) {
             // Byte 0xE9 and the tab are reported, the tilde is not, and MS0000 is skipped even
             // though it holds the same path as MS0001.
             b.multisamplePath(0, 0) = "/lib/caf\xE9.wav";
             b.multisamplePath(1, 0) = "/lib/caf\xE9.wav";
             b.multisamplePath(1, 1) = "/lib/~home.wav";
             b.multisamplePath(2, 113) = "/lib/tab\there.wav";
         },
         {},
         {},
         {},
         {"Report: Check for Non Latin Chars in sample File Path And File Names!",
          "Invalid String Found! -------------------------------------------",
          "Sample 000 from MS0001: /lib/caf\xE9.wav", "Sample 113 from MS0002: /lib/tab\there.wav"},
         2},
        {"non-latin: none",
         CheckId::NonLatinChars,
         {},
         [](Fill& b) { b.multisamplePath(1, 1) = "/lib/~ok.wav"; },
         {},
         {},
         {"Checking for NOT LATIN chars...|All Chars Are Valid Latins Chars!"},
         {},
         0},
        {"doubled delimiters: leading, inner, either separator",
         CheckId::DoubledPathDelimiters,
         {},
         [](Fill& b) {
             // In C source "\\\\server" is a leading double backslash, which is reported like the
             // inner "\\\\" and the inner "//". C:\\\\a.wav sits in MS0000 and is skipped.
             b.multisamplePath(0, 0) = "C:\\\\a.wav";
             b.multisamplePath(1, 0) = "\\\\server\\lib\\a.wav";
             b.multisamplePath(1, 1) = "C:\\lib\\a.wav";
             b.multisamplePath(1, 2) = "C:\\lib\\\\b.wav";
             b.multisamplePath(3, 4) = "/lib//c.wav";
             b.multisamplePath(3, 5) = "/lib/d.wav";
         },
         {},
         {},
         {},
         {"Report: Check for Doubled Path Delimiters in sample File Path And File Names!",
          "Doubled Path Delimiters Found! -------------------------------------------",
          "Sample 000 from MS0001: \\\\server\\lib\\a.wav",
          "Sample 002 from MS0001: C:\\lib\\\\b.wav", "Sample 004 from MS0003: /lib//c.wav"},
         3},
        {"doubled delimiters: none",
         CheckId::DoubledPathDelimiters,
         {},
         [](Fill&) {},
         {},
         {},
         {"Checking for Doubled Path Delimiters ...|No Doubled Path Delimiters Found!"},
         {},
         0},
        {"multisample names: slash and control reported, hyphen not; MS0000 left out",
         CheckId::MultisampleNames,
         {},
         [](Fill& b) {
             // Slash, question mark and 0x7F are reported and the hyphen is not. MS9999 is
             // checked, so the scan reaches the last multisample.
             b.multisample(0).setName("A/B");
             b.multisample(1).setName("A/B");
             b.multisample(2).setName("A-B");
             b.multisample(3).setName("Why?");
             b.multisample(9999).setName("x\x7F");
         },
         {},
         {},
         {},
         {"Report: Check Multisample Names for Invalid Chars!",
          "Invalid Multisample Name Found! -------------------------------------------",
          "Multisample MS0001: A/B", "Multisample MS0003: Why?", "Multisample MS9999: x\x7F"},
         3},
        {"multisample names: none",
         CheckId::MultisampleNames,
         {},
         [](Fill&) {},
         {},
         {},
         {"Checking for Multisample Name Invalid Chars ...|No Multisample Names Invalid Chars "
          "Found!"},
         {},
         0},
        {"unused multisamples: only with paths; zone 19 of sound 9999 counts",
         CheckId::UnusedMultisamples,
         {},
         [](Fill& b) {
             // Only MS0005 is reported. MS0006 is used by the last zone of the last sound, MS0007
             // has a name but no path, and MS0000 is skipped.
             b.multisample(5).setName("Five");
             b.multisamplePath(5, 60) = "/lib/5.wav";
             b.multisamplePath(6, 0) = "/lib/6.wav";
             useMultisample(b, 9999, 19, 6);
             b.multisample(7).setName("No paths");
             b.multisamplePath(0, 0) = "/lib/0.wav";
         },
         {},
         {},
         {},
         {"Report: Unused Multisamples Names", "Unused multisamples: 1", "", "MS0005  Five"},
         1},
        {"unused multisamples: none",
         CheckId::UnusedMultisamples,
         {},
         [](Fill&) {},
         {},
         {},
         {"Check For UNUSED Multisamples...|No UNUSED multisamples found!"},
         {},
         0},
        {"multisample use: sounds in order, once each",
         CheckId::MultisampleUse,
         {.multisample = 6},
         [](Fill& b) {
             // Sound 12 uses the multisample twice but is listed once. Sound 9999 shows the blank
             // name, "- - -" padded to 16 characters.
             useMultisample(b, 9999, 19, 6);
             useMultisample(b, 12, 0, 6);
             useMultisample(b, 12, 5, 6);
             b.sound(12).setName("Strings");
         },
         {},
         {},
         {},
         {"Report: Multisample in sounds", "Multisample [0006] is used in 2 sounds:",
          "Sound: 0012: Strings", "Sound: 9999: - - -           "},
         2},
        {"multisample use: zone 0 is no reference to MS0000",
         CheckId::MultisampleUse,
         {.multisample = 0},
         [](Fill&) {},
         {},
         {},
         {"Info|This multisample is not used in any sound!"},
         {},
         0},
        {"sound use: switched on first, then off; a preset with both stands in both",
         CheckId::SoundUse,
         {.sound = 12},
         [](Fill& b) {
             // Preset 3 has two ON slots and one OFF slot, so it appears once under ON and once
             // under OFF. Preset 9 plays sound 13 and does not count.
             b.preset(3).setName("Three");
             b.preset(8).setName("Eight");
             setUpper(b, 3, 0, 12, true);
             setUpper(b, 3, 1, 12, true);
             setUpper(b, 3, 7, 12, false);
             setUpper(b, 8, 4, 12, false);
             setUpper(b, 9, 4, 13, true);
         },
         {},
         {},
         {},
         {"Report: Where Is Used This Sound?",
          "Sound [0012] is used and Switch ON in 1 presets and Switch OFF in 2 presets.",
          "ON in Preset: 0003: Three", "OFF in Preset: 0003: Three", "OFF in Preset: 0008: Eight"},
         3},
        {"sound use: none",
         CheckId::SoundUse,
         {.sound = 12},
         [](Fill&) {},
         {},
         {},
         {"Info|This SOUND is not used in any PRESET!"},
         {},
         0},
        {"sounds without group: used sounds only",
         CheckId::SoundsWithoutGroup,
         {},
         [](Fill& b) {
             // Sound 2 is used and has no group, so it is reported. Sound 1 has a group, and
             // unused sounds are never reported.
             useMultisample(b, 1, 0, 1);
             b.sound(1).setGroups(1);
             useMultisample(b, 2, 3, 1);
             b.sound(2).setGroups(0);
             b.sound(2).setName("Lonely");
         },
         {},
         {},
         {},
         {"Report: Check for SOUNDS NOT ASSIGNED TO ANY GROUP!", "Sound 0002 [ Lonely ]"},
         1},
        {"sounds without group: none",
         CheckId::SoundsWithoutGroup,
         {},
         [](Fill&) {},
         {},
         {},
         {"Check for SOUNDS without GROUP...|No SOUNDS without GROUP!"},
         {},
         0},
        {"sounds with equal groups: the current one included",
         CheckId::SoundsEqualGroups,
         {.sound = 4},
         [](Fill& b) {
             // Sounds 1, 4 and 8 share exactly 0b011. Sound 6 differs, and sound 9 is unused, so
             // neither counts even though 9 matches.
             for (size_t s : {1, 4, 6, 8}) useMultisample(b, s, 0, 1);
             b.sound(1).setGroups(0b011);
             b.sound(4).setGroups(0b011);
             b.sound(6).setGroups(0b001);
             b.sound(8).setGroups(0b011);
             b.sound(9).setGroups(0b011);  // unused
         },
         {},
         {},
         {},
         {"Report: Check for SOUNDS with ABSOLUTLY EQUAL GROUPS!",
          "Found 3 sounds:", "------------------------------", "Sound 0001 [ - - -            ]",
          "Sound 0004 [ - - -            ]", "Sound 0008 [ - - -            ]"},
         3},
        {"sounds with common groups",
         CheckId::SoundsCommonGroups,
         {.sound = 4},
         [](Fill& b) {
             // Current sound 4 has 0b011. Sound 6 (0b001) and sound 8 (0b110) share a bit with it,
             // and sound 1 (0b100) shares none. The current sound itself is listed too.
             for (size_t s : {1, 4, 6, 8}) useMultisample(b, s, 0, 1);
             b.sound(1).setGroups(0b100);
             b.sound(4).setGroups(0b011);
             b.sound(6).setGroups(0b001);
             b.sound(8).setGroups(0b110);
         },
         {},
         {},
         {},
         {"Report: Check for SOUNDS with COMMON GROUPS!",
          "Found 3 sounds:", "------------------------------", "Sound 0004 [ - - -            ]",
          "Sound 0006 [ - - -            ]", "Sound 0008 [ - - -            ]"},
         3},
        {"sounds with common groups: a current sound without group shares none",
         CheckId::SoundsCommonGroups,
         {.sound = 4},
         [](Fill& b) { useMultisample(b, 4, 0, 1); },
         {},
         {},
         {"Check for SOUNDS without GROUP...|No SOUNDS without the same GROUP!"},
         {},
         0},
        {"same oscillator mode: used or not, the current one included",
         CheckId::SameOscillatorMode,
         {.sound = 5},
         [](Fill& b) {
             // Sound 9000 has no zones but is still listed, and sound 9001 has another mode. The
             // other sounds keep the cleared bank's mode, which these expectations show is not 7.
             b.sound(5).setOscillatorMode(7);
             b.sound(5).setName("Cur");
             b.sound(9000).setOscillatorMode(7);
             b.sound(9001).setOscillatorMode(8);
         },
         {},
         {},
         {},
         {"Report: Check for SOUNDS with the some oscillator mode!", "Sound 0005 [ Cur ]",
          "Sound 9000 [ - - -            ]"},
         2},
        {"reverb damping: known values fixed silently, others reported",
         CheckId::ReverbDamping,
         {},
         [](Fill& b) {
             // Of the presets with reverb types 2 and 3, damping values in the fix table are
             // rewritten silently, 48 is reported, and values above 100 are neither fixed nor
             // reported. Type 1 is not checked.
             setReverb(b, 1, 3, 47);             // fixed to 99
             setReverb(b, 2, 2, 48);             // reported
             setReverb(b, 3, 3, 101);            // above 100: left alone
             setReverb(b, 4, 1, 48);             // other reverb
             setReverb(b, 5, 0x13 & 0x0F, 100);  // fixed to 127
             b.preset(2).setName("Hall");
         },
         {},
         {},
         {},
         {"Report: CHECK PRESETS for reverbs STEREO REVERB or KS REAL REVERB!",
          "Fonded [ 1 ] presets with reverbs STEREO REVERB or KS REAL REVERB", "",
          "Preset 0002 [ Hall ] - reverb 02  Damping: 048!"},
         1},
        {"reverb damping: none",
         CheckId::ReverbDamping,
         {},
         [](Fill& b) { setReverb(b, 1, 3, 47); },
         {},
         {},
         {"Check for reverbs STEREO REVERB and KS REAL REVERB...|Not find preset with this "
          "reverbs!"},
         {},
         0},
        {"wav files: none missing",
         CheckId::WavFilesExist,
         {},
         [](Fill&) {},
         {},
         {},
         {"Sample Editor|No missing WAV files !"},
         {},
         0},
        {"wav files: No to the question shows nothing",
         CheckId::WavFilesExist,
         {},
         [](Fill& b) { b.multisamplePath(0, 1) = "/nonexistent-kbank/a.wav"; },
         {false},
         {"Info|Missing 1 WAV files!!!\n\nShow missing files ?"},
         {},
         {},
         1},
    };
}

// All tests share one Workspace, made once per suite. SetUp clears the working bank and starts a
// new history, so each test begins empty with no undo steps.
class CheckCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_ws = std::make_unique<bank::Workspace>(); }
    static void TearDownTestSuite() { s_ws.reset(); }
    void SetUp() override {
        bank::ClearBank(ws().working());
        ws().startNewHistory();
    }
    static bank::Workspace& ws() { return *s_ws; }
    static const Bank& bank() { return s_ws->working(); }
    static inline std::unique_ptr<bank::Workspace> s_ws;
};

// For each case: fill the bank through an edit, queue the answers, run the command, and compare
// questions, messages and report. Then undo every step the command recorded before rolling back
// the fill, because those steps were made on top of the filled bank.
TEST_F(CheckCommands, EachCheckOnABankBuiltToTriggerIt) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.label);
        Fill fill(ws().working());
        c.fill(fill);
        test::TestUi ui;
        // Answers are queued in order and used up by the command's questions in the same order.
        for (const bool a : c.answers) a ? ui.yes() : ui.no();
        EXPECT_EQ(RunCheckCommand(ws(), c.id, c.current, ui).count, c.count);
        std::vector<std::string> questions;
        for (const auto& box : ui.boxes()) {
            if (box.isQuestion)
                questions.push_back(box.title + "|" + box.text);
        }
        EXPECT_EQ(questions, c.questions);
        EXPECT_EQ(ui.messages(), c.messages);
        if (c.report.empty()) {
            EXPECT_TRUE(ui.reports().empty());
        } else {
            ASSERT_EQ(ui.reports().size(), 1u);
            // Puts the report caption first and its lines after, so it can be compared with
            // Case::report as one list.
            std::vector<std::string> shown = {ui.reports()[0].title};
            shown.insert(shown.end(), ui.reports()[0].lines.begin(), ui.reports()[0].lines.end());
            EXPECT_EQ(shown, c.report);
        }
        // Each command must close its progress window before returning.
        EXPECT_FALSE(ui.progressOpen());
        // Undoes every step the command recorded, such as the reverb fix, until none is left.
        while (ws().undo()) {
        }
        ws().startNewHistory();
        fill.rollBack();
    }
}

// The table has 19 entries. Each entry is found by its name and by its id as the same object, and
// every report caption starts with "Report: ".
TEST_F(CheckCommands, EveryMenuCheckHasItsCaptionAndName) {
    EXPECT_EQ(CheckTable().size(), 19u);
    for (const CheckInfo& info : CheckTable()) {
        EXPECT_EQ(FindCheck(info.name), &info);
        EXPECT_EQ(&InfoOf(info.id), &info);
        EXPECT_EQ(info.reportCaption.substr(0, 8), "Report: ");
    }
    EXPECT_EQ(FindCheck("no-such-check"), nullptr);
}

TEST_F(CheckCommands, ReverbFixIsOneUndoableStep) {
    Fill b(ws().working());
    setReverb(b, 1, 3, 47);
    setReverb(b, 2, 2, 56);
    setReverb(b, 3, 3, 48);
    test::TestUi ui;
    // 47 and 56 are in the fix table and are rewritten; 48 is not, and is the one reported item.
    EXPECT_EQ(RunCheckCommand(ws(), CheckId::ReverbDamping, {}, ui).count, 1u);
    EXPECT_EQ(bank().presetAt(1).reverbDamping(), 99);
    EXPECT_EQ(bank().presetAt(2).reverbDamping(), 105);
    EXPECT_EQ(bank().presetAt(3).reverbDamping(), 48);
    // Both rewrites land in one history step under the check's caption, so a single undo restores
    // 47 and 56 and clears the modified flag.
    EXPECT_EQ(ws().history().stepCount(), 1u);
    EXPECT_EQ(ws().history().undoCaption(), "Check for reverbs STEREO REVERB or KS REAL REVERB");
    EXPECT_TRUE(ws().isModified());
    ASSERT_TRUE(ws().undo());
    EXPECT_EQ(bank().presetAt(1).reverbDamping(), 47);
    EXPECT_EQ(bank().presetAt(2).reverbDamping(), 56);
    EXPECT_FALSE(ws().isModified());
}

// Runs every byte value. NewReverbDamping returns the mapped value for the 15 table entries and -1
// for every other value.
TEST_F(CheckCommands, ReverbDampingTable) {
    const std::vector<std::pair<int, int>> fixed = {
        {47, 99},  {56, 105}, {58, 107}, {59, 107}, {61, 108}, {62, 109}, {64, 110}, {67, 111},
        {70, 113}, {71, 114}, {73, 115}, {74, 115}, {75, 116}, {83, 120}, {100, 127}};
    for (int d = 0; d <= 255; ++d) {
        int expected = -1;
        // expected stays -1 unless some entry's from equals d.
        for (const auto& [from, to] : fixed) expected = from == d ? to : expected;
        EXPECT_EQ(NewReverbDamping(static_cast<uint8_t>(d)), expected) << d;
    }
}

TEST_F(CheckCommands, RemoveUnusedMultisamplesClearsEveryUnusedOneInOneStep) {
    Fill b(ws().working());
    b.multisample(5).setName("Five");
    b.multisamplePath(5, 60) = "/lib/5.wav";
    b.multisamplePath(6, 0) = "/lib/6.wav";
    b.multisample(6).setName("Six");
    useMultisample(b, 9999, 19, 6);
    b.multisample(7).setName("No paths");
    b.multisamplePath(0, 0) = "/lib/0.wav";  // multisample 0 is never touched

    test::TestUi ui;
    ui.no();
    // The No answer leaves the bank untouched and records no history step.
    EXPECT_FALSE(RunCheckCommand(ws(), CheckId::RemoveUnusedMultisamples, {}, ui).ran);
    EXPECT_EQ(bank().multisamplePath(5, 60), "/lib/5.wav");
    EXPECT_EQ(ws().history().stepCount(), 0u);

    ui.yes();
    // Only MS0005 is counted and listed. MS0007 had a name but no path, so it is cleared without
    // appearing in the report.
    EXPECT_EQ(RunCheckCommand(ws(), CheckId::RemoveUnusedMultisamples, {}, ui).count, 1u);
    ASSERT_EQ(ui.reports().size(), 1u);
    EXPECT_EQ(ui.reports()[0].title, "Report: Removed Multisamples Names");
    EXPECT_EQ(ui.reports()[0].lines,
              (std::vector<std::string>{"Removed multisamples: 1", "", "MS0005  Five"}));
    // The ui keeps boxes across runs, so index 1 is the confirmation of the second run, after the
    // declined first run's question.
    EXPECT_EQ(ui.boxes()[1].title, "Remove UNUSED Multisamples");
    EXPECT_EQ(ui.boxes()[1].text, "Are You Sure ?");

    // A cleared name is "- - -" padded with spaces to 16 characters, while a cleared path is just
    // "- - -".
    const std::string cleared = "- - -" + std::string(11, ' ');
    EXPECT_EQ(bank().multisamplePath(5, 60), "- - -");
    EXPECT_EQ(bank().multisampleAt(5).name(), cleared);
    EXPECT_EQ(bank().multisampleAt(7).name(), cleared);
    EXPECT_EQ(bank().multisampleAt(6).name(), "Six");
    EXPECT_EQ(bank().multisamplePath(6, 0), "/lib/6.wav");
    EXPECT_EQ(bank().multisamplePath(0, 0), "/lib/0.wav");
    EXPECT_EQ(ws().history().stepCount(), 1u);

    // Everything unused is clear now: nothing left to find, nothing recorded.
    ui.yes();
    // With nothing unused left, the command only shows its message and adds no history step.
    EXPECT_EQ(RunCheckCommand(ws(), CheckId::RemoveUnusedMultisamples, {}, ui).count, 0u);
    EXPECT_EQ(ui.messages().back(), "Remove UNUSED Multisamples...|No UNUSED multisamples found!");
    EXPECT_EQ(ws().history().stepCount(), 1u);

    // One undo brings back every path and name the removal cleared.
    ASSERT_TRUE(ws().undo());
    EXPECT_EQ(bank().multisamplePath(5, 60), "/lib/5.wav");
    EXPECT_EQ(bank().multisampleAt(5).name(), "Five");
    EXPECT_EQ(bank().multisampleAt(7).name(), "No paths");
}

// The bank has MS0003 and MS0009 on the same path, and sound 2 using MS0003. Every check runs with
// sound 2 as current and must end at 100 percent. Its first second lines and its last second line,
// which names the last item visited, are compared.
TEST_F(CheckCommands, ProgressCaptionsAndSecondLines) {
    Fill b(ws().working());
    b.multisamplePath(3, 0) = "/a.wav";
    b.multisamplePath(9, 0) = "/a.wav";
    useMultisample(b, 2, 0, 3);
    struct Expect {
        CheckId id;
        std::string caption;
        std::vector<std::string> firstDetails;
        std::string lastDetail;
    };
    const std::vector<Expect> expects = {
        {CheckId::DuplicatedSamples,
         "Checking For Duplicated Samples...",
         {"Preparing...", "Starting..."},
         "Checking Multisample: MS0009"},
        {CheckId::DuplicatedDrumSamples,
         "Checking For Duplicated Drum Samples...",
         {"Preparing...", "Starting..."},
         "Starting..."},
        {CheckId::DuplicatedSounds,
         "Checking For Duplicated SOUNDS...",
         {"Preparing...", "Starting..."},
         "Checking SOUND: 0002"},
        {CheckId::SoundsWithoutGroup,
         "Checking For SOUNDS without GROUP...",
         {"Preparing...", "Starting..."},
         "Checking SOUND: 9999"},
        {CheckId::SoundsEqualGroups,
         "Checking For SOUNDS in GROUP...",
         {"Preparing...", "Starting..."},
         "Checking SOUND: 9999"},
        {CheckId::SameOscillatorMode,
         "Checking For SOUNDS with some OScillator Mode...",
         {"Preparing..."},
         "Preparing..."},
        {CheckId::ReverbDamping,
         "Checking For Presets with STEREO REVERB and KS REAL REVERB",
         {"Starting..."},
         "Checking PRESET: 9999"},
        {CheckId::NonLatinChars, "Checking for Not Latin Chars...", {}, ""},
        {CheckId::DoubledPathDelimiters, "Checking for Doubled Path Delimiters...", {}, ""},
        {CheckId::MultisampleNames, "Checking Multisample Names for Invalid Chars...", {}, ""},
        {CheckId::UnusedMultisamples, "Check For UNUSED Multisamples...", {}, ""},
        {CheckId::WavFilesExist, "Checking WAV Files...", {}, ""},
    };
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.caption);
        DetailUi ui;
        // Two Yes answers are queued, since checks differ in how many questions they ask.
        ui.yes().yes();
        RunCheckCommand(ws(), e.id, {.sound = 2}, ui);
        while (ui.pendingAnswers() > 0) ui.AskYesNo("", "");
        ASSERT_FALSE(ui.progressTexts().empty());
        EXPECT_EQ(ui.progressTexts()[0], e.caption);
        EXPECT_EQ(ui.lastPercent(), 100);
        ASSERT_GE(ui.details.size(), e.firstDetails.size());
        EXPECT_EQ(std::vector<std::string>(ui.details.begin(),
                                           ui.details.begin() + e.firstDetails.size()),
                  e.firstDetails);
        // A check that shows no second lines is compared as the empty string.
        EXPECT_EQ(ui.details.empty() ? "" : ui.details.back(), e.lastDetail);
    }
}

}  // namespace
}  // namespace kb::maintenance
