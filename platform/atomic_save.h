// The save of a data file: the atomic write of atomic_write.h, taken in turns
// with loads and other saves of the file, and opened through OpenTrusted
// (trusted_open.h). A save never writes into the stored file, so an
// interrupted save leaves the former file whole.
#pragma once

#include "platform/file_result.h"

#include <string>

namespace platform {

// Replaces the file's contents atomically under an exclusive lock on the
// stored file. An existing file keeps its owner, group and mode; a new one
// gets kDataFileMode. Removes leftovers of earlier saves of the file first
// (RemoveSaveLeftovers).
FileResult ReplaceFileAtomically(const std::string& path, const std::string& contents);

} // namespace platform
