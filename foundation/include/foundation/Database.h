// Zor::Database::Database: the named language tables read from a database file.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "foundation/Service.h"
#include "foundation/Table.h"

class IIOStream;

namespace Zor::Database {

// File layout (little-endian): u32 magic 0x1234, u32 version, then by version
//   0: nothing
//   1, 2: [2: u32 current column] u32 table count, per table a name and the old one-language
//         body (SimpleTable::LoadOld)
//   3: u32 current column, u32 table count, per table a name and a SimpleTable body
//   4 (and above): u32 current column, u32 table count, per table u32 type, and for type 0
//         or 1 a name and that table type's body; other types carry nothing more.
// The service operations keep their defaults.
class Database : public Zor::Service::Service {
 public:
  Database() = default;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database() override;

  // Replaces every table with the file's. A wrong magic, data that ends early or a count
  // larger than the data left is logged and leaves no tables. The stream is closed on return.
  bool Load(IIOStream& stream);
  void Clear();
  // Null when there is no table of that name.
  Table* GetTable(const std::string& name);
  // Switches the language of every table; tables without that column then read as missing.
  void SetCurrentColumn(int column);
  // The language last set, or read from the file (versions 2 and up).
  int GetCurrentColumn() const { return m_CurrentColumn; }

 private:
  bool ReadTables(IIOStream& stream);

  std::map<std::string, std::unique_ptr<Table>> m_Tables;
  int m_CurrentColumn = 0;
};

}  // namespace Zor::Database
