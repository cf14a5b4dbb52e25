/*
 * Checks the password digest and the login hash built from it. The digest is the lower-case hex
 * MD5 of every byte, an embedded NUL included. The login hash is MD5-crypt over that digest, with
 * the salt given with or without the "$1$" prefix.
 */
#include "client/login.h"
#include "client/password_digest.h"

#include <gtest/gtest.h>

TEST(PasswordDigest, IsLowerCaseHexMd5OfTheBytes) {
    EXPECT_EQ(PasswordDigest(""), "d47674ac2c7e54972b55dccb0338e717");
    EXPECT_EQ(PasswordDigest("demo"), "fe9d483299598c8a8a7727714d57daa4");
    EXPECT_EQ(PasswordDigest(std::string("a\0b", 3)).size(), 32u);
    // Bytes after a NUL count, so "a\0b" differs from "a".
    EXPECT_NE(PasswordDigest(std::string("a\0b", 3)), PasswordDigest("a"));
}

// Expected values from `openssl passwd -1 -salt SALT DIGEST`.
TEST(LoginHash, MatchesMd5CryptWithOrWithoutThePrefix) {
    // A leading "$1$" is skipped and the salt ends after 8 characters or at a "$". An empty
    // effective salt gives an empty hash.
    const std::string digest = "0123456789abcdef0123456789abcdef";
    struct Case {
        const char* salt;
        const char* hash;
    } cases[] = {
        {"$1$abcdefgh", "UTp201MoXYtlKwTsCr3aw1"},
        {"abcdefgh", "UTp201MoXYtlKwTsCr3aw1"},
        {"$1$abcdefghij$more", "UTp201MoXYtlKwTsCr3aw1"}, // cut at 8 and at '$'
        {"abcdefghij", "UTp201MoXYtlKwTsCr3aw1"},
        {"$1$xY1./z9Q", "1vn85vJ0KdXFbrSTtodFu/"},
        {"abc", "KXbwsG2phTu7NOqVs3Cn.."},
        {"$1$", ""}, // no effective salt: no hash
        {"$1$$", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoginHash(digest, c.salt), c.hash) << "salt: " << c.salt;
    EXPECT_EQ(LoginHash(PasswordDigest("demo"), "abcdefgh"), "oj9i5BCwWU2euYygvXu0i2");
    EXPECT_NE(LoginHash(digest, "abcdefgh"), LoginHash(digest, "abcdefgi"));
}
