// Number conversions, UTF-8/UTF-16 conversion, search, replace and substring helpers.
#include "foundation/StringUtil.h"

#include <climits>
#include <cmath>

#include <windows.h>

#include "foundation/Log.h"

namespace {

// Converts numbers to and from text and UTF-8 to and from UTF-16, and offers search, replace, cut
// and trim helpers. The integer parsers share a prefix skipper, then either read hex digits or
// gather decimal ones; they stop at the first character they cannot use and report no error. One
// pair of UTF conversions works by hand and drops or replaces malformed input, while the other
// asks Windows and logs and returns an empty string if that fails. The search without case folds
// ASCII letters only, and the matching replace is built on it.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits past 64 bits fall off the top; unsigned arithmetic keeps that defined.
int64_t ReadHex(const std::string& text, size_t pos) {
  uint64_t value = 0;
  for (; pos < text.size(); ++pos) {
    int d = HexDigit(text[pos]);
    if (d < 0) break;
    value = value * 16 + static_cast<uint64_t>(d);
  }
  return static_cast<int64_t>(value);
}

// Takes the magnitude unsigned because 2^63 has no positive int64_t form; subtracting it from 0
// still gives the most negative value.
int64_t Negate(uint64_t value, bool negative) {
  return static_cast<int64_t>(negative ? 0 - value : value);
}

// The classic C locale's upper-casing: ASCII letters only, whatever the process locale is.
char UpperC(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Picks one to four bytes by the size of cp: 0xE9 needs two and becomes C3 A9. Surrogates and
// values above 0x10FFFF are not checked here, so the caller has to keep them out.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp <= 0xFFFF) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Past a "0x" (lower-case x only) or "#" prefix, which sets hex, and the blanks after it:
// where the number's own characters start.
size_t SkipNumberPrefix(const std::string& text, bool& hex) {
  size_t pos = 0;
  if (text.size() >= 2 && text[0] == '0' && text[1] == 'x') {
    hex = true;
    pos = 2;
  } else if (!text.empty() && text[0] == '#') {
    hex = true;
    pos = 1;
  }
  while (pos < text.size() && text[pos] == ' ') ++pos;
  return pos;
}

}  // namespace

std::string Int64ToString(int64_t value) {
  if (value == 0) return "0";
  bool negative = value < 0;
  // Through unsigned, so the most negative value has a magnitude too.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  // A magnitude of up to 2^63 has at most 19 digits, so 24 places are enough. The digits arrive
  // lowest first and are copied out in reverse.
  char digits[24];
  int n = 0;
  while (magnitude) {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  std::string out;
  if (negative) out += '-';
  while (n) out += digits[--n];
  return out;
}

// Works a byte at a time, so the raw result has an even number of digits: 0x1AB gives "01AB". A
// minimum of 0 strips leading zeros to "1AB". Any other minimum only adds zeros and strips none,
// so a minimum of 1 still gives "01AB".
std::string Int64ToHex(uint64_t value, uint32_t minimumDigits) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (;;) {
    unsigned byte = static_cast<unsigned>(value & 0xFF);
    out.insert(out.begin(), kDigits[byte & 0xF]);
    out.insert(out.begin(), kDigits[byte >> 4]);
    if (value < 256) break;
    value >>= 8;
  }
  if (minimumDigits > 0) {
    if (out.size() < minimumDigits) out.insert(0, minimumDigits - out.size(), '0');
    return out;
  }
  // The value 0 is "00" at this point and has no other digit to find, so it needs its own answer.
  size_t first = out.find_first_not_of('0');
  return first == std::string::npos ? "0" : out.substr(first);
}

// Reads decimal, or hex after a "0x" or "#" prefix, and ends at the first foreign character:
// "12px" gives 12 and text without a number gives 0.
int64_t StringToInt(const std::string& text) {
  bool hex = false;
  size_t pos = SkipNumberPrefix(text, hex);
  if (hex) return ReadHex(text, pos);

  bool negative = false;
  // A minus counts only as the very first character. Blanks before it move pos on, so " -12" stops
  // at the minus and gives 0.
  if (pos == 0 && !text.empty() && text[0] == '-') {
    negative = true;
    pos = 1;
  }
  uint64_t value = 0;
  for (; pos < text.size() && IsDigit(text[pos]); ++pos)
    value = value * 10 + static_cast<uint64_t>(text[pos] - '0');
  return Negate(value, negative);
}

// Only base 16 is told apart; any other base reads decimal. A hex prefix switches to hex whatever
// base was passed.
int64_t StringToIntBase(const std::string& text, int base) {
  bool hex = base == 16;
  size_t pos = SkipNumberPrefix(text, hex);
  if (pos < text.size() && !IsDigit(text[pos]) && text[pos] != '-') {
    if (!(hex && HexDigit(text[pos]) >= 0)) return 0;
  }
  if (hex) return ReadHex(text, pos);

  bool negative = false;
  uint64_t value = 0;
  for (; pos < text.size(); ++pos) {
    char c = text[pos];
    // A minus further in is skipped without ending the number, so "1-2" reads as 12.
    if (c == '-') {
      if (pos == 0) negative = true;
      continue;
    }
    if (!IsDigit(c)) break;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return Negate(value, negative);
}

// Walks the text once, moving from integer to fraction to exponent. Blanks are skipped anywhere,
// and the decimal point is '.' whatever the locale. For "1.5e-2" the value reaches 1.5, the
// exponent 2 with its sign set, and the result is about 0.015.
double StringToDouble(const std::string& text) {
  enum { kInteger, kFraction, kExponent } part = kInteger;
  double value = 0.0;
  double f = 0.1;
  bool negative = false;
  int exponent = 0;
  bool exponentNegative = false;
  bool exponentStarted = false;  // a sign is only read before the exponent's first digit
  for (char c : text) {
    if (c == ' ') continue;
    if (part == kExponent && !exponentStarted && (c == '-' || c == '+')) {
      if (c == '-') exponentNegative = !exponentNegative;
      continue;
    }
    if (c == '-') {
      negative = !negative;
      continue;
    }
    if (c == '.') {
      part = kFraction;
      continue;
    }
    if (c == 'e' || c == 'E') {
      part = kExponent;
      continue;
    }
    if (!IsDigit(c)) break;
    int d = c - '0';
    if (part == kInteger) {
      value = value * 10 + d;
    } else if (part == kFraction) {
      // f is the weight of the current decimal place: 0.1 for the first digit, then a tenth of
      // that for each further one.
      value += d * f;
      f *= 0.1;
    } else {
      exponentStarted = true;
      // Anything past a few hundred is already 0 or infinity; the cap keeps the int sane.
      if (exponent < 100000) exponent = exponent * 10 + d;
    }
  }
  // A value of 0 must skip the scaling, since 0 times an infinite power would give NaN instead of
  // 0.
  if (exponent != 0 && value != 0.0)
    value *= std::pow(10.0, exponentNegative ? -exponent : exponent);
  return negative ? -value : value;
}

// Decodes by hand and does not fail as a whole: a bad sequence becomes U+FFFD or vanishes and
// decoding goes on after it. The bytes C0 AF, for example, decode to 0x2F, which is below the
// two-byte minimum 0x80, so U+FFFD is written and not a slash.
std::wstring Utf8ToUtf16(const std::string& text) {
  std::wstring out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    // One sequence: a byte and every continuation byte right after it.
    unsigned char first = static_cast<unsigned char>(text[i]);
    uint32_t cp;
    // Each mask strips the length marker from the first byte and leaves its payload bits; the
    // continuation bytes then add six bits each.
    if (first < 0x80) cp = first;
    else if (first < 0xC0) cp = first & 0x3F;
    else if (first < 0xE0) cp = first & 0x1F;
    else if (first < 0xF0) cp = first & 0x0F;
    else cp = first & 0x07;
    size_t length = 1;
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) {
      // Long runs only need to stay above 0x10FFFF to be dropped below; saturate there.
      if (cp <= 0x10FFFF) cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
      ++length;
      ++i;
    }
    // Overlong, cut or stray sequences would otherwise produce ASCII (NUL, '.', '/', '\')
    // inside a file name; a multi-byte form must carry at least what its length needs.
    if (first >= 0x80 || length > 1) {
      uint32_t minimum = length <= 2 ? 0x80 : (length == 3 ? 0x800 : 0x10000);
      if (cp < minimum) cp = 0xFFFD;
    }
    // Values beyond Unicode and encoded surrogates are dropped without a replacement character.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) continue;
    if (cp > 0xFFFF) {
      // Splits the code point into a surrogate pair: U+1F600 becomes D83D DE00. The low half can
      // use cp directly because subtracting 0x10000 does not change the lowest ten bits.
      out += static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<wchar_t>(cp);
    }
  }
  return out;
}

std::string Utf16ToUtf8(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t unit = static_cast<uint16_t>(text[i]);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 < text.size()) {
        uint32_t low = static_cast<uint16_t>(text[i + 1]);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          // Joins the two halves, ten bits from each: D83D DE00 gives 0xF400 + 0x10000 + 0x200,
          // which is U+1F600.
          AppendUtf8(out, ((unit - 0xD800) << 10) + 0x10000 + (low & 0x3FF));
          ++i;
        }
      }
      continue;  // a high surrogate without its partner is dropped
    }
    // A low surrogate on its own is no character either; it is dropped like a lone high one.
    if (unit >= 0xDC00 && unit <= 0xDFFF) continue;
    AppendUtf8(out, unit);
  }
  return out;
}

// Calls Windows twice, first without a buffer to learn the length and then to fill a string of
// that size. Passing the byte count explicitly keeps a terminator out of the result. Empty input
// returns early because the call treats a size of 0 as an error.
std::wstring Utf8ToUtf16Win(const std::string& text) {
  if (text.empty()) return std::wstring();
  // The Windows call takes its length as an int, so a longer text cannot be passed on.
  if (text.size() > static_cast<size_t>(INT_MAX)) return std::wstring();
  int size = static_cast<int>(text.size());
  int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  if (length <= 0) {
    DebugError("Can't get length of UTF-16 string (MultiByteToWideChar set last error to %lu).",
               GetLastError());
    return std::wstring();
  }
  std::wstring out(static_cast<size_t>(length), L'\0');
  if (MultiByteToWideChar(CP_UTF8, 0, text.data(), size, &out[0], length) <= 0) {
    DebugError(
        "Can't convert string from UTF-8 to UTF-16 (MultiByteToWideChar set last error to %lu).",
        GetLastError());
    return std::wstring();
  }
  return out;
}

// Mirrors Utf8ToUtf16Win, with the same two calls and an empty string on failure. The last two
// arguments have to be null for CP_UTF8, or the call fails.
std::string Utf16ToUtf8Win(const std::wstring& text) {
  if (text.empty()) return std::string();
  if (text.size() > static_cast<size_t>(INT_MAX)) return std::string();
  int size = static_cast<int>(text.size());
  int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) {
    DebugError("Can't get length of UTF-8 string (WideCharToMultiByte set last error to %lu).",
               GetLastError());
    return std::string();
  }
  std::string out(static_cast<size_t>(length), '\0');
  if (WideCharToMultiByte(CP_UTF8, 0, text.data(), size, &out[0], length, nullptr, nullptr) <=
      0) {
    DebugError(
        "Can't convert string from UTF-16 to UTF-8 (WideCharToMultiByte set last error to %lu).",
        GetLastError());
    return std::string();
  }
  return out;
}

// Scans left to right and resumes behind each match in the source, so inserted text is not
// searched again: replacing "a" by "aa" ends. An empty pattern would match without moving on,
// hence the early return.
std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  std::string out;
  size_t pos = 0;
  for (;;) {
    size_t hit = text.find(from, pos);
    if (hit == std::string::npos) break;
    out.append(text, pos, hit - pos);
    out += to;
    pos = hit + from.size();
  }
  out.append(text, pos, std::string::npos);
  return out;
}

int FindNoCase(const std::string& text, const std::string& pattern, uint32_t start) {
  // Rules out a longer pattern before the subtraction below, which is unsigned and would wrap to a
  // huge last position.
  if (pattern.empty() || pattern.size() > text.size()) return -1;
  size_t last = text.size() - pattern.size();
  for (size_t pos = start; pos <= last; ++pos) {
    size_t k = 0;
    while (k < pattern.size() && UpperC(text[pos + k]) == UpperC(pattern[k])) ++k;
    if (k == pattern.size()) return static_cast<int>(pos);
  }
  return -1;
}

// Works like ReplaceAll with FindNoCase as the search. The replacement goes in exactly as given
// and does not take on the case of the text it replaces.
std::string ReplaceAllNoCase(const std::string& text, const std::string& from,
                             const std::string& to) {
  if (from.empty()) return text;
  std::string out;
  size_t pos = 0;
  for (;;) {
    int hit = FindNoCase(text, from, static_cast<uint32_t>(pos));
    if (hit < 0) break;
    out.append(text, pos, static_cast<size_t>(hit) - pos);
    out += to;
    pos = static_cast<size_t>(hit) + from.size();
  }
  out.append(text, pos, std::string::npos);
  return out;
}

// The complaints only go to the log; the call still returns whatever part of the range exists.
// SubStr("abc", 1, 9) logs and returns "bc".
std::string SubStr(const std::string& text, uint32_t offset, uint32_t length) {
  if (offset >= text.size()) DebugLog("SubStr Offset zu gross!");
  // The messages are ISO-8859-1 bytes: 0xE4 is a-umlaut, 0xFC u-umlaut.
  if (length > 999999) DebugLog("L\xE4nge zu gross");
  // Added in 64 bits, since two large 32-bit values could wrap to a small sum and pass the test.
  if (static_cast<uint64_t>(offset) + length > text.size())
    DebugLog("L\xE4nge \xFC" "ber den Originalstring raus!");
  // Standard substr throws for an offset beyond the end, so those cases return an empty string
  // first.
  if (offset >= text.size()) return std::string();
  return text.substr(offset, length);
}

std::string SubStr(const std::string& text, uint32_t offset) {
  if (offset >= text.size()) {
    DebugLog("SubStr Offset zu gross!");
    return std::string();
  }
  return text.substr(offset);
}

// Finding no other character means that the text is empty or consists of c alone; both give an
// empty string.
std::string TrimRight(const std::string& text, char c) {
  size_t end = text.find_last_not_of(c);
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

std::string TrimRight(const std::string& text, const std::string& suffix) {
  if (suffix.empty()) return text;
  size_t end = text.size();
  // Takes off repeated suffixes, so "a;;" with suffix ";" becomes "a". The size test has to come
  // first, as end - suffix.size() would otherwise wrap.
  while (end >= suffix.size() && text.compare(end - suffix.size(), suffix.size(), suffix) == 0)
    end -= suffix.size();
  return text.substr(0, end);
}
