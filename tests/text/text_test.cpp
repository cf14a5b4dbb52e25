/*
 * Table tests of text helpers. SplitTokens drops empty tokens before, between and after delimiters
 * and replaces what the list held; AtoI skips leading white space, reads an optional sign and
 * digits up to the first other character, gives 0 when no digit follows, and clamps out-of-range
 * values to INT_MAX or INT_MIN; EqualsNoCase ignores letter case but nothing else.
 */
#include "text/text.h"

#include <climits>
#include <gtest/gtest.h>

TEST(SplitTokens, RunsOfDelimitersNeverYieldEmptyTokens) {
    struct Case {
        std::string text;
        std::string delimiters;
        CStringList expected;
    } cases[] = {
        {"  200\tname  type ", " \t", {"200", "name", "type"}},
        {"", " \t", {}},
        {" \t \t", " \t", {}},
        {"one", " \t", {"one"}},
        {"$1$abcdefgh$hash", "$", {"1", "abcdefgh", "hash"}},
        {"$1$$", "$", {"1"}},
        {"a\t\tb", "\t", {"a", "b"}},
    };
    for (const auto& c : cases) {
        // Starting from "stale" checks that SplitTokens replaces the list rather than appending to
        // it.
        CStringList tokens{"stale"};
        SplitTokens(c.text, c.delimiters, tokens);
        EXPECT_EQ(tokens, c.expected) << "text: '" << c.text << "'";
    }
}

TEST(AtoI, ReadsLikeAtoi) {
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"3822", 3822},
        {"  42", 42},
        {"\t-7", -7},
        {"+5", 5},
        {"80x", 80},
        {"0101", 101},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"- 5", 0},
        {"12 34", 12},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AtoI(c.text), c.expected) << "text: '" << c.text << "'";
}

TEST(EqualsNoCase, IgnoresLetterCaseOnly) {
    EXPECT_TRUE(EqualsNoCase("account id", "Account ID"));
    EXPECT_TRUE(EqualsNoCase("", ""));
    EXPECT_FALSE(EqualsNoCase("Account ID ", "Account ID"));
    EXPECT_FALSE(EqualsNoCase("Account_ID", "Account ID"));
}
