// The application folder, the AppData folder, registry strings and path joining.
#include "foundation/Paths.h"

#include <windows.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "foundation/Log.h"
#include "foundation/StringUtil.h"

namespace {

// True when the n characters before the final "\" of path spell word in any letter case.
bool FolderEndsWith(const std::wstring& path, const char* word, size_t n) {
  if (path.size() < n + 1) return false;
  size_t start = path.size() - 1 - n;
  for (size_t i = 0; i < n; ++i) {
    wchar_t c = path[start + i];
    if (c > 0x7F || std::toupper(static_cast<int>(c)) != word[i]) return false;
  }
  return true;
}

// Drops the last folder name, so the path again ends with its parent's "\".
void DropLastFolder(std::wstring& path) {
  path.pop_back();
  while (!path.empty() && path.back() != L'\\') path.pop_back();
}

}  // namespace

std::string AppFolderFromModulePath(const std::wstring& modulePath) {
  std::wstring path = modulePath;
  while (!path.empty() && path.back() != L'\\') path.pop_back();
  // Release is tested before Debug, so a Debug build inside Release keeps Release.
  if (path.size() >= 8 && FolderEndsWith(path, "RELEASE", 7)) DropLastFolder(path);
  if (path.size() >= 6 && FolderEndsWith(path, "DEBUG", 5)) DropLastFolder(path);
  return Utf16ToUtf8(path);
}

std::string AppPath(const char* format, ...) {
  static char relative[3000];
  static bool found = false;
  static std::string folder;

  relative[0] = 0;
  if (format != nullptr) {
    // Level and sound names reach this buffer from files; overlong output is cut.
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(relative, sizeof relative, format, args);
    va_end(args);
    if (n < 0) relative[0] = 0;
  }

  if (!found) {
    std::vector<wchar_t> module(65536, 0);
    DWORD n = GetModuleFileNameW(nullptr, module.data(), static_cast<DWORD>(module.size()));
    folder = AppFolderFromModulePath(std::wstring(module.data(), n));
    found = true;
  }
  return PathJoin(folder, relative, "\\/");
}

bool ReadRegistryString(HKEY root, const std::string& subKey, const std::string& valueName,
                        std::string& out) {
  out.clear();
  std::wstring wideKey = Utf8ToUtf16Win(subKey);
  std::wstring wideName = Utf8ToUtf16Win(valueName);

  HKEY key = nullptr;
  if (RegOpenKeyExW(root, wideKey.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return false;
  }
  DWORD type = 0, bytes = 0;
  if (RegQueryValueExW(key, wideName.c_str(), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS) {
    RegCloseKey(key);
    return false;
  }
  // Stored strings need not be terminated: keep a zero unit past the data.
  std::vector<wchar_t> data(bytes / sizeof(wchar_t) + 2, 0);
  DWORD got = bytes;
  if (RegQueryValueExW(key, wideName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                       &got) != ERROR_SUCCESS) {
    RegCloseKey(key);
    return false;
  }
  RegCloseKey(key);

  switch (type) {
    case REG_EXPAND_SZ: {
      std::vector<wchar_t> expanded(0x8000, 0);
      DWORD n = ExpandEnvironmentStringsW(data.data(), expanded.data(),
                                          static_cast<DWORD>(expanded.size()));
      if (n == 0 || n > expanded.size()) {
        DebugLog("ReadRegistryString: cannot expand %s", valueName.c_str());
        return false;
      }
      out = Utf16ToUtf8Win(std::wstring(expanded.data()));
      return true;
    }
    case REG_SZ:
    case REG_MULTI_SZ:
      out = Utf16ToUtf8(std::wstring(data.data()));
      return true;
    default:
      // A number or binary value where a folder name is expected: the caller must not
      // build paths from an empty text as if it had been read.
      DebugLog("ReadRegistryString: %s is not a string value (type %lu)", valueName.c_str(),
               static_cast<unsigned long>(type));
      return false;
  }
}

std::string GetAppDataFolder() {
  std::string folder;
  if (!ReadRegistryString(HKEY_CURRENT_USER,
                          "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                          "AppData", folder)) {
    return "";
  }
  return folder;
}

std::string PathJoin(const std::string& base, const std::string& part,
                     const std::string& separators) {
  std::string joined = base;
  if (!base.empty() && !separators.empty() &&
      separators.find(base.back()) == std::string::npos) {
    joined += separators[0];
  }
  if (!part.empty() && separators.find(part[0]) != std::string::npos) {
    joined.append(part, 1, std::string::npos);
  } else {
    joined += part;
  }
  return joined;
}

std::string PathDirectory(const std::string& path, const std::string& separators) {
  size_t last = path.find_last_of(separators);
  if (last == std::string::npos) return "";
  return path.substr(0, last);
}
