// The high-resolution clock.
#include "foundation/Clock.h"

#include <cstdint>

#include <windows.h>
#include <mmsystem.h>

namespace {

struct ClockState {
  bool initialised = false;
  bool hasCounter = false;
  double frequency = 0.0;
  bool hasPrevious = false;
  int64_t previousCount = 0;
  double previousSeconds = 0.0;  // the timeGetTime fall-back's previous reading
};

// One state serves the whole program, so callers asking for elapsed time share a single baseline.
ClockState& State() {
  static ClockState state;
  return state;
}

void Initialise(ClockState& state) {
  state.initialised = true;
  // Masks are pointer-sized: processors past 32 exist on 64-bit Windows.
  DWORD_PTR processMask = 0;
  DWORD_PTR systemMask = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask) &&
      processMask != 0) {
    // Isolates the lowest set bit: a mask of binary 1100 gives 0100, the first processor the
    // process may use.
    DWORD_PTR lowest = processMask & (~processMask + 1);
    // Pins whichever thread calls GetTime first, so that its counter readings come from one
    // processor.
    SetThreadAffinityMask(GetCurrentThread(), lowest);
    Sleep(1);  // lets the scheduler move the thread onto that processor
  }
  LARGE_INTEGER frequency;
  if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0) {
    state.hasCounter = true;
    state.frequency = static_cast<double>(frequency.QuadPart);
  }
}

}  // namespace

// Kind 4 returns the current reading in seconds, kind 6 the seconds since the previous kind 6
// call, and other kinds -1.
double GetTime(int kind) {
  ClockState& state = State();
  if (!state.initialised) Initialise(state);

  if (state.hasCounter) {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    int64_t now = counter.QuadPart;
    // The first call sets the baseline whatever its kind, so a first kind 6 call returns 0. Later
    // kind 4 calls leave the baseline where it is.
    if (!state.hasPrevious) {
      state.previousCount = now;
      state.hasPrevious = true;
    }
    if (kind == 4) return static_cast<double>(now) / state.frequency;
    if (kind == 6) {
      double elapsed = static_cast<double>(now - state.previousCount) / state.frequency;
      state.previousCount = now;
      return elapsed;
    }
    return -1.0;
  }

  double t = static_cast<double>(timeGetTime()) * 0.001;
  if (kind == 4) return t;
  if (kind == 6) {
    double elapsed = t - state.previousSeconds;
    state.previousSeconds = t;
    return elapsed;
  }
  return -1.0;
}
