/*
 * Each dialog template becomes a framed PNG. RenderDialogs walks AllDialogTemplates and builds one
 * dialog per template: the gateway template through CRoutersDlg, every other one as a plain
 * CDialog with its header attached. DialogPicture shows the dialog, lets pending events run, grabs
 * its client area, hides it and wraps the grab in a window frame. SavePicture writes the file and
 * records its name. A second gateway picture is taken after a device has been reported to the
 * dialog.
 */
#include "render.h"
#include "window_frame.h"

#include "desktop/dialogs/dialog_header.h"
#include "desktop/dialogs/routers_dlg.h"
#include "platform/ui/dialog.h"

#include <QApplication>
#include <QDir>
#include <QImage>

namespace {
// Each dialog as it opens. The gateway dialog starts no search here.
QImage RenderDialog(const DialogTemplate& dialogTemplate) {
    // The gateway template goes through its own dialog class; every other template gets the
    // generic dialog plus its styled header.
    if (dialogTemplate.id == IDD_ROUTERS) {
        CRoutersDlg dialog(nullptr);
        return DialogPicture(dialog);
    }
    CDialog dialog(dialogTemplate);
    AttachDialogHeader(dialog);
    return DialogPicture(dialog);
}

// The gateway dialog once a gateway with its external address and two port
// mappings was reported.
QImage RenderGatewayFound() {
    CRoutersDlg dialog(nullptr);
    dialog.show();
    dialog.OnDeviceFound(std::make_shared<const CUPnPDevice>(
        "urn:schemas-upnp-org:device:InternetGatewayDevice:1", "Fakeway 3000",
        std::vector<UPnPPortMapping>{{"TCP", 8080, "192.168.1.20", 80, "Web server"},
                                     {"UDP", 27015, "192.168.1.31", 27015, "Game"}},
        "203.0.113.5"));
    return DialogPicture(dialog);
}
} // namespace

QImage DialogPicture(CDialog& dialog) {
    dialog.show();
    // Pending layout and paint events run here, so the grab shows the dialog laid out rather than
    // half built.
    QApplication::processEvents();
    QImage client = dialog.grab().toImage();
    dialog.hide();
    // The frame gets a system menu only when the template's style has the DialogSysMenu bit set.
    return FrameWindowPicture(client, dialog.windowTitle(),
                              (dialog.Template().style & DialogSysMenu) != 0);
}

bool SavePicture(const QImage& picture, const QString& folder, const QString& name,
                 QStringList& written) {
    // On a failed save the name is not appended, so written only ever lists files that were saved.
    if (!picture.save(QDir(folder).filePath(name)))
        return false;
    written << name;
    return true;
}

bool RenderDialogs(const QString& folder, QStringList& written) {
    bool ok = true;
    // Using &= keeps the loop going after a failure, so one bad picture does not stop the rest,
    // yet the result is still false.
    for (const DialogTemplate& dialogTemplate : AllDialogTemplates())
        ok &= SavePicture(RenderDialog(dialogTemplate), folder,
                          QStringLiteral("dialog-%1.png").arg(dialogTemplate.id), written);
    ok &=
        SavePicture(RenderGatewayFound(), folder, QStringLiteral("dialog-113-found.png"), written);
    return ok;
}
