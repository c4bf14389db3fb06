/*
 * Builds the bytes and channel count of one sample's preview, either from its WAV file or from the
 * sectors of the built bank file. Every failure returns a Preview with only the failure text set,
 * so channels stays 0 and ok() is false. LoadPreview refuses a multiple selection and then picks
 * the source. The bank path goes through the split-file reader with a Ui that does nothing, so no
 * dialog can appear while loading.
 */
#include "audio/preview.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>

#include "bank/layout.h"
#include "bank/multisample.h"
#include "files/split_file.h"
#include "files/wav.h"
#include "ui/ui.h"

namespace kb::audio {

namespace {

// The volume reader reports through a Ui; a preview shows its failures in the plot instead.
class QuietUi : public ui::Ui {
public:
    // Each callback does nothing, and questions answer no or cancel, so the reader never waits on
    // a user.
    void ShowMessage(ui::Severity, std::string_view, std::string_view) override {}
    bool AskYesNo(std::string_view, std::string_view) override { return false; }
    ui::Answer AskYesNoCancel(std::string_view, std::string_view) override { return ui::Answer::Cancel; }
    void ProgressOpen(char, bool*) override {}
    void ProgressText(std::string_view) override {}
    void ProgressDetail(std::string_view) override {}
    void ProgressPercent(int) override {}
    void ProgressClose() override {}
    void ShowReport(std::string_view, const std::vector<std::string>&) override {}
    void CloseReport() override {}
    void ProcessEvents() override {}
};

Preview failed(std::string text) {
    Preview p;
    p.failure = std::move(text);
    return p;
}

// Compares the last four characters case-insensitively, so ".kbb" and ".Kbb" also pass.
bool endsWithKbb(const std::string& path) {
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext == ".KBB";
}

Preview fromWav(const std::string& path) {
    std::unique_ptr<bank::FileInputStream> file;
    // When the status is Ok, the probe also hands back the open stream, and the read below
    // continues from it.
    const bank::SampleFileInfo info = bank::ProbeSampleFile(path, &file);
    switch (info.status) {
        case bank::SampleFileStatus::Missing:
            return failed("File Not Exist");
        case bank::SampleFileStatus::Unreadable:
            return failed("Cannot Read File");
        case bank::SampleFileStatus::NoWav:
            return failed("Invalid WAV File Format");
        case bank::SampleFileStatus::InvalidFormat:
        case bank::SampleFileStatus::NullSize:
            return failed("No Valid WAVE Chink");
        case bank::SampleFileStatus::Ok:
            break;
    }
    Preview p;
    p.data.resize(info.dataSizeBytes);
    // A short read is a failure, so the buffer never holds less than the data chunk's size.
    if (file->read(p.data.data(), p.data.size()) != p.data.size()) return failed("Cannot Read File");
    p.channels = static_cast<unsigned>(info.channels);
    return p;
}

Preview fromBank(const PreviewRequest& r) {
    if (!endsWithKbb(r.bankPath)) return failed("Not loaded KBB file");
    std::error_code ec;
    if (!std::filesystem::exists(r.bankPath, ec)) return failed("KBB File Not Exist");
    if (r.lengthSectors == 0) return failed("No Sample");
    QuietUi quiet;
    bank::MySplitFileReader reader(quiet);
    // All checks that need no file reading (extension, existence, length) come before opening the
    // bank.
    if (!reader.Open(r.bankPath, true, bank::kVolumePattern)) return failed("KBB File Not Open Correctly");
    // Computed in 64 bits, so a high sector number times the sector size does not wrap.
    if (!reader.GoToPosition(uint64_t{bank::location::sector(r.locationWord)} * bank::kSectorSize)) {
        return failed("Invalid Sample Start Position in KBB file");
    }
    Preview p;
    p.data.resize(size_t{r.lengthSectors} * bank::kSectorSize);
    // Sized for whole sectors, then cut to what Read returned: a short read yields a shorter
    // preview, not a failure.
    p.data.resize(reader.Read(p.data.data(), p.data.size()));
    p.channels = bank::location::isStereo(r.locationWord) ? 2 : 1;
    return p;
}

}  // namespace

Preview LoadPreview(const PreviewRequest& request) {
    if (request.selectedRows > 1) return failed("Multiple selection");
    return request.source == PreviewSource::WavFiles ? fromWav(request.wavPath) : fromBank(request);
}

void ZeroFirstFrame(Preview& preview) {
    // Any channel count other than 2 is treated as mono.
    const size_t frameBytes = preview.channels == 2 ? 4 : 2;
    if (preview.data.size() >= frameBytes) std::fill_n(preview.data.begin(), frameBytes, uint8_t{0});
}

}  // namespace kb::audio
