/*
 * Checks how tokenized server replies are classified. A login reply is judged by its code and
 * token count. An update reply is judged by its code and whether it carries a host index. A
 * host-list line is classed as a host, the end of the list, or invalid. Every line is split with
 * kReplyDelimiters, as the client splits replies.
 */
#include "client/reply_codes.h"

#include <gtest/gtest.h>
#include <string>

namespace {
CStringList Tokens(const char* line) {
    CStringList tokens;
    SplitTokens(line, kReplyDelimiters, tokens);
    return tokens;
}
} // namespace

TEST(LoginReply, MapsCodesAndTokenCounts) {
    struct Case {
        const char* line;
        bool loggedIn;
        unsigned status;
    } cases[] = {
        {"100 7f3a", true, 0},
        {"100", false, IDS_INVALID_RESPONSE},
        {"100 a b", false, IDS_INVALID_RESPONSE},
        {"500", false, IDS_INVALID_LOGIN},
        {"500 word", false, IDS_INVALID_LOGIN},
        {"500 two words", false, IDS_INVALID_RESPONSE},
        {"501", false, IDS_ACCOUNT_EXPIRED},
        {"502 x", false, IDS_ACCOUNT_LOCKED},
        {"504", false, IDS_INVALID_SYNTAX},
        {"0", false, IDS_INVALID_RESPONSE},
        {"abc def", false, IDS_INVALID_RESPONSE},
        {"503", false, IDS_INVALID_RESPONSE},
        {"   ", false, IDS_INVALID_RESPONSE},
    };
    for (const auto& c : cases) {
        CStringList tokens = Tokens(c.line);
        LoginOutcome outcome = ClassifyLoginReply(&tokens);
        EXPECT_EQ(outcome.loggedIn, c.loggedIn) << c.line;
        // The status is checked only on failure; for a successful login its value is not part of
        // the rule.
        if (!c.loggedIn) {
            EXPECT_EQ(outcome.status, c.status) << c.line;
        }
    }
    // A null token list counts as an invalid response.
    EXPECT_EQ(ClassifyLoginReply(nullptr).status, IDS_INVALID_RESPONSE);
}

TEST(UpdateReply, MapsCodesAndSaysWhichCarryTheHostIndex) {
    struct Case {
        const char* line;
        unsigned status;
        bool carriesHostIndex;
    } cases[] = {
        {"101", IDS_UPDATE_SUCCESSFUL, true},
        {"0101", IDS_UPDATE_SUCCESSFUL, true},
        {"400", IDS_TRY_AGAIN_LATER, true},
        {"503", IDS_LOGIN_REQUIRED, true},
        {"504", IDS_INVALID_SYNTAX, true},
        {"520", IDS_HOST_INVALID, true},
        {"521", IDS_IP_INVALID, true},
        {"522", IDS_IP_UNDETERMINED, true},
        {"101 extra", IDS_INVALID_RESPONSE, false},
        {"abc", IDS_INVALID_RESPONSE, false},
        {"100", IDS_INVALID_RESPONSE, false},
        {"101x", IDS_UPDATE_SUCCESSFUL, true},
    };
    for (const auto& c : cases) {
        CStringList tokens = Tokens(c.line);
        UpdateOutcome outcome = ClassifyUpdateReply(&tokens);
        EXPECT_EQ(outcome.status, c.status) << c.line;
        EXPECT_EQ(outcome.carriesHostIndex, c.carriesHostIndex) << c.line;
    }
    // With no reply at all the update counts as failed, yet carriesHostIndex stays true.
    UpdateOutcome none = ClassifyUpdateReply(nullptr);
    EXPECT_EQ(none.status, IDS_UPDATE_FAILED);
    EXPECT_TRUE(none.carriesHostIndex);
}

TEST(HostListLine, IsAHostAnEndOrInvalid) {
    struct Case {
        std::string line;
        HostLineKind kind;
    } cases[] = {
        {"200 h.example A g1", HostLineKind::Host},
        {"200 h.example A g1 1.2.3.4", HostLineKind::Host},
        {"OK", HostLineKind::End},
        {".", HostLineKind::End},
        {"200", HostLineKind::End},
        {"201 x y z", HostLineKind::Invalid},
        {"200 x y", HostLineKind::Invalid},
        {"200 a b c d e", HostLineKind::Invalid},
        // The name: at most 253 bytes, no control character.
        {"200 " + std::string(253, 'n') + " A g1", HostLineKind::Host},
        {"200 " + std::string(254, 'n') + " A g1 1.2.3.4", HostLineKind::Invalid},
        {"200 a\x1b[2Jb A g1", HostLineKind::Invalid},
        {"200 a\rb A g1", HostLineKind::Invalid},
        {"200 a\x7f A g1", HostLineKind::Invalid},
        {"200 \xc3\xa9t\xc3\xa9.example A g1", HostLineKind::Host},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyHostLine(Tokens(c.line.c_str())), c.kind) << c.line;
}
