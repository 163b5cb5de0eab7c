// Database tables and the database file: every version and table type, lookups across
// language columns, edits, saving, hostile counts and a malformed-file sweep.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>

#include "foundation/Database.h"
#include "foundation/FileStream.h"
#include "foundation/KeyTable.h"
#include "foundation/Log.h"
#include "foundation/MemoryStream.h"
#include "foundation/SimpleTable.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Skip.h"

using Zor::Database::Database;
using Zor::Database::KeyTable;
using Zor::Database::SimpleTable;
using Zor::Database::Table;

namespace {

// tools/dbtool/dbtool.py foundation/tests/data/texts.json, byte for byte (data/texts.db).
const uint8_t kToolFile[] = {
    0x34, 0x12, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x09, 0x04, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,
    0x01, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x54, 0x65, 0x78, 0x74, 0x54, 0x61, 0x62, 0x6C,
    0x65, 0x00, 0x01, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x07, 0x04, 0x00,
    0x00, 0x03, 0x00, 0x00, 0x00, 0x31, 0x30, 0x30, 0x09, 0x00, 0x00, 0x00, 0x53, 0x63, 0x68, 0x6C,
    0x69, 0x65, 0xDF, 0x65, 0x6E, 0x02, 0x00, 0x00, 0x00, 0x31, 0x32, 0x06, 0x00, 0x00, 0x00, 0x5A,
    0x75, 0x72, 0xFC, 0x63, 0x6B, 0x01, 0x00, 0x00, 0x00, 0x37, 0x07, 0x00, 0x00, 0x00, 0x53, 0x70,
    0x69, 0x65, 0x6C, 0x65, 0x6E, 0x05, 0x00, 0x00, 0x00, 0x45, 0x6D, 0x70, 0x74, 0x79, 0x00, 0x00,
    0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x54, 0x69, 0x74, 0x6C, 0x65, 0x07, 0x00, 0x00, 0x00, 0x4B,
    0x65, 0x73, 0x74, 0x72, 0x75, 0x6E, 0x09, 0x04, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x31, 0x30,
    0x30, 0x05, 0x00, 0x00, 0x00, 0x43, 0x6C, 0x6F, 0x73, 0x65, 0x02, 0x00, 0x00, 0x00, 0x31, 0x32,
    0x04, 0x00, 0x00, 0x00, 0x42, 0x61, 0x63, 0x6B, 0x01, 0x00, 0x00, 0x00, 0x37, 0x04, 0x00, 0x00,
    0x00, 0x50, 0x6C, 0x61, 0x79, 0x05, 0x00, 0x00, 0x00, 0x45, 0x6D, 0x70, 0x74, 0x79, 0x00, 0x00,
    0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x54, 0x69, 0x74, 0x6C, 0x65, 0x07, 0x00, 0x00, 0x00, 0x4B,
    0x65, 0x73, 0x74, 0x72, 0x75, 0x6E, 0x00, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x43, 0x72,
    0x65, 0x64, 0x69, 0x74, 0x73, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00,
    0x00, 0x07, 0x04, 0x00, 0x00, 0x0B, 0x00, 0x00, 0x00, 0x47, 0x65, 0x6D, 0x61, 0x63, 0x68, 0x74,
    0x20, 0x76, 0x6F, 0x6E, 0x05, 0x00, 0x00, 0x00, 0x44, 0x61, 0x6E, 0x6B, 0x65, 0x09, 0x04, 0x00,
    0x00, 0x07, 0x00, 0x00, 0x00, 0x4D, 0x61, 0x64, 0x65, 0x20, 0x62, 0x79, 0x06, 0x00, 0x00, 0x00,
    0x54, 0x68, 0x61, 0x6E, 0x6B, 0x73, 0x00, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x4E, 0x6F,
    0x74, 0x68, 0x69, 0x6E, 0x67, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00,
};

// The length comes from sizeof, not from a terminator, because the file holds zero bytes from its
// third byte on and a plain C string conversion would stop there.
const std::string ToolFile() { return std::string(reinterpret_cast<const char*>(kToolFile), sizeof kToolFile); }

// Little-endian file bytes, field by field.
struct Bytes {
  // Each append returns the object itself, so a file is written as one chain of calls in field
  // order. The conversion to std::string lets such a chain be passed directly wherever a file or
  // body string is expected.
  std::string data;
  Bytes& U32(uint32_t v) {
    // Shifts out the lowest byte first, whatever the host's own byte order: 0x1234 becomes 34 12
    // 00 00.
    for (int i = 0; i < 4; ++i) data += static_cast<char>((v >> (8 * i)) & 0xFF);
    return *this;
  }
  Bytes& Str(const std::string& s) {
    // A string is its byte count followed by its bytes, with no terminator: "A" becomes 01 00 00
    // 00 41. An empty string is therefore four zero bytes, the least any string can take.
    U32(static_cast<uint32_t>(s.size()));
    data += s;
    return *this;
  }
  Bytes& Raw(const std::string& s) {
    // Adds no length in front, so it suits bodies that are already encoded as well as deliberately
    // broken tails.
    data += s;
    return *this;
  }
  operator std::string() const { return data; }
};

using Rows = std::vector<std::string>;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Tag 1, C, R (taken from the first column), then per column its id and rows.
std::string SimpleBody(const std::vector<std::pair<uint32_t, Rows>>& columns) {
  Bytes b;
  b.U32(1).U32(static_cast<uint32_t>(columns.size()));
  // The one row count in the header applies to every column, so the columns passed in must be
  // equally long, or the body will not match its own header. Uneven columns are made by repeating
  // an id instead, as in {3,a}, {7,A}, {3,b}, where each listed column has one row.
  b.U32(columns.empty() ? 0 : static_cast<uint32_t>(columns[0].second.size()));
  for (const auto& c : columns) {
    b.U32(c.first);
    for (const auto& row : c.second) b.Str(row);
  }
  return b;
}

// Tag 0x100, C, K (taken from the first column), then per column its id and (key, value) pairs.
std::string KeyBody(const std::vector<std::pair<uint32_t, Pairs>>& columns) {
  Bytes b;
  b.U32(0x100).U32(static_cast<uint32_t>(columns.size()));
  b.U32(columns.empty() ? 0 : static_cast<uint32_t>(columns[0].second.size()));
  for (const auto& c : columns) {
    b.U32(c.first);
    for (const auto& pair : c.second) b.Str(pair.first).Str(pair.second);
  }
  return b;
}

// This is the version 4 form of a table: type word, name, body. Older versions have no type word,
// so their cases build the name and body by hand.
std::string Entry(uint32_t type, const std::string& name, const std::string& body) {
  return Bytes().U32(type).Str(name).Raw(body);
}

// The header is four words, 16 bytes in all: magic, version, the database's current column and the
// table count. The count comes from the vector, so a test that needs a false count has to write
// the header itself.
std::string V4File(uint32_t current, const std::vector<std::string>& entries) {
  Bytes b;
  b.U32(0x1234).U32(4).U32(current).U32(static_cast<uint32_t>(entries.size()));
  for (const auto& e : entries) b.Raw(e);
  return b;
}

// The stream stays inside this helper. Tests that check whether Load closed it must open a stream
// of their own.
bool LoadFile(Database& db, const std::string& bytes) {
  MemoryStream stream;
  stream.Open(DataSpan{bytes.data(), static_cast<uint32_t>(bytes.size())}, 1);
  return db.Load(stream);
}

// A body carries neither type nor name, so the caller has to pass a table of the class that fits
// the body's tag.
bool LoadTable(Table& table, const std::string& body) {
  MemoryStream stream;
  stream.Open(DataSpan{body.data(), static_cast<uint32_t>(body.size())}, 1);
  return table.Load(stream);
}

std::string SaveTable(Table& table) {
  MemoryStream stream;
  // Opened without a span, the stream gathers what Save writes in OwnBuffer. The string is then
  // built from pointer and size, because saved bodies are full of zero bytes.
  stream.Open(nullptr, 0, 2);
  table.Save(stream);
  return std::string(reinterpret_cast<const char*>(stream.OwnBuffer.Data), stream.OwnBuffer.Size);
}

// Starts from a text that no table holds, so a Get that leaves its output alone differs from one
// that writes an empty string. Column 0 stands for the table's current column.
std::string Get(Table& table, uint32_t index, int column = 0) {
  std::string out = "untouched";
  table.Get(out, index, column);
  return out;
}

std::string GetByKey(KeyTable& table, const std::string& key, int column = 0) {
  std::string out = "untouched";
  table.GetByKey(out, key, column);
  return out;
}

// The text a SimpleTable hands back for a row it does not have. A KeyTable answers a missing key
// with an empty string instead, so the two kinds of miss are checked differently throughout.
std::string Invalid(uint32_t index) { return "Invalid Index (" + std::to_string(index) + ")"; }

// "3:[a,b] 7:[A,B]": every column of a SimpleTable with all of its rows.
std::string Dump(SimpleTable& table) {
  std::string text;
  // Columns are visited by position, and positions follow ascending ids, so the text does not
  // depend on the order the file listed them in.
  for (uint32_t n = 0; n < table.GetColumnCount(); ++n) {
    uint32_t id = table.GetColumnId(n);
    if (!text.empty()) text += ' ';
    text += std::to_string(id) + ":[";
    // No row limit is taken from GetCount, because that counts the current column only. Each
    // column is read until its own first invalid row, so uneven columns show up as such: "3:[a,b]
    // 7:[A]".
    for (uint32_t r = 0;; ++r) {
      std::string row = Get(table, r, static_cast<int>(id));
      if (row == Invalid(r)) break;
      text += (r ? "," : "") + row;
    }
    text += ']';
  }
  return text;
}

// Holds the log helpers silent, so thousands of bad files do not flood another test's
// capture window under the same wineserver.
struct QuietLog {
  // The member initializer runs before the constructor body, so the old flags are saved before
  // they are cleared. The destructor puts them back even when a failed ASSERT leaves the test
  // early.
  uint32_t saved = DebugSettings().Flags;
  QuietLog() { DebugSettings().Flags = 0; }
  ~QuietLog() { DebugSettings().Flags = saved; }
};

// Files of every version and table type, and what each must load as.
struct VersionCase {
  // The files here also feed the truncation and byte flip tests. A new case must therefore end
  // exactly where its last needed field ends: with spare bytes at the end, a shortened copy would
  // still load and the truncation test would fail.
  const char* what;
  std::string file;
  std::function<void(Database&)> check;
};

// The old body is a count followed by pairs of strings. A table loaded from it keeps the first
// string of each pair as its row and drops the second, so "eins" and "zwei" never appear in an
// expected result.
std::string OldPairs() {
  return Bytes().U32(2).Str("one").Str("eins").Str("two").Str("zwei");
}

void CheckOldTable(Database& db) {
  // A failed ASSERT leaves only this helper; the calling check carries on with its own
  // expectations.
  Table* t = db.GetTable("A");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetType(), 0);
  EXPECT_EQ(t->GetColumnCount(), 1u);
  // The old body stores no column ids. Its rows go to the column that is current when loading
  // starts, which is 0 for a new table.
  EXPECT_EQ(t->GetColumnId(0), 0u);
  EXPECT_EQ(t->GetCurrentColumn(), 0);
  EXPECT_EQ(t->GetCount(), 2u);
  EXPECT_EQ(Get(*t, 0), "one");
  EXPECT_EQ(Get(*t, 1), "two");
  EXPECT_EQ(Get(*t, 2), Invalid(2));
}

std::vector<VersionCase> VersionCases() {
  // Both bodies list the higher id first, so a reader that took the first stored column as the
  // current one, rather than the smallest id, would fail the checks for "drei" and "A1".
  const std::string simple73 = SimpleBody({{7, {"sieben"}}, {3, {"drei"}}});
  const std::string key21 = KeyBody({{2, {{"a", "A2"}, {"b", "B2"}}}, {1, {{"a", "A1"}, {"b", "B1"}}}});
  auto checkKey = [](Database& db) {
    // The cast checks two things at once: that the table exists and that the type word 1 made a
    // KeyTable.
    auto* k = dynamic_cast<KeyTable*>(db.GetTable("K"));
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->GetType(), 1);
    EXPECT_EQ(k->GetCurrentColumn(), 1);
    EXPECT_EQ(k->GetCount(), 2u);
    EXPECT_EQ(GetByKey(*k, "a"), "A1");
    EXPECT_EQ(GetByKey(*k, "b", 2), "B2");
  };
  return {
      {"version 0 is empty", Bytes().U32(0x1234).U32(0),
       [](Database& db) {
         EXPECT_EQ(db.GetTable("A"), nullptr);
         // A version 0 file ends after the version word, so there is no current column to read and
         // the value stays 0.
         EXPECT_EQ(db.GetCurrentColumn(), 0);
       }},
      {"version 1 old body", Bytes().U32(0x1234).U32(1).U32(1).Str("A").Raw(OldPairs()),
       [](Database& db) {
         CheckOldTable(db);
         EXPECT_EQ(db.GetCurrentColumn(), 0);
       }},
      {"version 2 old body and current column",
       Bytes().U32(0x1234).U32(2).U32(1031).U32(1).Str("A").Raw(OldPairs()),
       [](Database& db) {
         CheckOldTable(db);
         // The database takes its current column from the file, while the table inside still
         // answers in column 0. Loading does not push the database's value down to the tables;
         // SetCurrentColumn does.
         EXPECT_EQ(db.GetCurrentColumn(), 1031);
       }},
      {"version 3 simple body", Bytes().U32(0x1234).U32(3).U32(5).U32(1).Str("A").Raw(simple73),
       [](Database& db) {
         Table* t = db.GetTable("A");
         ASSERT_NE(t, nullptr);
         EXPECT_EQ(db.GetCurrentColumn(), 5);
         // The file names 5 as current column but the table has only 3 and 7, so the table falls
         // back to its smallest id.
         EXPECT_EQ(t->GetCurrentColumn(), 3);
         EXPECT_EQ(Get(*t, 0, 0), "drei");
         EXPECT_EQ(Get(*t, 0, 7), "sieben");
       }},
      {"version 4 simple and key tables", V4File(3, {Entry(0, "S", simple73), Entry(1, "K", key21)}),
       [=](Database& db) {
         // The key table is stored behind the simple one, so it can load only if the simple body
         // was consumed to its exact end.
         Table* s = db.GetTable("S");
         ASSERT_NE(s, nullptr);
         EXPECT_EQ(s->GetType(), 0);
         EXPECT_EQ(s->GetCurrentColumn(), 3);
         EXPECT_EQ(Get(*s, 0, 0), "drei");
         checkKey(db);
       }},
      {"a version above 4 reads as 4",
       Bytes().U32(0x1234).U32(9).U32(0).U32(1).Raw(Entry(1, "K", key21)), checkKey},
      {"an unknown type is skipped after its type word",
       V4File(0, {Bytes().U32(7), Entry(1, "K", key21)}),
       [=](Database& db) {
         // The stray word 7 has no name or body after it. The reader must take just those four
         // bytes and treat the next word as the type of "K"; reading a name as well would put it
         // out of step.
         checkKey(db);
         EXPECT_EQ(db.GetTable(""), nullptr);
       }},
      {"a later table replaces one of the same name",
       V4File(0, {Entry(0, "K", simple73), Entry(1, "K", key21)}), checkKey},
      {"a negative table count means no tables",
       Bytes().U32(0x1234).U32(4).U32(0).U32(0xFFFFFFFF),
       [](Database& db) { EXPECT_EQ(db.GetTable("A"), nullptr); }},
      {"a foreign simple tag leaves the table empty", V4File(0, {Entry(0, "A", Bytes().U32(0x100))}),
       [](Database& db) {
         // The tag is the last word of the file. The load can succeed only if the reader gives up
         // on the body right after a tag it does not know, yet still registers the table under its
         // name.
         ASSERT_NE(db.GetTable("A"), nullptr);
         EXPECT_EQ(db.GetTable("A")->GetColumnCount(), 0u);
         EXPECT_EQ(db.GetTable("A")->GetCount(), 0u);
       }},
      {"a foreign key tag leaves the table empty", V4File(0, {Entry(1, "A", Bytes().U32(1))}),
       [](Database& db) {
         ASSERT_NE(db.GetTable("A"), nullptr);
         EXPECT_EQ(db.GetTable("A")->GetColumnCount(), 0u);
       }},
      {"no columns: the row count is not used",
       V4File(0, {Entry(0, "A", Bytes().U32(1).U32(0).U32(0xFFFFFFFF)),
                  Entry(1, "B", Bytes().U32(0x100).U32(0).U32(0xFFFFFFFF))}),
       [](Database& db) {
         ASSERT_NE(db.GetTable("A"), nullptr);
         // "B" starts right after the unused row count of "A". Finding it shows that the count was
         // read as a word but no rows were looked for.
         ASSERT_NE(db.GetTable("B"), nullptr);
         EXPECT_EQ(db.GetTable("A")->GetCount(), 0u);
         EXPECT_EQ(db.GetTable("B")->GetCount(), 0u);
       }},
      {"a repeated column id appends to that column",
       V4File(0, {Entry(0, "A", SimpleBody({{3, {"a"}}, {7, {"A"}}, {3, {"b"}}}))}),
       [](Database& db) {
         auto* t = dynamic_cast<SimpleTable*>(db.GetTable("A"));
         ASSERT_NE(t, nullptr);
         // The third column in the file carries id 3 again, so its row "b" lands behind "a" while
         // column 7 keeps a single row. This is how columns of unequal length arise.
         EXPECT_EQ(Dump(*t), "3:[a,b] 7:[A]");
       }},
      {"the file made by dbtool", ToolFile(), [](Database& db) {
         EXPECT_EQ(db.GetCurrentColumn(), 1033);
         EXPECT_NE(db.GetTable("TextTable"), nullptr);
         EXPECT_NE(db.GetTable("Credits"), nullptr);
         EXPECT_NE(db.GetTable("Nothing"), nullptr);
       }},
  };
}

}  // namespace

TEST(DatabaseFile, EveryVersionAndTableTypeLoads) {
  for (const VersionCase& c : VersionCases()) {
    // The checks run inside a shared loop, so the trace is what tells which case a failure belongs
    // to.
    SCOPED_TRACE(c.what);
    Database db;
    EXPECT_TRUE(LoadFile(db, c.file));
    c.check(db);
  }
}

TEST(DatabaseFile, LoadClosesTheStreamAndReplacesEarlierTables) {
  Database db;
  ASSERT_TRUE(LoadFile(db, ToolFile()));
  const std::string file = V4File(0, {Entry(0, "Other", SimpleBody({{1, {"x"}}}))});
  MemoryStream stream;
  // The stream is opened here rather than through LoadFile so that its state can be examined after
  // the load.
  stream.Open(DataSpan{file.data(), static_cast<uint32_t>(file.size())}, 1);
  EXPECT_TRUE(db.Load(stream));
  EXPECT_FALSE(stream.IsOpen());
  // A load starts from an empty set of tables; it does not merge with what was loaded before.
  EXPECT_EQ(db.GetTable("TextTable"), nullptr);
  EXPECT_NE(db.GetTable("Other"), nullptr);
}

TEST(DatabaseFile, WrongMagicIsLoggedAndLeavesNoTables) {
  Database db;
  ASSERT_TRUE(LoadFile(db, ToolFile()));
  // The capture begins after the good load, so it holds only lines from the failing one.
  TestSupport::LogCapture capture;
  const std::string file = Bytes().U32(0x4321).U32(4).U32(0).U32(0);
  MemoryStream stream;
  stream.Open(DataSpan{file.data(), static_cast<uint32_t>(file.size())}, 1);
  EXPECT_FALSE(db.Load(stream));
  EXPECT_FALSE(stream.IsOpen());
  EXPECT_TRUE(capture.Contains("Database::Load Missing Magic Number (Read 4321)\n"));
  // The earlier tables are gone even though the load failed on its very first word. A caller
  // cannot keep using the old contents after a failed load.
  EXPECT_EQ(db.GetTable("TextTable"), nullptr);

  capture.Clear();
  // Reading from an empty stream yields 0, so an empty file is reported as a wrong magic number
  // rather than as a cut file.
  EXPECT_FALSE(LoadFile(db, ""));
  EXPECT_TRUE(capture.Contains("Database::Load Missing Magic Number (Read 0)"));
}

// Counts are bounded by the bytes left, so a hostile count fails at once instead of
// looping billions of times over empty strings.
TEST(DatabaseFile, CountsBeyondTheDataFailWithALogLine) {
  // The expected log text names the check that must catch the case. A load that failed for some
  // other reason would not satisfy the test.
  struct Case {
    const char* what;
    std::string file;
    const char* log;
  };
  // Counts are rejected by the least room they need. The key count 2 leaves 14 bytes, but two
  // pairs need 16 for their length words alone. 0x40000000 times four wraps to 0 in 32 bits, so a
  // bound computed that way would let it through. The cut at 51 passes the row count check: 14
  // bytes follow the count, and a column id plus two length words need 12. It then fails with
  // three bytes of the second length word left.
  const std::vector<Case> cases = {
      {"table count", Bytes().U32(0x1234).U32(4).U32(0).U32(0x7FFFFFFF).U32(7),
       "table count 2147483647 exceeds the data left"},
      {"old row count", Bytes().U32(0x1234).U32(1).U32(1).Str("A").U32(0xFFFFFFFF).Str("x").Str("y"),
       "row count 4294967295 exceeds the data left"},
      {"simple column count", V4File(0, {Entry(0, "A", Bytes().U32(1).U32(0x40000000).U32(1))}),
       "column count 1073741824 exceeds the data left"},
      {"simple row count", V4File(0, {Entry(0, "A", Bytes().U32(1).U32(1).U32(0x10000).U32(3).Str("x"))}),
       "row count 65536 exceeds the data left"},
      {"key column count", V4File(0, {Entry(1, "A", Bytes().U32(0x100).U32(0xFFFFFFFF).U32(0))}),
       "column count 4294967295 exceeds the data left"},
      {"key count", V4File(0, {Entry(1, "A", Bytes().U32(0x100).U32(1).U32(2).U32(3).Str("k").Str("v"))}),
       "key count 2 exceeds the data left"},
      {"string length", V4File(0, {Bytes().U32(0).U32(0xFFFFFFF0).Raw("abc")}),
       "Unexpected end of data (table name)"},
      {"cut inside a row", V4File(0, {Entry(0, "A", SimpleBody({{1, {"one", "two"}}}))}).substr(0, 51),
       "Unexpected end of data (row text)"},
      {"cut after the magic", Bytes().U32(0x1234), "Unexpected end of data (version)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Database db;
    // Loading a good file first lets the test see that the failing load also removes tables that
    // were there before.
    ASSERT_TRUE(LoadFile(db, ToolFile()));
    TestSupport::LogCapture capture;
    EXPECT_FALSE(LoadFile(db, c.file));
    EXPECT_TRUE(capture.Contains(c.log)) << (capture.Lines().empty() ? "" : capture.Lines()[0]);
    // The table whose body broke off must not stay behind half filled.
    EXPECT_EQ(db.GetTable("A"), nullptr);
    EXPECT_EQ(db.GetTable("TextTable"), nullptr);
  }
}

TEST(DatabaseFile, TruncatedFilesFailAndLeaveNoTables) {
  QuietLog quiet;
  std::vector<std::string> files;
  for (const VersionCase& c : VersionCases()) files.push_back(c.file);
  for (const std::string& file : files) {
    // Runs over every proper prefix, from the empty file to one byte short. The whole file is left
    // out because it loads.
    for (size_t n = 0; n < file.size(); ++n) {
      Database db;
      ASSERT_FALSE(LoadFile(db, file.substr(0, n))) << "cut to " << n << " of " << file.size();
      for (const char* name : {"A", "S", "K", "TextTable", "Credits", "Nothing"}) {
        EXPECT_EQ(db.GetTable(name), nullptr);
      }
    }
  }
}

namespace {
// Reads every cell of a table that a damaged file produced, and checks that what it saves
// loads back to the same bytes.
void CheckUsable(Table& table) {
  std::string out;
  // Goes one position past the last column on purpose. GetColumnId answers 0 there, and 0 as a
  // column means the current one, so the final round reads through that path too.
  for (uint32_t n = 0; n <= table.GetColumnCount(); ++n) {
    uint32_t id = table.GetColumnId(n);
    // The row limit is two past the current column's count, which covers the first invalid rows. A
    // flipped high bit can make an id above 0x7FFFFFFF, which becomes a negative column number in
    // the cast.
    for (uint32_t r = 0; r < table.GetCount() + 2; ++r) table.Get(out, r, static_cast<int>(id));
  }
  // The comparison is between two saves, not with the damaged file. Saving may legitimately differ
  // from what was loaded: a short column is filled up with empty rows, and keys are written in
  // sorted order.
  std::string saved = SaveTable(table);
  std::unique_ptr<Table> copy;
  // The copy must be of the same class as the original, since each class leaves a body with the
  // other's tag unread and would end up empty.
  if (table.GetType() == 1) copy = std::make_unique<KeyTable>();
  else copy = std::make_unique<SimpleTable>();
  ASSERT_TRUE(LoadTable(*copy, saved));
  EXPECT_EQ(SaveTable(*copy), saved);
}
}  // namespace

TEST(DatabaseFile, ByteFlipsFailCleanlyOrLoadUsableTables) {
  QuietLog quiet;
  std::vector<std::string> files;
  for (const VersionCase& c : VersionCases()) files.push_back(c.file);
  int loaded = 0;
  int failed = 0;
  for (const std::string& file : files) {
    for (size_t at = 0; at < file.size(); ++at) {
      // Five masks flip one bit each, from the lowest to the highest, and 0xFF flips the whole
      // byte. Small changes keep counts plausible, while high bits make them huge or negative.
      for (uint8_t flip : {0x01, 0x04, 0x10, 0x40, 0x80, 0xFF}) {
        std::string bad = file;
        bad[at] = static_cast<char>(bad[at] ^ flip);
        Database db;
        // After a failure none of the usual names may be found, just as with a cut file.
        if (!LoadFile(db, bad)) {
          ++failed;
          for (const char* name : {"A", "S", "K", "TextTable", "Credits"}) {
            ASSERT_EQ(db.GetTable(name), nullptr);
          }
          continue;
        }
        ++loaded;
        for (const char* name : {"A", "B", "S", "K", "TextTable", "Credits", "Nothing"}) {
          // A flip inside a name stores the table under another name, so a missing table is no
          // error here and is skipped.
          if (Table* t = db.GetTable(name)) {
            // The mask is cast to int because a uint8_t would be printed as a character.
            SCOPED_TRACE(testing::Message() << "byte " << at << " ^ " << int(flip) << " table " << name);
            CheckUsable(*t);
          }
        }
      }
    }
  }
  // Both outcomes occur, so the sweep exercises the readers past their first checks.
  EXPECT_GT(loaded, 0);
  EXPECT_GT(failed, 0);
}

TEST(DatabaseLookup, LanguageColumnsOfTheDbtoolFile) {
  Database db;
  ASSERT_TRUE(LoadFile(db, ToolFile()));
  Table* text = db.GetTable("TextTable");
  Table* credits = db.GetTable("Credits");
  Table* nothing = db.GetTable("Nothing");
  ASSERT_NE(text, nullptr);
  ASSERT_NE(credits, nullptr);
  ASSERT_NE(nothing, nullptr);
  // Table names are matched with case.
  EXPECT_EQ(db.GetTable("texttable"), nullptr);

  // Until the language is switched, each table answers in its smallest column.
  EXPECT_EQ(text->GetCurrentColumn(), 1031);
  EXPECT_EQ(credits->GetCurrentColumn(), 1031);
  EXPECT_EQ(text->GetCount(), 5u);
  // The literal is split because a hex escape takes in every hex digit that follows: in "\xFCck"
  // the c would become part of the escape.
  EXPECT_EQ(Get(*text, 12), "Zur\xFC" "ck");
  EXPECT_EQ(Get(*text, 100), "Schlie\xDF" "en");
  EXPECT_EQ(Get(*text, 12, 1033), "Back");
  EXPECT_EQ(Get(*text, 7, 1033), "Play");
  // A missing key and a key with empty text both read as "". Only IsValidIndex, two lines further
  // down, tells that 8 does not exist.
  EXPECT_EQ(Get(*text, 8), "");
  EXPECT_TRUE(text->IsValidIndex(7));
  EXPECT_FALSE(text->IsValidIndex(8));
  auto* keys = dynamic_cast<KeyTable*>(text);
  ASSERT_NE(keys, nullptr);
  EXPECT_EQ(GetByKey(*keys, "Title", 1033), "Kestrun");
  EXPECT_EQ(GetByKey(*keys, "Empty"), "");
  // A column the table lacks gives an empty text for keys, even for a key that exists.
  EXPECT_EQ(GetByKey(*keys, "Title", 9), "");
  EXPECT_EQ(Get(*credits, 0), "Gemacht von");
  EXPECT_EQ(Get(*credits, 1, 1033), "Thanks");
  EXPECT_EQ(Get(*credits, 2), Invalid(2));
  EXPECT_EQ(nothing->GetColumnCount(), 0u);
  EXPECT_EQ(Get(*nothing, 0), Invalid(0));

  db.SetCurrentColumn(1033);
  EXPECT_EQ(db.GetCurrentColumn(), 1033);
  // The switch reaches every loaded table that these lines read, and changes only lookups with
  // column 0; a column named outright still answers as before.
  EXPECT_EQ(Get(*text, 12), "Back");
  EXPECT_EQ(Get(*text, 12, 1031), "Zur\xFC" "ck");
  EXPECT_EQ(Get(*credits, 0), "Made by");

  // A language no table has: simple rows read as invalid, keys as empty.
  db.SetCurrentColumn(9);
  EXPECT_EQ(Get(*credits, 0), Invalid(0));
  EXPECT_EQ(credits->GetCount(), 0u);
  EXPECT_FALSE(credits->IsValidIndex(0));
  EXPECT_EQ(Get(*text, 12), "");
  // Keys belong to the table, not to a column, so 12 stays valid in a language without texts. The
  // rows of a simple table are counted in its current column, so there the same switch leaves
  // nothing valid.
  EXPECT_TRUE(text->IsValidIndex(12));
  EXPECT_EQ(Get(*credits, 0, 1033), "Made by");
}

TEST(DatabaseFile, CommittedFixtureMatchesAndLoadsFromAFile) {
  const char* path = "data/texts.db";
  // The path is relative to the working directory, so a run from elsewhere skips the test instead
  // of failing it.
  if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) {
    SKIP_MISSING("data/texts.db is not copied beside the test");
  }
  Zor::IO::FileStream raw(path, 1);
  std::string bytes;
  // The end shows only after a read has gone past it. Each byte is therefore tested after reading
  // and before appending, which keeps the value of that last, failed read out of the result.
  for (uint8_t b = raw.ReadU8(); !raw.IsEOF(); b = raw.ReadU8()) bytes += static_cast<char>(b);
  raw.Close();
  EXPECT_EQ(bytes, ToolFile()) << "regenerate kToolFile from data/texts.json";

  Zor::IO::FileStream stream(path, 1);
  Database db;
  EXPECT_TRUE(db.Load(stream));
  EXPECT_FALSE(stream.IsOpen());
  ASSERT_NE(db.GetTable("TextTable"), nullptr);
  EXPECT_EQ(Get(*db.GetTable("TextTable"), 12, 1033), "Back");
}

// The file reader's bound uses the file size and position, which differ from a memory
// stream's (the read-ahead buffer runs ahead of the position the reader sees).
TEST(DatabaseFile, RealFilesTruncatedOrWithHostileCountsFail) {
  char dir[MAX_PATH];
  ASSERT_GT(GetTempPathA(MAX_PATH, dir), 0u);
  // The process id keeps two test runs at the same time from writing to one file.
  const std::string path = std::string(dir) + "kestrun_db_" + std::to_string(GetCurrentProcessId()) + ".db";
  auto loadAs = [&](const std::string& bytes) {
    {
      // The inner block ends the writer before the reader opens the same path.
      Zor::IO::FileStream out(path.c_str(), 2);
      EXPECT_EQ(out.WriteBlock(bytes.data(), static_cast<uint32_t>(bytes.size())), bytes.size());
    }
    Zor::IO::FileStream in(path.c_str(), 1);
    Database db;
    bool ok = db.Load(in);
    EXPECT_FALSE(in.IsOpen());
    return ok;
  };
  QuietLog quiet;
  const std::string file = ToolFile();
  // The whole file must load first; otherwise the failures below could come from the temporary
  // file and not from the cuts.
  EXPECT_TRUE(loadAs(file));
  // The cuts fall on different fields: nothing at all, three bytes of the version word, three
  // bytes of the table count, the middle of the first table and the last byte of the file.
  for (size_t n : {size_t(0), size_t(7), size_t(15), size_t(100), file.size() - 1}) {
    EXPECT_FALSE(loadAs(file.substr(0, n))) << n;
  }
  // Claims 16777216 rows with nine bytes left in the file.
  EXPECT_FALSE(loadAs(V4File(0, {Entry(0, "A", Bytes().U32(1).U32(1).U32(0x1000000).U32(3).Str("x"))})));
  DeleteFileA(path.c_str());
}

TEST(SimpleTable, RowEditsKeepColumnsAligned) {
  SimpleTable t;
  ASSERT_TRUE(LoadTable(t, SimpleBody({{7, {"A", "B", "C", "D", "E"}}, {3, {"a", "b", "c", "d", "e"}}})));
  ASSERT_EQ(t.GetCurrentColumn(), 3);
  EXPECT_EQ(Get(t, 5), Invalid(5));
  EXPECT_EQ(Get(t, 0, 9), Invalid(0));

  // Each step works on the table the previous one left behind, so the steps cannot be reordered or
  // removed without new expected texts for those that follow.
  struct Step {
    const char* what;
    std::function<void()> edit;
    const char* expected;
  };
  // The row count decides each outcome. With six rows, Set at 7 would leave a gap and is ignored.
  // Insert at 1 puts "n" in the current column 3 and an empty row in column 7, which keeps later
  // rows side by side. With seven rows, Insert at 7 still appends, while with eight rows 9 is out
  // of reach. Remove at 7 with seven rows finds nothing.
  const std::vector<Step> steps = {
      {"set at rows appends to every column", [&] { t.Set(5, "f", 0); },
       "3:[a,b,c,d,e,f] 7:[A,B,C,D,E,f]"},
      {"set past rows changes nothing", [&] { t.Set(7, "z", 0); }, "3:[a,b,c,d,e,f] 7:[A,B,C,D,E,f]"},
      {"set in a named column", [&] { t.Set(5, "F", 7); }, "3:[a,b,c,d,e,f] 7:[A,B,C,D,E,F]"},
      {"set in a missing column", [&] { t.Set(0, "x", 9); }, "3:[a,b,c,d,e,f] 7:[A,B,C,D,E,F]"},
      {"insert puts empty rows in the other columns", [&] { t.Insert(1, "n"); },
       "3:[a,n,b,c,d,e,f] 7:[A,,B,C,D,E,F]"},
      {"insert at rows", [&] { t.Insert(7, "g"); }, "3:[a,n,b,c,d,e,f,g] 7:[A,,B,C,D,E,F,]"},
      {"insert past rows", [&] { t.Insert(9, "x"); }, "3:[a,n,b,c,d,e,f,g] 7:[A,,B,C,D,E,F,]"},
      {"remove from every column", [&] { t.Remove(0); }, "3:[n,b,c,d,e,f,g] 7:[,B,C,D,E,F,]"},
      {"remove past rows", [&] { t.Remove(7); }, "3:[n,b,c,d,e,f,g] 7:[,B,C,D,E,F,]"},
  };
  for (const Step& s : steps) {
    s.edit();
    EXPECT_EQ(Dump(t), s.expected) << s.what;
  }
  EXPECT_EQ(t.GetCount(), 7u);
  EXPECT_TRUE(t.IsValidIndex(6));
  EXPECT_FALSE(t.IsValidIndex(7));

  // Without a current column nothing is inserted.
  t.SetCurrentColumn(9);
  t.Insert(0, "x");
  // The count follows the current column, so it drops to 0 although both real columns keep their
  // seven rows, as the dump shows.
  EXPECT_EQ(t.GetCount(), 0u);
  EXPECT_EQ(Dump(t), "3:[n,b,c,d,e,f,g] 7:[,B,C,D,E,F,]");
}

TEST(SimpleTable, OldBodyFillsTheCurrentColumn) {
  SimpleTable t;
  // The column has to be chosen before loading, because LoadOld puts the rows into whichever one
  // is current at that time.
  t.SetCurrentColumn(4);
  MemoryStream stream;
  const std::string body = OldPairs();
  stream.Open(DataSpan{body.data(), static_cast<uint32_t>(body.size())}, 1);
  ASSERT_TRUE(t.LoadOld(stream));
  EXPECT_EQ(Dump(t), "4:[one,two]");
  EXPECT_EQ(t.GetCurrentColumn(), 4);
}

// Columns of unequal length only come from a file that repeats a column id; edits must stay
// inside every column and what is saved must read back in step.
TEST(SimpleTable, UnequalColumnsStaySafeAndSaveInStep) {
  SimpleTable t;
  ASSERT_TRUE(LoadTable(t, SimpleBody({{3, {"a"}}, {7, {"A"}}, {3, {"b"}}})));
  // Row 2 is the end of column 3, so "c" is appended there. Column 7 has a single row and 2 lies
  // beyond its end, so it gets no filler row.
  t.Insert(2, "c");
  EXPECT_EQ(Dump(t), "3:[a,b,c] 7:[A]");
  t.Remove(1);
  EXPECT_EQ(Dump(t), "3:[a,c] 7:[A]");

  // A marker word follows the table. It can be read back correctly only if the loader consumes
  // exactly the bytes that Save wrote.
  std::string saved = SaveTable(t) + Bytes().U32(0xC0FFEE).data;
  MemoryStream stream;
  stream.Open(DataSpan{saved.data(), static_cast<uint32_t>(saved.size())}, 1);
  SimpleTable copy;
  ASSERT_TRUE(copy.Load(stream));
  // The header has one row count for both columns, so Save writes two rows for each and fills
  // column 7 with an empty one. The reloaded table is even again.
  EXPECT_EQ(Dump(copy), "3:[a,c] 7:[A,]");
  EXPECT_EQ(stream.ReadU32(), 0xC0FFEEu);
}

namespace {
// The column operations behave alike in both table types.
template <class T>
void CheckColumnOperations(const std::string& body) {
  // The body must hold column 7 with "A" and column 3 with "a", both at index 0; the expectations
  // below are fixed to that.
  T t;
  ASSERT_TRUE(LoadTable(t, body));
  EXPECT_EQ(t.GetColumnCount(), 2u);
  EXPECT_EQ(t.GetColumnId(0), 3u);
  EXPECT_EQ(t.GetColumnId(1), 7u);
  EXPECT_EQ(t.GetColumnId(2), 0u);
  // A rename onto an id already in use is refused, since it would merge or lose a column. A rename
  // of a missing column is refused as well.
  EXPECT_FALSE(t.RenameColumn(3, 7));
  EXPECT_FALSE(t.RenameColumn(9, 1));
  EXPECT_TRUE(t.RenameColumn(7, 1));
  // Column order follows the ids, so the renamed column moves from second place to first. That
  // also makes it the source when AddColumn is given one that does not exist.
  EXPECT_EQ(t.GetColumnId(0), 1u);
  EXPECT_EQ(Get(t, 0, 1), "A");
  EXPECT_FALSE(t.HasColumn(7));

  EXPECT_FALSE(t.AddColumn(3, 1));
  // The second argument is the column to copy from, so 5 starts with the texts of column 3.
  EXPECT_TRUE(t.AddColumn(5, 3));
  EXPECT_EQ(Get(t, 0, 5), "a");
  EXPECT_TRUE(t.AddColumn(6, 42));  // no such source: a copy of the first column
  EXPECT_EQ(Get(t, 0, 6), "A");
  EXPECT_EQ(t.GetColumnCount(), 4u);
  t.RemoveColumn(5);
  t.RemoveColumn(99);
  EXPECT_FALSE(t.HasColumn(5));
  EXPECT_TRUE(t.HasColumn(6));
  EXPECT_EQ(t.GetColumnCount(), 3u);
  // The edits of one column's copy do not reach the original.
  t.Set(0, "changed", 6);
  EXPECT_EQ(Get(t, 0, 1), "A");
}
}  // namespace

TEST(TableColumns, RenameAddRemoveInBothTypes) {
  {
    SCOPED_TRACE("SimpleTable");
    CheckColumnOperations<SimpleTable>(SimpleBody({{7, {"A"}}, {3, {"a"}}}));
  }
  {
    SCOPED_TRACE("KeyTable");
    // The key is "0" because index 0 of a key table looks up the decimal key "0".
    CheckColumnOperations<KeyTable>(KeyBody({{7, {{"0", "A"}}}, {3, {{"0", "a"}}}}));
  }
}

TEST(TableColumns, AddingTheFirstColumn) {
  SimpleTable s;
  // With no columns at all there is nothing to copy, and the missing source 1 does not make the
  // call fail.
  EXPECT_TRUE(s.AddColumn(4, 1));
  EXPECT_EQ(s.GetColumnCount(), 1u);
  s.SetCurrentColumn(4);
  // Row 0 equals the row count of the empty column, so this Set appends, and column 0 reaches
  // column 4 because that was just made current.
  s.Set(0, "x", 0);
  EXPECT_EQ(Dump(s), "4:[x]");

  // A key table's first column gets one unnamed field, so values can be stored in it.
  KeyTable k;
  EXPECT_TRUE(k.AddColumn(4, 1));
  // The unnamed field does not count as a key.
  EXPECT_EQ(k.GetCount(), 0u);
  k.SetByKey("k", "v", 4);
  EXPECT_EQ(GetByKey(k, "k", 4), "v");
}

TEST(KeyTable, IndexOperationsUseTheDecimalKey) {
  KeyTable k;
  ASSERT_TRUE(LoadTable(k, KeyBody({{1, {{"12", "twelve"}}}})));
  EXPECT_EQ(Get(k, 12), "twelve");
  EXPECT_TRUE(k.IsValidIndex(12));
  EXPECT_FALSE(k.IsValidIndex(1));
  // The index is above 2147483647. Formatted as a signed number it would become the key
  // "-294967296" and the lookup by "4000000000" would miss it.
  k.Set(4000000000u, "big", 0);
  EXPECT_TRUE(k.HasKey("4000000000"));
  // Insert moves nothing in a key table; it stores the text under the key "5". The entries for 12
  // and 4000000000 keep their numbers.
  k.Insert(5, "five");
  EXPECT_EQ(GetByKey(k, "5"), "five");
  k.Set(12, "zwoelf", 1);
  EXPECT_EQ(Get(k, 12), "zwoelf");
  k.Remove(12);
  EXPECT_FALSE(k.HasKey("12"));
  EXPECT_EQ(Get(k, 4000000000u), "big");
  EXPECT_EQ(k.GetCount(), 2u);
}

TEST(KeyTable, RemovingAKeyKeepsTheOthersOnTheirEntries) {
  KeyTable k;
  ASSERT_TRUE(LoadTable(k, KeyBody({{1, {{"1", "one"}, {"2", "two"}, {"3", "three"}}},
                                    {2, {{"1", "eins"}, {"2", "zwei"}, {"3", "drei"}}}})));
  // The middle key goes first, since that is where a wrongly shifted entry would show: "3" would
  // read the text of another key.
  k.RemoveKey("2");
  k.RemoveKey("missing");
  EXPECT_EQ(k.GetCount(), 2u);
  EXPECT_FALSE(k.HasKey("2"));
  EXPECT_EQ(GetByKey(k, "1"), "one");
  EXPECT_EQ(GetByKey(k, "3"), "three");
  EXPECT_EQ(GetByKey(k, "3", 2), "drei");
  // A key added after the removal takes a fresh entry and leaves "3" alone.
  k.SetByKey("4", "four", 1);
  EXPECT_EQ(GetByKey(k, "4"), "four");
  // The new key was set through column 1 only, so column 2 answers with an empty text and not with
  // the removed "zwei".
  EXPECT_EQ(GetByKey(k, "4", 2), "");
  EXPECT_EQ(GetByKey(k, "3"), "three");
  k.RemoveKey("1");
  EXPECT_EQ(GetByKey(k, "3", 2), "drei");
  EXPECT_EQ(GetByKey(k, "4"), "four");
}

// A new key gets an entry in every column: keys made through different columns must not
// share an index, or one would read (and overwrite) the other's text.
TEST(KeyTable, NewKeysStayAlignedAcrossColumns) {
  KeyTable k;
  ASSERT_TRUE(k.AddColumn(1, 0));
  ASSERT_TRUE(k.AddColumn(2, 0));
  // The two keys are first set through different columns. If each column counted its entries on
  // its own, both keys would get the same index, and "b" in column 1 would read "A1".
  k.SetByKey("a", "A1", 1);
  k.SetByKey("b", "B2", 2);
  EXPECT_EQ(GetByKey(k, "a", 1), "A1");
  EXPECT_EQ(GetByKey(k, "a", 2), "");
  EXPECT_EQ(GetByKey(k, "b", 1), "");
  EXPECT_EQ(GetByKey(k, "b", 2), "B2");
  k.SetByKey("a", "A2", 2);
  k.SetByKey("b", "B1", 1);
  EXPECT_EQ(GetByKey(k, "a", 2), "A2");
  EXPECT_EQ(GetByKey(k, "b", 1), "B1");
  EXPECT_EQ(GetByKey(k, "b", 2), "B2");

  // A column made by setting into it answers for every key.
  k.SetByKey("a", "A5", 5);
  EXPECT_TRUE(k.HasColumn(5));
  EXPECT_EQ(GetByKey(k, "a", 5), "A5");
  // The new column holds an empty entry for "b", so the later Set has a place to write to without
  // disturbing "a".
  EXPECT_EQ(GetByKey(k, "b", 5), "");
  k.SetByKey("b", "B5", 5);
  EXPECT_EQ(GetByKey(k, "b", 5), "B5");
  EXPECT_EQ(GetByKey(k, "a", 1), "A1");
}

TEST(TableSave, BodiesMatchWhatDbtoolWrote) {
  Database db;
  ASSERT_TRUE(LoadFile(db, ToolFile()));
  const std::string file = ToolFile();
  for (const char* name : {"TextTable", "Credits", "Nothing"}) {
    SCOPED_TRACE(name);
    Table* t = db.GetTable(name);
    ASSERT_NE(t, nullptr);
    // Rebuilds the complete entry with type word, name and body, so a match covers the framing as
    // well. It is searched for anywhere in the file because a table does not know its position
    // there.
    const std::string entry = Entry(static_cast<uint32_t>(t->GetType()), name, SaveTable(*t));
    EXPECT_NE(file.find(entry), std::string::npos);
  }
}

TEST(TableSave, KeyBodyListsKeysInByteOrderInEveryColumn) {
  KeyTable k;
  // Column 2 is added before column 1, yet the saved body must list 1 first.
  ASSERT_TRUE(k.AddColumn(2, 0));
  ASSERT_TRUE(k.AddColumn(1, 0));
  k.SetByKey("b", "B1", 1);
  // Byte order means unsigned bytes: 0xE4 sorts after "b". Compared as signed characters it would
  // be negative and come first.
  k.SetByKey("\xE4", "AE1", 1);
  k.SetByKey("a", "A2", 2);
  // Each key was set in one column only, and the other column must still list it with an empty
  // text, because both columns share one key count.
  const std::string expected = KeyBody({{1, {{"a", ""}, {"b", "B1"}, {"\xE4", "AE1"}}},
                                        {2, {{"a", "A2"}, {"b", ""}, {"\xE4", ""}}}});
  EXPECT_EQ(SaveTable(k), expected);

  KeyTable copy;
  ASSERT_TRUE(LoadTable(copy, expected));
  EXPECT_EQ(GetByKey(copy, "\xE4", 1), "AE1");
  EXPECT_EQ(GetByKey(copy, "a", 2), "A2");
  EXPECT_EQ(SaveTable(copy), expected);

  SimpleTable empty;
  // A table without columns still saves its three header words: the tag, then zero columns and
  // zero rows.
  EXPECT_EQ(SaveTable(empty), SimpleBody({}));
}
