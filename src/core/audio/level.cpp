// Level analysis, gain and the normalize step.
#include "audio/level.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <new>

#include "audio/sample_files.h"
#include "bank/bank.h"
#include "bank/bytes.h"

namespace kb::audio {

namespace {

// Maps a 16-bit value onto -1.0 up to just below 1.0: -32768 gives exactly -1.0, 16384 gives 0.5.
constexpr float kFullScaleInverse = 1.0f / 32768.0f;  // 2^-15, exact in single precision
// The level a normalize brings the loudest value to; a group is normalized only when its peak is
// strictly below it.
constexpr float kNormalizeTargetDb = -0.5f;
// Returned by LevelToDb for a level of zero or less, so a silent group still gets a finite dB
// figure.
constexpr float kSilenceDb = -96.33f;
constexpr const char* kCalculationTitle = "Calculation Result:";

// printf-style formatting into a std::string: one vsnprintf call measures the length, a second
// writes the text; a negative length from a formatting error yields an empty string.
std::string format(const char* pattern, ...) {
    va_list args;
    va_start(args, pattern);
    va_list copy;
    va_copy(copy, args);
    // Measured on a copy because a va_list can be walked only once and `args` is still needed for
    // the write.
    const int length = std::vsnprintf(nullptr, 0, pattern, copy);
    va_end(copy);
    std::string out(static_cast<size_t>(std::max(length, 0)), '\0');
    // The extra byte lets vsnprintf put its closing null into the string's own terminator slot, so
    // no character is lost.
    std::vsnprintf(out.data(), out.size() + 1, pattern, args);
    va_end(args);
    return out;
}

// ApplyGainToValue for every 16-bit value, indexed by value + 32768.
using GainTable = std::array<int16_t, 65536>;

// Built once per gain so each sample becomes a table lookup instead of three float products and
// rounding; the 128 KiB table lives on the heap.
std::unique_ptr<GainTable> makeGainTable(float gain) {
    auto table = std::make_unique<GainTable>();
    // An int counter, as an int16_t could never pass 32767 and the loop would not end.
    for (int v = -32768; v <= 32767; ++v)
        (*table)[static_cast<size_t>(v + 32768)] = ApplyGainToValue(static_cast<int16_t>(v), gain);
    return table;
}

// Scans interleaved little-endian 16-bit values for the most negative, most positive and
// largest-magnitude value; strict comparisons keep the first position of a tie, and zero is
// counted as non-negative.
void analyseValues(const uint8_t* data, size_t valueCount, int channels, WavPeakRecord& r) {
    for (size_t i = 0; i < valueCount; ++i) {
        const int v = static_cast<int16_t>(bytes::loadU16(data + 2 * i));
        if (v < 0) {
            if (v < r.minNegative) {
                r.minNegative = static_cast<int16_t>(v);
                r.minNegativePosition = i;
            }
        } else if (v > r.maxPositive) {
            r.maxPositive = static_cast<int16_t>(v);
            r.maxPositivePosition = i;
        }
        // Taken in int and stored unsigned because the magnitude of -32768 is 32768, which no
        // int16_t holds.
        const uint32_t magnitude = static_cast<uint32_t>(v < 0 ? -v : v);
        if (magnitude > r.maxMagnitude) {
            r.maxMagnitude = magnitude;
            r.maxMagnitudePosition = i;
        }
    }
    // Positions were counted in values; for stereo they become frame numbers (value 7 is frame 3).
    // Any other channel count keeps value positions.
    if (channels == 2) {
        r.maxPositivePosition /= 2;
        r.minNegativePosition /= 2;
        r.maxMagnitudePosition /= 2;
    }
    r.channels = static_cast<uint8_t>(channels);
    r.status = kStatusOk;
}

// The record is reset first, so a failed read leaves only its status set and no values from an
// earlier file; the buffer is the caller's and is reused across files.
void analyse(const std::string& path, std::vector<uint8_t>& buffer, WavPeakRecord& record) {
    record = WavPeakRecord{};
    WavDataInfo info;
    const WavReadStatus status = ReadWavData(path, false, buffer, info);
    if (status != WavReadStatus::Ok) {
        record.status = static_cast<uint8_t>(status);
        return;
    }
    analyseValues(buffer.data(), info.dataSizeBytes / 2, info.channels, record);
}

// Reads the whole file, rewrites each sample in place through the table and writes the full
// buffer, header included, to the file's target; a missing file is reported without any read.
uint8_t applyGain(const DistinctFile& file, const GainTable& table, std::vector<uint8_t>& buffer) {
    if (!file.exists)
        return kStatusFileNotExist;
    WavDataInfo info;
    const WavReadStatus status = ReadWavData(file.path, true, buffer, info);
    if (status != WavReadStatus::Ok)
        return static_cast<uint8_t>(status);
    uint8_t* data = buffer.data() + info.dataOffset;
    const size_t values = info.dataSizeBytes / 2;
    for (size_t i = 0; i < values; ++i) {
        const auto v = static_cast<int16_t>(bytes::loadU16(data + 2 * i));
        // The index shifts the signed value into the table's range: -32768 is entry 0, 32767 is
        // entry 65535.
        bytes::storeU16(data + 2 * i, static_cast<uint16_t>(table[static_cast<size_t>(v + 32768)]));
    }
    const std::span<const uint8_t> pieces[] = {buffer};
    std::string error;
    // A file that cannot be written is reported as one that could not be opened for writing.
    return bank::ReplaceFileContents(file.target, pieces, error) ? kStatusOk : kStatusErrorOpenFile;
}

// Runs `step` over the distinct files under the progress window and collects the error lines.
template <typename Step>
uint32_t overGroup(const std::vector<DistinctFile>& files, char kind, const char* progressText,
                   const char* (*statusName)(unsigned), std::vector<uint8_t>& statuses,
                   std::vector<std::string>& errors, ui::Ui& ui, Step step) {
    // Every entry starts as kStatusInit, so a file the step never reaches is reported with that
    // status rather than as OK.
    statuses.assign(files.size(), kStatusInit);
    if (!files.empty()) {
        ui.ProgressOpen(kind);
        ui.ProgressText(progressText);
        // One buffer per worker, so jobs running at once never share memory and each worker reuses
        // its own buffer from file to file.
        std::vector<std::vector<uint8_t>> buffers(WorkerCount(files.size()));
        RunFileJobs(
            files.size(),
            [&](size_t index, size_t worker) {
                // An allocation failure marks only this file as failed; the other files go on.
                try {
                    statuses[index] = step(index, buffers[worker]);
                } catch (const std::bad_alloc&) {
                    statuses[index] = kStatusErrorMemoryStream;
                }
            },
            [&](size_t done, size_t started) {
                // files is not empty here, so the division is safe; `started` names the next file
                // taken up, shown while it is worked on.
                ui.ProgressPercent(static_cast<int>(done * 100 / files.size()));
                if (started < files.size())
                    ui.ProgressDetail(FileNamePart(files[started].path));
                ui.ProcessEvents();
            });
        ui.ProgressClose();
    }
    // Error lines are gathered after all jobs end, so they come in file order, as ERROR/FILE
    // pairs, whatever order the workers finished in.
    uint32_t failed = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        if (statuses[i] == kStatusOk)
            continue;
        errors.push_back(std::string("ERROR: ") + statusName(statuses[i]));
        errors.push_back("FILE.: " + files[i].path);
        ++failed;
    }
    return failed;
}

void offerErrors(uint32_t count, std::vector<std::string>& errors, const char* question,
                 const char* firstLine, ui::Ui& ui) {
    // Nothing is shown without errors or when the user declines; otherwise a summary line is put
    // before the pairs.
    if (count == 0 || !ui.AskYesNo("Info", format(question, count)))
        return;
    errors.insert(errors.begin(), format(firstLine, count));
    ui.ShowReport("Report: ERRORS", errors);
    ui.CloseReport();
}

void showAnalysisResult(const GroupPeakResult& result, ui::Ui& ui) {
    if (result.analysedFiles == 0) {
        ui.Info("Analize Result:", "No analized WAV files !");
        return;
    }
    // The position is cut to its low 32 bits to fit the %u field.
    ui.Info("Analize Result:",
            format("Analized %u WAV files.\n\nLoudest WAV file path:\n\n%s\n\nMax sample value:  "
                   "%d / %fdB\nSample position..:  %u",
                   result.analysedFiles, result.loudestPath.c_str(),
                   static_cast<int>(result.maxMagnitude),
                   static_cast<double>(GroupLevelDb(result.maxMagnitude)),
                   static_cast<unsigned>(result.position & 0xFFFFFFFFu)));
}

// The normalize step after the analysis; false when declined or a file failed.
bool normalizeStep(std::span<const std::string> paths, const GroupPeakResult& result, ui::Ui& ui) {
    // Example: a peak of 16384 is 0.5 of full scale, about -6.02 dB; gainDb is then about 5.52 dB
    // and the gain factor about 1.89.
    const float level = GroupLevelDb(result.maxMagnitude);
    if (!NormalizeNeeded(level)) {
        ui.Info(kCalculationTitle,
                format("No need to execute NORMALIZE to -0.5dB, \nbecouse curent max level alredy "
                       "is %fdB",
                       static_cast<double>(level)));
        // A group already at or above the target counts as success.
        return true;
    }
    const float gainDb = (level - kNormalizeTargetDb) * -1.0f;
    const float gain = DbToGain(gainDb);
    // Two confirmations; declining either one ends the step with false and no file changed.
    if (!ui.AskYesNo(kCalculationTitle,
                     format("Curent max sample level in samples:  %u\nCurent max sample level in "
                            "db:  %fdB\nPossible GAIN to -0.5dB:  +%fdB\nPossible GAIN in "
                            "coefficent:  x%f\n\nContinue with NORMALISE ?",
                            result.maxMagnitude, static_cast<double>(level),
                            static_cast<double>(gainDb), static_cast<double>(gain))) ||
        !ui.AskYesNo("Start NORMALIZE:", "Are You Sure ?"))
        return false;
    // Any file that fails to take the gain makes the step report failure.
    if (ApplyGainToWavGroup(paths, gain, true, ui) != 0)
        return false;
    ui.Info("Normalize procedure report", "Normalize OK!");
    return true;
}

}  // namespace

const char* AnalysisStatusName(unsigned status) {
    static constexpr const char* kNames[] = {"ANALISE_OK",
                                             "ANALISE_FILE_NOT_EXIST",
                                             "ANALISE_ERROR_OPEN_FILE",
                                             "ANALISE_INVALID_WAV_FILE_FORMAT",
                                             "ANALISE_NO_DATA_CHUNK",
                                             "ANALISE_NULL_SIZE_WAV_FILE",
                                             "ANALISE_ERROR_TMEMORY_STREAM",
                                             "ANALISE_INIT_STATUS"};
    // A status indexes its name; any value past the table gets the fallback text.
    return status < std::size(kNames) ? kNames[status] : "UNCOWN ERROR";
}

const char* GainStatusName(unsigned status) {
    static constexpr const char* kNames[] = {"APPLY_GAIN_OK",
                                             "APPLY_GAIN_FILE_NOT_EXIST",
                                             "APPLY_GAIN_ERROR_OPEN_FILE",
                                             "APPLY_GAIN_INVALID_WAV_FILE_FORMAT",
                                             "APPLY_GAIN_NO_DATA_CHUNK",
                                             "APPLY_GAIN_NULL_SIZE_WAV_FILE",
                                             "APPLY_GAIN_ERROR_TMEMORY_STREAM",
                                             "APPLY_GAIN_INIT_STATUS"};
    return status < std::size(kNames) ? kNames[status] : "UNCOWN ERROR";
}

// 20·log10 in double precision: 1.0 gives 0 dB, 0.5 about -6.02 dB.
float LevelToDb(float x) {
    if (x > 0)
        return static_cast<float>(20.0 * std::log10(static_cast<double>(x)));
    return kSilenceDb;
}

// The inverse of LevelToDb: 10^(dB/20), as 0.05 is 1/20; +6 dB gives about 1.995.
float DbToGain(float gainDb) {
    constexpr float kFactor = 0.05f;
    return static_cast<float>(std::pow(10.0, static_cast<double>(kFactor * gainDb)));
}

bool NormalizeNeeded(float levelDb) {
    return levelDb < kNormalizeTargetDb;
}

// 32768 gives 1.0 and so 0 dB; 0 gives kSilenceDb.
float GroupLevelDb(uint32_t maxMagnitude) {
    return LevelToDb(static_cast<float>(maxMagnitude) * kFullScaleInverse);
}

int16_t ApplyGainToValue(int16_t value, float gain) {
    // Three single-precision products, as the level arithmetic defines them; the first and last
    // are exact, so x is the single-precision product value x gain.
    float x = static_cast<float>(value) * kFullScaleInverse;
    x = x * gain;
    x = x * 32768.0f;
    // A NaN gain would make the cast below undefined, so it maps to silence.
    if (std::isnan(x))
        return 0;
    // Clamping before the cast keeps the conversion to int32_t inside range.
    if (x >= 32767.0f)
        return 32767;
    if (x <= -32768.0f)
        return -32768;
    // The cast truncates toward zero, and the remainder then rounds half away from zero: 2.5 gives
    // 3, -2.5 gives -3.
    int32_t i = static_cast<int32_t>(x);
    const float r = x - static_cast<float>(i);
    if (x >= 0) {
        if (r >= 0.5f)
            ++i;
        i = std::min(i, 32767);
    } else {
        if (r <= -0.5f)
            --i;
        i = std::max(i, -32768);
    }
    return static_cast<int16_t>(i);
}

// A standalone analysis with its own buffer; running out of memory yields a reset record with the
// memory status.
void AnalyseWavFile(const std::string& path, WavPeakRecord& record) {
    std::vector<uint8_t> buffer;
    try {
        analyse(path, buffer, record);
    } catch (const std::bad_alloc&) {
        record = WavPeakRecord{};
        record.status = kStatusErrorMemoryStream;
    }
}

void AnalyseWavGroup(std::span<const std::string> paths, GroupPeakResult& result, bool showErrors,
                     ui::Ui& ui) {
    // The result is reset so the totals below start from zero; duplicate paths are analysed once
    // through DistinctFiles.
    result = GroupPeakResult{};
    const std::vector<DistinctFile> files = DistinctFiles(paths);
    std::vector<WavPeakRecord> records(files.size());
    std::vector<uint8_t> statuses;
    std::vector<std::string> errors;
    result.failedFiles =
        overGroup(files, 'l', "Analizing WAV files...", AnalysisStatusName, statuses, errors, ui,
                  [&](size_t index, std::vector<uint8_t>& buffer) {
                      analyse(files[index].path, buffer, records[index]);
                      return records[index].status;
                  });
    // Combined after all jobs, in file order: the strict comparison lets the first of equally loud
    // files win, and a group of silent files leaves loudestPath empty while still counting them as
    // analysed.
    for (size_t i = 0; i < files.size(); ++i) {
        if (records[i].status != kStatusOk)
            continue;
        if (records[i].maxMagnitude > result.maxMagnitude) {
            result.maxMagnitude = records[i].maxMagnitude;
            result.position = records[i].maxMagnitudePosition;
            result.loudestPath = files[i].path;
        }
        ++result.analysedFiles;
    }
    if (showErrors) {
        offerErrors(result.failedFiles, errors,
                    "Found %u errors when analize WAV files!!!\n\nShow errors ?",
                    "Found %u errors when analize WAV files!!!", ui);
    }
}

uint8_t ApplyGainToWavFile(const std::string& path, float gain) {
    const std::string one[] = {path};
    // Goes through DistinctFiles like the group so the file is written to the same target; an
    // empty list means the path names no file.
    std::vector<DistinctFile> files = DistinctFiles(one);
    if (files.empty())
        return kStatusFileNotExist;
    try {
        std::vector<uint8_t> buffer;
        // The table is built inside the try, so its allocation failure also becomes the memory
        // status.
        return applyGain(files.front(), *makeGainTable(gain), buffer);
    } catch (const std::bad_alloc&) {
        return kStatusErrorMemoryStream;
    }
}

uint32_t ApplyGainToWavGroup(std::span<const std::string> paths, float gain, bool showErrors,
                             ui::Ui& ui) {
    const std::vector<DistinctFile> files = DistinctFiles(paths);
    // One table shared read-only by all workers.
    const std::unique_ptr<GainTable> table = makeGainTable(gain);
    std::vector<uint8_t> statuses;
    std::vector<std::string> errors;
    const uint32_t failed =
        overGroup(files, 'w', "Apply GAIN to WAV files...", GainStatusName, statuses, errors, ui,
                  [&](size_t index, std::vector<uint8_t>& buffer) {
                      return applyGain(files[index], *table, buffer);
                  });
    if (showErrors) {
        offerErrors(failed, errors,
                    "Found %u errors when aplly GAIN to WAV files!!!\n\nShow errors ?",
                    "Found %u errors when apply GAIN to WAV files!!!", ui);
    }
    return failed;
}

bool AnalyseCommand(std::span<const std::string> paths, ui::Ui& ui) {
    GroupPeakResult result;
    AnalyseWavGroup(paths, result, true, ui);
    showAnalysisResult(result, ui);
    return result.failedFiles == 0;
}

bool NormalizeCommand(std::span<const std::string> paths, bool stopWhenNothingAnalysed,
                      ui::Ui& ui) {
    GroupPeakResult result;
    AnalyseWavGroup(paths, result, true, ui);
    showAnalysisResult(result, ui);
    // Without this stop, a group with nothing analysed has a peak of 0 and so kSilenceDb, which is
    // below the target, and the step would go on to offer a gain.
    if (stopWhenNothingAnalysed && result.analysedFiles == 0)
        return result.failedFiles == 0;
    // True only when the normalize finished or was not needed and no file failed its analysis.
    return normalizeStep(paths, result, ui) && result.failedFiles == 0;
}

std::span<const std::string> MultisamplePathList(const bank::Bank& bank, size_t m) {
    return bank.multisamplePaths(m);
}

}  // namespace kb::audio
