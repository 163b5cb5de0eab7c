// The three log helpers every source file uses, and the debug-window sink they write to.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

// Gates and prefix shared by every line; nothing changes them, so all three kinds are on.
struct tDebugSettings {
  uint32_t Flags = 11;  // 8 information, 2 errors, 1 warnings
  std::string Prefix;
};

// Created on first use and never destroyed, so logging from static destructors stays safe.
tDebugSettings& DebugSettings();

// Sends one line as WM_COPYDATA to the window titled "Lumbrix V2"; false when there is none.
// Never blocks on a hung window.
bool DebugOutput(const std::string& line);

namespace Zor::LogDetail {
// Formats into buf (cut to size - 1 characters), then sends prefix + text + "\n".
inline bool Emit(char* buf, size_t size, const char* prefix, const char* format, va_list args) {
  int n = std::vsnprintf(buf, size, format, args);
  if (n < 0) buf[0] = 0;
  std::string line(prefix);
  line += buf;
  line += '\n';
  return DebugOutput(line);
}
}  // namespace Zor::LogDetail

// Each source file that includes this header gets its own copy of the helpers and of their
// static buffers (internal linkage), as the engine has always worked.
namespace {
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2), unused))
#endif
bool DebugLog(const char* format, ...) {
  if (!(DebugSettings().Flags & 8)) return false;
  static char buf[25000];
  va_list args;
  va_start(args, format);
  bool sent = Zor::LogDetail::Emit(buf, sizeof buf, "", format, args);
  va_end(args);
  return sent;
}

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2), unused))
#endif
bool DebugWarning(const char* format, ...) {
  if (!(DebugSettings().Flags & 1)) return false;
  static char buf[5000];
  va_list args;
  va_start(args, format);
  bool sent = Zor::LogDetail::Emit(buf, sizeof buf, "[Warning]", format, args);
  va_end(args);
  return sent;
}

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2), unused))
#endif
bool DebugError(const char* format, ...) {
  if (!(DebugSettings().Flags & 2)) return false;
  static char buf[5000];
  va_list args;
  va_start(args, format);
  bool sent = Zor::LogDetail::Emit(buf, sizeof buf, "[Error]", format, args);
  va_end(args);
  return sent;
}
}  // namespace
