/*
 * Styles the title label of the header band and widens it when its text does not fit.
 * AttachDialogHeader wraps the title and both rules, sets the title's colours, weight and size,
 * and then calls FitHeaderTitle. FitHeaderTitle measures with the font that is already set, so it
 * must run after the styling.
 */
#include "desktop/dialogs/dialog_header.h"

#include "desktop/dialogs/etched_line.h"
#include "desktop/dialogs/styled_label.h"
#include "platform/ui/dialog.h"

#include <QFontMetrics>

namespace {
constexpr int kTitleCharHeight = 16;

} // namespace

void FitHeaderTitle(CDialog& dialog) {
    auto* title = dialog.DlgItem<CStyledLabel>(IDC_HEADER_TITLE);
    QWidget* square = dialog.GetDlgItem(IDC_HEADER_SQUARE);
    if (title == nullptr)
        return;
    // The measurement uses the label's own font, so the bold 16-pixel title is what gets measured.
    int needed = QFontMetrics(title->LabelFont()).horizontalAdvance(title->text());
    if (square == nullptr || needed <= title->width())
        return;
    // The label grows to the smaller of what the text needs and the room up to the square's left
    // edge, and it never shrinks. For example, a 60-pixel label whose text needs 150 pixels, with
    // 120 pixels of room, becomes 120 wide.
    int room = square->x() - title->x();
    title->resize(qMax(title->width(), qMin(needed, room)), title->height());
}

CDialogHeader AttachDialogHeader(CDialog& dialog) {
    CDialogHeader header;
    header.title = dialog.SubclassDlgItem<CStyledLabel>(IDC_HEADER_TITLE);
    header.topRule = dialog.SubclassDlgItem<CEtchedLine>(IDC_HEADER_RULE);
    header.bottomRule = dialog.SubclassDlgItem<CEtchedLine>(IDC_BOTTOM_RULE);
    // Without a title there is nothing to style; any rules that were found are still returned.
    if (header.title == nullptr)
        return header;
    // The band's colours (a white band in a light scheme): a fixed white
    // and black would make a white box on a dark scheme's band.
    const QPalette& palette = dialog.palette();
    header.title->SetBackground(palette.color(QPalette::Base));
    header.title->SetForeground(palette.color(QPalette::Text));
    header.title->SetBold(true);
    header.title->SetCharHeight(kTitleCharHeight);
    FitHeaderTitle(dialog);
    return header;
}
