// Adding and editing one account through the account properties dialog. The
// shared account list is changed under its lock and saved at once; the lock
// is never held while the dialog is open.
#pragma once

#include "client/shared_data.h"
#include "config/account_fields.h"

#include <string>

class QWidget;

// Opens the dialog for a new account; on OK appends the account (lowest free
// id, serial "none", the digest of whatever the password field held) and
// saves accounts.dat. True when an account was added.
bool AddAccountByDialog(CSharedData& data, QWidget* parent);

// Opens the dialog on the account at index; on OK stores its user name,
// server and port, and the new password's digest when one was given. The
// id and the serial are left as they are at that moment, so a serial that a
// run stored while the dialog was open is kept. True when the account was
// changed and saved.
bool EditAccountByDialog(CSharedData& data, int index, QWidget* parent);
