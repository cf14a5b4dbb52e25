// The sweep of the temporary files that interrupted saves left behind.
#pragma once

#include <chrono>
#include <string>

namespace platform {

// A temporary file of a save that nobody holds is a leftover once it has not
// changed for this long; see RemoveSaveLeftovers.
constexpr std::chrono::seconds kLeftoverAge{60};

// Removes the temporary files that interrupted saves of the file left in its
// folder (".<name>.XXXXXX", see TemporaryPrefix). A save holds an exclusive
// lock on its temporary file from the moment it is created until it has been
// renamed into place, so only one nobody holds is removed; and only once it
// has not changed for minAge, which covers the instant between a save
// creating its file and locking it. Links and other non-regular files are
// left alone, and nothing is removed from a folder that fails
// CheckFolderTrust. Returns how many were removed.
int RemoveSaveLeftovers(const std::string& path, std::chrono::seconds minAge = kLeftoverAge);

} // namespace platform
