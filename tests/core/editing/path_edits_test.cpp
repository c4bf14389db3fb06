/*
 * Tests text replacement in multisample and drum paths and relinking paths to a new folder, on a
 * shared workspace whose working bank is cleared with a new history before each case. Each replace
 * case runs on both path lists, writes its path into the last multisample slot (9999, 113) or the
 * last drum (32767), checks the result and the changed count, then undoes back to the snapshot.
 */
#include <gtest/gtest.h>

#include <memory>

#include "bank/workspace.h"
#include "editing/path_edits.h"
#include "support/bank_snapshot.h"
#include "support/temp_dir.h"

namespace kb::editing {
namespace {

class PathEdits : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_ws = std::make_unique<bank::Workspace>(); }
    static void TearDownTestSuite() { s_ws.reset(); }
    void SetUp() override {
        bank::ClearBank(b());
        ws().startNewHistory();
    }
    bank::Workspace& ws() { return *s_ws; }
    bank::Bank& b() { return s_ws->working(); }
    static std::unique_ptr<bank::Workspace> s_ws;
};
std::unique_ptr<bank::Workspace> PathEdits::s_ws;

TEST_F(PathEdits, ReplaceCases) {
    struct Case {
        const char* path;
        const char* oldText;
        const char* newText;
        const char* after;
    } cases[] = {
        {"D:\\Lib\\Piano\\C4.wav", "D:\\Lib\\", "E:\\Samples\\", "E:\\Samples\\Piano\\C4.wav"},
        {"d:\\lib\\x.wav", "D:\\Lib\\", "E:\\Samples\\", "d:\\lib\\x.wav"},
        {"/a/Lib/b/Lib/c.wav", "Lib", "L", "/a/L/b/L/c.wav"},
        {"/a/b.wav", "zzz", "y", "/a/b.wav"},
        {"/a/b.wav", "/a/", "", "/a/b.wav"},
        {"/a/b.wav", "", "x", "/a/b.wav"},
    };
    for (const Case& c : cases) {
        for (PathList list : {PathList::Multisamples, PathList::Drums}) {
            SetUp();
            // path is a reference into the bank, so the assignment below writes the bank directly.
            std::string& path = list == PathList::Multisamples ? b().multisamplePath(9999, 113) : b().drumPath(32767);
            path = c.path;
            const test::BankSnapshot before(b());
            const size_t changed = ws().edit("replace", [&](Edit& e) { return ReplaceInPaths(e, list, c.oldText, c.newText); });
            const std::string& now = list == PathList::Multisamples ? b().multisamplePath(9999, 113) : b().drumPath(32767);
            EXPECT_EQ(now, c.after) << c.path << " " << c.oldText;
            // Exactly one path is counted as changed, and only when its text differs.
            EXPECT_EQ(changed, std::string(c.path) != c.after ? 1u : 0u);
            // A path not in any case stays at the empty marker.
            EXPECT_EQ(b().multisamplePath(1, 1), "- - -");
            ws().undo();
            EXPECT_TRUE(test::BankSnapshot(b()) == before);
        }
    }
    // A trailing "/" is added unless the folder already ends with one.
    EXPECT_EQ(FolderReplacementText("/media/lib"), "/media/lib/");
    EXPECT_EQ(FolderReplacementText("/"), "/");
}

TEST_F(PathEdits, RelinkOfBackslashPathsToALinuxFolder) {
    test::ScopedTempDir dir;
    std::filesystem::create_directories(dir.file("Piano"));
    test::WriteBytes(dir.file("Piano/C4.wav"), {1});
    test::WriteBytes(dir.file("Pad.wav"), {1});
    b().multisamplePath(1, 0) = "D:\\Lib\\Piano\\C4.wav";
    b().multisamplePath(1, 1) = "D:\\Lib\\Pad.wav";
    b().multisamplePath(2, 0) = "D:\\Lib\\Missing.wav";
    b().multisamplePath(2, 1) = "E:\\Other\\x.wav";
    // Four paths are counted, none of which exist now. The three under D:\Lib are changed; after
    // relinking, C4.wav and Pad.wav exist in the folder but Missing.wav does not.
    const RelinkCounts counts = CountRelink(b(), "D:\\Lib", dir.path());
    EXPECT_EQ(counts.paths, 4u);
    EXPECT_EQ(counts.existNow, 0u);
    EXPECT_EQ(counts.existAfter, 2u);
    EXPECT_EQ(counts.changed, 3u);
    const test::BankSnapshot before(b());
    // Relink returns 3. The backslashes in the remaining part become "/", so Piano\C4.wav resolves
    // to the real file.
    EXPECT_EQ(ws().edit("relink", [&](Edit& e) { return Relink(e, "D:\\Lib\\", dir.path() + "/"); }), 3u);
    EXPECT_EQ(b().multisamplePath(1, 0), dir.file("Piano/C4.wav"));
    EXPECT_EQ(b().multisamplePath(1, 1), dir.file("Pad.wav"));
    // A path outside the old prefix stays unchanged.
    EXPECT_EQ(b().multisamplePath(2, 1), "E:\\Other\\x.wav");
    ws().undo();
    EXPECT_TRUE(test::BankSnapshot(b()) == before);
    // With a target that has no trailing separator, a backslash is inserted and the path's own
    // backslashes are kept.
    EXPECT_EQ(RelinkedPath("D:\\Lib\\a\\b.wav", "D:\\Lib\\", "E:\\New"), "E:\\New\\a\\b.wav");
}

}  // namespace
}  // namespace kb::editing
