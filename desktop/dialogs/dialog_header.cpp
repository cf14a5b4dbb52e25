#include "desktop/dialogs/dialog_header.h"

#include "desktop/dialogs/etched_line.h"
#include "desktop/dialogs/styled_label.h"
#include "platform/ui/dialog.h"

namespace {
constexpr int kTitleCharHeight = 16;
}

CDialogHeader AttachDialogHeader(CDialog& dialog) {
    CDialogHeader header;
    header.title = dialog.SubclassDlgItem<CStyledLabel>(IDC_HEADER_TITLE);
    header.topRule = dialog.SubclassDlgItem<CEtchedLine>(IDC_HEADER_RULE);
    header.bottomRule = dialog.SubclassDlgItem<CEtchedLine>(IDC_BOTTOM_RULE);
    if (header.title != nullptr)
        header.title->SetBackground(Qt::white).SetForeground(Qt::black).SetBold(true).SetCharHeight(
            kTitleCharHeight);
    return header;
}
