// Level analysis and normalization: the loudest value of a set of WAV files and one common gain
// that brings it to -0.5 dB full scale.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ui/ui.h"

namespace kb::bank {
class Bank;
}

namespace kb::audio {

// Status of AnalyseWavFile and ApplyGainToWavFile.
enum : uint8_t {
    kStatusOk = 0,
    kStatusFileNotExist = 1,
    kStatusErrorOpenFile = 2,
    kStatusInvalidWavFileFormat = 3,
    kStatusNoDataChunk = 4,
    kStatusNullSizeWavFile = 5,
    kStatusErrorMemoryStream = 6,
    kStatusInit = 7,
};

// Names of the status codes in the error reports ("UNCOWN ERROR" for others).
const char* AnalysisStatusName(unsigned status);
const char* GainStatusName(unsigned status);

struct WavPeakRecord {
    int16_t maxPositive = 0;
    int16_t minNegative = 0;
    uint32_t maxMagnitude = 0;  // 32768 for -32768
    // Positions in frames from the start of the data; the first occurrence of the extreme wins.
    uint64_t maxPositivePosition = 0;
    uint64_t minNegativePosition = 0;
    uint64_t maxMagnitudePosition = 0;
    uint8_t channels = 0;
    uint8_t status = kStatusInit;
};

struct GroupPeakResult {
    uint32_t maxMagnitude = 0;
    uint64_t position = 0;       // frame of the loudest value in the loudest file
    uint32_t analysedFiles = 0;  // files with status 0, each file on disk counted once
    uint32_t failedFiles = 0;    // files with another status (the error report's count)
    std::string loudestPath;     // the first path in list order that holds the loudest value
};

// 20 log10(x) for x > 0, -96.33 otherwise.
float LevelToDb(float x);
// 10 raised to 0.05 g.
float DbToGain(float gainDb);
// The level of a set: LevelToDb(max magnitude x 2^-15).
float GroupLevelDb(uint32_t maxMagnitude);

// Whether a set at this level is raised: only below -0.5 dB.
bool NormalizeNeeded(float levelDb);

// One 16-bit value times the gain, rounded half away from zero, saturated to 16 bits.
int16_t ApplyGainToValue(int16_t value, float gain);

void AnalyseWavFile(const std::string& path, WavPeakRecord& record);
// Analyses every distinct file of `paths` (empty entries and the empty-path marker skipped)
// under the progress window; with `showErrors` offers the per-file errors in a report.
void AnalyseWavGroup(std::span<const std::string> paths, GroupPeakResult& result, bool showErrors,
                     ui::Ui& ui);
// Multiplies every value of the data chunk by `gain`; the file is replaced whole (temporary
// file, then rename) with its other chunks as they were. Returns a status code.
uint8_t ApplyGainToWavFile(const std::string& path, float gain);
// As ApplyGainToWavFile over every distinct file; returns the number of files that failed.
uint32_t ApplyGainToWavGroup(std::span<const std::string> paths, float gain, bool showErrors,
                             ui::Ui& ui);

// The commands. `paths` is the current multisample's path list or the files picked in the
// dialog. Analysis: the result box. Normalize: analysis, result box, then the normalize step.
// `stopWhenNothingAnalysed` is the multisample command's rule (the group command goes on to
// the normalize step). They return false when a file failed or a question was declined.
bool AnalyseCommand(std::span<const std::string> paths, ui::Ui& ui);
bool NormalizeCommand(std::span<const std::string> paths, bool stopWhenNothingAnalysed, ui::Ui& ui);
// The path list of multisample m of the bank.
std::span<const std::string> MultisamplePathList(const bank::Bank& bank, size_t m);

}  // namespace kb::audio
