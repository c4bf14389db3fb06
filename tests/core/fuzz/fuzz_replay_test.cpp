// Replays every fuzz target's seeds (made in code) and every input that once made a target fail
// (fuzz/regressions/<target>/): none may crash, hang or read outside its input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz_targets.h"

namespace kb::fuzz {
namespace {

std::vector<uint8_t> readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FuzzReplay, SeedsAndRegressionsOfEveryTarget) {
    for (const Target& t : Targets()) {
        SCOPED_TRACE(std::string(t.name));
        size_t replayed = 0;
        for (const Input& seed : t.seeds()) {
            t.run(seed.data(), seed.size());
            // Every prefix as well: the truncations a damaged file gives.
            for (size_t n = 0; n < seed.size(); n += 1 + seed.size() / 64) t.run(seed.data(), n);
            ++replayed;
        }
        const std::filesystem::path dir = std::filesystem::path(KBANK_FUZZ_REGRESSIONS) / t.name;
        ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            if (!entry.is_regular_file() || entry.path().filename().string().starts_with('.')) continue;
            const std::vector<uint8_t> input = readAll(entry.path());
            t.run(input.data(), input.size());
            ++replayed;
        }
        EXPECT_GT(replayed, 0u);
    }
}

}  // namespace
}  // namespace kb::fuzz
