// Text helpers shared by the data files and the protocol: the one tokenizer,
// integer reading with atoi's rules, and the case-insensitive key compare.
#pragma once

#include <string>
#include <string_view>
#include <vector>

using CStringList = std::vector<std::string>;

// Empties tokens, then appends every maximal run of characters of text that
// holds none of the delimiters. Never yields an empty token.
void SplitTokens(std::string_view text, std::string_view delimiters, CStringList& tokens);

// Reads an integer as atoi does: leading white space, an optional sign, the
// digits up to the first other character; 0 without digits. Values beyond
// the 32-bit range saturate instead of being undefined.
int AtoI(std::string_view text);

// Byte-wise compare that ignores the letter case of ASCII letters.
bool EqualsNoCase(std::string_view a, std::string_view b);

// "%d" formatting.
std::string FormatInt(long long value);
