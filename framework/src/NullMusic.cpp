// The silent music.
#include "framework/NullMusic.h"

// Stands in for a music plug-in so that callers need no null check; it holds one shared static
// object, plays nothing and reports success for most calls.
XNullMusic* XNullMusic::Instance() {
  static XNullMusic music;
  return &music;
}

bool XNullMusic::Initialize(Zor::IEnvironment*, HWND) { return true; }
bool XNullMusic::Release() { return true; }
bool XNullMusic::Op10() { return true; }
bool XNullMusic::SetVolume(int) { return true; }
int XNullMusic::Op12() { return 0; }
bool XNullMusic::Op13(intptr_t) { return false; }
// Fails, as no file is opened.
bool XNullMusic::Open(const char*) { return false; }
bool XNullMusic::Play(bool) { return true; }
void XNullMusic::Op16() {}
bool XNullMusic::Op17() { return true; }
bool XNullMusic::Op18() { return true; }
bool XNullMusic::Op19() { return true; }
