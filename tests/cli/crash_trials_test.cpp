// kbank killed (SIGKILL) at a random moment of a save, a build, an export and a card write: the
// files the user had are intact afterwards, and every file being written is absent, its old
// bytes, or complete and valid. A clean run is measured first, with the moment its first
// temporary file appears; the kill moments are spread evenly over its duration, every other
// one over its writing only.
//
// CTest runs three trials of each. scripts/crash-trials sets KBANK_CRASH_TRIALS for long runs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bank/bank.h"
#include "files/bank_file.h"
#include "files/script_file.h"
#include "files/wav.h"
#include "kbank_cli.h"
#include "support/fat_image.h"
#include "support/test_ui.h"
#include "support/wav_builder.h"

namespace {

using Clock = std::chrono::steady_clock;

size_t trialCount() {
    const char* value = std::getenv("KBANK_CRASH_TRIALS");
    return value && std::atoi(value) > 0 ? static_cast<size_t>(std::atoi(value)) : 3;
}

// What a file holds, compared by size and hash (the files are up to a few hundred megabytes).
struct Content {
    bool exists = false;
    size_t size = 0;
    size_t hash = 0;
    bool operator==(const Content&) const = default;
};

Content contentOf(const fs::path& p) {
    if (!fs::is_regular_file(p))
        return {};
    const std::string bytes = readFile(p);
    return {true, bytes.size(), std::hash<std::string>{}(bytes)};
}

bool isTemporary(const fs::path& p) {
    return p.filename().string().find(".tmp-") != std::string::npos;
}

class CrashTrials : public ::testing::Test {
protected:
    // In memory where the system has it: the trials rewrite hundreds of megabytes.
    void SetUp() override {
        std::string tmpl = (fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp") +
                           std::string("/kbank-crash-XXXXXX");
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_dir = tmpl;
    }
    void TearDown() override {
        m_card.reset();
        fs::remove_all(m_dir);
    }

    fs::path path(const std::string& name) const { return m_dir / name; }

    static pid_t start(const std::vector<std::string>& args) {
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

    static int runToEnd(const std::vector<std::string>& args) {
        int status = 0;
        waitpid(start(args), &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // One kind of trial: the command, how to put the user's files back before each run, the
    // files the command writes (`outputs`, listed after the clean run, plus `watchedFolders`
    // for temporaries and strays), the files that must not change, and the check of a
    // complete output that differs from the clean run's (empty: it must equal it).
    struct Trial {
        const char* name;
        std::vector<std::string> args;
        std::function<void()> restore;
        std::function<std::vector<fs::path>()> outputs;
        std::vector<fs::path> watchedFolders;
        std::vector<fs::path> userFiles;
        std::function<bool(const fs::path&)> valid;
    };

    std::vector<fs::path> temporaries(const Trial& trial) const {
        std::vector<fs::path> found;
        for (const fs::path& folder : trial.watchedFolders) {
            if (!fs::is_directory(folder))
                continue;
            for (const auto& entry : fs::recursive_directory_iterator(folder)) {
                if (isTemporary(entry.path()))
                    found.push_back(entry.path());
            }
        }
        return found;
    }

    void run(const Trial& trial) {
        std::map<fs::path, Content> user;
        trial.restore();
        for (const fs::path& p : trial.userFiles) user[p] = contentOf(p);
        std::map<fs::path, Content> old;
        for (const fs::path& p : trial.outputs()) old[p] = contentOf(p);

        // The clean run, watched for its first temporary file: when the writing begins.
        const auto began = Clock::now();
        const pid_t clean = start(trial.args);
        int cleanStatus = 0;
        std::optional<Clock::duration> writingFrom;
        while (waitpid(clean, &cleanStatus, WNOHANG) != clean) {
            if (!writingFrom && !temporaries(trial).empty())
                writingFrom = Clock::now() - began;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        const auto duration = Clock::now() - began;
        ASSERT_TRUE(WIFEXITED(cleanStatus) && WEXITSTATUS(cleanStatus) == 0)
            << trial.name << ": the clean run fails";
        std::map<fs::path, Content> fresh;
        for (const fs::path& p : trial.outputs()) {
            fresh[p] = contentOf(p);
            ASSERT_TRUE(fresh[p].exists) << p;
            if (trial.valid) {
                ASSERT_TRUE(trial.valid(p)) << trial.name << ": the clean run's " << p;
            }
        }
        ASSERT_TRUE(temporaries(trial).empty()) << trial.name << ": a clean run leaves temporaries";

        const auto us = [](Clock::duration d) {
            return std::max<int64_t>(
                1, std::chrono::duration_cast<std::chrono::microseconds>(d).count());
        };
        // Every other trial is killed at a moment of the writing (when it was seen), the others
        // at any moment of the run.
        const int64_t firstWrite = writingFrom ? us(*writingFrom) : 0;
        // The run's length as the trials see it: a run that ends before its kill moment (the
        // machine got faster) shortens it, so that the kills stay spread over the run.
        int64_t runUs = us(duration);
        int64_t writeUs = firstWrite;
        std::mt19937_64 random(20 + std::hash<std::string>{}(trial.name));
        std::map<std::string, int> outcomes;
        size_t strays = 0;
        for (size_t t = 0; t < m_trials; ++t) {
            trial.restore();
            const int64_t from = t % 2 == 1 ? writeUs : 0;
            const int64_t killAt = from + static_cast<int64_t>(random() % (runUs - from + 1));
            const auto trialBegan = Clock::now();
            const pid_t pid = start(trial.args);
            int status = 0;
            bool ended = false;
            while (!(ended = waitpid(pid, &status, WNOHANG) == pid) &&
                   us(Clock::now() - trialBegan) < killAt)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            if (ended) {
                const int64_t took = us(Clock::now() - trialBegan);
                writeUs = writeUs * ((runUs + took) / 2) / runUs;
                runUs = (runUs + took) / 2;
            } else {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
            }

            for (const auto& [p, before] : user)
                EXPECT_EQ(contentOf(p), before) << trial.name << " trial " << t << ": " << p;
            size_t oldCount = 0;
            size_t freshCount = 0;
            for (const auto& [p, after] : fresh) {
                const Content now = contentOf(p);
                const auto was = old.find(p);
                if (now == after) {
                    ++freshCount;
                } else if (!now.exists || (was != old.end() && now == was->second)) {
                    ++oldCount;
                } else {
                    EXPECT_TRUE(trial.valid && trial.valid(p))
                        << trial.name << " trial " << t << ": " << p
                        << " is neither absent, its old bytes nor complete";
                    ++freshCount;
                }
            }
            const std::vector<fs::path> left = temporaries(trial);
            strays += left.size();
            for (const fs::path& p : left) fs::remove(p);
            const char* outcome = WIFEXITED(status) ? "finished before the kill"
                                  : !left.empty() || (oldCount != 0 && freshCount != 0)
                                      ? "killed while writing"
                                  : freshCount == 0 ? "killed before writing"
                                                    : "killed after writing";
            ++outcomes[outcome];
        }
        std::cout << trial.name << ": " << m_trials << " trials; a clean run takes "
                  << us(duration) / 1000 << " ms, writes " << fresh.size()
                  << " file(s), its first temporary seen after " << firstWrite / 1000 << " ms\n";
        for (const auto& [outcome, n] : outcomes) std::cout << "  " << n << " " << outcome << "\n";
        std::cout << "  temporary files left behind (removed): " << strays << "\n";
    }

    // WAV files and a bank whose multisamples use them; the script is `name`.
    std::unique_ptr<kb::bank::Bank> makeLibrary(size_t files, const std::string& name,
                                                size_t bytesPerFile = 4000) {
        fs::create_directories(path("lib"));
        auto bank = std::make_unique<kb::bank::Bank>();
        kb::bank::ClearBank(*bank);
        for (size_t i = 0; i < files; ++i) {
            const std::string p = path("lib/s" + std::to_string(i) + ".wav").string();
            kb::test::WavBuilder()
                .channels(i % 2 == 0 ? 1 : 2)
                .dataBytes(bytesPerFile + 512 * (i % 7), static_cast<uint8_t>(i))
                .writeTo(p);
            bank->multisampleAt(1 + i / 100).setName("Set " + std::to_string(i / 100));
            bank->multisamplePath(1 + i / 100, i % 100) = p;
        }
        kb::test::TestUi ui;
        EXPECT_TRUE(kb::bank::SaveBankScript(*bank, path(name).string(), ui));
        return bank;
    }

    // Puts `bytes` at `p` (the user's old file).
    static void put(const fs::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    }

    bool loads(const fs::path& script) const {
        auto bank = std::make_unique<kb::bank::Bank>();
        kb::bank::ClearBank(*bank);
        kb::test::TestUi ui;
        return kb::bank::LoadBankScript(*bank, script.string(), ui);
    }

    fs::path m_dir;
    size_t m_trials = trialCount();
    std::unique_ptr<kb::test::MountedFatImage> m_card;
};

TEST_F(CrashTrials, SavingAScriptLeavesTheOldOrTheNewScript) {
    makeLibrary(150, "in.kbs");
    // The file being replaced: a script of a cleared bank.
    auto cleared = std::make_unique<kb::bank::Bank>();
    kb::bank::ClearBank(*cleared);
    kb::test::TestUi ui;
    ASSERT_TRUE(kb::bank::SaveBankScript(*cleared, path("out.kbs").string(), ui));
    const std::string oldBytes = readFile(path("out.kbs"));
    run({"save script",
         {"--yes", "convert", path("in.kbs"), path("out.kbs")},
         [&] { put(path("out.kbs"), oldBytes); },
         [&] { return std::vector<fs::path>{path("out.kbs")}; },
         {m_dir},
         {path("in.kbs"), path("lib/s0.wav")},
         [&](const fs::path& p) { return loads(p); }});
}

TEST_F(CrashTrials, BuildingABankLeavesTheOldOrTheNewBank) {
    makeLibrary(150, "in.kbs");
    auto cleared = std::make_unique<kb::bank::Bank>();
    kb::bank::ClearBank(*cleared);
    kb::test::TestUi ui;
    ASSERT_TRUE(kb::bank::BuildBankFile(*cleared, path("out.kbb").string(), ui));
    const std::string oldBytes = readFile(path("out.kbb"));
    run({"build bank",
         {"build", path("in.kbs"), path("out.kbb")},
         [&] { put(path("out.kbb"), oldBytes); },
         [&] { return std::vector<fs::path>{path("out.kbb")}; },
         {m_dir},
         {path("in.kbs"), path("lib/s0.wav")},
         [&](const fs::path& p) {
             return runToEnd({"verify", p.string()}) == 0;
         }});
}

TEST_F(CrashTrials, ExportingLeavesEachWavAbsentOrComplete) {
    // Samples large enough that the writing is a fair share of the run.
    auto bank = makeLibrary(300, "in.kbs", 60000);
    kb::test::TestUi ui;
    ASSERT_TRUE(kb::bank::BuildBankFile(*bank, path("bank.kbb").string(), ui));
    const fs::path out = path("export");
    run({"export",
         {"--yes", "export", path("bank.kbb"), out},
         [&] { fs::remove_all(out); },
         [&] {
             std::vector<fs::path> files;
             if (fs::is_directory(out)) {
                 for (const auto& e : fs::recursive_directory_iterator(out))
                     if (e.is_regular_file())
                         files.push_back(e.path());
             }
             return files;
         },
         {out},
         {path("bank.kbb"), path("in.kbs")},
         {}});
}

TEST_F(CrashTrials, WritingACardLeavesEachFileAbsentOrComplete) {
    fs::create_directory(path("img"));
    m_card = std::make_unique<kb::test::MountedFatImage>(path("img").string(), "-F 32",
                                                         uint64_t{96} << 20);
    if (!m_card->mounted())
        GTEST_SKIP() << "no FAT32 card to write: " << m_card->reason();
    const fs::path card = m_card->mountPoint();
    // The card assistant copies whatever the bank files hold; patterned bytes stand for a bank.
    std::mt19937 random(7);
    for (const auto& [name, size] :
         std::vector<std::pair<std::string, size_t>>{{"B.kbb", 24u << 20}, {"B.K01", 6u << 20}}) {
        std::string bytes(size, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        put(path(name), bytes);
    }
    put(path("x.mp3"), std::string(300000, 'x'));
    run({"card write",
         {"-q", "card", "write", path("B.kbb"), card, "--mp3", path("x.mp3")},
         [&] {
             for (const auto& e : fs::directory_iterator(card)) fs::remove_all(e.path());
         },
         [&] {
             return std::vector<fs::path>{card / "B.kbb", card / "B.K01", card / "Mp3" / "x.mp3"};
         },
         {card},
         {path("B.kbb"), path("B.K01"), path("x.mp3")},
         {}});
}

}  // namespace
