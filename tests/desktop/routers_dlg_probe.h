// The gateway dialog with a record of the reports it received and on which
// thread, and what it shows.
#pragma once

#include "desktop/dialogs/routers_dlg.h"
#include "desktop/dialogs/styled_label.h"

#include <QApplication>
#include <QListWidget>
#include <QThread>
#include <string>
#include <vector>

// Each report handler is wrapped: it first notes the thread and records the report, then passes it
// to the dialog unchanged, so the dialog behaves as it would without the probe.
class CRoutersDlgProbe : public CRoutersDlg {
public:
    using CRoutersDlg::CRoutersDlg;

    // A null device is recorded as "(null)".
    std::vector<std::string> offeredTypes; // every device offered, in order
    int completions = 0;
    // Cleared for good, through &=, by the first report that arrives on any thread other than the
    // application's.
    bool onUiThreadOnly = true;

    void OnDeviceFound(const UPnPDeviceRef& device) override {
        NoteThread();
        // The record is made before the base handles the report, so null devices are recorded too.
        offeredTypes.push_back(device != nullptr ? device->DeviceType() : "(null)");
        CRoutersDlg::OnDeviceFound(device);
    }
    void OnSearchComplete() override {
        NoteThread();
        ++completions;
        CRoutersDlg::OnSearchComplete();
    }

    // Control IDs in the dialog: 1035 is the status text, 1040 the router name label and 1036 the
    // port mapping list.
    QString StatusText() const { return GetDlgItemText(1035); }
    CStyledLabel* RouterNameLabel() const { return DlgItem<CStyledLabel>(1040); }
    QString RouterName() const { return RouterNameLabel()->text(); }
    QStringList PortMappingLines() const {
        QStringList lines;
        auto* list = DlgItem<QListWidget>(1036);
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
        return lines;
    }

private:
    void NoteThread() { onUiThreadOnly &= QThread::currentThread() == qApp->thread(); }
};
