/*
 * Converts a Revazev 2 bank into the current bank layout, and rewrites the set list inside an
 * existing bank file. Each convertX function first resets its target record to defaults with
 * initialise(). It then copies, reorders, clamps or bit-packs bytes of one old record into it, so
 * any byte it does not write keeps its default. convertAll applies these functions to set A (index
 * 0) of the old bank and carries the multisample path tables over, copying or moving them. The
 * import and "read parameters" commands read the file into a freshly reset old bank before
 * converting. The migration report must be built before the moving conversion empties the paths.
 * updateSetList checks the file, its header and every copy position before it writes any byte,
 * then flushes every volume it opened.
 */
#include "maintenance/revazev2_import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <type_traits>
#include <utility>

#include "bank/bank_summary.h"
#include "files/file_sectors.h"
#include "files/revazev2_file.h"

namespace kb::bank {

namespace {

// Holds only while one copy of the global record is followed by all presets and all sounds. Any
// change to those sizes stops the build instead of sending the set-list writes to the wrong
// offsets.
static_assert(kSetListCopyStride ==
              kGlobalParameterSize + kPresetCount * kPresetSize + kSoundCount * kBlendSize);
// The first copy starts in the global record that follows the header, at the set list's offset
// within that record.
static_assert(kFirstSetListCopy == kHeaderSize + global_parameter::kSetListOffset);

// Source byte `n` masked to a field of `width` bits and moved to bit `lo`.
constexpr uint8_t field(uint8_t source, unsigned lo, unsigned width) {
    // Bits of `source` above `width` are dropped before the shift. For example, field(0x0B, 1, 3)
    // masks to 0b011 = 3 and shifts it to 6.
    return static_cast<uint8_t>((source & ((1u << width) - 1)) << lo);
}

// The target has three 200-byte columns at 512, 712 and 912. All three and every entry are reset
// before the copy, so target entries past the source's count end as 0, 0, 128 and kSetListNone
// rather than keeping what the target held. This matters for edit.globals(), whose record is
// otherwise left alone.
void convertSetList(global_parameter& target, const s2_global_parameter& source) {
    uint8_t* d = target.bytes;
    const uint8_t* s = source.bytes;
    constexpr size_t kColumn = 200;
    std::memset(d + 512, 0, 2 * kColumn);
    std::memset(d + 912, 128, kColumn);
    for (size_t i = 0; i < global_parameter::kSetListEntryCount; ++i) {
        target.setSetListEntry(i, global_parameter::kSetListNone);
    }
    std::memset(d + 1512, 0, 24);
    for (size_t i = 0; i < s2_global_parameter::kSetListEntryCount; ++i) {
        d[512 + i] = s[s2_global_parameter::kSetListColumnOffsets[0] + i];
        d[712 + i] = s[s2_global_parameter::kSetListColumnOffsets[1] + i];
        d[912 + i] = s[s2_global_parameter::kSetListColumnOffsets[2] + i];
        target.setSetListEntry(i, source.setListEntry(i));
    }
}

// Bytes are not copied in order: source bytes 3/2 swap places and 12..15 land reversed in 4..7.
// d[32] is capped at 125 and d[33] raised to at least 12. As a worked flag value, a default flags
// word of 0x3000000F with s[8] = 1 and s[24] = 0 gives 0x30000000 | 1 | 0x4 | 0x8 = 0x3000000D.
void convertUpper(upper_parameters& target, const s2_upper_parameters& source) {
    uint8_t* d = target.bytes;
    const uint8_t* s = source.bytes;
    target.initialise();
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[3];
    d[3] = s[2];
    d[4] = s[14];
    d[5] = s[15];
    d[6] = s[13];
    d[7] = s[12];
    d[28] = 3;
    d[29] = 200;
    d[30] = 42;
    d[31] = s[6];
    d[32] = std::min<uint8_t>(s[7], 125);
    d[33] = std::max<uint8_t>(s[11], 12);
    d[34] = 0;
    d[35] = 0;
    d[36] = 128;
    d[37] = 0;
    d[38] = s[4];
    d[39] = s[5];
    d[40] = 1;
    d[41] = s[25];
    std::memcpy(d + 42, s + 28, 2);
    std::memcpy(d + 44, s + 32, 2);
    std::memcpy(d + 46, s + 34, 2);
    d[48] = s[26];
    d[49] = s[27];
    d[50] = s[30];
    d[51] = s[31];
    std::memset(d + 52, 0, 8);
    // Bits 0 and 1 from the two switches, bits 2 and 3 set, bits 28-31 as the default has them.
    const uint32_t kept = bytes::loadU32(d + upper_parameters::kFlagsOffset) & 0xF0000000u;
    const uint32_t flags = kept | (s[8] & 1u) | ((s[24] & 1u) << 1) | 0x4u | 0x8u;
    bytes::storeU32(d + upper_parameters::kFlagsOffset, flags);
}

// The name comes first. The two uppers are converted last, each through convertUpper over its own
// part of the record.
void convertPreset(preset& target, const s2_preset& source) {
    uint8_t* d = target.bytes;
    const uint8_t* s = source.bytes;
    // The defaults also give the five 36-byte blocks, bytes 352-511 and uppers 3-8.
    target.initialise();
    std::memcpy(d, s, s2_preset::kNameSize);

    // Terca block (512..527).
    d[32] = s[512];
    d[33] = s[513];
    // Bit 0 of s[514] goes to bit 0, and bits 3..5 of s[515] go to bits 1..3. For example, s[514]
    // = 0x01 and s[515] = 0x28 give 1 | (5 << 1) = 0x0B.
    d[34] = static_cast<uint8_t>(field(s[514], 0, 1) | field(s[515] >> 3, 1, 3));
    d[35] = 0;
    std::memset(d + 36, 0, 32);
    // This follows the memset of 36..67, so the single-bit bytes at 37, 45, 53 and 61 survive.
    // Byte 37 holds the inverse of bit 1 of s[514].
    d[37] = (s[514] & 0x02) == 0 ? 1 : 0;
    d[45] = static_cast<uint8_t>(s[514] >> 5);
    d[53] = (s[514] >> 3) & 1;
    d[61] = (s[515] >> 6) & 1;
    std::memcpy(d + 68, s + 516, 12);

    // Scala block (528..541).
    const uint32_t word =
        (s[528] & 0x03u) | (((s[528] >> 4) & 0x0Fu) << 2) | (uint32_t{s[529]} << 6);
    // The packed word takes bits 0..1 from bits 0..1 of s[528], bits 2..5 from its bits 4..7, and
    // bits 6..13 from s[529]. For example, s[528] = 0x53 and s[529] = 2 give 3 | (5 << 2) | (2 <<
    // 6) = 151.
    bytes::storeU32(d + 80, word);
    std::memset(d + 84, 0, 8);
    // Written after the memset over 84..91, so bit 2 of s[528] is kept.
    d[85] = (s[528] >> 2) & 1;
    std::memcpy(d + 92, s + 530, 12);

    std::memcpy(d + 104, s + 444, 4);
    std::memcpy(d + 108, s + 448, 32);
    std::memcpy(d + 140, s + 480, 32);

    convertUpper(target.upper(0), source.upper(0));
    convertUpper(target.upper(1), source.upper(1));
}

// Plain byte copies of the sound conversion: current offset, Revazev 2 offset, length.
struct ByteCopy {
    uint16_t to;
    uint16_t from;
    uint16_t length;
};

// Applied in table order by convertSound, before any of its packed or constant bytes. Those later
// writes therefore win over any table copy that reaches the same byte.
constexpr ByteCopy kSoundCopies[] = {
    {0, 0, 16},    {16, 16, 4},    {20, 20, 1},    {21, 24, 1},    {22, 26, 1},   {23, 27, 1},
    {24, 28, 1},   {25, 29, 1},    {26, 30, 1},    {27, 31, 1},    {28, 34, 1},   {29, 36, 1},
    {30, 37, 1},   {31, 491, 1},   {32, 48, 4},    {36, 40, 6},    {42, 347, 1},  {44, 449, 2},
    {46, 453, 3},  {49, 459, 12},  {61, 216, 3},   {304, 220, 2},  {306, 222, 2}, {308, 224, 6},
    {314, 230, 2}, {316, 232, 6},  {322, 240, 4},  {326, 244, 2},  {330, 246, 2}, {335, 250, 2},
    {339, 272, 1}, {340, 252, 20}, {360, 273, 31}, {391, 348, 2},  {393, 353, 2}, {395, 356, 2},
    {397, 304, 2}, {399, 311, 2},  {401, 314, 1},  {402, 316, 28}, {430, 360, 2}, {432, 367, 2},
    {434, 370, 1}, {435, 372, 28},
};

// The order matters: defaults first, then the plain copies, then the bytes built from several
// sources and the fixed values.
void convertSound(blend& target, const s2_blend& source) {
    uint8_t* d = target.bytes;
    const uint8_t* s = source.bytes;
    target.initialise();
    for (const ByteCopy& c : kSoundCopies) std::memcpy(d + c.to, s + c.from, c.length);

    // Each source is shifted into place whole, as the instrument's own conversion does.
    d[43] = static_cast<uint8_t>(s[448] | (s[451] << 1) | (s[452] << 2) | (s[456] << 4) |
                                 (s[457] << 5) | (s[458] << 6));

    for (size_t z = 0; z < kZonesPerSound; ++z) {
        uint8_t* dz = d + blend::kZonesOffset + z * kZoneSize;
        const uint8_t* sz = s + s2_blend::kZonesOffset + z * kS2ZoneSize;
        // Bits 0..1 of the zone's entry in the table at 428 go below the source zone's 16-bit word
        // shifted up by 2. The cast to 16 bits drops the word's top two bits.
        const uint16_t word =
            static_cast<uint16_t>((s[428 + z] & 0x03u) | (bytes::loadU16(sz) << 2));
        bytes::storeU16(dz, word);
        std::memcpy(dz + 2, sz + 2, 6);
        dz[8] = s[408 + z];
        dz[9] = s[471 + z];
        dz[10] = 0;
        dz[11] = 0;
    }

    bytes::storeU16(d + 328, 0);
    d[332] = 50;
    // Both bytes come from the level tables through the exported lookups, so values past the
    // tables take their fixed results.
    d[333] = Revazev2FirstLevel(s[248]);
    d[334] = Revazev2SecondLevel(s[249]);
    d[337] = 0;
    d[338] = 100;
    d[463] = 20;
    std::memset(d + 464, 0, 12);
    d[476] = field(s[315], 6, 2);
    // Three source values share one byte: 2 bits at 0, 3 bits at 2 and 3 bits at 5. For example,
    // s[371] = 1, s[310] = 2 and s[366] = 3 give 1 | 8 | 96 = 105.
    d[477] = static_cast<uint8_t>(field(s[371], 0, 2) | field(s[310], 2, 3) | field(s[366], 5, 3));
    d[478] = static_cast<uint8_t>(field(s[313], 0, 2) | field(s[308], 2, 3) | field(s[309], 5, 3));
    d[479] = static_cast<uint8_t>(field(s[369], 0, 2) | field(s[364], 2, 3) | field(s[365], 5, 3));
    d[480] = static_cast<uint8_t>(field(s[22], 1, 1) | field(s[21], 2, 2) | field(s[32], 4, 2) |
                                  field(s[33], 6, 1) | field(s[35], 7, 1));
    d[481] = static_cast<uint8_t>(field(s[25], 0, 2) | field(s[54], 2, 1) | field(s[55], 3, 1) |
                                  field(s[219], 4, 4));
    d[482] = static_cast<uint8_t>(field(s[238], 0, 1) | field(s[362], 1, 1) | field(s[355], 2, 1) |
                                  field(s[352], 3, 1) | field(s[358], 4, 1) | field(s[359], 5, 1) |
                                  field(s[39], 6, 2));
    d[483] = static_cast<uint8_t>(field(s[23], 0, 1) | field(s[46], 1, 3) | field(s[47], 4, 2) |
                                  field(s[52], 6, 1) | field(s[53], 7, 1));
    std::memset(d + 484, 0, 24);
}

// Current slot k takes Revazev 2 sample k + kS2FirstConvertedKey. Bit 30 of the location word is
// cleared, and the slot's bytes from 8 onward are zeroed.
void convertMultisample(s3_multisample_in_bank_file_V1& target, const s2_multisample_V3& source) {
    uint8_t* d = target.bytes;
    target.initialise();
    std::memcpy(d, source.bytes, s2_multisample_V3::kNameSize);
    std::memset(d + 16, 0, 8);
    std::memcpy(d + s3_multisample_in_bank_file_V1::kCommentOffset,
                source.bytes + s2_multisample_V3::kCommentOffset, s2_multisample_V3::kCommentSize);
    constexpr uint32_t kFlagBit = 0x40000000u;
    for (size_t k = 0; k < kSlotsPerMultisample; ++k) {
        const s2_sample_V3& old = source.sample(k + kS2FirstConvertedKey);
        s3_sample_in_bank_file_V1& slot = target.slot(k);
        slot.setLocationWord(old.locationWord() & ~kFlagBit);
        slot.setLengthSectors(old.lengthSectors());
        bytes::storeU16(slot.bytes + s3_sample_in_bank_file_V1::kParametersOffset,
                        old.parameters());
        std::memset(slot.bytes + 8, 0, kSampleSlotSize - 8);
    }
}

// The level tables for the values 0..62; every higher value gives kLevelTablesTail.
constexpr std::array<uint8_t, 63> kFirstLevels = {
    50, 95, 95, 95, 93, 90, 87, 86, 82, 79, 77,      // 0..10
    74, 72, 70, 68, 67, 65, 63, 62, 61, 60,          // 11..20
    59, 58, 57, 57, 56, 56, 55, 55, 54, 54,          // 21..30
    54, 54, 54, 54, 53, 53, 53, 52, 52, 52,          // 31..40
    52, 52, 52, 52, 52, 52, 52, 52, 51, 51,          // 41..50
    51, 51, 51, 51, 51, 51, 51, 51, 51, 51, 51, 51,  // 51..62
};
// Indexed directly by the value and read only through Revazev2SecondLevel.
constexpr std::array<uint8_t, 63> kSecondLevels = {
    50, 1,  2,  4,  7,  9,  12, 15, 18, 20, 23,      // 0..10
    25, 27, 29, 31, 33, 34, 36, 37, 38, 39,          // 11..20
    40, 41, 43, 43, 43, 44, 44, 45, 45, 45,          // 21..30
    46, 46, 46, 47, 47, 47, 47, 47, 47, 47,          // 31..40
    48, 48, 48, 48, 48, 48, 48, 48, 48, 48,          // 41..50
    49, 49, 49, 49, 49, 49, 49, 49, 49, 49, 49, 49,  // 51..62
};

// Presets and sounds are "converted" when they differ from a fresh record; bytes 36-39 of the
// two uppers are not part of the defaults and do not count.
bool presetIsUsed(const s2_preset& p, const s2_preset& fresh) {
    // The check works on a copy, so the caller's record is untouched. The fresh record's bytes
    // 36..39 are placed into each upper, which makes them compare equal; any other differing byte
    // marks the preset as used.
    s2_preset masked = p;
    for (size_t u = 0; u < 2; ++u) {
        std::memcpy(masked.bytes + s2_preset::kUpperOffsets[u] + 36,
                    fresh.bytes + s2_preset::kUpperOffsets[u] + 36, 4);
    }
    return std::memcmp(masked.bytes, fresh.bytes, kS2PresetSize) != 0;
}

std::string multisampleName(size_t m) {
    char text[16];
    // For example, m = 7 gives "MS0007". Larger numbers print wider, well within 16 characters.
    std::snprintf(text, sizeof text, "MS%04u", static_cast<unsigned>(m));
    return text;
}

}  // namespace

// Values 0..62 come from the table, 63..99 give 51, and 100 and above give 50.
uint8_t Revazev2FirstLevel(uint8_t value) {
    if (value < kFirstLevels.size())
        return kFirstLevels[value];
    return value < 100 ? 51 : 50;
}

uint8_t Revazev2SecondLevel(uint8_t value) {
    // Values 0..62 come from the table; 63 and above give 50.
    return value < kSecondLevels.size() ? kSecondLevels[value] : 50;
}

namespace {

// OldBank is deduced as const or non-const by the caller. A const bank has its path strings
// copied, while a non-const one has them moved out. Only set A (index 0) of the old bank is read,
// and key k + kS2FirstConvertedKey of each old multisample feeds current slot k.
template <typename OldBank>
void convertAll(Bank& bank, OldBank& old) {
    convertSetList(bank.globals(), old.globals(0));
    for (size_t p = 0; p < kPresetCount; ++p) convertPreset(bank.presetAt(p), old.presetAt(0, p));
    for (size_t s = 0; s < kSoundCount; ++s) convertSound(bank.soundAt(s), old.soundAt(0, s));
    for (size_t m = 0; m < kMultisampleCount; ++m) {
        convertMultisample(bank.multisampleAt(m), old.multisampleAt(m));
        for (size_t k = 0; k < kSlotsPerMultisample; ++k) {
            bank.multisamplePathLength(m, k) = old.pathLength(m, k + kS2FirstConvertedKey);
            if constexpr (std::is_const_v<OldBank>) {
                bank.multisamplePath(m, k) = old.path(m, k + kS2FirstConvertedKey);
            } else {
                bank.multisamplePath(m, k) = std::move(old.path(m, k + kS2FirstConvertedKey));
            }
        }
    }
}

}  // namespace

void ConvertRevazev2Bank(Bank& bank, const Revazev2Bank& old) {
    convertAll(bank, old);
}

void ConvertRevazev2Bank(Bank& bank, Revazev2Bank&& old) {
    // `old` is a named reference here, so OldBank is deduced as non-const Revazev2Bank and
    // convertAll takes the moving branch.
    convertAll(bank, old);
}

bool ReadRevazev2Parameters(editing::Edit& edit, const std::string& path, ui::Ui& ui,
                            uint64_t volumeLimit) {
    // The old bank lives on the heap for this call only. It is reset to defaults before reading,
    // so anything the reader does not fill has known values.
    const auto old = std::make_unique<Revazev2Bank>();
    ResetRevazev2Bank(*old);
    // Returns before any byte of `edit` changes.
    if (!ReadRevazev2Bank(*old, path, ui, volumeLimit))
        return false;
    convertSetList(edit.globals(), old->globals(0));
    // Every record changes: each list is recorded as one range rather than 10000.
    const RegionSpan presets = region(Region::Presets);
    uint8_t* presetBytes = edit.imageBytes(presets.offset, presets.size).data();
    for (size_t p = 0; p < kPresetCount; ++p) {
        // Each preset is converted in place over the raw bytes of the region, at p * kPresetSize.
        convertPreset(bytes::recordAt<preset>(presetBytes + p * kPresetSize), old->presetAt(0, p));
    }
    const RegionSpan sounds = region(Region::Sounds);
    uint8_t* soundBytes = edit.imageBytes(sounds.offset, sounds.size).data();
    for (size_t s = 0; s < kSoundCount; ++s)
        convertSound(bytes::recordAt<blend>(soundBytes + s * kBlendSize), old->soundAt(0, s));
    return true;
}

std::vector<std::string> Revazev2MigrationReport(const Revazev2Bank& old) {
    // Freshly initialised records are the reference: a record counts as converted only if some
    // byte differs from them.
    s2_preset freshPreset{};
    freshPreset.initialise();
    s2_blend freshSound;
    freshSound.initialise();
    s2_multisample_V3 freshMultisample;
    freshMultisample.initialise();

    size_t presets = 0;
    for (size_t p = 0; p < kS2PresetCount; ++p)
        presets += presetIsUsed(old.presetAt(0, p), freshPreset);
    size_t sounds = 0;
    for (size_t s = 0; s < kS2SoundCount; ++s) {
        sounds += std::memcmp(old.soundAt(0, s).bytes, freshSound.bytes, kS2SoundSize) != 0;
    }
    size_t multisamples = 0;
    size_t droppedCount = 0;
    std::vector<std::string> dropped;
    for (size_t m = 0; m < kS2MultisampleCount; ++m) {
        // A multisample also counts as used when its record is at defaults but any of its key
        // slots holds a path.
        bool used = std::memcmp(old.multisampleAt(m).bytes, freshMultisample.bytes,
                                kS2MultisampleV3Size) != 0;
        for (size_t key = 0; key < kS2SlotsPerMultisample; ++key) {
            const std::string& path = old.path(m, key);
            if (isEmptyPath(path))
                continue;
            used = true;
            // Keys below kS2FirstConvertedKey or at and past kS2FirstConvertedKey +
            // kSlotsPerMultisample have no slot in the current layout. Their paths are listed one
            // per line.
            if (key < kS2FirstConvertedKey || key >= kS2FirstConvertedKey + kSlotsPerMultisample) {
                ++droppedCount;
                dropped.push_back(multisampleName(m) + " key " + std::to_string(key) + ": " + path);
            }
        }
        multisamples += used;
    }

    std::vector<std::string> lines;
    // Five summary lines come before the dropped paths.
    lines.reserve(dropped.size() + 6);
    lines.push_back("Presets converted: " + std::to_string(presets));
    lines.push_back("Sounds converted: " + std::to_string(sounds));
    lines.push_back("Multisamples converted: " + std::to_string(multisamples));
    lines.push_back("Set list entries 160-199 reset: the Revazev 2 set list has 160 entries");
    lines.push_back("Key slots dropped (Revazev 2 keys 0-11 and 126-127): " +
                    std::to_string(droppedCount));
    for (std::string& line : dropped) lines.push_back(std::move(line));
    return lines;
}

bool ImportRevazev2Command(Workspace& ws, const std::string& path, ui::Ui& ui, bool showReport,
                           uint64_t volumeLimit) {
    const auto old = std::make_unique<Revazev2Bank>();
    ResetRevazev2Bank(*old);
    // The conversion runs even when the read fails, converting whatever defaults the reset bank
    // still holds.
    const bool ok = ReadRevazev2Bank(*old, path, ui, volumeLimit);
    // The report reads the paths that the conversion moves out.
    std::vector<std::string> report;
    if (ok && showReport)
        report = Revazev2MigrationReport(*old);
    ConvertRevazev2Bank(ws.working(), std::move(*old));
    // The new history starts after the working bank is replaced, so nothing earlier can be undone
    // into the converted bank.
    ws.startNewHistory();
    if (ok && showReport)
        ui.ShowReport(kRevazev2ReportTitle, report);
    return ok;
}

namespace {

// Appended to every refusal made before writing, since the file is then unchanged.
constexpr std::string_view kNotUpdated = "\n\nSET LIST is NOT updated!";

// The volumes of a bank file opened for writing, each at most once.
class VolumeFiles {
public:
    // Keeps a reference to `path`, so the string must outlive the object.
    explicit VolumeFiles(const std::string& path) : m_path(path) {}
    ~VolumeFiles() {
        // Closes descriptors still open. After syncAndClose the map is empty, so none is closed
        // twice.
        for (auto& [index, fd] : m_fds) ::close(fd);
    }
    VolumeFiles(const VolumeFiles&) = delete;
    VolumeFiles& operator=(const VolumeFiles&) = delete;

    // The descriptor of volume `index`, or -1 with errno set.
    int open(unsigned index) {
        if (const auto it = m_fds.find(index); it != m_fds.end())
            return it->second;
        // No O_CREAT, so a missing volume fails with errno set and is never created.
        const int fd = ::open(VolumeName(m_path, index).c_str(), O_RDWR | O_CLOEXEC);
        if (fd >= 0)
            m_fds.emplace(index, fd);
        return fd;
    }
    // fsync and close every volume; false at the first failure.
    bool syncAndClose(std::string& error) {
        // After the first failure no further fsync runs, but every descriptor is still closed.
        // Only the first error's text is kept.
        bool ok = true;
        for (auto& [index, fd] : m_fds) {
            if (ok && ::fsync(fd) != 0) {
                error = VolumeName(m_path, index) + ": " + std::strerror(errno);
                ok = false;
            }
            if (::close(fd) != 0 && ok) {
                error = VolumeName(m_path, index) + ": " + std::strerror(errno);
                ok = false;
            }
        }
        m_fds.clear();
        return ok;
    }

private:
    const std::string& m_path;
    std::map<unsigned, int> m_fds;
};

bool preadAll(int fd, uint8_t* out, size_t length, uint64_t offset) {
    size_t done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd, out + done, length - done, static_cast<off_t>(offset + done));
        // Interrupted calls are retried. A result of 0 (end of file) or any other error stops with
        // false, since no progress is possible.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool pwriteAll(int fd, const uint8_t* data, size_t length, uint64_t offset) {
    size_t done = 0;
    while (done < length) {
        const ssize_t n =
            ::pwrite(fd, data + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

uint64_t fileSize(int fd) {
    struct stat st {};
    // Returns 0 when fstat fails or the descriptor is not a regular file, so the size check in
    // updateSetList refuses the copy.
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
}

bool updateSetList(const Bank& bank, const std::string& path, ui::Ui& ui, uint64_t volumeLimit) {
    std::array<uint8_t, global_parameter::kSetListSize> block;
    std::memcpy(block.data(), bank.globals().bytes + global_parameter::kSetListOffset,
                block.size());

    struct stat st {};
    // A file that cannot be stat'ed returns false without any message.
    if (::stat(path.c_str(), &st) != 0)
        return false;

    const std::string invalid =
        "Invalid Avrel VOXA 3 Sampler Bank!\n\n" + path + std::string(kNotUpdated);
    switch (DetectBankFileKind(path)) {
        case BankFileKind::BankFile:
            break;
        case BankFileKind::Script:
            ui.Error("Error", "File " + path + " is a script file, not a bank file!" +
                                  std::string(kNotUpdated));
            return false;
        case BankFileKind::Unknown:
            ui.Error("Error", invalid);
            return false;
    }

    VolumeFiles volumes(path);
    const int first = volumes.open(0);
    if (first < 0) {
        ui.Error("Error", "Can not open file " + path + " for writing!\n" + std::strerror(errno) +
                              std::string(kNotUpdated));
        return false;
    }
    ui.ProgressText("Update...");

    Header header{};
    HeaderKey key;
    // The key is loaded before the header is read; a failure shows the loader's message.
    if (std::string error; !LoadHeaderKey(key, error)) {
        ui.Error("Error", error);
        return false;
    }
    const Sector magic = MagicSector();
    // The header must start with the magic sector and pass HeaderIsValid with the loaded key.
    if (!preadAll(first, header.data(), header.size(), 0) ||
        !std::equal(magic.begin(), magic.end(), header.begin()) || !HeaderIsValid(header, key)) {
        ui.Error("Error", invalid);
        return false;
    }

    // Every copy must lie whole inside the volume that holds it before anything is written.
    struct Target {
        int fd;
        uint64_t offset;
    };
    std::array<Target, kSetListCopies> targets{};
    for (unsigned k = 0; k < kSetListCopies; ++k) {
        // Copy k starts at kFirstSetListCopy + k * kSetListCopyStride. With a volume limit of
        // 20000000 bytes, copy 2 at 30726656 falls in volume 1 at offset 10726656.
        const uint64_t position = kFirstSetListCopy + k * kSetListCopyStride;
        const unsigned index = static_cast<unsigned>(position / volumeLimit);
        const uint64_t offset = position % volumeLimit;
        const int fd = index < kMaxVolumeFiles ? volumes.open(index) : -1;
        // A copy must not cross its volume's limit and must lie within the volume's present
        // length. An index at or past kMaxVolumeFiles is refused without opening anything.
        if (fd < 0 || offset + block.size() > volumeLimit || offset + block.size() > fileSize(fd)) {
            ui.Error("Error", "Bank file " + path + " is too short: copy " + std::to_string(k + 1) +
                                  " of the set list lies outside its volume " +
                                  VolumeName(path, index) + "!" + std::string(kNotUpdated));
            return false;
        }
        targets[k] = {fd, offset};
    }

    // Writing starts only once all six targets have passed the checks. From here on, a failure can
    // leave some copies written.
    for (const Target& t : targets) {
        if (!pwriteAll(t.fd, block.data(), block.size(), t.offset)) {
            ui.Error("Error", "Can not write file " + path + "!\n" + std::strerror(errno) +
                                  "\n\nSET LIST may be only partly updated!");
            return false;
        }
    }
    // Success requires every opened volume to be fsync'ed and closed.
    if (std::string error; !volumes.syncAndClose(error)) {
        ui.Error("Error",
                 "Can not write file " + error + "\n\nSET LIST may be only partly updated!");
        return false;
    }
    return true;
}

}  // namespace

bool UpdateSetListInBankFile(const Bank& bank, const std::string& path, ui::Ui& ui,
                             uint64_t volumeLimit) {
    // The progress window opens and closes here, around every return of updateSetList, so no early
    // exit leaves it open.
    ui.ProgressOpen('w');
    ui.ProgressText("Update SET LIST in KBB file...");
    const bool ok = updateSetList(bank, path, ui, volumeLimit);
    ui.ProgressClose();
    return ok;
}

}  // namespace kb::bank
