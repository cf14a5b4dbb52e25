#include "render.h"
#include "window_frame.h"

#include "desktop/dialogs/dialog_header.h"
#include "desktop/dialogs/styled_label.h"
#include "platform/ui/dialog.h"

#include <QApplication>
#include <QDir>
#include <QImage>

namespace {
// The gateway dialog's router name, styled as the dialog styles it.
constexpr int kRouterNameId = 1040;
constexpr int kRouterNameCharHeight = 12;

QImage RenderDialog(const DialogTemplate& dialogTemplate) {
    CDialog dialog(dialogTemplate);
    AttachDialogHeader(dialog);
    if (auto* routerName = dialog.SubclassDlgItem<CStyledLabel>(kRouterNameId))
        routerName->SetBold(true).SetCharHeight(kRouterNameCharHeight);
    return DialogPicture(dialog);
}
} // namespace

QImage DialogPicture(CDialog& dialog) {
    dialog.show();
    QApplication::processEvents();
    QImage client = dialog.grab().toImage();
    dialog.hide();
    return FrameWindowPicture(client, dialog.windowTitle(),
                              (dialog.Template().style & DialogSysMenu) != 0);
}

bool RenderDialogs(const QString& folder, QStringList& written) {
    bool ok = true;
    for (const DialogTemplate& dialogTemplate : AllDialogTemplates()) {
        QString name = QStringLiteral("dialog-%1.png").arg(dialogTemplate.id);
        if (RenderDialog(dialogTemplate).save(QDir(folder).filePath(name)))
            written << name;
        else
            ok = false;
    }
    return ok;
}
