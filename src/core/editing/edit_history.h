// Edit history: every change an editor makes to the working bank, recorded as it is made, so
// that undo and redo give the bank back byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "bank/bank.h"

namespace kb::editing {

// One user action's changes. The only way an editor operation gets mutable access to the
// bank: the first access to a record, an image range or a path entry saves its old contents,
// so nothing can change without being recorded. Reading goes through bank().
class Edit {
public:
    explicit Edit(bank::Bank& bank, std::string caption = {});
    Edit(const Edit&) = delete;
    Edit& operator=(const Edit&) = delete;

    const bank::Bank& bank() const { return m_bank; }
    const std::string& caption() const { return m_caption; }

    bank::preset& preset(size_t p);
    bank::blend& sound(size_t s);
    bank::s3_multisample_in_bank_file_V1& multisample(size_t m);
    bank::DrumSampleRecord& drumSample(size_t d);
    bank::DrumMultisampleRecord& drumMultisample(size_t i);
    bank::DrumInstrumentRecord& drumInstrument(size_t i);
    bank::global_parameter& globals();
    bank::bank_file_info& fileInfo();
    // Any range of the bank image (offsets as in bank/layout.h).
    std::span<uint8_t> imageBytes(size_t offset, size_t size);

    std::string& multisamplePath(size_t m, size_t k);
    std::string& drumPath(size_t d);

    // Resets multisample m and its 114 paths, as bank::ClearMultisample does.
    void clearMultisample(size_t m);

    // Gives every recorded range and path its old contents back; the edit records nothing.
    void rollBack();

    // True once anything was touched (it may still turn out unchanged).
    bool touchedAnything() const { return !m_ranges.empty() || !m_paths.empty(); }

private:
    friend class EditHistory;
    struct Range {
        uint32_t offset;
        uint32_t size;
        size_t beforeAt;  // position in m_before
    };
    struct PathChange {
        uint32_t index;  // multisample slot index, or kMultisampleSlotCount + drum sample
        std::string before;
    };

    void touch(size_t offset, size_t size);
    std::string& touchPath(uint32_t index);
    std::string& pathAt(uint32_t index);

    bank::Bank& m_bank;
    std::string m_caption;
    std::vector<Range> m_ranges;
    std::vector<uint8_t> m_before;
    std::unordered_set<uint64_t> m_touchedRanges;  // offset << 32 | size
    std::vector<PathChange> m_paths;
    // One bit per path entry, made on the first path touched: a step over a million paths must
    // not cost a hash insertion each.
    std::vector<uint64_t> m_touchedPaths;
};

// Undo and redo over recorded steps, bounded in memory: when the steps hold more than the bound,
// the oldest are dropped. A step larger than the bound alone cannot be kept: the history then
// starts anew after it (undo stops there rather than skip it and corrupt the bank).
class EditHistory {
public:
    static constexpr size_t kDefaultMaxBytes = size_t{64} << 20;

    explicit EditHistory(size_t maxBytes = kDefaultMaxBytes) : m_maxBytes(maxBytes) {}

    // Runs fn(Edit&) on `bank` and records what it changed as one step (nothing when it changed
    // nothing). Returns what fn returns.
    template <typename Fn>
    auto apply(bank::Bank& bank, std::string caption, Fn&& fn) {
        Edit edit(bank, std::move(caption));
        if constexpr (std::is_void_v<decltype(fn(edit))>) {
            fn(edit);
            commit(edit);
        } else {
            auto result = fn(edit);
            commit(edit);
            return result;
        }
    }

    // Records what `edit` changed as one step; drops the redo steps. Returns whether a step was
    // recorded.
    bool commit(Edit& edit);

    bool canUndo() const { return m_position > 0; }
    bool canRedo() const { return m_position < m_steps.size(); }
    std::string undoCaption() const;
    std::string redoCaption() const;
    // Each returns false when there is nothing to undo or redo.
    bool undo(bank::Bank& bank);
    bool redo(bank::Bank& bank);

    // Forgets every step (a bank was opened, imported or cleared).
    void clear();

    // Identifies the bank state the history stands at: equal ids mean equal banks, as far as the
    // history knows. 0 is the state the history started from.
    uint64_t stateId() const { return m_position == 0 ? m_baseId : m_steps[m_position - 1]->id; }

    size_t memoryBytes() const { return m_bytes; }
    size_t maxBytes() const { return m_maxBytes; }
    size_t stepCount() const { return m_steps.size(); }

private:
    struct Step {
        uint64_t id = 0;
        std::string caption;
        std::vector<Edit::Range> ranges;
        std::vector<uint8_t> before;
        std::vector<uint8_t> after;  // same positions as `before`
        std::vector<uint32_t> pathIndex;
        std::vector<std::string> pathBefore;
        std::vector<std::string> pathAfter;
        size_t bytes = 0;
    };

    void dropOldest();

    size_t m_maxBytes;
    std::deque<std::unique_ptr<Step>> m_steps;
    size_t m_position = 0;  // steps [0, m_position) are applied
    size_t m_bytes = 0;
    uint64_t m_nextId = 1;
    uint64_t m_baseId = 0;  // state id when no step is applied
};

}  // namespace kb::editing
