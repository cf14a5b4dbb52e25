// Message boxes captioned with the application name.
#pragma once

#include <QString>
#include <functional>

class QWidget;

enum class MessageBoxButtons { Ok, YesNo };
enum class MessageBoxIcon { None, Information, Warning, Question, Error };

struct MessageBoxRequest {
    QWidget* parent;
    QString caption;
    QString text;
    MessageBoxButtons buttons;
    MessageBoxIcon icon;
};

// Answers a request with IDOK, IDYES or IDNO.
using MessageBoxHook = std::function<int(const MessageBoxRequest&)>;

// Replaces the box shown to the user (an empty function restores it) and
// returns the previous hook, so tests can answer boxes themselves.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// Shows a modal box; IDOK for Ok, IDYES or IDNO for YesNo (Esc and the close
// box do nothing on a Yes/No box).
int ShowMessageBox(QWidget* parent, const QString& text,
                   MessageBoxButtons buttons = MessageBoxButtons::Ok,
                   MessageBoxIcon icon = MessageBoxIcon::None);
