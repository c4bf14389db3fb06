/*
 * Writes and reads bank files. The file is a header, then a fixed part of replicated groups of
 * image regions (kFixedPart), then sample data from kSampleDataStart in the sector order that
 * validation or a SampleDataSource assigned. After the samples come a names sector tied to the
 * header digest, the multisample and drum path lines, and an end sector. buildBankFile places the
 * samples, stores the sizes and path in bank_file_info, checks free space and loads the header
 * key, then BankFileBuilder writes through MySplitFileWriter and aborts the output on any failure.
 * ReadBankFile checks the header, reads the first copy of each group, recomputes the sample data
 * size, jumps past the audio, and then checks the names sector, path lines and end sector.
 */
#include "files/bank_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "files/disk_space.h"
#include "files/file_sectors.h"
#include "files/validation.h"
#include "files/wav.h"

namespace kb::bank {

namespace {

// One group of the fixed part: `size` bytes of the bank image starting at `imageOffset`,
// followed by `zeroTail` zero bytes, stored `copies` times in a row.
struct ReplicatedRegion {
    size_t imageOffset;
    size_t size;
    // Only the multisample path lengths group uses a nonzero tail.
    size_t zeroTail;
    unsigned copies;
};

// Byte count from the start of `first` to the start of `end`, so one group covers every image byte
// between them.
constexpr size_t spanBetween(Region first, Region end) {
    return region(end).offset - region(first).offset;
}

// Zero bytes written after each copy of the multisample path lengths; it also sizes the zero and
// filler arrays that write and skip that tail.
constexpr size_t kPathLengthsFillerSize = 224;

// The fixed part of a bank file after the header, in file order. Regions that follow each
// other in the image and are replicated together are one group.
constexpr ReplicatedRegion kFixedPart[] = {
    {region(Region::GlobalParameter).offset,
     spanBetween(Region::GlobalParameter, Region::Multisamples), 0, 6},
    {region(Region::Multisamples).offset, region(Region::Multisamples).size, 0, 6},
    {region(Region::MultisamplePathLengths).offset, region(Region::MultisamplePathLengths).size,
     kPathLengthsFillerSize, 2},
    {region(Region::ReservedBlockA).offset, region(Region::ReservedBlockA).size, 0, 4},
    {region(Region::ReservedBlockB).offset, region(Region::ReservedBlockB).size, 0, 1},
    {region(Region::DrumSamples).offset, spanBetween(Region::DrumSamples, Region::DrumPathLengths),
     0, 6},
    {region(Region::DrumPathLengths).offset, region(Region::DrumPathLengths).size, 0, 2},
};

// Evaluated at compile time: the header plus every group's copies, each copy being size + zeroTail
// bytes.
constexpr uint64_t fixedPartEnd() {
    uint64_t at = kHeaderSize;
    for (const ReplicatedRegion& r : kFixedPart) at += uint64_t{r.copies} * (r.size + r.zeroTail);
    return at;
}
// Changing a group's size or copy count without changing kBankFixedPartSize stops the build here.
static_assert(fixedPartEnd() == kBankFixedPartSize,
              "the fixed part must end where the sample data start");
static_assert(kBankFixedPartSize == kSampleDataStart);
static_assert(kSampleDataStart == uint64_t{kFirstSampleSector} * kSectorSize);

constexpr std::string_view kCreationTitle = "Bank creation...";
constexpr std::string_view kLoadingAborted = "Bank loading is aborted!";

// Sample data are copied through one buffer of this size, reused for every sample.
constexpr size_t kCopyBufferSize = size_t{4} << 20;

// 256-byte buffer; longer text is truncated by snprintf.
std::string formatUnsigned(const char* pattern, unsigned value) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// One sample as the bank records it, in the order the sample data are stored.
struct RecordedSample {
    // A reference into the bank, so a RecordedSample must not outlive the bank it came from.
    const std::string& path;
    uint32_t locationWord;
    uint32_t lengthSectors;
    uint32_t lengthFieldMask;  // width of the record's length field
};

RecordedSample multisampleSlotSample(const Bank& bank, size_t m, size_t k) {
    const s3_sample_in_bank_file_V1& slot = bank.multisampleAt(m).slot(k);
    // Only the low 16 bits of a WAV file's sector count are compared with a slot's recorded
    // length.
    return {bank.multisamplePath(m, k), slot.locationWord(), slot.lengthSectors(), 0xFFFFu};
}

RecordedSample drumSample(const Bank& bank, size_t d) {
    const DrumSampleRecord& record = bank.drumSampleAt(d);
    // For drum samples the length comparison is masked with kMaxLengthSectors instead.
    return {bank.drumPath(d), record.locationWord(), record.lengthSectors(),
            DrumSampleRecord::kMaxLengthSectors};
}

// Free bytes on the file system that will hold `path`, or nothing when that cannot be learned.
std::optional<uint64_t> freeSpaceBytes(const std::string& path) {
    // Asks about the directory that will hold the file, not the file itself.
    return FreeSpaceBytes(std::filesystem::path(path).parent_path().string());
}

// Writes one bank file. Every failure is reported to the user here; the caller only learns
// whether the chain was completed and renamed into place.
class BankFileBuilder {
public:
    BankFileBuilder(const Bank& bank, const std::string& path, ui::Ui& ui, uint64_t volumeLimit,
                    SampleDataSource* samples)
        : m_bank(bank), m_path(path), m_ui(ui), m_writer(volumeLimit), m_samples(samples) {}

    // On failure the partial output is aborted before the progress window closes, and then the
    // stored message is shown exactly once.
    bool build(const HeaderKey& key, const BankSizeInfo& sizes) {
        m_ui.ProgressOpen('w');
        m_ui.ProgressText("Saving KBB file...");
        const bool ok = writeAll(key, sizes);
        if (!ok)
            m_writer.Abort();
        m_ui.ProgressClose();
        if (!ok)
            m_ui.Error("Error", m_failure);
        return ok;
    }

private:
    bool writeAll(const HeaderKey& key, const BankSizeInfo& sizes) {
        // Percentages count tried samples against the number of used paths.
        m_denominator = CountUsedPaths(m_bank);
        if (!m_writer.Open(m_path, true)) {
            return fail("Can not create bank file " + m_path + "!\n" + m_writer.errorMessage());
        }
        // The header is built from bank_file_info, so the sizes and path must be stored before
        // build() runs; its digest is kept for the names sector.
        const Header header = BuildHeader(m_bank.fileInfo(), key);
        const Digest digest = HeaderDigest(header);
        if (!write(header.data(), header.size()))
            return false;
        if (!writeFixedPart())
            return false;
        if (!writeSampleData(sizes))
            return false;

        // The reader checks this sector against the digest of the header it reads, which ties the
        // tail of the file to the header.
        const Sector names = NamesSector(digest);
        if (!write(names.data(), names.size()))
            return false;
        m_ui.ProgressText("Saving SOLO Multisamples Path");
        if (!m_writer.WriteLines(m_bank.allMultisamplePaths()))
            return writeFailed();
        m_ui.ProgressText("Saving DRUM Samples Path");
        if (!m_writer.WriteLines(m_bank.drumPaths()))
            return writeFailed();
        const Sector end = EndSector();
        if (!write(end.data(), end.size()))
            return false;

        // A final cross-check of everything written against the total that the validation
        // computed.
        if (m_writer.bytesWritten() != sizes.totalSize) {
            return fail("Bank file " + m_path + " came out " +
                        std::to_string(m_writer.bytesWritten()) +
                        " bytes long instead of the computed " + std::to_string(sizes.totalSize) +
                        " bytes!\nBank is NOT created!");
        }
        // Close comes only after the length check, so a file of the wrong length is aborted
        // instead of put in place.
        if (!m_writer.Close())
            return writeFailed();
        return true;
    }

    // Each group writes its image bytes `copies` times back to back, each copy followed by its
    // zero tail; for example, the Multisamples region appears six times in a row.
    bool writeFixedPart() {
        static constexpr std::array<uint8_t, kPathLengthsFillerSize> kZeros{};
        for (const ReplicatedRegion& r : kFixedPart) {
            for (unsigned copy = 0; copy < r.copies; ++copy) {
                if (!write(m_bank.image() + r.imageOffset, r.size))
                    return false;
                if (r.zeroTail != 0 && !write(kZeros.data(), r.zeroTail))
                    return false;
            }
        }
        return true;
    }

    // Multisample slots in order, then the drum samples: the order in which ValidateBank
    // assigned the sectors.
    bool writeSampleData(const BankSizeInfo& sizes) {
        // Allocated once and reused by copyData for every WAV file.
        m_buffer.resize(kCopyBufferSize);
        for (size_t m = 0; m < kMultisampleCount; ++m) {
            for (size_t k = 0; k < kSlotsPerMultisample; ++k) {
                const RecordedSample sample = multisampleSlotSample(m_bank, m, k);
                if (!(m_samples ? copyFromSource(sample, false, m, k) : copySample(sample)))
                    return false;
            }
            // Progress is updated once per multisample, after all of its slots, and once per drum
            // sample.
            updateProgress();
        }
        for (size_t d = 0; d < kDrumSampleCount; ++d) {
            const RecordedSample sample = drumSample(m_bank, d);
            if (!(m_samples ? copyFromSource(sample, true, d, 0) : copySample(sample)))
                return false;
            updateProgress();
        }
        // After every sample, the position must be exactly where the recorded sample data end.
        if (m_writer.bytesWritten() != kSampleDataStart + sizes.sampleDataSize) {
            return fail("The sample data of bank file " + m_path +
                        " do not match the sample records!\n" + "Bank is NOT created!");
        }
        return true;
    }

    void updateProgress() {
        m_ui.ProgressPercent(static_cast<int>(m_tried * 100 / m_denominator));
        m_ui.ProcessEvents();
    }

    // Copies the "data" chunk of one sample, padded with zeros to a whole sector. The file
    // must still be what ValidateBank accepted: the same acceptance, channel count and
    // length, landing at the recorded sector; otherwise every later sample would be shifted
    // away from its recorded sector, so the build stops.
    bool copySample(const RecordedSample& sample) {
        // Slots with no path add nothing to the file.
        if (isEmptyPath(sample.path))
            return true;
        std::unique_ptr<FileInputStream> file;
        const SampleFileInfo info = ProbeSampleFile(sample.path, &file);
        const uint32_t recordedSector = location::sector(sample.locationWord);
        // A missing file is acceptable only when validation did not place it either (sector 0);
        // otherwise it vanished after validation.
        if (info.status == SampleFileStatus::Missing) {
            if (recordedSector == 0)
                return true;
            return changedSince(sample.path);
        }
        // Only files that exist count toward progress.
        ++m_tried;
        m_ui.ProgressText(sample.path);
        // Any other non-Ok status is skipped when unplaced; Unreadable gets its own message, and
        // the rest count as changed.
        if (info.status != SampleFileStatus::Ok) {
            if (recordedSector == 0)
                return true;
            if (info.status == SampleFileStatus::Unreadable)
                return unreadable(sample.path);
            return changedSince(sample.path);
        }
        const uint64_t sectors = (uint64_t{info.dataSizeBytes} + kSectorSize - 1) / kSectorSize;
        const bool stereo = info.channels == 2;
        // Four checks must all hold: the sample was placed, the stereo flag matches, the masked
        // length matches, and the writer stands exactly at the recorded sector. For example,
        // sector 100 needs 100 * kSectorSize bytes already written.
        if (recordedSector == 0 || location::isStereo(sample.locationWord) != stereo ||
            (sectors & sample.lengthFieldMask) != sample.lengthSectors ||
            uint64_t{recordedSector} * kSectorSize != m_writer.bytesWritten()) {
            return changedSince(sample.path);
        }
        if (!copyData(sample.path, *file, info.dataSizeBytes))
            return false;
        // Pads to the next sector boundary; a data size that is an exact multiple of kSectorSize
        // gets no padding.
        const size_t tail = info.dataSizeBytes % kSectorSize;
        if (tail != 0) {
            static constexpr std::array<uint8_t, kSectorSize> kZeros{};
            if (!write(kZeros.data(), kSectorSize - tail))
                return false;
        }
        return true;
    }

    // Copies one placed sample from the sample data source; it must land at its recorded
    // sector and take exactly its recorded length.
    bool copyFromSource(const RecordedSample& sample, bool drum, size_t m, size_t k) {
        const uint32_t recordedSector = location::sector(sample.locationWord);
        // Unplaced samples are skipped without counting toward progress.
        if (recordedSector == 0)
            return true;
        ++m_tried;
        if (uint64_t{recordedSector} * kSectorSize != m_writer.bytesWritten()) {
            return fail("The sample data of bank file " + m_path +
                        " do not match the sample records!\nBank is NOT created!");
        }
        const uint64_t start = m_writer.bytesWritten();
        std::string error;
        // The source writes through m_writer itself, so the writer's failure flag and the byte
        // count are checked afterwards.
        if (!m_samples->copySample(drum, m, k, sample.lengthSectors, m_writer, error))
            return fail(error + "\n\nBank is NOT created!");
        if (m_writer.failed())
            return writeFailed();
        // The source must fill exactly the recorded sectors, padding included.
        if (m_writer.bytesWritten() - start != uint64_t{sample.lengthSectors} * kSectorSize) {
            return fail("The sample data of bank file " + m_path +
                        " do not match the sample records!\nBank is NOT created!");
        }
        return true;
    }

    // Copies `sizeBytes` from `file`, which stands at the first audio byte.
    bool copyData(const std::string& path, FileInputStream& file, uint64_t sizeBytes) {
        // Partial reads simply loop again. A zero-byte read ends the copy: a stream error counts
        // as unreadable, otherwise the file became shorter than when it was probed.
        uint64_t remaining = sizeBytes;
        while (remaining != 0) {
            const size_t want = static_cast<size_t>(std::min<uint64_t>(remaining, m_buffer.size()));
            const size_t got = file.read(m_buffer.data(), want);
            if (got == 0)
                return file.hasError() ? unreadable(path) : changedSince(path);
            if (!write(m_buffer.data(), got))
                return false;
            remaining -= got;
        }
        return true;
    }

    bool write(const void* data, size_t length) {
        // writeFailed runs only when Write fails, and it still makes the result false.
        return m_writer.Write(data, length) || writeFailed();
    }

    bool writeFailed() {
        return fail("Can not write bank file " + m_path + "!\n" + m_writer.errorMessage() +
                    "\n\nBank is NOT created!");
    }
    bool unreadable(const std::string& samplePath) {
        return fail("Can not read WAV file:\n" + samplePath + "\n\nBank is NOT created!");
    }
    bool changedSince(const std::string& samplePath) {
        return fail("WAV file changed while the bank was being created:\n" + samplePath +
                    "\n\nBank is NOT created!");
    }
    // Stores the message for build() to show, and returns false so callers can write `return
    // fail(...)`.
    bool fail(std::string message) {
        m_failure = std::move(message);
        return false;
    }

    const Bank& m_bank;
    const std::string& m_path;
    ui::Ui& m_ui;
    MySplitFileWriter m_writer;
    SampleDataSource* m_samples;  // null: the WAV files the bank names
    std::vector<uint8_t> m_buffer;
    // Starts at 1 and is replaced in writeAll before any progress is shown.
    size_t m_denominator = 1;
    size_t m_tried = 0;
    std::string m_failure;
};

// Reads one bank file into a bank. Every outcome is reported here.
class BankFileReader {
public:
    BankFileReader(Bank& bank, const std::string& path, ui::Ui& ui, uint64_t volumeLimit)
        : m_bank(bank), m_path(path), m_ui(ui), m_volumeLimit(volumeLimit), m_reader(ui) {}

    // The reader is always closed. The progress window is closed here unless the successful path
    // already closed it before its Info message.
    bool read(const HeaderKey& key) {
        m_ui.ProgressOpen('r');
        m_ui.ProgressText("Reading KBB file...");
        const bool ok = m_reader.Open(m_path, true, kVolumePattern) && readAll(key);
        m_reader.Close();
        if (m_progressOpen)
            m_ui.ProgressClose();
        return ok;
    }

private:
    bool readAll(const HeaderKey& key) {
        Header header{};
        m_reader.Read(header.data(), kSectorSize);
        const Sector magic = MagicSector();
        // The last header byte is not part of the magic; it holds the format version that is
        // checked next.
        if (!std::equal(magic.begin(), magic.end() - 1, header.begin())) {
            m_ui.Error("Error", "Invalid Avrel VOXA 3 Sampler Bank!\n\n" + m_path);
            return false;
        }
        if (header[kSectorSize - 1] != kFormatVersion) {
            m_ui.Error("Error", "Uncown Bank File Version!");
            return false;
        }

        bank_file_info& info = m_bank.fileInfo();
        // The second sector is bank_file_info, read straight into the bank so that its sizes can
        // check the volumes.
        if (!readExact(info.bytes, sizeof info.bytes))
            return aborted();
        if (!CheckVolumeSizes(m_reader, m_path, info.totalSize(), m_volumeLimit, m_ui))
            return aborted();

        // The sector just read is put back into the header buffer, so the header check and digest
        // cover all four sectors.
        std::copy_n(info.bytes, kSectorSize, header.begin() + kSectorSize);
        if (!readExact(header.data() + 2 * kSectorSize, 2 * kSectorSize))
            return aborted();
        if (!HeaderIsValid(header, key)) {
            m_ui.Error("ERRORR", "Invalid Bank");
            return false;
        }

        if (!readFixedPart())
            return aborted();
        // The digest of the full header is passed on to check the names sector.
        return readSampleCheckAndPaths(HeaderDigest(header));
    }

    // The first copy of every group is read whole into the image; the other copies are skipped.
    bool readFixedPart() {
        for (const ReplicatedRegion& r : kFixedPart) {
            if (!readExact(m_bank.image() + r.imageOffset, r.size))
                return false;
            if (r.zeroTail != 0) {
                // The filler is read and discarded.
                std::array<uint8_t, kPathLengthsFillerSize> filler;
                if (!readExact(filler.data(), r.zeroTail))
                    return false;
            }
            // Skips the remaining copies; with 6 copies it jumps over 5 * (size + zeroTail) bytes.
            const uint64_t skip = uint64_t{r.copies - 1} * (r.size + r.zeroTail);
            if (skip != 0 && !m_reader.GoToPosition(m_reader.Position() + skip))
                return false;
        }
        return true;
    }

    bool readSampleCheckAndPaths(const Digest& digest) {
        const bank_file_info& info = m_bank.fileInfo();
        uint64_t sum = 0;
        uint64_t largestEnd = 0;
        // Adds each placed sample's length and tracks the end of the highest one; sector 10 with
        // length 4 ends at 14 * kSectorSize.
        const auto account = [&](uint32_t locationWord, uint32_t lengthSectors) {
            const uint32_t sector = location::sector(locationWord);
            if (sector == 0)
                return;
            sum += uint64_t{lengthSectors} * kSectorSize;
            largestEnd = std::max(largestEnd, (uint64_t{sector} + lengthSectors) * kSectorSize);
        };
        for (size_t m = 0; m < kMultisampleCount; ++m) {
            const s3_multisample_in_bank_file_V1& record = m_bank.multisampleAt(m);
            for (size_t k = 0; k < kSlotsPerMultisample; ++k) {
                account(record.slot(k).locationWord(), record.slot(k).lengthSectors());
            }
        }
        for (size_t d = 0; d < kDrumSampleCount; ++d) {
            account(m_bank.drumSampleAt(d).locationWord(), m_bank.drumSampleAt(d).lengthSectors());
        }
        // The recomputed total must equal the size stored in bank_file_info, or the file is
        // rejected.
        if (sum != info.sampleDataSize()) {
            m_ui.Error("Error",
                       "Calculated audio data size is different from recorded in KBB file!");
            m_ui.Info("Info:",
                      "Calculated offset from software is:\n" + std::to_string(largestEnd) +
                          " bytes\n" +
                          "Reported offset from \"bank_file_info.sample_data_size\" is:\n" +
                          std::to_string(info.sampleDataSize()) + " bytes");
            return aborted();
        }
        // The names sector follows the last placed sample. With no placed samples the reader stays
        // where it is, at the end of the fixed part.
        if (largestEnd != 0 && !m_reader.GoToPosition(largestEnd))
            return aborted();

        Sector names{};
        if (!readExact(names.data(), names.size()))
            return aborted();
        if (!NamesSectorDigestMatches(names, digest)) {
            m_ui.Error("ERRORR", "Invalid Bank");
            return false;
        }
        if (!NamesSectorTextIsValid(names)) {
            m_ui.Error(
                "Error",
                "In position where need to be special sector before file names, not correct info!");
            return aborted();
        }

        const uint64_t namesSize = info.namesDataSize();
        const uint64_t position = m_reader.Position();
        // The first test keeps the subtraction from wrapping; the strict comparison leaves room
        // for the end sector after the names.
        if (position >= m_reader.TotalSize() || namesSize >= m_reader.TotalSize() - position) {
            m_ui.Error("Error", "Overal bank size is small and no size for path names !");
            return aborted();
        }
        std::string text(static_cast<size_t>(namesSize), '\0');
        if (!readExact(text.data(), text.size()))
            return aborted();
        // A damaged text of millions of line ends must not grow the list without bound.
        size_t lineCount = 0;
        // Splits the text into at most kPathTextLineCount lines and reports the real count in
        // lineCount.
        const std::vector<std::string_view> lines =
            SplitPathText(text, kPathTextLineCount, lineCount);
        if (lineCount != kPathTextLineCount) {
            m_ui.Error("Error",
                       "Path name count in bank file is not enought for reported bank format !");
            return aborted();
        }
        AssignPathLines(m_bank, lines, m_ui);

        Sector end{};
        // Only kSectorSize - 1 bytes are read and compared; the last byte of the end sector is not
        // checked.
        if (!readExact(end.data(), kSectorSize - 1))
            return aborted();
        const Sector expected = EndSector();
        if (!std::equal(expected.begin(), expected.end() - 1, end.begin())) {
            m_ui.Error("Error", "Uncown last sector!\n My be bank is not loaded correctly!");
            return aborted();
        }
        // The progress window closes before the success message, and the flag stops read() from
        // closing it a second time.
        m_ui.ProgressClose();
        m_progressOpen = false;
        m_ui.Info("Info", "Bank loading OK!");
        return true;
    }

    // The reader has already shown its own message when it returns fewer bytes.
    bool readExact(void* buffer, size_t length) { return m_reader.Read(buffer, length) == length; }

    // Clears the bank, so a partly read bank is not kept after an abort.
    bool aborted() {
        m_ui.Info("Info", kLoadingAborted);
        ClearBank(m_bank);
        return false;
    }

    Bank& m_bank;
    const std::string& m_path;
    ui::Ui& m_ui;
    uint64_t m_volumeLimit;
    MySplitFileReader m_reader;
    bool m_progressOpen = true;
};

}  // namespace

namespace {

// Order matters: samples are placed first, the sizes and path are stored in bank_file_info, which
// the header is built from, then free space and the key are checked before any file is created.
bool buildBankFile(Bank& bank, const std::string& path, ui::Ui& ui, uint64_t volumeLimit,
                   SampleDataSource* samples) {
    BankSizeInfo sizes;
    // A sample data source places the samples itself; otherwise ValidateBank assigns sectors from
    // the WAV files.
    const uint32_t errors = samples ? samples->placeSamples(bank, sizes, ui) : ValidateBank(bank, sizes, ui);
    if (errors != 0) {
        ui.Error(kCreationTitle, formatUnsigned("ERRORR...\nCreation of bank is IMPOSSIBLE!\nFound "
                                                "%u erros!\n\nBank is NOT created!",
                                                errors));
        return false;
    }

    bank_file_info& info = bank.fileInfo();
    info.storeSizes(sizes.totalSize, sizes.sampleDataSize, sizes.namesDataSize);

    if (path.size() > bank_file_info::kMaxPathLength) {
        ui.Error(kCreationTitle,
                 "Bank destination path > 255 chars!\nPlease reduce bank patch size!");
        return false;
    }
    info.setPath(path);

    // When the free space cannot be learned, creation goes ahead.
    if (const std::optional<uint64_t> free = freeSpaceBytes(path);
        free && *free < sizes.totalSize) {
        ui.Error(kCreationTitle, "In path " + path + " no free space for bank creation!");
        return false;
    }

    HeaderKey key;
    if (std::string error; !LoadHeaderKey(key, error)) {
        ui.Error("Error", error);
        return false;
    }
    return BankFileBuilder(bank, path, ui, volumeLimit, samples).build(key, sizes);
}

}  // namespace

// Takes the audio from the WAV files the bank names.
bool BuildBankFile(Bank& bank, const std::string& path, ui::Ui& ui, uint64_t volumeLimit) {
    return buildBankFile(bank, path, ui, volumeLimit, nullptr);
}

// Takes the audio from `samples`, which also places the samples.
bool BuildBankFile(Bank& bank, const std::string& path, ui::Ui& ui, SampleDataSource& samples,
                   uint64_t volumeLimit) {
    return buildBankFile(bank, path, ui, volumeLimit, &samples);
}

// The header key is loaded before the file is opened, because the header check needs it.
bool ReadBankFile(Bank& bank, const std::string& path, ui::Ui& ui, uint64_t volumeLimit) {
    HeaderKey key;
    if (std::string error; !LoadHeaderKey(key, error)) {
        ui.Error("Error", error);
        return false;
    }
    return BankFileReader(bank, path, ui, volumeLimit).read(key);
}

}  // namespace kb::bank
