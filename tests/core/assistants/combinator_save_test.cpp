// The combined bank file: built from two source bank files whose WAV files are gone.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "assistants/combinator.h"
#include "files/bank_file.h"
#include "files/script_file.h"
#include "support/temp_dir.h"
#include "support/test_ui.h"
#include "support/wav_builder.h"

namespace kb::assistants {
namespace {

using bank::Bank;

// Small volumes, so that records and samples cross volume boundaries.
constexpr uint64_t kLimit = 99999744;
// Sector numbers read from the banks are turned into byte offsets as sector * 512, so the volume
// limit is kept to whole 512-byte sectors.
static_assert(kLimit % 512 == 0);

// One WAV file to create: multisample m, slot k within it, its channel count and its number of
// data bytes.
struct Placed {
    size_t m, k;
    uint16_t channels;
    size_t bytes;
};

// A source bank whose multisample slots name new WAV files of distinct contents.
std::unique_ptr<Bank> SourceBank(const test::ScopedTempDir& dir, const std::string& tag,
                                 const std::vector<Placed>& samples, uint32_t seed) {
    auto bank = std::make_unique<Bank>();
    bank::ClearBank(*bank);
    for (const Placed& p : samples) {
        const std::string path =
            dir.file(tag + "_" + std::to_string(p.m) + "_" + std::to_string(p.k) + ".wav");
        // Each file takes its own seed (seed++), so no two files share data bytes, and a sample
        // copied from the wrong place fails the byte comparison below.
        test::WavBuilder().channels(p.channels).dataBytes(p.bytes, seed++).writeTo(path);
        bank->multisamplePath(p.m, p.k) = path;
        // Name and comment are set once per placed file, so a multisample with two slots gets the
        // same values twice; the loop below checks that both survive the combination.
        bank->multisampleAt(p.m).setName(tag + " MS" + std::to_string(p.m));
        bank->multisampleAt(p.m).setComment("comment of " + tag);
    }
    return bank;
}

// Zone z gets multisamples[z]; a 0 leaves that zone without a multisample, which the checks below
// treat as an unused zone.
void SetSound(Bank& bank, size_t s, const std::string& name, std::vector<uint16_t> multisamples) {
    bank.soundAt(s).setName(name);
    for (size_t z = 0; z < multisamples.size(); ++z)
        bank.soundAt(s).zone(z).setMultisample(multisamples[z]);
}

// Reads size raw bytes at an absolute offset through the split-file reader, so the sector data of
// a bank can be compared whatever volume file it falls in.
std::vector<uint8_t> ReadAt(const std::string& path, uint64_t offset, size_t size) {
    test::TestUi ui;
    bank::MySplitFileReader reader(ui);
    EXPECT_TRUE(reader.Open(path, true));
    std::vector<uint8_t> bytes(size);
    EXPECT_TRUE(reader.GoToPosition(offset));
    EXPECT_EQ(reader.Read(bytes.data(), size), size);
    return bytes;
}

// The volume limit must match the one used to build the file being read.
std::unique_ptr<Bank> Read(const std::string& path) {
    auto bank = std::make_unique<Bank>();
    bank::ClearBank(*bank);
    test::TestUi ui;
    EXPECT_TRUE(bank::ReadBankFile(*bank, path, ui, kLimit)) << path;
    return bank;
}

TEST(CombinatorSave, EverySoundPlaysItsSourceSamplesAndPresetsFollowTheirSounds) {
    test::ScopedTempDir dir;
    const std::string pathA = dir.file("a.kbb"), pathB = dir.file("b.kbb");
    // The builds leave the sample locations in the source banks, as the files record them.
    auto a = SourceBank(dir, "a", {{1, 0, 1, 1000}, {1, 1, 2, 1024}, {2, 5, 1, 3000}}, 10);
    auto b = SourceBank(dir, "b", {{1, 3, 2, 700}, {3, 0, 1, 513}}, 20);
    {
        SetSound(*a, 0, "A zero", {1, 2});
        SetSound(*a, 1, "A one", {2});
        a->presetAt(0).setName("A preset");
        a->presetAt(0).upper(0).setSoundNumber(1);
        a->presetAt(0).upper(0).setOn(true);
        SetSound(*b, 0, "B zero", {1});
        // Zones 0 and 5 use B's multisamples 3 and 1; zones 1 to 4 stay empty.
        SetSound(*b, 2, "B two", {3, 0, 0, 0, 0, 1});
        b->presetAt(4).setName("B preset");
        b->presetAt(4).upper(2).setSoundNumber(2);
        b->presetAt(4).upper(2).setOn(true);
        test::TestUi ui;
        ASSERT_TRUE(bank::BuildBankFile(*a, pathA, ui, kLimit));
        ASSERT_TRUE(bank::BuildBankFile(*b, pathB, ui, kLimit));
    }
    // With the WAV files gone, every sample in the combined bank can only come from the sector
    // data inside the source bank files.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        if (entry.path().extension() == ".wav")
            std::filesystem::remove(entry.path());
    }

    Combinator combinator;
    test::TestUi ui;
    ASSERT_TRUE(combinator.loadSource(0, pathA, ui, kLimit));
    ASSERT_TRUE(combinator.loadSource(1, pathB, ui, kLimit));
    // Exactly two plain success messages: neither load reported anything about the deleted WAV
    // files.
    EXPECT_EQ(ui.messages(), (std::vector<std::string>(2, "Info|Bank loading OK!")));
    combinator.addSounds(0, 0, 1, 0, ui);   // A0 -> 0, A1 -> 1
    combinator.addSounds(1, 0, 0, 2, ui);   // B0 -> 2
    combinator.addSounds(0, 0, 0, 7, ui);   // A0 again: its multisamples are not doubled
    // B's preset 4 uses B two. Positions 0, 1, 2 and 7 are taken, so B two goes to 3, the lowest
    // free position.
    combinator.addPresets(1, 4, 4, 0, ui);  // B two comes along at 3
    combinator.addPresets(0, 0, 0, 1, ui);  // A one is already at 1
    ASSERT_EQ(combinator.soundAt(3).name(), "B two");

    const std::string out = dir.file("combined.kbb");
    ASSERT_TRUE(combinator.saveBankFile(out, ui, kLimit));
    // The small limit forces the combined bank to spill into a second volume file.
    EXPECT_TRUE(std::filesystem::exists(dir.file("combined.K01")));
    auto combined = Read(out);

    EXPECT_EQ(combined->presetAt(0).upper(2).soundNumber(), 3);
    EXPECT_EQ(combined->presetAt(1).upper(0).soundNumber(), 1);
    EXPECT_EQ(combined->presetAt(0).name(), "B preset");

    std::vector<uint16_t> seen;
    size_t comparedSamples = 0;
    // Positions 0 to 7 cover every sound that was added (0, 1, 2, 3 and 7).
    for (size_t d = 0; d < 8; ++d) {
        const Origin o = combinator.soundOrigin(d);
        if (!o.taken())
            continue;
        const Bank& source = o.slot == 0 ? *a : *b;
        const std::string& sourcePath = o.slot == 0 ? pathA : pathB;
        EXPECT_EQ(combined->soundAt(d).name(), source.soundAt(o.number).name());
        for (size_t z = 0; z < bank::kZonesPerSound; ++z) {
            const uint16_t m = source.soundAt(o.number).zone(z).multisample();
            const uint16_t dm = combined->soundAt(d).zone(z).multisample();
            // A zone uses a multisample in the combined bank exactly when it does in its source.
            ASSERT_EQ(m == 0, dm == 0) << d << "/" << z;
            if (m == 0)
                continue;
            seen.push_back(dm);
            const auto& from = source.multisampleAt(m);
            const auto& to = combined->multisampleAt(dm);
            EXPECT_EQ(to.name(), from.name());
            EXPECT_EQ(to.comment(), from.comment());
            for (size_t k = 0; k < bank::kSlotsPerMultisample; ++k) {
                EXPECT_EQ(combined->multisamplePath(dm, k), source.multisamplePath(m, k));
                // An assertion, because the length also sets how many bytes are read below.
                ASSERT_EQ(to.slot(k).lengthSectors(), from.slot(k).lengthSectors());
                EXPECT_EQ(to.slot(k).isStereo(), from.slot(k).isStereo());
                // Sector 0 marks a slot with no sample data in the bank, so only placed slots are
                // compared byte by byte.
                if (from.slot(k).sector() == 0)
                    continue;
                const size_t size = from.slot(k).lengthSectors() * bank::kSectorSize;
                EXPECT_EQ(ReadAt(out, uint64_t{to.slot(k).sector()} * 512, size),
                          ReadAt(sourcePath, uint64_t{from.slot(k).sector()} * 512, size));
                ++comparedSamples;
            }
        }
    }
    // The sources place five slots in all. A0 sits at both 0 and 7, so some slots are compared
    // twice, hence at least five comparisons.
    EXPECT_GE(comparedSamples, 5u);
    // Sorting and then unique leave each destination multisample once.
    std::sort(seen.begin(), seen.end());
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    // A1, A2, B1, B3: four destination multisamples (A's used by two sounds counts once).
    EXPECT_EQ(seen, (std::vector<uint16_t>{1, 2, 3, 4}));

    // The script names the sources' WAV files and places no samples.
    const std::string script = dir.file("combined.kbs");
    ASSERT_TRUE(combinator.saveScript(script, ui));
    auto fromScript = std::make_unique<Bank>();
    bank::ClearBank(*fromScript);
    ASSERT_TRUE(bank::LoadBankScript(*fromScript, script, ui));
    EXPECT_TRUE(
        std::ranges::equal(fromScript->allMultisamplePaths(), combined->allMultisamplePaths()));
    // A script only names files, so no slot gets a sector.
    EXPECT_EQ(fromScript->multisampleAt(1).slot(0).sector(), 0u);

    // A source that changed after loading is not copied from.
    test::TestUi changed;
    // One byte more than at load time makes B's third volume differ from what the combinator
    // recorded.
    std::filesystem::resize_file(dir.file("b.K03"),
                                 std::filesystem::file_size(dir.file("b.K03")) + 1);
    // The save fails before anything is written, so no bank file is left behind.
    EXPECT_FALSE(combinator.saveBankFile(dir.file("other.kbb"), changed, kLimit));
    EXPECT_FALSE(std::filesystem::exists(dir.file("other.kbb")));
    ASSERT_FALSE(changed.messages().empty());
    EXPECT_NE(changed.messages()[0].find("has changed since it was loaded"), std::string::npos)
        << changed.messages()[0];
}

}  // namespace
}  // namespace kb::assistants
