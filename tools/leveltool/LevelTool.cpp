// leveltool: turns a level's text description into its level file through the game's Level.
#include <windows.h>

#include <cstdio>
#include <string>

#include "LevelSource.h"
#include "foundation/Paths.h"
#include "foundation/WinUtil.h"
#include "game/KestrunRules.h"
#include "game/Level.h"

namespace {

// Under Wine the build passes host paths; they are reached through drive Z:.
std::string WindowsPath(const std::string& path) {
  return !path.empty() && path[0] == '/' ? "Z:" + path : path;
}

// The level name is the output file's base name, which must be a valid level name.
std::string LevelName(const std::string& output) {
  size_t slash = output.find_last_of("\\/:");
  std::string base = slash == std::string::npos ? output : output.substr(slash + 1);
  if (base.size() > 4 && base.compare(base.size() - 4, 4, ".dat") == 0)
    base.resize(base.size() - 4);
  else
    base.clear();
  return base;
}

bool Convert(const std::string& input, const std::string& output, KestrunRules& rules) {
  const std::string name = LevelName(output);
  if (!Level::IsValidName(name)) {
    std::fprintf(stderr, "%s: the output is <level name>.dat with a valid level name\n",
                 output.c_str());
    return false;
  }
  ByteBuffer file = Win::Util::LoadFile(WindowsPath(input).c_str());
  if (file.Size == 0) {
    std::fprintf(stderr, "%s: cannot be read or is empty\n", input.c_str());
    return false;
  }
  std::string text(reinterpret_cast<const char*>(file.Data), file.Size);
  Level level;
  std::string error;
  if (!ParseLevelSource(input, text, rules, level, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }

  // Level::Save writes into the data folder beside this program; the file is checked by
  // loading it back and then moved to the output.
  Win::Util::CreateSubDir(AppPath("data"));
  if (!level.Save(name)) {
    std::fprintf(stderr, "%s: Level::Save failed\n", name.c_str());
    return false;
  }
  Level check;
  if (!check.Load(name) || check.ToBytes() != level.ToBytes()) {
    std::fprintf(stderr, "%s: the saved file does not load back to the same level\n",
                 name.c_str());
    return false;
  }
  const std::wstring from = Win::Util::NormalizePath(AppPath("data/%s.dat", name.c_str()));
  const std::wstring to = Win::Util::NormalizePath(WindowsPath(output));
  if (!MoveFileExW(from.c_str(), to.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH)) {
    std::fprintf(stderr, "%s: cannot be written (error %lu)\n", output.c_str(), GetLastError());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || (argc - 1) % 2 != 0) {
    std::fprintf(stderr, "usage: leveltool <source.txt> <name.dat> [<source.txt> <name.dat> ...]\n");
    return 2;
  }
  KestrunRules rules;
  rules.RegisterGameTypes();
  int failed = 0;
  for (int i = 1; i + 1 < argc; i += 2)
    if (!Convert(argv[i], argv[i + 1], rules)) ++failed;
  return failed ? 1 : 0;
}
