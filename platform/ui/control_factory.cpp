/*
 * Turns each DialogControl of a template into a placed Qt widget. CreateWidget chooses the widget
 * class by kind and applies the style bits, and ControlGeometry converts the dialog-unit rectangle
 * to pixels. CreateTemplateControl stores id, styles and text through the control_access helpers,
 * then sets place, focus, enabled and hidden state. TakeOverControl copies that same state onto
 * another widget. WidenCutOffLabels reads the geometry of every widget of a dialog, so it runs
 * once they are placed, and pairs widgets with dialog.controls by index.
 */
#include "platform/ui/control_factory.h"

#include "platform/ui/control_access.h"
#include "platform/ui/dialog_units.h"
#include "resources/icons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

namespace {

// Icons are drawn and laid out at this fixed pixel size, whatever size the template gives them.
constexpr int kIconPixels = 32;
// A static wraps its text only when it is at least two lines high; a one-line
// static shows what fits instead of a cut-off second line.
constexpr int kTwoLinesDlu = 16;

bool Has(const DialogControl& control, std::uint32_t style) {
    return (control.style & style) != 0;
}

Qt::ScrollBarPolicy ScrollPolicy(bool shown) {
    return shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
}

// Right alignment wins over centering when both bits are set. Without StaticNotify the label lets
// mouse clicks through to whatever lies beneath it.
QWidget* CreateStaticText(const DialogControl& control, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    Qt::Alignment horizontal = Has(control, StaticRight)    ? Qt::AlignRight
                               : Has(control, StaticCenter) ? Qt::AlignHCenter
                                                            : Qt::AlignLeft;
    label->setAlignment(horizontal | Qt::AlignTop);
    label->setWordWrap(control.cy >= kTwoLinesDlu);
    if (!Has(control, StaticNotify))
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// Paints its background in the palette's Base color, the color behind edit text, rather than the
// usual Window color, and ignores the mouse.
QWidget* CreateWhiteRect(QWidget* parent) {
    auto* rect = new QWidget(parent);
    QPalette palette = rect->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Base));
    rect->setPalette(palette);
    rect->setAutoFillBackground(true);
    rect->setAttribute(Qt::WA_TransparentForMouseEvents);
    return rect;
}

QWidget* CreateIcon(const DialogControl& control, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(LoadResIcon(control.iconId).pixmap(kIconPixels, kIconPixels));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QWidget* CreateEdit(const DialogControl& control, QWidget* parent) {
    if (Has(control, EditMultiLine)) {
        auto* edit = new QPlainTextEdit(parent);
        edit->setReadOnly(Has(control, EditReadOnly));
        edit->setFrameShape(Has(control, ControlBorder) ? QFrame::StyledPanel : QFrame::NoFrame);
        // Edit scroll bars are shown always or never by the template's bits; list boxes below show
        // theirs only as needed.
        edit->setVerticalScrollBarPolicy(ScrollPolicy(Has(control, ControlVScroll)));
        edit->setHorizontalScrollBarPolicy(ScrollPolicy(Has(control, ControlHScroll)));
        // Lines wrap at the widget's width unless the control scrolls sideways, through
        // EditAutoHScroll or a horizontal scroll bar.
        bool scrollsSideways = Has(control, EditAutoHScroll) || Has(control, ControlHScroll);
        edit->setLineWrapMode(scrollsSideways ? QPlainTextEdit::NoWrap
                                              : QPlainTextEdit::WidgetWidth);
        return edit;
    }
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(Has(control, EditReadOnly));
    edit->setFrame(Has(control, ControlBorder));
    if (Has(control, EditPassword))
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QWidget* CreateListBox(const DialogControl& control, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setFrameShape(Has(control, ControlBorder) ? QFrame::StyledPanel : QFrame::NoFrame);
    list->setVerticalScrollBarPolicy(Has(control, ControlVScroll) ? Qt::ScrollBarAsNeeded
                                                                  : Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy(Has(control, ControlHScroll) ? Qt::ScrollBarAsNeeded
                                                                    : Qt::ScrollBarAlwaysOff);
    return list;
}

// A wrapping grid of 32-pixel icons that the user cannot drag about, laid out again whenever the
// list is resized.
QWidget* CreateIconList(const DialogControl& control, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setViewMode(QListView::IconMode);
    list->setIconSize(QSize(kIconPixels, kIconPixels));
    list->setMovement(QListView::Static);
    list->setResizeMode(QListView::Adjust);
    list->setWrapping(true);
    // Aligned to the left edge: icons fill columns from the left.
    list->setFlow(Has(control, IconListAlignLeft) ? QListView::TopToBottom
                                                  : QListView::LeftToRight);
    list->setSelectionMode(Has(control, IconListSingleSel) ? QAbstractItemView::SingleSelection
                                                           : QAbstractItemView::ExtendedSelection);
    list->setFrameShape(Has(control, ControlBorder) ? QFrame::StyledPanel : QFrame::NoFrame);
    return list;
}

QWidget* CreateWidget(const DialogControl& control, QWidget* parent) {
    switch (control.kind) {
    case ControlKind::Text:
        return CreateStaticText(control, parent);
    case ControlKind::WhiteRect:
        return CreateWhiteRect(parent);
    case ControlKind::Icon:
        return CreateIcon(control, parent);
    case ControlKind::PushButton:
    case ControlKind::DefPushButton: {
        auto* button = new QPushButton(parent);
        button->setDefault(control.kind == ControlKind::DefPushButton);
        return button;
    }
    case ControlKind::AutoCheckBox:
        return new QCheckBox(parent);
    case ControlKind::AutoRadioButton:
        return new QRadioButton(parent);
    case ControlKind::Edit:
        return CreateEdit(control, parent);
    case ControlKind::DropDownList: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(false);
        return combo;
    }
    case ControlKind::ListBox:
        return CreateListBox(control, parent);
    case ControlKind::IconList:
        return CreateIconList(control, parent);
    }
    // A kind the switch does not handle gets a plain QWidget, so callers always receive a widget.
    return new QWidget(parent);
}

bool IsStaticKind(ControlKind kind) {
    return kind == ControlKind::Text || kind == ControlKind::WhiteRect || kind == ControlKind::Icon;
}

QRect ControlGeometry(const DialogControl& control, const QSize& baseUnits, QWidget* widget) {
    QRect rect = DluToPixels(QRect(control.x, control.y, control.cx, control.cy), baseUnits);
    if (control.kind == ControlKind::Icon)
        rect.setSize(QSize(kIconPixels, kIconPixels));
    // widget is the one CreateWidget built for this control, which for this kind is a QComboBox.
    if (control.kind == ControlKind::DropDownList) {
        // The template's height is that of the dropped list; the closed box
        // is as high as its font needs.
        auto* combo = static_cast<QComboBox*>(widget);
        // The dropped list shows as many rows as fit below the closed box, at least 1. Example: a
        // template height of 100 pixels, a size hint 24 high and a font 14 high give (100 - 24) /
        // 16 = 4 rows, and the closed box becomes 24 pixels high.
        int itemHeight = combo->fontMetrics().height() + 2;
        combo->setMaxVisibleItems(
            qMax(1, (rect.height() - combo->sizeHint().height()) / qMax(1, itemHeight)));
        rect.setHeight(combo->sizeHint().height());
    }
    return rect;
}

} // namespace

QWidget* CreateTemplateControl(const DialogControl& control, const QSize& baseUnits,
                               QWidget* parent) {
    // The widget exists before its geometry is worked out, because ControlGeometry reads a
    // drop-down's font and size hint.
    QWidget* widget = CreateWidget(control, parent);
    SetControlId(widget, control.id);
    SetControlStyles(widget, control.style);
    // A null or empty text sets nothing.
    if (control.text != nullptr && *control.text != '\0')
        SetWindowText(widget, QString::fromUtf8(control.text));
    widget->setGeometry(ControlGeometry(control, baseUnits, widget));
    // Statics never take focus; other controls take it by Tab only with ControlTabStop, and by a
    // click always.
    if (IsStaticKind(control.kind))
        widget->setFocusPolicy(Qt::NoFocus);
    else
        widget->setFocusPolicy(Has(control, ControlTabStop) ? Qt::StrongFocus : Qt::ClickFocus);
    widget->setEnabled(!Has(control, ControlDisabled));
    if (Has(control, ControlHidden))
        widget->hide();
    return widget;
}

// The original is left in place. The replacement goes into its stacking slot directly beneath it,
// which works only when both are children of the same parent.
void TakeOverControl(QWidget* replacement, QWidget* original) {
    SetControlId(replacement, ControlId(original));
    SetControlStyles(replacement, ControlStyles(original));
    SetWindowText(replacement, WindowText(original));
    replacement->setGeometry(original->geometry());
    replacement->setEnabled(original->isEnabled());
    replacement->setFocusPolicy(original->focusPolicy());
    replacement->setAttribute(Qt::WA_TransparentForMouseEvents,
                              original->testAttribute(Qt::WA_TransparentForMouseEvents));
    replacement->stackUnder(original);
    // Children are hidden until their window shows them; only an explicit
    // hide is the control's own state.
    bool hidden = original->testAttribute(Qt::WA_WState_ExplicitShowHide) && original->isHidden();
    // With a parent not yet visible nothing is called, so the replacement appears with its window
    // just as the original does.
    if (hidden)
        replacement->hide();
    else if (original->parentWidget() != nullptr && original->parentWidget()->isVisible())
        replacement->show();
}

namespace {
// A static's text or a check box's or radio button's, on one line from the
// left edge of its place.
bool IsOneLineLeftText(const DialogControl& control) {
    // The same height limit as CreateStaticText's wrapping, so only a static that does not wrap
    // counts.
    const bool text = control.kind == ControlKind::Text && control.cy < kTwoLinesDlu &&
                      !Has(control, StaticRight) && !Has(control, StaticCenter);
    const bool box =
        control.kind == ControlKind::AutoCheckBox || control.kind == ControlKind::AutoRadioButton;
    return (text || box) && control.text != nullptr && *control.text != '\0';
}

// Where the room to the right of place ends: the nearest left edge of a
// shown control that shares some of its rows, or the dialog's edge.
int RoomEnd(const QRect& place, const std::vector<QWidget*>& controls, const QWidget* self,
            int dialogWidth) {
    // Example: for a place at x 10 over rows 20 to 32, a shown control at x 80 over rows 30 to 45
    // caps the end at 80; one at x 5 is ignored.
    int end = dialogWidth;
    for (const QWidget* other : controls) {
        if (other == self || other->isHidden())
            continue;
        const QRect rect = other->geometry();
        const bool sharesRows = rect.top() <= place.bottom() && rect.bottom() >= place.top();
        if (sharesRows && rect.left() > place.left())
            end = std::min(end, rect.left());
    }
    return end;
}
} // namespace

// Stops at the shorter of the two lists. A width only ever grows: a label at x 10, 50 wide and
// wanting 90, with the next control at 80, becomes 70 wide; if the room is less than 50 it keeps
// 50. Widening moves no left edge and no row, and those are all RoomEnd reads, so the order of the
// labels does not change the outcome.
void WidenCutOffLabels(const DialogTemplate& dialog, const std::vector<QWidget*>& controls,
                       int dialogWidth) {
    for (std::size_t i = 0; i < dialog.controls.size() && i < controls.size(); ++i) {
        QWidget* label = controls[i];
        if (!IsOneLineLeftText(dialog.controls[i]))
            continue;
        QRect place = label->geometry();
        const int wanted = label->sizeHint().width();
        if (wanted <= place.width())
            continue;
        const int room = RoomEnd(place, controls, label, dialogWidth) - place.left();
        place.setWidth(std::max(place.width(), std::min(wanted, room)));
        label->setGeometry(place);
    }
}
