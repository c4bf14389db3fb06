/*
 * Tests copying presets and sounds from the manager bank into the working bank of a shared
 * workspace. SetUp clears both banks and gives manager sound 5 ("Keys") two zones on multisample 2
 * ("Piano") and one on multisample 3 ("Pad"), so copying that sound has to bring two multisamples
 * along. The tests cover the bank-info confirmation, reuse of multisamples by name, a working bank
 * with no free multisample, and count-down copies that stop at the last position.
 */
#include <gtest/gtest.h>

#include <memory>

#include "bank/workspace.h"
#include "editing/manager_copy.h"
#include "support/bank_snapshot.h"
#include "support/test_ui.h"

namespace kb::editing {
namespace {

using test::BankSnapshot;

class ManagerCopy : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_ws = std::make_unique<bank::Workspace>(); }
    static void TearDownTestSuite() { s_ws.reset(); }
    void SetUp() override {
        // Both banks are cleared before the history restarts, and the manager set-up below is
        // written directly rather than as edits.
        bank::ClearBank(w());
        bank::ClearBank(m());
        ws().startNewHistory();
        // Manager: sound 5 plays multisamples 2 ("Piano") in zones 0 and 1, and 3 ("Pad") in zone 2.
        m().multisampleAt(2).setName("Piano");
        m().multisampleAt(2).setComment("grand");
        // A path in slot 40 gives multisample 2 content; the copy test checks that this path
        // arrives in the working bank.
        m().multisamplePath(2, 40) = "/lib/piano/C3.wav";
        m().multisampleAt(3).setName("Pad");
        m().multisamplePath(3, 50) = "/lib/pad/A3.wav";
        auto& s = m().soundAt(5);
        s.setName("Keys");
        s.zone(0).setMultisample(2);
        s.zone(1).setMultisample(2);
        s.zone(2).setMultisample(3);
    }
    bank::Workspace& ws() { return *s_ws; }
    bank::Bank& w() { return s_ws->working(); }
    bank::Bank& m() { return s_ws->manager(); }
    static std::unique_ptr<bank::Workspace> s_ws;
};
std::unique_ptr<bank::Workspace> ManagerCopy::s_ws;

TEST_F(ManagerCopy, PresetKeepsItsSoundNumbersAndAsksOnDifferentBankInfo) {
    m().presetAt(7).setName("Show");
    m().presetAt(7).upper(0).setSoundNumber(12);
    m().presetAt(7).upper(1).setSoundNumber(40);
    // A different total size makes the manager's file info differ from the working bank's, so
    // ConfirmSameBankInfo asks: answering no gives false, and yes gives true.
    m().fileInfo().setTotalSize(123);
    test::TestUi ui;
    ui.no();
    EXPECT_FALSE(ConfirmSameBankInfo(w(), m(), ui));
    ui.yes();
    EXPECT_TRUE(ConfirmSameBankInfo(w(), m(), ui));
    // Manager preset 7 goes to working preset 0 with sound numbers 12 and 40 unchanged.
    ws().edit("copy", [&](Edit& e) { CopyPreset(e, m(), 0, 7); });
    EXPECT_EQ(w().presetAt(0).upper(0).soundNumber(), 12);
    EXPECT_EQ(w().presetAt(0).upper(1).soundNumber(), 40);
}

TEST_F(ManagerCopy, SoundCopiesItsMultisamplesOnceAndFindsThemByNameTheSecondTime) {
    const BankSnapshot before(w());
    test::TestUi ui;
    ws().edit("copy", [&](Edit& e) {
        // SoundCopier runs inside the edit. copy(0, 5) writes manager sound 5 to working sound 0,
        // and reportMissing reports any problems to ui; none are expected here.
        SoundCopier c(e, m());
        c.copy(0, 5);
        c.reportMissing(ui);
        // Three zones, but only two multisamples are copied, because zones 0 and 1 share Piano.
        EXPECT_EQ(c.multisamplesCopied(), 2u);
    });
    const auto& s = w().soundAt(0);
    EXPECT_EQ(s.name(), "Keys");
    // In the cleared working bank, Piano lands at 1 and Pad at 2, and both zones that used Piano
    // point at 1.
    EXPECT_EQ(s.zone(0).multisample(), 1);
    EXPECT_EQ(s.zone(1).multisample(), 1);
    EXPECT_EQ(s.zone(2).multisample(), 2);
    EXPECT_EQ(w().multisampleAt(1).name(), "Piano");
    EXPECT_EQ(w().multisampleAt(1).comment(), "grand");
    EXPECT_EQ(w().multisamplePath(1, 40), "/lib/piano/C3.wav");
    // The second copy creates nothing new.
    ws().edit("copy", [&](Edit& e) {
        // Copying the same sound to working sound 1 finds Piano and Pad by name, so nothing new is
        // copied.
        SoundCopier c(e, m());
        c.copy(1, 5);
        EXPECT_EQ(c.multisamplesCopied(), 0u);
    });
    EXPECT_EQ(w().soundAt(1).zone(2).multisample(), 2);
    EXPECT_TRUE(ui.messages().empty());
    // Each copy edit is one step, so two undos return to the snapshot.
    ws().undo();
    ws().undo();
    EXPECT_TRUE(BankSnapshot(w()) == before);
}

TEST_F(ManagerCopy, ASameNamedDifferentMultisampleIsReusedAndAFullBankGivesNoMultisample) {
    // Working multisample 9 is named "Pad" but has a different path; the copy reuses it for zone 2
    // by name and leaves its path alone.
    w().multisampleAt(9).setName("Pad");
    w().multisamplePath(9, 1) = "/other/pad.wav";
    ws().edit("copy", [&](Edit& e) { SoundCopier(e, m()).copy(0, 5); });
    EXPECT_EQ(w().soundAt(0).zone(2).multisample(), 9);
    EXPECT_EQ(w().multisamplePath(9, 1), "/other/pad.wav");

    // No free multisample: every one has a path. The zones become 0 and one message says so.
    bank::ClearBank(w());
    // Every multisample from 1 upward gets a path, so none is free; the zones fall back to 0,
    // which the message calls "No Multisample".
    for (size_t i = 1; i < bank::kMultisampleCount; ++i) w().multisamplePath(i, 0) = "/x.wav";
    test::TestUi ui;
    // count is passed by reference and is expected to drop from 1 to 0 after one sound is copied.
    int count = 1;
    ws().edit("copy", [&](Edit& e) { CopySoundsDown(e, m(), 3, 5, count, ui); });
    EXPECT_EQ(count, 0);
    EXPECT_EQ(w().soundAt(3).name(), "Keys");
    for (size_t z = 0; z < 3; ++z) EXPECT_EQ(w().soundAt(3).zone(z).multisample(), 0);
    EXPECT_EQ(ui.messages(),
              std::vector<std::string>{"Error|No free multisample in main bank!\n3 zone(s) set to \"No Multisample\"."});
}

TEST_F(ManagerCopy, ExecuteXDownCountsDownAndStopsAtTheLastPosition) {
    for (size_t p = 0; p < 5; ++p) m().presetAt(p).setName("M" + std::to_string(p));
    test::TestUi ui;
    int count = 3;
    // Manager presets 1 to 3 go to working presets 10 to 12, count goes from 3 to 0, and 3 is
    // returned.
    const size_t copied = ws().edit("copy", [&](Edit& e) { return CopyPresetsDown(e, m(), 10, 1, count, ui); });
    EXPECT_EQ(copied, 3u);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(w().presetAt(10).name(), "M1");
    EXPECT_EQ(w().presetAt(12).name(), "M3");
    EXPECT_TRUE(ui.messages().empty());

    count = 5;
    // Starting at 9996 with count 5, the copy stops after two, leaves count at 3, and shows one
    // message that the last position was reached.
    const size_t last = ws().edit("copy", [&](Edit& e) { return CopyPresetsDown(e, m(), 9996, 0, count, ui); });
    EXPECT_EQ(last, 2u);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"Bank Manager|Not possible!\nThis is last preset position!"});
}

}  // namespace
}  // namespace kb::editing
