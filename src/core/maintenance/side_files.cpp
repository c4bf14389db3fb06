// The side-file commands over the formats of files/side_files.
#include "maintenance/side_files.h"

#include <cstdio>
#include <cstring>
#include <span>
#include <unordered_map>
#include <vector>

#include "files/side_files.h"
#include "files/split_file.h"

namespace kb::maintenance {

namespace {

using bank::Bank;

// These kind names finish the messages of refuseLoad and failSave, after "Cannot read the " or
// "Cannot write the ".
constexpr const char* kKppKind = "program parameter file";
constexpr const char* kKspKind = "system parameter file";
constexpr const char* kDrumInfoKind = "drum info file";
constexpr const char* kNameListKind = "name list file";

// The side files are small; anything larger than this is not one of them.
constexpr uint64_t kMaxParameterFileSize = uint64_t{1} << 20;
// A drum info file holds 3.3 MB of tables and 32,768 path lines.
constexpr uint64_t kMaxDrumInfoFileSize = uint64_t{1} << 30;

// Closes the progress window on every way out unless it was closed already.
class ProgressScope {
public:
    // The window opens as soon as a command starts, so progress shows from its first step; the
    // commands here pass 'r' for loads and 'w' for saves.
    ProgressScope(ui::Ui& ui, char kind, std::string_view text) : m_ui(ui) {
        m_ui.ProgressOpen(kind);
        m_ui.ProgressText(text);
    }
    // The destructor goes through close(), so an early return after an explicit close does not
    // close the window a second time.
    ~ProgressScope() { close(); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
    // Callers close before they show an error or a question, so the progress window is gone before
    // that message appears.
    void close() {
        if (m_open)
            m_ui.ProgressClose();
        m_open = false;
    }

private:
    ui::Ui& m_ui;
    // Starts true because the constructor has already opened the window.
    bool m_open = true;
};

// Closes the progress window and then shows the error. It always returns false, so a load can
// return its value directly. Loads call it before they write anything into the bank, which is why
// the message can say nothing was changed.
bool refuseLoad(ui::Ui& ui, ProgressScope& progress, const char* kind, const std::string& path,
                const std::string& problem) {
    progress.close();
    ui.Error("Error", std::string("Cannot read the ") + kind + ":\n" + path + "\n\n" + problem +
                          "\n\nNothing was changed.");
    return false;
}

// Works like refuseLoad, but for saves, and without the line saying nothing was changed.
bool failSave(ui::Ui& ui, ProgressScope& progress, const char* kind, const std::string& path,
              const std::string& problem) {
    progress.close();
    ui.Error("Error", std::string("Cannot write the ") + kind + ":\n" + path + "\n\n" + problem);
    return false;
}

// Writes `data` as the whole file at `path`, replacing it only once complete.
bool writeFile(const std::string& path, std::span<const uint8_t> data, std::string& problem) {
    // The three steps short-circuit: the first one that fails stops the chain. Abort runs
    // whichever step failed, and the problem text is taken from the writer after that.
    bank::MySplitFileWriter out;
    if (!out.Open(path, false) || !out.WriteStream(data) || !out.Close()) {
        out.Abort();
        problem = out.errorMessage();
        return false;
    }
    return true;
}

// Puts one unsigned value into a pattern that must hold exactly one %u. snprintf cuts text past
// 159 characters and always ends the buffer, so the result fits the array.
std::string format(const char* pattern, unsigned value) {
    char text[160];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// The zone report of step 2: one line per zone; `unmatched` counts the zones whose stored name
// differs from the current name of their multisample.
std::vector<std::string> zoneReport(const Bank& bank, size_t s,
                                    const std::array<std::string, bank::kZonesPerSound>& stored,
                                    unsigned& unmatched) {
    // Zones are numbered from 1 in the text. A zone holding multisample 0 is listed as unused and
    // never counts as unmatched; for example, zone index 0 with multisample 0 gives "Zone Velo 1:
    // [NOT USED]".
    std::vector<std::string> lines;
    unmatched = 0;
    const bank::blend& sound = bank.soundAt(s);
    for (size_t z = 0; z < bank::kZonesPerSound; ++z) {
        const unsigned zone = static_cast<unsigned>(z + 1);
        const unsigned m = sound.zone(z).multisample();
        if (m == 0) {
            lines.push_back(format("Zone Velo %u: [NOT USED]", zone));
            continue;
        }
        // The name text is compared exactly as MultisampleNameToText returns it, trailing blanks
        // included, with the name stored in the file.
        const std::string current = bank::MultisampleNameToText(bank, m);
        const bool same = current == stored[z];
        if (!same)
            ++unmatched;
        lines.push_back(format(same ? "Zone Velo %u: [OK]" : "Zone Velo %u: [ERRORR]", zone) +
                        "   original: " + stored[z] + ";   assigned: " + current);
    }
    return lines;
}

// Re-points every zone with a multisample to the lowest-numbered multisample whose name equals
// the stored one; zones whose name is nowhere stay as they are.
void matchZones(editing::Edit& e, size_t s,
                const std::array<std::string, bank::kZonesPerSound>& stored) {
    const Bank& bank = e.bank();
    // Multisample 0 is never put in the map, so a zone can never be re-pointed to it. emplace
    // keeps the first entry for a name, which is why the ascending loop leaves the lowest number.
    std::unordered_map<std::string, uint16_t> byName;
    byName.reserve(bank::kMultisampleCount);
    // In ascending order, so that the first (lowest) number of a name stays.
    for (size_t m = 1; m < bank::kMultisampleCount; ++m)
        byName.emplace(bank::MultisampleNameToText(bank, m), static_cast<uint16_t>(m));
    for (size_t z = 0; z < bank::kZonesPerSound; ++z) {
        if (bank.soundAt(s).zone(z).multisample() == 0)
            continue;
        const auto found = byName.find(stored[z]);
        // The edit is written only when the number would change, so zones that already point at
        // the right multisample add no edit.
        if (found != byName.end() && found->second != bank.soundAt(s).zone(z).multisample())
            e.sound(s).zone(z).setMultisample(found->second);
    }
}

}  // namespace

// The whole image is built in memory first. If BuildKppFile fails, the file at path is never
// opened; otherwise writeFile writes it in a single pass.
bool SaveSoundParameters(const Bank& bank, size_t s, const std::string& path, ui::Ui& ui) {
    ProgressScope progress(ui, 'w', "Reading KPP file...");
    bank::KppImage file{};
    std::string problem;
    if (!bank::BuildKppFile(bank, s, file, problem))
        return failSave(ui, progress, kKppKind, path, problem);
    if (!writeFile(path, file, problem))
        return failSave(ui, progress, kKppKind, path, problem);
    ui.ProgressPercent(100);
    return true;
}

bool LoadSoundParameters(editing::Edit& e, size_t s, const std::string& path, ui::Ui& ui) {
    ProgressScope progress(ui, 'r', "Reading KPP file...");
    std::vector<uint8_t> data;
    std::string problem;
    bank::KppContents contents;
    // The size cap and the parse both run before anything is copied, so a refused file leaves
    // sound s as it was.
    if (!bank::ReadWholeFile(path, kMaxParameterFileSize, data, problem) ||
        !bank::ParseKppFile(data, contents, problem)) {
        return refuseLoad(ui, progress, kKppKind, path, problem);
    }
    // After this copy, the zones hold the multisample numbers that were stored in the file. Those
    // numbers may name other multisamples in this bank, which is what the report loop below
    // checks.
    std::memcpy(e.sound(s).bytes, contents.sound.data(), contents.sound.size());
    ui.ProgressPercent(100);
    // Closed here because everything that follows is a question or a report window.
    progress.close();

    // The loop asks the matching question at most once. On the first pass with mismatches it
    // offers matching. On the second pass it either reports success or reports the remaining
    // mismatches, and then it returns. Every way out of the loop returns true, because the sound
    // has already been loaded.
    bool matchingTried = false;
    for (;;) {
        unsigned unmatched = 0;
        std::vector<std::string> report = zoneReport(e.bank(), s, contents.storedNames, unmatched);
        if (unmatched == 0) {
            if (ui.AskYesNo("Info",
                            "All multisamples is FOUND!!!\nImport is OK!\n\nShow report ?")) {
                // The header line is added only to the copy shown, after the user has asked to see
                // the report.
                report.insert(report.begin(), "No UNMATCHED multisamples FOUND!!!");
                ui.ShowReport("Report: MATCHED Multisamples", report);
                ui.CloseReport();
            }
            return true;
        }
        if (matchingTried) {
            if (ui.AskYesNo("Error", format("Found %u UNMATCHED multisamples!!!\n\nShow report ?",
                                            unmatched))) {
                report.insert(report.begin(),
                              format("Found %u UNMATCHED multisamples !!!", unmatched));
                ui.ShowReport("Report: UNMATCHED Multisamples", report);
                ui.CloseReport();
            }
            return true;
        }
        if (ui.AskYesNo(
                "Question ?",
                format("Found %u UNMATCHED multisamples!!!\n\nStart Automatic matcing procedure ?",
                       unmatched))) {
            matchZones(e, s, contents.storedNames);
        }
        // Set whether or not the user agreed, so a declined offer is not asked again and the next
        // pass ends the loop.
        matchingTried = true;
    }
}

// The globals record is written as it is: kKspFileSize bytes taken straight from
// bank.globals().bytes, with no build step.
bool SaveSystemParameters(const Bank& bank, const std::string& path, ui::Ui& ui) {
    ProgressScope progress(ui, 'w', "Saving KSP file...");
    std::string problem;
    if (!writeFile(path, {bank.globals().bytes, bank::kKspFileSize}, problem))
        return failSave(ui, progress, kKspKind, path, problem);
    ui.ProgressPercent(100);
    return true;
}

bool LoadSystemParameters(editing::Edit& e, const std::string& path, ui::Ui& ui) {
    ProgressScope progress(ui, 'r', "Reading KSP file...");
    std::vector<uint8_t> data;
    std::string problem;
    if (!bank::ReadWholeFile(path, kMaxParameterFileSize, data, problem) ||
        !bank::ParseKspFile(data, problem)) {
        return refuseLoad(ui, progress, kKspKind, path, problem);
    }
    // ParseKspFile gives no output, so the first kKspFileSize bytes of the file as read are copied
    // over the globals.
    std::memcpy(e.globals().bytes, data.data(), bank::kKspFileSize);
    ui.ProgressPercent(100);
    return true;
}

bool SaveDrumInfo(const Bank& bank, const std::string& path, ui::Ui& ui) {
    ProgressScope progress(ui, 'w', "Saving DRUM Info...");
    bank::MySplitFileWriter out;
    // Unlike the other saves, the drum info is streamed into the writer by WriteDrumInfo rather
    // than built in memory first. The writer is opened with true here, where writeFile passes
    // false.
    if (!out.Open(path, true) || !bank::WriteDrumInfo(bank, out, ui) || !out.Close()) {
        out.Abort();
        return failSave(ui, progress, kDrumInfoKind, path, out.errorMessage());
    }
    ui.ProgressPercent(100);
    return true;
}

bool LoadDrumInfo(editing::Edit& e, const std::string& path, ui::Ui& ui) {
    ProgressScope progress(ui, 'r', "Reading DFI file...");
    std::vector<uint8_t> data;
    std::string problem;
    bank::DrumInfoContents contents;
    // The larger cap of kMaxDrumInfoFileSize applies here because this file holds the tables and
    // one path line per drum sample.
    if (!bank::ReadWholeFile(path, kMaxDrumInfoFileSize, data, problem) ||
        !bank::ParseDrumInfo(data, contents, problem)) {
        return refuseLoad(ui, progress, kDrumInfoKind, path, problem);
    }
    // The tables are copied into the bank image at kDrumTablesOffset. The length comes from the
    // span, so exactly kDrumTablesSize bytes are copied.
    const std::span<uint8_t> tables = e.imageBytes(bank::kDrumTablesOffset, bank::kDrumTablesSize);
    std::memcpy(tables.data(), contents.tables.data(), tables.size());
    int shown = -1;
    for (size_t d = 0; d < bank::kDrumSampleCount; ++d) {
        // Only paths that differ are assigned, so unchanged entries add no edit.
        if (e.bank().drumPath(d) != contents.paths[d])
            e.drumPath(d).assign(contents.paths[d]);
        // The percent is taken from d before that entry is counted, so inside the loop it tops out
        // at 99 and the 100 is set afterwards. With 32,768 entries, each percent step covers about
        // 328 of them, and shown limits the redraws and event processing to one per step.
        const int percent = static_cast<int>(d * 100 / bank::kDrumSampleCount);
        if (percent != shown) {
            shown = percent;
            ui.ProgressPercent(percent);
            ui.ProcessEvents();
        }
    }
    ui.ProgressPercent(100);
    return true;
}

bool ExportNameList(const Bank& bank, const std::string& path, ui::Ui& ui) {
    ProgressScope progress(ui, 'w', "Saving TXT file...");
    // The whole list is built, with progress reported through the callback, before the file is
    // opened. A failing Open therefore comes only after all the names have been collected.
    const std::vector<std::string> lines = bank::BuildNameList(bank, [&ui](int percent) {
        ui.ProgressPercent(percent);
        ui.ProcessEvents();
    });
    bank::MySplitFileWriter out;
    if (!out.Open(path, false) || !out.WriteLines(lines) || !out.Close()) {
        out.Abort();
        return failSave(ui, progress, kNameListKind, path, out.errorMessage());
    }
    return true;
}

}  // namespace kb::maintenance
