// What the audio tools share: reading a sample's audio, the distinct files behind a list of
// paths, and running the per-file work on a few threads while the caller's thread keeps the
// progress window up to date.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "files/replace_file.h"

namespace kb::audio {

// Outcome of reading a WAV file; the numbers are the analysis and gain status codes.
enum class WavReadStatus : uint8_t {
    Ok = 0,
    FileNotExist = 1,
    OpenFailed = 2,
    InvalidFormat = 3,  // the canonical-form check rejected it
    NoDataChunk = 4,
    NullSize = 5,    // "data" chunk of size 0
    ReadFailed = 6,  // the data chunk could not be read whole (damaged or truncated file)
};

struct WavDataInfo {
    int channels = 0;         // 1 or 2
    uint64_t dataOffset = 0;  // first audio byte in the file
    uint32_t dataSizeBytes = 0;
};

// Opens `path`, checks the canonical WAV form and reads into `buffer` (resized, its capacity
// kept for the next file) either the data chunk alone or, with `wholeFile`, every byte of the
// file (the audio then starts at info.dataOffset). `detail` receives the system's reason for
// an open or read failure.
WavReadStatus ReadWavData(const std::string& path, bool wholeFile, std::vector<uint8_t>& buffer,
                          WavDataInfo& info, std::string* detail = nullptr);

// One file on disk behind one or more entries of a path list.
struct DistinctFile {
    size_t listIndex = 0;  // the first entry that names it
    std::string path;      // that entry's text
    bool exists = false;   // false when no file is found under the path
    // Canonical names of the file, one per hard link that the list uses (usually one).
    bank::ReplaceTarget target;
};

// The files a path list names, each once, in list order. Entries are the same file when they
// resolve to the same device and inode (symbolic links, "..", hard links, repeated text).
// Empty entries and the empty-path marker are left out; a path that cannot be examined stands
// for a file of its own. `examining` (optional) is called now and then with the number of
// entries looked at so far, so that a long list keeps the window repainting.
std::vector<DistinctFile> DistinctFiles(
    std::span<const std::string> paths,
    const std::function<void(size_t examined)>& examining = nullptr);

// The last part of a path (after the last '/' or '\').
std::string FileNamePart(const std::string& path);

// Runs work(index, worker) for every index below `count` on up to WorkerCount(count) threads
// (worker numbers 0 .. WorkerCount-1, so that each can keep a buffer). Meanwhile the calling
// thread calls progress(done, started) now and then and once at the end, `started` being the
// index of a job under way. `work` must not throw.
void RunFileJobs(size_t count, const std::function<void(size_t index, size_t worker)>& work,
                 const std::function<void(size_t done, size_t started)>& progress);
size_t WorkerCount(size_t jobs);

}  // namespace kb::audio
