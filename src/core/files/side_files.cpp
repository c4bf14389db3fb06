// Parameter side files: encoding and strict decoding of KPP, KSP and the drum info file, and the
// name list text.
#include "files/side_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "files/file_sectors.h"
#include "files/wav.h"

namespace kb::bank {

namespace {

// The highest multisample number a zone may name; 0 is allowed and means no multisample.
constexpr size_t kMaxMultisampleNumber = kMultisampleCount - 1;

std::string zoneReferenceProblem(size_t zone, unsigned number) {
    // The zone number is shown 1-based, so zone index 0 appears as Zone Velo 1.
    return "Zone Velo " + std::to_string(zone + 1) + " refers to multisample " +
           std::to_string(number) + ", outside MS0001..MS9999.";
}

std::string sizeProblem(size_t actual, const char* what, size_t expected) {
    return "The file has " + std::to_string(actual) + " bytes; " + what + " has " +
           std::to_string(expected) + " bytes.";
}

std::string formatLine(const char* format, unsigned number, const std::string& name) {
    char head[16];
    // The 16-byte buffer holds the prefixes used here: p = 7 with "%03u. " gives "007. ", and m =
    // 12 with "MS%04u. " gives "MS0012. ".
    std::snprintf(head, sizeof head, format, number);
    return head + name;
}

}  // namespace

bool BuildKppFile(const Bank& bank, size_t s, KppImage& out, std::string& problem) {
    const blend& sound = bank.soundAt(s);
    // The blend is copied first; on failure `out` keeps it along with the names of the zones
    // before the bad one.
    std::memcpy(out.data(), sound.bytes, kBlendSize);
    for (size_t z = 0; z < kZonesPerSound; ++z) {
        uint8_t* name = out.data() + kKppNamesOffset + z * kKppNameSize;
        const unsigned m = sound.zone(z).multisample();
        if (m == 0) {
            // A zone without a multisample gets the fixed placeholder name, padded with zeros.
            bytes::putPaddedText(name, kKppNameSize, kKppNoMultisampleName, 0);
        } else if (m > kMaxMultisampleNumber) {
            problem = zoneReferenceProblem(z, m);
            return false;
        } else {
            // The multisample's stored name bytes are copied raw, with no trimming or padding.
            std::memcpy(name,
                        bank.multisampleAt(m).bytes + s3_multisample_in_bank_file_V1::kNameOffset,
                        kKppNameSize);
        }
    }
    return true;
}

bool ParseKppFile(std::span<const uint8_t> file, KppContents& out, std::string& problem) {
    if (file.size() != kKppFileSize) {
        problem = sizeProblem(file.size(), "a program parameter file", kKppFileSize);
        return false;
    }
    // `out` is filled as zones are checked, so a failure leaves it partly written.
    std::memcpy(out.sound.data(), file.data(), kBlendSize);
    const blend& sound = bytes::recordAt<blend>(out.sound.data());
    for (size_t z = 0; z < kZonesPerSound; ++z) {
        const unsigned m = sound.zone(z).multisample();
        // Only the upper bound is checked; 0 is accepted, as BuildKppFile writes it.
        if (m > kMaxMultisampleNumber) {
            problem = zoneReferenceProblem(z, m);
            return false;
        }
        // fieldText reads the fixed-width field at the same offset BuildKppFile wrote it to.
        out.storedNames[z] = std::string(
            bytes::fieldText(file.data() + kKppNamesOffset + z * kKppNameSize, kKppNameSize));
    }
    return true;
}

bool ParseKspFile(std::span<const uint8_t> file, std::string& problem) {
    if (file.size() != kKspFileSize) {
        problem = sizeProblem(file.size(), "a system parameter file", kKspFileSize);
        return false;
    }
    // The size is the only thing checked; the content is not looked at.
    return true;
}

bool WriteDrumInfo(const Bank& bank, MySplitFileWriter& out, ui::Ui& ui) {
    const Sector marker = NamesMarkerSector();
    // Order matters: drum tables, names marker, path lines, then end sector, the layout
    // ParseDrumInfo expects.
    if (!out.Write(bank.image() + kDrumTablesOffset, kDrumTablesSize) ||
        !out.Write(marker.data(), marker.size())) {
        return false;
    }
    ui.ProgressText("Saving DRUM Samples Path");
    ui.ProcessEvents();
    const Sector end = EndSector();
    return out.WriteLines(bank.drumPaths()) && out.Write(end.data(), end.size());
}

bool ParseDrumInfo(std::span<const uint8_t> file, DrumInfoContents& out, std::string& problem) {
    // The fixed parts must be present before the marker and end sector offsets below are used.
    if (file.size() < kDrumInfoFixedSize) {
        problem = "The file has " + std::to_string(file.size()) +
                  " bytes; a drum info file has at least " + std::to_string(kDrumInfoFixedSize) +
                  " bytes.";
        return false;
    }
    const Sector marker = NamesMarkerSector();
    if (std::memcmp(file.data() + kDrumTablesSize, marker.data(), kSectorSize) != 0) {
        problem = "The names marker sector after the drum tables is not there.";
        return false;
    }
    const Sector end = EndSector();
    if (std::memcmp(file.data() + file.size() - kSectorSize, end.data(), kSectorSize) != 0) {
        problem = "The file does not end with the end sector.";
        return false;
    }
    const size_t textOffset = kDrumTablesSize + kSectorSize;
    // The path text is whatever lies between the names marker and the final sector.
    const std::string_view text(reinterpret_cast<const char*>(file.data() + textOffset),
                                file.size() - textOffset - kSectorSize);
    size_t lineCount = 0;
    std::vector<std::string_view> lines = SplitPathText(text, kDrumSampleCount, lineCount);
    if (lineCount != kDrumSampleCount) {
        problem = "The drum sample path list has " + std::to_string(lineCount) +
                  " lines instead of " + std::to_string(kDrumSampleCount) + ".";
        return false;
    }
    // Both the tables and the path views point into `file`, which must outlive `out`.
    out.tables = file.subspan(0, kDrumTablesSize);
    out.paths = std::move(lines);
    return true;
}

std::vector<std::string> BuildNameList(const Bank& bank,
                                       const std::function<void(int percent)>& progress) {
    const std::string hyphens(38, '-');
    // Multisample 0 is not listed, so one less than the count is numbered.
    constexpr size_t kItems = kPresetCount + kSoundCount + (kMultisampleCount - 1);
    std::vector<std::string> lines;
    // Adds the two heading lines of each of the three sections and the two blank lines between
    // each pair of sections.
    lines.reserve(kItems + 3 * 2 + 2 * 2);
    size_t done = 0;
    int shown = -1;
    const auto step = [&] {
        ++done;
        const int percent = static_cast<int>(done * 100 / kItems);
        // The callback is called only when the whole percentage changes, so at most about 101
        // times.
        if (progress && percent != shown) {
            shown = percent;
            progress(percent);
        }
    };

    lines.push_back("PRESET Names:");
    lines.push_back(hyphens);
    for (size_t p = 0; p < kPresetCount; ++p) {
        lines.push_back(formatLine("%03u. ", static_cast<unsigned>(p), PresetNameToText(bank, p)));
        step();
    }
    lines.emplace_back();
    lines.emplace_back();
    lines.push_back("SOUND Names:");
    lines.push_back(hyphens);
    for (size_t s = 0; s < kSoundCount; ++s) {
        lines.push_back(formatLine("%03u. ", static_cast<unsigned>(s), SoundNameToText(bank, s)));
        step();
    }
    lines.emplace_back();
    lines.emplace_back();
    lines.push_back("Multisamples:");
    lines.push_back(hyphens);
    // Starts at 1, skipping multisample 0.
    for (size_t m = 1; m < kMultisampleCount; ++m) {
        lines.push_back(
            formatLine("MS%04u. ", static_cast<unsigned>(m), MultisampleNameToText(bank, m)));
        step();
    }
    return lines;
}

bool ReadWholeFile(const std::string& path, uint64_t maxSize, std::vector<uint8_t>& out,
                   std::string& problem) {
    int error = 0;
    const std::unique_ptr<FileInputStream> in = FileInputStream::open(path, error);
    if (!in) {
        problem = std::string("The file cannot be opened (") + std::strerror(error) + ").";
        return false;
    }
    const uint64_t size = in->size();
    // Checked before allocating, so an oversized file never reserves memory.
    if (size > maxSize) {
        problem = "The file is too large (" + std::to_string(size) + " bytes).";
        return false;
    }
    try {
        // resize can throw for a huge size; the failure becomes a message instead.
        out.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        problem = "Not enough memory to read the " + std::to_string(size) + " bytes of the file.";
        return false;
    }
    // One byte more than the size found: a file that grew meanwhile is not taken half-read.
    uint8_t extra = 0;
    // Reading exactly the size found, then expecting a further one-byte read to return 0, rejects
    // a file that got longer after its size was taken.
    if (in->read(out.data(), out.size()) != out.size() || in->read(&extra, 1) != 0 ||
        in->hasError()) {
        problem = "The file cannot be read to its end.";
        return false;
    }
    return true;
}

}  // namespace kb::bank
