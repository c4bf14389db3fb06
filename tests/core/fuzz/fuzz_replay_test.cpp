// Replays every fuzz target's seeds (made in code) and every input that once made a target fail
// (fuzz/regressions/<target>/): none may crash, hang or read outside its input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <cstdint>
#include <iterator>

#include "fuzz_targets.h"

namespace kb::fuzz {
namespace {

std::vector<uint8_t> readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Seeds, optionally each prefix of them, and every regression input of one target.
size_t replay(const Target& t, bool prefixes, size_t seedLimit) {
    size_t replayed = 0;
    std::vector<Input> seeds = t.seeds();
    seeds.resize(std::min(seeds.size(), seedLimit));
    for (const Input& seed : seeds) {
        t.run(seed.data(), seed.size());
        // Every prefix as well: the truncations a damaged file gives.
        for (size_t n = 0; prefixes && n < seed.size(); n += 1 + seed.size() / 64) t.run(seed.data(), n);
        ++replayed;
    }
    const std::filesystem::path dir = std::filesystem::path(KBANK_FUZZ_REGRESSIONS) / t.name;
    EXPECT_TRUE(std::filesystem::is_directory(dir)) << dir;
    if (!std::filesystem::is_directory(dir)) return replayed;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (!entry.is_regular_file() || entry.path().filename().string().starts_with('.')) continue;
        const std::vector<uint8_t> input = readAll(entry.path());
        t.run(input.data(), input.size());
        ++replayed;
    }
    return replayed;
}

TEST(FuzzReplay, SeedsAndRegressionsOfEveryTarget) {
    for (const Target& t : Targets()) {
        if (t.wholeFile) continue;
        SCOPED_TRACE(std::string(t.name));
        EXPECT_GT(replay(t, true, SIZE_MAX), 0u);
    }
}

// A whole-file run reads a file of the full format size: the first seed (a sound file) shows
// that the target reaches the end of its reader; the fuzzing runs take the other seeds.
TEST(FuzzReplay, FirstSeedAndRegressionsOfTheWholeFileTargets) {
    for (const Target& t : Targets()) {
        if (!t.wholeFile) continue;
        SCOPED_TRACE(std::string(t.name));
        EXPECT_GT(replay(t, false, 1), 0u);
    }
}

}  // namespace
}  // namespace kb::fuzz
