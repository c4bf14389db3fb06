// Sample preparation: planning the targets, converting in parallel, the report and the paths.
#include "audio/prepare.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "audio/sample_converter.h"
#include "files/wav.h"

namespace kb::audio {

namespace fs = std::filesystem;

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(50);

// Both separators count, so CommonFolder and mirroredName split paths written with "/" or "\" the
// same way.
bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

// What became of one distinct source file, in the order the files were met.
struct Job {
    // The path exactly as added; newPaths and the bank update match it character for character.
    std::string source;
    std::string target;
    // Starts as Pending; probe sets AlreadyFine, Refused or Convert; plan may turn Convert into
    // Refused; convert ends it as Converted, Refused or Cancelled.
    enum class Outcome { Pending, Convert, AlreadyFine, Converted, Refused, Cancelled };
    Outcome outcome = Outcome::Pending;
    // Filled only by convert, so refusals from probe or plan have no format to show in the report.
    std::string sourceFormat;
    std::string reason;
    uint64_t clippedSamples = 0;
};

// Runs work(i, stop) for i in [0, count) on all cores; each result goes to its own slot, so the
// order of the results never depends on the timing. The calling thread keeps the progress
// window alive and turns its Cancel button into `stop`. Returns false when cancelled.
template <typename Work>
bool runParallel(size_t count, Work&& work, ui::Ui& ui, bool& cancelFlag) {
    // Without items no thread is started; the result only reflects a cancel already recorded in
    // cancelFlag.
    if (count == 0)
        return !cancelFlag;
    // Two workers per core: while one waits for its file to reach the disk (the sync before the
    // rename), the other keeps the core busy.
    const size_t workers =
        std::min<size_t>(count, 2 * std::max(1u, std::thread::hardware_concurrency()));
    // fetch_add never hands out the same value twice, so each index reaches exactly one worker;
    // every worker draws one index past the end before leaving, and those draws are discarded.
    std::atomic<size_t> next{0};
    // Set only by the calling thread. Workers check it before taking the next index, and work
    // receives it so a long file can end early.
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable wake;
    // Guarded by mutex; it is the condition the progress loop waits on.
    size_t done = 0;
    std::vector<std::thread> threads;
    threads.reserve(workers);
    for (size_t t = 0; t < workers; ++t) {
        threads.emplace_back([&] {
            for (;;) {
                const size_t i = next.fetch_add(1);
                if (i >= count || stop.load())
                    break;
                work(i, stop);
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    ++done;
                }
                // Notified after the lock is released, so the woken progress thread can take the
                // lock at once.
                wake.notify_one();
            }
        });
    }
    for (;;) {
        size_t finished;
        {
            std::unique_lock<std::mutex> lock(mutex);
            // Returns when all items are done or after kPollInterval, whichever comes first; a
            // missed notification only delays the redraw by one interval.
            wake.wait_for(lock, kPollInterval, [&] { return done == count; });
            finished = done;
        }
        ui.ProgressDetail(std::to_string(finished) + " / " + std::to_string(count));
        // count is above zero here. Example: 7 of 20 finished gives 35 %.
        ui.ProgressPercent(static_cast<int>(finished * 100 / count));
        ui.ProcessEvents();
        // The progress window writes cancelFlag during ProcessEvents; copying it into stop is what
        // makes the workers see the Cancel.
        if (cancelFlag)
            stop = true;
        // A Cancel seen in the same pass as the last completion still sets stop, so the call
        // reports cancelled even though every item ran.
        if (finished == count || stop)
            break;
    }
    // The workers capture this frame's locals by reference, so every one is joined before the
    // function returns.
    for (std::thread& t : threads) t.join();
    return !stop;
}

// The name below the common folder, with "/" between folders and the extension ".wav"; empty
// when the path climbs out of the common folder.
std::string mirroredName(const std::string& source, const std::string& common) {
    // Reading starts at common.size(), which assumes source begins with common, as CommonFolder
    // gives for the set. Example: "/lib/pads/x.aif" below "/lib/" gives "pads/x.wav".
    std::vector<std::string> parts;
    std::string part;
    // i runs one past the end so that the last part is flushed like the others.
    for (size_t i = common.size(); i <= source.size(); ++i) {
        if (i == source.size() || isSeparator(source[i])) {
            // A ".." part could lead the target out of the destination folder, so the whole name
            // is rejected.
            if (part == "..")
                return {};
            // Empty parts from doubled separators and "." parts are dropped.
            if (!part.empty() && part != ".")
                parts.push_back(std::move(part));
            part.clear();
        } else {
            part.push_back(source[i]);
        }
    }
    if (parts.empty())
        return {};
    std::string& name = parts.back();
    const size_t dot = name.rfind('.');
    // dot > 0 keeps a leading dot: ".kick" becomes ".kick.wav", while "a.b.flac" becomes
    // "a.b.wav".
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    name += ".wav";
    std::string joined;
    for (const std::string& p : parts) {
        if (!joined.empty())
            joined += '/';
        joined += p;
    }
    return joined;
}

// Only "/" is stripped, and a lone "/" is kept, so that m_dest + "/" + name does not double the
// separator.
std::string withoutTrailingSeparator(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

// Purely textual ("a/./b/../c" becomes "a/c"); it never touches the disk, which is why plan also
// asks fs::equivalent.
std::string lexicalKey(const std::string& path) {
    return fs::path(path).lexically_normal().string();
}

// Add every source first, then call run once; newPaths and jobs read the results afterwards.
// m_jobs must not change during run, because the workers index into it.
class Preparation {
public:
    Preparation(std::string destDir, ui::Ui& ui)
        : m_dest(withoutTrailingSeparator(std::move(destDir))), m_ui(ui) {}

    // Adds a source once, in the order met.
    void add(const std::string& source) {
        // Keyed on the exact string: "a/x.wav" and "a//x.wav" become two jobs.
        if (!m_index.emplace(source, m_jobs.size()).second)
            return;
        Job job;
        job.source = source;
        m_jobs.push_back(std::move(job));
    }

    // Probes, plans and converts, then shows the report.
    PrepareSummary run(const std::string& common) {
        PrepareSummary summary;
        std::error_code ec;
        fs::create_directories(m_dest, ec);
        // create_directories reports no error for a folder that already exists; is_directory also
        // rejects a file standing at that path.
        if (ec || !fs::is_directory(m_dest)) {
            m_ui.Error("Error", "Cannot create the folder " + m_dest + ": " +
                                    (ec ? ec.message() : "it is not a folder"));
            return summary;
        }
        bool cancel = false;
        // The window gets &cancel and sets it; runParallel reads it after each ProcessEvents.
        m_ui.ProgressOpen('w', &cancel);
        m_ui.ProgressText("Checking sample files...");
        // Probing only reads the source, and each job is written by one thread only, so this phase
        // runs in parallel.
        const bool checked = runParallel(
            m_jobs.size(), [&](size_t i, const std::atomic<bool>&) { probe(m_jobs[i]); }, m_ui,
            cancel);
        bool converted = false;
        if (checked) {
            // plan runs on this thread between the two phases: it needs every probe result and
            // creates the target folders before any worker writes.
            plan(common);
            // Only the jobs to convert are handed out; work maps each runParallel index back to
            // its job, keeping the list order.
            std::vector<size_t> work;
            for (size_t i = 0; i < m_jobs.size(); ++i)
                if (m_jobs[i].outcome == Job::Outcome::Convert)
                    work.push_back(i);
            m_ui.ProgressText("Converting samples for the instrument...");
            converted = runParallel(
                work.size(),
                [&](size_t w, const std::atomic<bool>& stop) { convert(m_jobs[work[w]], stop); },
                m_ui, cancel);
        }
        m_ui.ProgressClose();
        // After a cancel in either phase nothing is counted or reported; PrepareBankSamples then
        // returns before touching any path, since ran stays false.
        if (!checked || !converted) {
            summary.cancelled = true;
            m_ui.Info("Info", "Sample preparation cancelled: no path was changed.");
            return summary;
        }
        summary.ran = true;
        // Each job is counted once; any outcome other than Converted or AlreadyFine is counted as
        // refused.
        for (const Job& job : m_jobs) {
            switch (job.outcome) {
                case Job::Outcome::Converted:
                    ++summary.converted;
                    if (job.clippedSamples > 0)
                        ++summary.clipped;
                    break;
                case Job::Outcome::AlreadyFine:
                    ++summary.alreadyFine;
                    break;
                default:
                    ++summary.refused;
                    break;
            }
        }
        m_ui.ShowReport(kPrepareReportTitle, report(summary));
        m_ui.CloseReport();
        return summary;
    }

    // The new path of every converted source.
    std::unordered_map<std::string, std::string> newPaths() const {
        // Keyed on the source exactly as added, which is what the bank's path entries are compared
        // with.
        std::unordered_map<std::string, std::string> paths;
        for (const Job& job : m_jobs)
            if (job.outcome == Job::Outcome::Converted)
                paths.emplace(job.source, job.target);
        return paths;
    }

    const std::vector<Job>& jobs() const { return m_jobs; }

private:
    // Touches only its own job, so it can run on a worker. Ok stays where it is, Missing is
    // refused, and any other status is marked for conversion.
    static void probe(Job& job) {
        const bank::SampleFileInfo info = bank::ProbeSampleFile(job.source);
        switch (info.status) {
            case bank::SampleFileStatus::Ok:
                job.outcome = Job::Outcome::AlreadyFine;
                break;
            case bank::SampleFileStatus::Missing:
                job.outcome = Job::Outcome::Refused;
                job.reason = "missing file";
                break;
            default:
                job.outcome = Job::Outcome::Convert;
                break;
        }
    }

    // Gives each file to convert its target, refusing those whose target would replace a
    // source file of the set or that another file already takes, and creates the folders.
    void plan(const std::string& common) {
        // Holds every source of the set, including those left alone or refused. Example: with the
        // destination equal to the library folder, "a.flac" would become "a.wav"; if "a.wav" is
        // also a source, it is refused.
        std::unordered_set<std::string> sources;
        sources.reserve(m_jobs.size());
        for (const Job& job : m_jobs) sources.insert(lexicalKey(job.source));
        std::unordered_map<std::string, size_t> taken;
        for (size_t i = 0; i < m_jobs.size(); ++i) {
            Job& job = m_jobs[i];
            if (job.outcome != Job::Outcome::Convert)
                continue;
            const auto refuse = [&](std::string reason) {
                job.outcome = Job::Outcome::Refused;
                job.reason = std::move(reason);
            };
            const std::string name = mirroredName(job.source, common);
            if (name.empty()) {
                refuse("its path leaves the library folder");
                continue;
            }
            job.target = m_dest + "/" + name;
            const std::string key = lexicalKey(job.target);
            std::error_code ec;
            // equivalent also catches one file reached through two spellings; with ec, a target
            // that does not exist yet just gives false.
            if (sources.count(key) != 0 || fs::equivalent(job.target, job.source, ec)) {
                refuse("the converted file would replace the original " + job.target);
                continue;
            }
            // The first job in list order keeps a name: "x.aif" and "x.flac" both mirror to
            // "x.wav", so the second is refused and its reason names the first.
            const auto [at, fresh] = taken.emplace(key, i);
            if (!fresh) {
                refuse("its converted name " + job.target + " is taken by " +
                       m_jobs[at->second].source);
                continue;
            }
            const fs::path folder = fs::path(job.target).parent_path();
            // Folders are created here on one thread, so the workers only write files.
            fs::create_directories(folder, ec);
            if (ec)
                refuse("cannot create the folder " + folder.string() + ": " + ec.message());
        }
    }

    // stop is passed on so a long conversion can end inside a file. Format and clip count are
    // copied whatever the status.
    static void convert(Job& job, const std::atomic<bool>& stop) {
        const ConversionResult r = ConvertToInstrumentWav(job.source, job.target, &stop);
        job.sourceFormat = r.sourceFormat;
        job.clippedSamples = r.clippedSamples;
        switch (r.status) {
            case ConversionStatus::Converted:
                job.outcome = Job::Outcome::Converted;
                break;
            case ConversionStatus::Refused:
                job.outcome = Job::Outcome::Refused;
                job.reason = r.reason;
                break;
            case ConversionStatus::Cancelled:
                job.outcome = Job::Outcome::Cancelled;
                break;
        }
    }

    std::vector<std::string> report(const PrepareSummary& s) const {
        std::vector<std::string> lines;
        lines.push_back("Prepared samples folder: " + m_dest);
        lines.push_back("Converted: " + std::to_string(s.converted) +
                        "   Already in the instrument's form: " + std::to_string(s.alreadyFine) +
                        "   Refused: " + std::to_string(s.refused) +
                        "   Clipped: " + std::to_string(s.clipped));
        // The blank line and heading appear only when some job yields a line; numbering restarts
        // at 1 in each section, in the order of m_jobs.
        const auto section = [&](const char* heading, auto&& select) {
            bool first = true;
            unsigned n = 0;
            for (const Job& job : m_jobs) {
                std::string line = select(job);
                if (line.empty())
                    continue;
                if (first) {
                    lines.emplace_back();
                    lines.emplace_back(heading);
                    first = false;
                }
                lines.push_back(std::to_string(++n) + ". " + line);
            }
        };
        section("Converted files:", [](const Job& j) {
            return j.outcome == Job::Outcome::Converted
                       ? j.source + " (" + j.sourceFormat + ") -> " + j.target
                       : std::string();
        });
        section("Clipped files:", [](const Job& j) {
            // Listed by target, since the converted file holds the clipped samples.
            return j.outcome == Job::Outcome::Converted && j.clippedSamples > 0
                       ? j.target + ": " + std::to_string(j.clippedSamples) + " samples clipped"
                       : std::string();
        });
        section("Refused files:", [](const Job& j) {
            if (j.outcome != Job::Outcome::Refused)
                return std::string();
            std::string line = j.source + ": " + j.reason;
            if (!j.sourceFormat.empty())
                line += " (" + j.sourceFormat + ")";
            return line;
        });
        section("Already in the instrument's form:", [](const Job& j) {
            return j.outcome == Job::Outcome::AlreadyFine ? j.source : std::string();
        });
        return lines;
    }

    std::string m_dest;
    ui::Ui& m_ui;
    std::vector<Job> m_jobs;
    std::unordered_map<std::string, size_t> m_index;
};

// Multisample slots first, then drum samples, skipping the empty-path marker. A path used in
// several slots is visited each time, so callers deduplicate.
template <typename Visit>
void forEachSamplePath(const bank::Bank& bank, Visit&& visit) {
    for (const std::string& path : bank.allMultisamplePaths())
        if (!bank::isEmptyPath(path))
            visit(path);
    for (const std::string& path : bank.drumPaths())
        if (!bank::isEmptyPath(path))
            visit(path);
}

}  // namespace

// Example: "/a/bc/x.wav" and "/a/bd/y.wav" share "/a/b", which is cut back to "/a/".
std::string CommonFolder(std::span<const std::string> paths) {
    if (paths.empty())
        return {};
    // length shrinks to the prefix shared with each path in turn; the first path compared with
    // itself keeps it whole.
    size_t length = paths.front().size();
    for (const std::string& p : paths) {
        const std::string& first = paths.front();
        size_t i = 0;
        const size_t limit = std::min(length, p.size());
        while (i < limit && p[i] == first[i]) ++i;
        length = i;
    }
    const std::string& first = paths.front();
    while (length > 0 && !isSeparator(first[length - 1])) --length;
    return first.substr(0, length);
}

PrepareSummary PrepareBankSamples(editing::Edit& e, const std::string& destDir, ui::Ui& ui) {
    const bank::Bank& bank = e.bank();
    Preparation preparation(destDir, ui);
    forEachSamplePath(bank, [&](const std::string& path) { preparation.add(path); });
    std::vector<std::string> sources;
    sources.reserve(preparation.jobs().size());
    for (const Job& job : preparation.jobs()) sources.push_back(job.source);
    // Computed over the distinct sources, so mirroredName can cut it off the front of each of
    // them.
    const PrepareSummary summary = preparation.run(CommonFolder(sources));
    // Cancelled, unusable destination or nothing converted: e stays untouched.
    if (!summary.ran || summary.converted == 0)
        return summary;
    const auto newPaths = preparation.newPaths();
    // Every slot is compared, so all slots sharing one source are pointed at the same new file;
    // only exact string matches count.
    for (size_t m = 0; m < bank::kMultisampleCount; ++m) {
        const std::span<const std::string> paths = bank.multisamplePaths(m);
        for (size_t k = 0; k < bank::kSlotsPerMultisample; ++k) {
            const auto found = newPaths.find(paths[k]);
            if (found != newPaths.end())
                e.multisamplePath(m, k) = found->second;
        }
    }
    for (size_t d = 0; d < bank::kDrumSampleCount; ++d) {
        const auto found = newPaths.find(bank.drumPath(d));
        if (found != newPaths.end())
            e.drumPath(d) = found->second;
    }
    return summary;
}

PrepareSummary PrepareFiles(const std::vector<std::string>& files, const std::string& destDir,
                            ui::Ui& ui) {
    Preparation preparation(destDir, ui);
    for (const std::string& file : files) preparation.add(file);
    std::vector<std::string> sources;
    for (const Job& job : preparation.jobs()) sources.push_back(job.source);
    return preparation.run(CommonFolder(sources));
}

// Only NoWav and InvalidFormat are counted; probe, by contrast, sends every status other than Ok
// and Missing to conversion.
size_t CountConvertibleSampleFiles(const bank::Bank& bank) {
    std::unordered_set<std::string> seen;
    size_t count = 0;
    forEachSamplePath(bank, [&](const std::string& path) {
        // Deduplicated on the exact string, like Preparation::add.
        if (!seen.insert(path).second)
            return;
        const bank::SampleFileStatus status = bank::ProbeSampleFile(path).status;
        if (status == bank::SampleFileStatus::NoWav ||
            status == bank::SampleFileStatus::InvalidFormat)
            ++count;
    });
    return count;
}

}  // namespace kb::audio
