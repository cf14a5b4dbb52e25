// Replacing a file whole: the new contents go to a temporary file in the same
// folder, are flushed to disk and renamed into place, so an interrupted write
// leaves the former file whole. No lock and no trust check here: atomic_save.h
// adds those for data files.
#pragma once

#include "platform/file_result.h"

#include <functional>
#include <string>

namespace platform {

// Replaces a file that other programs read (a unit file, a desktop entry)
// as a file of exactly this mode owned by the caller. Takes no lock: those
// programs take none.
FileResult WriteFileAtomically(const std::string& path, const std::string& contents, unsigned mode);

// The temporary file of a write of the path is named "." + NameOf(path) + "."
// and six random characters, in the path's folder.
std::string TemporaryPrefix(const std::string& path);

// Writes the contents to a temporary file beside the path, lets prepare() set
// its owner and mode (it gets the descriptor), flushes it and renames it into
// place. The temporary file holds an exclusive flock() from its creation
// until it has its final name, so no sweep of leftovers takes it away.
FileResult WriteThenRename(const std::string& path, const std::string& contents,
                           const std::function<void(int)>& prepare);

} // namespace platform
