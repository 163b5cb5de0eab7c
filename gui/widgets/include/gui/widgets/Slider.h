// The slider: a track with a draggable thumb mapped to a position from 0 to a range.
#pragma once

#include <algorithm>
#include <cstdint>

#include "gui/GUIComponent.h"

class GUIComponentDisplayer;

enum : uint32_t {
  SLIDER_STYLE_DRAGGING = 0x1,
  SCROLLBAR_STYLE_HORIZONTAL = 0x80000000u,
};

enum : int32_t {
  CUSTOM_SECTION_SLIDER = 9,
  CUSTOM_SECTION_SLIDER_TOP = 29,
  CUSTOM_SECTION_SLIDER_VCENTER = 30,
  CUSTOM_SECTION_SLIDER_BOTTOM = 31,
  CUSTOM_SECTION_SLIDER_LEFT = 32,
  CUSTOM_SECTION_SLIDER_HCENTER = 33,
  CUSTOM_SECTION_SLIDER_RIGHT = 34,
};

template <class Base>
class AbstractSlider : public Base {
 public:
  AbstractSlider(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t style, int32_t id);
  AbstractSlider(const AbstractSlider& other) = default;

  using Base::ProcessEvent;
  // The component's SetPosition (x, y) stays visible beside the scroll position's.
  using Base::SetPosition;
  bool ProcessEvent(const GUI::ComponentEvent& e) override;
  // "FullLength" and "SliderLength" after the skinned component's attributes.
  void ParseXML(const Zor::Strings::XMLElement* element, Zor::IEnvironment* environment) override;
  void SaveXML(Zor::Strings::XMLElement& element) override;

  // Relative to the slider's top-left corner.
  virtual void GetThumbRect(GUI::tRect& out);
  // Clamped to the range; raises OET_SLIDER_POSITION when the position changes.
  virtual void SetPosition(int32_t position);
  virtual void SetThumbOffset(int32_t pixels);
  virtual void ScrollBy(int32_t delta);
  virtual int32_t GetPosition();
  virtual int32_t GetThumbLength();
  virtual void SetStep(int32_t step);
  virtual int32_t GetStep();
  // thumbLength 0 picks 20 pixels, or none for a range of 0.
  virtual void SetRange(int32_t range, int32_t thumbLength);
  virtual int32_t GetRange();

  int32_t GetThumbOffset() const { return m_ThumbOffset; }
  int32_t GetPageStep() const { return m_PageStep; }
  // Owners whose rows are taller than a pixel set their own page.
  void SetPageStep(int32_t step) { m_PageStep = step < 1 ? 1 : step; }
  bool IsHorizontal() const { return (m_Style & SCROLLBAR_STYLE_HORIZONTAL) != 0; }
  // Never negative, whatever size a document gives.
  int32_t TrackLength() const { return std::max(0, IsHorizontal() ? m_Width : m_Height); }

 protected:
  using Base::m_Style;
  using Base::m_Flags;
  using Base::m_Width;
  using Base::m_Height;

  int32_t m_SliderLength = 20;
  int32_t m_FullLength = 0;
  int32_t m_ThumbOffset = 0;
  int32_t m_Position = 0;
  int32_t m_GrabOffset = 0;
  int32_t m_Step = 3;
  int32_t m_PageStep = 1;

 private:
  // The thumb as drawn and hit: never longer than its track, whatever was asked for.
  int32_t ThumbLength() const { return std::clamp(m_SliderLength, 0, TrackLength()); }
  // The free track: where the thumb's start may go.
  int32_t Travel() const { return TrackLength() - ThumbLength(); }
  bool IsDragging() const { return (m_Style & SLIDER_STYLE_DRAGGING) != 0; }
  void EndDrag();
};

class GUISlider : public AbstractSlider<GUIComponent> {
 public:
  GUISlider(int32_t x = 0, int32_t y = 0, int32_t width = 20, int32_t height = 20, uint32_t style = 0,
            int32_t id = 0);
  GUISlider(const GUISlider& other) = default;

  static ICloneAble* Create();
  ICloneAble* Clone() const override;

  void DisplayClient(GUIComponentDisplayer* displayer, int32_t x, int32_t y) override;

 private:
  void DrawStrip(GUIComponentDisplayer* displayer, bool horizontal, int32_t x, int32_t y, int32_t length,
                 const XTextureSection& piece);
};
