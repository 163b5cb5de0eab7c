// GUIProgressBar: a horizontal bar filled in proportion to a value out of a maximum, as a
// solid colour or a repeated image section.
#pragma once

#include <cstdint>

#include "gui/GUIComponent.h"
#include "interfaces/XTextureSection.h"

class XRenderer;

namespace GUI {

class AbstractProgressBar : public GUIComponent {
 public:
  AbstractProgressBar();
  AbstractProgressBar(const AbstractProgressBar& other) = default;

  // The value follows a lower maximum (raising OET_PROGRESS_CHANGED).
  virtual void SetMax(uint32_t max);
  // Limited to the maximum; OET_PROGRESS_CHANGED when the value changes.
  virtual void SetValue(uint32_t value);

  uint32_t GetMax() const { return m_MaxValue; }
  uint32_t GetValue() const { return m_Value; }

 protected:
  uint32_t m_MaxValue = 100;
  uint32_t m_Value = 0;
};

}  // namespace GUI

class GUIProgressBar : public GUI::AbstractProgressBar {
 public:
  GUIProgressBar();
  GUIProgressBar(const GUIProgressBar& other) = default;

  ICloneAble* Clone() const override;
  void DisplayClient(GUIComponentDisplayer* displayer, int32_t x, int32_t y) override;

  // Draws straight through the renderer at (x, y), without the GUI's virtual scaling.
  virtual void DisplayBar(XRenderer* renderer, int32_t x, int32_t y);

  // An empty section (width 0) gives a solid bar.
  void SetBarSection(const XTextureSection& section) { m_BarSection = section; }
  const XTextureSection& GetBarSection() const { return m_BarSection; }

 private:
  XTextureSection m_BarSection;
};
