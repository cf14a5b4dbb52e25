// How the server's replies map onto outcomes and status ids.
#pragma once

#include "text/text.h"
#include "resources/status_ids.h"

// Reply lines are split into tokens at blanks and tabs.
constexpr const char* kReplyDelimiters = " \t";

// The reply code: the first token read the way atoi reads it.
int ReplyCode(const CStringList& tokens);

struct LoginOutcome {
    bool loggedIn;
    unsigned status; // when not logged in
};
// tokens: the first reply line's tokens, or null when no line came.
LoginOutcome ClassifyLoginReply(const CStringList* tokens);

struct UpdateOutcome {
    unsigned status;
    bool carriesHostIndex; // else the status goes out with index 0
};
// tokens: the first reply line's tokens, or null when no line came.
UpdateOutcome ClassifyUpdateReply(const CStringList* tokens);

enum class HostLineKind { Host, End, Invalid };
// A host line is code 200 with a name, type and group (and an address); its
// name at most 253 bytes long and free of control characters.
HostLineKind ClassifyHostLine(const CStringList& tokens);
