// The silent sound: every operation answers at once.
#include "framework/NullSound.h"

// Stands in for a sound plug-in so that the framework can call m_Sound without a device or DLL.
// Its methods ignore their arguments and keep no state, apart from one that clears the caller's
// output values. Calls with a bool result report success, with a single exception, so callers
// carry on as if the sound had been handled. Calls with a value result give 0, except for two that
// give 1. One static object serves all callers and must not be deleted.
XNullSound* XNullSound::Instance() {
  static XNullSound sound;
  return &sound;
}

void XNullSound::OnGlobalEvent(const tGlobalEvent& event) {}
// Cannot fail, so falling back to this object needs no further fallback.
bool XNullSound::Initialize(Zor::IEnvironment* registry, int kind) { return true; }
// Frees nothing, because the object is static. It can therefore be released on each plug-in change
// and installed again later.
bool XNullSound::Release() { return true; }
void XNullSound::Op04() {}
bool XNullSound::Op05() { return true; }
bool XNullSound::SetVolume(int volume, int group) { return true; }
intptr_t XNullSound::Op07(intptr_t a) { return 0; }
intptr_t XNullSound::Op08(intptr_t a, intptr_t b, intptr_t c) { return 0; }
intptr_t XNullSound::Op09(intptr_t a, intptr_t b, intptr_t c) { return 0; }
intptr_t XNullSound::Op10(intptr_t a, intptr_t b, intptr_t c) { return 0; }
intptr_t XNullSound::Op11(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e, intptr_t f,
                          intptr_t g, intptr_t h) {
  return 0;
}
intptr_t XNullSound::Op12(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e, intptr_t f,
                          intptr_t g) {
  return 0;
}
// The outputs are set to 0 because the result is true and a caller may then read them. Each
// pointer may be null on its own.
bool XNullSound::Op13(intptr_t a, intptr_t b, intptr_t c, int* out1, int* out2, int* out3,
                      int* out4) {
  for (int* out : {out1, out2, out3, out4})
    if (out) *out = 0;
  return true;
}
bool XNullSound::Op14(intptr_t a) { return true; }
bool XNullSound::Op15(intptr_t a, intptr_t b, intptr_t c) { return true; }
bool XNullSound::Op16(intptr_t a, intptr_t b, intptr_t c) { return true; }
bool XNullSound::Op17(intptr_t a) { return true; }
intptr_t XNullSound::Op18() { return 0; }
// Reports success though nothing plays, so a true result does not show that a sound was heard.
bool XNullSound::Play(intptr_t sound, int flags) { return true; }
bool XNullSound::Op20(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e, intptr_t f,
                      intptr_t g) {
  return true;
}
bool XNullSound::PlayLooped(intptr_t sound) { return true; }
bool XNullSound::Op22(intptr_t a, intptr_t b) { return true; }
bool XNullSound::Op23(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e) { return true; }
bool XNullSound::Stop(intptr_t sound) { return true; }
bool XNullSound::Op25(intptr_t a) { return true; }
bool XNullSound::Op26() { return true; }
bool XNullSound::Op27(intptr_t a) { return true; }
// The one bool query here that answers false.
bool XNullSound::Op28(intptr_t a) { return false; }
void XNullSound::Op29(intptr_t a) {}
void XNullSound::Op30(intptr_t a) {}
bool XNullSound::Op31(intptr_t a) { return true; }
bool XNullSound::Op32(intptr_t a) { return true; }
bool XNullSound::Op33(intptr_t a, intptr_t b) { return true; }
// Answers 1 rather than 0, as does the next method; callers see a nonzero value whatever argument
// they pass.
intptr_t XNullSound::Op34(intptr_t a) { return 1; }
intptr_t XNullSound::Op35(intptr_t a) { return 1; }
bool XNullSound::Op36(intptr_t a, intptr_t b) { return true; }
intptr_t XNullSound::Op37(intptr_t a) { return 0; }
bool XNullSound::Op38(intptr_t a, intptr_t b) { return true; }
bool XNullSound::Op39(intptr_t a, intptr_t b) { return true; }
intptr_t XNullSound::Op40(intptr_t a) { return 0; }
bool XNullSound::Op41(intptr_t a, intptr_t b) { return true; }
intptr_t XNullSound::Op42(intptr_t a) { return 0; }
intptr_t XNullSound::Op43(intptr_t a) { return 0; }
bool XNullSound::Op44(intptr_t a, intptr_t b) { return true; }
intptr_t XNullSound::Op45(intptr_t a) { return 0; }
bool XNullSound::Op46(intptr_t a, intptr_t b) { return true; }
bool XNullSound::Op47(intptr_t a, intptr_t b) { return true; }
intptr_t XNullSound::Op48(intptr_t a) { return 0; }
bool XNullSound::Op49() { return true; }
bool XNullSound::Op50(intptr_t a, intptr_t b, intptr_t c) { return true; }
bool XNullSound::Op51(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e, intptr_t f) {
  return true;
}
bool XNullSound::Op52(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e, intptr_t f,
                      intptr_t g, intptr_t h, intptr_t i, intptr_t j, intptr_t k, intptr_t l) {
  return true;
}
bool XNullSound::Op53(intptr_t a) { return true; }
bool XNullSound::Op54(intptr_t a) { return true; }
bool XNullSound::Op55(intptr_t a) { return true; }
bool XNullSound::Op56(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e) { return true; }
bool XNullSound::Op57(intptr_t a, intptr_t b, intptr_t c, intptr_t d) { return true; }
