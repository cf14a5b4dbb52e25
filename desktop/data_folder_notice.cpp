/*
 * Checks whether the data folder is usable and tells the user when it is not: at start through
 * CheckFolder, and after each failed save. The constructor registers itself in g_notice and
 * OnSaveFailed as the save-failure listener. OnSaveFailed may run on any thread, so it only counts
 * in an atomic and queues a call on the application object, which shows the box later on the
 * user-interface thread.
 */
#include "desktop/data_folder_notice.h"

#include "config/settings_file.h"
#include "platform/ui/message_box.h"
#include "resources/string_table.h"

#include <QCoreApplication>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Atomic because the listener may increment it from any thread while SaveFailureCount reads it.
std::atomic<int> g_saveFailures{0};
// Set and cleared on the user-interface thread, read there only.
CDataFolderNotice* g_notice = nullptr;

// Any thread: count it, and let the user-interface thread tell the user.
void OnSaveFailed(const std::string&) {
    ++g_saveFailures;
    // Without an application object the failure is only counted.
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            application,
            [] {
                // Checked when the queued call runs, so a notice destroyed in the meantime shows
                // nothing.
                if (g_notice != nullptr)
                    g_notice->Show();
            },
            Qt::QueuedConnection);
}

QString UserName() {
    if (const passwd* user = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(user->pw_name);
    // Used when the effective user has no passwd entry.
    return QStringLiteral("$USER");
}

} // namespace

bool DataFolderUsable() {
    const std::string folder = GetDataFolder();
    struct stat st {};
    // AT_EACCESS checks with the effective user and its current groups, so a group added since
    // log-on but not yet in effect counts as no access.
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           ::faccessat(AT_FDCWD, folder.c_str(), R_OK | W_OK | X_OK, AT_EACCESS) == 0;
}

QString DataFolderUnusableText() {
    return QString::fromStdString(LoadResString(IDS_DATA_FOLDER_UNUSABLE))
        .arg(QString::fromStdString(GetDataFolder()), UserName());
}

int SaveFailureCount() {
    return g_saveFailures;
}

CDataFolderNotice::CDataFolderNotice(QWidget* owner) : m_owner(owner) {
    g_notice = this;
    SetSaveFailureListener(OnSaveFailed);
}

CDataFolderNotice::~CDataFolderNotice() {
    // Only the notice still registered clears the globals, so destroying an older notice leaves a
    // newer one's listener in place.
    if (g_notice == this) {
        g_notice = nullptr;
        SetSaveFailureListener(nullptr);
    }
}

bool CDataFolderNotice::CheckFolder() {
    if (DataFolderUsable())
        return false;
    Show();
    return true;
}

void CDataFolderNotice::Show() {
    // The box blocks until closed; a queued failure arriving meanwhile finds m_showing set and
    // returns, so only one box is up at a time.
    if (m_showing)
        return;
    m_showing = true;
    const QString text = DataFolderUnusableText();
    // Written to stderr before the box, so a client started from a terminal shows the text even
    // while the box waits.
    std::fprintf(stderr, "%s\n", qPrintable(text));
    std::fflush(stderr);
    ShowMessageBox(m_owner, text, MessageBoxButtons::Ok, MessageBoxIcon::Warning);
    m_showing = false;
}
