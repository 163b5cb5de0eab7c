// The widgets' clock: the system's by default, or the functions a test put there.
#include "gui/widgets/WidgetClock.h"

#include <windows.h>

namespace WidgetClock {

namespace {

uint64_t (*g_Now)() = nullptr;
uint32_t (*g_DoubleClickTime)() = nullptr;

}  // namespace

uint64_t Now() { return g_Now ? g_Now() : static_cast<uint64_t>(GetTickCount64()); }

uint32_t DoubleClickTime() {
  return g_DoubleClickTime ? g_DoubleClickTime() : static_cast<uint32_t>(GetDoubleClickTime());
}

void SetSources(uint64_t (*now)(), uint32_t (*doubleClickTime)()) {
  g_Now = now;
  g_DoubleClickTime = doubleClickTime;
}

bool IsDoubleClick(uint64_t last, uint64_t now) {
  return last != 0 && now >= last && now - last <= DoubleClickTime();
}

}  // namespace WidgetClock
