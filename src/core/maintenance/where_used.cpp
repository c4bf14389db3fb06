/*
 * Builds the where-used report by marking one level after another in boolean vectors. The starting
 * point marks multisamples, either by matching a slot path or directly by number, or it marks a
 * single sound. Sounds whose zones name a marked multisample are then marked, then presets whose
 * uppers name a marked sound. Finally the set-list entries naming a marked preset are listed. Each
 * level adds a count line followed by its item lines. When the start is a sound, the sounds level
 * is left out.
 */
#include "maintenance/where_used.h"

#include <vector>

#include "text/printf.h"

namespace kb::maintenance {

namespace {

using text::Printf;

// Strips trailing spaces only; leading blanks stay.
std::string trimmed(std::string name) {
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

std::string multisampleName(const bank::Bank& bank, size_t m) {
    return trimmed(bank::MultisampleNameToText(bank, m));
}
std::string soundName(const bank::Bank& bank, size_t s) {
    return trimmed(bank::SoundNameToText(bank, s));
}
std::string presetName(const bank::Bank& bank, size_t p) {
    return trimmed(bank::PresetNameToText(bank, p));
}

}  // namespace

std::vector<std::string> WhereUsedLines(const bank::Bank& bank, const WhereUsedStart& start) {
    std::vector<std::string> lines;
    // These markers carry the chain: each level reads the marks of the level below and sets the
    // marks of its own.
    std::vector<bool> multisamples(bank::kMultisampleCount, false);
    std::vector<bool> sounds(bank::kSoundCount, false);
    std::vector<bool> presets(bank::kPresetCount, false);

    using Kind = WhereUsedStart::Kind;
    switch (start.kind) {
        case Kind::Path: {
            lines.push_back("Where is this used: WAV file " + start.path);
            std::vector<std::string> slots;
            // Every slot of every multisample is compared, including multisample 0. A path used in
            // several slots therefore gives one line per slot.
            for (size_t m = 0; m < bank::kMultisampleCount; ++m) {
                for (size_t k = 0; k < bank::kSlotsPerMultisample; ++k) {
                    if (bank.multisamplePath(m, k) != start.path)
                        continue;
                    multisamples[m] = true;
                    slots.push_back(Printf("  MS%04zu [", m) + multisampleName(bank, m) +
                                    Printf("] slot %03zu", k));
                }
            }
            lines.push_back("Multisample slots: " + std::to_string(slots.size()));
            lines.insert(lines.end(), slots.begin(), slots.end());
            break;
        }
        case Kind::Multisample:
            lines.push_back(Printf("Where is this used: multisample MS%04zu [", start.number) +
                            multisampleName(bank, start.number) + "]");
            multisamples[start.number] = true;
            break;
        case Kind::Sound:
            lines.push_back(Printf("Where is this used: sound %04zu [", start.number) +
                            soundName(bank, start.number) + "]");
            sounds[start.number] = true;
            break;
    }

    // When the start is a sound, that sound is already marked and no sounds level is printed.
    if (start.kind != Kind::Sound) {
        std::vector<std::string> items;
        for (size_t s = 0; s < bank::kSoundCount; ++s) {
            std::string links;
            const bank::blend& sound = bank.soundAt(s);
            for (size_t z = 0; z < bank::kZonesPerSound; ++z) {
                const uint16_t m = sound.zone(z).multisample();
                // Zone number 0 means no multisample, and numbers past the table are skipped
                // before indexing.
                if (m == 0 || m >= bank::kMultisampleCount || !multisamples[m])
                    continue;
                links += (links.empty() ? "" : ", ") +
                         Printf("zone %02zu MS%04u", z + 1, static_cast<unsigned>(m));
            }
            if (links.empty())
                continue;
            // Marking the sound here is what lets the preset level below find the uppers that name
            // it.
            sounds[s] = true;
            items.push_back(Printf("  Sound %04zu [", s) + soundName(bank, s) + "]: " + links);
        }
        lines.push_back("Sounds: " + std::to_string(items.size()));
        lines.insert(lines.end(), items.begin(), items.end());
    }

    {
        std::vector<std::string> items;
        for (size_t p = 0; p < bank::kPresetCount; ++p) {
            std::string links;
            const bank::preset& preset = bank.presetAt(p);
            for (size_t u = 0; u < bank::kUppersPerPreset; ++u) {
                const bank::upper_parameters& upper = preset.upper(u);
                const uint16_t s = upper.soundNumber();
                // Uppers count whether they are on or off; the line shows which.
                if (s >= bank::kSoundCount || !sounds[s])
                    continue;
                links += (links.empty() ? "" : ", ") + Printf("upper %zu %s sound %04u", u + 1,
                                                              upper.isOn() ? "ON" : "OFF",
                                                              static_cast<unsigned>(s));
            }
            if (links.empty())
                continue;
            presets[p] = true;
            items.push_back(Printf("  Preset %04zu [", p) + presetName(bank, p) + "]: " + links);
        }
        lines.push_back("Presets: " + std::to_string(items.size()));
        lines.insert(lines.end(), items.begin(), items.end());
    }

    {
        std::vector<std::string> items;
        const bank::global_parameter& globals = bank.globals();
        for (size_t e = 0; e < bank::global_parameter::kSetListEntryCount; ++e) {
            const uint16_t p = globals.setListEntry(e);
            // Entries that name a preset number past the table are skipped.
            if (p >= bank::kPresetCount || !presets[p])
                continue;
            items.push_back(Printf("  Entry %03zu: preset %04u [", e, static_cast<unsigned>(p)) +
                            presetName(bank, p) + "]");
        }
        lines.push_back("Set-list entries: " + std::to_string(items.size()));
        lines.insert(lines.end(), items.begin(), items.end());
    }
    return lines;
}

void ShowWhereUsed(const bank::Bank& bank, const WhereUsedStart& start, ui::Ui& ui) {
    // The lines are built in full before the window opens, and the window is closed right after it
    // is shown.
    ui.ShowReport(kWhereUsedTitle, WhereUsedLines(bank, start));
    ui.CloseReport();
}

}  // namespace kb::maintenance
