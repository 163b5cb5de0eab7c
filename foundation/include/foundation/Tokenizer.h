// The line tokenizer of the console: tokens, registered symbols and the splitting rules.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Zor {

class CToken {
 public:
  // Fixed token types; any larger value is the id of the registered symbol matched.
  enum {
    None = 0,
    Identifier = 1,
    Integer = 2,
    Real = 3,
    String = 4,
    Error = 5,
    LineBreak = 6,
    Comment = 7,
  };

  CToken() = default;
  CToken(int type, const std::string& text) : Type(type), Text(text) {}
  // The value travels only with the two number types; every other copy reads 0.
  CToken(const CToken& other);
  CToken& operator=(const CToken& other);
  virtual ~CToken() = default;

  int GetInt() const { return Value.Int; }
  float GetFloat() const { return Value.Real; }

  int Type = None;
  std::string Text;
  union {
    int32_t Int;
    float Real;
  } Value{0};
};

typedef std::vector<CToken> tTokenList;

class CTokenizer {
 public:
  class CSymbol {
   public:
    explicit CSymbol(const std::string& text) : Text(text) {}
    virtual ~CSymbol() = default;

    std::string Text;
    int Id = 0;
    int RefCount = 0;
  };

  // Keyed by the symbol's text in byte order; the order decides which symbol a prefix hits.
  typedef std::map<std::string, CSymbol> tSymbolSet;

  explicit CTokenizer(bool escapes = false) : escapes_(escapes) {}
  virtual ~CTokenizer() = default;

  // Returns the symbol's id; a known text only gains a reference. New ids follow the highest
  // one registered and never fall below 8, so they cannot be mistaken for a fixed type.
  virtual int AddSymbol(const CSymbol& symbol);
  // Splits one text into tokens in text order; never fails, unfit characters become errors.
  virtual tTokenList Tokenize(const std::string& text);
  virtual void RemoveLineBreaks(tTokenList& tokens);
  virtual void RemoveComments(tTokenList& tokens);
  // As AddSymbol, but a new text takes the given id; a known text keeps the id it has.
  virtual int AddSymbolWithId(const int& id, const CSymbol& symbol);
  // Registers the twenty punctuation symbols (ids 8 to 27), only on a tokenizer without any.
  virtual void InitDefaultSymbols();

  void SetEscapes(bool on) { escapes_ = on; }
  bool GetEscapes() const { return escapes_; }
  const tSymbolSet& GetSymbols() const { return symbols_; }

 private:
  tSymbolSet symbols_;
  bool escapes_;
};

}  // namespace Zor
