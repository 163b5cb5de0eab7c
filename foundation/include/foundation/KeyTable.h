// Zor::Database::KeyTable: a language-column table whose rows are addressed by text key.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/Table.h"

namespace Zor::Database {

// Type 1. Keys map to an entry index shared by all columns; a key's value in a column is the
// first value of the entry at that index. The index operations of Table use the index's
// decimal text as the key, so the GUI finds captions by component ID. Missing keys, columns
// or entries read as "".
class KeyTable : public Table {
 public:
  struct Column {
    std::vector<std::string> FieldNames;
    std::vector<std::vector<std::string>> Entries;  // one value per field name
  };

  uint32_t GetCount() override;  // the number of keys
  void Set(uint32_t index, const std::string& value, int column) override;
  void Get(std::string& out, uint32_t index, int column) override;
  bool IsValidIndex(uint32_t index) override;
  void Insert(uint32_t index, const std::string& value) override;
  void Remove(uint32_t index) override;
  bool Load(IIOStream& stream) override;
  void Save(IIOStream& stream) override;
  uint32_t GetColumnCount() override;
  uint32_t GetColumnId(uint32_t n) override;
  bool RenameColumn(uint32_t from, uint32_t to) override;
  bool AddColumn(uint32_t id, uint32_t copyFrom) override;
  void RemoveColumn(uint32_t id) override;
  bool HasColumn(uint32_t id) override;
  int GetType() override { return 1; }

  // A new key gets an entry in every column (empty except in column), so that one index
  // reaches the key's entry in all of them. A column that does not exist yet is made with
  // one unnamed field and entries for the keys already known.
  void SetByKey(const std::string& key, const std::string& value, int column);
  void GetByKey(std::string& out, const std::string& key, int column);
  bool HasKey(const std::string& key);
  // Later entries move down one place, and so do the indices of their keys.
  void RemoveKey(const std::string& key);

 private:
  bool ReadBody(IIOStream& stream);
  size_t EntrySpan() const;

  std::map<uint32_t, Column> m_Columns;
  std::map<std::string, int> m_Keys;
};

}  // namespace Zor::Database
