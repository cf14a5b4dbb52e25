// Tessary: the desktop client.
#include "desktop/autostart_entry.h"
#include "desktop/tessary_app.h"
#include "platform/process_hardening.h"
#include "resources/string_table.h"

#include <QApplication>
#include <cstdio>
#include <unistd.h>

namespace {
bool g_startingUp = true;
QtMessageHandler g_previousHandler = nullptr;

// Qt ends the program (abort) when it cannot reach the graphical session.
// Before the application object exists that means we cannot start: say so
// and leave with status 1 instead of a core dump.
void StartUpMessageHandler(QtMsgType type, const QMessageLogContext& context,
                           const QString& message) {
    if (type == QtFatalMsg && g_startingUp) {
        const bool displayNamed = !qEnvironmentVariableIsEmpty("DISPLAY") ||
                                  !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
        std::fprintf(
            stderr, "%s\n",
            LoadResString(displayNamed ? IDS_STARTUP_NO_ANSWER : IDS_STARTUP_FAILED).c_str());
        std::fflush(stderr);
        _exit(1);
    }
    if (g_previousHandler != nullptr)
        g_previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}
} // namespace

int main(int argc, char** argv) {
    // The client holds the password digests, which log in as well as the
    // passwords: keep them out of core dumps and other processes' reach.
    platform::MakeProcessUndumpable();
    SelectStringTable(StringTableKind::Desktop);
    g_previousHandler = qInstallMessageHandler(StartUpMessageHandler);
    QApplication application(argc, argv);
    g_startingUp = false;
    // The desktop shows the installed entry's name and icon for our windows.
    QGuiApplication::setDesktopFileName(QStringLiteral(TESSARY_APP_ID));

    CTessaryApp app;
    if (!app.InitInstance(QCoreApplication::arguments().contains(QLatin1String(kAutostartSwitch))))
        return app.ExitInstance();
    application.exec();
    return app.ExitInstance();
}
