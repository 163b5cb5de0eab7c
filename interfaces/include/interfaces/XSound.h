// The sound plug-in's interface, in table order, and the plug-in's one export.
#pragma once

#include <cstdint>

#include "foundation/IEventQueue.h"
#include "foundation/Service.h"

namespace Zor {
class IEnvironment;
}

// The listener part comes first, so the operations continue its table after OnGlobalEvent;
// the Service part is what gets registered as "Sound". Sound handles are pointer-sized.
// The OpNN operations are not called by the executable: their meaning is the plug-in's, and
// they exist to keep the table whole (the silent sound answers every one at once).
class XSound : public IGlobalEventListener, public Zor::Service::Service {
 public:
  ~XSound() override = default;

  // kind is 16 from the executable; false means the plug-in cannot be used.
  virtual bool Initialize(Zor::IEnvironment* registry, int kind) = 0;
  // Called before the DLL is freed; the result is ignored.
  virtual bool Release() = 0;
  virtual void Op04() = 0;
  virtual bool Op05() = 0;
  // volume 0..100; group is 1 (sound effects) from the executable.
  virtual bool SetVolume(int volume, int group) = 0;
  virtual intptr_t Op07(intptr_t a) = 0;
  virtual intptr_t Op08(intptr_t a, intptr_t b, intptr_t c) = 0;
  virtual intptr_t Op09(intptr_t a, intptr_t b, intptr_t c) = 0;
  virtual intptr_t Op10(intptr_t a, intptr_t b, intptr_t c) = 0;
  virtual intptr_t Op11(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e, intptr_t f,
                        intptr_t g, intptr_t h) = 0;
  virtual intptr_t Op12(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e, intptr_t f,
                        intptr_t g) = 0;
  // The last four arguments are outputs.
  virtual bool Op13(intptr_t a, intptr_t b, intptr_t c, int* out1, int* out2, int* out3,
                    int* out4) = 0;
  virtual bool Op14(intptr_t a) = 0;
  virtual bool Op15(intptr_t a, intptr_t b, intptr_t c) = 0;
  virtual bool Op16(intptr_t a, intptr_t b, intptr_t c) = 0;
  virtual bool Op17(intptr_t a) = 0;
  virtual intptr_t Op18() = 0;
  // A one-shot effect; flags is 0 from the executable.
  virtual bool Play(intptr_t sound, int flags) = 0;
  virtual bool Op20(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e, intptr_t f,
                    intptr_t g) = 0;
  // Plays until Stop.
  virtual bool PlayLooped(intptr_t sound) = 0;
  virtual bool Op22(intptr_t a, intptr_t b) = 0;
  virtual bool Op23(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e) = 0;
  // Stops a sound started with PlayLooped.
  virtual bool Stop(intptr_t sound) = 0;
  virtual bool Op25(intptr_t a) = 0;
  virtual bool Op26() = 0;
  virtual bool Op27(intptr_t a) = 0;
  virtual bool Op28(intptr_t a) = 0;
  virtual void Op29(intptr_t a) = 0;
  virtual void Op30(intptr_t a) = 0;
  virtual bool Op31(intptr_t a) = 0;
  virtual bool Op32(intptr_t a) = 0;
  virtual bool Op33(intptr_t a, intptr_t b) = 0;
  virtual intptr_t Op34(intptr_t a) = 0;
  virtual intptr_t Op35(intptr_t a) = 0;
  virtual bool Op36(intptr_t a, intptr_t b) = 0;
  virtual intptr_t Op37(intptr_t a) = 0;
  virtual bool Op38(intptr_t a, intptr_t b) = 0;
  virtual bool Op39(intptr_t a, intptr_t b) = 0;
  virtual intptr_t Op40(intptr_t a) = 0;
  virtual bool Op41(intptr_t a, intptr_t b) = 0;
  virtual intptr_t Op42(intptr_t a) = 0;
  virtual intptr_t Op43(intptr_t a) = 0;
  virtual bool Op44(intptr_t a, intptr_t b) = 0;
  virtual intptr_t Op45(intptr_t a) = 0;
  virtual bool Op46(intptr_t a, intptr_t b) = 0;
  virtual bool Op47(intptr_t a, intptr_t b) = 0;
  virtual intptr_t Op48(intptr_t a) = 0;
  virtual bool Op49() = 0;
  virtual bool Op50(intptr_t a, intptr_t b, intptr_t c) = 0;
  virtual bool Op51(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e, intptr_t f) = 0;
  virtual bool Op52(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e, intptr_t f,
                    intptr_t g, intptr_t h, intptr_t i, intptr_t j, intptr_t k, intptr_t l) = 0;
  virtual bool Op53(intptr_t a) = 0;
  virtual bool Op54(intptr_t a) = 0;
  virtual bool Op55(intptr_t a) = 0;
  virtual bool Op56(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e) = 0;
  virtual bool Op57(intptr_t a, intptr_t b, intptr_t c, intptr_t d) = 0;
};

// The plug-in's export "GetInterface": the DLL's single sound object, which the DLL owns.
extern "C" {
typedef XSound* (*GetSoundInterfaceFn)();
}
