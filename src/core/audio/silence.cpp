// Silence trimming: the walk over the bank's WAV files and the five operations' steps.
#include "audio/silence.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <new>

#include "audio/sample_files.h"
#include "bank/bank.h"
#include "bank/bytes.h"
#include "text/format.h"

namespace kb::audio {

namespace {

constexpr size_t kWavHeaderBytes = 44;
constexpr const char* kScanReportTitle = "Report: Scan Report";
constexpr const char* kWarningTitle = "WARNING!!!";
constexpr const char* kResultTitle = "Sample Editor";
// Dashed line of 59 characters under each report heading.
const std::string kReportRule(59, '-');

// CheckEnd and CheckStart only count what would be removed; the other three modes rewrite files.
enum class Mode { CheckEnd, RemoveEnd, CheckStart, RemoveStart, FixedStart };

// The parameters of one walk; each mode reads only the fields marked beside them.
struct Operation {
    Mode mode;
    int threshold = 0;  // RemoveEnd, RemoveStart
    bool fade = false;  // CheckEnd, RemoveEnd
    size_t frames = 0;  // FixedStart
};

// The canonical 44-byte header of a rewritten file.
std::array<uint8_t, kWavHeaderBytes> canonicalHeader(int channels, uint32_t dataSizeBytes) {
    // Plain PCM at 48 kHz, 16-bit: the RIFF size is data + 36 (the header minus its 8-byte RIFF
    // preamble), the byte rate 48000 × 2 × channels gives 96000 or 192000, and block align is 2 ×
    // channels.
    std::array<uint8_t, kWavHeaderBytes> h{};
    uint8_t* p = h.data();
    std::memcpy(p, "RIFF", 4);
    bytes::storeU32(p + 4, dataSizeBytes + 36);
    std::memcpy(p + 8, "WAVEfmt ", 8);
    bytes::storeU32(p + 16, 16);
    bytes::storeU16(p + 20, 1);
    bytes::storeU16(p + 22, static_cast<uint16_t>(channels));
    bytes::storeU32(p + 24, 48000);
    bytes::storeU32(p + 28, channels == 1 ? 96000 : 192000);
    bytes::storeU16(p + 32, static_cast<uint16_t>(2 * channels));
    bytes::storeU16(p + 34, 16);
    std::memcpy(p + 36, "data", 4);
    bytes::storeU32(p + 40, dataSizeBytes);
    return h;
}

// The audio of one file: N frames of C interleaved 16-bit values.
class Frames {
public:
    // Bytes short of a full frame at the end are ignored: 10 bytes of stereo give 2 frames. The
    // buffer is not owned and must outlive the object.
    Frames(uint8_t* data, size_t sizeBytes, int channels)
        : m_data(data),
          m_channels(static_cast<size_t>(channels)),
          m_count(sizeBytes / (2 * m_channels)) {}

    size_t count() const { return m_count; }
    size_t channels() const { return m_channels; }
    // Indexes single values, not frames: channel c of frame f is at f * channels + c.
    int16_t value(size_t index) const {
        return static_cast<int16_t>(bytes::loadU16(m_data + 2 * index));
    }
    void setValue(size_t index, int16_t v) {
        bytes::storeU16(m_data + 2 * index, static_cast<uint16_t>(v));
    }
    // The largest magnitude among the frame's values (32768 for -32768).
    int magnitude(size_t frame) const {
        int m = 0;
        for (size_t c = 0; c < m_channels; ++c) {
            const int v = value(frame * m_channels + c);
            m = std::max(m, v < 0 ? -v : v);
        }
        return m;
    }
    // Silent frames at the end (fromEnd) or the start, at every threshold of an ascending table
    // at once: a frame silent at one threshold is silent at every larger one.
    template <size_t N>
    std::array<size_t, N> silentRuns(const std::array<int, N>& thresholds, bool fromEnd) const {
        // k carries over from one threshold to the next, so the frames are scanned once in all.
        // Thresholds {0, 4} over end magnitudes ..., 9, 3, 0, 0: k reaches 2 at threshold 0, then
        // 3 at threshold 4, stopping at the 9, so runs = {2, 3}.
        std::array<size_t, N> runs{};
        size_t k = 0;
        for (size_t j = 0; j < N; ++j) {
            while (k < m_count && magnitude(fromEnd ? m_count - 1 - k : k) <= thresholds[j]) ++k;
            runs[j] = k;
        }
        return runs;
    }
    size_t silentRun(int threshold, bool fromEnd) const {
        return silentRuns(std::array<int, 1>{threshold}, fromEnd)[0];
    }

private:
    uint8_t* m_data;
    size_t m_channels;
    size_t m_count;
};

// Per-worker sums; merged when the walk ends (sums do not depend on the order of files).
struct WorkerState {
    // Reused from file to file so its capacity stays; it holds only the data chunk of the current
    // file.
    std::vector<uint8_t> buffer;
    SilenceCounters counters;
    std::vector<std::pair<size_t, FileFailure>> failures;  // with the file's list position
};

// The part of the data that stays, in frames, and whether to fade.
struct Cut {
    // The first kept frame and the number kept; rewrite turns both into byte offsets.
    size_t firstFrame = 0;
    size_t frameCount = 0;
};

// Applies one Operation to one file through the worker's buffer and counters; it is built afresh
// for each file and holds only references.
class FileStep {
public:
    FileStep(const Operation& op, WorkerState& state) : m_op(op), m_state(state) {}

    void run(const DistinctFile& file) {
        // Entries that stat found missing are skipped without a failure.
        if (!file.exists)
            return;
        WavDataInfo info;
        std::string detail;
        // Reads the data chunk alone; only open and read failures become reported failures.
        const WavReadStatus status = ReadWavData(file.path, false, m_state.buffer, info, &detail);
        if (status == WavReadStatus::OpenFailed) {
            return fail(file, "Cannot open the file: " + detail);
        }
        if (status == WavReadStatus::ReadFailed) {
            return fail(file, "Cannot read the file: " + detail);
        }
        if (status != WavReadStatus::Ok)
            return;  // missing, not a canonical WAV file or no audio: skipped without a word
        // Files shorter than kMinimumFrames frames are left alone.
        if (info.dataSizeBytes < kMinimumFrames * 2 * static_cast<size_t>(info.channels))
            return;
        Frames frames(m_state.buffer.data(), info.dataSizeBytes, info.channels);
        const size_t c = frames.channels();
        SilenceCounters& counters = m_state.counters;
        // Counts are in 16-bit values, so a stereo frame counts twice: 10 silent stereo frames add
        // 20.
        switch (m_op.mode) {
            case Mode::CheckEnd: {
                const auto runs = frames.silentRuns(kEndThresholds, true);
                for (size_t j = 0; j < kSilenceThresholdCount; ++j) {
                    if (runs[j] == 0)
                        continue;
                    // With fade, a silent tail no longer than kFadeFrames adds nothing, just as
                    // RemoveEnd leaves such a file untouched; a longer tail counts kFadeFrames
                    // frames as fade and the rest as removed.
                    if (!m_op.fade) {
                        counters.thresholdRemoved[j] += runs[j] * c;
                    } else if (runs[j] > kFadeFrames) {
                        counters.thresholdRemoved[j] += (runs[j] - kFadeFrames) * c;
                        counters.thresholdFade[j] += kFadeFrames * c;
                    }
                }
                return;
            }
            case Mode::CheckStart: {
                const auto runs = frames.silentRuns(kStartThresholds, false);
                for (size_t j = 0; j < kSilenceThresholdCount; ++j)
                    counters.thresholdRemoved[j] += runs[j] * c;
                return;
            }
            case Mode::RemoveEnd: {
                const size_t n = frames.count();
                const size_t k = frames.silentRun(m_op.threshold, true);
                // No silence, or with fade too little silence to hold the fade, means no rewrite.
                if (k == 0 || (m_op.fade && k <= kFadeFrames))
                    return;
                if (!m_op.fade)
                    return rewrite(file, info, {0, n - k}, k * c, 0);
                // Scales the buffer in place before writing, from the last value of the loud part
                // into the silent frames that are kept.
                fadeOut(frames, k);
                return rewrite(file, info, {0, n - k + kFadeFrames}, (k - kFadeFrames) * c,
                               kFadeFrames * c);
            }
            case Mode::RemoveStart: {
                const size_t k = frames.silentRun(m_op.threshold, false);
                if (k == 0)
                    return;
                // A file that is silent throughout keeps 0 frames and is rewritten with an empty
                // data chunk.
                return rewrite(file, info, {k, frames.count() - k}, k * c, 0);
            }
            case Mode::FixedStart: {
                // A file exactly this many frames long is rewritten empty; a shorter one is left
                // alone. Removal counts values, so 100 stereo frames add 200.
                if (m_op.frames * c * 2 > info.dataSizeBytes)
                    return;
                return rewrite(file, info, {m_op.frames, frames.count() - m_op.frames},
                               m_op.frames * c, 0);
            }
        }
    }

private:
    // 96 runs of C values from the last value of the last loud frame on (value 0 when every
    // frame is silent); run k is scaled by (96 - k) / 96, truncated toward zero.
    static void fadeOut(Frames& frames, size_t silentFrames) {
        const size_t c = frames.channels();
        const size_t loudFrames = frames.count() - silentFrames;
        // With 2 channels and 1000 loud frames, first is value 1999, the right channel of the last
        // loud frame.
        const size_t first = loudFrames == 0 ? 0 : c * loudFrames - 1;
        for (size_t k = 0; k < kFadeFrames; ++k) {
            // The factor runs from kFadeFrames down to 1, so run 0 is unchanged. With the 96 noted
            // above, 1000 at k = 48 becomes 1000 × 48 / 96 = 500, and -7 at k = 1 becomes -665 /
            // 96 = -6, truncated toward zero.
            const int32_t factor = static_cast<int32_t>(kFadeFrames - k);
            for (size_t v = 0; v < c; ++v) {
                const size_t at = first + k * c + v;
                const int32_t scaled =
                    int32_t{frames.value(at)} * factor / static_cast<int32_t>(kFadeFrames);
                frames.setValue(at, static_cast<int16_t>(scaled));
            }
        }
    }

    void rewrite(const DistinctFile& file, const WavDataInfo& info, Cut keep, uint64_t removed,
                 uint64_t fade) {
        const size_t frameBytes = 2 * static_cast<size_t>(info.channels);
        // The kept bytes become the new data size: 1000 stereo frames give 4000.
        const auto newSize = static_cast<uint32_t>(keep.frameCount * frameBytes);
        const auto header = canonicalHeader(info.channels, newSize);
        // The kept audio is passed as a view at its offset in the buffer, after the fresh header,
        // rather than moved to the buffer's start.
        const std::span<const uint8_t> pieces[] = {
            header, {m_state.buffer.data() + keep.firstFrame * frameBytes, newSize}};
        std::string error;
        // Every canonical name of the file is replaced; the counters change only on success, so a
        // failed file adds nothing to the totals.
        if (!bank::ReplaceFileContents(file.target, pieces, error))
            return fail(file, error);
        m_state.counters.removed += removed;
        m_state.counters.fade += fade;
    }

    void fail(const DistinctFile& file, std::string reason) {
        // The list position lets walk restore list order, whatever order the workers finished in.
        m_state.failures.push_back({file.listIndex, {file.path, std::move(reason)}});
    }

    const Operation& m_op;
    WorkerState& m_state;
};

SilenceCounters walk(std::span<const std::string> paths, const Operation& op, ui::Ui& ui) {
    // Events are pumped before the progress window opens and during the path scan, so a long list
    // keeps the window responsive.
    ui.ProcessEvents();
    ui.ProgressOpen('w');
    ui.ProgressText("Calculating silence...");
    const std::vector<DistinctFile> files =
        DistinctFiles(paths, [&ui](size_t) { ui.ProcessEvents(); });
    // One state per worker number: RunFileJobs gets the same count, so WorkerCount yields the same
    // number and every worker index stays in range.
    std::vector<WorkerState> states(WorkerCount(files.size()));
    RunFileJobs(
        files.size(),
        [&](size_t index, size_t worker) {
            WorkerState& state = states[worker];
            // Only bad_alloc becomes a failure here, since RunFileJobs requires that work not
            // throw.
            try {
                FileStep(op, state).run(files[index]);
            } catch (const std::bad_alloc&) {
                state.failures.push_back(
                    {files[index].listIndex, {files[index].path, "Not enough memory"}});
            }
        },
        [&](size_t done, size_t started) {
            // With no files, the final progress call still passes index 0, which this test keeps
            // from indexing the empty list.
            if (started < files.size())
                ui.ProgressText(files[started].path);
            // The max guards against dividing by zero; 37 of 200 files done shows 18 percent.
            ui.ProgressPercent(static_cast<int>(done * 100 / std::max<size_t>(files.size(), 1)));
            ui.ProcessEvents();
        });
    ui.ProgressClose();

    // Sums do not depend on which thread handled which file, so the per-worker counters simply
    // add.
    SilenceCounters total;
    std::vector<std::pair<size_t, FileFailure>> failures;
    for (WorkerState& s : states) {
        total.removed += s.counters.removed;
        total.fade += s.counters.fade;
        for (size_t j = 0; j < kSilenceThresholdCount; ++j) {
            total.thresholdRemoved[j] += s.counters.thresholdRemoved[j];
            total.thresholdFade[j] += s.counters.thresholdFade[j];
        }
        for (auto& f : s.failures) failures.push_back(std::move(f));
    }
    // Sorting on list position puts the failure report in path-list order rather than completion
    // order.
    std::sort(failures.begin(), failures.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& f : failures) total.failures.push_back(std::move(f.second));
    return total;
}

// The files that could not be read or rewritten, in the error report's form.
bool reportFailures(const SilenceCounters& counters, ui::Ui& ui) {
    // True means nothing failed, so each command's result tells whether every file went through.
    if (counters.failures.empty())
        return true;
    std::vector<std::string> lines;
    lines.push_back("Found " + std::to_string(counters.failures.size()) +
                    " WAV files that could not be read or rewritten; they are unchanged!");
    for (const FileFailure& f : counters.failures) {
        lines.push_back("ERROR: " + f.reason);
        lines.push_back("FILE.: " + f.path);
    }
    ui.ShowReport("Report: ERRORS", lines);
    ui.CloseReport();
    return false;
}

// The second question is asked only after a yes to the first.
bool confirmTwice(ui::Ui& ui, const char* text) {
    return ui.AskYesNo(kWarningTitle, text) &&
           ui.AskYesNo(kWarningTitle, "WARNING!!!\nAre You REALLY Sure to continue?");
}

// Each value is 16 bits, so the byte figure is twice the count: 1500 values read as 1500 samples
// and 3000 bytes.
std::string valuesAndBytes(uint64_t values) {
    return text::FormatGrouped(values) + " samples = " + text::FormatGrouped(2 * values) +
           " bytes.";
}

}  // namespace

SilenceCounters CheckEndSilence(std::span<const std::string> paths, bool fade, ui::Ui& ui) {
    return walk(paths, {Mode::CheckEnd, 0, fade, 0}, ui);
}

SilenceCounters RemoveEndSilence(std::span<const std::string> paths, int threshold, bool fade,
                                 ui::Ui& ui) {
    return walk(paths, {Mode::RemoveEnd, threshold, fade, 0}, ui);
}

SilenceCounters CheckStartSilence(std::span<const std::string> paths, ui::Ui& ui) {
    return walk(paths, {Mode::CheckStart, 0, false, 0}, ui);
}

SilenceCounters RemoveStartSilence(std::span<const std::string> paths, size_t index, ui::Ui& ui) {
    // std::array::at throws std::out_of_range for an index past the start-threshold table.
    return walk(paths, {Mode::RemoveStart, kStartThresholds.at(index), false, 0}, ui);
}

SilenceCounters RemoveFixedStart(std::span<const std::string> paths, int frames, ui::Ui& ui) {
    // A negative count is held at 0 before it reaches the unsigned field.
    return walk(paths, {Mode::FixedStart, 0, false, static_cast<size_t>(std::max(frames, 0))}, ui);
}

bool CheckEndSilenceCommand(const bank::Bank& bank, bool fade, ui::Ui& ui) {
    const SilenceCounters counters = CheckEndSilence(bank.allMultisamplePaths(), fade, ui);
    std::vector<std::string> lines = {"REPORT: Delete empty samples from end of WAV files!",
                                      kReportRule};
    for (size_t j = 0; j < kSilenceThresholdCount; ++j) {
        // The counters hold values; they are doubled here to give bytes.
        lines.push_back(
            "Treshold value:  +/-" + std::to_string(kEndThresholds[j]) +
            "     Removed: " + text::FormatGrouped(2 * counters.thresholdRemoved[j]) + " bytes, " +
            "     In Fades: " + text::FormatGrouped(2 * counters.thresholdFade[j]) + " bytes.");
    }
    ui.ShowReport(kScanReportTitle, lines);
    ui.CloseReport();
    return reportFailures(counters, ui);
}

bool CheckStartSilenceCommand(const bank::Bank& bank, ui::Ui& ui) {
    const SilenceCounters counters = CheckStartSilence(bank.allMultisamplePaths(), ui);
    std::vector<std::string> lines = {"REPORT: Delete empty samples from START of WAV files!",
                                      kReportRule};
    for (size_t j = 0; j < kSilenceThresholdCount; ++j) {
        lines.push_back("Treshold value:  +/-" + std::to_string(kStartThresholds[j]) +
                        "     Removed: " + text::FormatGrouped(2 * counters.thresholdRemoved[j]) +
                        " bytes, ");
    }
    ui.ShowReport(kScanReportTitle, lines);
    ui.CloseReport();
    return reportFailures(counters, ui);
}

bool RemoveEndSilenceCommand(const bank::Bank& bank, int threshold, bool fade, ui::Ui& ui) {
    // The bank's paths are read only after both confirmations; a no to either returns false and
    // touches no file.
    if (!confirmTwice(ui,
                      "WARNING!!!\nThis function try to remove silence from end of EVERY ONE WAV "
                      "file loaded in you multisample list!\nThis will make permanent change in "
                      "you WAV files!\n\nAre You Sure to continue?"))
        return false;
    const SilenceCounters counters =
        RemoveEndSilence(bank.allMultisamplePaths(), threshold, fade, ui);
    ui.Info(kResultTitle, "Null samples: " + valuesAndBytes(counters.removed) + "\n" +
                              "Total samples in fades: " + valuesAndBytes(counters.fade));
    return reportFailures(counters, ui);
}

bool RemoveStartSilenceCommand(const bank::Bank& bank, size_t index, ui::Ui& ui) {
    if (!confirmTwice(ui,
                      "WARNING!!!\nThis function try to remove silence from START of EVERY ONE "
                      "WAV file loaded in you multisample list!\nThis will make permanent change "
                      "in you WAV files!\n\nAre You Sure to continue?"))
        return false;
    const SilenceCounters counters = RemoveStartSilence(bank.allMultisamplePaths(), index, ui);
    ui.Info(kResultTitle, "Removed samples: " + valuesAndBytes(counters.removed) + "\n");
    return reportFailures(counters, ui);
}

bool RemoveFixedStartCommand(const bank::Bank& bank, ui::Ui& ui,
                             const std::function<std::string()>& askFrameCount) {
    if (!confirmTwice(ui,
                      "WARNING!!!\nThis function try to remove FIXED COUNT OF SAMPLES from START "
                      "of EVERY ONE WAV file loaded in you multisample list!\nThis will make "
                      "permanent change in you WAV files!\n\nAre You Sure to continue?"))
        return false;
    // The count is asked for only after both confirmations; the -1 that ParseFrameCount gives for
    // bad text and any other negative number share "Invalid Value!".
    const int n = ParseFrameCount(askFrameCount());
    const char* refusal = n < 0                      ? "Invalid Value!"
                          : n == 0                   ? "No possible to remove 0 samples!"
                          : n > kMaxFixedStartFrames ? "Max samples for remove is 2048!"
                                                     : nullptr;
    if (refusal) {
        ui.Error(refusal, "ERROR");
        return false;
    }
    // A third confirmation names the exact count before any file is rewritten.
    if (!ui.AskYesNo(kWarningTitle, "WARNING!!!\nAre You REALLY Sure to continue with REMOVING " +
                                        std::to_string(n) + " samples?"))
        return false;
    const SilenceCounters counters = RemoveFixedStart(bank.allMultisamplePaths(), n, ui);
    // removed counts values, each stereo frame counting twice, as the message says.
    ui.Info(kResultTitle,
            "Stereo samples are included in calculation like 2 mono samples!\n\nTotally removed "
            "samples:\nRemoved " +
                text::FormatGrouped(counters.removed) + " aligned to MONO samples >> equal to " +
                text::FormatGrouped(2 * counters.removed) + " bytes.\n");
    return reportFailures(counters, ui);
}

// Accepts surrounding whitespace and one leading '+', which std::from_chars would refuse: " +12 "
// gives 12, while "12a", "" and a number beyond int all give -1.
int ParseFrameCount(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    if (begin < end && text[begin] == '+')
        ++begin;
    int value = 0;
    const char* first = text.data() + begin;
    const char* last = text.data() + end;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    // ptr != last rejects trailing characters, and an out-of-range number sets ec.
    if (first == last || ec != std::errc() || ptr != last)
        return -1;
    return value;
}

}  // namespace kb::audio
