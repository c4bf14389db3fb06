// MountedFatImage: a fresh FAT or exFAT image made by the system's mkfs tools and mounted
// read-write, by a kernel loop mount where the kernel allows it, else through fusefat. Tests
// call GTEST_SKIP() with reason() when it could not be made or mounted.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kb::test {

inline std::string ShellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out.push_back(c);
    }
    return out + "'";
}

// Runs a shell command with its output discarded; true on exit status 0.
inline bool RunQuietly(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

class MountedFatImage {
public:
    // `mkfsArguments` e.g. "-F 32" (mkfs.vfat) ; `exfat` makes the image with mkfs.exfat and
    // does not mount it. The image and the mount point live in `dir`.
    MountedFatImage(const std::string& dir, const std::string& mkfsArguments,
                    uint64_t sizeBytes = uint64_t{64} << 20, bool mountIt = true,
                    const std::string& label = "KBCARD", bool exfat = false)
        : m_image(dir + "/card.img"), m_mountPoint(dir + "/card") {
        ::mkdir(m_mountPoint.c_str(), 0755);
        { std::ofstream create(m_image, std::ios::binary | std::ios::trunc); }
        if (::truncate(m_image.c_str(), static_cast<off_t>(sizeBytes)) != 0) {
            m_reason = "cannot size the image file";
            return;
        }
        const std::string mkfs =
            exfat ? "mkfs.exfat -L " + ShellQuote(label) + " " + ShellQuote(m_image)
                  : "mkfs.vfat " + mkfsArguments + " -n " + ShellQuote(label) + " " +
                        ShellQuote(m_image);
        if (!RunQuietly(mkfs)) {
            m_reason = "cannot run `" + mkfs +
                       "` (scripts/install-deps installs dosfstools and exfatprogs)";
            return;
        }
        m_made = true;
        if (!mountIt)
            return;
        if (RunQuietly("mount -o loop " + ShellQuote(m_image) + " " + ShellQuote(m_mountPoint))) {
            m_mounted = true;
            m_how = "loop";
        } else if (RunQuietly("fusefat -o rw+,fsname=" + ShellQuote(m_image) + " " +
                              ShellQuote(m_image) + " " + ShellQuote(m_mountPoint))) {
            m_mounted = true;
            m_how = "fusefat";
        } else {
            m_reason = "neither a loop mount nor fusefat could mount the FAT image here";
        }
    }
    ~MountedFatImage() { unmount(); }
    MountedFatImage(const MountedFatImage&) = delete;
    MountedFatImage& operator=(const MountedFatImage&) = delete;

    bool made() const { return m_made; }
    bool mounted() const { return m_mounted; }
    const std::string& reason() const { return m_reason; }
    const std::string& image() const { return m_image; }
    const std::string& mountPoint() const { return m_mountPoint; }
    const std::string& how() const { return m_how; }

    // Unmounts (flushing everything into the image); the image stays for reading.
    void unmount() {
        if (!m_mounted)
            return;
        if (m_how == "fusefat")
            RunQuietly("fusermount -u " + ShellQuote(m_mountPoint)) ||
                RunQuietly("umount " + ShellQuote(m_mountPoint));
        else
            RunQuietly("umount " + ShellQuote(m_mountPoint));
        m_mounted = false;
    }

    // Overwrites one byte of the image beneath the mounted file system, as a failing card
    // would; returns false when `needle` is not found in the image.
    bool corruptImageAt(const std::vector<uint8_t>& needle, size_t byteAfterNeedleStart) {
        std::fstream f(m_image, std::ios::in | std::ios::out | std::ios::binary);
        std::string hay(static_cast<size_t>(std::filesystem::file_size(m_image)), '\0');
        f.read(hay.data(), static_cast<std::streamsize>(hay.size()));
        const size_t at = hay.find(std::string(needle.begin(), needle.end()));
        if (!f || at == std::string::npos)
            return false;
        f.seekp(static_cast<std::streamoff>(at + byteAfterNeedleStart));
        const char flipped = static_cast<char>(hay[at + byteAfterNeedleStart] ^ 0x5A);
        f.write(&flipped, 1);
        f.flush();
        return static_cast<bool>(f);
    }

private:
    std::string m_image;
    std::string m_mountPoint;
    std::string m_reason;
    std::string m_how;
    bool m_made = false;
    bool m_mounted = false;
};

}  // namespace kb::test
