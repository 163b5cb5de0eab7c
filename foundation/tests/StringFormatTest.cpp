// The positional "%N:W:P%" formatter and the shared printf buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/StringFormat.h"
#include "foundation/StringUtil.h"

namespace {

StringFormat WithArgs(const char* format, const std::vector<int>& args) {
  StringFormat f(format);
  for (int a : args) f = f.Arg(a);
  return f;
}

}  // namespace

TEST(StringFormat, Grammar) {
  const struct {
    const char* format;
    std::vector<int> args;
    const char* result;
  } cases[] = {
      {"%1%", {42}, "42"},
      {"%1:5%", {42}, "42   "},        // no pad character: left-aligned with blanks
      {"%01:5%", {42}, "00042"},
      {"%1:-1%", {42}, "2"},           // negative width keeps the last characters
      {"%1x%", {255}, "FF"},
      {"%1x:4%", {255}, "00FF"},
      {"%x1:4%", {255}, "00FF"},       // 'x' is never the pad character
      {"%01x:6%", {255}, "0000FF"},
      {"%1x%", {10}, "A"},
      {"%1x:1%", {10}, "0A"},
      {"%1x%", {-1}, "FFFFFFFFFFFFFFFF"},
      {"%2%", {42}, ""},               // missing argument renders nothing
      {"%0%", {42}, ""},
      {"%-1%", {42}, ""},              // a negative number counts as too large
      {"%11%", {42}, ""},
      {"100%%", {}, "100%"},
      {"%%%1%%%", {5}, "%5%"},
      {"%1%%1%", {5}, "55"},
      {"Unit.Zumbel.%1%", {7}, "Unit.Zumbel.7"},
      {"%1% and %2%", {1, 2}, "1 and 2"},
      {"%2%-%1%", {1, 2}, "2-1"},
      {"%01:5%", {-12}, "-0012"},      // zeros go after the sign
      {"% 1:5%", {-12}, "  -12"},
      {"% 1:5%", {42}, "   42"},
      {"%*1:5%", {42}, "***42"},
      {"%a1%", {42}, "42"},            // a pad without width does nothing
      {"%1a%", {42}, "42"},            // later letters are ignored
      {"%1:-3%", {12345}, "345"},
      {"%01:-3%", {12345}, "345"},
      {"%1:-5%", {42}, "42   "},
      {"%1:2%", {12345}, "12345"},     // a positive width never cuts
      {"%1:5-%", {42}, "42   "},       // '-' anywhere in the field
      {"%1:-0%", {42}, "42"},
      {"%1:5:2%", {42}, "42   "},      // the precision has no effect on texts
      {"%1:5:2:9%", {42}, "42   "},
      {"%1", {42}, ""},                // a placeholder left open is dropped
      {"abc%1", {42}, "abc"},
      {"%", {}, ""},
      {"%1:99999999999999999999%", {}, ""},  // huge fields saturate, no overflow
      {"plain text", {1}, "plain text"},
  };
  for (const auto& c : cases) EXPECT_EQ(WithArgs(c.format, c.args).Str(), c.result) << c.format;
}

TEST(StringFormat, ArgumentsAreDecimalTextAndArgReturnsACopy) {
  StringFormat base("[%1%|%2%]");
  StringFormat one = base.Arg(-1);
  StringFormat two = one.Arg(4294967295u);
  EXPECT_EQ(base.Str(), "[|]");
  EXPECT_EQ(one.Str(), "[-1|]");
  EXPECT_EQ(two.Str(), "[-1|4294967295]");  // unsigned values are zero-extended

  std::string out = "stale";
  two.Format(out);
  EXPECT_EQ(out, "[-1|4294967295]");
  EXPECT_EQ(StringFormat("%1x%").Arg(0x80000000u).Str(), "80000000");

  // Pointer-sized values keep all 64 bits and read back through StringToInt.
  int64_t address = 0x7FF612345678;
  std::string text = StringFormat("%1%").Arg(address).Str();
  EXPECT_EQ(text, "140694844102264");
  EXPECT_EQ(StringToInt(text), address);
  EXPECT_EQ(StringFormat("%1%").Arg(INT64_MIN).Str(), "-9223372036854775808");
  EXPECT_EQ(StringFormat("%1%").Arg(UINT64_MAX).Str(), "18446744073709551615");
  EXPECT_EQ(StringFormat("%1%").Arg(reinterpret_cast<intptr_t>(&address)).Str(),
            std::to_string(reinterpret_cast<intptr_t>(&address)));
}

TEST(StaticPrintf, FormatsAndCutsLongOutput) {
  EXPECT_STREQ(StaticPrintf("%d-%s", 5, "ab"), "5-ab");
  std::string longText(5000, 'z');
  const char* cut = StaticPrintf("%s", longText.c_str());
  EXPECT_EQ(std::strlen(cut), 2999u);
  EXPECT_EQ(StaticPrintf("x"), cut);  // one shared buffer
}
