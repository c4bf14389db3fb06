// Sample export: each sample's sectors are copied out of the bank file behind a 44-byte
// canonical WAV header. Stored paths may carry "\" (banks made on Windows) or "/"; the files
// are created with "/".
#include "maintenance/sample_export.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "bank/layout.h"
#include "files/disk_space.h"
#include "files/split_file.h"
#include "files/wav.h"
#include "text/format.h"

namespace kb::maintenance {

namespace {

namespace fs = std::filesystem;
using bank::Bank;
using bank::kSectorSize;

constexpr std::string_view kErrorReportHeader = "E R R O R    R E P O R T";
// The width of the asterisk rule, used under the error header and before the closing counts of the
// library reports.
constexpr size_t kAsteriskLineLength = 57;
constexpr std::string_view kCannotOpenBank = "Cannot open BANK file for reading!";
constexpr std::string_view kWavProblem = "Problem when try to write WAV file: ";
constexpr std::string_view kMsnProblem = "Problem when try to write MULTISAMPLE NAME msn file: ";
constexpr std::string_view kExportedNamesTitle = "Report: Exported sample names";
constexpr std::string_view kErrorReportTitle = "Report: Multisample Exported Error Report";
constexpr std::string_view kNameFileExtension = ".msn";
// The common path is compared over at most this many characters.
constexpr size_t kCommonPathCompareLimit = 1024;
// Sample data is copied in pieces of this size (whole sectors).
constexpr size_t kCopyChunkBytes = size_t{1} << 20;

// `format` takes a single %u. Text longer than the 128-byte buffer is cut.
std::string formatUnsigned(const char* format, unsigned value) {
    char text[128];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Everything after the last "\", "/" or ":" of a stored path.
std::string_view fileNameAfterDelimiter(std::string_view path) {
    // For example, "C:\Lib\A\x.wav" and "C:x.wav" both give "x.wav".
    const size_t cut = path.find_last_of("/\\:");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// Up to and including the last "/" (empty when there is none).
std::string_view folderWithDelimiter(std::string_view path) {
    // Only "/" is a delimiter here, so callers pass paths already converted with slashes.
    const size_t cut = path.find_last_of('/');
    return cut == std::string_view::npos ? std::string_view{} : path.substr(0, cut + 1);
}

void appendWithSlashes(std::string& out, std::string_view text) {
    // Each "\" becomes "/"; every other character, ":" included, is kept.
    for (char c : text) out.push_back(c == '\\' ? '/' : c);
}

std::string withSlashes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendWithSlashes(out, text);
    return out;
}

// `path` with every occurrence of `from` replaced by `to` (taken as it is); the rest of the
// path has its delimiters turned into "/". An empty `from` replaces nothing.
std::string replaceWithSlashes(std::string_view path, std::string_view from, std::string_view to) {
    // For example, path "D:\Lib\Piano\C4.wav" with `from` "D:\Lib\" and `to` "/out/" gives
    // "/out/Piano/C4.wav". Every occurrence is replaced, not only a leading one, and `from` is
    // matched against the raw path before any delimiter is changed.
    std::string out;
    out.reserve(path.size() + to.size());
    size_t at = 0;
    if (!from.empty()) {
        for (size_t hit = path.find(from); hit != std::string_view::npos;
             hit = path.find(from, at)) {
            appendWithSlashes(out, path.substr(at, hit - at));
            out += to;
            at = hit + from.size();
        }
    }
    appendWithSlashes(out, path.substr(at));
    return out;
}

// The export folder, normalised, ending in "/" (a folder chosen as "/out/" gives "/out/",
// not "/out//").
std::string exportRoot(const std::string& folder) {
    // For example, "/out" normalises to "/out" and gets its "/" appended, while "/out/./a/.."
    // gives "/out/".
    std::string root = fs::path(folder).lexically_normal().string();
    if (root.empty() || root.back() != '/')
        root += '/';
    return root;
}

// `target` with "." and ".." resolved and doubled delimiters removed, or nothing when the
// result does not lie below `root` (a stored path with ".." segments, or one that the common
// path did not cover, would name a file elsewhere).
std::optional<std::string> targetInside(const std::string& target, const std::string& root) {
    std::string normal = fs::path(target).lexically_normal().string();
    // A result equal to or shorter than the root is refused, as is one not starting with it. For
    // example, "/out/../etc/x" normalises to "/etc/x" and is refused.
    if (normal.size() <= root.size() || normal.compare(0, root.size(), root) != 0)
        return std::nullopt;
    return normal;
}

// Copies samples out of an open bank file into WAV files, each written under a temporary name
// beside its target and renamed into place when complete.
class SampleFileWriter {
public:
    // ReadFailed covers both a location outside the bank file and a failed seek or read.
    // WriteFailed covers a failed write or close.
    enum class Outcome { Written, CannotCreate, WriteFailed, ReadFailed };

    // One reader is shared by the whole export; the writer and the copy buffer are reused from
    // file to file.
    explicit SampleFileWriter(bank::MySplitFileReader& reader) : m_reader(reader) {}

    Outcome write(const std::string& target, uint32_t locationWord, uint32_t lengthSectors) {
        // The location word gives a sector number, which becomes a byte offset in the split bank
        // file.
        const uint64_t offset = uint64_t{bank::location::sector(locationWord)} * kSectorSize;
        const uint64_t dataBytes = uint64_t{lengthSectors} * kSectorSize;
        // Sample data never reaches the end of a bank file (the path text and the end sector
        // follow it); a location outside is refused before anything is created.
        if (dataBytes != 0 && offset + dataBytes >= m_reader.TotalSize())
            return Outcome::ReadFailed;
        // Nothing is created when the location check above fails.
        if (!m_writer.Open(target, false))
            return Outcome::CannotCreate;
        const Outcome outcome = copy(locationWord, offset, dataBytes);
        if (outcome != Outcome::Written) {
            // A failed copy abandons the file being written rather than closing it.
            m_writer.Abort();
            return outcome;
        }
        return m_writer.Close() ? Outcome::Written : Outcome::WriteFailed;
    }

    // An empty file (a multisample name file), created the same way.
    bool writeEmpty(const std::string& target) {
        // Opens and at once closes the file, with no header or data.
        return m_writer.Open(target, false) && m_writer.Close();
    }

private:
    // The 44-byte header shares the first chunk with the first piece of data. With 1 MiB chunks,
    // the first piece is min(data, 1048576 - 44 = 1048532) bytes and later pieces are up to
    // 1048576. Zero data bytes writes the header alone and skips the seek.
    Outcome copy(uint32_t locationWord, uint64_t offset, uint64_t dataBytes) {
        const uint16_t channels = bank::location::isStereo(locationWord) ? 2 : 1;
        uint8_t header[bank::kCanonicalHeaderBytes];
        bank::MakeCanonicalWavHeader(header, channels, static_cast<uint32_t>(dataBytes));
        // The buffer grows once and keeps its size for every later file.
        if (m_buffer.size() < kCopyChunkBytes)
            m_buffer.resize(kCopyChunkBytes);
        std::copy(std::begin(header), std::end(header), m_buffer.begin());
        size_t filled = sizeof header;
        if (dataBytes != 0 && !m_reader.GoToPosition(offset))
            return Outcome::ReadFailed;
        uint64_t left = dataBytes;
        while (true) {
            const size_t piece =
                static_cast<size_t>(std::min<uint64_t>(left, kCopyChunkBytes - filled));
            // A short read counts as a failure, so a truncated file is never kept.
            if (piece != 0 && m_reader.Read(m_buffer.data() + filled, piece) != piece)
                return Outcome::ReadFailed;
            // Each pass writes the buffer from its start: the header plus the first piece on the
            // first pass, then just the piece.
            if (!m_writer.Write(m_buffer.data(), filled + piece))
                return Outcome::WriteFailed;
            left -= piece;
            // The header occupies the buffer only once; later pieces start at its first byte.
            filled = 0;
            if (left == 0)
                return Outcome::Written;
        }
    }

    bank::MySplitFileReader& m_reader;
    bank::MySplitFileWriter m_writer;
    std::vector<uint8_t> m_buffer;
};

// Opens the bank file for an export: every volume must be there with the sizes the loaded
// bank records, so that a missing or truncated volume stops the export before anything is
// written.
bool openBankFile(bank::MySplitFileReader& reader, const Bank& bank, const std::string& bankPath) {
    // The volume total must equal the size recorded for the loaded bank. A bank file replaced or
    // changed since loading is refused.
    return reader.Open(bankPath, true, bank::kVolumePattern) &&
           reader.TotalSize() == bank.fileInfo().totalSize();
}

// What every export shares: the report lines, the error count and the writer.
class ExportRun {
public:
    // m_reader is declared before m_files, so the reader exists when the writer object takes its
    // reference.
    ExportRun(const Bank& bank, const std::string& bankPath, ui::Ui& ui)
        : m_bank(bank), m_bankPath(bankPath), m_ui(ui), m_reader(ui), m_files(m_reader) {}

    // Shows the progress window and opens the bank file; on failure shows the message and
    // closes the progress window again.
    bool start(std::string_view caption) {
        // The progress window opens before the bank file, so its caption shows while the volumes
        // are checked.
        m_ui.ProgressOpen('w');
        m_ui.ProgressText(caption);
        if (openBankFile(m_reader, m_bank, m_bankPath)) {
            m_result.bankOpened = true;
            return true;
        }
        // The reader is closed even after a failed open, before the error is shown.
        m_reader.Close();
        m_ui.ProgressClose();
        m_ui.Error("Error", kCannotOpenBank);
        return false;
    }

    void finish() {
        m_reader.Close();
        m_ui.ProgressClose();
    }

    void addLine(std::string line) { m_lines.push_back(std::move(line)); }

    void addError(std::string_view problem, const std::string& path) {
        // Errors are numbered from 1 in report order. For example, the first reads "ERROR: 1
        // Problem when try to write WAV file: " followed by the path.
        ++m_result.errors;
        m_lines.push_back("ERROR: " + std::to_string(m_result.errors) + "  " +
                          std::string(problem) + path);
    }

    // Writes one sample to `target` (already checked to lie inside the export folder); an
    // error line when it fails. `shortWriteMessage` is shown once when a write fails.
    bool writeSample(const std::string& target, uint32_t locationWord, uint32_t lengthSectors,
                     std::string_view shortWriteMessage = {}) {
        // Every outcome other than Written adds exactly one error line with the target path.
        const auto outcome = m_files.write(target, locationWord, lengthSectors);
        if (outcome == SampleFileWriter::Outcome::Written) {
            ++m_result.written;
            return true;
        }
        // The extra message box appears only for a failed write and only when a message is given,
        // so the library exports show none.
        if (outcome == SampleFileWriter::Outcome::WriteFailed && !shortWriteMessage.empty())
            m_ui.Error("Error", shortWriteMessage);
        addError(kWavProblem, target);
        return false;
    }

    bool writeNameFile(const std::string& target) { return m_files.writeEmpty(target); }

    void progress(uint64_t done, uint64_t of) {
        // A total of 0 shows 100 and avoids a division by zero. Events are processed on each
        // update so the window stays responsive.
        m_ui.ProgressPercent(of == 0 ? 100 : static_cast<int>(done * 100 / of));
        m_ui.ProcessEvents();
    }

    // Returned by reference; the exports count `total` through it and return the final copy.
    ExportResult& result() { return m_result; }
    std::vector<std::string>& lines() { return m_lines; }
    ui::Ui& ui() { return m_ui; }

private:
    const Bank& m_bank;
    const std::string& m_bankPath;
    ui::Ui& m_ui;
    bank::MySplitFileReader m_reader;
    SampleFileWriter m_files;
    ExportResult m_result;
    std::vector<std::string> m_lines;
};

// The report of the two flat exports: the summary lines on top, the exported paths (and any
// error lines) below. An export with errors says so in its first line instead of "Export OK!".
void showFlatReport(ExportRun& run, const char* countFormat) {
    std::vector<std::string> lines;
    const ExportResult& r = run.result();
    // The first line reports success only when no error was counted; otherwise it is the error
    // header.
    lines.push_back(r.errors == 0 ? "Export OK!" : std::string(kErrorReportHeader));
    lines.push_back(formatUnsigned(countFormat, r.written));
    lines.emplace_back();
    // The collected lines (paths written, then any errors interleaved in order) follow the count
    // and an empty line.
    lines.insert(lines.end(), run.lines().begin(), run.lines().end());
    if (r.errors != 0) {
        lines.emplace_back();
        lines.push_back(formatUnsigned("Total Error Count: %u", r.errors));
    }
    run.ui().ShowReport(kExportedNamesTitle, lines);
}

// The end of the two tree exports: a message when all went well, the error report otherwise.
void finishLibraryExport(ExportRun& run) {
    const ExportResult& r = run.result();
    // On success only a message is shown. The lines collected so far (the error header and rule)
    // are not shown.
    if (r.errors == 0) {
        run.ui().Info("Info", "Export Complete Sucessfully!\n\nNo Error Found!\n\nAll is OK!");
        return;
    }
    std::vector<std::string>& lines = run.lines();
    // A second rule closes the error lines before the three counts.
    lines.emplace_back(kAsteriskLineLength, '*');
    lines.emplace_back();
    lines.push_back(formatUnsigned("WAV files for export: %u", r.total));
    lines.push_back(formatUnsigned("Really Exported WAV files: %u", r.written));
    lines.push_back(formatUnsigned("Total Error Count: %u", r.errors));
    run.ui().ShowReport(kErrorReportTitle, lines);
}

void startErrorReport(ExportRun& run) {
    // Called before start(), so these two lines head the report ahead of any error line.
    run.addLine(std::string(kErrorReportHeader));
    run.addLine(std::string(kAsteriskLineLength, '*'));
}

// Creates the target's folder with its parents; the failure becomes an error line.
bool makeFolderFor(ExportRun& run, const std::string& target) {
    const std::string folder(folderWithDelimiter(target));
    std::error_code ec;
    // An error from create_directories still passes when the folder exists as a directory
    // afterwards.
    fs::create_directories(folder, ec);
    if (!ec || fs::is_directory(folder, ec))
        return true;
    run.addError(kWavProblem, target);
    return false;
}

}  // namespace

std::string ComputeLibraryCommonPath(const Bank& bank) {
    std::string common;
    bool found = false;
    // The common part is a character prefix, not a folder prefix. For example, "D:\Lib\Ab\x.wav"
    // and "D:\Lib\Ac\y.wav" give "D:\Lib\A". A bank with one non-empty path gets that whole path,
    // and one with none gets an empty string.
    for (const std::string& path : bank.allMultisamplePaths()) {
        if (bank::isEmptyPath(path))
            continue;
        if (!found) {
            common = path;
            found = true;
        }
        // A path that ends earlier differs at its end.
        const size_t limit = std::min(common.size(), kCommonPathCompareLimit);
        size_t same = 0;
        while (same < limit && same < path.size() && common[same] == path[same]) ++same;
        if (same < limit)
            common.resize(same);
    }
    return common;
}

bool MultisampleHasSamples(const Bank& bank, size_t m) {
    const auto paths = bank.multisamplePaths(m);
    return std::any_of(paths.begin(), paths.end(),
                       [](const std::string& p) { return !bank::isEmptyPath(p); });
}

// Every sample goes straight into the export folder under its file name alone, so two slots with
// the same name write to the same target.
ExportResult ExportSelectedMultisample(const Bank& bank, const std::string& bankPath, size_t m,
                                       const std::string& exportFolder, ui::Ui& ui) {
    ExportRun run(bank, bankPath, ui);
    if (!run.start("Export Multisample..."))
        return run.result();
    const std::string root = exportRoot(exportFolder);
    const bank::s3_multisample_in_bank_file_V1& record = bank.multisampleAt(m);
    for (size_t k = 0; k < bank::kSlotsPerMultisample; ++k) {
        const std::string& path = bank.multisamplePath(m, k);
        if (bank::isEmptyPath(path))
            continue;
        ++run.result().total;
        const std::string wanted = root + std::string(fileNameAfterDelimiter(path));
        if (const auto target = targetInside(wanted, root)) {
            const auto& slot = record.slot(k);
            if (run.writeSample(*target, slot.locationWord(), slot.lengthSectors(),
                                "ExtractSelectedMultisample Write Error!\nNot write 512 bytes!"))
                run.addLine(*target);
        } else {
            run.addError(kWavProblem, wanted);
        }
        // Progress counts slots out of 128, whether they are empty or not.
        run.progress(k, 128);
    }
    // The name file is written only when at least one sample was exported. A name that would leave
    // the folder is reported as an error.
    if (run.result().written != 0) {
        const std::string wanted =
            root + bank::MultisampleNameToText(bank, m) + std::string(kNameFileExtension);
        const auto target = targetInside(wanted, root);
        if (target && run.writeNameFile(*target)) {
            run.addLine("");
            run.addLine("Exported MULTISAMPLE NAME: " + fs::path(*target).filename().string());
        } else {
            run.addError(kMsnProblem, target.value_or(wanted));
        }
    }
    run.finish();
    showFlatReport(run, "Exported files count: %u");
    return run.result();
}

// The common prefix of all paths is replaced by the export folder, keeping the source tree below
// it. Each target's folder is created first.
ExportResult ExportAllLibrarySamples(const Bank& bank, const std::string& bankPath,
                                     const std::string& exportFolder, ui::Ui& ui) {
    ExportRun run(bank, bankPath, ui);
    startErrorReport(run);
    if (!run.start("Export All Library Samples..."))
        return run.result();
    const std::string root = exportRoot(exportFolder);
    const std::string common = ComputeLibraryCommonPath(bank);
    ExportResult& result = run.result();
    // All non-empty paths are counted before any copy, so the progress percentage has its total
    // from the start.
    for (const std::string& path : bank.allMultisamplePaths()) {
        if (!bank::isEmptyPath(path))
            ++result.total;
    }
    for (size_t m = 0; m < bank::kMultisampleCount; ++m) {
        const bank::s3_multisample_in_bank_file_V1& record = bank.multisampleAt(m);
        // This tracks the folder of the last sample written for this multisample only. The name
        // file goes there, and is skipped when no sample of it was written.
        std::string lastFolder;
        for (size_t k = 0; k < bank::kSlotsPerMultisample; ++k) {
            const std::string& path = bank.multisamplePath(m, k);
            if (bank::isEmptyPath(path))
                continue;
            const std::string wanted = replaceWithSlashes(path, common, root);
            const auto target = targetInside(wanted, root);
            if (!target) {
                run.addError(kWavProblem, wanted);
                continue;
            }
            if (!makeFolderFor(run, *target))
                continue;
            ui.ProgressText(*target);
            const auto& slot = record.slot(k);
            if (run.writeSample(*target, slot.locationWord(), slot.lengthSectors()))
                lastFolder = folderWithDelimiter(*target);
        }
        if (!lastFolder.empty()) {
            const std::string wanted =
                lastFolder + bank::MultisampleNameToText(bank, m) + std::string(kNameFileExtension);
            const auto target = targetInside(wanted, root);
            if (!target || !run.writeNameFile(*target))
                run.addError(kMsnProblem, target.value_or(wanted));
        }
        // Progress moves once per multisample, as written files out of all files.
        run.progress(result.written, result.total);
    }
    run.finish();
    finishLibraryExport(run);
    return result;
}

ExportResult ExportDrumSamples(const Bank& bank, const std::string& bankPath, size_t first,
                               size_t last, const std::string& exportFolder, ui::Ui& ui) {
    ExportRun run(bank, bankPath, ui);
    if (!run.start("Export Drum Samples..."))
        return run.result();
    const std::string root = exportRoot(exportFolder);
    // `last` is clamped to the final drum; a `first` past `last` exports nothing and shows an
    // empty report.
    last = std::min(last, bank::kDrumSampleCount - 1);
    for (size_t d = first; d <= last; ++d) {
        const std::string& path = bank.drumPath(d);
        if (bank::isEmptyPath(path))
            continue;
        ++run.result().total;
        const std::string wanted = root + std::string(fileNameAfterDelimiter(path));
        if (const auto target = targetInside(wanted, root)) {
            const bank::DrumSampleRecord& record = bank.drumSampleAt(d);
            if (run.writeSample(*target, record.locationWord(), record.lengthSectors(),
                                "Extract Selected Drum Samples Write Error!\nNot write 512 bytes!"))
                run.addLine(*target);
        } else {
            run.addError(kWavProblem, wanted);
        }
        run.progress(d, bank::kDrumSampleCount);
    }
    run.finish();
    showFlatReport(run, "Exported Drum Samples WAV files count: %u");
    return run.result();
}

// The source folder, drive included, is rebuilt under the export folder; the common part is not
// removed.
ExportResult ExportAllLibraryDrumSamples(const Bank& bank, const std::string& bankPath,
                                         const std::string& exportFolder, ui::Ui& ui) {
    ExportRun run(bank, bankPath, ui);
    startErrorReport(run);
    if (!run.start("Export All Library DRUM Samples..."))
        return run.result();
    const std::string root = exportRoot(exportFolder);
    ExportResult& result = run.result();
    for (const std::string& path : bank.drumPaths()) {
        if (!bank::isEmptyPath(path))
            ++result.total;
    }
    for (size_t d = 0; d < bank::kDrumSampleCount; ++d) {
        const std::string& path = bank.drumPath(d);
        if (bank::isEmptyPath(path))
            continue;
        // The source folder with its drive ("D:" becomes "D_") below the export root.
        const size_t cut = path.find_last_of("/\\");
        // For example, "D:\Drums\Kick.wav" gives the folder "D_/Drums/" and the target root +
        // "D_/Drums/Kick.wav".
        const size_t nameStart = cut == std::string::npos ? 0 : cut + 1;
        std::string folder = withSlashes(std::string_view(path).substr(0, nameStart));
        std::replace(folder.begin(), folder.end(), ':', '_');
        const std::string wanted = root + folder + path.substr(nameStart);
        const auto target = targetInside(wanted, root);
        if (!target) {
            run.addError(kWavProblem, wanted);
        } else if (makeFolderFor(run, *target)) {
            ui.ProgressText(*target);
            const bank::DrumSampleRecord& record = bank.drumSampleAt(d);
            // A failed write is counted by writeSample; the loop goes on with the next drum.
            run.writeSample(*target, record.locationWord(), record.lengthSectors());
        }
        run.progress(result.written, result.total);
    }
    run.finish();
    finishLibraryExport(run);
    return result;
}

// Writes each name file beside the multisample's first non-empty sample path, not into an export
// folder. No bank file is opened.
ExportResult SaveMultisampleNameFiles(const Bank& bank, ui::Ui& ui) {
    ExportResult result;
    std::vector<std::string> lines;
    bank::MySplitFileWriter writer;
    for (size_t m = 0; m < bank::kMultisampleCount; ++m) {
        const auto paths = bank.multisamplePaths(m);
        const auto used = std::find_if(paths.begin(), paths.end(),
                                       [](const std::string& p) { return !bank::isEmptyPath(p); });
        if (used == paths.end())
            continue;
        ++result.total;
        const std::string source = withSlashes(*used);
        // A path with no folder part puts the name file at "/".
        const std::string target =
            std::string(folderWithDelimiter(source).empty() ? "/" : folderWithDelimiter(source)) +
            bank::MultisampleNameToText(bank, m) + std::string(kNameFileExtension);
        if (writer.Open(target, false) && writer.Close()) {
            ++result.written;
            lines.push_back(target);
        } else {
            ++result.errors;
            lines.push_back("ERROR: " + std::to_string(result.errors) + "  " +
                            std::string(kMsnProblem) + target);
        }
    }
    // The created count and an empty line go to the top after the loop, once the count is known.
    lines.insert(lines.begin(), {formatUnsigned("Created files: %u", result.written), ""});
    ui.ShowReport("Report: Saved Multisamples Names", lines);
    return result;
}

ExportCommandResult RunExportCommand(const Bank& bank, const std::string& bankPath,
                                     const ExportRequest& request, const ChooseFolder& chooseFolder,
                                     ui::Ui& ui) {
    ExportCommandResult outcome;
    // The two library exports need a confirmation and a free-space check that the others skip.
    const bool fullExport =
        request.kind == ExportKind::AllMultisamples || request.kind == ExportKind::AllDrumSamples;

    // The extension is compared in upper case, so ".kbb" passes too.
    std::string extension = fs::path(bankPath).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (extension != ".KBB") {
        ui.Error("Error!", "Not loaded VALID BANK FILE!");
        return outcome;
    }
    // An index out of range is refused before the bank is asked for its paths.
    if (request.kind == ExportKind::SelectedMultisample &&
        (request.multisample >= bank::kMultisampleCount ||
         !MultisampleHasSamples(bank, request.multisample))) {
        ui.Error("Error!", "Not possible to EXPORT EMPTY multisample!");
        return outcome;
    }
    if (fullExport &&
        !ui.AskYesNo("WARNING!!!",
                     "This is massive and long time consumption operation!\nYou need large free "
                     "disk size for this operation!\n\nAre You Sure to contonue?")) {
        outcome.status = CommandStatus::Declined;
        return outcome;
    }

    std::optional<std::string> folder;
    switch (request.kind) {
        case ExportKind::SelectedMultisample:
            folder = chooseFolder("Sellect Path For Multisample WAV Files Export...",
                                  "Start WAV FIles Export...");
            break;
        case ExportKind::DrumRange:
            folder = chooseFolder("Select Path For Drum Sample WAV Files Export...",
                                  "Start Drum Sample WAV Files Export...");
            break;
        case ExportKind::AllMultisamples:
        case ExportKind::AllDrumSamples:
            folder = chooseFolder("Sellect Common Path For Exported Library...",
                                  "Start Library Export...");
            break;
    }
    if (!folder) {
        outcome.status = CommandStatus::Declined;
        return outcome;
    }

    if (fullExport) {
        uint64_t bankSize = 0;
        {
            bank::MySplitFileReader reader(ui);
            if (!reader.Open(bankPath, true, bank::kVolumePattern)) {
                ui.Error("Error!", "Can not get loaded bank size!");
                outcome.status = CommandStatus::Failed;
                return outcome;
            }
            bankSize = reader.TotalSize();
        }
        // When the free space cannot be determined the export goes ahead. Exactly the bank size,
        // or less, is refused.
        if (const std::optional<uint64_t> free = bank::FreeSpaceBytes(*folder);
            free && *free <= bankSize) {
            ui.Error("Error!", "No available disk free space for make library export!\nNeed: " +
                                   text::FormatGrouped(bankSize) +
                                   " bites\nAvailable: " + text::FormatGrouped(*free) + " bytes");
            outcome.status = CommandStatus::Failed;
            return outcome;
        }
    }

    // Set before the export runs and turned into Failed below when the bank file could not be
    // opened.
    outcome.status = CommandStatus::Ran;
    switch (request.kind) {
        case ExportKind::SelectedMultisample:
            outcome.result =
                ExportSelectedMultisample(bank, bankPath, request.multisample, *folder, ui);
            break;
        case ExportKind::AllMultisamples:
            outcome.result = ExportAllLibrarySamples(bank, bankPath, *folder, ui);
            break;
        case ExportKind::DrumRange:
            outcome.result =
                ExportDrumSamples(bank, bankPath, request.firstDrum, request.lastDrum, *folder, ui);
            break;
        case ExportKind::AllDrumSamples:
            outcome.result = ExportAllLibraryDrumSamples(bank, bankPath, *folder, ui);
            break;
    }
    if (!outcome.result.bankOpened)
        outcome.status = CommandStatus::Failed;
    return outcome;
}

}  // namespace kb::maintenance
