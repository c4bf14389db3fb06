// kbank killed (SIGKILL) at random moments while it trims or normalizes a few hundred WAV files:
// every file is afterwards either its old bytes or its new bytes, never anything else.
//
// CTest runs three quick trials of each operation over 120 files. The long run
// (scripts/crash-trials) sets KBANK_CRASH_TRIALS (trials per operation) and KBANK_CRASH_FILES.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bank/bank.h"
#include "files/script_file.h"
#include "kbank_cli.h"
#include "support/test_ui.h"
#include "support/wav_builder.h"

namespace {

using Clock = std::chrono::steady_clock;

size_t fromEnvironment(const char* name, size_t fallback) {
    const char* value = std::getenv(name);
    return value && std::atoi(value) > 0 ? static_cast<size_t>(std::atoi(value)) : fallback;
}

class AudioCrashTrial : public KbankCli {
protected:
    void SetUp() override {
        KbankCli::SetUp();
        m_trials = fromEnvironment("KBANK_CRASH_TRIALS", 3);
        const size_t count = fromEnvironment("KBANK_CRASH_FILES", 120);
        std::mt19937 random(12345);
        auto bank = std::make_unique<kb::bank::Bank>();
        kb::bank::ClearBank(*bank);
        for (size_t i = 0; i < count; ++i) {
            // A quarter of a second, stereo or mono, quiet (so that normalizing changes it),
            // with up to 1.5 s of near-silence at the end.
            const uint16_t channels = i % 3 == 0 ? 1 : 2;
            const size_t frames = 12000 + random() % 4000;
            const size_t silent = 100 + random() % 3000;
            std::vector<uint8_t> data;
            for (size_t f = 0; f < frames + silent; ++f) {
                for (uint16_t c = 0; c < channels; ++c) {
                    const int v = f < frames ? static_cast<int>(random() % 8001) - 4000
                                             : static_cast<int>(random() % 9) - 4;
                    data.push_back(static_cast<uint8_t>(v));
                    data.push_back(static_cast<uint8_t>(static_cast<unsigned>(v) >> 8));
                }
            }
            const std::string p = path("s" + std::to_string(i) + ".wav").string();
            kb::test::WavBuilder().channels(channels).data(std::move(data)).writeTo(p);
            m_files.push_back(p);
            m_old.push_back(readFile(p));
            bank->multisamplePath(1 + i / 114, i % 114) = p;
        }
        m_bank = path("bank.kbs").string();
        kb::test::TestUi ui;
        ASSERT_TRUE(kb::bank::SaveBankScript(*bank, m_bank, ui));
    }

    pid_t start(const std::vector<std::string>& args) {
        const pid_t pid = fork();
        if (pid == 0) {
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            std::string binary = KBANK_BINARY;
            std::vector<std::string> copies = args;
            std::vector<char*> argv = {binary.data()};
            for (std::string& a : copies) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(binary.c_str(), argv.data());
            _exit(127);
        }
        return pid;
    }

    void restore() {
        for (const auto& entry : fs::directory_iterator(m_dir)) {
            if (entry.path().filename().string().find(".tmp-") != std::string::npos) {
                ++m_strayTemporaries;
                fs::remove(entry.path());
            }
        }
        for (size_t i = 0; i < m_files.size(); ++i) {
            std::ofstream out(m_files[i], std::ios::binary | std::ios::trunc);
            out << m_old[i];
        }
    }

    bool temporaryPresent() const {
        for (const auto& entry : fs::directory_iterator(m_dir)) {
            if (entry.path().filename().string().find(".tmp-") != std::string::npos)
                return true;
        }
        return false;
    }

    // Waits until the process rewrites its first file (a temporary file appears) or ends;
    // true when it ended (its status in `status`).
    bool waitForRewriting(pid_t pid, int& status) const {
        for (;;) {
            if (waitpid(pid, &status, WNOHANG) == pid)
                return true;
            if (temporaryPresent())
                return false;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    // Runs the operation to its end on the old files, keeps what it writes, and measures how
    // long it takes until it starts rewriting and how long the rewriting lasts.
    void reference(const std::vector<std::string>& args, Clock::duration& beforeRewriting,
                   Clock::duration& rewriting) {
        restore();
        const auto began = Clock::now();
        const pid_t pid = start(args);
        int status = 0;
        const bool ended = waitForRewriting(pid, status);
        const auto firstTemporary = Clock::now();
        if (!ended)
            waitpid(pid, &status, 0);
        beforeRewriting = firstTemporary - began;
        rewriting = Clock::now() - firstTemporary;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        m_new.clear();
        for (size_t i = 0; i < m_files.size(); ++i) {
            m_new.push_back(readFile(m_files[i]));
            EXPECT_NE(m_new[i], m_old[i]) << m_files[i] << " is not changed by the operation";
        }
    }

    // One trial in ten kills at a random moment before the rewriting; the others wait for the
    // first temporary file and kill at a random moment of the rewriting phase.
    void trials(const char* name, const std::vector<std::string>& args) {
        using std::chrono::microseconds;
        Clock::duration before{};
        Clock::duration rewriting{};
        reference(args, before, rewriting);
        const auto us = [](Clock::duration d) {
            return std::max<int64_t>(1, std::chrono::duration_cast<microseconds>(d).count());
        };
        std::mt19937 random(987);
        std::map<std::string, int> outcomes;
        for (size_t t = 0; t < m_trials; ++t) {
            restore();
            const pid_t pid = start(args);
            int status = 0;
            bool ended = false;
            if (t % 10 == 9) {
                std::this_thread::sleep_for(microseconds(random() % us(before)));
            } else {
                ended = waitForRewriting(pid, status);
                std::this_thread::sleep_for(microseconds(random() % us(rewriting)));
            }
            if (!ended) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
            }
            size_t changed = 0;
            for (size_t i = 0; i < m_files.size(); ++i) {
                const std::string now = readFile(m_files[i]);
                if (now == m_new[i]) {
                    ++changed;
                } else {
                    EXPECT_EQ(now, m_old[i]) << name << " trial " << t << ": " << m_files[i]
                                             << " is neither its old nor its new bytes";
                }
            }
            const char* outcome = WIFEXITED(status)           ? "finished before the kill"
                                  : changed == 0              ? "killed before any file changed"
                                  : changed == m_files.size() ? "killed after every file changed"
                                                              : "killed in the middle";
            ++outcomes[outcome];
        }
        restore();
        std::cout << name << ": " << m_trials << " trials over " << m_files.size()
                  << " files; a whole run rewrites for "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(rewriting).count()
                  << " ms after "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(before).count()
                  << " ms\n";
        for (const auto& [outcome, n] : outcomes) std::cout << "  " << n << " " << outcome << "\n";
        std::cout << "  stray temporary files removed: " << m_strayTemporaries << "\n";
    }

    size_t m_trials = 0;
    std::string m_bank;
    std::vector<std::string> m_files;
    std::vector<std::string> m_old;
    std::vector<std::string> m_new;
    size_t m_strayTemporaries = 0;
};

TEST_F(AudioCrashTrial, EndTrimKilledAnywhereLeavesOldOrNewFiles) {
    trials("silence trim end", {"--yes", "silence", "trim", "end", m_bank, "--threshold", "10"});
}

TEST_F(AudioCrashTrial, NormalizeKilledAnywhereLeavesOldOrNewFiles) {
    std::vector<std::string> args = {"--yes", "normalize"};
    args.insert(args.end(), m_files.begin(), m_files.end());
    trials("normalize", args);
}

}  // namespace
