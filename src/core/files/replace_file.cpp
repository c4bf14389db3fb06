// Safe replacement of a file's contents: temporary file, fsync, rename.
#include "files/replace_file.h"
#include "files/posix_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>

namespace kb::bank {

namespace {

std::string reason(const char* what, const std::string& name, int error) {
    return std::string(what) + " " + name + ": " + std::strerror(error);
}

// Removes the temporary names still listed on every way out.
struct Temporaries {
    std::vector<std::string> names;
    ~Temporaries() {
        for (const std::string& n : names) {
            if (!n.empty())
                ::unlink(n.c_str());
        }
    }
};

// A fresh unused name beside `name`, made by creating and removing a file there.
bool reserveName(const std::string& name, std::string& out) {
    std::string candidate = name + ".tmp-XXXXXX";
    const int fd = ::mkostemp(candidate.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(candidate.c_str());
    out = std::move(candidate);
    return true;
}

}  // namespace

std::string CanonicalPath(const std::string& path) {
    std::unique_ptr<char, decltype(&::free)> resolved(::realpath(path.c_str(), nullptr), &::free);
    return resolved ? std::string(resolved.get()) : path;
}

bool ReplaceFileContents(const ReplaceTarget& target,
                         std::span<const std::span<const uint8_t>> pieces, std::string& error) {
    if (target.names.empty()) {
        error = "no file to replace";
        return false;
    }
    const std::string& primary = target.names.front();
    struct stat old {};
    if (::stat(primary.c_str(), &old) != 0) {
        error = reason("Cannot read", primary, errno);
        return false;
    }
    for (const std::string& name : target.names) {
        if (::faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) != 0) {
            error = reason("Cannot write", name, errno);
            return false;
        }
    }

    Temporaries temps;
    std::string tempName = primary + ".tmp-XXXXXX";
    const int fd = ::mkostemp(tempName.data(), O_CLOEXEC);
    if (fd < 0) {
        error = reason("Cannot create a temporary file beside", primary, errno);
        return false;
    }
    temps.names.push_back(tempName);
    // Owner first: changing it may clear the set-id bits that the mode then puts back.
    [[maybe_unused]] const int ownerResult = ::fchown(fd, old.st_uid, old.st_gid);
    bool ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    for (std::span<const uint8_t> piece : pieces) {
        if (!ok)
            break;
        ok = WriteAll(fd, piece.data(), piece.size());
    }
    ok = ok && ::fsync(fd) == 0;
    const int writeError = errno;
    if (::close(fd) != 0 && ok) {
        error = reason("Cannot write", tempName, errno);
        return false;
    }
    if (!ok) {
        error = reason("Cannot write", tempName, writeError);
        return false;
    }

    // The other hard-link names get the new file under a temporary name in their own folder
    // first, so that a failure here still leaves every name as it was.
    std::vector<std::string> aliasTemps;
    for (size_t i = 1; i < target.names.size(); ++i) {
        std::string aliasTemp;
        if (!reserveName(target.names[i], aliasTemp) ||
            ::link(tempName.c_str(), aliasTemp.c_str()) != 0) {
            error = reason("Cannot create a temporary file beside", target.names[i], errno);
            return false;
        }
        temps.names.push_back(aliasTemp);
        aliasTemps.push_back(std::move(aliasTemp));
    }
    for (size_t i = 0; i < aliasTemps.size(); ++i) {
        if (::rename(aliasTemps[i].c_str(), target.names[i + 1].c_str()) != 0) {
            error = reason("Cannot replace", target.names[i + 1], errno);
            return false;
        }
        temps.names[i + 1].clear();
        SyncFolderOf(target.names[i + 1]);
    }
    if (::rename(tempName.c_str(), primary.c_str()) != 0) {
        error = reason("Cannot replace", primary, errno);
        return false;
    }
    temps.names[0].clear();
    SyncFolderOf(primary);
    return true;
}

}  // namespace kb::bank
