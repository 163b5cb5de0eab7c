// Console: the output lines of the built-in text console and its command tokenizer.
#pragma once

#include <deque>
#include <string>

#include "foundation/Tokenizer.h"

class Console {
 public:
  // Lines kept; the oldest goes when a print would make this many more.
  static constexpr size_t MaxLines = 49;
  // One printed text is cut to this many bytes, terminator included.
  static constexpr size_t PrintBufferSize = 3000;

  Console();
  virtual ~Console() = default;

  // A null line does nothing; else the line is tokenised and handed to ProcessCommand.
  virtual void ExecuteLine(const char* line);
  // Does nothing here; for classes that interpret tokenised lines.
  virtual void ProcessCommand(const Zor::tTokenList& tokens, const std::string& line);

  // printf-style; a text longer than the buffer is cut, never an error.
  void Print(const char* format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 2, 3)))
#endif
      ;
  // Registers the name as a tokenizer symbol and returns its id.
  int RegisterCommand(const char* name);

  // Oldest first.
  const std::deque<std::string>& GetLines() const { return m_Lines; }

 protected:
  // Each printed line as it is kept (already cut); nothing here.
  virtual void OnPrinted(const std::string& line);

  std::deque<std::string> m_Lines;
  Zor::CTokenizer m_Tokenizer;
  // The ids of "set", "inc", "dec", "erase", "toggle", "quit", "help", "sound", "play",
  // "stop", "loop" and "info", in this order.
  int m_CommandIds[12] = {};
};
