// ValidateBank and the bank size estimate.
#include "files/validation.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "files/wav.h"
#include "text/format.h"

namespace kb::bank {

namespace {

// The names and end sectors around the path text.
constexpr uint64_t kNamesSectorSize = kSectorSize;
// Together with kNamesSectorSize, this frames the path text in BankFileSize.
constexpr uint64_t kEndSectorSize = kSectorSize;

// A path line's length table entry keeps only 8 bits.
constexpr uint64_t kMaxPathLineBytes = 255;

// One report list with the header line of the record whose lines come next.
class ReportList {
public:
    // Numbers each line with the running count of its kind, as in "3. Missing file: " followed by
    // the path.
    void add(unsigned count, const char* what, const std::string& path) {
        m_lines.push_back(std::to_string(count) + ". " + what + path);
    }
    void header(std::string line) { m_lines.push_back(std::move(line)); }
    std::vector<std::string>& lines() { return m_lines; }

private:
    std::vector<std::string> m_lines;
};

// State shared by every probe of one validation: the counters and lists behind the reports, and
// the sector where the next placed sample goes. That sector starts at kFirstSampleSector and grows
// by each placed length, so samples are laid out back to back in scan order.
struct Scan {
    // Counts files that exist, placed or not; the progress percentage is built on it.
    unsigned tried = 0;
    unsigned missing = 0;
    unsigned invalid = 0;
    unsigned nullSize = 0;
    uint64_t nextSector = kFirstSampleSector;
    uint64_t sectorTotal = 0;
    ReportList invalidList;
    ReportList missingList;
    ReportList nullList;
};

// What became of one sample path.
struct Placement {
    // sector, lengthSectors and stereo carry meaning only when placed is true.
    uint32_t sector = 0;
    uint32_t lengthSectors = 0;
    bool stereo = false;
    bool placed = false;
};

// Header lines of one record: the multisample lines appear once per list, the drum lines
// before every detail line.
struct Headers {
    virtual ~Headers() = default;
    virtual void beforeMissing(ReportList& list) = 0;
    virtual void beforeDetail(ReportList& list, bool isInvalidList) = 0;
};

// Probes `path` and either places the sample or counts and lists why not.
Placement probe(Scan& scan, const std::string& path, uint32_t maxLengthSectors, Headers& headers) {
    // A missing file is listed and returns before tried is counted. The invalid lambda counts and
    // lists a file and returns the still unplaced placement.
    Placement placement;
    const SampleFileInfo info = ProbeSampleFile(path);
    if (info.status == SampleFileStatus::Missing) {
        ++scan.missing;
        headers.beforeMissing(scan.missingList);
        scan.missingList.add(scan.missing, "Missing file: ", path);
        return placement;
    }
    ++scan.tried;
    const auto invalid = [&](const char* what) {
        ++scan.invalid;
        headers.beforeDetail(scan.invalidList, true);
        scan.invalidList.add(scan.invalid, what, path);
        return placement;
    };
    switch (info.status) {
        case SampleFileStatus::Unreadable:
            return invalid("Cannot read file: ");
        case SampleFileStatus::NoWav:
            return invalid("No WAV file: ");
        case SampleFileStatus::InvalidFormat:
            return invalid("Invalid WAV format: ");
        case SampleFileStatus::NullSize:
            ++scan.nullSize;
            headers.beforeDetail(scan.nullList, false);
            scan.nullList.add(scan.nullSize, "Null size WAV file: ", path);
            return placement;
        // Missing was handled above; Ok goes on to placement.
        case SampleFileStatus::Missing:
        case SampleFileStatus::Ok:
            break;
    }
    // With 512-byte sectors, a 1,000,000-byte data chunk needs 1954 sectors (1,000,448 bytes). The
    // sample starts at the current nextSector, which then moves on by 1954.
    const uint64_t sectors = (uint64_t{info.dataSizeBytes} + kSectorSize - 1) / kSectorSize;
    // A length the record cannot hold would silently cut the sample.
    if (sectors > maxLengthSectors)
        return invalid("WAV file too long: ");
    placement.sector = static_cast<uint32_t>(scan.nextSector);
    placement.lengthSectors = static_cast<uint32_t>(sectors);
    placement.stereo = info.channels == 2;
    placement.placed = true;
    scan.nextSector += sectors;
    scan.sectorTotal += sectors;
    return placement;
}

// Location word with bits 0..29 cleared; bits 30 and 31 as they were.
uint32_t clearedLocation(uint32_t word) {
    return word & ~location::kSectorMask;
}

// Clears the sector field and stereo bit, keeps all other bits, then writes the start sector
// (masked to the field) and sets the stereo bit for two-channel files.
uint32_t placedLocation(uint32_t word, const Placement& p) {
    const uint32_t kept = word & ~(location::kSectorMask | location::kStereoBit);
    return kept | (p.sector & location::kSectorMask) | (p.stereo ? location::kStereoBit : 0);
}

class MultisampleHeaders : public Headers {
public:
    MultisampleHeaders(const Bank& bank, size_t m) : m_bank(bank), m_m(m) {}
    void beforeMissing(ReportList& list) override { once(list, m_missingDone); }
    void beforeDetail(ReportList& list, bool isInvalidList) override {
        once(list, isInvalidList ? m_invalidDone : m_nullDone);
    }

private:
    // The header goes in only before the record's first entry in each of the three lists, so a
    // multisample with several bad slots gets one header per list.
    void once(ReportList& list, bool& done) {
        if (done)
            return;
        done = true;
        list.header("Multisample Num: " + std::to_string(m_m) + " - " +
                    MultisampleNameToText(m_bank, m_m));
    }
    const Bank& m_bank;
    size_t m_m;
    bool m_missingDone = false;
    bool m_invalidDone = false;
    bool m_nullDone = false;
};

class DrumHeaders : public Headers {
public:
    DrumHeaders(const Bank& bank, size_t d) : m_bank(bank), m_d(d) {}
    // A drum sample holds a single path, so the header is added before each entry without a
    // once-flag; the two prefixes differ in the case of "Sample".
    void beforeMissing(ReportList& list) override { list.header(line("Drum sample Num: ")); }
    void beforeDetail(ReportList& list, bool) override { list.header(line("Drum Sample Num: ")); }

private:
    std::string line(const char* prefix) const {
        return prefix + std::to_string(m_d) + " - " + DrumSampleNameToText(m_bank, m_d);
    }
    const Bank& m_bank;
    size_t m_d;
};

// Asks whether to show the list; on Yes shows it with `firstLine` on top.
void offerReport(ui::Ui& ui, unsigned count, const std::string& firstLine, const char* question,
                 const char* title, std::vector<std::string>& lines) {
    // Nothing is asked for an empty category. On Yes, the summary line is put at the top of the
    // list before it is shown.
    if (count == 0)
        return;
    if (!ui.AskYesNo("Info", firstLine + "\n\n" + question))
        return;
    lines.insert(lines.begin(), firstLine);
    ui.ShowReport(title, lines);
    ui.CloseReport();
}

}  // namespace

// Resets the location and length of every multisample slot and drum sample, then probes each named
// file. Valid ones are placed one after another from kFirstSampleSector, so the bank records end
// up matching the sizes returned. Reports are offered after the progress window closes. The return
// value adds invalid, missing, null-size and over-long paths.
uint32_t ValidateBank(Bank& bank, BankSizeInfo& sizes, ui::Ui& ui) {
    sizes = BankSizeInfo{};
    Scan scan;
    ui.ProgressOpen('l');
    ui.ProgressText("Calculating...");
    // Missing files never raise scan.tried, so with missing files the bar ends below 100.
    const uint64_t denominator = CountUsedPaths(bank);
    const auto percent = [&] { return static_cast<int>(uint64_t{scan.tried} * 100 / denominator); };

    for (size_t m = 0; m < kMultisampleCount; ++m) {
        s3_multisample_in_bank_file_V1& ms = bank.multisampleAt(m);
        const std::span<const std::string> paths = bank.multisamplePaths(m);
        MultisampleHeaders headers(bank, m);
        for (size_t k = 0; k < kSlotsPerMultisample; ++k) {
            s3_sample_in_bank_file_V1& slot = ms.slot(k);
            // The sector field and length are cleared before the empty-path check, so an empty or
            // unplaced slot ends with sector 0 and length 0 while its flag bits survive.
            const uint32_t word = clearedLocation(slot.locationWord());
            slot.setLocationWord(word);
            slot.setLengthSectors(0);
            if (isEmptyPath(paths[k]))
                continue;
            const Placement p = probe(scan, paths[k], kMaxSlotLengthSectors, headers);
            if (!p.placed)
                continue;
            slot.setLocationWord(placedLocation(word, p));
            // probe already refused lengths above kMaxSlotLengthSectors.
            slot.setLengthSectors(static_cast<uint16_t>(p.lengthSectors));
        }
        // Progress moves once per multisample, not per slot; ProcessEvents lets the interface
        // handle input during a long scan.
        ui.ProgressPercent(percent());
        ui.ProcessEvents();
    }

    for (size_t d = 0; d < kDrumSampleCount; ++d) {
        DrumSampleRecord& rec = bank.drumSampleAt(d);
        const uint32_t word = clearedLocation(rec.locationWord());
        rec.setLocationWord(word);
        rec.setLengthSectors(0);
        const std::string& path = bank.drumPath(d);
        if (!isEmptyPath(path)) {
            DrumHeaders headers(bank, d);
            const Placement p = probe(scan, path, kMaxDrumLengthSectors, headers);
            if (p.placed) {
                rec.setLocationWord(placedLocation(word, p));
                rec.setLengthSectors(static_cast<uint16_t>(p.lengthSectors));
            }
        }
        ui.ProgressPercent(percent());
        ui.ProcessEvents();
    }

    ui.ProgressClose();
    // Only placed samples count toward the data size.
    sizes.sampleDataSize = scan.sectorTotal * kSectorSize;

    offerReport(ui, scan.invalid, "Found " + std::to_string(scan.invalid) + " invalid WAV files!!!",
                "Show invalid files ?", "Report: Invalid Files", scan.invalidList.lines());
    offerReport(ui, scan.missing, "Missing " + std::to_string(scan.missing) + " WAV files!!!",
                "Show missing files ?", "Report: Missing Files", scan.missingList.lines());
    offerReport(ui, scan.nullSize, "Null size WAV files " + std::to_string(scan.nullSize) + " !!!",
                "Show null size files ?", "Report: Null Size WAV Files", scan.nullList.lines());

    uint64_t names = 0;
    // Runs after the reports and also rewrites the path length tables of the bank.
    const uint32_t overLong = MeasurePathText(bank, names, ui);
    sizes.namesDataSize = names;

    sizes.totalSize = BankFileSize(sizes.sampleDataSize, names);
    return scan.invalid + scan.missing + scan.nullSize + overLong;
}

uint32_t MeasurePathText(Bank& bank, uint64_t& namesDataSize, ui::Ui& ui) {
    uint32_t overLong = 0;
    uint64_t names = 0;
    // The table entry keeps only the low 8 bits of the line length: a 300-byte line is stored as
    // 44 and counted in overLong, while all 300 bytes go into names.
    const auto measure = [&](const std::string& path, uint8_t& tableEntry) {
        const uint64_t n = PathLineBytes(path);
        tableEntry = static_cast<uint8_t>(n & 0xFF);
        names += n;
        if (n > kMaxPathLineBytes)
            ++overLong;
    };
    for (size_t m = 0; m < kMultisampleCount; ++m) {
        const std::span<const std::string> paths = bank.multisamplePaths(m);
        for (size_t k = 0; k < kSlotsPerMultisample; ++k)
            measure(paths[k], bank.multisamplePathLength(m, k));
    }
    for (size_t d = 0; d < kDrumSampleCount; ++d) measure(bank.drumPath(d), bank.drumPathLength(d));
    namesDataSize = names;
    if (overLong != 0) {
        ui.Info("Info", "In this bank, have " + std::to_string(overLong) +
                            " path to WAV files with path length > 255 bytes!");
    }

    return overLong;
}

// The parts in file order: the fixed part up to kSampleDataStart, the placed sample data, the
// names marker sector, the path text and the end sector.
uint64_t BankFileSize(uint64_t sampleDataSize, uint64_t namesDataSize) {
    return kSampleDataStart + sampleDataSize + kNamesSectorSize + namesDataSize + kEndSectorSize;
}

std::string EstimateBankSizeText(const BankSizeInfo& sizes) {
    return "Estimated Bank Size is:  " + text::FormatByteSize(sizes.totalSize) + "  /  " +
           text::FormatGrouped(sizes.totalSize) + " bytes" + "\n\n" +
           "Sample Data Size: " + text::FormatGrouped(sizes.sampleDataSize) + " bytes" + "\n" +
           "Path/Names Data Size: " + text::FormatGrouped(sizes.namesDataSize) + " bytes";
}

// Runs the full validation for its figures, so it also rewrites the bank's locations, lengths and
// path length tables and may offer the reports; the returned problem count is dropped.
void EstimateBankSize(Bank& bank, ui::Ui& ui) {
    BankSizeInfo sizes;
    ValidateBank(bank, sizes, ui);
    ui.Info("Sample Editor", EstimateBankSizeText(sizes));
}

}  // namespace kb::bank
