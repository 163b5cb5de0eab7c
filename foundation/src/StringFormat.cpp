// The positional text formatter and the shared printf buffer.
#include "foundation/StringFormat.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "foundation/StringUtil.h"

namespace {

// Field values saturate here; a larger width could never be meant.
constexpr int64_t kFieldLimit = 0x7FFFFFFF;

// Renders the text between two percent signs: an optional pad character, an argument number
// counted from 1, then a colon and a width. A number outside the argument list adds nothing. With
// the argument "7", the body "01:3" gives pad '0', number 1 and width 3, so "007" is appended.
void RenderPlaceholder(const std::string& body, const std::vector<std::string>& args,
                       std::string& out) {
  int64_t fields[3] = {0, 0, 0};
  int field = 0;
  int64_t value = 0;
  bool negative = false;
  bool hex = false;
  char pad = 0;

  // Fields past the third are counted but not stored, so extra colons cannot write beyond the
  // array.
  auto endField = [&] {
    if (field < 3) fields[field] = negative ? -value : value;
    ++field;
    value = 0;
    negative = false;
  };

  for (size_t i = 0; i < body.size(); ++i) {
    char c = body[i];
    // Only the first character can be a pad. Digits 1 to 9, '-', ':' and 'x' are excluded because
    // they already start a number or set an option.
    if (i == 0 && (c == '0' || !((c >= '1' && c <= '9') || c == '-' || c == ':' || c == 'x'))) {
      pad = c;
      continue;
    }
    if (c == ':') {
      endField();
    } else if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      if (value > kFieldLimit) value = kFieldLimit;
    } else if (c == '-') {
      negative = true;
    } else if (c == 'x') {
      hex = true;
    }
  }
  endField();

  int64_t n = fields[0];
  if (n <= 0 || n > static_cast<int64_t>(args.size())) return;
  std::string text = args[static_cast<size_t>(n - 1)];

  int64_t width = fields[1];
  // A negative width also cuts, keeping the end of the text: "12345" at width -3 becomes "345".
  bool cut = width < 0;
  size_t w = static_cast<size_t>(cut ? -width : width);

  // The argument is parsed back from its decimal text, and the width doubles as the minimum digit
  // count.
  if (hex) text = Int64ToHex(static_cast<uint64_t>(StringToIntBase(text, 10)),
                             static_cast<uint32_t>(w));
  if (w > 0) {
    if (pad) {
      if (text.size() < w) {
        size_t missing = w - text.size();
        // Zeros go in behind the sign, so -5 at width 4 becomes "-005" and not "00-5".
        if (pad == '0' && !text.empty() && text[0] == '-') text.insert(1, missing, '0');
        else text.insert(0, missing, pad);
      }
    } else if (text.size() < w) {
      // Without a pad character the text stays on the left and blanks fill the right; a pad fills
      // from the left.
      text.append(w - text.size(), ' ');
    }
    if (cut && text.size() > w) text.erase(0, text.size() - w);
  }
  out += text;
}

}  // namespace

StringFormat::StringFormat(const std::string& format) : format_(format) {}

// Each Arg returns an extended copy and leaves this object unchanged, so the result must be used.
// The first call in a chain supplies argument 1, the next argument 2.
StringFormat StringFormat::Arg(int value) const {
  StringFormat copy(*this);
  copy.args_.push_back(Int64ToString(static_cast<int64_t>(value)));
  return copy;
}

StringFormat StringFormat::Arg(unsigned int value) const {
  StringFormat copy(*this);
  copy.args_.push_back(Int64ToString(static_cast<int64_t>(static_cast<uint64_t>(value))));
  return copy;
}

StringFormat StringFormat::Arg(int64_t value) const {
  StringFormat copy(*this);
  copy.args_.push_back(Int64ToString(value));
  return copy;
}

StringFormat StringFormat::Arg(uint64_t value) const {
  StringFormat copy(*this);
  copy.args_.push_back(std::to_string(value));
  return copy;
}

std::string StringFormat::Str() const {
  std::string out;
  Format(out);
  return out;
}

void StringFormat::Format(std::string& out) const {
  out.clear();
  bool inside = false;
  std::string body;
  for (char c : format_) {
    if (!inside) {
      if (c == '%') {
        inside = true;
        body.clear();
      } else {
        out += c;
      }
    } else if (c != '%') {
      body += c;
    } else {
      inside = false;
      // Two percent signs in a row stand for one literal percent sign.
      if (body.empty()) out += '%';
      else RenderPlaceholder(body, args_, out);
    }
  }
  // A placeholder left open at the end renders nothing.
}

const char* StaticPrintf(const char* format, ...) {
  // One buffer serves all calls, so a returned text lasts only until the next call, from whichever
  // thread. It holds at most 2999 characters and the terminator.
  static char buffer[3000];
  va_list args;
  va_start(args, format);
  // vsnprintf cuts long output instead of failing like the _s forms would.
  if (std::vsnprintf(buffer, sizeof buffer, format, args) < 0) buffer[0] = 0;
  va_end(args);
  return buffer;
}
