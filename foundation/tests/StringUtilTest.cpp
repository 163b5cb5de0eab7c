// Number conversions, UTF-8/UTF-16 conversion, search, replace and substring helpers.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/StringUtil.h"
#include "testsupport/LogCapture.h"

namespace {

std::wstring W(std::initializer_list<uint16_t> units) {
  std::wstring out;
  for (uint16_t u : units) out += static_cast<wchar_t>(u);
  return out;
}

std::string Units(const std::wstring& text) {
  std::string out;
  char buf[8];
  for (wchar_t c : text) {
    std::snprintf(buf, sizeof buf, "%04X ", static_cast<unsigned>(static_cast<uint16_t>(c)));
    out += buf;
  }
  return out;
}

}  // namespace

TEST(Int64ToString, Table) {
  const struct {
    int64_t value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {-7, "-7"},
      {42, "42"},
      {1000000, "1000000"},
      {INT64_MAX, "9223372036854775807"},
      {INT64_MIN, "-9223372036854775808"},
  };
  for (const auto& c : cases) EXPECT_EQ(Int64ToString(c.value), c.text) << c.value;
}

TEST(Int64ToHex, Table) {
  const struct {
    uint64_t value;
    uint32_t minimum;
    const char* text;
  } cases[] = {
      {10, 0, "A"},
      {10, 1, "0A"},
      {10, 4, "000A"},
      {255, 0, "FF"},
      {256, 0, "100"},
      {256, 1, "0100"},  // whole bytes stay when a minimum is asked for
      {0x0F00, 0, "F00"},
      {0, 0, "0"},
      {0, 1, "00"},
      {0xABCDEF, 8, "00ABCDEF"},
      {0x1234, 2, "1234"},
      {UINT64_MAX, 0, "FFFFFFFFFFFFFFFF"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Int64ToHex(c.value, c.minimum), c.text) << c.value << " min " << c.minimum;
}

TEST(StringToInt, Table) {
  const struct {
    const char* text;
    int64_t value;
  } cases[] = {
      {"0x1F", 31},
      {"#ff", 255},
      {"#FF", 255},
      {"  42", 42},
      {"-42", -42},
      {" -42", 0},   // '-' only at position 0
      {"12ab", 12},
      {"0X10", 0},   // upper-case X is no prefix
      {"", 0},
      {"abc", 0},
      {"0x", 0},
      {"#", 0},
      {"# 1f", 31},  // blanks after the prefix are skipped
      {"0x 1f", 31},
      {"- 5", 0},
      {"+5", 0},
      {"42 ", 42},
      {"-0x10", 0},
      {"0xffffffffffffffff", -1},
      {"0x1ffffffffffffffff", -1},  // the top digit falls off
      {"9223372036854775807", INT64_MAX},
      {"#12g4", 0x12},
  };
  for (const auto& c : cases) EXPECT_EQ(StringToInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(StringToIntBase, Table) {
  const struct {
    const char* text;
    int base;
    int64_t value;
  } cases[] = {
      {"5-3", 10, 53},   // a later '-' is skipped
      {"1-2-3", 10, 123},
      {"abc", 10, 0},
      {"ab", 16, 171},
      {"FF", 16, 255},
      {"0x1F", 10, 31},  // the prefixes win over the base
      {"#ff", 10, 255},
      {"-12", 10, -12},
      {" -12", 10, 12},  // '-' past position 0 does not negate
      {" 7", 16, 7},
      {"g1", 16, 0},
      {"-ff", 16, 0},
      {"12x5", 10, 12},
      {"", 10, 0},
      {"255", 0, 255},   // any base but 16 is decimal
  };
  for (const auto& c : cases)
    EXPECT_EQ(StringToIntBase(c.text, c.base), c.value) << '"' << c.text << "\" base " << c.base;
}

TEST(StringToDouble, Table) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"3.25", 3.25},
      {"-0.5", -0.5},
      {"1 000", 1000.0},
      {".5", 0.5},
      {"--4", 4.0},  // every '-' flips the sign
      {"4-", -4.0},
      {"12abc", 12.0},
      {"", 0.0},
      {"2.5e2", 250.0},
      {"1E3", 1000.0},
      {"1e-3", 0.001},  // a sign right after the 'e' belongs to the exponent
      {"1.5e+2", 150.0},
      {"-2e1", -20.0},
      {"1e400", HUGE_VAL},
      {"0e400", 0.0},  // no 0 * infinity
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(StringToDouble(c.text), c.value) << c.text;
}

TEST(Utf8ToUtf16, Table) {
  const struct {
    const char* bytes;
    std::wstring units;
  } cases[] = {
      {"A", W({0x41})},
      {"\xC3\xA4", W({0xE4})},
      {"\xE2\x82\xAC", W({0x20AC})},
      {"\xF0\x9F\x98\x80", W({0xD83D, 0xDE00})},
      {"\xF4\x8F\xBF\xBF", W({0xDBFF, 0xDFFF})},
      {"\xE0\xA0\x80", W({0x800})},
      {"\xED\xA0\x80", W({})},          // an encoded surrogate is dropped
      {"\xF4\x90\x80\x80", W({})},      // above U+10FFFF: dropped
      {"\xE2\x82", W({0x82})},          // a cut sequence keeps its partial value
      {"a\x80", W({0x1840})},           // a continuation extends the previous byte
      {"x\xC3\xA4y", W({0x78, 0xE4, 0x79})},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Units(Utf8ToUtf16(c.bytes)), Units(c.units)) << Units(Utf8ToUtf16(c.bytes));
}

// Overlong and cut forms must not reach a wide file name as NUL, '.', '/' or '\'.
TEST(Utf8ToUtf16, MalformedFormsBecomeReplacementCharacters) {
  const struct {
    std::string bytes;
    std::wstring units;
  } cases[] = {
      {std::string("\xC0\x80", 2), W({0xFFFD})},          // would be NUL
      {"\xC0\xAE", W({0xFFFD})},                          // would be '.'
      {"\xC0\xAF", W({0xFFFD})},                          // would be '/'
      {"\xC1\x9C", W({0xFFFD})},                          // would be '\'
      {"\xE0\x80\xAE", W({0xFFFD})},
      {"\xE0\x9F\xBF", W({0xFFFD})},                      // 3-byte form of U+07FF
      {"\xF0\x80\x80\xAF", W({0xFFFD})},
      {"\xF0\x8F\xBF\xBF", W({0xFFFD})},                  // 4-byte form of U+FFFF
      {"\xE0", W({0xFFFD})},                              // cut: would be NUL
      {"\xF0\xAF", W({0xFFFD})},                          // cut: would be '/'
      {"\x80", W({0xFFFD})},
      {std::string("\x01\x9C", 2), W({0xFFFD})},          // 0x01 + continuation = '\'
      {"a\xC3", W({0x61, 0xFFFD})},
      {"..\xC0\xAF..", W({0x2E, 0x2E, 0xFFFD, 0x2E, 0x2E})},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Units(Utf8ToUtf16(c.bytes)), Units(c.units)) << Units(Utf8ToUtf16(c.bytes));
}

// Every one-, two- and three-byte text made only of bytes >= 0x80 decodes to no unit below
// 0x80 at all.
TEST(Utf8ToUtf16, HighBytesNeverDecodeToAscii) {
  const unsigned char probes[] = {0x80, 0x81, 0x9C, 0xAE, 0xAF, 0xBF, 0xC0, 0xC1, 0xC2,
                                  0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF7, 0xF8, 0xFF};
  int checked = 0;
  for (unsigned a : probes)
    for (unsigned b : probes)
      for (unsigned c : probes)
        for (int length = 1; length <= 3; ++length) {
          std::string text;
          text += static_cast<char>(a);
          if (length > 1) text += static_cast<char>(b);
          if (length > 2) text += static_cast<char>(c);
          for (wchar_t unit : Utf8ToUtf16(text)) {
            ASSERT_GE(static_cast<unsigned>(unit), 0x80u) << a << ' ' << b << ' ' << c;
            ++checked;
          }
        }
  EXPECT_GT(checked, 0);
  // Every byte pair of a lead or stray byte and a continuation, too.
  for (unsigned a = 0; a < 256; ++a)
    for (unsigned b = 0x80; b < 0xC0; ++b) {
      std::string text{static_cast<char>(a), static_cast<char>(b)};
      for (wchar_t unit : Utf8ToUtf16(text))
        ASSERT_GE(static_cast<unsigned>(unit), 0x80u) << a << ' ' << b;
    }
}

TEST(Utf16ToUtf8, Table) {
  const struct {
    std::wstring units;
    const char* bytes;
  } cases[] = {
      {W({0x41}), "A"},
      {W({0x7F}), "\x7F"},
      {W({0x80}), "\xC2\x80"},
      {W({0x7FF}), "\xDF\xBF"},
      {W({0x800}), "\xE0\xA0\x80"},
      {W({0xFFFF}), "\xEF\xBF\xBF"},
      {W({0xD83D, 0xDE00}), "\xF0\x9F\x98\x80"},
      {W({0xDBFF, 0xDFFF}), "\xF4\x8F\xBF\xBF"},
      {W({0xD800, 0x41}), "A"},  // a high surrogate without its partner is dropped
      {W({0xD800}), ""},
      {W({0xDC00, 0x42}), "B"},  // so is a lone low surrogate
  };
  for (const auto& c : cases) EXPECT_EQ(Utf16ToUtf8(c.units), c.bytes) << Units(c.units);
}

TEST(UtfConversion, RoundTripsAndAgreesWithWin32) {
  const char* samples[] = {"", "plain.txt", "data/level1.dat", "M\xC3\xBCller \xE2\x82\xAC",
                           "\xF0\x9F\x98\x80 smile", "\xE4\xB8\xAD\xE6\x96\x87\\x"};
  TestSupport::LogCapture capture;
  for (const char* s : samples) {
    std::wstring wide = Utf8ToUtf16(s);
    EXPECT_EQ(Utf16ToUtf8(wide), s);
    EXPECT_EQ(Units(Utf8ToUtf16Win(s)), Units(wide)) << s;
    EXPECT_EQ(Utf16ToUtf8Win(wide), s);
  }
  EXPECT_TRUE(capture.Lines().empty());  // success and empty input log nothing
}

TEST(ReplaceAll, Table) {
  const struct {
    const char* text;
    const char* from;
    const char* to;
    const char* result;
  } cases[] = {
      {"aXbXc", "X", "--", "a--b--c"},
      {"aaa", "aa", "b", "ba"},    // no overlapping matches
      {"abc", "b", "bb", "abbc"},  // inserted text is not scanned again
      {"abc", "z", "y", "abc"},
      {"", "a", "b", ""},
      {"abc", "", "x", "abc"},     // an empty pattern replaces nothing
      {"a\\.\\b", "\\.\\", "\\", "a\\b"},
      {"XX", "X", "", ""},
      {"aAa", "a", "b", "bAb"},    // case-sensitive
  };
  for (const auto& c : cases) EXPECT_EQ(ReplaceAll(c.text, c.from, c.to), c.result) << c.text;
}

TEST(FindNoCase, Table) {
  const struct {
    const char* text;
    const char* pattern;
    uint32_t start;
    int position;
  } cases[] = {
      {"Hello World", "WORLD", 0, 6},
      {"abcabc", "BC", 2, 4},
      {"abc", "abcd", 0, -1},
      {"abc", "c", 3, -1},
      {"abc", "C", 2, 2},
      {"abc", "a", 100, -1},
      {"a&AMP;b", "&amp;", 0, 1},
      {"abc", "", 0, -1},
      {"[\x7B", "{", 0, 1},  // only letters fold: '[' is not '{'
  };
  for (const auto& c : cases)
    EXPECT_EQ(FindNoCase(c.text, c.pattern, c.start), c.position) << c.text << " / " << c.pattern;
}

TEST(ReplaceAllNoCase, Table) {
  EXPECT_EQ(ReplaceAllNoCase("x &AMP; y &amp; z", "&amp;", "&"), "x & y & z");
  EXPECT_EQ(ReplaceAllNoCase("AAA", "a", "b"), "bbb");
  EXPECT_EQ(ReplaceAllNoCase("&LT;&lt;", "&lt;", "<"), "<<");
  EXPECT_EQ(ReplaceAllNoCase("abc", "", "x"), "abc");
  EXPECT_EQ(ReplaceAllNoCase("aAaA", "aa", "a"), "aa");
}

TEST(SubStr, ReturnsThePartAndLogsEachBadArgument) {
  const std::string offsetLine = "SubStr Offset zu gross!\n";
  const std::string lengthLine = "L\xE4nge zu gross\n";
  const std::string pastLine = "L\xE4nge \xFC" "ber den Originalstring raus!\n";
  const struct {
    const char* text;
    uint32_t offset;
    uint32_t length;
    const char* result;
    std::vector<std::string> lines;
  } cases[] = {
      {"abcdef", 2, 3, "cde", {}},
      {"abcdef", 0, 6, "abcdef", {}},
      {"abc", 3, 1, "", {offsetLine, pastLine}},
      {"abc", 3, 0, "", {offsetLine}},
      {"abc", 1, 5, "bc", {pastLine}},
      {"abc", 1, 1000000, "bc", {lengthLine, pastLine}},
      {"abc", 0xFFFFFFFFu, 2, "", {offsetLine, pastLine}},  // no 32-bit wrap
      {"", 0, 0, "", {offsetLine}},
  };
  for (const auto& c : cases) {
    TestSupport::LogCapture capture;
    EXPECT_EQ(SubStr(c.text, c.offset, c.length), c.result) << c.text << ' ' << c.offset;
    EXPECT_EQ(capture.Lines(), c.lines) << c.text << ' ' << c.offset << ' ' << c.length;
  }
}

TEST(SubStr, TailForm) {
  TestSupport::LogCapture capture;
  EXPECT_EQ(SubStr("abc", 1), "bc");
  EXPECT_TRUE(capture.Lines().empty());
  EXPECT_EQ(SubStr("abc", 3), "");
  EXPECT_EQ(SubStr("", 0), "");
  ASSERT_EQ(capture.Lines().size(), 2u);
  EXPECT_EQ(capture.Lines()[0], "SubStr Offset zu gross!\n");
}

TEST(TrimRight, Table) {
  EXPECT_EQ(TrimRight("abc  ", ' '), "abc");
  EXPECT_EQ(TrimRight("    ", ' '), "");
  EXPECT_EQ(TrimRight("abc", ' '), "abc");
  EXPECT_EQ(TrimRight("", 'x'), "");
  EXPECT_EQ(TrimRight(" a b ", ' '), " a b");

  EXPECT_EQ(TrimRight("line\r\n\r\n", std::string("\r\n")), "line");
  EXPECT_EQ(TrimRight("a\r\n\n", std::string("\r\n")), "a\r\n\n");
  EXPECT_EQ(TrimRight("abab", std::string("ab")), "");
  EXPECT_EQ(TrimRight("aab", std::string("ab")), "a");
  EXPECT_EQ(TrimRight("x", std::string("")), "x");
  EXPECT_EQ(TrimRight("b", std::string("ab")), "b");
}
