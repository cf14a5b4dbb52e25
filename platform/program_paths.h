// Where the running program lives, and the programs installed beside it.
#pragma once

#include <string>

namespace platform {

// The running program's own path, as the kernel knows it (/proc/self/exe);
// "" when it cannot be read.
std::string OwnProgramPath();

// The program called name in the folder of programPath: the path cut before
// its last '/', then '/' and the name. Whether it exists is not checked.
std::string ProgramBeside(const std::string& programPath, const std::string& name);

// An absolute path without control characters: one that the configuration
// files of other programs (unit files, desktop entries) can hold.
bool UsableProgramPath(const std::string& path);

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong
// forms, no surrogates, nothing past U+10FFFF. What desktop entries and unit
// files must hold.
bool IsUtf8(const std::string& text);

} // namespace platform
