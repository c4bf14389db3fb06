// The where-used chain.
#include <gtest/gtest.h>

#include <memory>

#include "maintenance/where_used.h"
#include "support/test_ui.h"

namespace kb::maintenance {
namespace {

using bank::Bank;

// Builds one bank for the whole suite and hands it out only as const, so the tests share it
// without resetting it.
class WhereUsed : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_bank = std::make_unique<Bank>();
        bank::ClearBank(*s_bank);
        Bank& b = *s_bank;
        // C4.wav sits in MS0001 and MS0003; MS0003 is used by no sound.
        b.multisampleAt(1).setName("Piano");
        // Slot indexes print with three digits, so index 48 shows as slot 048.
        b.multisamplePath(1, 48) = "/lib/C4.wav";
        b.multisamplePath(1, 49) = "/lib/C#4.wav";
        b.multisampleAt(3).setName("Piano copy");
        b.multisamplePath(3, 48) = "/lib/C4.wav";
        b.multisampleAt(2).setName("Pads");
        b.multisamplePath(2, 0) = "/lib/pad/Warm.wav";
        // Sound 5 uses MS0001 twice and MS0002; sound 6 uses MS0002 only.
        b.soundAt(5).setName("Grand");
        // Zone indexes print from 1 with two digits, so zones 0, 1 and 2 show as 01, 02 and 03,
        // and zone 19 as 20.
        b.soundAt(5).zone(0).setMultisample(1);
        b.soundAt(5).zone(1).setMultisample(1);
        b.soundAt(5).zone(2).setMultisample(2);
        b.soundAt(6).setName("Warm Pad");
        b.soundAt(6).zone(19).setMultisample(2);
        // Presets: 10 uses sound 5 on upper 1 (on) and upper 4 (off); 11 uses it off only; 12 uses
        // sound 6.
        b.presetAt(10).setName("Concert");
        b.presetAt(11).setName("Stage");
        b.presetAt(12).setName("Warm PAD 2");
        // Every upper is pointed at sound 9000 first, so only the uppers set below name sound 5 or
        // 6.
        for (size_t p = 0; p < bank::kPresetCount; ++p) {
            for (size_t u = 0; u < bank::kUppersPerPreset; ++u)
                b.presetAt(p).upper(u).setSoundNumber(9000);
        }
        // Upper indexes print from 1 with their on state, so index 0 shows as upper 1 ON and index
        // 3 as upper 4 OFF; switched-off uppers are still listed.
        b.presetAt(10).upper(0).setSoundNumber(5);
        b.presetAt(10).upper(0).setOn(true);
        b.presetAt(10).upper(3).setSoundNumber(5);
        b.presetAt(10).upper(3).setOn(false);
        b.presetAt(11).upper(7).setSoundNumber(5);
        b.presetAt(11).upper(7).setOn(false);
        b.presetAt(12).upper(0).setSoundNumber(6);
        b.presetAt(12).upper(0).setOn(true);
        // Set list: entries 3 and 199 hold preset 10, entry 4 preset 12.
        b.globals().setSetListEntry(3, 10);
        b.globals().setSetListEntry(199, 10);
        b.globals().setSetListEntry(4, 12);
    }
    static void TearDownTestSuite() { s_bank.reset(); }
    static const Bank& bank() { return *s_bank; }
    static inline std::unique_ptr<Bank> s_bank;
};

TEST_F(WhereUsed, ChainFromAWavPath) {
    // The chain runs from the path to its slots in MS0001 and MS0003, then to sounds using those
    // multisamples (only sound 5, since MS0003 is unused), then to presets naming sound 5, and
    // last to set-list entries holding those presets.
    WhereUsedStart start{WhereUsedStart::Kind::Path, "/lib/C4.wav", 0};
    EXPECT_EQ(WhereUsedLines(bank(), start),
              (std::vector<std::string>{
                  "Where is this used: WAV file /lib/C4.wav",
                  "Multisample slots: 2",
                  "  MS0001 [Piano] slot 048",
                  "  MS0003 [Piano copy] slot 048",
                  "Sounds: 1",
                  "  Sound 0005 [Grand]: zone 01 MS0001, zone 02 MS0001",
                  "Presets: 2",
                  "  Preset 0010 [Concert]: upper 1 ON sound 0005, upper 4 OFF sound 0005",
                  "  Preset 0011 [Stage]: upper 8 OFF sound 0005",
                  "Set-list entries: 2",
                  "  Entry 003: preset 0010 [Concert]",
                  "  Entry 199: preset 0010 [Concert]",
              }));
}

TEST_F(WhereUsed, ChainFromAMultisampleASoundAndAnUnusedPath) {
    // A multisample start has no slot section. Sounds 5 and 6 both use MS0002, which brings in
    // presets 10, 11 and 12 and entries 3, 4 and 199.
    EXPECT_EQ(WhereUsedLines(bank(), {WhereUsedStart::Kind::Multisample, "", 2}),
              (std::vector<std::string>{
                  "Where is this used: multisample MS0002 [Pads]",
                  "Sounds: 2",
                  "  Sound 0005 [Grand]: zone 03 MS0002",
                  "  Sound 0006 [Warm Pad]: zone 20 MS0002",
                  "Presets: 3",
                  "  Preset 0010 [Concert]: upper 1 ON sound 0005, upper 4 OFF sound 0005",
                  "  Preset 0011 [Stage]: upper 8 OFF sound 0005",
                  "  Preset 0012 [Warm PAD 2]: upper 1 ON sound 0006",
                  "Set-list entries: 3",
                  "  Entry 003: preset 0010 [Concert]",
                  "  Entry 004: preset 0012 [Warm PAD 2]",
                  "  Entry 199: preset 0010 [Concert]",
              }));
    // A sound start begins the chain at presets.
    EXPECT_EQ(WhereUsedLines(bank(), {WhereUsedStart::Kind::Sound, "", 6}),
              (std::vector<std::string>{
                  "Where is this used: sound 0006 [Warm Pad]",
                  "Presets: 1",
                  "  Preset 0012 [Warm PAD 2]: upper 1 ON sound 0006",
                  "Set-list entries: 1",
                  "  Entry 004: preset 0012 [Warm PAD 2]",
              }));
    // Letter case counts, and a multisample 0 holds no zone reference.
    EXPECT_EQ(WhereUsedLines(bank(), {WhereUsedStart::Kind::Path, "/lib/c4.wav", 0}),
              (std::vector<std::string>{"Where is this used: WAV file /lib/c4.wav",
                                        "Multisample slots: 0", "Sounds: 0", "Presets: 0",
                                        "Set-list entries: 0"}));
    // Index 1 is the line right after the header, which confirms there is no slot section for a
    // multisample start.
    EXPECT_EQ(WhereUsedLines(bank(), {WhereUsedStart::Kind::Multisample, "", 0})[1], "Sounds: 0");

    test::TestUi ui;
    // ShowWhereUsed shows the same lines as one report under this title.
    ShowWhereUsed(bank(), {WhereUsedStart::Kind::Sound, "", 6}, ui);
    ASSERT_EQ(ui.reports().size(), 1u);
    EXPECT_EQ(ui.reports()[0].title, "Report: Where Is This Used?");
}

}  // namespace
}  // namespace kb::maintenance
