// The form in which a password is stored: its MD5 digest as 32 lower-case hex
// digits. Kept apart from the login so that programs that only log in (the
// service) do not load the digest library.
#pragma once

#include <string>

std::string PasswordDigest(const std::string& password);
