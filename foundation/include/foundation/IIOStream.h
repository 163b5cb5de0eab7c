// IIOStream: the abstract byte stream with typed little-endian reads and writes.
#pragma once

#include <cstdint>
#include <string>

// Every file and memory read or write of the engine goes through this interface; file
// formats depend on the widths and byte order fixed here (little-endian, 4-byte floats).
// The order of the virtual operations is shared by the executable and the plug-ins.
// Open modes: 1 read, 2 write (truncate), 3 read and write, 4 append, 5 read while others
// may write. Seek origins: 0 beginning, 1 current position, 2 end.
class IIOStream {
 public:
  bool Opened = false;     // the stream has something open
  bool EndOfData = false;  // the last read came up short or failed

  // Unused slot kept so that the operation order stays that of the existing plug-ins.
  virtual void Reserved();
  virtual ~IIOStream();

  virtual bool Open(const char* name, int mode);  // base: false
  virtual void Close();                           // base: clears Opened
  virtual bool IsEOF();                           // true after a short or failed read
  virtual bool Flush();
  virtual bool IsOpen();
  virtual uint64_t GetSize();

  // Typed reads give 0 unless the full width was read; check IsEOF after a group of reads.
  // They share static buffers and are not re-entrant.
  virtual uint8_t ReadU8();
  virtual uint16_t ReadU16();
  virtual uint32_t ReadU32();
  virtual uint64_t ReadU64();
  virtual int32_t ReadI32();
  virtual int GetLastError();  // the last platform error of a read or write; base: -1
  virtual int32_t ReadLong();  // 32 bits on every platform, as stored in files
  virtual float ReadF32();
  // Returns the bytes read; a short read sets EndOfData.
  virtual uint32_t ReadBlock(void* destination, uint32_t count) = 0;
  // UTF-16 line up to LF; CR units are dropped. True when a line ended or something was read.
  virtual bool ReadLine(std::wstring& line);
  // Byte line up to LF; a CR directly before LF (or at the end of data) is dropped.
  virtual bool ReadLine(std::string& line);
  // At most size - 1 bytes, CRs dropped, always terminated; always true.
  virtual bool ReadLine(char* buffer, uint32_t size);
  // u32 byte length, then the bytes; returns the bytes stored.
  virtual uint32_t ReadString(std::string& text);
  virtual std::string ReadString();
  // Zero-terminated text, at most size - 1 bytes kept; returns the bytes stored plus one.
  virtual int ReadCString(char* buffer, uint32_t size);
  // u32 count of UTF-16 units, then the units; returns the units stored.
  virtual uint32_t ReadWString(std::wstring& text);
  virtual std::wstring ReadWString();

  // Typed writes return the bytes written.
  virtual uint32_t WriteU8(uint8_t value);
  virtual uint32_t WriteU16(uint16_t value);
  virtual uint32_t WriteU32(uint32_t value);
  virtual uint32_t WriteU64(uint64_t value);
  virtual uint32_t WriteI32(int32_t value);
  virtual uint32_t WriteLong(int32_t value);
  virtual uint32_t WriteF32(float value);
  virtual uint32_t WriteBlock(const void* source, uint32_t count);  // base: 0
  // The text's bytes followed by CR LF.
  virtual uint32_t WriteLine(const std::string& text);
  virtual uint32_t WriteLine(const char* text);
  // u32 byte length, then the bytes without terminator.
  virtual uint32_t WriteString(const std::string& text);
  // The bytes, then one zero byte.
  virtual uint32_t WriteCString(const char* text);
  // u32 count of UTF-16 units, then the units.
  virtual uint32_t WriteWString(const std::wstring& text);
  // The result differs by class: FileStream gives non-zero on success, MemoryStream the new
  // position or -1; origin 2 adds the offset to a file's size but subtracts it from a
  // memory stream's size.
  virtual int Seek(uint32_t offsetLow, int32_t offsetHigh, int origin);
  virtual uint64_t Tell();
};
