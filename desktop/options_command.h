// The main window's Options command (152): the options dialog, then the
// launch mode brought about: the autostart entry, or the service installed,
// restarted or removed.
#pragma once

#include "service_control/service_control.h"

#include <QString>

struct CSharedData;
class CServiceWork;
class QWidget;

// Shows the options dialog over the parent; on OK stores and saves the launch
// mode and auto refresh, then applies the launch mode: the autostart entry at
// once, the service's installation, restart or removal through the service
// work, logging the service changes to the program log. When installing the
// service fails the user is told why, and the launch mode becomes
// "manually", in memory and in options.dat: the mode the client goes on in.
void RunOptionsCommand(QWidget* parent, CSharedData& data, CServiceWork& work);

// What the user is told when installing the service failed.
QString InstallFailureText(ServiceChangeOutcome outcome);
