/*
 * Reads a Revazev 2 bank, which may be split over several volumes, into a Revazev2Bank, and builds
 * the marker sectors that frame such a file. ReadRevazev2Bank creates one Revazev2Reader for each
 * call. read() opens the progress window and the split reader, then readAll walks the file in
 * order: head marker and version, file info, one or two sets, the multisample records and the path
 * lengths. readAudioCheckAndPaths then checks the audio size, skips the audio, and reads the names
 * marker, path text and end marker. Any failure after the version check ends in aborted(), which
 * resets the bank.
 */
#include "files/revazev2_file.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace kb::bank {

namespace {

// Copied over the first 48 bytes of the current format's magic and end sectors to make this
// generation's markers.
constexpr std::string_view kHeadText = "Korvalith Avrel VOXA Revazev2 Bank File KBB     ";
static_assert(kHeadText.size() == 48);
constexpr std::string_view kNamesText = "MultisampleNames";
// Sixteen characters repeated 32 times fill exactly one 512-byte sector, so Revazev2NamesMarker
// leaves no byte unset.
static_assert(kNamesText.size() * 32 == kSectorSize);

constexpr std::string_view kLoadingAborted = "Bank loading is aborted!";

// The markers are the current format's sectors with the generation's own text.
Sector withHeadText(Sector s) {
    std::memcpy(s.data(), kHeadText.data(), kHeadText.size());
    return s;
}

class Revazev2Reader {
public:
    Revazev2Reader(Revazev2Bank& bank, const std::string& path, ui::Ui& ui, uint64_t volumeLimit)
        : m_bank(bank), m_path(path), m_ui(ui), m_volumeLimit(volumeLimit), m_reader(ui) {}

    bool read() {
        m_ui.ProgressOpen('r');
        m_ui.ProgressText("Reading KBB file...");
        // Open and readAll are short-circuited, so readAll runs only on an opened reader; Close
        // runs either way.
        const bool ok = m_reader.Open(m_path, true, kVolumePattern) && readAll();
        m_reader.Close();
        // The success path in readAudioCheckAndPaths closes the window itself and clears
        // m_progressOpen, so it is never closed twice.
        if (m_progressOpen)
            m_ui.ProgressClose();
        return ok;
    }

private:
    bool readAll() {
        Sector head{};
        m_reader.Read(head.data(), head.size());
        const Sector expected = Revazev2HeadMarker(0);
        // Only bytes 0..510 are compared; byte 511 carries the version and is checked on its own
        // below.
        if (!std::equal(expected.begin(), expected.end() - 1, head.begin())) {
            m_ui.Error("Error", "Invalid Avrel VOXA Revazev 2 Sampler Bank!\n\n" + m_path);
            return false;
        }
        unsigned version = head[kSectorSize - 1];
        if (version < kS2FirstVersion || version > kS2LastVersion) {
            m_ui.Error("Error", "Uncown Bank File Version!");
            return false;
        }

        bank_file_info& info = m_bank.fileInfo();
        if (!readExact(info.bytes, sizeof info.bytes))
            return aborted();
        // Runs only after the info bytes are read, because it needs their total size.
        if (!CheckVolumeSizes(m_reader, m_path, info.totalSize(), m_volumeLimit, m_ui))
            return aborted();
        // Only version 1 is questioned; the answer can turn it into 2 or 3, which changes how many
        // sets and which record size are read below.
        if (version == 1)
            version = askForLaterLayout(info.sampleDataStart());
        if (version == 4)
            version = 3;

        // Set 0 exists in every version; a second set follows only from version 2 on, matching
        // kS2DataOffsetV2 = kS2DataOffsetV1 + kS2SetSize.
        if (!readExact(m_bank.setBytes(0).data(), kS2SetSize))
            return aborted();
        if (version >= 2 && !readExact(m_bank.setBytes(1).data(), kS2SetSize))
            return aborted();
        if (!readMultisamples(version))
            return aborted();
        if (!readExact(m_bank.pathLengthBytes().data(), Revazev2Bank::kPathLengthsSize))
            return aborted();
        return readAudioCheckAndPaths();
    }

    // A version-1 file whose records end where a later layout's do was most likely written
    // with that layout; the user decides.
    unsigned askForLaterLayout(uint64_t dataOffset) {
        // Compares the recorded audio start with the later layouts' offsets; any other value keeps
        // version 1 without asking.
        const char* later = dataOffset == kS2DataOffsetV2   ? "2"
                            : dataOffset == kS2DataOffsetV3 ? "3"
                                                            : nullptr;
        if (later == nullptr)
            return 1;
        const std::string v = std::string("version ") + later;
        const bool yes =
            m_ui.AskYesNo("WARNING!",
                          "This bank is marked as version 1!\nBut it is very likely that the "
                          "content is like bank " +
                              v + "!\nDo you want to keep opening it, like " + v + "?");
        // The single digit is turned into its number, so "3" gives 3; declining keeps 1.
        return yes ? static_cast<unsigned>(*later - '0') : 1;
    }

    bool readMultisamples(unsigned version) {
        // From version 3 the records already have the in-memory size; older ones are read in their
        // shorter size and widened one by one.
        if (version >= 3)
            return readExact(m_bank.multisampleBytes().data(), Revazev2Bank::kMultisamplesSize);
        std::vector<uint8_t> old(kS2MultisampleCount * kS2MultisampleV2Size);
        if (!readExact(old.data(), old.size()))
            return false;
        for (size_t m = 0; m < kS2MultisampleCount; ++m) {
            m_bank.multisampleAt(m).widenFrom(
                bytes::recordAt<s2_multisample_V2>(old.data() + m * kS2MultisampleV2Size));
        }
        return true;
    }

    bool readAudioCheckAndPaths() {
        const bank_file_info& info = m_bank.fileInfo();
        uint64_t sum = 0;
        uint64_t largestEnd = 0;
        for (size_t m = 0; m < kS2MultisampleCount; ++m) {
            const s2_multisample_V3& record = m_bank.multisampleAt(m);
            for (size_t key = 0; key < kS2SlotsPerMultisample; ++key) {
                // A slot whose location sector is 0 is empty and adds neither to the size nor to
                // the end.
                const uint32_t sector = location::sector(record.sample(key).locationWord());
                if (sector == 0)
                    continue;
                // With 512-byte sectors, a sample at sector 100 that is 4 sectors long adds 2048
                // bytes to sum and ends at 100 * 512 + 2048 = 53248.
                const uint64_t length = uint64_t{record.sample(key).lengthSectors()} * kSectorSize;
                sum += length;
                largestEnd = std::max(largestEnd, uint64_t{sector} * kSectorSize + length);
            }
        }
        // On a mismatch the user may continue; the reader still seeks to largestEnd, the computed
        // end, not to the recorded size.
        if (sum != info.sampleDataSize()) {
            const std::string offsets =
                "Calculated offset from software is:\n" + std::to_string(largestEnd) + " bytes\n" +
                "Reported offset from \"bank_file_info.sample_data_size\" is:\n" +
                std::to_string(info.sampleDataSize()) + " bytes";
            const std::string mismatch =
                "Calculated audio data size is different from recorded in KBB file!";
            if (!m_ui.AskYesNo("Error", mismatch + "\n\n" + offsets +
                                            "\n\nContinue with size from bank file?")) {
                m_ui.Error("Error", mismatch);
                m_ui.Info("Info:", offsets);
                return aborted();
            }
        }
        // With no sample at all the position is left where the path lengths ended.
        if (largestEnd != 0 && !m_reader.GoToPosition(largestEnd))
            return aborted();

        Sector names{};
        if (!readExact(names.data(), names.size()))
            return aborted();
        if (names != Revazev2NamesMarker()) {
            m_ui.Error("Error",
                       "In position where need to be special sector before file names, not correct "
                       "info!");
            return aborted();
        }

        const uint64_t namesSize = info.namesDataSize();
        const uint64_t position = m_reader.Position();
        // Checking position first keeps TotalSize() - position from wrapping; the names block must
        // end before the total size.
        if (position >= m_reader.TotalSize() || namesSize >= m_reader.TotalSize() - position) {
            m_ui.Error("Error", "Overal bank size is small and no size for path names !");
            return aborted();
        }
        if (!readPaths(static_cast<size_t>(namesSize)))
            return aborted();

        Sector end{};
        // Only 511 bytes are read, because the end marker's byte 511 is not compared.
        if (!readExact(end.data(), kSectorSize - 1))
            return aborted();
        const Sector expected = Revazev2EndMarker();
        if (!std::equal(expected.begin(), expected.end() - 1, end.begin())) {
            m_ui.Error("Error", "Uncown last sector!\n My be bank is not loaded correctly!");
            return aborted();
        }
        m_ui.ProgressClose();
        m_progressOpen = false;
        m_ui.Info("Info", "Bank loading OK!");
        return true;
    }

    // 128 lines per multisample, in multisample order. A block with fewer lines cannot be
    // assigned (the format has no way to tell which multisamples they belong to).
    bool readPaths(size_t namesSize) {
        // Requires exactly namesSize bytes; a short read fails here before any line is split.
        std::string text(namesSize, '\0');
        if (!readExact(text.data(), text.size()))
            return false;
        size_t lineCount = 0;
        const std::vector<std::string_view> lines =
            SplitPathText(text, kS2PathLineCount, lineCount);
        if (lineCount < kS2PathLineCount) {
            m_ui.Error("Error",
                       "Path name count in bank file is not enought for reported bank format !");
            return false;
        }
        size_t next = 0;
        for (size_t m = 0; m < kS2MultisampleCount; ++m) {
            // Lines are handed out in order across multisamples, each taking as many as its path
            // list holds.
            for (std::string& path : m_bank.paths(m)) path.assign(lines[next++]);
            // The percent is taken before each multisample counts as done, so it runs from 0 up to
            // just below 100.
            m_ui.ProgressPercent(static_cast<int>(m * 100 / kS2MultisampleCount));
            m_ui.ProcessEvents();
        }
        return true;
    }

    // The split reader has already shown its own message when it returns fewer bytes.
    bool readExact(void* buffer, size_t length) { return m_reader.Read(buffer, length) == length; }

    // Resetting here keeps the rule that the bank holds either the whole file or its defaults.
    bool aborted() {
        m_ui.Info("Info", kLoadingAborted);
        ResetRevazev2Bank(m_bank);
        return false;
    }

    Revazev2Bank& m_bank;
    // A reference: the path must outlive the reader, which ReadRevazev2Bank guarantees by using a
    // temporary.
    const std::string& m_path;
    ui::Ui& m_ui;
    uint64_t m_volumeLimit;
    MySplitFileReader m_reader;
    // Starts true because read() opens the window before anything else.
    bool m_progressOpen = true;
};

}  // namespace

uint64_t Revazev2DataOffset(unsigned version) {
    // Versions 0 and 1 give the V1 offset, 2 the V2 offset, and anything higher, including 4, the
    // V3 offset.
    return version <= 1 ? kS2DataOffsetV1 : version == 2 ? kS2DataOffsetV2 : kS2DataOffsetV3;
}

// The V1 layout is two sectors, one set, the V2-sized multisample records and kS2SlotCount bytes;
// V2 adds a set and V3 widens each record.
static_assert(kS2DataOffsetV1 == 2 * kSectorSize + kS2SetSize +
                                     kS2MultisampleCount * kS2MultisampleV2Size + kS2SlotCount);
static_assert(kS2DataOffsetV2 == kS2DataOffsetV1 + kS2SetSize);
static_assert(kS2DataOffsetV3 == kS2DataOffsetV2 + kS2MultisampleCount * (kS2MultisampleV3Size -
                                                                          kS2MultisampleV2Size));

Sector Revazev2HeadMarker(uint8_t version) {
    Sector s = withHeadText(MagicSector());
    // The version goes into byte 511, which readAll reads back as the version.
    s[kSectorSize - 1] = version;
    return s;
}

Sector Revazev2EndMarker() {
    return withHeadText(EndSector());
}

Sector Revazev2NamesMarker() {
    Sector s{};
    for (size_t i = 0; i < 32; ++i)
        std::memcpy(s.data() + i * kNamesText.size(), kNamesText.data(), kNamesText.size());
    return s;
}

bool ReadRevazev2Bank(Revazev2Bank& bank, const std::string& path, ui::Ui& ui,
                      uint64_t volumeLimit) {
    // One reader per call, so no state carries over between loads.
    return Revazev2Reader(bank, path, ui, volumeLimit).read();
}

}  // namespace kb::bank
