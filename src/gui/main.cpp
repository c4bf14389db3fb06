// kbank-manager: the desktop bank manager. One copy runs at a time.
//
// Environment:
//   KBANK_LOCK_DIR            folder of the single-instance lock (default: the per-user
//                             runtime folder)
//   KBANK_SECOND_START_QUIET  when set, a refused second start only prints its message on
//                             stderr instead of also showing it in a message box
//   KBANK_STARTUP_PROBE       when set, prints the time from the start of main() to the main
//                             window being shown and the peak memory, then quits
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>

#include "app/qt_ui.h"
#include "app/single_instance.h"
#include "assistants/start_screen.h"
#include "editor/main_form.h"

namespace {

long peakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char* argv[]) {
    QElapsedTimer sinceStart;
    sinceStart.start();

    // The lock file records the program name, and QLockFile treats a lock whose name differs
    // from its process's executable as stale; the name must be set before the lock is taken.
    QCoreApplication::setApplicationName(
        QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', -1));
    kb::gui::SingleInstance instance;
    if (!instance.acquired()) {
        std::fprintf(stderr, "%s\n", kb::gui::kAlreadyRunningMessage);
        if (!qEnvironmentVariableIsSet("KBANK_SECOND_START_QUIET")) {
            QApplication app(argc, argv);
            QMessageBox box(QMessageBox::NoIcon, QString(),
                            QString::fromUtf8(kb::gui::kAlreadyRunningMessage), QMessageBox::Ok);
            box.exec();
        }
        return 0;
    }

    QApplication app(argc, argv);

    kb::gui::StartScreenShow();
    kb::gui::StartScreenPercent(1);

    kb::gui::QtUi ui;
    kb::gui::TForm1 mainWindow(ui, [](int percent) { kb::gui::StartScreenPercent(percent); });
    ui.setParentWindow(&mainWindow);
    mainWindow.show();
    kb::gui::StartScreenClose();

    if (qEnvironmentVariableIsSet("KBANK_STARTUP_PROBE")) {
        QTimer::singleShot(0, &mainWindow, [&] {
            std::fprintf(stderr,
                         "kbank-manager: main window shown after %lld ms, peak memory %ld kB\n",
                         static_cast<long long>(sinceStart.elapsed()), peakResidentKilobytes());
            mainWindow.close();
        });
    }
    app.exec();
    return 0;
}
