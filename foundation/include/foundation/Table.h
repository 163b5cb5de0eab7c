// Zor::Database::Table: the abstract language-column table, and the bounded reads of table bodies.
#pragma once

#include <cstdint>
#include <string>

class IIOStream;

namespace Zor::Database {

// A table of translatable texts with one column per language. Column ids are language ids,
// kept in unsigned id order. Wherever an operation takes an int column, 0 means the table's
// current column. Lookups never fail loudly; what a missing row reads as depends on the type.
class Table {
 public:
  Table() = default;
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  virtual ~Table();
  // Rows (SimpleTable) or keys (KeyTable).
  virtual uint32_t GetCount() = 0;
  virtual void Set(uint32_t index, const std::string& value, int column) = 0;
  virtual void Get(std::string& out, uint32_t index, int column) = 0;
  virtual bool IsValidIndex(uint32_t index) = 0;
  virtual void Insert(uint32_t index, const std::string& value) = 0;
  virtual void Remove(uint32_t index) = 0;
  // Replaces the whole content with a body read from the stream. False (and an empty table)
  // when the data ends early or a count claims more than the data holds.
  virtual bool Load(IIOStream& stream) = 0;
  virtual void Save(IIOStream& stream) = 0;
  virtual uint32_t GetColumnCount() = 0;
  // Id of the n-th column in id order; 0 when n is out of range.
  virtual uint32_t GetColumnId(uint32_t n) = 0;
  // Only when from exists and to does not.
  virtual bool RenameColumn(uint32_t from, uint32_t to) = 0;
  // A copy of copyFrom, else of the first column; false when id exists.
  virtual bool AddColumn(uint32_t id, uint32_t copyFrom) = 0;
  virtual void RemoveColumn(uint32_t id) = 0;
  virtual bool HasColumn(uint32_t id) = 0;
  // The type number stored in the file: 0 SimpleTable, 1 KeyTable.
  virtual int GetType() = 0;

  int GetCurrentColumn() const { return m_CurrentColumn; }
  // A column the table lacks is allowed: reads then answer as for a missing column.
  void SetCurrentColumn(int column) { m_CurrentColumn = column; }

 protected:
  uint32_t ColumnId(int column) const {
    return static_cast<uint32_t>(column == 0 ? m_CurrentColumn : column);
  }

  int m_CurrentColumn = 0;
};

// Reads of database files, which come from outside: every count is checked against the bytes
// left before anything is read or allocated for it, and every read against the end of data.
// Each failing check logs what was being read and answers false.
namespace FileRead {

bool U32(IIOStream& stream, uint32_t& value, const char* what);
bool String(IIOStream& stream, std::string& text, const char* what);
// True when count items of at least bytesEach bytes can still follow in the stream.
bool CountFits(IIOStream& stream, uint32_t count, uint64_t bytesEach, const char* what);

}  // namespace FileRead

}  // namespace Zor::Database
