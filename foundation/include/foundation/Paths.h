// The application folder, the user's AppData folder, registry strings and path joining.
#pragma once

#include <string>

// The Win32 registry key handle, declared as <windows.h> does, so that callers need not
// include it.
struct HKEY__;
typedef struct HKEY__* HKEY;

// The application folder joined with the printf-formatted relative path ("data/%s.dat").
// Output past 3000 bytes is cut. The folder is found on the first call and kept.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
std::string AppPath(const char* format, ...);

// The application folder for an executable at modulePath: its folder with a trailing "\",
// one level up when that folder's name ends in "release" (any case), and then one more when
// the folder's name ends in "debug". AppPath applies it to the running executable.
std::string AppFolderFromModulePath(const std::wstring& modulePath);

// The user's AppData folder from HKCU's Explorer "Shell Folders"; "" when it cannot be read.
std::string GetAppDataFolder();

// Reads a string value (REG_SZ, the first string of REG_MULTI_SZ, or REG_EXPAND_SZ
// expanded) as UTF-8. False, with out empty, when the key or value cannot be read or the
// value is not a string.
bool ReadRegistryString(HKEY root, const std::string& subKey, const std::string& valueName,
                        std::string& out);

// base, the first separator unless base is empty or already ends in one, then part without
// a leading separator. With "\\/" the joining character is a backslash.
std::string PathJoin(const std::string& base, const std::string& part,
                     const std::string& separators = "\\/");

// The path up to its last separator; "" when it has none.
std::string PathDirectory(const std::string& path, const std::string& separators = "\\/");
