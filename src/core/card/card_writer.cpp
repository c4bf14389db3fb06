/*
 * Copies the chosen files to a mounted card and then proves the copy by reading it back.
 * `WriteToCard` runs `CheckCard`, builds one `CopyItem` per file in order (bank, then OS, then the
 * Mp3 folder), and passes each to `CardCopier::copy`. `copy` writes under a temporary name, hashes
 * the bytes as it copies, flushes, renames and records digest and size in the item. After the
 * directories are synced and the optional hook has run, `CardCopier::verify` re-reads each item
 * from the card and compares its SHA-256 with the recorded one. The cancel flag is a bool owned by
 * `WriteToCard`: its address goes to the progress dialog and a reference to the copier, which
 * pumps UI events to see it change.
 */
#include "card/card_writer.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "files/split_file.h"

namespace kb::card {

namespace {

namespace fs = std::filesystem;

// Large enough that the card sees long sequential writes; aligned for O_DIRECT reads.
constexpr size_t kCopyBufferBytes = size_t{4} << 20;
// The 4 MiB buffer size is a multiple of this, so both the address and the length meet O_DIRECT's
// alignment.
constexpr size_t kDirectIoAlignment = 4096;

using Digest = std::array<uint8_t, 32>;

// `std::aligned_alloc` requires the size to be a multiple of the alignment, which
// `kCopyBufferBytes` is. Copying is deleted so the block is freed exactly once.
struct AlignedBuffer {
    explicit AlignedBuffer(size_t size)
        : data(static_cast<uint8_t*>(std::aligned_alloc(kDirectIoAlignment, size))), size(size) {}
    ~AlignedBuffer() { std::free(data); }
    AlignedBuffer(const AlignedBuffer&) = delete;
    AlignedBuffer& operator=(const AlignedBuffer&) = delete;
    uint8_t* data;
    size_t size;
};

// Wraps an OpenSSL EVP context for SHA-256. `finish` ends the digest, so each object hashes one
// stream. Non-copyable so the context is freed once.
class Sha256 {
public:
    Sha256() : m_ctx(EVP_MD_CTX_new()) { EVP_DigestInit_ex(m_ctx, EVP_sha256(), nullptr); }
    ~Sha256() { EVP_MD_CTX_free(m_ctx); }
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void update(const uint8_t* data, size_t size) { EVP_DigestUpdate(m_ctx, data, size); }
    Digest finish() {
        Digest d{};
        unsigned int length = 0;
        EVP_DigestFinal_ex(m_ctx, d.data(), &length);
        return d;
    }

private:
    EVP_MD_CTX* m_ctx;
};

// Missing paths and anything other than a regular file (folders, devices) give nullopt, so callers
// treat them as absent.
std::optional<uint64_t> regularFileSize(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return static_cast<uint64_t>(st.st_size);
}

std::string fileNameOf(const std::string& path) {
    return fs::path(path).filename().string();
}

// Avoids a doubled slash: "/media/card/" + "A.KBS" and "/media/card" + "A.KBS" both give
// "/media/card/A.KBS".
std::string joinPath(const std::string& dir, const std::string& name) {
    return !dir.empty() && dir.back() == '/' ? dir + name : dir + "/" + name;
}

struct CopyItem {
    std::string source;
    std::string destination;
    Digest digest{};
    uint64_t sizeBytes = 0;
};

// Writes every byte or fails with errno set.
bool writeAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Retries only on EINTR. Returns 0 at end of file and -1 with errno set on any other error.
ssize_t readSome(int fd, uint8_t* data, size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        return n;
    }
}

// Asks the directory to reach the card; file systems that cannot sync a directory say so
// with EINVAL or ENOSYS, which is not a failure of the write.
bool syncDirectory(const std::string& dir) {
    // errno is saved across `close` so the caller's message shows the cause reported by `fsync`.
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == ENOSYS;
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

// Renames without replacing a file that appeared at `to` meanwhile, where the file system can
// promise it; FAT drivers without that flag get a plain rename (the name was free at the start).
bool renameIntoPlace(const std::string& from, const std::string& to) {
    // Any failure other than "flag not supported" (EEXIST included) is final; only those three
    // codes fall back to a plain rename.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

enum class Outcome { Done, Failed, Cancelled };

// One copier serves every file of a write. Its aligned buffer is reused by `copy` and `verify`,
// and `m_failure` holds the "file\ncause" text of the latest failure.
class CardCopier {
public:
    CardCopier(ui::Ui& ui, bool& cancel) : m_ui(ui), m_cancel(cancel), m_buffer(kCopyBufferBytes) {}

    Outcome copy(CopyItem& item);
    Outcome verify(const CopyItem& item);
    const std::string& failure() const { return m_failure; }

private:
    // Running pending UI events lets the dialog's cancel button set the shared flag before it is
    // read.
    bool cancelled() {
        m_ui.ProcessEvents();
        return m_cancel;
    }
    void progress(uint64_t done, uint64_t size) {
        m_ui.ProgressDetail(std::to_string(done) + " / " + std::to_string(size));
        m_ui.ProgressPercent(CopyPercent(done, size));
    }
    Outcome fail(const std::string& file, const std::string& cause) {
        m_failure = file + "\n" + cause;
        return Outcome::Failed;
    }
    std::optional<std::string> openForReadBack(const std::string& path, int& fd, bool& direct);

    ui::Ui& m_ui;
    bool& m_cancel;
    AlignedBuffer m_buffer;
    std::string m_failure;
};

// The source is opened, the destination created under a temporary name, and the data read, hashed
// and written in 4 MiB blocks with a cancel check before each. It is then fsynced, closed and
// renamed; on any failure or cancel the temporary file is removed.
Outcome CardCopier::copy(CopyItem& item) {
    const int in = ::open(item.source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return fail(item.source,
                    std::string("Cannot open the source file: ") + std::strerror(errno));
    struct stat st {};
    ::fstat(in, &st);
    // This size drives only the progress display. The byte count actually copied is what is
    // recorded and later verified.
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    ::posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);

    // The copy is written under a temporary name beside its place and renamed when complete:
    // if the program dies mid-copy (a kill, a crash, a power cut of the computer), the card
    // never holds a partial file under the name the instrument loads.
    struct stat existing {};
    // The temporary name adds the process id, e.g. "/media/card/A.K01.tmp-4321".
    const std::string temp = item.destination + ".tmp-" + std::to_string(::getpid());
    // An existing destination is refused with EEXIST before anything is created. O_EXCL also
    // refuses a temporary file left over under the same name.
    const int out = ::lstat(item.destination.c_str(), &existing) == 0
                        ? (errno = EEXIST, -1)
                        : ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        const std::string cause = std::strerror(errno);
        ::close(in);
        return fail(item.destination, "Cannot create the file on the card: " + cause);
    }

    Sha256 sha;
    uint64_t copied = 0;
    Outcome outcome = Outcome::Done;
    progress(0, size);
    for (;;) {
        if (cancelled()) {
            outcome = Outcome::Cancelled;
            break;
        }
        const ssize_t n = readSome(in, m_buffer.data, m_buffer.size);
        if (n < 0) {
            outcome = fail(item.source, std::string("Read error: ") + std::strerror(errno));
            break;
        }
        if (n == 0)
            break;
        // The hash is taken from the bytes read from the source, the same bytes handed to
        // `writeAll`.
        sha.update(m_buffer.data, static_cast<size_t>(n));
        if (!writeAll(out, m_buffer.data, static_cast<size_t>(n))) {
            outcome = fail(item.destination, std::string("Write error: ") + std::strerror(errno));
            break;
        }
        copied += static_cast<uint64_t>(n);
        // `std::max` keeps the total at least the copied count if the source grew during the copy,
        // so the percentage stays at or below 100.
        progress(copied, std::max(size, copied));
    }
    ::close(in);
    // Errors of delayed allocation (a full card) surface at the flush or the close.
    if (outcome == Outcome::Done && ::fsync(out) != 0)
        outcome = fail(item.destination, std::string("Write error: ") + std::strerror(errno));
    // `close` is checked even after a successful `fsync`, since some file systems report write
    // errors only there.
    if (::close(out) != 0 && outcome == Outcome::Done)
        outcome = fail(item.destination, std::string("Write error: ") + std::strerror(errno));
    if (outcome == Outcome::Done && !renameIntoPlace(temp, item.destination))
        outcome = fail(item.destination, std::string("Write error: ") + std::strerror(errno));
    if (outcome != Outcome::Done) {
        // The temporary file is removed after both failure and cancel. ENOENT is ignored, since
        // there is then nothing left to remove.
        if (::unlink(temp.c_str()) != 0 && errno != ENOENT)
            m_failure +=
                std::string("\nThe unfinished file could not be removed: ") + std::strerror(errno);
        return outcome;
    }
    // Digest and size are recorded only for a completed copy; `verify` compares against exactly
    // these.
    item.digest = sha.finish();
    item.sizeBytes = copied;
    return Outcome::Done;
}

// Opens the card copy so that its bytes come from the card, not from memory: O_DIRECT where
// the file system takes it, else a plain read after dropping the file's cached pages (the
// data were flushed by the copy, so the pages are clean and can be dropped).
std::optional<std::string> CardCopier::openForReadBack(const std::string& path, int& fd,
                                                       bool& direct) {
    // EINVAL from the open means the file system refuses O_DIRECT, so a plain open follows. Any
    // other error is reported.
    fd = ::open(path.c_str(), O_RDONLY | O_DIRECT | O_CLOEXEC);
    direct = fd >= 0;
    if (fd < 0 && errno == EINVAL)
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::string("Cannot open it for verification: ") + std::strerror(errno);
    // `fdatasync` makes sure no page is dirty, because `POSIX_FADV_DONTNEED` drops only clean
    // pages.
    if (!direct) {
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    }
    return std::nullopt;
}

// Checks the size first, then hashes exactly `sizeBytes` bytes read back from the card and
// compares the result with the digest taken during the copy.
Outcome CardCopier::verify(const CopyItem& item) {
    int fd = -1;
    bool direct = false;
    if (const auto error = openForReadBack(item.destination, fd, direct))
        return fail(item.destination, *error);
    const std::string mismatch =
        "The data read back from the card differ from the source file.\nThe card may be fake or "
        "worn out: do not use it for this bank.";
    struct stat st {};
    // A card copy of the wrong size is reported as the same data mismatch, not as a read error.
    if (::fstat(fd, &st) != 0 || static_cast<uint64_t>(st.st_size) != item.sizeBytes) {
        ::close(fd);
        return fail(item.destination, mismatch);
    }
    // Reads stop at the known size: an O_DIRECT read from the unaligned end would fail.
    Sha256 sha;
    uint64_t read = 0;
    Outcome outcome = Outcome::Done;
    while (read < item.sizeBytes) {
        if (cancelled()) {
            outcome = Outcome::Cancelled;
            break;
        }
        const ssize_t n = readSome(fd, m_buffer.data, m_buffer.size);
        if (n < 0 && errno == EINVAL && direct) {
            // O_DIRECT accepted at open but refused here (some FUSE file systems, an odd
            // offset after a short read): go on reading with the cached pages dropped.
            ::close(fd);
            direct = false;
            // The file is reopened and positioned at the bytes already hashed, so the digest
            // continues where the direct reads stopped.
            fd = ::open(item.destination.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                return fail(item.destination, std::string("Cannot open it for verification: ") +
                                                  std::strerror(errno));
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            if (::lseek(fd, static_cast<off_t>(read), SEEK_SET) < 0) {
                outcome = fail(item.destination, std::string("Read error during verification: ") +
                                                     std::strerror(errno));
                break;
            }
            continue;
        }
        if (n < 0) {
            outcome = fail(item.destination,
                           std::string("Read error during verification: ") + std::strerror(errno));
            break;
        }
        // End of file before `sizeBytes` means the card holds less than was written.
        if (n == 0) {
            outcome = fail(item.destination, mismatch);
            break;
        }
        // Caps the last block at the bytes still expected. Example: a 10,485,760-byte file is
        // hashed as 4 MiB, 4 MiB and 2 MiB.
        const size_t used = static_cast<size_t>(
            std::min<uint64_t>(static_cast<uint64_t>(n), item.sizeBytes - read));
        sha.update(m_buffer.data, used);
        read += used;
        progress(read, item.sizeBytes);
    }
    if (fd >= 0)
        ::close(fd);
    if (outcome != Outcome::Done)
        return outcome;
    if (sha.finish() != item.digest)
        return fail(item.destination, mismatch);
    return Outcome::Done;
}

}  // namespace

// Every one of the 102 slots is filled whether or not its file exists. A missing file gets size 0
// and adds nothing to the total.
BankFileSet SelectBankFiles(const std::string& bankPath) {
    BankFileSet set;
    for (size_t i = 0; i < kBankFileSetSize; ++i) {
        CardFile& f = set.files[i];
        if (i == kBankTextIndex)
            f.path = bank::VolumeName(bankPath, 1, ".TXT");
        else if (i == kBankScriptIndex)
            f.path = bank::VolumeName(bankPath, 1, ".KBS");
        else
            f.path = bank::VolumeName(bankPath, static_cast<unsigned>(i));
        f.sizeBytes = regularFileSize(f.path).value_or(0);
        set.totalBytes += f.sizeBytes;
    }
    return set;
}

// An existing file of zero bytes is left out of the memo as well, since size 0 stands for
// "missing".
std::vector<std::string> BankMemoLines(const BankFileSet& set) {
    std::vector<std::string> lines;
    for (const CardFile& f : set.files)
        if (f.sizeBytes != 0)
            lines.push_back(f.path + "   Size: " + std::to_string(f.sizeBytes) + " bytes");
    return lines;
}

// Paths that are missing or not regular files are dropped without notice.
FileSelection SelectFiles(const std::vector<std::string>& paths) {
    FileSelection selection;
    for (const std::string& path : paths) {
        if (const std::optional<uint64_t> size = regularFileSize(path)) {
            selection.files.push_back({path, *size});
            selection.totalBytes += *size;
        }
    }
    return selection;
}

uint64_t CardWritePlan::totalBytes() const {
    return (bankChosen ? bank.totalBytes : 0) + (osChosen ? os.totalBytes : 0) +
           (mp3Chosen ? mp3.totalBytes : 0);
}

// Example: 3 of 8 bytes gives 300 / 8 = 37. At or above 2^57 copied bytes, times 100 could pass
// 2^64, so the size is divided by 100 first.
int CopyPercent(uint64_t copiedBytes, uint64_t sizeBytes) {
    if (sizeBytes == 0 || copiedBytes >= sizeBytes)
        return 100;
    // Below 2^57 bytes the product cannot overflow; a larger file is divided first.
    if (copiedBytes < (uint64_t{1} << 57))
        return static_cast<int>(copiedBytes * 100 / sizeBytes);
    return static_cast<int>(copiedBytes / (sizeBytes / 100));
}

// Runs in a fixed order: file system, space, empty root. An unmounted volume gets the same FAT32
// warning. When space is unknown, `freeBytes` is 0, so any plan with bytes to write is refused.
bool CheckCard(const CardWritePlan& plan, const CardVolume& volume, ui::Ui& ui) {
    if (!volume.ready || volume.fileSystem != "FAT32") {
        ui.ShowMessage(ui::Severity::Warning, kCardTitle,
                       "Destination drive file system is not FAT32!\nMy be this is not SD card or "
                       "SD card is not formatted in FAT32!");
        return false;
    }
    if (plan.totalBytes() > volume.freeBytes) {
        ui.ShowMessage(
            ui::Severity::Warning, kCardTitle,
            "No free space for all sellected files\nPlease use bigger destination drive!");
        return false;
    }
    std::string error;
    // A set `error` means the root could not be read; an empty one means it holds files. The two
    // cases get different messages.
    if (!CardRootIsEmpty(volume, error)) {
        if (!error.empty()) {
            ui.Error(kCardTitle,
                     "Cannot read the root folder of " + volume.mountPoint + "\n" + error);
            return false;
        }
        ui.ShowMessage(ui::Severity::Warning, kCardTitle,
                       "Destination device not empty!\nSD card need to be formatted in FAT32 file "
                       "system before start bank recording, and need to be EMPTY!");
        return false;
    }
    return true;
}

bool WriteToCard(const CardWritePlan& plan, const CardVolume& volume, ui::Ui& ui,
                 const CardWriteHooks& hooks) {
    if (!CheckCard(plan, volume, ui))
        return false;

    const std::string root = volume.mountPoint;
    const std::string mp3Folder = joinPath(root, kMp3FolderName);
    std::vector<CopyItem> items;
    // Bank slots of size 0 are skipped. OS and MP3 files are taken as listed, so a path missing at
    // copy time fails at its open.
    if (plan.bankChosen)
        for (const CardFile& f : plan.bank.files)
            if (f.sizeBytes != 0)
                items.push_back({f.path, joinPath(root, fileNameOf(f.path))});
    if (plan.osChosen)
        for (const CardFile& f : plan.os.files)
            items.push_back({f.path, joinPath(root, fileNameOf(f.path))});
    // The index of the first MP3 item marks where the Mp3 folder must be created, just before its
    // first file is copied.
    const size_t firstMp3 = items.size();
    if (plan.mp3Chosen)
        for (const CardFile& f : plan.mp3.files)
            items.push_back({f.path, joinPath(mp3Folder, fileNameOf(f.path))});

    bool cancel = false;
    ui.ProgressOpen('w', &cancel);
    ui.ProgressText("Write to SD Card...");
    CardCopier copier(ui, cancel);
    // Closes the progress dialog. A cancel is shown as a warning with the headline alone; a
    // failure is shown as an error with the copier's file and cause added.
    auto stop = [&](Outcome outcome, const char* headline) {
        ui.ProgressClose();
        if (outcome == Outcome::Cancelled)
            ui.ShowMessage(ui::Severity::Warning, kCardTitle, headline);
        else
            ui.Error(kCardTitle, std::string(headline) + "\n" + copier.failure());
        return false;
    };

    for (size_t i = 0; i < items.size(); ++i) {
        if (i == firstMp3 && plan.mp3Chosen) {
            // The root was checked empty, so an existing folder is not expected here; `mkdir`
            // returns an error for any existing path.
            if (::mkdir(mp3Folder.c_str(), 0755) != 0) {
                ui.ProgressClose();
                ui.Error(kCardTitle, "Write to SD card failed!\nCannot create the folder " +
                                         mp3Folder + "\n" + std::strerror(errno));
                return false;
            }
        }
        ui.ProgressText(fileNameOf(items[i].source));
        const Outcome outcome = copier.copy(items[i]);
        if (outcome == Outcome::Cancelled)
            return stop(outcome, ("Write to SD card cancelled!\nThe unfinished file " +
                                  items[i].destination + " was removed.")
                                     .c_str());
        if (outcome == Outcome::Failed)
            return stop(outcome, "Write to SD card failed!");
    }
    // When MP3 was chosen with no files, the loop never reached `firstMp3`, so the empty folder is
    // created here.
    if (plan.mp3Chosen && items.size() == firstMp3 && ::mkdir(mp3Folder.c_str(), 0755) != 0) {
        ui.ProgressClose();
        ui.Error(kCardTitle, "Write to SD card failed!\nCannot create the folder " + mp3Folder +
                                 "\n" + std::strerror(errno));
        return false;
    }
    // Syncing the folders makes the renamed entries, and the new Mp3 folder, reach the card before
    // the read-back.
    for (const std::string& dir : {root, mp3Folder}) {
        if ((dir == mp3Folder && !plan.mp3Chosen) || syncDirectory(dir))
            continue;
        ui.ProgressClose();
        ui.Error(kCardTitle, "Write to SD card failed!\nCannot flush the folder " + dir + "\n" +
                                 std::strerror(errno));
        return false;
    }

    if (hooks.beforeVerify)
        hooks.beforeVerify();
    // Verification runs in copy order and uses the digests and sizes that `copy` recorded in each
    // item.
    for (const CopyItem& item : items) {
        ui.ProgressText("Verify " + fileNameOf(item.destination));
        const Outcome outcome = copier.verify(item);
        if (outcome == Outcome::Cancelled)
            return stop(outcome,
                        "Verification cancelled!\nEvery file was written, but not every file was "
                        "read back and checked.");
        if (outcome == Outcome::Failed)
            return stop(outcome, "Verification failed!");
    }
    ui.ProgressClose();
    ui.Info(kCardTitle, "Write COMPLETE!");
    return true;
}

}  // namespace kb::card
