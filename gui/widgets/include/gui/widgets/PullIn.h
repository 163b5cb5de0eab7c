// GUIPullIn: a panel resting against one edge of the GUI area with only its caption strip
// showing; it slides into view while the mouse is over it and back when the mouse leaves.
#pragma once

#include <cstdint>

#include "gui/GUIComponent.h"

enum : uint32_t {
  // Bits 0-1: 0 strip on top (panel at the bottom edge), 1 strip at the bottom (top edge),
  // 2 strip on the right (left edge), 3 strip on the left (right edge).
  PULLIN_STYLE_EDGE = 0x3,
  PULLIN_STYLE_OPEN = 0x4,
};

class AbstractPullIn : public GUIComponent {
 public:
  AbstractPullIn();
  AbstractPullIn(const AbstractPullIn& other) = default;

  using GUIComponent::ProcessEvent;
  bool ProcessEvent(const GUI::ComponentEvent& e) override;
  // The caption strip is taken off the client area on the side of the edge value.
  void RecalcClientRect() override;
  // Slides by the elapsed seconds.
  void Update(float elapsedSeconds) override;
  // "CaptionSize".
  void ParseXML(const Zor::Strings::XMLElement* element, Zor::IEnvironment* environment) override;

  // The caption strip in the panel's own coordinates.
  GUI::tRect GetStripRect() const;

  int32_t GetCaptionSize() const { return m_CaptionSize; }
  void SetCaptionSize(int32_t size);
  float GetSlideProgress() const { return m_SlideProgress; }
  float GetSlidePosition() const { return m_SlidePosition; }

 protected:
  // Puts the panel against its edge, closed or open.
  void Place();

  int32_t m_CaptionSize = 20;
  float m_RetractSpeed = 200.0f;
  float m_ExtendSpeed = 800.0f;
  float m_SlideProgress = 0.0f;
  float m_SlidePosition = 0.0f;
};

class GUIPullIn : public AbstractPullIn {
 public:
  GUIPullIn();
  GUIPullIn(const GUIPullIn& other) = default;

  ICloneAble* Clone() const override;
  // The strip's gradient and caption, then the background and edge.
  void DisplayOnPage(GUIComponentDisplayer* displayer, int32_t x, int32_t y) override;
};
