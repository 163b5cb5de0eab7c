// Zor::Database::SimpleTable: rows by index, one column per language.
#include "foundation/SimpleTable.h"

#include <iterator>

#include "foundation/IIOStream.h"
#include "foundation/StringFormat.h"

namespace Zor::Database {

namespace {
// Keeps a table of strings as one vector of rows per column id and reads and writes it as a tagged
// stream. Row access turns its column argument into a map key with ColumnId, then looks the rows
// up. Inserting, appending and removing run over the whole map so that an index keeps meaning the
// same row in each column. Both loaders start from an empty map and empty it again on failure, so
// a partly read table does not stay behind.
const uint32_t kTag = 1;
}

const std::vector<std::string>* SimpleTable::Rows(uint32_t id) const {
  auto it = m_Columns.find(id);
  return it == m_Columns.end() ? nullptr : &it->second;
}

uint32_t SimpleTable::GetCount() {
  const std::vector<std::string>* rows = Rows(ColumnId(0));
  return rows ? static_cast<uint32_t>(rows->size()) : 0;
}

// Overwrites an existing row in the chosen column alone, but an index equal to that column's row
// count appends the value to every column, which keeps them in step. With 3 rows, index 2
// overwrites, 3 appends and 4 is ignored, as is an unknown column.
void SimpleTable::Set(uint32_t index, const std::string& value, int column) {
  auto it = m_Columns.find(ColumnId(column));
  if (it == m_Columns.end()) return;
  std::vector<std::string>& rows = it->second;
  if (index < rows.size()) {
    rows[index] = value;
  } else if (index == rows.size()) {
    for (auto& other : m_Columns) other.second.push_back(value);
  }
}

// A missing column or row puts a message text into out and reports no failure. IsValidIndex can
// tell beforehand, but it looks only at the column for argument 0.
void SimpleTable::Get(std::string& out, uint32_t index, int column) {
  const std::vector<std::string>* rows = Rows(ColumnId(column));
  if (rows && index < rows->size()) {
    out = (*rows)[index];
  } else {
    out = StringFormat("Invalid Index (%1%)").Arg(index).Str();
  }
}

bool SimpleTable::IsValidIndex(uint32_t index) {
  const std::vector<std::string>* rows = Rows(ColumnId(0));
  return rows && index < rows->size();
}

// The value goes into the current column and the others get an empty row at the same index. An
// index equal to the row count appends; a larger one changes nothing.
void SimpleTable::Insert(uint32_t index, const std::string& value) {
  uint32_t current = ColumnId(0);
  const std::vector<std::string>* rows = Rows(current);
  if (!rows || index > rows->size()) return;
  for (auto& column : m_Columns) {
    std::vector<std::string>& target = column.second;
    // Columns only differ in length after a file repeated a column id; the shorter ones
    // then get nothing rather than a write past their end.
    if (index > target.size()) continue;
    target.insert(target.begin() + index, column.first == current ? value : std::string());
  }
}

void SimpleTable::Remove(uint32_t index) {
  for (auto& column : m_Columns) {
    if (index < column.second.size()) column.second.erase(column.second.begin() + index);
  }
}

bool SimpleTable::Load(IIOStream& stream) {
  m_Columns.clear();
  if (ReadBody(stream)) return true;
  m_Columns.clear();
  return false;
}

bool SimpleTable::ReadBody(IIOStream& stream) {
  uint32_t tag = 0;
  if (!FileRead::U32(stream, tag, "table tag")) return false;
  // A foreign tag leaves the table empty; the reader then goes on out of step, as it always has.
  if (tag != kTag) return true;
  uint32_t columns = 0;
  uint32_t rows = 0;
  if (!FileRead::U32(stream, columns, "column count")) return false;
  if (!FileRead::U32(stream, rows, "row count")) return false;
  // Without columns there is no first entry, and the begin() dereferenced after the loop would be
  // the end iterator.
  if (columns == 0) return true;
  if (!FileRead::CountFits(stream, columns, 4, "column")) return false;
  for (uint32_t c = 0; c < columns; ++c) {
    uint32_t id = 0;
    if (!FileRead::U32(stream, id, "column id")) return false;
    // Asks for 4 bytes per row, so 1000 rows need 4000 bytes left. It is repeated inside the loop
    // because each column carries the full row count and the earlier ones have used up data.
    if (!FileRead::CountFits(stream, rows, 4, "row")) return false;
    // A repeated id appends to the same column.
    std::vector<std::string>& target = m_Columns[id];
    for (uint32_t r = 0; r < rows; ++r) {
      std::string text;
      if (!FileRead::String(stream, text, "row text")) return false;
      target.push_back(std::move(text));
    }
  }
  m_CurrentColumn = static_cast<int>(m_Columns.begin()->first);
  return true;
}

// Reads a form without tag or column ids: a row count, then two strings per row. The first is kept
// in the column for ColumnId(0); the second is read only to move the stream on, hence 8 bytes per
// row in the size check.
bool SimpleTable::LoadOld(IIOStream& stream) {
  m_Columns.clear();
  uint32_t rows = 0;
  bool ok = FileRead::U32(stream, rows, "row count") && FileRead::CountFits(stream, rows, 8, "row");
  if (ok) {
    std::vector<std::string>& target = m_Columns[ColumnId(0)];
    for (uint32_t r = 0; ok && r < rows; ++r) {
      std::string text;
      std::string unused;
      ok = FileRead::String(stream, text, "row text") && FileRead::String(stream, unused, "row text");
      if (ok) target.push_back(std::move(text));
    }
  }
  if (!ok) m_Columns.clear();
  return ok;
}

void SimpleTable::Save(IIOStream& stream) {
  uint32_t rows = m_Columns.empty() ? 0 : static_cast<uint32_t>(m_Columns.begin()->second.size());
  stream.WriteU32(kTag);
  stream.WriteU32(static_cast<uint32_t>(m_Columns.size()));
  stream.WriteU32(rows);
  static const std::string empty;
  for (const auto& column : m_Columns) {
    stream.WriteU32(column.first);
    // Every column is written with the row count in the header, so that columns of unequal
    // length (left by a file that repeated a column id) still give a file that reads in step.
    for (uint32_t r = 0; r < rows; ++r) {
      stream.WriteString(r < column.second.size() ? column.second[r] : empty);
    }
  }
}

uint32_t SimpleTable::GetColumnCount() { return static_cast<uint32_t>(m_Columns.size()); }

uint32_t SimpleTable::GetColumnId(uint32_t n) {
  if (n >= m_Columns.size()) return 0;
  auto it = m_Columns.begin();
  std::advance(it, n);
  return it->first;
}

// Renaming a column to its own id returns false, because the target id then exists. The rows are
// moved out first since the erase destroys the vector they live in.
bool SimpleTable::RenameColumn(uint32_t from, uint32_t to) {
  auto it = m_Columns.find(from);
  if (it == m_Columns.end() || m_Columns.count(to)) return false;
  std::vector<std::string> rows = std::move(it->second);
  m_Columns.erase(it);
  m_Columns.emplace(to, std::move(rows));
  return true;
}

// The new column starts as a copy of copyFrom, or of the map's first column if that is absent, so
// it has rows to match. In an empty table it starts without rows.
bool SimpleTable::AddColumn(uint32_t id, uint32_t copyFrom) {
  if (m_Columns.count(id)) return false;
  std::vector<std::string> rows;
  auto source = m_Columns.find(copyFrom);
  if (source == m_Columns.end()) source = m_Columns.begin();
  if (source != m_Columns.end()) rows = source->second;
  m_Columns.emplace(id, std::move(rows));
  return true;
}

void SimpleTable::RemoveColumn(uint32_t id) { m_Columns.erase(id); }

bool SimpleTable::HasColumn(uint32_t id) { return m_Columns.count(id) != 0; }

}  // namespace Zor::Database
