// Reading a new password: from the terminal without echo, or from standard
// input when the caller asked for it (--password-stdin). Never from the
// command line, which every user of the machine can read in the process list.
#pragma once

#include <string>

enum class PasswordSource { Terminal, StandardInput };

// The password as typed, without its line end and never trimmed. False, with
// a message printed, when none could be read (no terminal, an empty input,
// two different entries on the terminal).
bool ReadNewPassword(PasswordSource source, std::string& password);
