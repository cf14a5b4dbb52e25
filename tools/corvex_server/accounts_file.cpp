/*
 * Builds the demo server's accounts from settings pairs taken in file order: a "User name" pair
 * opens a new account with default values, and each later pair is applied to the newest account or
 * reported as ignored. LoadAccountsFile reads a whole file, parses it into pairs and hands them to
 * that step.
 */
#include "tools/corvex_server/accounts_file.h"

#include "config/settings_file.h"
#include "client/password_digest.h"
#include "text/text.h"

#include <fstream>
#include <sstream>

namespace {

// Serial of an account whose record has no "Serial" pair.
const std::string kDefaultSerial = "1";

// Applies one pair to the account being read; false when it does not fit.
bool ApplyPair(const CSettingsPair& pair, corvex::Account& account) {
    // The value is split once, up front; only "Host" and "Update code" use the tokens, and their
    // token counts decide whether the pair fits.
    CStringList tokens;
    SplitTokens(pair.value, " \t", tokens);
    // The plain-text password is kept only as its digest, as the login check needs it.
    if (EqualsNoCase(pair.key, "Password")) {
        account.passwordDigest = PasswordDigest(pair.value);
    } else if (EqualsNoCase(pair.key, "Serial")) {
        account.serial = pair.value;
    } else if (EqualsNoCase(pair.key, "Login code")) {
        account.loginCode = AtoI(pair.value);
    } else if (EqualsNoCase(pair.key, "Host") && (tokens.size() == 3 || tokens.size() == 4)) {
        // A "Host" value of "h1 A g1" gives an entry with an empty static address; two or five
        // tokens make the pair unusable.
        account.hosts.push_back(
            {tokens[0], tokens[1], tokens[2], tokens.size() == 4 ? tokens[3] : std::string()});
    } else if (EqualsNoCase(pair.key, "Update code") && tokens.size() == 2) {
        // A second "Update code" for the same group replaces the first one's code.
        account.updateCodes[tokens[0]] = AtoI(tokens[1]);
    } else {
        return false;
    }
    return true;
}

} // namespace

std::vector<corvex::Account> AccountsFromSettings(const CSettingsFile& file,
                                                  std::vector<std::string>& problems) {
    std::vector<corvex::Account> accounts;
    for (int i = 0; i < file.GetCount(); ++i) {
        const CSettingsPair& pair = file.GetAt(i);
        // Each "User name" starts a new account, even when the name repeats; both accounts are
        // kept.
        if (EqualsNoCase(pair.key, "User name")) {
            corvex::Account& account = accounts.emplace_back();
            account.userName = pair.value;
            account.passwordDigest = PasswordDigest("");
            account.serial = kDefaultSerial;
        } else if (accounts.empty() || !ApplyPair(pair, accounts.back())) {
            problems.push_back("ignored: " + pair.key + "\t" + pair.value);
        }
    }
    return accounts;
}

bool LoadAccountsFile(const std::string& path, std::vector<corvex::Account>& accounts,
                      std::vector<std::string>& problems) {
    // The tester's own file, anywhere (a path relative to the working
    // folder, too): not a data file, so read plainly.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // A file that opens but cannot be copied is reported the same way as one that does not open.
    if (!in || !(text << in.rdbuf())) {
        problems.push_back("cannot read " + path);
        return false;
    }
    CSettingsFile file;
    file.Parse(text.str());
    // Replaces the caller's accounts even when some pairs were ignored; true means only that the
    // file was read.
    accounts = AccountsFromSettings(file, problems);
    return true;
}
