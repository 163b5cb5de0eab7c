// SKIP_MISSING: a case that cannot run here, for a tool or a built file that is missing,
// skips on a developer's machine and fails in CI, naming what is missing.
#pragma once

#include <cctype>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace TestSupport {

// Whether this runs in CI: the environment's CI is set to anything but "", "0", "false"
// or "no" (as scripts/test.sh and cmake/wine-run.sh.in read it). Wine hands the Unix
// environment to the test program.
inline bool InCI() {
  const char* value = std::getenv("CI");
  if (!value) return false;
  std::string ci(value);
  for (char& c : ci) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return !(ci.empty() || ci == "0" || ci == "false" || ci == "no");
}

}  // namespace TestSupport

// Ends the case (in a test body or SetUp) for what, which names the tool or file missing
// ("xdotool is not installed"): skipped locally, the run's summary lists it; a failure in
// CI, where a gate that passed on cases that never ran would say nothing.
#define SKIP_MISSING(what)                                                                 \
  do {                                                                                     \
    const std::string skip_missing_what = (what);                                          \
    if (::TestSupport::InCI()) {                                                           \
      GTEST_FAIL() << "missing in CI (CI=true runs every case): " << skip_missing_what;    \
    } else {                                                                               \
      GTEST_SKIP() << skip_missing_what;                                                   \
    }                                                                                      \
  } while (0)
