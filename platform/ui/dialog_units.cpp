#include "platform/ui/dialog_units.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <cstring>

namespace {
// a * b / c rounded half away from zero, without overflow for dialog sizes.
int MulDiv(int a, int b, int c) {
    long long product = static_cast<long long>(a) * b;
    long long half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}
} // namespace

QFont TemplateFont(const DialogTemplate& dialog) {
    QFont font;
    const char* name = dialog.fontName != nullptr ? dialog.fontName : "";
    if (std::strcmp(name, "MS Sans Serif") == 0 || std::strcmp(name, "MS Shell Dlg") == 0 ||
        *name == '\0') {
        // The desktop's font at the desktop's size: dialog units exist to
        // scale a dialog with the font the user chose.
        font = QGuiApplication::font();
    } else {
        font = QFont(QString::fromUtf8(name));
        if (dialog.pointSize > 0)
            font.setPointSize(dialog.pointSize);
    }
    font.setWeight(static_cast<QFont::Weight>(dialog.fontWeight > 0 ? dialog.fontWeight : 400));
    return font;
}

QSize DialogBaseUnits(const QFont& font) {
    QFontMetrics metrics(font);
    int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return QSize((letters / 26 + 1) / 2, metrics.height());
}

int DluToPixelsX(int x, const QSize& baseUnits) {
    return MulDiv(x, baseUnits.width(), 4);
}

int DluToPixelsY(int y, const QSize& baseUnits) {
    return MulDiv(y, baseUnits.height(), 8);
}

QRect DluToPixels(const QRect& dlu, const QSize& baseUnits) {
    return QRect(DluToPixelsX(dlu.x(), baseUnits), DluToPixelsY(dlu.y(), baseUnits),
                 DluToPixelsX(dlu.width(), baseUnits), DluToPixelsY(dlu.height(), baseUnits));
}
