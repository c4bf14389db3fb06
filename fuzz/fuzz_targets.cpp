/*
 * Fuzz targets for the bank's parsers and file readers, listed with their seed generators by
 * Targets(). The small targets hand the bytes straight to one parser (WAV probing, header and
 * names sectors, path text, split volumes, side files) and abort when a result breaks a bound it
 * must keep, such as a returned view that lies outside the input. The whole-file targets decode
 * the input as a WholeFileInput and write it as a head and a tail around the unchanging middle of
 * a TemplateFile, then run the real reader on that file. The scratch folder, header key, banks and
 * templates are statics built on first use and shared by all runs, so a reader meets whatever
 * earlier runs left in a bank. A read that returns with its progress still open counts as a
 * failure.
 */
#include "fuzz_targets.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "audio/sample_files.h"
#include "bank/bank_file_info.h"
#include "bank/bytes.h"
#include "bank/revazev2_bank.h"
#include "files/bank_file.h"
#include "files/file_sectors.h"
#include "files/revazev2_file.h"
#include "files/script_file.h"
#include "files/side_files.h"
#include "files/split_file.h"
#include "files/wav.h"
#include "revazev2_builder.h"
#include "ui/scripted_ui.h"

namespace kb::fuzz {

namespace {

using namespace kb::bank;

// The RIFF size is 36 (WAVE, the fmt chunk, the data header) plus the audio, plus 12 for the LIST
// chunk; for instance 2 channels, 10 bytes and the extra chunk give 58.
Input canonicalWav(uint16_t channels, uint32_t dataBytes, bool extraChunk) {
    Input w;
    auto put = [&](const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        w.insert(w.end(), b, b + n);
    };
    auto u32 = [&](uint32_t v) {
        uint8_t b[4];
        bytes::storeU32(b, v);
        put(b, 4);
    };
    auto u16 = [&](uint16_t v) {
        uint8_t b[2];
        bytes::storeU16(b, v);
        put(b, 2);
    };
    put("RIFF", 4);
    u32(36 + dataBytes + (extraChunk ? 12 : 0));
    put("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(channels);
    u32(48000);
    // Byte rate and block align follow the channel count: stereo gives 192,000 and 4.
    u32(48000u * 2 * channels);
    u16(static_cast<uint16_t>(2 * channels));
    u16(16);
    if (extraChunk) {
        put("LIST", 4);
        // The LIST size of 4 covers only "INFO", which with its 8-byte header makes the 12 added
        // to the RIFF size.
        u32(4);
        put("INFO", 4);
    }
    put("data", 4);
    u32(dataBytes);
    for (uint32_t i = 0; i < dataBytes; ++i) w.push_back(static_cast<uint8_t>(i * 7));
    return w;
}

std::vector<Input> wavSeeds() {
    // The last seed is a bare "RIFF" that ends before its size field.
    return {canonicalWav(1, 100, false), canonicalWav(2, 1000, false), canonicalWav(2, 10, true),
            canonicalWav(1, 0, false), Input{'R', 'I', 'F', 'F'}};
}

// One good head (header, names sector over the header's digest, end sector), a copy with a single
// bit flipped at byte 600, and a copy cut to its first 700 bytes.
std::vector<Input> sectorSeeds() {
    HeaderKey key;
    std::string error;
    LoadHeaderKey(key, error);
    bank_file_info info{};
    info.storeSizes(304300000, 0, 8209376);
    info.setPath("/media/card/Pop.KBB");
    const Header header = BuildHeader(info, key);
    const Sector names = NamesSector(HeaderDigest(header));
    const Sector end = EndSector();
    Input good(header.begin(), header.end());
    good.insert(good.end(), names.begin(), names.end());
    good.insert(good.end(), end.begin(), end.end());
    Input flipped = good;
    flipped[600] ^= 1;
    return {good, flipped, Input(good.begin(), good.begin() + 700)};
}

std::vector<Input> pathTextSeeds() {
    // Windows and Unix paths, the "- - -" marker line, stray CR and LF mixes, and 1,000 bare LF
    // lines.
    const std::string a = "C:\\Lib\\Piano\\C3.wav\r\n- - -\r\n/lib/pad/A4.wav\r\n";
    const std::string b = "\r\r\n\n- - -";
    return {Input(a.begin(), a.end()), Input(b.begin(), b.end()), Input(1000, '\n')};
}

std::vector<Input> splitSeeds() {
    // Header byte: volume count and presence bits; then positions and read lengths.
    return {Input{3, 0x07, 10, 200, 50, 3, 1, 0, 255, 2, 0},
            Input{1, 0x01, 0, 0, 0, 0},
            Input{5, 0x1D, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}};
}

// Side-file inputs: a program parameter file, and drum info files without their tables.
std::vector<Input> sideFileSeeds() {
    // A zero-filled file of the exact size, with every zone's name field copied from the literal.
    Input kpp(kKppFileSize, 0);
    for (size_t z = 0; z < kZonesPerSound; ++z)
        std::memcpy(kpp.data() + kKppNamesOffset + z * kKppNameSize, "Piano C          ", kKppNameSize);
    kpp[64] = 0x1C;  // zone 1: multisample 7
    const Sector marker = NamesMarkerSector();
    const Sector end = EndSector();
    // Only the marker sector, `lines` copies of one line and the end sector; FuzzSideFiles puts
    // the tables in front.
    const auto drumTail = [&](size_t lines, std::string_view line) {
        Input tail(marker.begin(), marker.end());
        for (size_t i = 0; i < lines; ++i) tail.insert(tail.end(), line.begin(), line.end());
        tail.insert(tail.end(), end.begin(), end.end());
        return tail;
    };
    return {kpp, drumTail(kDrumSampleCount, "- - -\r\n"), drumTail(3, "/drums/a.wav\r\n"),
            drumTail(kDrumSampleCount, "\n")};
}

// A folder for the files a target needs, in memory when the system has one, removed at exit.
class ScratchFolder {
public:
    // /dev/shm is preferred because it lives in memory; without a folder no target can run, so
    // failure aborts.
    ScratchFolder() {
        const std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string tmpl = base + "/kbank-fuzz-XXXXXX";
        if (!mkdtemp(tmpl.data())) std::abort();
        m_path = tmpl;
    }
    // The error_code overload keeps a removal failure at exit from throwing.
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

const std::string& scratchFolder() {
    static const ScratchFolder folder;
    return folder.path();
}

// Writes `size` bytes to `path`, replacing it.
void writeFile(const std::string& path, const uint8_t* data, size_t size) {
    // Mode "wb" truncates, so an empty input gives an empty file; any short write aborts, so no
    // target reads a half-written file.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

// pwrite writes at an absolute offset without moving the file position; a short write aborts.
void writeAt(int fd, const void* data, size_t size, uint64_t offset) {
    if (size > 0 && ::pwrite(fd, data, size, static_cast<off_t>(offset)) != static_cast<ssize_t>(size))
        std::abort();
}

// Reads the input front to back; past its end every value is 0.
class InputReader {
public:
    InputReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    // Past the end it returns 0 without advancing, so a short input decodes as if zero-padded.
    uint8_t u8() { return m_at < m_size ? m_data[m_at++] : 0; }
    uint16_t u16() {
        // The low byte is read in its own statement because the two calls in one expression would
        // run in an unspecified order; bytes 34 12 give 0x1234.
        const uint16_t low = u8();
        return static_cast<uint16_t>(low | (u8() << 8));
    }
    std::string_view rest() const {
        return m_at < m_size ? std::string_view(reinterpret_cast<const char*>(m_data + m_at), m_size - m_at)
                             : std::string_view();
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// The decoded structured input of the whole-file targets (see fuzz_targets.h).
struct WholeFileInput {
    // Bit 0 sizes match, 1 damaged names, 2 damaged end, 3 cut tail, bits 4-5 layout, bits 6 and 7
    // the two answers.
    uint8_t flags = 0;
    int lineOffset = 0;
    std::vector<std::pair<uint16_t, uint8_t>> patches;
    uint16_t namesDamage = 0;
    uint8_t namesXor = 0;
    uint16_t endDamage = 0;
    uint8_t endXor = 0;
    uint16_t cut = 0;
    std::string_view text;

    bool sizesMatch() const { return flags & 1; }
    bool damagedNames() const { return flags & 2; }
    bool damagedEnd() const { return flags & 4; }
    bool cutTail() const { return flags & 8; }
    // Bits 4-5 give 0 to 3, and % 3 folds 3 onto 0: 0x00 and 0x30 give layout 1, 0x10 gives 2,
    // 0x20 gives 3.
    unsigned layout() const { return 1 + ((flags >> 4) & 3) % 3; }
    bool firstAnswer() const { return flags & 0x40; }
    bool secondAnswer() const { return flags & 0x80; }

    // The order is flags, line offset, patch count (byte % 17, so 0 to 16), three bytes a patch,
    // names damage and XOR, end damage and XOR, cut, then the rest as text.
    static WholeFileInput decode(const uint8_t* data, size_t size) {
        InputReader in(data, size);
        WholeFileInput w;
        w.flags = in.u8();
        // Going through int8_t makes byte 0xFF an offset of -1.
        w.lineOffset = static_cast<int8_t>(in.u8());
        const unsigned count = in.u8() % 17;
        for (unsigned i = 0; i < count; ++i) {
            const uint16_t offset = in.u16();
            w.patches.emplace_back(offset, in.u8());
        }
        w.namesDamage = in.u16();
        w.namesXor = in.u8();
        w.endDamage = in.u16();
        w.endXor = in.u8();
        w.cut = in.u16();
        w.text = in.rest();
        return w;
    }

    // The input's text with empty lines added up to `lines` plus the offset.
    std::string pathText(size_t lines) const {
        // Called only for its line count: with a limit of 0 the returned lines are dropped.
        size_t have = 0;
        (void)SplitPathText(text, 0, have);
        // Lines are only ever added, never removed: with 1,000 wanted and offset -1 the text is
        // padded to 999, and a text already that long is left as it is.
        const int64_t want = static_cast<int64_t>(lines) + lineOffset;
        std::string out(text);
        if (want > static_cast<int64_t>(have)) {
            // A last line without a break is ended first, so the added empty lines do not join
            // onto it.
            if (!out.empty() && out.back() != '\n' && out.back() != '\r') out += "\r\n";
            for (int64_t i = static_cast<int64_t>(have); i < want; ++i) out += "\r\n";
        }
        return out;
    }

    // Names sector + text + end sector, damaged and cut as the input says.
    std::string tail(const Sector& names, const std::string& text, const Sector& end) const {
        std::string t(names.begin(), names.end());
        // OR 1 makes the XOR value odd, so the chosen byte always changes.
        if (damagedNames()) t[namesDamage % kSectorSize] ^= static_cast<char>(namesXor | 1);
        t += text;
        std::string e(end.begin(), end.end());
        if (damagedEnd()) e[endDamage % kSectorSize] ^= static_cast<char>(endXor | 1);
        t += e;
        // The cut is clamped to the tail: 300 off a 1,000-byte tail leaves 700, and 5,000 leaves
        // nothing.
        if (cutTail()) t.resize(t.size() - std::min<size_t>(t.size(), cut));
        return t;
    }

    // Encodes the opposite way, for the seeds.
    static Input encode(uint8_t flags, int8_t lineOffset,
                        const std::vector<std::pair<uint16_t, uint8_t>>& patches, uint16_t damage,
                        uint16_t cut, std::string_view text) {
        // The patch count goes out as a plain byte; decode reduces it % 17, so seeds keep to 16
        // patches.
        Input out{flags, static_cast<uint8_t>(lineOffset), static_cast<uint8_t>(patches.size())};
        for (const auto& [offset, value] : patches) {
            out.push_back(static_cast<uint8_t>(offset));
            out.push_back(static_cast<uint8_t>(offset >> 8));
            out.push_back(value);
        }
        // The same damage offset serves the names and the end sector, each with XOR 0x20; flags
        // decide which of them is used.
        for (int i = 0; i < 2; ++i) {
            out.push_back(static_cast<uint8_t>(damage));
            out.push_back(static_cast<uint8_t>(damage >> 8));
            out.push_back(0x20);
        }
        out.push_back(static_cast<uint8_t>(cut));
        out.push_back(static_cast<uint8_t>(cut >> 8));
        out.insert(out.end(), text.begin(), text.end());
        return out;
    }
};

// A real file of the format in the scratch folder, made once: bytes [headSize, middleEnd)
// stay; each run writes its head and its tail around them.
struct TemplateFile {
    std::string path;
    size_t headSize = 0;
    uint64_t middleEnd = 0;
    bank_file_info info{};  // as the template stores it

    // Writes head and tail, and cuts the file after the tail.
    void put(const std::string& head, const std::string& tail) const {
        // A head of another size would overwrite the kept middle or leave a gap before it.
        if (head.size() != headSize) std::abort();
        const int fd = ::open(path.c_str(), O_WRONLY);
        if (fd < 0) std::abort();
        writeAt(fd, head.data(), head.size(), 0);
        writeAt(fd, tail.data(), tail.size(), middleEnd);
        // Truncating right after the tail drops whatever a longer tail of an earlier run left
        // behind.
        if (::ftruncate(fd, static_cast<off_t>(middleEnd + tail.size())) != 0) std::abort();
        ::close(fd);
    }
};

// Takes the stored info from sector 1 of the file; a short read aborts.
void readInfo(TemplateFile& t) {
    const int fd = ::open(t.path.c_str(), O_RDONLY);
    if (fd < 0 || ::pread(fd, t.info.bytes, sizeof t.info.bytes, kSectorSize) != kSectorSize) std::abort();
    ::close(fd);
}

// One cleared bank shared by the current-format targets and the head target; the readers fill it
// and it is never cleared between runs.
Bank& fuzzBank() {
    static const std::unique_ptr<Bank> bank = [] {
        auto b = std::make_unique<Bank>();
        ClearBank(*b);
        return b;
    }();
    return *bank;
}

// Headers cannot be built without the key, so a failed load aborts.
const HeaderKey& headerKey() {
    static const HeaderKey key = [] {
        HeaderKey k;
        std::string error;
        if (!LoadHeaderKey(k, error)) std::abort();
        return k;
    }();
    return key;
}

// Applies the patches that fall in [from, from + size) to `bytes`.
void applyPatches(const WholeFileInput& w, size_t modulo, size_t from, uint8_t* bytes, size_t size) {
    for (const auto& [offset, value] : w.patches) {
        const size_t at = offset % modulo;
        if (at >= from && at < from + size) bytes[at - from] = value;
    }
}

// Script and bank file: header over the input's info (patches into sector 1 before signing,
// the others after), names sector over the header's digest, the text, the end sector.
void runCurrentFormat(const TemplateFile& t, const uint8_t* data, size_t size, bool script) {
    const WholeFileInput w = WholeFileInput::decode(data, size);
    const std::string text = w.pathText(kPathTextLineCount);
    bank_file_info info = t.info;
    // The total counts the kept middle, the names and end sectors and the text, and keeps the
    // template's sample data size.
    if (w.sizesMatch()) {
        const uint64_t total = t.middleEnd + 2 * kSectorSize + text.size();
        info.storeSizes(total, t.info.sampleDataSize(), text.size());
    }
    // Patches inside sector 1 go into the info before signing, so the signed header carries them.
    applyPatches(w, kHeaderSize, kSectorSize, info.bytes, sizeof info.bytes);
    Header header = BuildHeader(info, headerKey());
    // The digest for the names sector comes from the header as signed; the patches to sector 0 and
    // to the two sectors from 2 * kSectorSize go in afterwards, so they damage the header without
    // changing that digest.
    const Header signedHeader = header;
    applyPatches(w, kHeaderSize, 0, header.data(), kSectorSize);
    applyPatches(w, kHeaderSize, 2 * kSectorSize, header.data() + 2 * kSectorSize, 2 * kSectorSize);
    t.put(std::string(header.begin(), header.end()),
          w.tail(NamesSector(HeaderDigest(signedHeader)), text, EndSector()));
    Bank& bank = fuzzBank();
    ui::ScriptedUi ui;
    // The result is ignored: only crashes and the progress check below matter.
    if (script)
        (void)LoadBankScript(bank, t.path, ui);
    else
        (void)ReadBankFile(bank, t.path, ui);
    if (ui.progressOpen()) std::abort();
}

// A script saved from a cleared bank; each run replaces its first kHeaderSize bytes and everything
// from kScriptFixedSize onward.
const TemplateFile& scriptTemplate() {
    static const TemplateFile t = [] {
        TemplateFile f{scratchFolder() + "/whole.kbs", kHeaderSize, kScriptFixedSize};
        ui::ScriptedUi ui;
        ClearBank(fuzzBank());
        if (!SaveBankScript(fuzzBank(), f.path, ui)) std::abort();
        readInfo(f);
        return f;
    }();
    return t;
}

// Like the script template, with the built bank file and its fixed part as the kept middle.
const TemplateFile& bankTemplate() {
    static const TemplateFile t = [] {
        TemplateFile f{scratchFolder() + "/whole.kbb", kHeaderSize, kBankFixedPartSize};
        ui::ScriptedUi ui;
        ClearBank(fuzzBank());
        if (!BuildBankFile(fuzzBank(), f.path, ui)) std::abort();
        readInfo(f);
        return f;
    }();
    return t;
}

Revazev2Bank& fuzzRevazev2Bank() {
    static const std::unique_ptr<Revazev2Bank> bank = std::make_unique<Revazev2Bank>();
    return *bank;
}

// One template per record layout (versions 1, 2 and 3).
const TemplateFile& revazev2Template(unsigned layout) {
    // Built the first time each layout is asked for; an empty path marks one not yet built, and
    // layouts 1 to 3 index the array from 0.
    static TemplateFile templates[3];
    TemplateFile& f = templates[layout - 1];
    if (f.path.empty()) {
        ResetRevazev2Bank(fuzzRevazev2Bank());
        const std::vector<uint8_t> file = test::BuildRevazev2File(fuzzRevazev2Bank(), layout);
        f.path = scratchFolder() + "/r2-" + std::to_string(layout) + ".kbb";
        writeFile(f.path, file.data(), file.size());
        f.headSize = 2 * kSectorSize;
        f.middleEnd = Revazev2DataOffset(layout);
        std::memcpy(f.info.bytes, file.data() + kSectorSize, sizeof f.info.bytes);
    }
    return f;
}

// Seeds of the whole-file targets: a sound file, damaged sectors, wrong line counts, a cut
// tail, a few paths, a patched size.
std::vector<Input> wholeFileSeeds(uint8_t layoutBits) {
    const std::string paths = "/lib/piano/C3.wav\r\nC:\\Lib\\Pad\\A4.wav\r\n- - -\r\n";
    // Seeds: sizes matching; damaged names at 100; damaged end at 3 with one line too few; text of
    // empty and bare-CR lines with one line extra; a 300-byte cut; two header patches.
    return {
        WholeFileInput::encode(0x01 | layoutBits, 0, {}, 0, 0, paths),
        WholeFileInput::encode(0x03 | layoutBits, 0, {}, 100, 0, ""),
        WholeFileInput::encode(0x05 | layoutBits, -1, {}, 3, 0, paths),
        WholeFileInput::encode(0x01 | layoutBits, 1, {}, 0, 0, "\n\r\n\r"),
        WholeFileInput::encode(0x09 | layoutBits, 0, {}, 0, 300, paths),
        WholeFileInput::encode(0x01 | layoutBits, 0, {{520, 0xFF}, {511, 1}}, 0, 0, paths),
    };
}

std::vector<Input> scriptFileSeeds() {
    return wholeFileSeeds(0);
}
std::vector<Input> bankFileSeeds() {
    return wholeFileSeeds(0);
}
std::vector<Input> revazev2FileSeeds() {
    // 0x10 selects layout 2 and 0x20 layout 3.
    std::vector<Input> seeds = wholeFileSeeds(0x00);
    // The later layouts, one marked as version 1 so that its question comes.
    for (uint8_t layout : {0x10, 0x20}) seeds.push_back(wholeFileSeeds(layout).front());
    // 0x61 sets sizes matching, layout 3 and a Yes for the first question.
    seeds.push_back(WholeFileInput::encode(0x61, 0, {{511, 1}}, 0, 0, ""));
    return seeds;
}

// Heads of the three bank formats, each a little past its header: what the raw target starts from.
std::vector<Input> bankHeadSeeds() {
    std::vector<Input> seeds;
    bank_file_info info{};
    info.storeSizes(3000, 0, 100);
    const Header header = BuildHeader(info, headerKey());
    Input current(header.begin(), header.end());
    // The header followed by 600 bytes of 0x55.
    current.resize(current.size() + 600, 0x55);
    seeds.push_back(current);
    // The Revazev2 marker sector, the info sector, then 176 zero bytes.
    const std::vector<uint8_t> r2 = test::Revazev2TestHeadMarker(3);
    Input old(r2.begin(), r2.end());
    info.setTotalSize(1200);
    old.insert(old.end(), info.bytes, info.bytes + sizeof info.bytes);
    old.resize(old.size() + 176, 0);
    seeds.push_back(old);
    // A header one byte short of 511, cut inside its first sector.
    seeds.push_back(Input(header.begin(), header.begin() + 511));
    return seeds;
}

}  // namespace

void FuzzWav(const uint8_t* data, size_t size) {
    // Separate streams, so the probe and the chunk walk each start at byte 0.
    MemoryInputStream probe(data, size);
    const int channels = ProbeWavFormat(probe);
    // Any channel count outside 0 to 2 aborts.
    if (channels < 0 || channels > 2) std::abort();
    MemoryInputStream walk(data, size);
    if (FindDataChunk(walk)) {
        const uint32_t chunk = ReadChunkSize(walk);
        // After the size is read, the position may pass the input's end by at most 8 bytes.
        if (walk.position() > size + 8) std::abort();
        (void)chunk;
    }
    // The same bytes as a file: the sample probe of validation and the build, and the audio
    // tools' reader, which reads the data chunk (or the whole file) into memory.
    static const std::string file = scratchFolder() + "/input.wav";
    writeFile(file, data, size);
    const SampleFileInfo info = ProbeSampleFile(file);
    // A probe that succeeds must not place its data past the end of the file.
    if (info.status == SampleFileStatus::Ok && info.dataOffset + info.dataSizeBytes > size) std::abort();
    std::vector<uint8_t> buffer;
    audio::WavDataInfo wav;
    // Both read modes are tried; the buffer may hold at most the data chunk in one mode and the
    // whole file in the other.
    for (bool whole : {false, true}) {
        if (audio::ReadWavData(file, whole, buffer, wav) == audio::WavReadStatus::Ok &&
            buffer.size() > (whole ? size : size_t{wav.dataSizeBytes}))
            std::abort();
    }
}

void FuzzSectors(const uint8_t* data, size_t size) {
    static const HeaderKey key = [] {
        HeaderKey k;
        std::string error;
        LoadHeaderKey(k, error);
        return k;
    }();
    Header header{};
    // The header is zero-filled, so a short input leaves its end zero; the bytes after the header
    // fill the names sector.
    std::memcpy(header.data(), data, std::min(size, header.size()));
    (void)HeaderIsValid(header, key);
    Sector names{};
    if (size > header.size()) std::memcpy(names.data(), data + header.size(), std::min(size - header.size(), names.size()));
    (void)NamesSectorTextIsValid(names);
    (void)NamesSectorDigestMatches(names, HeaderDigest(header));
}

void FuzzPathText(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t lineCount = 0;
    const auto lines = SplitPathText(text, 64, lineCount);
    // No more lines than the limit of 64 or than the counted lines may come back, and each must be
    // a view inside the input.
    if (lines.size() > 64 || lines.size() > lineCount) std::abort();
    for (std::string_view line : lines) {
        if (line.data() < text.data() || line.data() + line.size() > text.data() + text.size()) std::abort();
    }
}

void FuzzSplitVolumes(const uint8_t* data, size_t size) {
    if (size < 2) return;
    // With the first seed, 3 gives 4 volumes and 0x07 makes volumes 0 to 2 of 10, 6 (200 % 97) and
    // 50 bytes; the pairs (3, 1), (0, 255), (2, 0) are then read.
    const unsigned count = 1 + data[0] % 6;
    const uint8_t present = data[1];
    size_t at = 2;
    const std::string base = scratchFolder() + "/bank.KBB";
    std::vector<uint64_t> sizes;
    // All eight names are cleared, so volumes from an earlier run with more of them do not linger.
    for (unsigned i = 0; i < 8; ++i) std::remove(VolumeName(base, i).c_str());
    for (unsigned i = 0; i < count; ++i) {
        if (!(present & (1u << i))) continue;
        const size_t len = at < size ? data[at++] % 97 : 0;
        std::FILE* f = std::fopen(VolumeName(base, i).c_str(), "wb");
        if (!f) return;
        for (size_t k = 0; k < len; ++k) std::fputc(static_cast<int>((i * 31 + k) & 0xFF), f);
        std::fclose(f);
    }
    ui::ScriptedUi ui;
    MySplitFileReader reader(ui);
    if (!reader.Open(base, true)) return;
    uint8_t buffer[512];
    while (at + 1 < size) {
        // Positions reach up to two bytes past the end and lengths run 0 to 512; a read may never
        // return more than it was asked for.
        const uint64_t position = data[at++] % (reader.TotalSize() + 3);
        const size_t length = data[at++] % (sizeof buffer + 1);
        if (reader.GoToPosition(position)) {
            const size_t got = reader.Read(buffer, length);
            if (got > length) std::abort();
        }
    }
    reader.Close();
}

void FuzzSideFiles(const uint8_t* data, size_t size) {
    KppContents kpp;
    std::string problem;
    // The KSP parse must succeed exactly when the size is kKspFileSize.
    if (ParseKspFile({data, size}, problem) != (size == kKspFileSize)) std::abort();
    if (ParseKppFile({data, size}, kpp, problem)) {
        if (size != kKppFileSize) std::abort();
        for (const std::string& name : kpp.storedNames) {
            if (name.size() > kKppNameSize) std::abort();
        }
    }
    // The tables are taken as they are, so only what follows them comes from the input. The file
    // ends where its buffer ends, so that a read past it shows; the buffer is kept between runs
    // (a fresh one of megabytes each run would cost more than the parse) and the input put at
    // its end, with zero tables before it.
    constexpr size_t kMaxKept = size_t{1} << 18;
    static const std::unique_ptr<uint8_t[]> kept(new uint8_t[kDrumTablesSize + kMaxKept]());
    std::unique_ptr<uint8_t[]> own;
    const size_t fileSize = kDrumTablesSize + size;
    uint8_t* file = nullptr;
    // The input ends where the buffer ends. Bytes before the input area are never written and stay
    // zero; the memset clears what earlier, longer inputs left in the part that now serves as
    // tables.
    if (size <= kMaxKept) {
        uint8_t* const end = kept.get() + kDrumTablesSize + kMaxKept;
        std::memset(end - kMaxKept, 0, kMaxKept - size);
        file = end - fileSize;
    } else {
        // Larger inputs get a fresh zeroed buffer of exactly the file's size.
        own.reset(new uint8_t[fileSize]());
        file = own.get();
    }
    if (size > 0) std::memcpy(file + kDrumTablesSize, data, size);
    DrumInfoContents drums;
    if (ParseDrumInfo({file, fileSize}, drums, problem)) {
        // A parse that succeeds must give exactly kDrumSampleCount paths and full-size tables,
        // with each path inside the file and free of CR and LF.
        if (drums.paths.size() != kDrumSampleCount || drums.tables.size() != kDrumTablesSize) std::abort();
        const char* begin = reinterpret_cast<const char*>(file);
        for (std::string_view path : drums.paths) {
            if (path.data() < begin || path.data() + path.size() > begin + fileSize ||
                path.find_first_of("\r\n") != std::string_view::npos)
                std::abort();
        }
    }
}

void FuzzBankHeads(const uint8_t* data, size_t size) {
    static const std::string file = scratchFolder() + "/head.kbb";
    writeFile(file, data, size);
    // Volumes 1 to 3 beside the file are removed, so the readers see this run's bytes alone.
    for (unsigned v = 1; v < 4; ++v) std::remove(VolumeName(file, v).c_str());
    // The banks are not cleared between runs (that would cost more than the reads): what a
    // reader does must not depend on what the bank held before, only the result would.
    ui::ScriptedUi ui;
    (void)LoadBankScript(fuzzBank(), file, ui);
    (void)ReadBankFile(fuzzBank(), file, ui);
    (void)ReadRevazev2Bank(fuzzRevazev2Bank(), file, ui);
    if (ui.progressOpen()) std::abort();
}

void FuzzScriptFile(const uint8_t* data, size_t size) {
    runCurrentFormat(scriptTemplate(), data, size, true);
}

void FuzzBankFile(const uint8_t* data, size_t size) {
    runCurrentFormat(bankTemplate(), data, size, false);
}

void FuzzRevazev2File(const uint8_t* data, size_t size) {
    // The layout comes from the flags and selects which template and head marker are used.
    const WholeFileInput w = WholeFileInput::decode(data, size);
    const TemplateFile& t = revazev2Template(w.layout());
    const std::string text = w.pathText(kS2PathLineCount);
    std::string head(2 * kSectorSize, '\0');
    const Sector marker = Revazev2HeadMarker(static_cast<uint8_t>(w.layout()));
    std::memcpy(head.data(), marker.data(), kSectorSize);
    bank_file_info info = t.info;
    if (w.sizesMatch()) {
        info.setTotalSize(t.middleEnd + 2 * kSectorSize + text.size());
        info.setNamesDataSize(text.size());
    }
    std::memcpy(head.data() + kSectorSize, info.bytes, sizeof info.bytes);
    // Patches here are taken modulo the two-sector head, so every one of them lands in the head.
    applyPatches(w, head.size(), 0, reinterpret_cast<uint8_t*>(head.data()), head.size());
    t.put(head, w.tail(Revazev2NamesMarker(), text, Revazev2EndMarker()));
    ui::ScriptedUi ui;
    // Queued answers for up to two questions, from flag bits 6 and 7.
    ui.answer(w.firstAnswer() ? ui::Answer::Yes : ui::Answer::No);
    ui.answer(w.secondAnswer() ? ui::Answer::Yes : ui::Answer::No);
    (void)ReadRevazev2Bank(fuzzRevazev2Bank(), t.path, ui);
    if (ui.progressOpen()) std::abort();
}

const std::vector<Target>& Targets() {
    // Each entry holds a name, the function, its seed generator and, for the last four, a replay
    // mode.
    static const std::vector<Target> targets = {
        {"wav", FuzzWav, wavSeeds},
        {"sectors", FuzzSectors, sectorSeeds},
        {"path_text", FuzzPathText, pathTextSeeds},
        {"split_volumes", FuzzSplitVolumes, splitSeeds},
        {"side_files", FuzzSideFiles, sideFileSeeds},
        {"bank_heads", FuzzBankHeads, bankHeadSeeds, Target::Replay::Seeds},
        {"script_file", FuzzScriptFile, scriptFileSeeds, Target::Replay::FirstSeed},
        {"bank_file", FuzzBankFile, bankFileSeeds, Target::Replay::FirstSeed},
        {"revazev2_file", FuzzRevazev2File, revazev2FileSeeds, Target::Replay::FirstSeed},
    };
    return targets;
}

}  // namespace kb::fuzz
