// Base behaviour of IIOStream: the typed reads and writes built on ReadBlock and WriteBlock.
#include "foundation/IIOStream.h"

#include <cstring>

static_assert(sizeof(wchar_t) == 2, "wide strings are UTF-16 units");

void IIOStream::Reserved() {}

IIOStream::~IIOStream() = default;

bool IIOStream::Open(const char*, int) { return false; }

void IIOStream::Close() { Opened = false; }

bool IIOStream::IsEOF() { return EndOfData; }

bool IIOStream::Flush() { return false; }

bool IIOStream::IsOpen() { return false; }

uint64_t IIOStream::GetSize() { return 0; }

int IIOStream::GetLastError() { return -1; }

// Each typed read keeps its own static buffer, as the engine always has; the values are
// little-endian on disk and in memory alike.
uint8_t IIOStream::ReadU8() {
  static uint8_t buf;
  return ReadBlock(&buf, 1) == 1 ? buf : 0;
}

uint16_t IIOStream::ReadU16() {
  static uint16_t buf;
  return ReadBlock(&buf, 2) == 2 ? buf : 0;
}

uint32_t IIOStream::ReadU32() {
  static uint32_t buf;
  return ReadBlock(&buf, 4) == 4 ? buf : 0;
}

uint64_t IIOStream::ReadU64() {
  static uint64_t buf;
  return ReadBlock(&buf, 8) == 8 ? buf : 0;
}

int32_t IIOStream::ReadI32() {
  static int32_t buf;
  return ReadBlock(&buf, 4) == 4 ? buf : 0;
}

int32_t IIOStream::ReadLong() {
  static int32_t buf;
  return ReadBlock(&buf, 4) == 4 ? buf : 0;
}

float IIOStream::ReadF32() {
  static float buf;
  return ReadBlock(&buf, 4) == 4 ? buf : 0.0f;
}

bool IIOStream::ReadLine(std::wstring& line) {
  line.clear();
  bool readSomething = false;
  for (;;) {
    uint16_t unit = ReadU16();
    if (IsEOF()) return readSomething;
    readSomething = true;
    if (unit == 10) return true;
    if (unit != 13) line += static_cast<wchar_t>(unit);
  }
}

bool IIOStream::ReadLine(std::string& line) {
  line.clear();
  bool pendingCR = false;
  for (;;) {
    uint8_t byte = ReadU8();
    if (IsEOF()) return !line.empty();  // a CR that ends the data is dropped
    if (byte == 10) return true;        // a CR right before LF is dropped
    if (pendingCR) line += '\r';
    pendingCR = byte == 13;
    if (!pendingCR) line += static_cast<char>(byte);
  }
}

bool IIOStream::ReadLine(char* buffer, uint32_t size) {
  if (buffer == nullptr || size == 0) return true;
  uint32_t stored = 0;
  for (;;) {
    uint8_t byte = ReadU8();
    if (IsEOF() || byte == 10) break;
    if (byte == 13) continue;
    // The byte that does not fit is consumed and lost; the rest of the line stays.
    if (stored + 1 >= size) break;
    buffer[stored++] = static_cast<char>(byte);
  }
  buffer[stored] = 0;
  return true;
}

uint32_t IIOStream::ReadString(std::string& text) {
  text.clear();
  // The length comes from the data: the bytes are taken one by one rather than reserved,
  // so a hostile length only reads what is there.
  uint32_t length = ReadU32();
  if (IsEOF()) return 0;
  uint32_t stored = 0;
  while (stored < length) {
    uint8_t byte = ReadU8();
    if (IsEOF()) break;
    text += static_cast<char>(byte);
    ++stored;
  }
  return stored;
}

std::string IIOStream::ReadString() {
  std::string text;
  ReadString(text);
  return text;
}

int IIOStream::ReadCString(char* buffer, uint32_t size) {
  if (buffer == nullptr || size == 0) return 0;
  uint32_t stored = 0;
  for (;;) {
    uint8_t byte = ReadU8();
    if (IsEOF() || byte == 0) break;
    // The byte that does not fit is consumed and lost; the rest stays in the stream.
    if (stored + 1 >= size) break;
    buffer[stored++] = static_cast<char>(byte);
  }
  buffer[stored] = 0;
  return static_cast<int>(stored) + 1;
}

uint32_t IIOStream::ReadWString(std::wstring& text) {
  text.clear();
  uint32_t count = ReadU32();
  if (IsEOF()) return 0;
  uint32_t stored = 0;
  while (stored < count) {
    uint16_t unit = ReadU16();
    if (IsEOF()) break;
    text += static_cast<wchar_t>(unit);
    ++stored;
  }
  return stored;
}

std::wstring IIOStream::ReadWString() {
  std::wstring text;
  ReadWString(text);
  return text;
}

uint32_t IIOStream::WriteU8(uint8_t value) { return WriteBlock(&value, 1); }
uint32_t IIOStream::WriteU16(uint16_t value) { return WriteBlock(&value, 2); }
uint32_t IIOStream::WriteU32(uint32_t value) { return WriteBlock(&value, 4); }
uint32_t IIOStream::WriteU64(uint64_t value) { return WriteBlock(&value, 8); }
uint32_t IIOStream::WriteI32(int32_t value) { return WriteBlock(&value, 4); }
uint32_t IIOStream::WriteLong(int32_t value) { return WriteBlock(&value, 4); }
uint32_t IIOStream::WriteF32(float value) { return WriteBlock(&value, 4); }

uint32_t IIOStream::WriteBlock(const void*, uint32_t) { return 0; }

uint32_t IIOStream::WriteLine(const std::string& text) {
  uint32_t written = 0;
  if (!text.empty()) written = WriteBlock(text.data(), static_cast<uint32_t>(text.size()));
  return written + WriteU16(0x0A0D);  // CR LF in file order
}

uint32_t IIOStream::WriteLine(const char* text) {
  return WriteLine(std::string(text != nullptr ? text : ""));
}

uint32_t IIOStream::WriteString(const std::string& text) {
  uint32_t length = static_cast<uint32_t>(text.size());
  uint32_t written = WriteU32(length);
  if (length != 0) written += WriteBlock(text.data(), length);
  return written;
}

uint32_t IIOStream::WriteCString(const char* text) {
  uint32_t length = text != nullptr ? static_cast<uint32_t>(std::strlen(text)) : 0;
  if (length != 0) WriteBlock(text, length);
  return length + WriteU8(0);
}

uint32_t IIOStream::WriteWString(const std::wstring& text) {
  uint32_t count = static_cast<uint32_t>(text.size());
  uint32_t written = WriteU32(count);
  if (count != 0) written += WriteBlock(text.data(), count * 2);
  return written;
}

int IIOStream::Seek(uint32_t, int32_t, int) { return 0; }

uint64_t IIOStream::Tell() { return 0; }
