// The duplicate scans find by hashing what a comparison of every item with every other finds, in
// the same order: checked against that comparison, written out plainly here, on random banks full
// of duplicates.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "maintenance/checks.h"
#include "maintenance/equal_groups.h"
#include "support/test_ui.h"
#include "text/printf.h"

namespace kb::maintenance {
namespace {

using bank::Bank;
using bank::isEmptyPath;
using text::Printf;

const std::string kDup = "Dublicate Found! -------------------------------------------";

// Marking pass (used multisamples listed, so that unused ones cost nothing), then every marked slot
// of each used multisample against every marked slot of every later used multisample.
ScanResult pairwiseSamples(const Bank& b) {
    std::vector<size_t> usedMs;
    std::vector<bool> marked(bank::kMultisampleSlotCount, false);
    for (size_t m = 1; m < bank::kMultisampleCount; ++m) {
        for (size_t k = 0; k < bank::kSlotsPerMultisample; ++k) {
            if (!isEmptyPath(b.multisamplePath(m, k))) {
                marked[m * bank::kSlotsPerMultisample + k] = true;
                if (usedMs.empty() || usedMs.back() != m)
                    usedMs.push_back(m);
            }
        }
    }
    ScanResult r;
    for (size_t a = 0; a < usedMs.size(); ++a) {
        const size_t m = usedMs[a];
        for (size_t i = 0; i < bank::kSlotsPerMultisample; ++i) {
            if (!marked[m * bank::kSlotsPerMultisample + i])
                continue;
            for (size_t c = a + 1; c < usedMs.size(); ++c) {
                const size_t n = usedMs[c];
                for (size_t j = 0; j < bank::kSlotsPerMultisample; ++j) {
                    if (!marked[n * bank::kSlotsPerMultisample + j] ||
                        b.multisamplePath(m, i) != b.multisamplePath(n, j))
                        continue;
                    r.lines.push_back(kDup);
                    r.lines.push_back(Printf("Sample %03zu from MS%04zu: %s", i, m,
                                             b.multisamplePath(m, i).c_str()));
                    r.lines.push_back("and");
                    r.lines.push_back(Printf("Sample %03zu from MS%04zu: %s", j, n,
                                             b.multisamplePath(n, j).c_str()));
                    r.lines.push_back("");
                    ++r.count;
                }
            }
        }
    }
    return r;
}

// Every ordered pair of used drum samples (marked first).
ScanResult pairwiseDrums(const Bank& b) {
    std::vector<size_t> usedDrums;
    for (size_t d = 0; d < bank::kDrumSampleCount; ++d) {
        if (!isEmptyPath(b.drumPath(d)))
            usedDrums.push_back(d);
    }
    ScanResult r;
    for (const size_t i : usedDrums) {
        for (const size_t j : usedDrums) {
            if (j == i || b.drumPath(i) != b.drumPath(j))
                continue;
            r.lines.push_back(kDup);
            r.lines.push_back(Printf("Drum Sample %03zu from %s", i, b.drumPath(i).c_str()));
            r.lines.push_back("and");
            r.lines.push_back(Printf("Drum Sample %03zu from %s", j, b.drumPath(j).c_str()));
            r.lines.push_back("");
            ++r.count;
        }
    }
    return r;
}

bool used(const Bank& b, size_t s) {
    for (size_t z = 0; z < bank::kZonesPerSound; ++z) {
        if ((bytes::loadU16(b.soundAt(s).zone(z).bytes) & 0xFFFC) != 0)
            return true;
    }
    return false;
}

// Each used sound (marked first) against every later used sound, byte for byte.
ScanResult pairwiseSounds(const Bank& b) {
    std::vector<size_t> usedSounds;
    for (size_t s = 0; s < bank::kSoundCount; ++s) {
        if (used(b, s))
            usedSounds.push_back(s);
    }
    ScanResult r;
    for (size_t a = 0; a < usedSounds.size(); ++a) {
        const size_t s = usedSounds[a];
        bool first = true;
        for (size_t c = a + 1; c < usedSounds.size(); ++c) {
            const size_t t = usedSounds[c];
            if (std::memcmp(b.soundAt(s).bytes, b.soundAt(t).bytes, bank::kBlendSize) != 0)
                continue;
            if (first) {
                r.lines.push_back("");
                r.lines.push_back(kDup);
                r.lines.push_back(Printf("Sound %04zu [ %s ] is duplicated with sounds:", s,
                                         bank::SoundNameToText(b, s).c_str()));
                first = false;
            }
            r.lines.push_back(Printf(" - %04zu [ %s ]", t, bank::SoundNameToText(b, t).c_str()));
            ++r.count;
        }
    }
    return r;
}

class DuplicatesOrder : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_bank = std::make_unique<Bank>();
        bank::ClearBank(*s_bank);
    }
    static void TearDownTestSuite() { s_bank.reset(); }
    static Bank& bank() { return *s_bank; }
    static inline std::unique_ptr<Bank> s_bank;
};

// A few hundred paths per bank drawn from a small pool, so that most are duplicated, some within
// one multisample and some in multisample 0 (which the scan leaves out).
TEST_F(DuplicatesOrder, SamplesAsThePairwiseComparisonOn100RandomBanks) {
    std::mt19937 rng(20261213);
    size_t findings = 0;
    for (int trial = 0; trial < 100; ++trial) {
        SCOPED_TRACE(trial);
        const size_t paths = 150 + rng() % 250;
        const size_t pool = 5 + rng() % 60;
        const size_t multisamples = 3 + rng() % 40;
        std::vector<std::pair<size_t, size_t>> placed;
        for (size_t p = 0; p < paths; ++p) {
            size_t m = rng() % multisamples;
            if (rng() % 10 == 0)
                m = bank::kMultisampleCount - 1 - rng() % 3;
            const size_t k = rng() % (rng() % 2 ? 8 : bank::kSlotsPerMultisample);
            std::string path = "/lib/" + std::to_string(rng() % pool) + ".wav";
            if (rng() % 20 == 0)
                path[1] = 'L';  // same name, other letter case: not equal
            bank().multisamplePath(m, k) = path;
            placed.emplace_back(m, k);
        }
        test::TestUi ui;
        const ScanResult hashed = CheckDuplicatedSamples(bank(), ui);
        const ScanResult plain = pairwiseSamples(bank());
        EXPECT_EQ(hashed.count, plain.count);
        EXPECT_EQ(hashed.lines, plain.lines);
        findings += plain.count;
        for (const auto& [m, k] : placed)
            bank().multisamplePath(m, k) = std::string(bank::kEmptyPathMarker);
    }
    EXPECT_GT(findings, 10000u) << findings;  // the banks really were full of duplicates
}

TEST_F(DuplicatesOrder, DrumSamplesAsThePairwiseComparisonOn100RandomBanks) {
    std::mt19937 rng(7);
    size_t findings = 0;
    for (int trial = 0; trial < 100; ++trial) {
        SCOPED_TRACE(trial);
        const size_t paths = 100 + rng() % 200;
        const size_t pool = 5 + rng() % 80;
        std::vector<size_t> placed;
        for (size_t p = 0; p < paths; ++p) {
            const size_t d = rng() % 2 ? rng() % 400 : rng() % bank::kDrumSampleCount;
            bank().drumPath(d) = "/drums/" + std::to_string(rng() % pool) + ".wav";
            placed.push_back(d);
        }
        test::TestUi ui;
        const ScanResult hashed = CheckDuplicatedDrumSamples(bank(), ui);
        const ScanResult plain = pairwiseDrums(bank());
        EXPECT_EQ(hashed.count, plain.count);
        EXPECT_EQ(hashed.lines, plain.lines);
        findings += plain.count;
        for (const size_t d : placed) bank().drumPath(d) = std::string(bank::kEmptyPathMarker);
    }
    EXPECT_GT(findings, 10000u) << findings;
}

TEST_F(DuplicatesOrder, SoundsAsThePairwiseComparisonOn100RandomBanks) {
    std::mt19937 rng(99);
    size_t findings = 0;
    for (int trial = 0; trial < 100; ++trial) {
        SCOPED_TRACE(trial);
        const size_t sounds = 100 + rng() % 200;
        std::vector<size_t> placed;
        for (size_t i = 0; i < sounds; ++i) {
            const size_t s = rng() % 2 ? rng() % 500 : rng() % bank::kSoundCount;
            bank::blend& sound = bank().soundAt(s);
            sound.setName("S" + std::to_string(rng() % 3));
            for (size_t z = 0; z < 2; ++z)
                sound.zone(z).setMultisample(static_cast<uint16_t>(rng() % 3));
            sound.setGroups(static_cast<uint32_t>(rng() % 2));
            placed.push_back(s);
        }
        test::TestUi ui;
        const ScanResult hashed = CheckDuplicatedSounds(bank(), ui);
        const ScanResult plain = pairwiseSounds(bank());
        EXPECT_EQ(hashed.count, plain.count);
        EXPECT_EQ(hashed.lines, plain.lines);
        findings += plain.count;
        for (const size_t s : placed) bank().soundAt(s).initialise();
    }
    EXPECT_GT(findings, 10000u) << findings;
}

// The word-at-a-time path predicates against a byte-by-byte look, on random paths of every
// length up to three words, built from the bytes that matter.
TEST(PathPredicates, AgreeWithAByteByByteLook) {
    const std::string alphabet = std::string("a/\\~ \x7F\x1F\x80\xE9\xFF") + '\0';
    std::mt19937 rng(5);
    for (int trial = 0; trial < 200000; ++trial) {
        std::string path(rng() % 25, 'x');
        for (char& c : path) {
            if (rng() % 6 == 0)
                c = alphabet[rng() % alphabet.size()];
        }
        bool nonLatin = false;
        bool doubled = false;
        for (size_t i = 0; i < path.size(); ++i) {
            const auto c = static_cast<unsigned char>(path[i]);
            nonLatin = nonLatin || c < 0x20 || c > 0x7E;
            const auto delimiter = [&](size_t k) { return path[k] == '/' || path[k] == '\\'; };
            doubled = doubled || (i > 0 && delimiter(i) && delimiter(i - 1));
        }
        ASSERT_EQ(HasNonLatinChar(path), nonLatin) << path;
        ASSERT_EQ(HasDoubledDelimiter(path), doubled) << path;
    }
}

TEST(EqualGroups, GroupsInFirstAppearanceOrderWithAscendingMembers) {
    const std::vector<std::string_view> items = {"b", "a", "b", "c", "a", "b", "", ""};
    const EqualGroups g = GroupEqualTexts(items);
    ASSERT_EQ(g.groupCount(), 3u);
    EXPECT_EQ(std::vector<uint32_t>(g.group(0).begin(), g.group(0).end()),
              (std::vector<uint32_t>{0, 2, 5}));
    EXPECT_EQ(std::vector<uint32_t>(g.group(1).begin(), g.group(1).end()),
              (std::vector<uint32_t>{1, 4}));
    EXPECT_EQ(std::vector<uint32_t>(g.group(2).begin(), g.group(2).end()),
              (std::vector<uint32_t>{6, 7}));
    EXPECT_EQ(g.groupOf[3], EqualGroups::kAlone);
    EXPECT_EQ(g.positionInGroup[5], 2u);
    EXPECT_EQ(GroupEqualTexts({}).groupCount(), 0u);
}

}  // namespace
}  // namespace kb::maintenance
