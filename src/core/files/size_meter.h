// SizeMeter: the live figures of the status bar (filled multisample slots, filled drum samples
// and the bank file size as the validation would compute it), cheap enough to run after every
// edit. What it learns about each WAV file is cached by path and modification time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "bank/bank.h"
#include "files/wav.h"

namespace kb::bank {

struct SizeMeterFigures {
    size_t filledSlots = 0;        // multisample slots that name a file
    size_t filledDrumSamples = 0;  // drum samples that name a file
    uint64_t sampleDataSize = 0;   // bytes, as ValidateBank would place them
    uint64_t namesDataSize = 0;    // bytes of path text
    uint64_t totalSize = 0;        // bytes of the bank file
    size_t pendingFiles = 0;       // files not looked at yet (counted as no data)
};

class SizeMeter {
public:
    static constexpr size_t kUnlimited = std::numeric_limits<size_t>::max();

    // Measures `bank` from the cache. At most `probeBudget` files not seen before are opened;
    // the others are counted in pendingFiles, so that a caller can measure again later.
    SizeMeterFigures measure(const Bank& bank, size_t probeBudget = kUnlimited);

    // Looks at the modification time of up to `count` cached files, in turn; a file whose time
    // changed (or that appeared or vanished) is probed again. Returns how many changed.
    size_t recheck(size_t count);

    size_t cachedFiles() const { return m_cache.size(); }

private:
    struct Entry {
        int64_t modified = 0;  // modification time, file clock ticks; 0 when missing
        SampleFileStatus status = SampleFileStatus::Missing;
        uint32_t dataSizeBytes = 0;
    };
    static Entry look(const std::string& path);
    const Entry* find(const std::string& path, size_t& budget, size_t& pending);

    std::unordered_map<std::string, Entry> m_cache;
    std::vector<std::string> m_order;  // cached paths, for recheck's turn
    size_t m_recheckAt = 0;
};

}  // namespace kb::bank
