// Zor::Database::Database: reading the database file and switching the language of its tables.
#include "foundation/Database.h"

#include "foundation/IIOStream.h"
#include "foundation/KeyTable.h"
#include "foundation/Log.h"
#include "foundation/SimpleTable.h"

namespace Zor::Database {

namespace {
const uint32_t kMagic = 0x1234;
const uint32_t kNewestVersion = 4;
}  // namespace

Database::~Database() { Clear(); }

void Database::Clear() { m_Tables.clear(); }

Table* Database::GetTable(const std::string& name) {
  auto it = m_Tables.find(name);
  return it == m_Tables.end() ? nullptr : it->second.get();
}

void Database::SetCurrentColumn(int column) {
  m_CurrentColumn = column;
  for (auto& table : m_Tables) table.second->SetCurrentColumn(column);
}

bool Database::Load(IIOStream& stream) {
  Clear();
  uint32_t magic = stream.ReadU32();
  if (magic != kMagic) {
    stream.Close();
    DebugLog("Database::Load Missing Magic Number (Read %x)", magic);
    return false;
  }
  bool ok = ReadTables(stream);
  stream.Close();
  // A half-read file would leave tables that are out of step with each other.
  if (!ok) Clear();
  return ok;
}

bool Database::ReadTables(IIOStream& stream) {
  uint32_t version = 0;
  if (!FileRead::U32(stream, version, "version")) return false;
  // Newer files keep the version-4 layout.
  if (version > kNewestVersion) version = kNewestVersion;
  if (version == 0) return true;
  if (version >= 2) {
    uint32_t current = 0;
    if (!FileRead::U32(stream, current, "current column")) return false;
    m_CurrentColumn = static_cast<int>(current);
  }
  uint32_t countWord = 0;
  if (!FileRead::U32(stream, countWord, "table count")) return false;
  int32_t count = static_cast<int32_t>(countWord);
  if (count <= 0) return true;
  // The smallest entry is a version-4 type word of a type that carries nothing more; older
  // entries hold at least a name length and one count or tag.
  if (!FileRead::CountFits(stream, countWord, version == 4 ? 4 : 8, "table")) return false;

  for (int32_t t = 0; t < count; ++t) {
    uint32_t type = 0;
    if (version == 4) {
      if (!FileRead::U32(stream, type, "table type")) return false;
      if (type != 0 && type != 1) continue;
    }
    std::string name;
    if (!FileRead::String(stream, name, "table name")) return false;
    std::unique_ptr<Table>& slot = m_Tables[name];
    if (type == 1) {
      slot = std::make_unique<KeyTable>();
      if (!slot->Load(stream)) return false;
    } else {
      auto table = std::make_unique<SimpleTable>();
      bool loaded = version <= 2 ? table->LoadOld(stream) : table->Load(stream);
      slot = std::move(table);
      if (!loaded) return false;
    }
  }
  return true;
}

}  // namespace Zor::Database
