/*
 * Computes the status bar figures from a bank. It walks every multisample path, then every drum
 * path, adding each path's line bytes to the names size and, for each non-empty path, the
 * sector-rounded data size of its probed WAV file. Probe results are cached by path. find opens
 * new files only while the caller's budget lasts and counts the rest as pending. recheck walks the
 * cached paths in the order they were first probed, a few per call, and probes again any file
 * whose modification time moved.
 */
#include "files/size_meter.h"

#include <filesystem>
#include <system_error>

#include "files/validation.h"

namespace kb::bank {

namespace {

// Gives the data size rounded up to whole sectors, or 0 when the file is not Ok or needs more
// sectors than its record may hold; with 512-byte sectors, 1000 bytes round to 2 sectors, that is
// 1024 bytes.
uint64_t placedBytes(SampleFileStatus status, uint32_t dataSizeBytes, uint32_t maxLengthSectors) {
    if (status != SampleFileStatus::Ok)
        return 0;
    const uint64_t sectors = (uint64_t{dataSizeBytes} + kSectorSize - 1) / kSectorSize;
    return sectors > maxLengthSectors ? 0 : sectors * kSectorSize;
}

// A time that cannot be read becomes 0, so to recheck a missing file and a file whose clock reads
// 0 look the same.
int64_t modificationTime(const std::string& path) {
    std::error_code ec;
    const auto time = std::filesystem::last_write_time(path, ec);
    return ec ? 0 : static_cast<int64_t>(time.time_since_epoch().count());
}

}  // namespace

SizeMeter::Entry SizeMeter::look(const std::string& path) {
    Entry e;
    e.modified = modificationTime(path);
    const SampleFileInfo info = ProbeSampleFile(path);
    e.status = info.status;
    e.dataSizeBytes = info.dataSizeBytes;
    return e;
}

// A cache hit costs no budget. A miss with budget left probes the file and also records its path
// in m_order for recheck's turn.
const SizeMeter::Entry* SizeMeter::find(const std::string& path, size_t& budget, size_t& pending) {
    const auto it = m_cache.find(path);
    if (it != m_cache.end())
        return &it->second;
    if (budget == 0) {
        ++pending;
        return nullptr;
    }
    --budget;
    m_order.push_back(path);
    return &m_cache.emplace(path, look(path)).first->second;
}

SizeMeterFigures SizeMeter::measure(const Bank& bank, size_t probeBudget) {
    SizeMeterFigures f;
    uint64_t names = 0;
    for (const std::string& path : bank.allMultisamplePaths()) {
        names += PathLineBytes(path);
        if (isEmptyPath(path))
            continue;
        ++f.filledSlots;
        if (const Entry* e = find(path, probeBudget, f.pendingFiles))
            f.sampleDataSize += placedBytes(e->status, e->dataSizeBytes, kMaxSlotLengthSectors);
    }
    for (const std::string& path : bank.drumPaths()) {
        names += PathLineBytes(path);
        if (isEmptyPath(path))
            continue;
        ++f.filledDrumSamples;
        if (const Entry* e = find(path, probeBudget, f.pendingFiles))
            f.sampleDataSize += placedBytes(e->status, e->dataSizeBytes, kMaxDrumLengthSectors);
    }
    f.namesDataSize = names;
    f.totalSize = BankFileSize(f.sampleDataSize, names);
    return f;
}

size_t SizeMeter::recheck(size_t count) {
    size_t changed = 0;
    count = std::min(count, m_order.size());
    for (size_t i = 0; i < count; ++i) {
        if (m_recheckAt >= m_order.size())
            m_recheckAt = 0;
        const std::string& path = m_order[m_recheckAt++];
        Entry& e = m_cache[path];
        if (modificationTime(path) == e.modified)
            continue;
        e = look(path);
        ++changed;
    }
    return changed;
}

}  // namespace kb::bank
