// The music plug-in's interface, in table order, and the plug-in's one export.
#pragma once

#include <windows.h>

#include <cstdint>

#include "foundation/Service.h"

namespace Zor {
class IEnvironment;
}

// Registered as "Music". The OpNN operations are not called by the executable: their
// meaning is the plug-in's, and they exist to keep the table whole.
class XMusic : public Zor::Service::Service {
 public:
  ~XMusic() override = default;

  // window is the main window; false means the plug-in cannot be used.
  virtual bool Initialize(Zor::IEnvironment* registry, HWND window) = 0;
  // Called before the DLL is freed.
  virtual bool Release() = 0;
  virtual bool Op10() = 0;
  // volume 0..100.
  virtual bool SetVolume(int volume) = 0;
  virtual int Op12() = 0;
  virtual bool Op13(intptr_t a) = 0;
  // Opens a music file by path; false when it cannot be played.
  virtual bool Open(const char* file) = 0;
  // Plays the opened file, from the start again at its end when loop is set.
  virtual bool Play(bool loop) = 0;
  virtual void Op16() = 0;
  virtual bool Op17() = 0;
  virtual bool Op18() = 0;
  virtual bool Op19() = 0;
};

// The plug-in's export "GetInterface": the DLL's single music object, which the DLL owns.
extern "C" {
typedef XMusic* (*GetMusicInterfaceFn)();
}
