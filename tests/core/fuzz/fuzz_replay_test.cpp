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

// Seeds (all of them with every prefix, or as the target's cost allows) and every regression
// input of one target.
size_t replay(const Target& t) {
    size_t replayed = 0;
    std::vector<Input> seeds = t.seeds();
    if (t.replay == Target::Replay::FirstSeed) seeds.resize(1);
    for (const Input& seed : seeds) {
        t.run(seed.data(), seed.size());
        // Every prefix as well: the truncations a damaged file gives.
        for (size_t n = 0; t.replay == Target::Replay::SeedsAndPrefixes && n < seed.size();
             n += 1 + seed.size() / 64)
            t.run(seed.data(), n);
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

// One test per target, so that a slow or failing one shows by its name.
class FuzzReplay : public ::testing::TestWithParam<size_t> {};

TEST_P(FuzzReplay, SeedsAndRegressions) {
    const Target& t = Targets()[GetParam()];
    EXPECT_GT(replay(t), 0u);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::Range<size_t>(0, Targets().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return std::string(Targets()[info.param].name);
                         });

}  // namespace
}  // namespace kb::fuzz
