// SingleInstance: the per-user lock that lets only one bank manager run at a time.
#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace kb::gui {

// The lock is a file named after this text; the name is kept from the system mutex it stands
// for, so that every version of the program refuses to run beside every other.
inline constexpr char kSingleInstanceLockName[] =
    "Korvalith_AvrelVOXAZavozid3BManager_Single_Instance_mutex";

// Shown (and printed on stderr) when a second copy is started.
inline constexpr char kAlreadyRunningMessage[] =
    "Another copy of \"Korvalith Avrel VOXA Zavozid 3 Bank Manager\" alredy running!";

// Folder of the lock file: $KBANK_LOCK_DIR when set (tests use a private folder), else the
// per-user runtime folder, else the temporary folder.
QString SingleInstanceLockFolder();

// Holds the lock for its lifetime. A lock left behind by a process that no longer runs is
// taken over; a lock of a living process is never treated as stale, however old.
class SingleInstance {
public:
    explicit SingleInstance(const QString& folder = SingleInstanceLockFolder());
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process holds the lock.
    bool acquired() const { return m_acquired; }
    QString lockFilePath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    bool m_acquired = false;
};

}  // namespace kb::gui
