#include "app/single_instance.h"

#include <QDir>
#include <QStandardPaths>

namespace kb::gui {

QString SingleInstanceLockFolder() {
    const QString fromEnv = qEnvironmentVariable("KBANK_LOCK_DIR");
    if (!fromEnv.isEmpty())
        return fromEnv;
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return runtime;
    return QDir::tempPath();
}

SingleInstance::SingleInstance(const QString& folder)
    : m_path(QDir(folder).filePath(QString::fromLatin1(kSingleInstanceLockName) + ".lock")) {
    QDir().mkpath(folder);
    m_lock = std::make_unique<QLockFile>(m_path);
    // 0: a lock is stale only when its process is gone, never because of its age.
    m_lock->setStaleLockTime(0);
    m_acquired = m_lock->tryLock(0);
}

SingleInstance::~SingleInstance() {
    if (m_acquired)
        m_lock->unlock();
}

}  // namespace kb::gui
