// A font for tests and benchmarks without a renderer: every character 8 pixels wide,
// lines 16 pixels high.
#pragma once

#include <cstring>

#include "interfaces/XFont.h"

namespace TestSupport {

class FixedFont : public XFont {
 public:
  int TextLength(const char* text) override { return text ? 8 * static_cast<int>(std::strlen(text)) : 0; }
  int TextHeight(const char*) override { return 16; }
  void Reload() override {}
  void ReleaseLetters() override {}
};

}  // namespace TestSupport
