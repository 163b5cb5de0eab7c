// XNullSound: the silent sound that stands in when no sound plug-in starts.
#pragma once

#include "interfaces/XSound.h"

// Every operation returns at once; it is never registered as a service.
class XNullSound : public XSound {
 public:
  // The one silent sound, created on first use.
  static XNullSound* Instance();

  // override ties these declarations to virtuals XSound has: a parameter list changed on one side
  // alone stops the build instead of adding an unrelated function. Call slots follow the base's
  // order, not the order here.
  void OnGlobalEvent(const tGlobalEvent& event) override;
  bool Initialize(Zor::IEnvironment* registry, int kind) override;
  bool Release() override;
  void Op04() override;
  bool Op05() override;
  // Framework volumes are 0..100. Unlike the silent music's SetVolume, this one also needs a
  // group.
  bool SetVolume(int volume, int group) override;
  // intptr_t lets an argument hold a number or a pointer; narrowed to int, a 64-bit 0x100000010
  // would arrive as 0x10.
  intptr_t Op07(intptr_t a) override;
  intptr_t Op08(intptr_t a, intptr_t b, intptr_t c) override;
  intptr_t Op09(intptr_t a, intptr_t b, intptr_t c) override;
  intptr_t Op10(intptr_t a, intptr_t b, intptr_t c) override;
  intptr_t Op11(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e, intptr_t f,
                intptr_t g, intptr_t h) override;
  intptr_t Op12(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e, intptr_t f,
                intptr_t g) override;
  bool Op13(intptr_t a, intptr_t b, intptr_t c, int* out1, int* out2, int* out3,
            int* out4) override;
  bool Op14(intptr_t a) override;
  bool Op15(intptr_t a, intptr_t b, intptr_t c) override;
  bool Op16(intptr_t a, intptr_t b, intptr_t c) override;
  bool Op17(intptr_t a) override;
  intptr_t Op18() override;
  // After LoadSound falls back to this object GetSound is still set, so callers can play without
  // asking whether a plug-in started.
  bool Play(intptr_t sound, int flags) override;
  bool Op20(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e, intptr_t f,
            intptr_t g) override;
  bool PlayLooped(intptr_t sound) override;
  bool Op22(intptr_t a, intptr_t b) override;
  bool Op23(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e) override;
  // Takes the same pointer-sized sound value as Play and PlayLooped; those return only a bool, so
  // there is no separate handle for one playback.
  bool Stop(intptr_t sound) override;
  bool Op25(intptr_t a) override;
  bool Op26() override;
  bool Op27(intptr_t a) override;
  bool Op28(intptr_t a) override;
  void Op29(intptr_t a) override;
  void Op30(intptr_t a) override;
  bool Op31(intptr_t a) override;
  bool Op32(intptr_t a) override;
  bool Op33(intptr_t a, intptr_t b) override;
  intptr_t Op34(intptr_t a) override;
  intptr_t Op35(intptr_t a) override;
  bool Op36(intptr_t a, intptr_t b) override;
  intptr_t Op37(intptr_t a) override;
  bool Op38(intptr_t a, intptr_t b) override;
  bool Op39(intptr_t a, intptr_t b) override;
  intptr_t Op40(intptr_t a) override;
  bool Op41(intptr_t a, intptr_t b) override;
  intptr_t Op42(intptr_t a) override;
  intptr_t Op43(intptr_t a) override;
  bool Op44(intptr_t a, intptr_t b) override;
  intptr_t Op45(intptr_t a) override;
  bool Op46(intptr_t a, intptr_t b) override;
  bool Op47(intptr_t a, intptr_t b) override;
  intptr_t Op48(intptr_t a) override;
  bool Op49() override;
  bool Op50(intptr_t a, intptr_t b, intptr_t c) override;
  bool Op51(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e, intptr_t f) override;
  // All twelve parameters share one type, so two swapped arguments still compile; keep their order
  // equal to XSound's.
  bool Op52(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e, intptr_t f,
            intptr_t g, intptr_t h, intptr_t i, intptr_t j, intptr_t k, intptr_t l) override;
  bool Op53(intptr_t a) override;
  bool Op54(intptr_t a) override;
  bool Op55(intptr_t a) override;
  bool Op56(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e) override;
  // A pure virtual added to XSound needs an override here too, otherwise this class turns abstract
  // and Instance cannot create it.
  bool Op57(intptr_t a, intptr_t b, intptr_t c, intptr_t d) override;
};
