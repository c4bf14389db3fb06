/*
 * Checks a bank file already on disk against the bank that a project script describes.
 * FirstBankDifference compares the image regions in kRegions order, except for the three regions
 * derived from other data, then the multisample and drum path lists, and then those derived
 * regions. It turns the first differing offset into words through DescribeImageOffset and the
 * per-record field helpers. CompareBuiltBank validates the project first, so that its sectors and
 * sizes are the ones a build assigns, and copies the built bank's stored path into it. Only when
 * the records agree does it read each placed sample's sectors through SampleComparer and check
 * them against the WAV audio followed by zero padding.
 */
#include "files/bank_compare.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "files/split_file.h"
#include "files/validation.h"
#include "files/wav.h"

namespace kb::bank {

namespace {

// Formats a single size_t into a 64-byte buffer, so `format` must consume exactly one %zu;
// snprintf truncates any longer text.
std::string printf1(const char* format, size_t value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

std::string byteText(size_t offset) { return "byte " + std::to_string(offset); }

// `f` is an offset inside one preset record. The name comes first, and from kUppersOffset on the
// record is a run of blocks of kUpperParametersSize bytes. For example, f = kUppersOffset + 2 *
// kUpperParametersSize gives u = 2 and b = 0, which is reported as "upper 3 sound number".
std::string presetField(size_t f) {
    if (f < preset::kNameSize) return "name";
    if (f >= preset::kUppersOffset) {
        const size_t u = (f - preset::kUppersOffset) / kUpperParametersSize;
        const size_t b = (f - preset::kUppersOffset) % kUpperParametersSize;
        std::string where = "upper " + std::to_string(u + 1) + " ";
        // Every byte of the block before the sound number, plus its two bytes, is named "sound
        // number".
        if (b < upper_parameters::kSoundNumberOffset + 2) return where + "sound number";
        if (b == upper_parameters::kStatusOffset) return where + "status";
        return where + byteText(b);
    }
    return byteText(f);
}

// `f` is an offset inside one sound record. Zones are numbered from 1 and end at zonesEnd; bytes
// past the last zone fall back to a plain byte offset.
std::string soundField(size_t f) {
    if (f < blend::kNameSize) return "name";
    if (f >= blend::kGroupsOffset && f < blend::kGroupsOffset + 4) return "groups";
    if (f == blend::kOscillatorModeOffset) return "oscillator mode";
    const size_t zonesEnd = blend::kZonesOffset + kZonesPerSound * kZoneSize;
    if (f >= blend::kZonesOffset && f < zonesEnd) {
        const size_t z = (f - blend::kZonesOffset) / kZoneSize;
        const size_t b = (f - blend::kZonesOffset) % kZoneSize;
        std::string where = "zone " + std::to_string(z + 1) + " ";
        // The first two bytes of a zone are reported as its multisample.
        if (b < 2) return where + "multisample";
        if (b == blend_zone::kVolumeOffset) return where + "volume";
        if (b == blend_zone::kVelocityLimitOffset) return where + "velocity limit";
        if (b == blend_zone::kTransposeOffset) return where + "transpose";
        return where + byteText(b);
    }
    return byteText(f);
}

// `f` is an offset inside one multisample record. From kSlotsOffset on it is a run of
// kSampleSlotSize-byte slots, and each slot's fields are told apart by the offsets of the next
// field.
std::string multisampleField(size_t f) {
    using M = s3_multisample_in_bank_file_V1;
    using S = s3_sample_in_bank_file_V1;
    if (f < M::kNameSize) return "name";
    if (f >= M::kCommentOffset && f < M::kCommentOffset + M::kCommentSize) return "comment";
    if (f >= M::kSlotsOffset) {
        const size_t k = (f - M::kSlotsOffset) / kSampleSlotSize;
        const size_t b = (f - M::kSlotsOffset) % kSampleSlotSize;
        // Slots are shown zero-based with three digits, unlike uppers and zones, which count from
        // 1.
        std::string where = printf1("slot %03zu ", k);
        if (b < S::kLengthOffset) return where + "location";
        if (b < S::kParametersOffset) return where + "length";
        if (b < S::kParametersOffset + 2) return where + "parameters";
        return where + byteText(b);
    }
    return byteText(f);
}

// Four 8-byte fields and the stored path get names; any other byte of bank_file_info is given by
// its offset.
std::string fileInfoField(size_t f) {
    using I = bank_file_info;
    if (f >= I::kTotalSizeOffset && f < I::kTotalSizeOffset + 8) return "total size";
    if (f >= I::kSampleDataStartOffset && f < I::kSampleDataStartOffset + 8) return "sample data start";
    if (f >= I::kSampleDataSizeOffset && f < I::kSampleDataSizeOffset + 8) return "sample data size";
    if (f >= I::kNamesDataSizeOffset && f < I::kNamesDataSizeOffset + 8) return "names data size";
    if (f >= I::kPathOffset && f < I::kPathOffset + I::kPathSize) return "path";
    return byteText(f);
}

std::string drumSampleField(size_t f) {
    if (f < kDrumNameSize) return "name";
    if (f >= DrumSampleRecord::kLocationOffset && f < DrumSampleRecord::kLengthOffset) return "location";
    if (f >= DrumSampleRecord::kLengthOffset && f < DrumSampleRecord::kLengthOffset + 2) return "length";
    return byteText(f);
}

// Zones take 4 bytes each and are numbered from 1, so f = kZonesOffset + 9 gives (9 / 4) + 1 =
// zone 3.
std::string drumMultisampleField(size_t f) {
    if (f < kDrumNameSize) return "name";
    if (f >= DrumMultisampleRecord::kZonesOffset) {
        return "zone " + std::to_string((f - DrumMultisampleRecord::kZonesOffset) / 4 + 1);
    }
    return byteText(f);
}

std::string drumInstrumentField(size_t f) {
    if (f >= DrumInstrumentRecord::kNameOffset && f < DrumInstrumentRecord::kNameOffset + kDrumNameSize) {
        return "name";
    }
    // Every byte before the name is a parameter byte.
    if (f < DrumInstrumentRecord::kNameOffset) return "parameters " + byteText(f);
    return byteText(f);
}

// Offset of the first byte where a and b differ, or n.
size_t firstMismatch(const uint8_t* a, const uint8_t* b, size_t n) {
    // memcmp rejects equal 4096-byte chunks quickly, and std::mismatch runs only on the chunk that
    // differs. With n = 10000 and a difference at 5000, the second chunk (4096..8191) fails and
    // mismatch returns 904, giving 4096 + 904 = 5000. When n is 0 the function returns 0, which
    // means equal.
    constexpr size_t kChunk = 4096;
    size_t at = 0;
    while (at < n) {
        const size_t len = std::min(kChunk, n - at);
        if (std::memcmp(a + at, b + at, len) != 0) {
            return at + static_cast<size_t>(std::mismatch(a + at, a + at + len, b + at).first - (a + at));
        }
        at += len;
    }
    return n;
}

// The audio of one sample and where the build put it.
struct PlacedSample {
    std::string label;  // "multisample MS0001 slot 048"
    // Points into the built bank's path storage, so the bank must outlive the PlacedSample.
    const std::string* path;
    // First sector of the audio in the bank file; the byte position is sector * kSectorSize.
    uint32_t sector;
    uint32_t lengthSectors;
};

// Streams the audio of placed samples out of the bank file and compares it with their WAV files.
// Two 1 MiB buffers are reused for every sample, and open() must succeed before compare() is
// called.
class SampleComparer {
public:
    SampleComparer(const std::string& bankPath, ui::Ui& ui) : m_reader(ui), m_ui(ui), m_bankPath(bankPath) {}

    bool open() {
        if (m_reader.Open(m_bankPath, true)) return true;
        m_ui.Error("Error", "Cannot open BANK file for reading!\n" + m_bankPath);
        return false;
    }

    // Match, Differs with `difference` set, or Failed after a message.
    CompareResult compare(const PlacedSample& s, std::string& difference) {
        std::unique_ptr<FileInputStream> wav;
        // A WAV file that no longer probes as a sample is reported as a difference, not as Failed,
        // and no Ui message is shown.
        const SampleFileInfo info = ProbeSampleFile(*s.path, &wav);
        if (info.status != SampleFileStatus::Ok) {
            difference = s.label + ": WAV file cannot be read as a sample: " + *s.path;
            return CompareResult::Differs;
        }
        // The whole sector span is compared, including the padding after the audio.
        const uint64_t sectorBytes = uint64_t{s.lengthSectors} * kSectorSize;
        // Rounds up to whole sectors, so a data chunk of 2 * kSectorSize + 1 bytes needs 3
        // sectors.
        const uint64_t expectedSectors = (uint64_t{info.dataSizeBytes} + kSectorSize - 1) / kSectorSize;
        if (expectedSectors != s.lengthSectors) {
            difference = s.label + ": length " + std::to_string(s.lengthSectors) + " sectors, the WAV file needs " +
                         std::to_string(expectedSectors);
            return CompareResult::Differs;
        }
        if (!m_reader.GoToPosition(uint64_t{s.sector} * kSectorSize)) return CompareResult::Failed;
        uint64_t done = 0;
        while (done < sectorBytes) {
            const size_t want = static_cast<size_t>(std::min<uint64_t>(kChunk, sectorBytes - done));
            // A short read from the bank file ends the comparison as Failed.
            if (m_reader.Read(m_bank.data(), want) != want) return CompareResult::Failed;
            // Audio data first, then the zero padding of the last sector.
            const size_t audio = done >= info.dataSizeBytes
                                     ? 0
                                     : static_cast<size_t>(std::min<uint64_t>(want, info.dataSizeBytes - done));
            if (audio != 0 && wav->read(m_wav.data(), audio) != audio) {
                m_ui.Error("Error", "Cannot read WAV file: " + *s.path);
                return CompareResult::Failed;
            }
            // The part of the chunk past the audio is zeroed, so padding bytes in the bank are
            // compared against zero.
            std::fill(m_wav.begin() + static_cast<std::ptrdiff_t>(audio),
                      m_wav.begin() + static_cast<std::ptrdiff_t>(want), uint8_t{0});
            const size_t at = firstMismatch(m_bank.data(), m_wav.data(), want);
            if (at != want) {
                // The byte number is counted from the sample's first sector, not from the start of
                // the file.
                difference = s.label + " byte " + std::to_string(done + at) + " differs from " +
                             (done + at < info.dataSizeBytes ? "the WAV file's audio data: " : "zero padding: ") +
                             *s.path;
                return CompareResult::Differs;
            }
            done += want;
        }
        return CompareResult::Match;
    }

private:
    static constexpr size_t kChunk = size_t{1} << 20;
    MySplitFileReader m_reader;
    ui::Ui& m_ui;
    // Holds a reference, so the caller's string must outlive the comparer.
    const std::string& m_bankPath;
    std::vector<uint8_t> m_bank = std::vector<uint8_t>(kChunk);
    std::vector<uint8_t> m_wav = std::vector<uint8_t>(kChunk);
};

}  // namespace

// Scans kRegions in order and uses the first span that contains `offset`. Record indices come from
// dividing by the record size, and the remainder goes to the field helper. For example, in = 12 *
// kPresetSize + 3 in Presets gives "preset 0012 " + presetField(3). Offsets past every region come
// back as "offset N".
std::string DescribeImageOffset(size_t offset) {
    for (size_t r = 0; r < static_cast<size_t>(Region::Count); ++r) {
        const RegionSpan s = kRegions[r];
        if (offset < s.offset || offset >= s.offset + s.size) continue;
        const size_t in = offset - s.offset;
        switch (static_cast<Region>(r)) {
            case Region::BankFileInfo:
                return "bank_file_info " + fileInfoField(in);
            case Region::GlobalParameter:
                return "global_parameter " + byteText(in);
            case Region::Presets:
                return printf1("preset %04zu ", in / kPresetSize) + presetField(in % kPresetSize);
            case Region::Sounds:
                return printf1("sound %04zu ", in / kBlendSize) + soundField(in % kBlendSize);
            case Region::Multisamples:
                return printf1("multisample MS%04zu ", in / kMultisampleSize) + multisampleField(in % kMultisampleSize);
            case Region::MultisamplePathLengths:
                // One entry per slot, so the index splits into the multisample number and the slot
                // number.
                return printf1("path length of multisample MS%04zu", in / kSlotsPerMultisample) +
                       printf1(" slot %03zu", in % kSlotsPerMultisample);
            case Region::ReservedBlockA:
                return "reserved block A " + byteText(in);
            case Region::ReservedBlockB:
                return "reserved block B " + byteText(in);
            case Region::DrumSamples:
                return printf1("drum sample DS %05zu ", in / kDrumSampleSize) + drumSampleField(in % kDrumSampleSize);
            case Region::DrumMultisamples:
                return printf1("drum multisample DM%04zu ", in / kDrumMultisampleSize) +
                       drumMultisampleField(in % kDrumMultisampleSize);
            case Region::DrumInstruments:
                return printf1("drum instrument DI%04zu ", in / kDrumInstrumentSize) +
                       drumInstrumentField(in % kDrumInstrumentSize);
            case Region::DrumPathLengths:
                // One entry per drum sample, so `in` is the drum sample number itself.
                return printf1("path length of drum sample DS %05zu", in);
            // Count is not a real region; break leaves the switch and the scan goes on.
            case Region::Count:
                break;
        }
    }
    return "offset " + std::to_string(offset);
}

std::optional<std::string> FirstBankDifference(const Bank& built, const Bank& project) {
    // The records first, then the paths, then what follows from the paths (their length tables)
    // and from everything (the sizes in bank_file_info): the first difference named is the cause.
    const auto regionDifference = [&](Region r) -> std::optional<std::string> {
        // Compares the same span of both images and describes the first difference by its absolute
        // image offset.
        const RegionSpan s = region(r);
        const size_t at = firstMismatch(built.image() + s.offset, project.image() + s.offset, s.size);
        if (at == s.size) return std::nullopt;
        return DescribeImageOffset(s.offset + at);
    };
    for (size_t r = 0; r < static_cast<size_t>(Region::Count); ++r) {
        const Region region = static_cast<Region>(r);
        // These three regions are derived from the paths and sizes and are compared last, so a
        // difference in their source is named first.
        if (region == Region::BankFileInfo || region == Region::MultisamplePathLengths ||
            region == Region::DrumPathLengths) {
            continue;
        }
        if (auto d = regionDifference(region)) return d;
    }
    for (size_t i = 0; i < kMultisampleSlotCount; ++i) {
        // `i` flattens m * kSlotsPerMultisample + k, and it is split back the same way for the
        // message.
        if (built.allMultisamplePaths()[i] != project.allMultisamplePaths()[i]) {
            return printf1("path of multisample MS%04zu", i / kSlotsPerMultisample) +
                   printf1(" slot %03zu", i % kSlotsPerMultisample);
        }
    }
    for (size_t d = 0; d < kDrumSampleCount; ++d) {
        if (built.drumPath(d) != project.drumPath(d)) return printf1("path of drum sample DS %05zu", d);
    }
    for (Region r : {Region::MultisamplePathLengths, Region::DrumPathLengths, Region::BankFileInfo}) {
        if (auto d = regionDifference(r)) return d;
    }
    return std::nullopt;
}

// `project` is changed on purpose. ValidateBank assigns its sectors, the computed sizes are
// stored, and the built bank's path is copied in, so that only differences in script content
// remain.
CompareResult CompareBuiltBank(const Bank& built, Bank& project, const std::string& bankPath, ui::Ui& ui,
                               std::string& difference) {
    BankSizeInfo sizes;
    const uint32_t errors = ValidateBank(project, sizes, ui);
    if (errors != 0) {
        ui.Error("Error", "The script's samples are not all valid (" + std::to_string(errors) +
                              " errors): it cannot be compared with a build!");
        return CompareResult::Failed;
    }
    // Without this the bank_file_info region would differ in its size fields even for identical
    // banks.
    project.fileInfo().storeSizes(sizes.totalSize, sizes.sampleDataSize, sizes.namesDataSize);
    // The destination path is not part of the script, so it is taken from the built bank.
    project.fileInfo().setPath(built.fileInfo().path());
    if (std::optional<std::string> d = FirstBankDifference(built, project)) {
        difference = std::move(*d);
        return CompareResult::Differs;
    }

    // Samples are read only after the records match, so the built record's sector and length are
    // also what the project assigns.
    SampleComparer samples(bankPath, ui);
    if (!samples.open()) return CompareResult::Failed;
    std::vector<PlacedSample> placed;
    for (size_t m = 0; m < kMultisampleCount; ++m) {
        for (size_t k = 0; k < kSlotsPerMultisample; ++k) {
            const s3_sample_in_bank_file_V1& slot = built.multisampleAt(m).slot(k);
            // Slots with no path, or never placed (sector 0), have no audio in the file.
            if (isEmptyPath(built.multisamplePath(m, k)) || slot.sector() == 0) continue;
            placed.push_back({printf1("multisample MS%04zu", m) + printf1(" slot %03zu", k), &built.multisamplePath(m, k),
                              slot.sector(), slot.lengthSectors()});
        }
    }
    for (size_t d = 0; d < kDrumSampleCount; ++d) {
        const DrumSampleRecord& r = built.drumSampleAt(d);
        if (isEmptyPath(built.drumPath(d)) || r.sector() == 0) continue;
        placed.push_back({printf1("drum sample DS %05zu", d), &built.drumPath(d), r.sector(), r.lengthSectors()});
    }
    ui.ProgressOpen('r');
    ui.ProgressText("Comparing samples...");
    for (size_t i = 0; i < placed.size(); ++i) {
        const CompareResult r = samples.compare(placed[i], difference);
        // Both Differs and Failed close the progress window before returning; `difference` is set
        // only on Differs.
        if (r != CompareResult::Match) {
            ui.ProgressClose();
            return r;
        }
        // Inside the loop `placed` is not empty, so the division is defined; for example, 3 of 4
        // samples gives 75.
        ui.ProgressPercent(static_cast<int>((i + 1) * 100 / placed.size()));
        ui.ProcessEvents();
    }
    ui.ProgressClose();
    return CompareResult::Match;
}

}  // namespace kb::bank
