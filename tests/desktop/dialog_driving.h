// Driving dialogs from tests: answering the modal dialogs that code under
// test opens, typing and clicking with real key and mouse events, and
// recording the web pages a dialog asks for (and, through
// message_box_recorder.h, its message boxes).
#pragma once

#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/url_opener.h"
#include "tests/desktop/message_box_recorder.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>
#include <vector>

// Records the web pages asked for instead of opening them.
class UrlRecorder {
public:
    UrlRecorder() {
        m_previous = SetUrlOpener([this](const QString& target) {
            opened << target;
            return true;
        });
    }
    ~UrlRecorder() { SetUrlOpener(m_previous); }
    UrlRecorder(const UrlRecorder&) = delete;
    UrlRecorder& operator=(const UrlRecorder&) = delete;

    QStringList opened;

private:
    UrlOpener m_previous;
};

// The owner of the watches WhenModal starts; StopModalWatches ends those
// still waiting, so that none outlives its test and answers the next one's
// dialog.
inline QObject& ModalWatches() {
    static QObject owner;
    return owner;
}
inline void StopModalWatches() {
    for (QObject* watch : ModalWatches().children())
        delete watch;
}

// Ends every modal dialog that is up, innermost first.
inline void CloseModalDialogs() {
    for (int guard = 0; guard < 20; ++guard) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr)
            return;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(QDialog::Rejected);
        else
            modal->close();
    }
}

// Once a step of the running test has failed, closes the modal dialogs it
// left open and every one that opens until the test ends: a failed check
// inside a dialog returns from the step and leaves the dialog up, and the
// test program would wait on it until its time-out, hiding every later
// result. The closer lives with the watches (StopModalWatches ends it).
inline void CloseDialogsOfAFailedTest() {
    if (ModalWatches().findChild<QTimer*>(QStringLiteral("failure closer"),
                                          Qt::FindDirectChildrenOnly) != nullptr)
        return;
    auto* closer = new QTimer(&ModalWatches());
    closer->setObjectName(QStringLiteral("failure closer"));
    QObject::connect(closer, &QTimer::timeout, [] {
        if (QTest::currentTestFailed())
            CloseModalDialogs();
    });
    closer->start(5);
}

// Runs action on the next modal dialog of class T as soon as it is shown.
// The returned flag says whether it ran; when no such dialog shows within
// the time-out, whatever modal window is up is closed so the test goes on.
// When a check in action fails, the dialogs still up are closed at once.
template <class T>
std::shared_ptr<bool> WhenModal(std::function<void(T&)> action, int timeoutMs = 10000) {
    CloseDialogsOfAFailedTest();
    auto ran = std::make_shared<bool>(false);
    auto* poll = new QTimer(&ModalWatches());
    auto waited = std::make_shared<int>(0);
    constexpr int kPollMs = 5;
    QObject::connect(poll, &QTimer::timeout, [=] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (dialog != nullptr && dialog->isVisible()) {
            poll->stop();
            poll->deleteLater();
            *ran = true;
            action(*dialog);
            if (QTest::currentTestFailed())
                CloseModalDialogs();
            return;
        }
        *waited += kPollMs;
        if (*waited >= timeoutMs) {
            poll->stop();
            poll->deleteLater();
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
        }
    });
    poll->start(kPollMs);
    return ran;
}

// Runs the dialog modally; drive gets it once it shows. The dialog's
// result, or -1 when drive never ran.
template <class T> int RunModal(T& dialog, std::function<void(T&)> drive) {
    auto ran = WhenModal<T>(std::move(drive));
    const int result = dialog.DoModal();
    return *ran ? result : -1;
}

// Replaces a line edit's text by typing, as a user would.
inline void TypeInto(CDialog& dialog, int id, const QString& text) {
    auto* edit = dialog.DlgItem<QLineEdit>(id);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

inline void ClickButton(CDialog& dialog, int id) {
    QTest::mouseClick(dialog.DlgItem<QPushButton>(id), Qt::LeftButton);
}
