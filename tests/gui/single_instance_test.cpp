// Black-box: a second kbank-manager is refused while the first runs, and a lock left by a
// dead process does not block the next start.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "app/single_instance.h"

// Tests the real executable started as child processes, and SingleInstance used directly in this
// process. Each test uses its own temporary lock directory.
class SingleInstanceTest : public QObject {
    Q_OBJECT
private slots:
    void secondStartIsRefusedAndLeavesTheFirstRunning();
    void lockIsHeldUntilReleased();
    void lockOfADeadProcessIsTakenOver();

private:
    // The offscreen platform lets the program start without a display. KBANK_LOCK_DIR puts its
    // lock in the test's directory, so runs cannot collide with each other or with a copy already
    // running. KBANK_SECOND_START_QUIET is set for every start.
    static QProcessEnvironment environment(const QString& lockDir) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("KBANK_LOCK_DIR", lockDir);
        env.insert("KBANK_SECOND_START_QUIET", "1");
        return env;
    }
};

void SingleInstanceTest::secondStartIsRefusedAndLeavesTheFirstRunning() {
    QTemporaryDir lockDir;
    QVERIFY(lockDir.isValid());
    const QString lockFile =
        QDir(lockDir.path()).filePath(QString(kb::gui::kSingleInstanceLockName) + ".lock");

    QProcess first;
    first.setProcessEnvironment(environment(lockDir.path()));
    first.start(KBANK_MANAGER_PATH);
    QVERIFY(first.waitForStarted(10000));
    // The second start waits until the lock file exists, up to 20 s. Starting it earlier could let
    // it run before the first holds the lock.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lockFile), 20000);

    QProcess second;
    second.setProcessEnvironment(environment(lockDir.path()));
    second.start(KBANK_MANAGER_PATH);
    // A refused start must end on its own with a normal exit, code 0 and the refusal text on
    // standard error, while the first copy keeps running.
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(
        QString::fromUtf8(second.readAllStandardError()).trimmed(),
        QString("Another copy of \"Korvalith Avrel VOXA Zavozid 3 Bank Manager\" alredy running!"));

    QCOMPARE(first.state(), QProcess::Running);
    first.kill();
    QVERIFY(first.waitForFinished(10000));
}

// The lock is released when its holder is destroyed at the end of the block; until then a second
// holder in the same directory fails.
void SingleInstanceTest::lockIsHeldUntilReleased() {
    QTemporaryDir lockDir;
    {
        kb::gui::SingleInstance holder(lockDir.path());
        QVERIFY(holder.acquired());
        kb::gui::SingleInstance other(lockDir.path());
        QVERIFY(!other.acquired());
    }
    kb::gui::SingleInstance after(lockDir.path());
    QVERIFY(after.acquired());
}

void SingleInstanceTest::lockOfADeadProcessIsTakenOver() {
    QTemporaryDir lockDir;
    QProcess crashed;
    crashed.setProcessEnvironment(environment(lockDir.path()));
    crashed.start(KBANK_MANAGER_PATH);
    QVERIFY(crashed.waitForStarted(10000));
    const QString lockFile =
        QDir(lockDir.path()).filePath(QString(kb::gui::kSingleInstanceLockName) + ".lock");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lockFile), 20000);
    crashed.kill();  // no clean-up: the lock file stays behind
    QVERIFY(crashed.waitForFinished(10000));
    // The lock file is still on disk. The start below succeeds anyway, so a leftover file from a
    // dead process does not count as a held lock.
    QVERIFY(QFile::exists(lockFile));

    kb::gui::SingleInstance next(lockDir.path());
    QVERIFY(next.acquired());
}

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "single_instance_test.moc"
