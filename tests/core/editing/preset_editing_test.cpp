/*
 * Tests preset name and upper edits through a shared workspace, whose working bank is cleared with
 * a new history before each test; preset() reads working presets directly.
 */
#include "editing/preset_editing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "bank/workspace.h"

namespace kb::editing {
namespace {

class PresetEditingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_ws = std::make_unique<bank::Workspace>(); }
    static void TearDownTestSuite() { s_ws.reset(); }
    void SetUp() override {
        bank::ClearBank(ws().working());
        ws().startNewHistory();
    }
    bank::Workspace& ws() { return *s_ws; }
    const bank::preset& preset(size_t p) { return ws().working().presetAt(p); }

    // The static is inline, so no definition outside the class is needed.
    static inline std::unique_ptr<bank::Workspace> s_ws;
};

TEST_F(PresetEditingTest, NameCellStoresAtMost32CharactersThenZeroBytes) {
    struct Case {
        std::string cell;
        std::string stored;
    };
    const std::string long40(40, 'x');
    // An empty cell stores "Empty", and 40 characters are cut to 32.
    for (const Case& c : {Case{"Grand Piano", "Grand Piano"}, Case{"", "Empty"},
                          Case{long40, std::string(32, 'x')}}) {
        // A whole-preset copy taken before the edit, so the bytes after the name field can be
        // compared.
        const bank::preset before = preset(7);
        ws().edit("name", [&](Edit& e) { SetPresetName(e, 7, c.cell); });
        EXPECT_EQ(preset(7).name(), c.stored) << c.cell;
        // The rest of the name field must be zero bytes.
        for (size_t i = c.stored.size(); i < bank::preset::kNameSize; ++i)
            EXPECT_EQ(preset(7).bytes[i], 0) << i;
        // Nothing after the name field changes.
        EXPECT_EQ(std::memcmp(preset(7).bytes + bank::preset::kNameSize,
                              before.bytes + bank::preset::kNameSize,
                              sizeof(bank::preset) - bank::preset::kNameSize),
                  0);
    }
}

TEST_F(PresetEditingTest, UpperBoxesChangeOnlyWhatDiffers) {
    // SetUpper's result, whether anything changed, is returned through edit.
    const bool changed = ws().edit("upper", [](Edit& e) { return SetUpper(e, 3, 5, true, 1234); });
    EXPECT_TRUE(changed);
    EXPECT_TRUE(preset(3).upper(5).isOn());
    EXPECT_EQ(preset(3).upper(5).soundNumber(), 1234);
    // The same values again record no step; a negative sound keeps the number.
    const size_t steps = ws().history().stepCount();
    // Identical values return false and add no history step.
    EXPECT_FALSE(ws().edit("upper", [](Edit& e) { return SetUpper(e, 3, 5, true, 1234); }));
    EXPECT_EQ(ws().history().stepCount(), steps);
    // Turning the upper off with sound -1 changes only the on flag; the sound number stays 1234.
    ws().edit("upper", [](Edit& e) { return SetUpper(e, 3, 5, false, -1); });
    EXPECT_FALSE(preset(3).upper(5).isOn());
    EXPECT_EQ(preset(3).upper(5).soundNumber(), 1234);
}

}  // namespace
}  // namespace kb::editing
