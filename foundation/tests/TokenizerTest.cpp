// The console's line tokenizer: token rules, symbols and the log lines of a broken constant.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Tokenizer.h"
#include "testsupport/LogCapture.h"

using Zor::CToken;
using Zor::CTokenizer;

namespace {

struct Expected {
  int type;
  std::string text;
};

void ExpectTokens(const Zor::tTokenList& tokens, const std::vector<Expected>& expected,
                  const std::string& input) {
  ASSERT_EQ(tokens.size(), expected.size()) << "input: " << input;
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(tokens[i].Type, expected[i].type) << "input: " << input << " token " << i;
    EXPECT_EQ(tokens[i].Text, expected[i].text) << "input: " << input << " token " << i;
  }
}

CTokenizer MakeConsoleTokenizer() {
  CTokenizer tokenizer(true);
  tokenizer.InitDefaultSymbols();
  return tokenizer;
}

}  // namespace

TEST(Tokenizer, TokenRulesTable) {
  CTokenizer tokenizer = MakeConsoleTokenizer();
  struct Case {
    std::string input;
    std::vector<Expected> tokens;
  };
  const std::vector<Case> cases = {
      {"set x 12", {{1, "set"}, {1, "x"}, {2, "12"}}},
      {".5", {{15, "."}, {2, "5"}}},
      {"1.2.3", {{3, "1.2.3"}}},
      {"-7", {{17, "-"}, {2, "7"}}},
      {"a//b", {{1, "a"}, {7, "//b"}}},
      {"a//b\r\nc", {{1, "a"}, {7, "//b"}, {6, "\n"}, {1, "c"}}},
      {"a/*b*/c", {{1, "a"}, {7, "/*b*/"}, {1, "c"}}},
      {"/*open", {{7, "/*open*/"}}},
      {"/*/", {{7, "/*/*/"}}},
      {"x\r\n", {{1, "x"}, {6, "\n"}}},
      {"x\ny", {{1, "x"}, {6, "\n"}, {1, "y"}}},
      {"@", {{5, "@"}}},
      {"a\rb", {{1, "a"}, {5, "\r"}, {1, "b"}}},
      {"\t  a\t", {{1, "a"}}},
      {"_a9b", {{1, "_a9b"}}},
      {"9ab", {{2, "9"}, {1, "ab"}}},
      {"f(x,y)=1;", {{1, "f"}, {8, "("}, {1, "x"}, {19, ","}, {1, "y"}, {9, ")"}, {24, "="},
                     {2, "1"}, {18, ";"}}},
      {"[]{}:+*/|#<>!", {{10, "["}, {11, "]"}, {12, "{"}, {13, "}"}, {14, ":"}, {16, "+"},
                         {20, "*"}, {21, "/"}, {22, "|"}, {23, "#"}, {25, "<"}, {26, ">"},
                         {27, "!"}}},
      {"\"open", {{4, "open"}}},
      {"\"a b\" c", {{4, "a b"}, {1, "c"}}},
      {"\"\"", {{4, ""}}},
      // The German letters of ISO-8859-1 are identifier characters; other high bytes are not.
      {"gr\xFC\xDF", {{1, "gr\xFC\xDF"}}},
      {"\xC4\xD6\xDC\xE4\xF6", {{1, "\xC4\xD6\xDC\xE4\xF6"}}},
      {"a\xE9", {{1, "a"}, {5, "\xE9"}}},
      {"\xFF", {{5, "\xFF"}}},
      {"", {}},
  };
  for (const Case& c : cases) ExpectTokens(tokenizer.Tokenize(c.input), c.tokens, c.input);
}

TEST(Tokenizer, NumberValues) {
  CTokenizer tokenizer = MakeConsoleTokenizer();
  auto tokens = tokenizer.Tokenize("3.75 12 1.2.3 007 99999999999");
  ASSERT_EQ(tokens.size(), 5u);
  EXPECT_EQ(tokens[0].Type, CToken::Real);
  EXPECT_FLOAT_EQ(tokens[0].GetFloat(), 3.75f);
  EXPECT_EQ(tokens[1].GetInt(), 12);
  EXPECT_FLOAT_EQ(tokens[2].GetFloat(), 1.2f);
  EXPECT_EQ(tokens[3].Type, CToken::Integer);
  EXPECT_EQ(tokens[3].GetInt(), 7);
  EXPECT_EQ(tokens[3].Text, "007");
  // Too large for 32 bits: saturates instead of wrapping.
  EXPECT_EQ(tokens[4].GetInt(), 2147483647);
}

TEST(Tokenizer, CopyCarriesTheValueOnlyForNumbers) {
  CToken number(CToken::Integer, "5");
  number.Value.Int = 5;
  CToken copy(number);
  EXPECT_EQ(copy.GetInt(), 5);

  CToken odd(CToken::Identifier, "x");
  odd.Value.Int = 42;
  CToken oddCopy(odd);
  EXPECT_EQ(oddCopy.GetInt(), 0);
  number = odd;
  EXPECT_EQ(number.Type, CToken::Identifier);
  EXPECT_EQ(number.GetInt(), 0);

  CToken real(CToken::Real, "1.5");
  real.Value.Real = 1.5f;
  oddCopy = real;
  EXPECT_FLOAT_EQ(oddCopy.GetFloat(), 1.5f);
}

TEST(Tokenizer, StringEscapes) {
  CTokenizer on(true);
  auto tokens = on.Tokenize("\"a\\nb\\\"c\\\\d\\te\\rf\\qg\"");
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_EQ(tokens[0].Type, CToken::String);
  EXPECT_EQ(tokens[0].Text, "a\nb\"c\\d\te\rfqg");

  // An escaped line break is part of the constant, not an error.
  tokens = on.Tokenize("\"a\\\nb\"");
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_EQ(tokens[0].Text, "a\nb");

  tokens = on.Tokenize("\"ends\\");
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_EQ(tokens[0].Type, CToken::String);
  EXPECT_EQ(tokens[0].Text, "ends");

  CTokenizer off(false);
  tokens = off.Tokenize("\"a\\nb\"");
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_EQ(tokens[0].Text, "a\\nb");
  // Without escapes a backslash cannot hide the closing quote.
  tokens = off.Tokenize("\"a\\\"b");
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_EQ(tokens[0].Text, "a\\");
  EXPECT_EQ(tokens[1].Text, "b");
}

TEST(Tokenizer, LineBreakInsideConstantIsAnErrorWithTwoLogLines) {
  TestSupport::LogCapture capture;
  CTokenizer tokenizer = MakeConsoleTokenizer();
  auto tokens = tokenizer.Tokenize("say \"hello\nx");
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens[0].Type, CToken::Identifier);
  EXPECT_EQ(tokens[1].Type, CToken::Error);
  EXPECT_EQ(tokens[1].Text, "hello");
  // The line feed went with the error token, so no line break follows.
  EXPECT_EQ(tokens[2].Type, CToken::Identifier);
  EXPECT_EQ(tokens[2].Text, "x");
  ASSERT_EQ(capture.Lines().size(), 2u);
  EXPECT_EQ(capture.Lines()[0], "Tokenizer: Fehler! Zeilenumbruch innerhalb einer Konstanten!\n");
  EXPECT_EQ(capture.Lines()[1], "\"hello\"...\n");

  capture.Clear();
  tokens = tokenizer.Tokenize("\"ab\r\n");
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_EQ(tokens[0].Type, CToken::Error);
  EXPECT_EQ(tokens[0].Text, "ab");
  EXPECT_EQ(tokens[1].Type, CToken::LineBreak);  // the LF after the consumed CR
  EXPECT_EQ(tokens[1].Text, "\n");
  EXPECT_EQ(capture.Lines().size(), 2u);
}

TEST(Tokenizer, RemoveLineBreaksAndComments) {
  CTokenizer tokenizer = MakeConsoleTokenizer();
  auto tokens = tokenizer.Tokenize("a // one\r\nb /* two */ c\n");
  ASSERT_EQ(tokens.size(), 7u);
  tokenizer.RemoveLineBreaks(tokens);
  ExpectTokens(tokens, {{1, "a"}, {7, "// one"}, {1, "b"}, {7, "/* two */"}, {1, "c"}}, "");
  tokenizer.RemoveComments(tokens);
  ExpectTokens(tokens, {{1, "a"}, {1, "b"}, {1, "c"}}, "");
}

TEST(Tokenizer, SymbolRegistration) {
  CTokenizer tokenizer = MakeConsoleTokenizer();
  ASSERT_EQ(tokenizer.GetSymbols().size(), 20u);
  const int set = tokenizer.AddSymbol(CTokenizer::CSymbol("set"));
  EXPECT_EQ(set, 28);
  EXPECT_EQ(tokenizer.AddSymbol(CTokenizer::CSymbol("set")), 28);
  EXPECT_EQ(tokenizer.GetSymbols().at("set").RefCount, 2);
  EXPECT_EQ(tokenizer.AddSymbol(CTokenizer::CSymbol("quit")), 29);

  // A registered word turns its identifier into the symbol's id; other words stay.
  ExpectTokens(tokenizer.Tokenize("set x 12"), {{28, "set"}, {1, "x"}, {2, "12"}}, "set x 12");
  ExpectTokens(tokenizer.Tokenize("Set settle"), {{1, "Set"}, {1, "settle"}}, "case");

  // A known text keeps its id even when asked for another one.
  EXPECT_EQ(tokenizer.AddSymbolWithId(99, CTokenizer::CSymbol("(")), 8);
  EXPECT_EQ(tokenizer.GetSymbols().at("(").RefCount, 2);
  EXPECT_EQ(tokenizer.AddSymbolWithId(50, CTokenizer::CSymbol("::")), 50);
  EXPECT_EQ(tokenizer.AddSymbol(CTokenizer::CSymbol("help")), 51);
}

TEST(Tokenizer, InitDefaultSymbolsOnlyOnAnEmptyTokenizer) {
  CTokenizer tokenizer;
  tokenizer.AddSymbol(CTokenizer::CSymbol("go"));
  tokenizer.InitDefaultSymbols();
  EXPECT_EQ(tokenizer.GetSymbols().size(), 1u);
  ExpectTokens(tokenizer.Tokenize("("), {{5, "("}}, "(");

  CTokenizer fresh;
  fresh.InitDefaultSymbols();
  const char* const order = "()[]{}:.+-;,*/|#=<>!";
  for (int k = 0; k < 20; ++k)
    EXPECT_EQ(fresh.GetSymbols().at(std::string(1, order[k])).Id, 8 + k) << order[k];
}

// Ids 1 to 7 are token types, so a symbol registered first must not take one of them.
TEST(Tokenizer, FirstSymbolOnAnEmptyTokenizerGetsId8) {
  CTokenizer tokenizer;
  EXPECT_EQ(tokenizer.AddSymbol(CTokenizer::CSymbol("set")), 8);
  EXPECT_EQ(tokenizer.AddSymbol(CTokenizer::CSymbol("get")), 9);
  ExpectTokens(tokenizer.Tokenize("set get"), {{8, "set"}, {9, "get"}}, "set get");

  CTokenizer low;
  low.AddSymbolWithId(3, CTokenizer::CSymbol("~"));
  EXPECT_EQ(low.AddSymbol(CTokenizer::CSymbol("^")), 8);
}

TEST(Tokenizer, SymbolsAreTriedInByteOrder) {
  CTokenizer tokenizer = MakeConsoleTokenizer();
  const int le = tokenizer.AddSymbol(CTokenizer::CSymbol("<="));
  const int arrow = tokenizer.AddSymbol(CTokenizer::CSymbol("->"));
  // "<" sorts before "<=", so the shorter symbol always wins.
  ExpectTokens(tokenizer.Tokenize("<="), {{25, "<"}, {24, "="}}, "<=");
  // "-" sorts before "->" as well.
  ExpectTokens(tokenizer.Tokenize("->"), {{17, "-"}, {26, ">"}}, "->");
  EXPECT_NE(le, arrow);

  CTokenizer bare;
  bare.AddSymbol(CTokenizer::CSymbol("=="));
  bare.AddSymbol(CTokenizer::CSymbol("=>"));
  ExpectTokens(bare.Tokenize("=>=="), {{9, "=>"}, {8, "=="}}, "=>==");
  ExpectTokens(bare.Tokenize("="), {{5, "="}}, "=");
}

TEST(Tokenizer, EmptySymbolDoesNotStallTheScan) {
  CTokenizer tokenizer;
  tokenizer.AddSymbol(CTokenizer::CSymbol(""));
  ExpectTokens(tokenizer.Tokenize("@"), {{5, "@"}}, "@");
}

TEST(Tokenizer, ByteSweepNeverStalls) {
  CTokenizer tokenizer = MakeConsoleTokenizer();
  tokenizer.AddSymbol(CTokenizer::CSymbol("set"));
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  for (int b = 0; b < 256; ++b) {
    std::string one(1, static_cast<char>(b));
    auto tokens = tokenizer.Tokenize(one);
    EXPECT_LE(tokens.size(), 1u);
  }
  auto tokens = tokenizer.Tokenize(all + all);
  size_t bytes = 0;
  for (const CToken& t : tokens) bytes += t.Text.size();
  EXPECT_LE(bytes, all.size() * 2 + 2);
  EXPECT_FALSE(tokens.empty());
}
