// Silence trimming: measure and cut the near-silence at the start or end of every WAV file the
// bank's multisamples use, rewriting the files on disk (never the bank).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "ui/ui.h"

namespace kb::bank {
class Bank;
}

namespace kb::audio {

inline constexpr size_t kSilenceThresholdCount = 20;
// Thresholds of the two check reports, in sample values (a value v is silent when -T <= v <= T).
inline constexpr std::array<int, kSilenceThresholdCount> kEndThresholds = {
    0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170, 180, 190};
inline constexpr std::array<int, kSilenceThresholdCount> kStartThresholds = {
    0, 3, 10, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170, 180, 190};
// The end-silence commands offer thresholds 0, 10, ..., 100; the start-silence commands the
// first three entries of kStartThresholds.
inline constexpr size_t kStartCommandCount = 3;
inline constexpr int kMaxFixedStartFrames = 2048;
// Length of the fade-out kept after an end cut: 2 ms at 48 kHz.
inline constexpr size_t kFadeFrames = 96;
// Files shorter than this are never touched.
inline constexpr size_t kMinimumFrames = 1024;

// A file that could not be read or rewritten; it is left as it was.
struct FileFailure {
    std::string path;
    std::string reason;
};

// What one silence operation found or did. Counts are 16-bit values (a stereo frame counts 2)
// and count each file on disk once, however many slots use it.
struct SilenceCounters {
    uint64_t removed = 0;
    uint64_t fade = 0;  // values kept inside a fade-out
    std::array<uint64_t, kSilenceThresholdCount> thresholdRemoved{};
    std::array<uint64_t, kSilenceThresholdCount> thresholdFade{};
    std::vector<FileFailure> failures;  // in list order
};

// The five operations over a path list (the bank's multisample paths in slot order; empty
// entries and the empty-path marker are skipped). Each distinct file is handled once; changed
// files are replaced whole (temporary file, then rename). They show the progress window.
SilenceCounters CheckEndSilence(std::span<const std::string> paths, bool fade, ui::Ui& ui);
SilenceCounters RemoveEndSilence(std::span<const std::string> paths, int threshold, bool fade,
                                 ui::Ui& ui);
SilenceCounters CheckStartSilence(std::span<const std::string> paths, ui::Ui& ui);
// `index` picks kStartThresholds[index], 0 .. kStartCommandCount-1.
SilenceCounters RemoveStartSilence(std::span<const std::string> paths, size_t index, ui::Ui& ui);
// `frames` 1 .. kMaxFixedStartFrames.
SilenceCounters RemoveFixedStart(std::span<const std::string> paths, int frames, ui::Ui& ui);

// The menu commands: confirmations, the operation over every multisample path of `bank`, the
// result box or report, and the report of files that could not be read or rewritten. The
// remove commands return false when a question was declined, the input was refused or a
// file could not be rewritten; the checks return false when a file could not be read.
bool CheckEndSilenceCommand(const bank::Bank& bank, bool fade, ui::Ui& ui);
bool CheckStartSilenceCommand(const bank::Bank& bank, ui::Ui& ui);
bool RemoveEndSilenceCommand(const bank::Bank& bank, int threshold, bool fade, ui::Ui& ui);
bool RemoveStartSilenceCommand(const bank::Bank& bank, size_t index, ui::Ui& ui);
// `askFrameCount` shows the input box (after the two confirmations) and returns its text; the
// desktop returns the default text "0" when the box is cancelled, as the input box does.
bool RemoveFixedStartCommand(const bank::Bank& bank, ui::Ui& ui,
                             const std::function<std::string()>& askFrameCount);

// The input box's text read as a decimal integer; -1 when it is not one.
int ParseFrameCount(const std::string& text);

}  // namespace kb::audio
