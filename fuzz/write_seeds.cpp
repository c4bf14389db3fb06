// Writes the seed corpus of every fuzz target into DIR/<target>/, for the libFuzzer runs.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "fuzz_targets.h"

int main(int argc, char** argv) {
    // Exactly one argument, the output folder, is accepted; otherwise the usage line goes to
    // stderr and the exit status is 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    for (const kb::fuzz::Target& t : kb::fuzz::Targets()) {
        const std::filesystem::path dir = std::filesystem::path(argv[1]) / t.name;
        std::filesystem::create_directories(dir);
        // Seeds are numbered from 0 within each target's folder. The stream truncates, so a second
        // run into the same DIR overwrites files with the same numbers.
        int n = 0;
        for (const kb::fuzz::Input& seed : t.seeds()) {
            std::ofstream out(dir / ("seed-" + std::to_string(n++)), std::ios::binary);
            out.write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
        }
    }
    return 0;
}
