/*
 * Three maintenance passes for the checks menu. Each shows a progress window and returns a
 * ScanResult of counts and report lines. CheckFreeSounds marks the sounds named by uppers that
 * differ from a freshly initialised upper, then lists the non-empty sounds left unmarked.
 * FixDuplicatedSounds groups the non-empty sounds by their raw bytes and points uppers at one
 * sound of each group through the edit. FixStereoGroup works out each sound's channels from the
 * multisamples its zones name, probing each multisample only once, and flips the Stereo group bit
 * wherever it disagrees.
 */
#include "maintenance/sound_fixes.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "editing/list_operations.h"
#include "files/wav.h"
#include "maintenance/equal_groups.h"
#include "text/printf.h"

namespace kb::maintenance {

namespace {

using bank::Bank;
using bank::kMultisampleCount;
using bank::kPresetCount;
using bank::kSoundCount;
using text::Printf;

// The progress window of one worker: caption, then a percentage per item.
class Progress {
public:
    // The window shows 0 at once, which matches m_percent's starting value, so the first call to
    // at() does not repeat it.
    Progress(ui::Ui& ui, std::string_view caption) : m_ui(ui) {
        m_ui.ProgressOpen('c');
        m_ui.ProgressText(caption);
        m_ui.ProgressPercent(0);
    }
    ~Progress() { m_ui.ProgressClose(); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // Redraws and processes events only when the whole percent changes. For example, 150 of 10000
    // gives 1, so a pass over 10,000 items makes at most about 100 updates. total must not be 0.
    void at(size_t done, size_t total) {
        const int percent = static_cast<int>(done * 100 / total);
        if (percent == m_percent)
            return;
        m_percent = percent;
        m_ui.ProgressPercent(percent);
        m_ui.ProcessEvents();
    }

private:
    ui::Ui& m_ui;
    int m_percent = 0;
};

std::string soundText(const Bank& bank, size_t s) {
    return Printf("Sound %04zu [ ", s) + bank::SoundNameToText(bank, s) + " ]";
}

// Whether a multisample holds a stereo sample, as far as can be told.
enum class Channels : uint8_t { NotAsked, Mono, Stereo, Unknown };

struct MultisampleChannels {
    Channels channels = Channels::NotAsked;
    std::string unreadable;  // the first WAV file that could not be read, when Unknown
};

// The result starts as Mono, and the first stereo slot returns Stereo at once. A failed probe sets
// Unknown only once, so the first unreadable path is the one kept. A later stereo slot still
// returns Stereo over Unknown.
MultisampleChannels channelsOf(const Bank& bank, size_t m) {
    const bank::s3_multisample_in_bank_file_V1& record = bank.multisampleAt(m);
    MultisampleChannels result{Channels::Mono, {}};
    for (size_t k = 0; k < bank::kSlotsPerMultisample; ++k) {
        const std::string& path = bank.multisamplePath(m, k);
        if (bank::isEmptyPath(path))
            continue;
        const bank::s3_sample_in_bank_file_V1& slot = record.slot(k);
        // A slot that has a sector is judged by its location word, without reading any file; only
        // slots without a sector are probed from disk.
        if (slot.sector() != 0) {
            if (slot.isStereo())
                return {Channels::Stereo, {}};
            continue;
        }
        const bank::SampleFileInfo info = bank::ProbeSampleFile(path);
        if (info.status == bank::SampleFileStatus::Ok) {
            if (info.channels == 2)
                return {Channels::Stereo, {}};
        } else if (result.channels != Channels::Unknown) {
            result = {Channels::Unknown, path};
        }
    }
    return result;
}

}  // namespace

ScanResult CheckFreeSounds(const Bank& bank, ui::Ui& ui) {
    Progress progress(ui, "Checking For FREE Sounds...");
    // The reference default upper: uppers that match it byte for byte are not taken as naming a
    // sound.
    bank::upper_parameters fresh;
    fresh.initialise();
    std::vector<bool> named(kSoundCount, false);
    for (size_t p = 0; p < kPresetCount; ++p) {
        for (size_t u = 0; u < bank::kUppersPerPreset; ++u) {
            const bank::upper_parameters& upper = bank.presetAt(p).upper(u);
            if (std::memcmp(upper.bytes, fresh.bytes, sizeof fresh.bytes) == 0)
                continue;
            // Sound numbers past the table are ignored instead of being used as an index.
            if (upper.soundNumber() < kSoundCount)
                named[upper.soundNumber()] = true;
        }
    }
    ScanResult result;
    for (size_t s = 0; s < kSoundCount; ++s) {
        // A sound is reported only if it is both unnamed and not empty.
        if (!named[s] && !editing::IsEmptySound(bank, s)) {
            result.lines.push_back(soundText(bank, s));
            ++result.count;
        }
        progress.at(s + 1, kSoundCount);
    }
    return result;
}

ScanResult FixDuplicatedSounds(editing::Edit& edit, ui::Ui& ui) {
    Progress progress(ui, "Automatic fix DUPLICATED SOUNDS...");
    const Bank& bank = edit.bank();
    std::vector<uint32_t> sound;
    std::vector<std::string_view> bytes;
    for (size_t s = 0; s < kSoundCount; ++s) {
        if (editing::IsEmptySound(bank, s))
            continue;
        sound.push_back(static_cast<uint32_t>(s));
        // These views point into the bank's sound bytes. They are grouped before this function
        // makes any edit.
        bytes.emplace_back(reinterpret_cast<const char*>(bank.soundAt(s).bytes), bank::kBlendSize);
    }
    // groupOf is indexed by position in `sound`, not by sound number, which is why group members
    // are mapped back through `sound` below.
    const EqualGroups groups = GroupEqualTexts(bytes);

    // keeper[s]: the sound an upper naming s is pointed at (s itself when it has no earlier twin).
    std::vector<uint16_t> keeper(kSoundCount);
    // Every sound starts as its own keeper, so uppers that name a sound without a twin are left
    // alone.
    for (size_t s = 0; s < kSoundCount; ++s) keeper[s] = static_cast<uint16_t>(s);
    for (size_t item = 0; item < sound.size(); ++item) {
        const uint32_t g = groups.groupOf[item];
        if (g != EqualGroups::kAlone)
            keeper[sound[item]] = static_cast<uint16_t>(sound[groups.group(g).front()]);
    }

    ScanResult result;
    for (size_t p = 0; p < kPresetCount; ++p) {
        for (size_t u = 0; u < bank::kUppersPerPreset; ++u) {
            const uint16_t s = bank.presetAt(p).upper(u).soundNumber();
            // Skips numbers past the table and uppers that already name their keeper.
            if (s >= kSoundCount || keeper[s] == s)
                continue;
            result.lines.push_back(Printf("Preset %04zu [ ", p) + bank::PresetNameToText(bank, p) +
                                   Printf(" ] Upper %zu: ", u + 1) + soundText(bank, s) + " -> " +
                                   soundText(bank, keeper[s]));
            // The report line is built before this write, so it shows the old sound number next to
            // the new one.
            edit.preset(p).upper(u).setSoundNumber(keeper[s]);
            ++result.count;
        }
        progress.at(p + 1, kPresetCount);
    }
    // Every upper that was counted was also rewritten, so the two counts are equal.
    result.changed = result.count;
    return result;
}

ScanResult FixStereoGroup(editing::Edit& edit, ui::Ui& ui) {
    Progress progress(ui, "Automatic sounds STEREO GROUP checker...");
    const Bank& bank = edit.bank();
    // Each multisample is looked at once, however many zones name it.
    std::vector<MultisampleChannels> multisamples(kMultisampleCount);
    std::vector<std::string> undecided;
    ScanResult result;
    for (size_t s = 0; s < kSoundCount; ++s) {
        const bank::blend& sound = bank.soundAt(s);
        Channels channels = Channels::Mono;
        const std::string* unreadable = nullptr;
        // The loop stops at the first stereo multisample. Unknown does not stop it, so a later
        // stereo zone still decides the sound.
        for (size_t z = 0; z < bank::kZonesPerSound && channels != Channels::Stereo; ++z) {
            const uint16_t m = sound.zone(z).multisample();
            if (m == 0 || m >= kMultisampleCount)
                continue;
            MultisampleChannels& known = multisamples[m];
            if (known.channels == Channels::NotAsked)
                known = channelsOf(bank, m);
            if (known.channels == Channels::Stereo) {
                channels = Channels::Stereo;
            } else if (known.channels == Channels::Unknown && !unreadable) {
                channels = Channels::Unknown;
                unreadable = &known.unreadable;
            }
        }
        const bool stereo = sound.inGroup(bank::SoundGroup::Stereo);
        // A sound whose channels are Unknown is never changed; it only gets a line in the
        // undecided part.
        if (channels == Channels::Unknown) {
            undecided.push_back(soundText(bank, s) +
                                " : not changed, WAV file cannot be read: " + *unreadable);
        } else if ((channels == Channels::Stereo) != stereo) {
            result.lines.push_back(soundText(bank, s) +
                                   (stereo ? " : Stereo group CLEARED" : " : Stereo group SET"));
            edit.sound(s).setInGroup(bank::SoundGroup::Stereo, !stereo);
            ++result.changed;
        }
        progress.at(s + 1, kSoundCount);
    }
    result.count = result.changed + static_cast<uint32_t>(undecided.size());
    // A blank line separates changed sounds from undecided ones, and only when both kinds are
    // present.
    if (!undecided.empty() && !result.lines.empty())
        result.lines.emplace_back();
    result.lines.insert(result.lines.end(), undecided.begin(), undecided.end());
    return result;
}

}  // namespace kb::maintenance
