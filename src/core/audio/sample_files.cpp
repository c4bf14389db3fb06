// Sample reading, distinct-file grouping and the small worker pool of the audio tools.
#include "audio/sample_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "bank/bank.h"
#include "files/wav.h"

namespace kb::audio {

WavReadStatus ReadWavData(const std::string& path, bool wholeFile, std::vector<uint8_t>& buffer,
                          WavDataInfo& info, std::string* detail) {
    // Cleared first, so every early return leaves channels, offset and size at zero.
    info = {};
    int error = 0;
    auto stream = bank::FileInputStream::open(path, error);
    if (!stream) {
        // A path that is absent, or that runs through something that is not a directory, is
        // reported apart from other open failures and gets no detail.
        if (error == ENOENT || error == ENOTDIR)
            return WavReadStatus::FileNotExist;
        if (detail)
            *detail = std::strerror(error);
        return WavReadStatus::OpenFailed;
    }
    // Tells an I/O error on the stream apart from a file that simply ends too soon; both return
    // ReadFailed.
    const auto readFailed = [&] {
        if (detail)
            *detail = stream->hasError() ? std::strerror(EIO) : "the file ends inside its audio";
        return WavReadStatus::ReadFailed;
    };
    // Returns the channel count, or 0 when the format check rejects the file; the stream error is
    // tested first so that a failed read is not reported as a bad format.
    const int channels = bank::ProbeWavFormat(*stream);
    if (stream->hasError())
        return readFailed();
    if (channels == 0)
        return WavReadStatus::InvalidFormat;
    // Once the data chunk is found, its 4-byte size field must still lie inside the file.
    if (!bank::FindDataChunk(*stream) || stream->position() + 4 > stream->size())
        return stream->hasError() ? readFailed() : WavReadStatus::NoDataChunk;
    const uint32_t dataSize = bank::ReadChunkSize(*stream);
    if (stream->hasError())
        return readFailed();
    if (dataSize == 0)
        return WavReadStatus::NullSize;
    info.channels = channels;
    info.dataOffset = stream->position();
    info.dataSizeBytes = dataSize;
    // A data chunk that claims more bytes than the file holds counts as a truncated file; the sum
    // is 64-bit, so a size near 4 GiB cannot wrap.
    if (info.dataOffset + dataSize > stream->size())
        return readFailed();
    if (wholeFile) {
        // The file is read from offset 0, so the audio sits at info.dataOffset inside the buffer.
        buffer.resize(static_cast<size_t>(stream->size()));
        if (!stream->seek(0) || stream->read(buffer.data(), buffer.size()) != buffer.size())
            return readFailed();
    } else {
        // The stream already stands at the first audio byte, so only the chunk's bytes are read.
        buffer.resize(dataSize);
        if (stream->read(buffer.data(), dataSize) != dataSize)
            return readFailed();
    }
    return WavReadStatus::Ok;
}

std::vector<DistinctFile> DistinctFiles(std::span<const std::string> paths,
                                        const std::function<void(size_t examined)>& examining) {
    // examining(4096), examining(8192) and so on are called as those many entries are reached; a
    // list shorter than 4096 entries never calls it.
    constexpr size_t kExaminingStep = 4096;
    // Device and inode identify a file whatever name reaches it; operator< orders by device, then
    // inode, as std::map needs.
    struct Identity {
        dev_t device;
        ino_t inode;
        bool operator<(const Identity& o) const {
            return device != o.device ? device < o.device : inode < o.inode;
        }
    };
    std::vector<DistinctFile> files;
    // Views into the caller's strings, which outlive the loop; an exact textual repeat is dropped
    // before any system call.
    std::unordered_set<std::string_view> seenText;
    std::map<Identity, size_t> byIdentity;
    for (size_t i = 0; i < paths.size(); ++i) {
        if (examining && i % kExaminingStep == kExaminingStep - 1)
            examining(i + 1);
        const std::string& path = paths[i];
        if (path.empty() || bank::isEmptyPath(path) || !seenText.insert(path).second)
            continue;
        struct stat st {};
        // A stat failure still yields an entry under its own text; only ENOENT or ENOTDIR marks it
        // missing, so a permission error leaves exists true.
        if (::stat(path.c_str(), &st) != 0) {
            const bool missing = errno == ENOENT || errno == ENOTDIR;
            files.push_back({i, path, !missing, {{path}}});
            continue;
        }
        const std::string canonical = bank::CanonicalPath(path);
        // files.size() is the index the new entry is about to take, so each identity maps to its
        // first entry.
        const auto [at, fresh] = byIdentity.emplace(Identity{st.st_dev, st.st_ino}, files.size());
        if (fresh) {
            files.push_back({i, path, true, {{canonical}}});
            continue;
        }
        // A later entry for a file already seen, such as a second hard link, adds its canonical
        // name once; the list position and text stay those of the first entry.
        std::vector<std::string>& names = files[at->second].target.names;
        if (std::find(names.begin(), names.end(), canonical) == names.end())
            names.push_back(canonical);
    }
    return files;
}

std::string FileNamePart(const std::string& path) {
    // Both separators count: "a/b\c.wav" gives "c.wav", and a path with neither comes back whole.
    const size_t sep = path.find_last_of("/\\");
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

size_t WorkerCount(size_t jobs) {
    // Two per core: a worker spends as much time waiting for the disk (the flush before each
    // rename) as computing.
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    // hardware_concurrency may report 0, hence the floor of one core. With 4 cores, 100 jobs give
    // min(100, 8, 8) = 8 threads, 3 jobs give 3, and 0 jobs still give 1.
    return std::max<size_t>(1, std::min({jobs, 2 * cores, size_t{8}}));
}

void RunFileJobs(size_t count, const std::function<void(size_t index, size_t worker)>& work,
                 const std::function<void(size_t done, size_t started)>& progress) {
    const size_t workers = WorkerCount(count);
    // Each thread claims indices with next++, so every index below count runs exactly once,
    // whatever the number of threads.
    std::atomic<size_t> next{0};
    std::atomic<size_t> done{0};
    std::atomic<size_t> started{0};
    std::mutex mutex;
    std::condition_variable finished;
    const auto loop = [&](size_t worker) {
        for (size_t i = next++; i < count; i = next++) {
            // Only the index most recently claimed by any thread survives; it feeds the progress
            // text.
            started = i;
            work(i, worker);
            // The thread that finishes the last job wakes the caller; notifying under the mutex
            // keeps the wake-up from slipping between the caller's test of done and its wait.
            if (++done == count) {
                std::lock_guard<std::mutex> lock(mutex);
                finished.notify_all();
            }
        }
    };
    std::vector<std::thread> threads;
    if (workers > 1) {
        try {
            // Threads started before a creation failure keep looping and take all the remaining
            // indices.
            for (size_t w = 0; w < workers; ++w) threads.emplace_back(loop, w);
        } catch (const std::system_error&) {
            // No more threads to be had: those started share the work.
        }
    }
    // With one worker, or no thread created, the jobs run on the calling thread, with progress
    // after each one.
    if (threads.empty()) {
        for (size_t i = 0; i < count; ++i) {
            work(i, 0);
            progress(i + 1, i);
        }
        return;
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Wakes every 40 ms or on the final notify; the mutex is released around progress so the
        // callback can pump UI events without holding it.
        while (done < count) {
            finished.wait_for(lock, std::chrono::milliseconds(40));
            lock.unlock();
            progress(done, started);
            lock.lock();
        }
    }
    for (std::thread& t : threads) t.join();
    // The last report always gives the full count and names the last index as started.
    progress(count, count == 0 ? 0 : count - 1);
}

}  // namespace kb::audio
