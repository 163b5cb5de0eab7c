// Paths and folders: application folder, registry strings, joining, folder creation, LoadFile.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "foundation/FileStream.h"
#include "foundation/Paths.h"
#include "foundation/WinUtil.h"
#include "testsupport/LogCapture.h"

namespace {

using TestSupport::LogsLine;

// Runs the path, registry and file helpers against the real system: temporary folders, a key under
// HKCU and the running executable's own location. TempFolder and RegistryKey acquire in the
// constructor and clean up in the destructor, so a test left early by a failed ASSERT still tidies
// up. The helpers exchange names as UTF-8 while most Windows calls here take UTF-16, and Utf8
// bridges the two. Where a failure has to be logged, LogsLine runs the action and looks for the
// expected text in a LogCapture.
std::string Utf8(const std::wstring& w) {
  if (w.empty()) return "";
  int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
  // With length -1 the count n includes the terminating zero, so the string needs n - 1. The
  // second call writes n bytes, and its zero falls on the string's own terminator.
  std::string s(n - 1, 0);
  WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, &s[0], n, nullptr, nullptr);
  return s;
}

// A fresh folder under the Windows temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    wchar_t base[MAX_PATH + 1], name[MAX_PATH + 1];
    GetTempPathW(MAX_PATH, base);
    GetTempFileNameW(base, L"kpt", 0, name);
    // GetTempFileNameW, given 0 as its number, creates an empty file to reserve the name, and a
    // folder cannot take that name until the file is gone.
    DeleteFileW(name);
    CreateDirectoryW(name, nullptr);
    Wide = name;
    Path = Utf8(Wide);
  }
  ~TempFolder() { Remove(Wide); }
  // The same folder twice: Path in UTF-8 for the helpers under test, Wide for the Windows calls.
  std::string Path;
  std::wstring Wide;

 private:
  // RemoveDirectoryW only removes an empty folder, so the contents go first, subfolders by
  // recursion. The search handle is closed before the removal because an open one would hold the
  // folder.
  static void Remove(const std::wstring& dir) {
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        std::wstring n = found.cFileName;
        // Without this test the recursion would follow .. into the parent and delete there.
        // continue jumps to the loop condition, so the search still moves on to the next entry.
        if (n == L"." || n == L"..") continue;
        std::wstring full = dir + L"\\" + n;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          Remove(full);
        } else {
          DeleteFileW(full.c_str());
        }
      } while (FindNextFileW(h, &found));
      FindClose(h);
    }
    RemoveDirectoryW(dir.c_str());
  }
};

void Touch(const std::string& name, const std::string& text) {
  Zor::IO::FileStream out;
  // A failed ASSERT returns from Touch only; the calling test records the failure and runs on.
  ASSERT_TRUE(out.Open(name, 2));
  out.WriteBlock(text.data(), static_cast<uint32_t>(text.size()));
}

// ---- application folder -------------------------------------------------------------------

TEST(AppFolder, BuildFoldersAreStripped) {
  // The results follow from one check for a Release ending and then one for a Debug ending:
  // Debug\\Release loses both folders, Release\\Debug only the last. The name's end is compared
  // without regard to case and the whole folder goes, so PreRelease is removed while Releases
  // stays.
  struct Case {
    const wchar_t* module;
    const char* folder;
  };
  const Case cases[] = {
      {L"C:\\Games\\X\\Release\\game.exe", "C:\\Games\\X\\"},
      {L"C:\\Games\\X\\debug\\game.exe", "C:\\Games\\X\\"},
      {L"C:\\Games\\X\\Release\\Debug\\game.exe", "C:\\Games\\X\\Release\\"},
      {L"C:\\Games\\X\\Debug\\Release\\game.exe", "C:\\Games\\X\\"},
      {L"C:\\Games\\X\\game.exe", "C:\\Games\\X\\"},
      {L"C:\\Games\\PreRelease\\game.exe", "C:\\Games\\"},
      {L"C:\\Games\\rElEaSe\\game.exe", "C:\\Games\\"},
      {L"C:\\Games\\Releases\\game.exe", "C:\\Games\\Releases\\"},
      {L"C:\\Games\\Debugger\\game.exe", "C:\\Games\\Debugger\\"},
      {L"C:\\Release\\game.exe", "C:\\"},
      {L"Release\\game.exe", ""},
      {L"game.exe", ""},
      {L"C:\\Spiele\\\u00c4rger\\game.exe", "C:\\Spiele\\\xC3\x84rger\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(AppFolderFromModulePath(c.module), c.folder) << Utf8(c.module);
}

TEST(AppFolder, AppPathJoinsTheRunningExecutablesFolder) {
  // Large enough for a module path longer than MAX_PATH.
  std::vector<wchar_t> module(65536);
  GetModuleFileNameW(nullptr, module.data(), 65536);
  const std::string folder = AppFolderFromModulePath(module.data());
  ASSERT_FALSE(folder.empty());
  ASSERT_EQ(folder.back(), '\\');
  EXPECT_EQ(AppPath("log.txt"), folder + "log.txt");
  EXPECT_EQ(AppPath("data/%s.dat", "level1"), folder + "data/level1.dat");
  EXPECT_EQ(AppPath("shot%d.tga", 7), folder + "shot7.tga");
  // A leading separator is dropped because the folder already ends in one.
  EXPECT_EQ(AppPath("\\x"), folder + "x");
  EXPECT_EQ(AppPath("%s", ""), folder);
}

TEST(AppFolder, OverlongRelativePartIsCut) {
  // A level name from a file must not end the process; the 3000-byte buffer cuts it.
  const std::string longName(10000, 'n');
  std::string path = AppPath("data/%s.dat", longName.c_str());
  // The buffer leaves 2999 characters beside the zero, and data/ takes 5 of them. 2994 letters
  // remain and .dat is lost. The folder is put in front afterwards and does not count towards the
  // limit.
  std::string expected = AppPath("%s", "") + "data/" + std::string(2999 - 5, 'n');
  EXPECT_EQ(path, expected);
}

// ---- registry -------------------------------------------------------------------------------

// A private key under HKCU\Software, removed afterwards.
class RegistryKey {
 public:
  RegistryKey() {
    // The process id keeps two test runs at the same time from sharing a key.
    Name = "Software\\KestrunTest" + std::to_string(GetCurrentProcessId());
    RegCreateKeyExA(HKEY_CURRENT_USER, Name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &Key,
                    nullptr);
  }
  ~RegistryKey() {
    // The handle is closed first, because a deleted key lives on until its last handle is closed.
    RegCloseKey(Key);
    RegDeleteTreeA(HKEY_CURRENT_USER, Name.c_str());
  }
  void Set(const wchar_t* name, DWORD type, const void* data, DWORD bytes) {
    RegSetValueExW(Key, name, 0, type, static_cast<const BYTE*>(data), bytes);
  }
  void SetText(const wchar_t* name, DWORD type, const std::wstring& text, bool terminated = true) {
    // The registry counts bytes, 2 for each wchar_t here. It does not insist on a terminator
    // either, so leaving it out produces a value that a reader has to cope with.
    Set(name, type, text.c_str(), static_cast<DWORD>((text.size() + (terminated ? 1 : 0)) * 2));
  }
  std::string Name;
  HKEY Key = nullptr;
};

TEST(Registry, StringValueTypes) {
  RegistryKey key;
  key.SetText(L"Plain", REG_SZ, L"C:\\Somewhere \u00fcber");
  key.SetText(L"Open", REG_SZ, L"no terminator", false);
  key.SetText(L"Empty", REG_SZ, L"");
  key.SetText(L"Expand", REG_EXPAND_SZ, L"%SystemRoot%\\x");
  // The length is given because the literal contains zeros: 6 characters for first and its zero, 7
  // for second and its own. SetText adds one more zero, which ends the list. Only the first string
  // is expected back.
  key.SetText(L"Multi", REG_MULTI_SZ, std::wstring(L"first\0second\0", 13));

  std::string out;
  EXPECT_TRUE(ReadRegistryString(HKEY_CURRENT_USER, key.Name, "Plain", out));
  // The literal is split because the hex escape would otherwise swallow the b and e that follow.
  EXPECT_EQ(out, "C:\\Somewhere \xC3\xBC" "ber");
  EXPECT_TRUE(ReadRegistryString(HKEY_CURRENT_USER, key.Name, "Open", out));
  EXPECT_EQ(out, "no terminator");
  EXPECT_TRUE(ReadRegistryString(HKEY_CURRENT_USER, key.Name, "Empty", out));
  EXPECT_EQ(out, "");
  EXPECT_TRUE(ReadRegistryString(HKEY_CURRENT_USER, key.Name, "Multi", out));
  EXPECT_EQ(out, "first");

  wchar_t root[MAX_PATH];
  // The expected text is built from the live variable, since the Windows folder can differ between
  // machines.
  GetEnvironmentVariableW(L"SystemRoot", root, MAX_PATH);
  EXPECT_TRUE(ReadRegistryString(HKEY_CURRENT_USER, key.Name, "Expand", out));
  EXPECT_EQ(out, Utf8(root) + "\\x");
  EXPECT_EQ(out.find('%'), std::string::npos);
}

TEST(Registry, FailuresLeaveTheOutputEmpty) {
  TestSupport::LogCapture capture;
  RegistryKey key;
  DWORD number = 42;
  key.Set(L"Number", REG_DWORD, &number, sizeof number);
  key.Set(L"Blob", REG_BINARY, "ab", 2);

  // The old content shows that a failed read clears the output and does not just leave it alone.
  std::string out = "stale";
  EXPECT_FALSE(ReadRegistryString(HKEY_CURRENT_USER, key.Name, "Missing", out));
  EXPECT_EQ(out, "");
  out = "stale";
  EXPECT_FALSE(ReadRegistryString(HKEY_CURRENT_USER, key.Name + "\\Nope", "Plain", out));
  EXPECT_EQ(out, "");
  // A missing value or key returns false without a log line; only the wrong types below are
  // reported.
  EXPECT_FALSE(capture.Contains("ReadRegistryString"));

  // A value of another type is not reported as an empty string that was read.
  EXPECT_TRUE(LogsLine(capture, "ReadRegistryString: Number is not a string value (type 4)", [&] {
    out = "stale";
    EXPECT_FALSE(ReadRegistryString(HKEY_CURRENT_USER, key.Name, "Number", out));
    EXPECT_EQ(out, "");
  }));
  EXPECT_TRUE(LogsLine(capture, "ReadRegistryString: Blob is not a string value (type 3)", [&] {
    EXPECT_FALSE(ReadRegistryString(HKEY_CURRENT_USER, key.Name, "Blob", out));
  }));
}

TEST(Registry, AppDataFolderIsARealAbsoluteFolder) {
  // Read from the prefix's HKCU ...\Explorer\Shell Folders, as on Windows.
  const std::string folder = GetAppDataFolder();
  // An ASSERT, because the next check indexes characters 1 and 2 and makes no sense on a shorter
  // string.
  ASSERT_GE(folder.size(), 3u) << folder;
  EXPECT_TRUE(folder[1] == ':' && folder[2] == '\\') << folder;
  EXPECT_TRUE(Win::Util::DirectoryExists(folder)) << folder;
}

// ---- joining and splitting ------------------------------------------------------------------

TEST(PathText, JoinTable) {
  // One separator ends up between the parts: a base that already ends in one keeps it, and one
  // leading separator of the part is dropped. Only one, so a second stays, as in the last case. An
  // empty base gets no separator, which keeps the result relative.
  struct Case {
    const char* base;
    const char* part;
    const char* joined;
  };
  const Case cases[] = {
      {"C:\\A", "\\b", "C:\\A\\b"},   {"", "\\b", "b"},          {"C:\\A\\", "b", "C:\\A\\b"},
      {"C:\\A/", "/b", "C:\\A/b"},    {"C:\\A", "b/c", "C:\\A\\b/c"}, {"C:\\A", "", "C:\\A\\"},
      {"", "", ""},                   {"a", "\\\\b", "a\\\\b"},
  };
  for (const Case& c : cases) EXPECT_EQ(PathJoin(c.base, c.part, "\\/"), c.joined) << c.base << " + " << c.part;
  EXPECT_EQ(PathJoin("x", "y", "/\\"), "x/y");  // the first separator joins
}

TEST(PathText, DirectoryTable) {
  EXPECT_EQ(PathDirectory("a\\b/c", "\\/"), "a\\b");
  EXPECT_EQ(PathDirectory("abc", "\\/"), "");
  EXPECT_EQ(PathDirectory("C:\\dir\\", "\\/"), "C:\\dir");
  EXPECT_EQ(PathDirectory("\\x", "\\/"), "");
  // Only the characters passed in count as separators, so the backslash here is part of the last
  // name and the cut falls at the slash.
  EXPECT_EQ(PathDirectory("a/b\\c", "/"), "a");
}

TEST(PathText, NormalizePath) {
  EXPECT_EQ(Win::Util::NormalizePath("C:\\a\\.\\b/c"), L"\\\\?\\C:\\a\\b\\c");
  EXPECT_EQ(Win::Util::NormalizePath("C:/x/y"), L"\\\\?\\C:\\x\\y");
  EXPECT_EQ(Win::Util::NormalizePath("C:\\\xC3\xA4"), L"\\\\?\\C:\\\u00e4");
}

// ---- folders and files ----------------------------------------------------------------------

TEST(Folders, DirectoryExists) {
  TempFolder temp;
  EXPECT_TRUE(Win::Util::DirectoryExists(temp.Path));
  Touch(temp.Path + "\\file.txt", "x");
  EXPECT_FALSE(Win::Util::DirectoryExists(temp.Path + "\\file.txt"));
  EXPECT_FALSE(Win::Util::DirectoryExists(temp.Path + "\\missing"));
  EXPECT_FALSE(Win::Util::DirectoryExists(temp.Path + "\\missing\\deeper"));
  EXPECT_FALSE(Win::Util::DirectoryExists("Q:\\nowhere"));
}

TEST(Folders, CreateSubDirMakesEveryMissingParent) {
  TempFolder temp;
  const std::string u = temp.Path + "\\U";
  ASSERT_TRUE(CreateDirectoryA(u.c_str(), nullptr));
  const std::string w = u + "\\V\\W";
  EXPECT_TRUE(Win::Util::CreateSubDir(w, "\\/"));
  EXPECT_TRUE(Win::Util::DirectoryExists(u + "\\V"));
  EXPECT_TRUE(Win::Util::DirectoryExists(w));
  EXPECT_TRUE(Win::Util::CreateSubDir(w, "\\/"));  // again: nothing to do
  EXPECT_TRUE(Win::Util::CreateSubDir(temp.Path + "\\T\\", "\\/"));  // trailing separator
  EXPECT_TRUE(Win::Util::DirectoryExists(temp.Path + "\\T"));
  EXPECT_TRUE(Win::Util::CreateSubDir(temp.Path + "/S1/S2", "\\/"));  // forward slashes
  EXPECT_TRUE(Win::Util::DirectoryExists(temp.Path + "\\S1\\S2"));
  EXPECT_TRUE(Win::Util::CreateSubDir(temp.Path + "\\Zor Games\\\xC3\x84 V", "\\/"));
  wchar_t wide[MAX_PATH];
  // The folder is looked up with a direct wide call, because a wrong name conversion shared by
  // CreateSubDir and DirectoryExists would otherwise go unnoticed.
  MultiByteToWideChar(CP_UTF8, 0, (temp.Path + "\\Zor Games\\\xC3\x84 V").c_str(), -1, wide, MAX_PATH);
  DWORD attributes = GetFileAttributesW(wide);
  // INVALID_FILE_ATTRIBUTES has every bit set, so the directory bit alone would also pass for a
  // missing folder.
  EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

TEST(Folders, CreateSubDirStopsAtTheFirstFailure) {
  TempFolder temp;
  // A plain file stands where a parent folder is needed, so creating sub fails and deeper is never
  // reached. The expected line names sub for that reason.
  Touch(temp.Path + "\\file", "x");
  TestSupport::LogCapture capture;
  const std::string line = "Win::Util::CreateSubDir  Failed to create directory \\\\?\\" +
                           temp.Path + "\\file\\sub (";
  EXPECT_TRUE(LogsLine(capture, line, [&] {
    EXPECT_FALSE(Win::Util::CreateSubDir(temp.Path + "\\file\\sub\\deeper", "\\/"));
  })) << line;
  EXPECT_FALSE(Win::Util::DirectoryExists(temp.Path + "\\file\\sub"));
}

TEST(Files, LoadFile) {
  TempFolder temp;
  const std::string name = temp.Path + "\\data.bin";
  std::string text(1000, 'q');
  // The length is given because the text starts with a zero byte. The zero and the CR LF must come
  // back unchanged, which a text-mode read would not ensure.
  text += std::string("\0\r\nend", 6);
  Touch(name, text);
  ByteBuffer b = Win::Util::LoadFile(name.c_str());
  ASSERT_EQ(b.Size, text.size());
  EXPECT_EQ(b.Capacity, text.size());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b.Data), b.Size), text);

  Touch(temp.Path + "\\small", "abc");  // under the read-ahead size
  ByteBuffer s = Win::Util::LoadFile((temp.Path + "\\small").c_str());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(s.Data), s.Size), "abc");

  Touch(temp.Path + "\\empty", "");
  // An empty file and a missing one both give Size 0; for the missing one Data is also checked to
  // be null.
  EXPECT_EQ(Win::Util::LoadFile((temp.Path + "\\empty").c_str()).Size, 0u);
  ByteBuffer missing = Win::Util::LoadFile((temp.Path + "\\missing").c_str());
  EXPECT_EQ(missing.Size, 0u);
  EXPECT_EQ(missing.Data, nullptr);
}

TEST(Files, LoadFileReadsWhileAWriterHoldsTheFile) {
  TempFolder temp;
  const std::string name = temp.Path + "\\log.txt";
  Zor::IO::FileStream writer;
  ASSERT_TRUE(writer.Open(name, 2));
  writer.WriteLine("line one");
  // writer is still open here, so the read depends on both opens sharing the file and on the line
  // having reached it without a close. WriteLine ends the line with CR LF.
  ByteBuffer b = Win::Util::LoadFile(name.c_str());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b.Data), b.Size), "line one\r\n");
}

}  // namespace
