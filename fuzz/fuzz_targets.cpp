#include "fuzz_targets.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "bank/bank_file_info.h"
#include "bank/bytes.h"
#include "files/file_sectors.h"
#include "files/side_files.h"
#include "files/split_file.h"
#include "files/wav.h"
#include "ui/scripted_ui.h"

namespace kb::fuzz {

namespace {

using namespace kb::bank;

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
    u32(48000u * 2 * channels);
    u16(static_cast<uint16_t>(2 * channels));
    u16(16);
    if (extraChunk) {
        put("LIST", 4);
        u32(4);
        put("INFO", 4);
    }
    put("data", 4);
    u32(dataBytes);
    for (uint32_t i = 0; i < dataBytes; ++i) w.push_back(static_cast<uint8_t>(i * 7));
    return w;
}

std::vector<Input> wavSeeds() {
    return {canonicalWav(1, 100, false), canonicalWav(2, 1000, false), canonicalWav(2, 10, true),
            canonicalWav(1, 0, false), Input{'R', 'I', 'F', 'F'}};
}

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
    Input kpp(kKppFileSize, 0);
    for (size_t z = 0; z < kZonesPerSound; ++z)
        std::memcpy(kpp.data() + kKppNamesOffset + z * kKppNameSize, "Piano C          ", kKppNameSize);
    kpp[64] = 0x1C;  // zone 1: multisample 7
    const Sector marker = NamesMarkerSector();
    const Sector end = EndSector();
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
    ScratchFolder() {
        const std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string tmpl = base + "/kbank-fuzz-XXXXXX";
        if (!mkdtemp(tmpl.data())) std::abort();
        m_path = tmpl;
    }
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

}  // namespace

void FuzzWav(const uint8_t* data, size_t size) {
    MemoryInputStream probe(data, size);
    const int channels = ProbeWavFormat(probe);
    if (channels < 0 || channels > 2) std::abort();
    MemoryInputStream walk(data, size);
    if (FindDataChunk(walk)) {
        const uint32_t chunk = ReadChunkSize(walk);
        if (walk.position() > size + 8) std::abort();
        (void)chunk;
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
    if (lines.size() > 64 || lines.size() > lineCount) std::abort();
    for (std::string_view line : lines) {
        if (line.data() < text.data() || line.data() + line.size() > text.data() + text.size()) std::abort();
    }
}

void FuzzSplitVolumes(const uint8_t* data, size_t size) {
    if (size < 2) return;
    const unsigned count = 1 + data[0] % 6;
    const uint8_t present = data[1];
    size_t at = 2;
    const std::string base = scratchFolder() + "/bank.KBB";
    std::vector<uint64_t> sizes;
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
    if (ParseKppFile({data, size}, kpp, problem)) {
        if (size != kKppFileSize) std::abort();
        for (const std::string& name : kpp.storedNames) {
            if (name.size() > kKppNameSize) std::abort();
        }
    }
    // The tables are taken as they are, so only what follows them comes from the input; the file
    // is a buffer of exactly its size, so that a read past it shows.
    const size_t fileSize = kDrumTablesSize + size;
    const std::unique_ptr<uint8_t[]> file(new uint8_t[fileSize]());
    if (size > 0) std::memcpy(file.get() + kDrumTablesSize, data, size);
    DrumInfoContents drums;
    if (ParseDrumInfo({file.get(), fileSize}, drums, problem)) {
        if (drums.paths.size() != kDrumSampleCount || drums.tables.size() != kDrumTablesSize) std::abort();
        const char* begin = reinterpret_cast<const char*>(file.get());
        for (std::string_view path : drums.paths) {
            if (path.data() < begin || path.data() + path.size() > begin + fileSize ||
                path.find_first_of("\r\n") != std::string_view::npos)
                std::abort();
        }
    }
}

const std::vector<Target>& Targets() {
    static const std::vector<Target> targets = {
        {"wav", FuzzWav, wavSeeds},
        {"sectors", FuzzSectors, sectorSeeds},
        {"path_text", FuzzPathText, pathTextSeeds},
        {"split_volumes", FuzzSplitVolumes, splitSeeds},
        {"side_files", FuzzSideFiles, sideFileSeeds},
    };
    return targets;
}

}  // namespace kb::fuzz
