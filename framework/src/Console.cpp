// The console's lines and tokenizer.
#include "framework/Console.h"

#include <cstdarg>
#include <cstdio>

namespace {
// Keeps the console's printed lines and turns typed lines into tokens for ProcessCommand. The
// order of these words fixes the slots of m_CommandIds: "set" is 0 and "info" is 11.
const char* const kCommandWords[12] = {"set",  "inc",  "dec",  "erase", "toggle", "quit",
                                       "help", "sound", "play", "stop",  "loop",   "info"};
}

Console::Console() : m_Tokenizer(true) {
  m_Tokenizer.InitDefaultSymbols();
  for (int i = 0; i < 12; ++i) m_CommandIds[i] = RegisterCommand(kCommandWords[i]);
}

// Hands over the untouched text beside the tokens.
void Console::ExecuteLine(const char* line) {
  if (!line) return;
  const std::string text(line);
  ProcessCommand(m_Tokenizer.Tokenize(text), text);
}

// Does nothing by itself, so a plain Console ignores its commands.
void Console::ProcessCommand(const Zor::tTokenList&, const std::string&) {}

void Console::Print(const char* format, ...) {
  // Typed keys and values have no length limit: a longer text is cut, never an abort.
  char buffer[PrintBufferSize];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format ? format : "", args);
  va_end(args);
  // A formatting failure leaves the buffer unreliable, so an empty line is printed instead.
  if (n < 0) buffer[0] = 0;
  m_Lines.emplace_back(buffer);
  while (m_Lines.size() > MaxLines) m_Lines.pop_front();
  // Runs after trimming, so the line passed on is the newest one kept.
  OnPrinted(m_Lines.back());
}

void Console::OnPrinted(const std::string&) {}

int Console::RegisterCommand(const char* name) {
  return m_Tokenizer.AddSymbol(Zor::CTokenizer::CSymbol(name ? name : ""));
}
