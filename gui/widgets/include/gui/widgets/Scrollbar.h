// The scroll bar: two arrow buttons and a slider between them, mapping the slider's
// positions to Min .. Max and reporting them with OET_SCROLLED.
#pragma once

#include <cstdint>

#include "gui/GUIComponent.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Slider.h"

enum : int32_t {
  SCROLLBAR_ID_DECREASE = -16,
  SCROLLBAR_ID_SLIDER = -15,
  SCROLLBAR_ID_INCREASE = -14,
  CUSTOM_SECTION_ARROW_UP = 0,
  CUSTOM_SECTION_ARROW_DOWN = 1,
  CUSTOM_SECTION_ARROW_LEFT = 2,
  CUSTOM_SECTION_ARROW_RIGHT = 3,
};

// Owners of an inner bar listen for OET_SCROLLED (Param1 = the position) and compare the
// event's Sender with their bar.
template <class Base, class Button, class Slider>
class AbstractScrollbar : public Base {
 public:
  AbstractScrollbar(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t style, int32_t id);
  // The copy builds its own buttons and slider, with the original's settings.
  AbstractScrollbar(const AbstractScrollbar& other);
  ~AbstractScrollbar() override = default;

  using Base::ProcessEvent;
  // The component's SetPosition (x, y) stays visible beside the scroll position's.
  using Base::SetPosition;
  bool ProcessEvent(const GUI::ComponentEvent& e) override;
  // Listens to its parts: the arrows' clicks and the slider's position.
  bool ProcessEvent(const GUI::OutputEvent& e) override;
  void SetSize(int32_t width, int32_t height) override;
  // "Min", "Max" and "VisibleArea" after the skinned component's attributes.
  void ParseXML(const Zor::Strings::XMLElement* element, Zor::IEnvironment* environment) override;
  void SaveXML(Zor::Strings::XMLElement& element) override;

  // visibleArea 0 counts as 20.
  virtual void SetRange(int32_t min, int32_t max, int32_t visibleArea);
  // Clamped to Min .. Max; raises OET_SCROLLED when the position changes.
  virtual void SetPosition(int32_t position);
  virtual int32_t GetPosition();
  virtual void SetStep(int32_t step);
  virtual int32_t GetStep();
  virtual void ScrollBy(int32_t delta);
  virtual void SetVisibleArea(int32_t visibleArea);
  virtual int32_t GetVisibleArea();

  int32_t GetMin() const { return m_Min; }
  int32_t GetMax() const { return m_Max; }
  bool IsHorizontal() const { return (m_Style & SCROLLBAR_STYLE_HORIZONTAL) != 0; }
  Button* GetDecreaseButton() const { return m_DecreaseButton; }
  Button* GetIncreaseButton() const { return m_IncreaseButton; }
  Slider* GetSlider() const { return m_TrackSlider; }

 protected:
  using Base::m_Style;
  using Base::m_Flags;
  using Base::m_Width;
  using Base::m_Height;

  // The arrows and the slider, children of the bar; the tree owns them.
  Button* m_DecreaseButton = nullptr;
  Button* m_IncreaseButton = nullptr;
  Slider* m_TrackSlider = nullptr;
  int32_t m_Min = 0;
  int32_t m_Max = 100;
  int32_t m_Step = 3;
  int32_t m_VisibleArea = 0;

 private:
  void BuildParts();
  void LayoutParts(int32_t width, int32_t height);
  // The slider's range for a content of Max - Min with the visible area's share.
  void ApplyContentRange();
  // +1 or -1: a bar whose Max is below its Min runs backwards.
  int32_t Direction() const { return m_Max < m_Min ? -1 : 1; }
  // The thumb showing `visible` of `content`, in track pixels: 0 .. the track's length.
  int32_t ThumbFor(int64_t visible, int64_t content) const;
};

class GUIScrollBar : public AbstractScrollbar<GUIComponent, GUIButton, GUISlider> {
 public:
  GUIScrollBar(int32_t x = 0, int32_t y = 0, int32_t width = 20, int32_t height = 20,
               uint32_t style = 0, int32_t id = 0);
  GUIScrollBar(const GUIScrollBar& other);

  static ICloneAble* Create();
  ICloneAble* Clone() const override;

  using AbstractScrollbar::ProcessEvent;
  // A style change gives the arrows the images of the new orientation.
  bool ProcessEvent(const GUI::ComponentEvent& e) override;

 private:
  void ApplyArrowImages();
};
