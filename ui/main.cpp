#include <QApplication>

#include "discovery/worker.h"
#include "platform/out_of_memory.h"
#include "platform/output_check.h"
#include "platform/socket.h"
#include "settings/settings_profile.h"
#include "settings/user_settings.h"
#include "presentation/window_texts.h"
#include "ui/command_line.h"
#include "ui/discovery_dialog.h"
#include "ui/exit_codes.h"
#include "ui/pictures.h"
#include "ui/platform_qt/message_box.h"
#include "ui/platform_qt/process_end.h"
#include "ui/platform_qt/qt_worker_host.h"

using namespace quillmere;

int main(int argc, char* argv[])
{
    // Before anything is written: --help and --version print on standard output.
    platform::checkOutputAtExit("quillmere", ExitOutputLost);
    platform::endOnOutOfMemory("quillmere", ExitOutOfMemory);
    answerTextOptions(argc, argv);
    refuseTooFewFiles();
    QApplication app(argc, argv);
    refuseOtherArguments(app);
    QGuiApplication::setDesktopFileName(QStringLiteral("quillmere"));
    // The application name stays Qt's default, the program file's name: it
    // names the settings and captions a box that has no caption of its own.
    QApplication::setWindowIcon(picture(Picture::Program));
    QApplication::setQuitOnLastWindowClosed(false);

    if (platform::startSocketLibrary() != 0) {
        showMessage(nullptr, QCoreApplication::applicationName(), QString::fromLatin1(texts::SocketsFailed),
                    QMessageBox::Warning);
        endProcess(0);
    }

    // Neither the window nor the host is ever deleted: a discovery cycle
    // still running when the program ends may post to them.
    auto* profile = new SettingsProfile(QCoreApplication::applicationName());
    setReplyPort(replyPortSetting(*profile));
    applyQuietWaitSetting(*profile);
    auto* mainDialog = new DiscoveryDialog(*profile);
    auto* host = new QtWorkerHost(mainDialog, *profile);
    QObject::connect(mainDialog, &DiscoveryDialog::closed, &app, [host] {
        stopDiscoveryWorker();
        host->forgetMainWindow();
        QCoreApplication::quit();
    });
    mainDialog->show();
    startDiscoveryWorker(*host);

    app.exec();
    // The worker is not waited for, and nothing it may use is torn down.
    endProcess(0);
}
