// The folder service.
#include "framework/ValueStorage.h"

#include "foundation/Paths.h"

namespace Zor::Gamebase {

// Builds full paths by joining a file name to the user or application folder; a null name counts
// as empty.
void ValueStorage::UserPath(std::string& out, const char* fileName) {
  out = PathJoin(m_UserFolder, fileName ? fileName : "", "\\/");
}

void ValueStorage::AppPath(std::string& out, const char* fileName) {
  out = PathJoin(m_AppFolder, fileName ? fileName : "", "\\/");
}

}  // namespace Zor::Gamebase
