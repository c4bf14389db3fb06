// The where-used chain: from a WAV path, a multisample or a sound up to the set list, in one
// report: path -> multisample slots -> sounds (zones) -> presets (uppers, on or off) -> set-list
// entries.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "ui/ui.h"

namespace kb::maintenance {

struct WhereUsedStart {
    enum class Kind { Path, Multisample, Sound };
    Kind kind = Kind::Path;
    std::string path;   // Kind::Path: compared with the slot paths byte for byte
    size_t number = 0;  // Kind::Multisample or Kind::Sound: the record number
};

inline constexpr std::string_view kWhereUsedCaption = "Where is this used?";
inline constexpr std::string_view kWhereUsedTitle = "Report: Where Is This Used?";

// The report lines, one level after another. Each level starts with a line "<Level>: <count>"
// followed by one indented line per item with the links that lead to it:
//   Where is this used: WAV file /lib/Piano/C4.wav
//   Multisample slots: 1
//     MS0001 [Piano] slot 048
//   Sounds: 1
//     Sound 0005 [Grand]: zone 01 MS0001, zone 02 MS0001
//   Presets: 1
//     Preset 0010 [Concert]: upper 1 ON sound 0005
//   Set-list entries: 1
//     Entry 003: preset 0010 [Concert]
// Names are shown without their trailing blanks. Multisamples 0-9999 are searched; a zone holding
// 0 refers to no multisample.
std::vector<std::string> WhereUsedLines(const bank::Bank& bank, const WhereUsedStart& start);

// Shows those lines in the report window titled kWhereUsedTitle.
void ShowWhereUsed(const bank::Bank& bank, const WhereUsedStart& start, ui::Ui& ui);

}  // namespace kb::maintenance
