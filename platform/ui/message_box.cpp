/*
 * Shows modal message boxes captioned with the application-name string resource. A process-wide
 * hook, when set, answers every request instead of a Qt box.
 */
#include "platform/ui/message_box.h"

#include "resources/dialog_templates.h"
#include "resources/string_table.h"

#include <QMessageBox>

namespace {
MessageBoxHook& CurrentHook() {
    // Function-local static, created on first use and empty until a hook is set.
    static MessageBoxHook hook;
    return hook;
}

QMessageBox::Icon ToQtIcon(MessageBoxIcon icon) {
    switch (icon) {
    case MessageBoxIcon::Information:
        return QMessageBox::Information;
    case MessageBoxIcon::Warning:
        return QMessageBox::Warning;
    case MessageBoxIcon::Question:
        return QMessageBox::Question;
    case MessageBoxIcon::Error:
        return QMessageBox::Critical;
    case MessageBoxIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

int RunQtBox(const MessageBoxRequest& request) {
    QMessageBox box(ToQtIcon(request.icon), request.caption, request.text, QMessageBox::NoButton,
                    request.parent);
    if (request.buttons == MessageBoxButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        // Any result other than No counts as IDYES.
        return box.exec() == QMessageBox::No ? IDNO : IDYES;
    }
    // Every button choice other than YesNo gets a single Ok and always answers IDOK.
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return IDOK;
}
} // namespace

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
    // Returning the hook it replaced lets the caller restore it later.
    MessageBoxHook previous = std::move(CurrentHook());
    CurrentHook() = std::move(hook);
    return previous;
}

int ShowMessageBox(QWidget* parent, const QString& text, MessageBoxButtons buttons,
                   MessageBoxIcon icon) {
    MessageBoxRequest request{parent, QString::fromStdString(LoadResString(IDS_APP_NAME)), text,
                              buttons, icon};
    if (CurrentHook())
        return CurrentHook()(request);
    return RunQtBox(request);
}
