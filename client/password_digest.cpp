/*
 * Hashes the password's bytes with MD5 through OpenSSL's EVP interface and writes each digest byte
 * as two lower-case hex digits.
 */
#include "client/password_digest.h"

#include <cstdio>
#include <openssl/evp.h>

std::string PasswordDigest(const std::string& password) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Empty on failure.
    if (EVP_Digest(password.data(), password.size(), digest, &length, EVP_md5(), nullptr) != 1)
        return std::string();
    std::string hex;
    char pair[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}
