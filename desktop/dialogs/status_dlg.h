// "Status Log" (template 108): the status log, read-only, unwrapped, opening
// at its top. The caller reads the log; the dialog never touches the file and
// does not follow it while open.
#pragma once

#include "platform/ui/dialog.h"

#include <string>
#include <string_view>

class CStatusDlg : public CDialog {
    Q_OBJECT

public:
    enum ControlId : int { IDC_LOG = 1025 };

    explicit CStatusDlg(QWidget* parent = nullptr);

    std::string m_logText; // every line ending in CR LF

protected:
    void DoDataExchange(CDataExchange& dx) override;
};

// What the box shows of a log: its last megabyte at most, from the first line
// that starts there, and each line cut at 4000 bytes. A text box lays out a
// line whole: one of 16 MiB froze the window for seconds and took most of a
// gigabyte. "[...]" marks each cut: a line of its own at the top, at the end
// of a line.
std::string ViewableStatusLog(std::string_view log);
