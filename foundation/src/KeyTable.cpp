// Zor::Database::KeyTable: rows by text key, one column per language.
#include "foundation/KeyTable.h"

#include <algorithm>
#include <climits>
#include <iterator>

#include "foundation/IIOStream.h"
#include "foundation/StringFormat.h"

namespace Zor::Database {

namespace {
// Keeps text values by key, with one column of entries per language. m_Keys maps a key to an entry
// index that is shared by the columns, so SetByKey and RemoveKey adjust the entry lists and the
// key map together. The calls that take a row number turn it into a text key and use the same
// path. Load replaces the whole table and Save writes the layout that ReadBody expects: tag,
// column count, key count, then for each column its id and its key/value rows.
const uint32_t kTag = 0x100;

std::string KeyOf(uint32_t index) { return StringFormat("%1%").Arg(index).Str(); }

// Only field 0 carries the value; the other fields start empty. With zero fields the value is
// dropped, which is why columns are given at least one field name.
std::vector<std::string> MakeEntry(const std::string& value, size_t fields) {
  std::vector<std::string> entry(fields);
  if (fields > 0) entry[0] = value;
  return entry;
}
}  // namespace

uint32_t KeyTable::GetCount() { return static_cast<uint32_t>(m_Keys.size()); }

void KeyTable::Set(uint32_t index, const std::string& value, int column) {
  SetByKey(KeyOf(index), value, column);
}

void KeyTable::Get(std::string& out, uint32_t index, int column) {
  GetByKey(out, KeyOf(index), column);
}

bool KeyTable::IsValidIndex(uint32_t index) { return HasKey(KeyOf(index)); }

// An existing row is overwritten; nothing moves up to make room.
void KeyTable::Insert(uint32_t index, const std::string& value) { Set(index, value, 0); }

// The other rows keep their numbers, because only entry positions shift: after Remove(1), the row
// set as 2 is still read as 2.
void KeyTable::Remove(uint32_t index) { RemoveKey(KeyOf(index)); }

size_t KeyTable::EntrySpan() const {
  size_t span = 0;
  for (const auto& column : m_Columns) span = std::max(span, column.second.Entries.size());
  // Keys count as well as entries, since they stay when columns are removed. With columns of 3 and
  // 5 entries and a key at index 6, the span is 7.
  for (const auto& key : m_Keys) span = std::max(span, static_cast<size_t>(key.second) + 1);
  return span;
}

void KeyTable::SetByKey(const std::string& key, const std::string& value, int column) {
  uint32_t id = ColumnId(column);
  auto target = m_Columns.find(id);
  if (target == m_Columns.end()) {
    Column created;
    created.FieldNames.assign(1, std::string());
    // The new column is filled up to the current span, so indices already held by keys are valid
    // in it at once, with empty values.
    created.Entries.assign(EntrySpan(), std::vector<std::string>(1));
    target = m_Columns.emplace(id, std::move(created)).first;
  }

  auto known = m_Keys.find(key);
  if (known == m_Keys.end()) {
    // The new entry goes past every index in use, in every column, so that no two keys
    // ever share an entry and every column stays addressable by the same index.
    size_t index = EntrySpan();
    // m_Keys stores the index as an int, so an index that would not fit is refused.
    if (index >= static_cast<size_t>(INT_MAX)) return;
    for (auto& other : m_Columns) {
      Column& c = other.second;
      // With a span of 3 the new index is 3 and every column grows to 4 entries. Each column pads
      // with its own field count, and the value then goes only into the target column.
      c.Entries.resize(index + 1, std::vector<std::string>(c.FieldNames.size()));
    }
    target->second.Entries[index] = MakeEntry(value, target->second.FieldNames.size());
    m_Keys.emplace(key, static_cast<int>(index));
    return;
  }

  std::vector<std::vector<std::string>>& entries = target->second.Entries;
  size_t index = static_cast<size_t>(known->second);
  if (index < entries.size() && !entries[index].empty()) entries[index][0] = value;
}

void KeyTable::GetByKey(std::string& out, const std::string& key, int column) {
  // Clearing first means that an unknown key, column or entry gives an empty text rather than the
  // caller's old one.
  out.clear();
  auto known = m_Keys.find(key);
  if (known == m_Keys.end()) return;
  auto c = m_Columns.find(ColumnId(column));
  if (c == m_Columns.end()) return;
  size_t index = static_cast<size_t>(known->second);
  const std::vector<std::vector<std::string>>& entries = c->second.Entries;
  if (index < entries.size() && !entries[index].empty()) out = entries[index][0];
}

bool KeyTable::HasKey(const std::string& key) { return m_Keys.count(key) != 0; }

void KeyTable::RemoveKey(const std::string& key) {
  auto known = m_Keys.find(key);
  if (known == m_Keys.end()) return;
  // The index is copied because the erase below invalidates the iterator while the renumbering
  // still needs the value.
  int index = known->second;
  for (auto& column : m_Columns) {
    std::vector<std::vector<std::string>>& entries = column.second.Entries;
    if (static_cast<size_t>(index) < entries.size()) entries.erase(entries.begin() + index);
  }
  m_Keys.erase(known);
  // Erasing moved the later entries down by one, so their keys must follow: with keys at 0, 1 and
  // 2, removing the one at 1 turns 2 into 1.
  for (auto& other : m_Keys) {
    if (other.second > index) --other.second;
  }
}

bool KeyTable::Load(IIOStream& stream) {
  m_Columns.clear();
  m_Keys.clear();
  if (ReadBody(stream)) return true;
  // ReadBody may fail halfway through a column; clearing again makes a failed load leave an empty
  // table, not a partial one.
  m_Columns.clear();
  m_Keys.clear();
  return false;
}

bool KeyTable::ReadBody(IIOStream& stream) {
  uint32_t tag = 0;
  if (!FileRead::U32(stream, tag, "table tag")) return false;
  // A foreign tag leaves the table empty; the reader then goes on out of step, as it always has.
  if (tag != kTag) return true;
  uint32_t columns = 0;
  uint32_t keys = 0;
  if (!FileRead::U32(stream, columns, "column count")) return false;
  if (!FileRead::U32(stream, keys, "key count")) return false;
  // Keys are stored only inside columns, so without columns there are no rows to read, whatever
  // the key count says.
  if (columns == 0) return true;
  if (!FileRead::CountFits(stream, columns, 4, "column")) return false;
  for (uint32_t c = 0; c < columns; ++c) {
    uint32_t id = 0;
    if (!FileRead::U32(stream, id, "column id")) return false;
    // A row is two strings, each with a 4-byte length in front, so it takes at least 8 bytes even
    // when both are empty.
    if (!FileRead::CountFits(stream, keys, 8, "key")) return false;
    Column& target = m_Columns[id];
    // A column just created by the lookup has no field names; without this one, MakeEntry would
    // drop every value.
    if (target.FieldNames.empty()) target.FieldNames.assign(1, std::string());
    for (uint32_t k = 0; k < keys; ++k) {
      std::string key;
      std::string value;
      if (!FileRead::String(stream, key, "key")) return false;
      if (!FileRead::String(stream, value, "key value")) return false;
      // Each column maps the keys again, to its own entries: the file lists the keys in the
      // same order in every column.
      m_Keys[key] = static_cast<int>(target.Entries.size());
      target.Entries.push_back(MakeEntry(value, target.FieldNames.size()));
    }
  }
  // At least one column was read to get here, so begin() is valid.
  m_CurrentColumn = static_cast<int>(m_Columns.begin()->first);
  return true;
}

void KeyTable::Save(IIOStream& stream) {
  stream.WriteU32(kTag);
  stream.WriteU32(static_cast<uint32_t>(m_Columns.size()));
  stream.WriteU32(static_cast<uint32_t>(m_Keys.size()));
  static const std::string empty;
  for (const auto& column : m_Columns) {
    stream.WriteU32(column.first);
    const std::vector<std::vector<std::string>>& entries = column.second.Entries;
    // Walking the keys instead of the entries gives every column the same key order, which loading
    // relies on, and exactly as many rows as the header announced. A missing entry is written as
    // an empty value.
    for (const auto& key : m_Keys) {
      size_t index = static_cast<size_t>(key.second);
      bool present = index < entries.size() && !entries[index].empty();
      stream.WriteString(key.first);
      stream.WriteString(present ? entries[index][0] : empty);
    }
  }
}

uint32_t KeyTable::GetColumnCount() { return static_cast<uint32_t>(m_Columns.size()); }

uint32_t KeyTable::GetColumnId(uint32_t n) {
  if (n >= m_Columns.size()) return 0;
  auto it = m_Columns.begin();
  std::advance(it, n);
  return it->first;
}

bool KeyTable::RenameColumn(uint32_t from, uint32_t to) {
  auto it = m_Columns.find(from);
  // An existing target id is never overwritten; this also refuses renaming a column to its own id.
  if (it == m_Columns.end() || m_Columns.count(to)) return false;
  Column moved = std::move(it->second);
  m_Columns.erase(it);
  m_Columns.emplace(to, std::move(moved));
  return true;
}

bool KeyTable::AddColumn(uint32_t id, uint32_t copyFrom) {
  if (m_Columns.count(id)) return false;
  Column added;
  auto source = m_Columns.find(copyFrom);
  // An unknown source falls back to the first column, values included. Only a table without
  // columns gets a blank one.
  if (source == m_Columns.end()) source = m_Columns.begin();
  if (source != m_Columns.end()) {
    added = source->second;
  } else {
    added.FieldNames.assign(1, std::string());
  }
  m_Columns.emplace(id, std::move(added));
  return true;
}

// The keys stay known, even after the last column is gone.
void KeyTable::RemoveColumn(uint32_t id) { m_Columns.erase(id); }

bool KeyTable::HasColumn(uint32_t id) { return m_Columns.count(id) != 0; }

}  // namespace Zor::Database
