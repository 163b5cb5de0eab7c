// Relative file names of the asset project and the screenshots, resolved as the executable
// resolves its own.
#include "AppFile.h"

#include "foundation/Paths.h"

std::string ApplicationFile(const std::string& name) {
  if (name.empty()) return name;
  const bool absolute = name[0] == '\\' || name[0] == '/' || (name.size() > 1 && name[1] == ':');
  return absolute ? name : AppPath("%s", name.c_str());
}
