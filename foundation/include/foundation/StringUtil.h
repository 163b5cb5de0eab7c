// Free text helpers: number conversions, UTF-8/UTF-16 conversion, search, replace, substrings.
#pragma once

#include <cstdint>
#include <string>

// Decimal digits, "-" in front of a negative value, "0" for zero.
std::string Int64ToString(int64_t value);

// Upper-case hexadecimal, a whole number of bytes; with minimumDigits > 0 padded with '0'
// to at least that many digits, otherwise without leading zeros ("0" for zero).
std::string Int64ToHex(uint64_t value, uint32_t minimumDigits);

// Decimal, or hexadecimal after "0x" (lower-case x only) or "#". Leading blanks are skipped;
// a '-' counts only as the text's very first character. No digits give 0.
int64_t StringToInt(const std::string& text);

// As StringToInt, but without a prefix base 16 selects hexadecimal; in decimal a '-' past
// position 0 is skipped.
int64_t StringToIntBase(const std::string& text, int base);

// Lenient decimal reader: blanks are skipped anywhere, every '-' outside the exponent
// flips the sign, "e" or "E" starts a power-of-ten exponent.
double StringToDouble(const std::string& text);

// The engine's own converters, used for every file name handed to a wide Win32 call.
// Malformed UTF-8 never decodes to a byte below 0x80 (no NUL, '.', '/' or '\' can be
// smuggled in through overlong or cut sequences): such sequences become U+FFFD.
std::wstring Utf8ToUtf16(const std::string& text);
std::string Utf16ToUtf8(const std::wstring& text);

// The same conversions through MultiByteToWideChar / WideCharToMultiByte (CP_UTF8); they log
// an error line and return an empty string when Win32 refuses.
std::wstring Utf8ToUtf16Win(const std::string& text);
std::string Utf16ToUtf8Win(const std::wstring& text);

// Every occurrence of from replaced by to, left to right, never re-scanning inserted text.
// An empty from leaves the text as it is.
std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to);

// First position >= start of pattern, ASCII letters compared without case; -1 when there is
// none (and for an empty pattern).
int FindNoCase(const std::string& text, const std::string& pattern, uint32_t start);

// ReplaceAll with FindNoCase as the search.
std::string ReplaceAllNoCase(const std::string& text, const std::string& from,
                             const std::string& to);

// At most length bytes from offset (empty when offset is past the end); suspicious arguments
// get an information line each.
std::string SubStr(const std::string& text, uint32_t offset, uint32_t length);
// The tail from offset.
std::string SubStr(const std::string& text, uint32_t offset);

// The text without its trailing run of c.
std::string TrimRight(const std::string& text, char c);
// The text with trailing repetitions of suffix removed; an empty suffix removes nothing.
std::string TrimRight(const std::string& text, const std::string& suffix);
