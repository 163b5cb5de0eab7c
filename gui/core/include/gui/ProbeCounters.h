// GUI::ProbeCounters: counts of work done inside the GUI that nothing outside can observe.
#pragma once

#include <cstdint>

namespace GUI {

// Test seam: only the tests that prove an ID search or a chain of tooltips does bounded work,
// or that a GUI built and torn down leaves nothing behind, read these; the product only counts.
struct ProbeCounters {
  // Components compared or indexed by FindComponentByID and its indexed form.
  inline static int64_t IdVisits = 0;
  // Links walked by the tooltips' search for a chain of targets leading back to them.
  inline static int64_t TooltipChainSteps = 0;
  // Components constructed and not yet destroyed, of every class: what a GUI that was built
  // and torn down again must come back to.
  inline static int64_t LiveComponents = 0;
};

}  // namespace GUI
