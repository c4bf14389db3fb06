// The duplicate scans find by hashing what a comparison of every item with every other finds, in
// the same order: checked against that comparison, written out plainly here, on random banks full
// of duplicates.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <random>
#include <span>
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
constexpr size_t kSlots = bank::kSlotsPerMultisample;

// Marking pass (used multisamples listed, so that unused ones cost nothing), then every marked slot
// of each used multisample against every marked slot of every later used multisample. `paths` is
// laid out as the bank's slot list; multisample 0 is left out.
ScanResult pairwiseSamples(std::span<const std::string> paths) {
    const size_t multisamples = paths.size() / kSlots;
    std::vector<size_t> usedMs;
    std::vector<std::vector<size_t>> marked(multisamples);  // the marked slots of each multisample
    for (size_t m = 1; m < multisamples; ++m) {
        for (size_t k = 0; k < kSlots; ++k) {
            if (!isEmptyPath(paths[m * kSlots + k]))
                marked[m].push_back(k);
        }
        if (!marked[m].empty())
            usedMs.push_back(m);
    }
    ScanResult r;
    for (size_t a = 0; a < usedMs.size(); ++a) {
        const size_t m = usedMs[a];
        for (const size_t i : marked[m]) {
            const std::string& pi = paths[m * kSlots + i];
            for (size_t c = a + 1; c < usedMs.size(); ++c) {
                const size_t n = usedMs[c];
                for (const size_t j : marked[n]) {
                    const std::string& pj = paths[n * kSlots + j];
                    if (pi != pj)
                        continue;
                    r.lines.push_back(kDup);
                    r.lines.push_back(Printf("Sample %03zu from MS%04zu: %s", i, m, pi.c_str()));
                    r.lines.push_back("and");
                    r.lines.push_back(Printf("Sample %03zu from MS%04zu: %s", j, n, pj.c_str()));
                    r.lines.push_back("");
                    ++r.count;
                }
            }
        }
    }
    return r;
}

// Every ordered pair of used drum samples (marked first).
ScanResult pairwiseDrums(std::span<const std::string> paths) {
    std::vector<size_t> usedDrums;
    for (size_t d = 0; d < paths.size(); ++d) {
        if (!isEmptyPath(paths[d]))
            usedDrums.push_back(d);
    }
    ScanResult r;
    for (const size_t i : usedDrums) {
        for (const size_t j : usedDrums) {
            if (j == i || paths[i] != paths[j])
                continue;
            r.lines.push_back(kDup);
            r.lines.push_back(Printf("Drum Sample %03zu from %s", i, paths[i].c_str()));
            r.lines.push_back("and");
            r.lines.push_back(Printf("Drum Sample %03zu from %s", j, paths[j].c_str()));
            r.lines.push_back("");
            ++r.count;
        }
    }
    return r;
}

bool used(const bank::blend& sound) {
    for (size_t z = 0; z < bank::kZonesPerSound; ++z) {
        if ((bytes::loadU16(sound.zone(z).bytes) & 0xFFFC) != 0)
            return true;
    }
    return false;
}

// Each used sound (marked first) against every later used sound, byte for byte.
ScanResult pairwiseSounds(std::span<const bank::blend> sounds) {
    std::vector<size_t> usedSounds;
    for (size_t s = 0; s < sounds.size(); ++s) {
        if (used(sounds[s]))
            usedSounds.push_back(s);
    }
    ScanResult r;
    for (size_t a = 0; a < usedSounds.size(); ++a) {
        const size_t s = usedSounds[a];
        bool first = true;
        for (size_t c = a + 1; c < usedSounds.size(); ++c) {
            const size_t t = usedSounds[c];
            if (std::memcmp(sounds[s].bytes, sounds[t].bytes, bank::kBlendSize) != 0)
                continue;
            if (first) {
                r.lines.push_back("");
                r.lines.push_back(kDup);
                r.lines.push_back(Printf("Sound %04zu [ %s ] is duplicated with sounds:", s,
                                         sounds[s].name().c_str()));
                first = false;
            }
            r.lines.push_back(Printf(" - %04zu [ %s ]", t, sounds[t].name().c_str()));
            ++r.count;
        }
    }
    return r;
}

// A random path from a small pool, so that most are duplicated; now and then the same name in
// other letter case, which is no duplicate.
std::string randomPath(std::mt19937& rng, size_t pool, const char* folder) {
    std::string path = std::string(folder) + std::to_string(rng() % pool) + ".wav";
    if (rng() % 20 == 0)
        path[1] = static_cast<char>(std::toupper(static_cast<unsigned char>(path[1])));
    return path;
}

// Fills `paths` (a slot list of some multisamples) with a few hundred random paths, some within
// one multisample, some in multisample 0, most in the first slots.
void fillSlots(std::mt19937& rng, std::span<std::string> paths) {
    const size_t multisamples = paths.size() / kSlots;
    const size_t count = 150 + rng() % 250;
    const size_t pool = 5 + rng() % 60;
    for (size_t p = 0; p < count; ++p) {
        size_t m = rng() % multisamples;
        if (rng() % 10 == 0)
            m = multisamples - 1 - rng() % 3;
        const size_t k = rng() % (rng() % 2 ? 8 : kSlots);
        paths[m * kSlots + k] = randomPath(rng, pool, "/lib/");
    }
}

void fillSounds(std::mt19937& rng, std::span<bank::blend> sounds, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        bank::blend& sound = sounds[rng() % 2 ? rng() % std::min<size_t>(500, sounds.size())
                                              : rng() % sounds.size()];
        sound.setName("S" + std::to_string(rng() % 3));
        for (size_t z = 0; z < 2; ++z)
            sound.zone(z).setMultisample(static_cast<uint16_t>(rng() % 3));
        sound.setGroups(static_cast<uint32_t>(rng() % 2));
    }
}

std::vector<bank::blend> clearedSounds(size_t n) {
    std::vector<bank::blend> sounds(n);
    for (bank::blend& s : sounds) s.initialise();
    return sounds;
}

// 120 random banks of 3 to 40 multisamples, each with a few hundred paths.
TEST(DuplicatesOrder, SamplesAsThePairwiseComparisonOnRandomBanks) {
    std::mt19937 rng(20261213);
    size_t findings = 0;
    for (int trial = 0; trial < 120; ++trial) {
        SCOPED_TRACE(trial);
        std::vector<std::string> paths((3 + rng() % 38) * kSlots,
                                       std::string(bank::kEmptyPathMarker));
        fillSlots(rng, paths);
        test::TestUi ui;
        const ScanResult hashed = CheckDuplicatedSamples(paths, ui);
        const ScanResult plain = pairwiseSamples(paths);
        EXPECT_EQ(hashed.count, plain.count);
        EXPECT_EQ(hashed.lines, plain.lines);
        findings += plain.count;
    }
    EXPECT_GT(findings, 10000u) << findings;  // the banks really were full of duplicates
}

TEST(DuplicatesOrder, DrumSamplesAsThePairwiseComparisonOnRandomBanks) {
    std::mt19937 rng(7);
    size_t findings = 0;
    for (int trial = 0; trial < 100; ++trial) {
        SCOPED_TRACE(trial);
        std::vector<std::string> paths(400 + rng() % 1200, std::string(bank::kEmptyPathMarker));
        const size_t count = 100 + rng() % 150;
        const size_t pool = 5 + rng() % 80;
        for (size_t p = 0; p < count; ++p)
            paths[rng() % paths.size()] = randomPath(rng, pool, "/drums/");
        test::TestUi ui;
        const ScanResult hashed = CheckDuplicatedDrumSamples(paths, ui);
        const ScanResult plain = pairwiseDrums(paths);
        EXPECT_EQ(hashed.count, plain.count);
        EXPECT_EQ(hashed.lines, plain.lines);
        findings += plain.count;
    }
    EXPECT_GT(findings, 10000u) << findings;
}

TEST(DuplicatesOrder, SoundsAsThePairwiseComparisonOnRandomBanks) {
    std::mt19937 rng(99);
    size_t findings = 0;
    for (int trial = 0; trial < 120; ++trial) {
        SCOPED_TRACE(trial);
        std::vector<bank::blend> sounds = clearedSounds(600 + rng() % 1000);
        fillSounds(rng, sounds, 100 + rng() % 200);
        test::TestUi ui;
        const ScanResult hashed = CheckDuplicatedSounds(sounds, ui);
        const ScanResult plain = pairwiseSounds(sounds);
        EXPECT_EQ(hashed.count, plain.count);
        EXPECT_EQ(hashed.lines, plain.lines);
        findings += plain.count;
    }
    EXPECT_GT(findings, 10000u) << findings;
}

// The bank's own scans are the list scans over the whole bank: a few full banks, content spread up
// to the last multisample, drum sample and sound.
TEST(DuplicatesOrder, WholeBanksAsThePairwiseComparison) {
    auto b = std::make_unique<Bank>();
    std::mt19937 rng(3);
    for (int trial = 0; trial < 2; ++trial) {
        SCOPED_TRACE(trial);
        bank::ClearBank(*b);
        fillSlots(rng, b->allMultisamplePaths());
        for (size_t p = 0; p < 200; ++p)
            b->drumPath(rng() % bank::kDrumSampleCount) = randomPath(rng, 40, "/d/");
        std::span<bank::blend> sounds(&b->soundAt(0), bank::kSoundCount);
        fillSounds(rng, sounds, 300);
        test::TestUi ui;
        const ScanResult samples = CheckDuplicatedSamples(*b, ui);
        EXPECT_EQ(samples.lines, pairwiseSamples(b->allMultisamplePaths()).lines);
        EXPECT_GT(samples.count, 0u);
        const ScanResult drums = CheckDuplicatedDrumSamples(*b, ui);
        EXPECT_EQ(drums.lines, pairwiseDrums(b->drumPaths()).lines);
        EXPECT_GT(drums.count, 0u);
        const ScanResult equalSounds = CheckDuplicatedSounds(*b, ui);
        EXPECT_EQ(equalSounds.lines, pairwiseSounds(sounds).lines);
        EXPECT_GT(equalSounds.count, 0u);
    }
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
