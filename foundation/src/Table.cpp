// The table base and the bounded reads of database bodies.
#include "foundation/Table.h"

#include "foundation/IIOStream.h"
#include "foundation/Log.h"

namespace Zor::Database {

Table::~Table() = default;

namespace FileRead {

namespace {
uint64_t BytesLeft(IIOStream& stream) {
  uint64_t size = stream.GetSize();
  uint64_t position = stream.Tell();
  return position < size ? size - position : 0;
}
}  // namespace

bool U32(IIOStream& stream, uint32_t& value, const char* what) {
  value = stream.ReadU32();
  if (!stream.IsEOF()) return true;
  DebugLog("Database::Load Unexpected end of data (%s)", what);
  return false;
}

bool String(IIOStream& stream, std::string& text, const char* what) {
  stream.ReadString(text);
  if (!stream.IsEOF()) return true;
  DebugLog("Database::Load Unexpected end of data (%s)", what);
  return false;
}

bool CountFits(IIOStream& stream, uint32_t count, uint64_t bytesEach, const char* what) {
  // count < 2^32 and bytesEach is a small constant, so the product cannot wrap.
  if (static_cast<uint64_t>(count) * bytesEach <= BytesLeft(stream)) return true;
  DebugLog("Database::Load %s count %u exceeds the data left", what, count);
  return false;
}

}  // namespace FileRead

}  // namespace Zor::Database
