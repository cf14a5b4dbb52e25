// The pages of the service's web site that the dialogs open.
#pragma once

#include <QString>

// Where a new user signs up ("/newaccount/").
QString SignUpPage();
// Where the user manages accounts and hosts online ("/manage/").
QString ManagePage();
