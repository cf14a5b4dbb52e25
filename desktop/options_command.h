// The main window's Options command (152): the options dialog, then the
// launch mode brought about: the autostart entry, or the service installed,
// restarted or removed.
#pragma once

struct CSharedData;
class QWidget;

// Shows the options dialog over the parent; on OK stores and saves the launch
// mode and auto refresh, then applies the launch mode, logging the service
// changes to the program log. When installing the service fails the user is
// told, and the launch mode becomes "manually" in memory only.
void RunOptionsCommand(QWidget* parent, CSharedData& data);
