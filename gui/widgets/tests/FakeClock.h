// A clock the tests step by hand, for double clicks: installed while the object lives.
#pragma once

#include <cstdint>

#include "gui/widgets/WidgetClock.h"

namespace WidgetTest {

class FakeClock {
 public:
  explicit FakeClock(uint64_t start = 100000, uint32_t doubleClick = 500) {
    Now() = start;
    DoubleClick() = doubleClick;
    WidgetClock::SetSources(&ReadNow, &ReadDoubleClick);
  }
  ~FakeClock() { WidgetClock::SetSources(nullptr, nullptr); }
  FakeClock(const FakeClock&) = delete;
  FakeClock& operator=(const FakeClock&) = delete;

  void Advance(uint64_t ms) { Now() += ms; }

 private:
  static uint64_t& Now() {
    static uint64_t now = 0;
    return now;
  }
  static uint32_t& DoubleClick() {
    static uint32_t ms = 500;
    return ms;
  }
  static uint64_t ReadNow() { return Now(); }
  static uint32_t ReadDoubleClick() { return DoubleClick(); }
};

}  // namespace WidgetTest
