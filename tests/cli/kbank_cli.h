// The fixture of the kbank black-box tests: a private temporary folder and a runner of the
// installed binary that captures its exit status, stdout and stderr.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// Outcome of one run. status is the exit code when the child exited normally and -1 otherwise, for
// example when a signal ended it; out and err hold the whole captured streams.
struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string, because
// the failed stream makes both iterators equal at once.
inline std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class KbankCli : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kbank-cli-XXXXXX";
        // mkdtemp fills in the six X's in place, so tmpl must be a writable array and not a string
        // literal; on failure the assert ends the test before m_dir is set.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path path(const std::string& name) const { return m_dir / name; }

    // Runs the installed kbank with stdin from /dev/null (no terminal to ask on).
    RunResult kbank(const std::vector<std::string>& args) {
        // Output goes to files in the test folder rather than to pipes, so the parent can wait
        // first and read afterwards. O_TRUNC means only the latest run's output is kept.
        const fs::path outFile = m_dir / "stdout.txt";
        const fs::path errFile = m_dir / "stderr.txt";
        const pid_t pid = fork();
        if (pid == 0) {
            const int in = open("/dev/null", O_RDONLY);
            const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(in, 0);
            dup2(out, 1);
            dup2(err, 2);
            std::vector<char*> argv;
            std::string binary = KBANK_BINARY;
            argv.push_back(binary.data());
            // execv takes non-const char*, so the arguments are copied into strings that stay
            // alive until execv replaces the process.
            std::vector<std::string> copies = args;
            for (std::string& a : copies) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(binary.c_str(), argv.data());
            // Only reached when execv fails; _exit ends the child without flushing stdio buffers
            // or running exit handlers it inherited from the test process.
            _exit(127);
        }
        RunResult r;
        int wstatus = 0;
        // Waiting for the child before reading guarantees both output files are complete.
        waitpid(pid, &wstatus, 0);
        r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
        r.out = readFile(outFile);
        r.err = readFile(errFile);
        return r;
    }

    fs::path m_dir;
};

