// Telling the user that the data folder cannot be used: at start, and each
// time a save does not land (from any thread). A user who is not yet in the
// folder's group (added, but not logged in again) would otherwise go through
// the whole welcome and find nothing stored at the next start.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <QWidget>

// Whether this process may read, write and enter the data folder, with its
// effective user and its groups as they are now.
bool DataFolderUsable();

// The box's text: the folder, the group and the new log-in that fix it.
QString DataFolderUnusableText();

// How many saves have failed in this process since the notice was watching.
int SaveFailureCount();

// While it lives, every failed save shows the box over the owner (one box at
// a time: failures while it is up show no second one). The text also goes
// to stderr, for a client started from a terminal.
class CDataFolderNotice : public QObject {
    Q_OBJECT

public:
    explicit CDataFolderNotice(QWidget* owner);
    ~CDataFolderNotice() override;

    // The box now when the folder cannot be used; false when it can.
    bool CheckFolder();
    void Show();

private:
    QPointer<QWidget> m_owner;
    bool m_showing = false;
};
