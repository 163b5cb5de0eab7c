// XNullMusic: the silent music that stands in when no music plug-in starts.
#pragma once

#include "interfaces/XMusic.h"

// Never registered, so it has no service registry. Open fails, so nothing ever plays.
class XNullMusic : public XMusic {
 public:
  // The one silent music, created on first use.
  static XNullMusic* Instance();

  bool Initialize(Zor::IEnvironment* registry, HWND window) override;
  bool Release() override;
  bool Op10() override;
  bool SetVolume(int volume) override;
  int Op12() override;
  bool Op13(intptr_t a) override;
  bool Open(const char* file) override;
  bool Play(bool loop) override;
  void Op16() override;
  bool Op17() override;
  bool Op18() override;
  bool Op19() override;
};
