// The clock of the widgets' double clicks: GetTickCount64 and the system's double-click
// time, replaceable so that tests can step the time.
#pragma once

#include <cstdint>

namespace WidgetClock {

// Milliseconds since the system started (GetTickCount64 unless replaced).
uint64_t Now();
// The system's double-click time in milliseconds (GetDoubleClickTime unless replaced).
uint32_t DoubleClickTime();

// A null function restores the system's.
void SetSources(uint64_t (*now)(), uint32_t (*doubleClickTime)());

// Whether a press at now after one at last (0 for none) is the second of a double click.
// The first press is never one, whatever the clock says.
bool IsDoubleClick(uint64_t last, uint64_t now);

}  // namespace WidgetClock
