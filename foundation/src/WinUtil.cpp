// Win::Util: folder and file helpers on long UTF-16 paths.
#include "foundation/WinUtil.h"

#include <windows.h>

#include "foundation/FileStream.h"
#include "foundation/Log.h"
#include "foundation/StringUtil.h"

namespace Win::Util {

std::wstring NormalizePath(const std::string& path) {
  std::string p = ReplaceAll(path, "\\.\\", "\\");
  p = ReplaceAll(p, "/", "\\");
  return L"\\\\?\\" + Utf8ToUtf16(p);
}

bool DirectoryExists(const std::string& path) {
  std::wstring wide = L"\\\\?\\" + Utf8ToUtf16(path);
  WIN32_FILE_ATTRIBUTE_DATA info;
  if (GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &info)) {
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }
  // Not found, bad names and unready drives all mean "no folder"; so does any other
  // failure (an access error, say): creating it then reports whether it really exists.
  return false;
}

bool CreateSubDir(const std::string& path, const std::string& separators) {
  const std::string full = "\\\\?\\" + path;
  auto isSeparator = [&](char c) { return separators.find(c) != std::string::npos; };
  std::string acc;
  for (size_t i = 0; i < full.size(); ++i) {
    acc += full[i];
    const bool last = i + 1 == full.size();
    const char next = last ? 0 : full[i + 1];
    // From index 7 on, so neither the "\\?\" prefix nor a drive root like C:\ is created.
    if (i < 7 || !(last || isSeparator(next) || next == '"')) continue;

    if (acc[0] == '"' || (acc.size() > 4 && isSeparator(acc[4]))) acc.erase(0, 1);
    if (!acc.empty() && (acc.back() == '"' || isSeparator(acc.back()))) acc.pop_back();
    if (acc.size() <= 4) continue;

    const std::string folder = acc.substr(4);
    if (DirectoryExists(folder)) continue;
    if (!CreateDirectoryW(NormalizePath(folder).c_str(), nullptr)) {
      DWORD error = ::GetLastError();
      if (error != ERROR_ALREADY_EXISTS) {
        DebugLog("Win::Util::CreateSubDir  Failed to create directory %s (%x)", acc.c_str(),
                 static_cast<unsigned>(error));
        return false;
      }
    }
  }
  return true;
}

ByteBuffer LoadFile(const char* name) {
  ByteBuffer contents;
  Zor::IO::FileStream file;
  if (!file.Open(name, 5)) return contents;
  // The whole 64-bit size: a file of 4 GiB and more cannot be held and is refused, where its
  // low 32 bits alone would pass for a small file.
  const uint64_t fileSize = file.GetSize();
  if (fileSize > UINT32_MAX) {
    DebugLog("Win::Util::LoadFile: %s is too large (%llu bytes)", name,
             static_cast<unsigned long long>(fileSize));
    file.Close();
    return ByteBuffer();
  }
  const uint32_t size = static_cast<uint32_t>(fileSize);
  contents.Truncate(size);
  if (contents.Size != size) {
    DebugLog("Win::Util::LoadFile: no memory for %s (%lu bytes)", name,
             static_cast<unsigned long>(size));
    file.Close();
    return ByteBuffer();
  }
  // A short read leaves the tail zero; the buffer keeps the size the file reported.
  if (size != 0) file.ReadBlock(contents.Data, size);
  file.Close();
  return contents;
}

}  // namespace Win::Util
