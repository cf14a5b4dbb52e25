/*
 * Keeps each control's dialog id and template style bits as Qt dynamic properties on its widget.
 * Text is read or written by widget class: plain-text edits first, then combo boxes, then any
 * widget's "text" property. Multi-line edits convert between the CR LF the dialog code uses and
 * the document's LF, so CR LF line breaks survive a write and a read back.
 */
#include "platform/ui/control_access.h"

#include "resources/dialog_templates.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QVariant>

namespace {
constexpr const char* kIdProperty = "tessaryControlId";
constexpr const char* kStyleProperty = "tessaryControlStyles";

// Multi-line edits keep their lines apart with CR LF; the Qt document with LF.
QString ToDocumentText(QString text) {
    return text.replace(QStringLiteral("\r\n"), "\n");
}
QString FromDocumentText(QString text) {
    return text.replace('\n', QStringLiteral("\r\n"));
}
} // namespace

int ControlId(const QWidget* control) {
    QVariant id = control != nullptr ? control->property(kIdProperty) : QVariant();
    // A null widget, or one never given an id, reads as IDC_STATIC.
    return id.isValid() ? id.toInt() : IDC_STATIC;
}

std::uint32_t ControlStyles(const QWidget* control) {
    return control != nullptr ? control->property(kStyleProperty).toUInt() : 0;
}

void SetControlId(QWidget* control, int id) {
    control->setProperty(kIdProperty, id);
}

void SetControlStyles(QWidget* control, std::uint32_t styles) {
    // Stored as unsigned so that toUInt in ControlStyles gives back every bit.
    control->setProperty(kStyleProperty, static_cast<unsigned>(styles));
}

QString WindowText(const QWidget* control) {
    if (control == nullptr)
        return {};
    if (auto* edit = qobject_cast<const QPlainTextEdit*>(control))
        return FromDocumentText(edit->toPlainText());
    if (auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentText();
    // A widget with no "text" property yields an empty string.
    return control->property("text").toString();
}

void SetWindowText(QWidget* control, const QString& text) {
    if (control == nullptr)
        return;
    if (auto* edit = qobject_cast<QPlainTextEdit*>(control)) {
        edit->setPlainText(ToDocumentText(text));
        return;
    }
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        if (combo->isEditable())
            combo->setEditText(text);
        return; // a drop-down list shows only its items
    }
    control->setProperty("text", text);
}
