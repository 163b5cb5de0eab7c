// GetTime: the high-resolution clock the main loop reads once per pass.
#pragma once

// kind 4: absolute seconds of the clock; kind 6: seconds since the previous kind-6 reading
// (since the first reading for the first one); any other kind: -1.0.
// The first call pins the calling thread to the lowest processor of the process's
// affinity mask for good: performance counters of different cores need not agree.
// Without a performance counter it falls back to timeGetTime (milliseconds).
double GetTime(int kind);
