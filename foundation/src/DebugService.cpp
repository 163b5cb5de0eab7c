// The "Logger" service: named channels to the debug window and to "log.txt".
#include "foundation/DebugService.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "foundation/FileStream.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"

void DebugService::SetLogToWindow(const char* system, bool on) {
  if (!system) return;
  m_Systems[Name(system)].ToWindow = on;
}

void DebugService::SetLogToFile(const char* system, bool on) {
  if (!system) return;
  m_Systems[Name(system)].ToFile = on;
}

const DebugService::tChannel* DebugService::Find(const char* system) const {
  if (!system) return nullptr;
  auto it = m_Systems.find(system);
  return it == m_Systems.end() ? nullptr : &it->second;
}

bool DebugService::IsLoggingToWindow(const char* system) {
  const tChannel* channel = Find(system);
  return channel && channel->ToWindow;
}

bool DebugService::IsLoggingToFile(const char* system) {
  const tChannel* channel = Find(system);
  return channel && channel->ToFile;
}

void DebugService::Log(const char* system, const char* text) {
  const tChannel* channel = Find(system);
  if (!channel || !text) return;
  if (channel->ToWindow) DebugLog("%s", text);
  if (channel->ToFile) {
    // Opened and closed per line, so the file is complete whenever the program stops.
    Zor::IO::FileStream file;
    if (!file.Open(AppPath("log.txt"), 4)) return;
    file.WriteBlock(text, static_cast<uint32_t>(std::strlen(text)));
    file.WriteU16(0x0A0D);  // CR LF, little-endian
    file.Close();
  }
}

void DebugService::Logf(const char* system, const char* format, ...) {
  if (!format || !IsLoggingToWindow(system)) return;
  static char buffer[5000];
  va_list args;
  va_start(args, format);
  // Cut, never fail, when the text is longer than the buffer.
  if (std::vsnprintf(buffer, sizeof buffer, format, args) < 0) buffer[0] = 0;
  va_end(args);
  Log(system, buffer);
}
