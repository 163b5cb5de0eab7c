// WriteSparseFile: a file of a given size with only its first bytes written, for the tests of
// size limits: the file system holds no blocks for the rest, which reads as zeros.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

// Creates or replaces path with head followed by zeros up to size bytes; false when any step
// fails (the file may then be left shorter).
inline bool WriteSparseFile(const std::string& path, const std::vector<uint8_t>& head,
                            uint64_t size) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool done = head.empty() ||
              (WriteFile(file, head.data(), DWORD(head.size()), &written, nullptr) &&
               written == head.size());
  LARGE_INTEGER end;
  end.QuadPart = LONGLONG(size);
  done = done && SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
  CloseHandle(file);
  return done;
}

}  // namespace TestSupport
