// The line tokenizer of the console.
#include "foundation/Tokenizer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/Log.h"

namespace Zor {

namespace {

// Splits console text into typed tokens, with the help of a reference-counted table of symbols
// whose ids serve as token types. Tokenize takes quoted constants, comments, line breaks, numbers
// and identifiers first and tries the symbols on what is left; an identifier that is itself a
// symbol takes on the symbol's id. The symbols have to be registered before tokenizing, or
// punctuation comes out as Error tokens. Line breaks and comments stay in the list until the two
// Remove passes take them out.
const int kFirstSymbolId = 8;

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Identifiers also take the German letters of ISO-8859-1, as the console's command words
// may use them.
bool IsIdentifierChar(unsigned char c) {
  if (c == '_' || IsDigit(c)) return true;
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  switch (c) {
    case 0xE4: case 0xF6: case 0xFC: case 0xC4: case 0xD6: case 0xDC: case 0xDF:
      return true;
    default:
      return false;
  }
}

}  // namespace

CToken::CToken(const CToken& other) : Type(other.Type), Text(other.Text) {
  if (Type == Integer || Type == Real) Value = other.Value;
}

CToken& CToken::operator=(const CToken& other) {
  // Needed for correctness, as the reset of Value below would wipe a number token assigned to
  // itself.
  if (this == &other) return *this;
  Type = other.Type;
  Text = other.Text;
  Value.Int = 0;
  if (Type == Integer || Type == Real) Value = other.Value;
  return *this;
}

// A known text only gains a reference and keeps its id. A new one gets the highest id in use plus
// one, but at least 8; with just the 20 defaults present, which hold 8 to 27, the next is 28.
int CTokenizer::AddSymbol(const CSymbol& symbol) {
  auto found = symbols_.find(symbol.Text);
  if (found != symbols_.end()) {
    ++found->second.RefCount;
    return found->second.Id;
  }
  int highest = 0;
  for (const auto& entry : symbols_) highest = std::max(highest, entry.second.Id);
  CSymbol added(symbol.Text);
  added.Id = std::max(highest + 1, kFirstSymbolId);
  added.RefCount = 1;
  symbols_.emplace(symbol.Text, added);
  return added.Id;
}

// If the text is already registered, the requested id is ignored and the existing one returned, so
// callers should go by the result.
int CTokenizer::AddSymbolWithId(const int& id, const CSymbol& symbol) {
  auto found = symbols_.find(symbol.Text);
  if (found != symbols_.end()) {
    ++found->second.RefCount;
    return found->second.Id;
  }
  CSymbol added(symbol.Text);
  added.Id = id;
  added.RefCount = 1;
  symbols_.emplace(symbol.Text, added);
  return id;
}

void CTokenizer::InitDefaultSymbols() {
  // Does nothing once the table has any symbol, so a second call does not raise the reference
  // counts; it also means the defaults have to go in before other symbols.
  if (!symbols_.empty()) return;
  // The position decides the id, from 8 for "(" to 27 for "!", so reordering or inserting entries
  // changes token types.
  static const char* const kDefaults[] = {"(", ")", "[", "]", "{", "}", ":", ".", "+", "-",
                                          ";", ",", "*", "/", "|", "#", "=", "<", ">", "!"};
  int id = kFirstSymbolId;
  for (const char* text : kDefaults) {
    AddSymbolWithId(id, CSymbol(text));
    ++id;
  }
}

tTokenList CTokenizer::Tokenize(const std::string& text) {
  tTokenList tokens;
  const size_t length = text.size();
  size_t i = 0;
  while (i < length) {
    const unsigned char c = static_cast<unsigned char>(text[i]);

    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }

    // Gathers a constant without its quotes. The end of the text closes it like a quote would, but
    // a line break turns it into an Error token holding what was read so far. That break is
    // consumed; of "\r\n" only the '\r' is, so a LineBreak token still follows.
    if (c == '"') {
      std::string gathered;
      bool broken = false;
      ++i;
      while (i < length) {
        char d = text[i];
        if (d == '"') {
          ++i;
          break;
        }
        if (d == '\r' || d == '\n') {
          ++i;
          broken = true;
          break;
        }
        // The character after a backslash is taken along with it, so an escaped quote lands in the
        // text and does not end the constant. Letters without a special meaning stand for
        // themselves.
        if (escapes_ && d == '\\' && i + 1 < length) {
          char e = text[i + 1];
          switch (e) {
            case 'n': gathered += '\n'; break;
            case 'r': gathered += '\r'; break;
            case 't': gathered += '\t'; break;
            default: gathered += e; break;
          }
          i += 2;
          continue;
        }
        if (escapes_ && d == '\\') {
          // A backslash as the last character escapes nothing; the constant just ends.
          ++i;
          continue;
        }
        gathered += d;
        ++i;
      }
      if (broken) {
        DebugLog("Tokenizer: Fehler! Zeilenumbruch innerhalb einer Konstanten!");
        DebugLog("\"%s\"...", gathered.c_str());
        tokens.emplace_back(CToken::Error, gathered);
      } else {
        tokens.emplace_back(CToken::String, gathered);
      }
      continue;
    }

    // Comments have to be recognised before the symbols, where "/" would match. The token keeps
    // its slashes and stops short of the line break, which then becomes a token of its own.
    if (c == '/' && i + 1 < length && text[i + 1] == '/') {
      size_t end = text.find_first_of("\r\n", i);
      if (end == std::string::npos) end = length;
      tokens.emplace_back(CToken::Comment, text.substr(i, end - i));
      i = end;
      continue;
    }

    if (c == '/' && i + 1 < length && text[i + 1] == '*') {
      size_t end = text.find("*/", i + 2);
      size_t stop = end == std::string::npos ? length : end;
      tokens.emplace_back(CToken::Comment, text.substr(i, stop - i) + "*/");
      i = end == std::string::npos ? length : end + 2;
      continue;
    }

    // A pair counts as one line break. A '\r' on its own is not one and falls through to the
    // symbol search.
    if (c == '\r' && i + 1 < length && text[i + 1] == '\n') {
      tokens.emplace_back(CToken::LineBreak, "\n");
      i += 2;
      continue;
    }
    if (c == '\n') {
      tokens.emplace_back(CToken::LineBreak, "\n");
      ++i;
      continue;
    }

    if (IsDigit(c)) {
      size_t start = i;
      bool point = false;
      // Takes in every point, so "1.2.3" is a single Real token whose value stops at the second
      // point, 1.2. A sign in front is not part of the number and becomes a separate token.
      while (i < length && (IsDigit(static_cast<unsigned char>(text[i])) || text[i] == '.')) {
        if (text[i] == '.') point = true;
        ++i;
      }
      CToken token(point ? CToken::Real : CToken::Integer, text.substr(start, i - start));
      // strtol and strtod read like atoi and atof but stay defined on overflow.
      if (point)
        token.Value.Real = static_cast<float>(std::strtod(token.Text.c_str(), nullptr));
      else
        token.Value.Int = static_cast<int32_t>(std::strtol(token.Text.c_str(), nullptr, 10));
      tokens.push_back(token);
      continue;
    }

    if (IsIdentifierChar(c)) {
      size_t start = i;
      while (i < length && IsIdentifierChar(static_cast<unsigned char>(text[i]))) ++i;
      CToken token(CToken::Identifier, text.substr(start, i - start));
      // Compares the whole word, so a symbol made of letters is not found inside a longer
      // identifier.
      auto found = symbols_.find(token.Text);
      if (found != symbols_.end()) token.Type = found->second.Id;
      tokens.push_back(token);
      continue;
    }

    // The first match in the table's own order is taken, without looking for a longer one.
    const CSymbol* match = nullptr;
    for (const auto& entry : symbols_) {
      const std::string& s = entry.second.Text;
      // An empty symbol would match everywhere without consuming anything.
      if (s.empty() || s.size() > length - i) continue;
      if (text.compare(i, s.size(), s) == 0) {
        match = &entry.second;
        break;
      }
    }
    if (match) {
      tokens.emplace_back(match->Id, match->Text);
      i += match->Text.size();
    } else {
      // An unknown character costs one byte and one Error token, which keeps the loop moving
      // forward.
      tokens.emplace_back(CToken::Error, std::string(1, text[i]));
      ++i;
    }
  }
  return tokens;
}

// Changes the list in place and keeps the order of the remaining tokens: remove_if moves them
// forward and erase cuts off the leftover tail.
void CTokenizer::RemoveLineBreaks(tTokenList& tokens) {
  tokens.erase(std::remove_if(tokens.begin(), tokens.end(),
                              [](const CToken& t) { return t.Type == CToken::LineBreak; }),
               tokens.end());
}

void CTokenizer::RemoveComments(tTokenList& tokens) {
  tokens.erase(std::remove_if(tokens.begin(), tokens.end(),
                              [](const CToken& t) { return t.Type == CToken::Comment; }),
               tokens.end());
}

}  // namespace Zor
