/*
 * Records each user action as byte ranges of the bank image and path strings saved at first touch,
 * and keeps committed actions as undo steps. Each Edit accessor calls touch or touchPath before
 * handing out a mutable reference, so the old contents are saved first. rollBack restores those
 * contents, while EditHistory::commit compares them with the current bank and keeps only the
 * changed parts as a Step holding before and after bytes. Steps live in a deque in which
 * m_position splits applied steps from redo steps, and their byte total is bounded by m_maxBytes.
 * Each step takes an id from m_nextId, and m_baseId names the state at position zero, so stateId
 * follows undo, redo, dropping and clearing.
 */
#include "editing/edit_history.h"

#include <cstring>

namespace kb::editing {

using bank::Region;

namespace {

// Path indexes below this are multisample slot paths (slot m * kSlotsPerMultisample + k); indexes
// from it on are drum sample paths, drum sample d at kDrumPathBase + d.
constexpr uint32_t kDrumPathBase = static_cast<uint32_t>(bank::kMultisampleSlotCount);

// Byte offset of record `index` in the image: the region's start plus index whole records, e.g.
// record 3 of size 100 starts 300 bytes into its region.
size_t recordOffset(Region r, size_t index, size_t size) { return bank::region(r).offset + index * size; }

}  // namespace

Edit::Edit(bank::Bank& bank, std::string caption) : m_bank(bank), m_caption(std::move(caption)) {}

// Saves the bytes once per exact (offset, size) pair, keyed with the offset in the high 32 bits
// and the size in the low ones. An overlapping range with a different pair is saved again and may
// capture already-changed bytes; restoring in reverse order lets the earliest copy win.
void Edit::touch(size_t offset, size_t size) {
    const uint64_t key = (static_cast<uint64_t>(offset) << 32) | static_cast<uint32_t>(size);
    if (!m_touchedRanges.insert(key).second) return;
    m_ranges.push_back({static_cast<uint32_t>(offset), static_cast<uint32_t>(size), m_before.size()});
    m_before.insert(m_before.end(), m_bank.image() + offset, m_bank.image() + offset + size);
}

// Reads and writes without recording; only touchPath and the history's own replays use it.
std::string& Edit::pathAt(uint32_t index) {
    return index < kDrumPathBase ? m_bank.allMultisamplePaths()[index] : m_bank.drumPath(index - kDrumPathBase);
}

std::string& Edit::touchPath(uint32_t index) {
    std::string& path = pathAt(index);
    // The bitset is allocated on the first path touch, one bit per path line: index 130 lands in
    // word 2, bit 2.
    if (m_touchedPaths.empty()) m_touchedPaths.assign((bank::kPathLineCount + 63) / 64, 0);
    uint64_t& word = m_touchedPaths[index / 64];
    const uint64_t bit = uint64_t{1} << (index % 64);
    if ((word & bit) == 0) {
        word |= bit;
        // The saved copy is the path as it was at first touch; later writes through the returned
        // reference leave it alone.
        m_paths.push_back({index, path});
    }
    return path;
}

bank::preset& Edit::preset(size_t p) {
    touch(recordOffset(Region::Presets, p, bank::kPresetSize), bank::kPresetSize);
    return m_bank.presetAt(p);
}

bank::blend& Edit::sound(size_t s) {
    touch(recordOffset(Region::Sounds, s, bank::kBlendSize), bank::kBlendSize);
    return m_bank.soundAt(s);
}

bank::s3_multisample_in_bank_file_V1& Edit::multisample(size_t m) {
    touch(recordOffset(Region::Multisamples, m, bank::kMultisampleSize), bank::kMultisampleSize);
    return m_bank.multisampleAt(m);
}

bank::DrumSampleRecord& Edit::drumSample(size_t d) {
    touch(recordOffset(Region::DrumSamples, d, bank::kDrumSampleSize), bank::kDrumSampleSize);
    return m_bank.drumSampleAt(d);
}

bank::DrumMultisampleRecord& Edit::drumMultisample(size_t i) {
    touch(recordOffset(Region::DrumMultisamples, i, bank::kDrumMultisampleSize), bank::kDrumMultisampleSize);
    return m_bank.drumMultisampleAt(i);
}

bank::DrumInstrumentRecord& Edit::drumInstrument(size_t i) {
    touch(recordOffset(Region::DrumInstruments, i, bank::kDrumInstrumentSize), bank::kDrumInstrumentSize);
    return m_bank.drumInstrumentAt(i);
}

bank::global_parameter& Edit::globals() {
    touch(bank::region(Region::GlobalParameter).offset, bank::kGlobalParameterSize);
    return m_bank.globals();
}

bank::bank_file_info& Edit::fileInfo() {
    touch(bank::region(Region::BankFileInfo).offset, bank::kBankFileInfoSize);
    return m_bank.fileInfo();
}

std::span<uint8_t> Edit::imageBytes(size_t offset, size_t size) {
    touch(offset, size);
    return {m_bank.image() + offset, size};
}

std::string& Edit::multisamplePath(size_t m, size_t k) {
    return touchPath(static_cast<uint32_t>(m * bank::kSlotsPerMultisample + k));
}

std::string& Edit::drumPath(size_t d) { return touchPath(kDrumPathBase + static_cast<uint32_t>(d)); }

void Edit::clearMultisample(size_t m) {
    multisample(m).initialise();
    for (size_t k = 0; k < bank::kSlotsPerMultisample; ++k) {
        // Each path is recorded even when it already holds the marker; commit drops the ones that
        // end unchanged.
        std::string& path = multisamplePath(m, k);
        if (path != bank::kEmptyPathMarker) path = bank::kEmptyPathMarker;
    }
}

// Ranges go back newest first so that, for overlapping ranges, the earliest saved bytes are
// written last. Afterwards the edit holds no records and can record again.
void Edit::rollBack() {
    for (auto it = m_ranges.rbegin(); it != m_ranges.rend(); ++it) {
        std::memcpy(m_bank.image() + it->offset, m_before.data() + it->beforeAt, it->size);
    }
    for (auto it = m_paths.rbegin(); it != m_paths.rend(); ++it) pathAt(it->index) = it->before;
    m_ranges.clear();
    m_before.clear();
    m_touchedRanges.clear();
    m_paths.clear();
    m_touchedPaths.clear();
}

// Every record of the edit is cleared whether or not a step is kept, so the same Edit can go on
// recording from the current bank.
bool EditHistory::commit(Edit& edit) {
    auto step = std::make_unique<Step>();
    // Keep only what really changed: a range whose bytes are as before is no change.
    for (const Edit::Range& r : edit.m_ranges) {
        const uint8_t* now = edit.m_bank.image() + r.offset;
        const uint8_t* was = edit.m_before.data() + r.beforeAt;
        if (std::memcmp(now, was, r.size) == 0) continue;
        step->ranges.push_back({r.offset, r.size, step->before.size()});
        step->before.insert(step->before.end(), was, was + r.size);
        step->after.insert(step->after.end(), now, now + r.size);
    }
    // What the kept paths will cost, before copying them: a step too large to keep is not built.
    size_t pathBytes = 0;
    size_t changedPaths = 0;
    for (const Edit::PathChange& p : edit.m_paths) {
        const std::string& now = edit.pathAt(p.index);
        if (now == p.before) continue;
        ++changedPaths;
        // Estimated cost of one changed path: its index, two string objects, the old string's
        // buffer and the new text with its terminator.
        pathBytes += sizeof(uint32_t) + 2 * sizeof(std::string) + p.before.capacity() + now.size() + 1;
    }
    // before and after always have equal lengths, hence the factor 2.
    step->bytes = sizeof(Step) + step->before.size() * 2 + step->ranges.size() * sizeof(Edit::Range) + pathBytes;
    // A step too large to keep has its paths counted but never copied, since it is discarded
    // below.
    if (step->bytes <= m_maxBytes) {
        step->pathIndex.reserve(changedPaths);
        step->pathBefore.reserve(changedPaths);
        step->pathAfter.reserve(changedPaths);
        for (Edit::PathChange& p : edit.m_paths) {
            const std::string& now = edit.pathAt(p.index);
            if (now == p.before) continue;
            step->pathIndex.push_back(p.index);
            // The old text is moved out rather than copied; the edit's records are cleared right
            // after.
            step->pathBefore.push_back(std::move(p.before));
            step->pathAfter.push_back(now);
        }
    }
    // changedPaths counts changes even for a too-large step, so such a change still returns true.
    const bool changed = !step->ranges.empty() || changedPaths != 0;
    edit.m_ranges.clear();
    edit.m_before.clear();
    edit.m_touchedRanges.clear();
    edit.m_paths.clear();
    edit.m_touchedPaths.clear();
    if (!changed) return false;

    step->caption = edit.caption();
    step->id = m_nextId++;

    // A new step ends the redo branch.
    while (m_steps.size() > m_position) {
        m_bytes -= m_steps.back()->bytes;
        m_steps.pop_back();
    }
    if (step->bytes > m_maxBytes) {
        // Cannot be kept: the bank now stands at a state no older step leads back to.
        m_steps.clear();
        m_position = 0;
        m_bytes = 0;
        // A fresh base id makes stateId differ from every earlier id, so the bank no longer
        // matches any state before this step.
        m_baseId = step->id;
        return true;
    }
    m_bytes += step->bytes;
    m_steps.push_back(std::move(step));
    m_position = m_steps.size();
    while (m_bytes > m_maxBytes) dropOldest();
    return true;
}

// The dropped step's id becomes the base id, because position 0 now stands at the state after that
// step.
void EditHistory::dropOldest() {
    m_bytes -= m_steps.front()->bytes;
    m_baseId = m_steps.front()->id;
    m_steps.pop_front();
    --m_position;
}

std::string EditHistory::undoCaption() const { return canUndo() ? m_steps[m_position - 1]->caption : std::string(); }

std::string EditHistory::redoCaption() const { return canRedo() ? m_steps[m_position]->caption : std::string(); }

bool EditHistory::undo(bank::Bank& bank) {
    if (!canUndo()) return false;
    const Step& step = *m_steps[--m_position];
    // Reverse order, as in Edit::rollBack, so overlapping ranges end with their oldest bytes.
    for (auto it = step.ranges.rbegin(); it != step.ranges.rend(); ++it) {
        std::memcpy(bank.image() + it->offset, step.before.data() + it->beforeAt, it->size);
    }
    // A temporary Edit only to reach pathAt, which records nothing, so the paths are written
    // without starting a new step.
    Edit paths(bank);
    for (size_t i = step.pathIndex.size(); i-- > 0;) paths.pathAt(step.pathIndex[i]) = step.pathBefore[i];
    return true;
}

bool EditHistory::redo(bank::Bank& bank) {
    if (!canRedo()) return false;
    const Step& step = *m_steps[m_position++];
    for (const Edit::Range& r : step.ranges) {
        // `after` shares the positions of `before`, so beforeAt indexes it too.
        std::memcpy(bank.image() + r.offset, step.after.data() + r.beforeAt, r.size);
    }
    Edit paths(bank);
    for (size_t i = 0; i < step.pathIndex.size(); ++i) paths.pathAt(step.pathIndex[i]) = step.pathAfter[i];
    return true;
}

// A fresh base id means the state after clearing never matches an id handed out before.
void EditHistory::clear() {
    m_steps.clear();
    m_position = 0;
    m_bytes = 0;
    m_baseId = m_nextId++;
}

}  // namespace kb::editing
