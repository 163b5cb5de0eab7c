// The positional "%1%" text formatter and the shared printf buffer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A format with numbered placeholders and its arguments, all kept as text:
//   StringFormat("Unit.Zumbel.%1%").Arg(3).Str()  gives "Unit.Zumbel.3".
// A placeholder is "%N%" or "%N:W:P%": N the 1-based argument, W the width (numbers are
// left-aligned with blanks; a leading pad character such as '0' right-aligns them; a
// negative width keeps only the last -W characters), an 'x' renders the argument in
// upper-case hexadecimal; P is accepted and ignored. "%%" is one percent sign.
class StringFormat {
 public:
  explicit StringFormat(const std::string& format);

  // A copy with one more argument: the value's decimal text.
  StringFormat Arg(int value) const;
  StringFormat Arg(unsigned int value) const;
  // 64-bit forms, for values that carry pointers (a state's address as decimal text).
  StringFormat Arg(int64_t value) const;
  StringFormat Arg(uint64_t value) const;

  std::string Str() const;
  void Format(std::string& out) const;

 private:
  std::string format_;
  std::vector<std::string> args_;
};

// printf into one static 3000-byte buffer, cut when longer; valid until the next call.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
const char* StaticPrintf(const char* format, ...);
