// Text helpers shared by the data files and the protocol: the one tokenizer,
// integer reading with atoi's rules, and the case-insensitive key compare.
#pragma once

#include <optional>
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

// The integer a typed field starts with: optional white space, an optional
// sign and at least one decimal digit, read as AtoI reads them; whatever
// follows is ignored ("80x" reads 80). Nothing when no digit comes first.
std::optional<int> ParseLeadingInteger(std::string_view text);

// Byte-wise compare that ignores the letter case of ASCII letters.
bool EqualsNoCase(std::string_view a, std::string_view b);

// Calls lineHandler with every line of the text as a text-mode reader sees it:
// lines end at LF, a CR right before the LF goes with it, and the last line
// needs no line end.
template <typename LineHandler>
void ForEachTextLine(std::string_view text, LineHandler&& lineHandler) {
    std::string_view::size_type start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lineHandler(line);
        start = end + 1;
    }
}

// What stands where a text was cut short for display: a line too long for the
// journal or the log viewer, or the start of a log that is not shown.
constexpr std::string_view kCutMark = "[...]";

// The length of the longest start of text that is at most maxBytes long and
// does not end inside a UTF-8 sequence (a display would show a broken
// character, the journal a binary blob instead of the line).
std::string_view::size_type Utf8PrefixLength(std::string_view text,
                                             std::string_view::size_type maxBytes);

// "%d" formatting.
std::string FormatInt(long long value);
