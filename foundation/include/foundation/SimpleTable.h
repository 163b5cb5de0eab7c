// Zor::Database::SimpleTable: a language-column table whose rows are addressed by index.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/Table.h"

namespace Zor::Database {

// Type 0. Every column holds the same number of rows; a missing row reads as
// "Invalid Index (<index>)", which the GUI then shows as the caption.
class SimpleTable : public Table {
 public:
  uint32_t GetCount() override;
  // index < rows replaces that row; index == rows appends value to every column.
  void Set(uint32_t index, const std::string& value, int column) override;
  void Get(std::string& out, uint32_t index, int column) override;
  bool IsValidIndex(uint32_t index) override;
  // Inserts into the current column and "" into the others.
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
  int GetType() override { return 0; }

  // The body of database versions 1 and 2: one language, each row stored with a second
  // text that is no longer used. Fills the column of the current column id.
  bool LoadOld(IIOStream& stream);

 private:
  bool ReadBody(IIOStream& stream);
  const std::vector<std::string>* Rows(uint32_t id) const;

  std::map<uint32_t, std::vector<std::string>> m_Columns;
};

}  // namespace Zor::Database
