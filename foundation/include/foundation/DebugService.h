// IDebugService and DebugService: the "Logger" service with named logging channels.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "foundation/GlobalAllocator.h"
#include "foundation/IService.h"
#include "foundation/Service.h"

// Channels ("systems") are switched on from the command line, each separately for the debug
// window and for "log.txt" in the application folder. Plug-ins reach it as "Logger"; the
// slot order after the Zor::IService slots is shared with them.
class IDebugService : public Zor::IService {
 public:
  ~IDebugService() override = default;
  // Creates the channel when needed (both outputs off) and sets one output.
  virtual void SetLogToWindow(const char* system, bool on) = 0;
  virtual void SetLogToFile(const char* system, bool on) = 0;
  // False for an unknown channel.
  virtual bool IsLoggingToWindow(const char* system) = 0;
  virtual bool IsLoggingToFile(const char* system) = 0;
  // The text as it stands (never a format) to the channel's outputs: an information line
  // to the window, and text + CR LF appended to "log.txt".
  virtual void Log(const char* system, const char* text) = 0;
  // printf-style; only for channels that log to the window (then to both outputs).
  virtual void Logf(const char* system, const char* format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 3, 4)))
#endif
      = 0;
};

// The service slots keep the defaults of Zor::Service::Service, provided here through
// ServiceImpl so the object stays one IService (one base, an unambiguous registry pointer).
class DebugService : public Zor::Service::ServiceImpl<IDebugService> {
 public:
  struct tChannel {
    bool ToWindow = false;
    bool ToFile = false;
  };
  // Heap-allocated through GlobalAlloc: either deliverable may grow or free the map.
  using Name = std::basic_string<char, std::char_traits<char>, Zor::GlobalAllocator<char>>;
  using ChannelMap =
      std::map<Name, tChannel, std::less<>, Zor::GlobalAllocator<std::pair<const Name, tChannel>>>;

  DebugService() = default;
  ~DebugService() override = default;

  void SetLogToWindow(const char* system, bool on) override;
  void SetLogToFile(const char* system, bool on) override;
  bool IsLoggingToWindow(const char* system) override;
  bool IsLoggingToFile(const char* system) override;
  void Log(const char* system, const char* text) override;
  void Logf(const char* system, const char* format, ...) override
#if defined(__GNUC__)
      __attribute__((format(printf, 3, 4)))
#endif
      ;

 private:
  const tChannel* Find(const char* system) const;
  ChannelMap m_Systems;
};
