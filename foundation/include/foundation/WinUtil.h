// Win::Util: folder and file helpers on long ("\\?\"-prefixed) UTF-16 paths.
#pragma once

#include <string>

#include "foundation/ByteBuffer.h"

namespace Win::Util {

// "\.\" collapsed, "/" turned into "\", converted to UTF-16 and prefixed with "\\?\".
std::wstring NormalizePath(const std::string& path);

// True for an existing folder; false for a file, a missing path or a failed query. The
// path is prefixed with "\\?\" but not normalised, so it needs backslashes.
bool DirectoryExists(const std::string& path);

// Creates every missing folder along path (a drive root is never created). Stops with a
// log line and false at the first folder that cannot be created; earlier ones stay.
bool CreateSubDir(const std::string& path, const std::string& separators = "\\/");

// The whole file, read with sharing for writers; an empty buffer when it cannot be opened.
ByteBuffer LoadFile(const char* name);

}  // namespace Win::Util
