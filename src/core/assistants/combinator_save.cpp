// Saving the combinator's destination: the multisamples its sounds use are gathered from the
// source bank files, and the sample data are copied from the sources' sectors.
#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "assistants/combinator.h"
#include "files/bank_file.h"
#include "files/file_sectors.h"
#include "files/script_file.h"
#include "files/validation.h"

namespace kb::assistants {

using bank::Bank;

namespace {

// The first copy of the multisample records in a bank file: after the header and six copies of
// the global settings, presets and sounds.
constexpr uint64_t kMultisampleRecordsOffset =
    bank::kHeaderSize + 6 * uint64_t{bank::region(bank::Region::Multisamples).offset -
                                     bank::region(bank::Region::GlobalParameter).offset};
// Pins the offset at compile time, so a change to the header size or region layout is caught here
// rather than by reading wrong records.
static_assert(kMultisampleRecordsOffset == 92174336);

// Sample data are copied through a buffer of 1 MiB, reused across samples.
constexpr size_t kCopyBufferSize = size_t{1} << 20;

// Opens a source bank file for reading its records and samples again, and checks that it is
// still the file that was loaded (its bank_file_info and total size).
bool openSource(bank::MySplitFileReader& reader, const SourceBank& source, size_t slot,
                ui::Ui& ui) {
    // Rejects the file when its total size, or the bank_file_info read from its second sector,
    // differs from what was kept at load. The stored names sector offset and the multisample
    // records read from it are only valid for that exact file.
    const std::string what = "Source bank " + std::to_string(slot + 1) + " (" + source.path() + ")";
    if (!reader.Open(source.path(), true)) {
        ui.Error("Error", what + " can not be opened!");
        return false;
    }
    bank::bank_file_info info{};
    if (reader.TotalSize() != source.fileInfo().totalSize() ||
        !reader.GoToPosition(bank::kSectorSize) ||
        reader.Read(info.bytes, sizeof info.bytes) != sizeof info.bytes ||
        std::memcmp(info.bytes, source.fileInfo().bytes, sizeof info.bytes) != 0) {
        ui.Error("Error", what + " has changed since it was loaded!\nPlease load it again.");
        return false;
    }
    return true;
}

// A multisample of the destination: which source slot and multisample it came from.
struct GatheredMultisample {
    // kFreeOrigin marks a destination multisample number that no sound uses; placeSamples gives
    // all its slots no sample data.
    uint8_t slot = kFreeOrigin;
    uint16_t number = 0;
};

// Sample data read from the source bank files' sectors.
class SourceSamples : public bank::SampleDataSource {
public:
    // Holds references to the source slots and the gathered table, so both must outlive this
    // object, as they do in saveBankFile.
    SourceSamples(const std::array<SourceBank, kSourceSlotCount>& sources,
                  const std::vector<GatheredMultisample>& gathered, ui::Ui& ui)
        : m_sources(sources),
          m_gathered(gathered),
          m_ui(ui),
          m_sourceSectors(bank::kMultisampleSlotCount, 0) {}

    // Lays the destination's sample data out back to back from kFirstSampleSector, in multisample
    // and slot order. Each slot's sector is rewritten while the other bits of its location word
    // are kept. The source sector is recorded first, because the gathered record still carries the
    // source's location. For example, slots of 20 and 8 sectors go to kFirstSampleSector and
    // kFirstSampleSector + 20.
    uint32_t placeSamples(Bank& bank, bank::BankSizeInfo& sizes, ui::Ui& ui) override {
        uint64_t next = bank::kFirstSampleSector;
        uint64_t total = 0;
        for (size_t m = 0; m < bank::kMultisampleCount; ++m) {
            bank::s3_multisample_in_bank_file_V1& record = bank.multisampleAt(m);
            for (size_t k = 0; k < bank::kSlotsPerMultisample; ++k) {
                bank::s3_sample_in_bank_file_V1& slot = record.slot(k);
                const uint32_t word = slot.locationWord();
                const uint32_t kept = word & ~bank::location::kSectorMask;
                m_sourceSectors[m * bank::kSlotsPerMultisample + k] = bank::location::sector(word);
                if (bank::location::sector(word) == 0 || slot.lengthSectors() == 0 ||
                    m_gathered[m].slot == kFreeOrigin) {
                    slot.setLocationWord(kept);
                    slot.setLengthSectors(0);
                    m_sourceSectors[m * bank::kSlotsPerMultisample + k] = 0;
                    continue;
                }
                // Fails with 1 once a slot's end would no longer fit in the sector field of the
                // location word.
                if (next + slot.lengthSectors() > bank::location::kSectorMask) {
                    ui.Error("Bank creation...",
                             "The destination bank holds more sample data "
                             "than a bank file can address!");
                    return 1;
                }
                slot.setLocationWord(kept | static_cast<uint32_t>(next));
                next += slot.lengthSectors();
                total += slot.lengthSectors();
            }
        }
        sizes.sampleDataSize = total * bank::kSectorSize;
        // The names data size depends on the path lines, so it is measured after placing; the
        // total file size follows from both.
        const uint32_t overLong = bank::MeasurePathText(bank, sizes.namesDataSize, ui);
        sizes.totalSize = bank::BankFileSize(sizes.sampleDataSize, sizes.namesDataSize);
        return overLong;
    }

    bool copySample(bool drum, size_t m, size_t k, uint32_t lengthSectors,
                    bank::MySplitFileWriter& out, std::string& error) override {
        // The sector placeSamples recorded for this slot; 0 leaves nothing to copy from.
        const uint32_t sector = drum ? 0 : m_sourceSectors[m * bank::kSlotsPerMultisample + k];
        if (sector == 0) {
            error = "No source for the sample data of multisample " + std::to_string(m) + "!";
            return false;
        }
        const size_t slot = m_gathered[m].slot;
        bank::MySplitFileReader* reader = open(slot);
        if (reader == nullptr) {
            error = "Source bank " + std::to_string(slot + 1) + " can not be read!";
            return false;
        }
        if (!reader->GoToPosition(uint64_t{sector} * bank::kSectorSize)) {
            error = "Can not read the samples of source bank " + std::to_string(slot + 1) + "!";
            return false;
        }
        // Copies in chunks of at most the buffer size. For example, 2500 sectors are 1280000
        // bytes, read as 1048576 and then 231424.
        uint64_t remaining = uint64_t{lengthSectors} * bank::kSectorSize;
        m_buffer.resize(kCopyBufferSize);
        while (remaining != 0) {
            const size_t want = static_cast<size_t>(std::min<uint64_t>(remaining, m_buffer.size()));
            if (reader->Read(m_buffer.data(), want) != want) {
                error = "Can not read the samples of source bank " + std::to_string(slot + 1) + "!";
                return false;
            }
            if (!out.Write(m_buffer.data(), want))
                return true;  // the builder reports the writer's failure
            remaining -= want;
        }
        return true;
    }

private:
    // Opens each source file at most once and keeps it for later samples. A failed open is not
    // kept, so the next sample from that slot tries and reports again.
    bank::MySplitFileReader* open(size_t slot) {
        if (!m_readers[slot]) {
            auto reader = std::make_unique<bank::MySplitFileReader>(m_ui);
            if (!openSource(*reader, m_sources[slot], slot, m_ui))
                return nullptr;
            m_readers[slot] = std::move(reader);
        }
        return m_readers[slot].get();
    }

    const std::array<SourceBank, kSourceSlotCount>& m_sources;
    const std::vector<GatheredMultisample>& m_gathered;
    ui::Ui& m_ui;
    std::vector<uint32_t> m_sourceSectors;  // per destination slot, the sector in its source
    std::array<std::unique_ptr<bank::MySplitFileReader>, kSourceSlotCount> m_readers;
    std::vector<uint8_t> m_buffer;
};

// Reads the multisample records and path lines of `wanted` (source multisample number ->
// destination number, in pairs) from one source bank file into `out`.
bool readMultisamples(const SourceBank& source, size_t slot,
                      const std::vector<std::pair<uint16_t, uint16_t>>& wanted, Bank& out,
                      ui::Ui& ui) {
    // Uses a fresh reader per call; gatherInto calls this once per slot with all that slot's
    // wanted multisamples.
    bank::MySplitFileReader reader(ui);
    if (!openSource(reader, source, slot, ui))
        return false;
    const std::string unreadable =
        "Can not read the multisamples of source bank " + std::to_string(slot + 1) + "!";
    // Each record comes from the file's first copy, at the source number's offset, straight into
    // the destination number's record.
    for (const auto& [from, to] : wanted) {
        bank::s3_multisample_in_bank_file_V1& record = out.multisampleAt(to);
        if (!reader.GoToPosition(kMultisampleRecordsOffset +
                                 uint64_t{from} * bank::kMultisampleSize) ||
            reader.Read(record.bytes, sizeof record.bytes) != sizeof record.bytes) {
            ui.Error("Error", unreadable);
            return false;
        }
    }

    // The names sector must sit at the offset found at load and pass validation. The path text of
    // namesDataSize bytes follows it and must fit in the rest of the file.
    bank::Sector names{};
    const uint64_t namesSize = source.fileInfo().namesDataSize();
    if (!reader.GoToPosition(source.namesSectorOffset()) ||
        reader.Read(names.data(), names.size()) != names.size() ||
        !bank::NamesSectorTextIsValid(names) ||
        namesSize >= reader.TotalSize() - reader.Position()) {
        ui.Error("Error", unreadable);
        return false;
    }
    std::string text(static_cast<size_t>(namesSize), '\0');
    if (reader.Read(text.data(), text.size()) != text.size()) {
        ui.Error("Error", unreadable);
        return false;
    }
    size_t lineCount = 0;
    const std::vector<std::string_view> lines =
        bank::SplitPathText(text, bank::kPathTextLineCount, lineCount);
    if (lineCount != bank::kPathTextLineCount) {
        ui.Error("Error", unreadable);
        return false;
    }
    for (const auto& [from, to] : wanted) {
        const std::span<std::string> paths = out.multisamplePaths(to);
        for (size_t k = 0; k < bank::kSlotsPerMultisample; ++k)
            paths[k].assign(lines[size_t{from} * bank::kSlotsPerMultisample + k]);
    }
    return true;
}

// Copies globals, presets and sounds into out, then renumbers the multisamples of taken sounds
// densely from 1 in order of first use, so each (slot, source multisample) gets one number. For
// example, sound 0 from slot 1 uses 40, and sound 5 from slot 0 uses 40 then 7: they become 1, 2
// and 3.
bool gatherInto(const Combinator& c, Bank& out, std::vector<GatheredMultisample>& gathered,
                ui::Ui& ui) {
    bank::ClearBank(out);
    gathered.assign(bank::kMultisampleCount, GatheredMultisample{});
    // Destination multisample number of each (slot, source multisample); 0 = not used.
    std::vector<uint16_t> numberOf(kSourceSlotCount * bank::kMultisampleCount, 0);
    std::array<std::vector<std::pair<uint16_t, uint16_t>>, kSourceSlotCount> wanted;
    size_t next = 1;  // multisample 0 is never used

    out.globals() = c.globals();
    for (size_t p = 0; p < bank::kPresetCount; ++p) out.presetAt(p) = c.presetAt(p);
    for (size_t d = 0; d < bank::kSoundCount; ++d) {
        bank::blend& sound = out.soundAt(d);
        sound = c.soundAt(d);
        const Origin o = c.soundOrigin(d);
        // Free positions keep their default record as copied.
        if (!o.taken())
            continue;
        for (size_t z = 0; z < bank::kZonesPerSound; ++z) {
            const uint16_t m = sound.zone(z).multisample();
            if (m == 0)
                continue;
            if (m >= bank::kMultisampleCount) {  // names no multisample a bank can hold
                sound.zone(z).setMultisample(0);
                continue;
            }
            uint16_t& number = numberOf[size_t{o.slot} * bank::kMultisampleCount + m];
            if (number == 0) {
                // next reaching kMultisampleCount means no number is left, because 0 is reserved.
                if (next >= bank::kMultisampleCount) {
                    ui.Error("Error",
                             "The destination sounds use more than 9999 multisamples!\n"
                             "Destination bank is NOT saved!");
                    return false;
                }
                number = static_cast<uint16_t>(next++);
                gathered[number] = {o.slot, m};
                wanted[o.slot].emplace_back(m, number);
            }
            sound.zone(z).setMultisample(number);
        }
    }
    for (size_t slot = 0; slot < kSourceSlotCount; ++slot) {
        if (!wanted[slot].empty() && !readMultisamples(c.source(slot), slot, wanted[slot], out, ui))
            return false;
    }
    return true;
}

}  // namespace

// Same gathering as the bank file save; the source mapping is discarded because no samples are
// copied.
bool Combinator::gather(Bank& out, ui::Ui& ui) const {
    std::vector<GatheredMultisample> gathered;
    return gatherInto(*this, out, gathered, ui);
}

// samples gives BuildBankFile the sample locations and data from the sources; gathered must stay
// alive for the whole call.
bool Combinator::saveBankFile(const std::string& path, ui::Ui& ui, uint64_t volumeLimit) const {
    auto out = std::make_unique<Bank>();
    std::vector<GatheredMultisample> gathered;
    if (!gatherInto(*this, *out, gathered, ui))
        return false;
    SourceSamples samples(m_sources, gathered, ui);
    return bank::BuildBankFile(*out, path, ui, samples, volumeLimit);
}

bool Combinator::saveScript(const std::string& path, ui::Ui& ui) const {
    auto out = std::make_unique<Bank>();
    if (!gather(*out, ui))
        return false;
    // The sources' sample locations mean nothing in the destination; the next build places them.
    for (size_t m = 0; m < bank::kMultisampleCount; ++m) {
        for (size_t k = 0; k < bank::kSlotsPerMultisample; ++k) {
            bank::s3_sample_in_bank_file_V1& slot = out->multisampleAt(m).slot(k);
            slot.setLocationWord(slot.locationWord() & ~bank::location::kSectorMask);
            slot.setLengthSectors(0);
        }
    }
    return bank::SaveBankScript(*out, path, ui);
}

}  // namespace kb::assistants
