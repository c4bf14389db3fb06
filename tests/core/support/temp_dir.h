// ScopedTempDir: a fresh folder under the test temp dir, removed with everything in it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kb::test {

// Each instance owns one folder made by mkdtemp, and copying is deleted so that only one
// destructor ever removes it.
class ScopedTempDir {
public:
    ScopedTempDir() {
        std::string base = ::testing::TempDir();
        // The slash makes the pattern a name inside the base folder: a base of "/tmp" gives
        // "/tmp/kbank-XXXXXX".
        if (base.empty() || base.back() != '/')
            base += '/';
        std::string pattern = base + "kbank-XXXXXX";
        // mkdtemp rewrites the six X characters in the string's own buffer and creates the folder.
        // ADD_FAILURE only records a nonfatal failure, so the constructor still finishes and sets
        // m_path from the pattern.
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "mkdtemp failed under " << base;
        }
        m_path = pattern;
    }
    ~ScopedTempDir() {
        // The error_code overload keeps remove_all from throwing inside a destructor. A folder
        // that cannot be removed is left without any report.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;

    const std::string& path() const { return m_path; }
    // `name` inside the folder.
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    // Names of the entries in the folder, sorted.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        // directory_iterator lists only the direct entries, in no fixed order, which is why the
        // names are sorted. It throws if the folder does not exist.
        for (const auto& e : std::filesystem::directory_iterator(m_path)) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string m_path;
};

// An existing file is truncated. A failed open or write adds a nonfatal failure instead of
// stopping the test.
inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out)
        ADD_FAILURE() << "cannot write " << path;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The whole file is read into memory, and a file that cannot be opened gives an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

// Deterministic non-repeating-looking bytes, so that a misplaced byte shows in a comparison.
inline std::vector<uint8_t> PatternBytes(size_t size, uint32_t seed = 1) {
    std::vector<uint8_t> bytes(size);
    // The seed is first multiplied by a large odd constant so that nearby seeds start far apart.
    // Each byte then comes from one linear congruential step, using bits 16 to 23 of the state.
    uint32_t x = seed * 2654435761u + 12345u;
    for (auto& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    return bytes;
}

}  // namespace kb::test
