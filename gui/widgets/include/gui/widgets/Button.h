// The push button: AbstractButton holds the pushing, tracking and clicking, GUIButton draws.
#pragma once

#include <cstdint>

#include "gui/GUIComponent.h"

class GUIComponentDisplayer;

enum : uint32_t {
  BUTTON_STYLE_PUSHED = 0x1,
  BUTTON_STYLE_HOVER = 0x2,
  BUTTON_STYLE_TRACKING = 0x4,
  BUTTON_STYLE_FLAT = 0x80000000u,
};

// Custom sections of the clickable widgets.
enum : int32_t {
  CUSTOM_SECTION_CHECKBOX_UNCHECKED = 6,
  CUSTOM_SECTION_CHECKBOX_CHECKED = 7,
  CUSTOM_SECTION_CHECKBOX_CHECK = 8,
  CUSTOM_SECTION_BUTTON = 10,
  CUSTOM_SECTION_BUTTON_MOUSE_OVER = 11,
  CUSTOM_SECTION_BUTTON_PUSHED = 12,
  CUSTOM_SECTION_RADIO_UNCHECKED = 14,
  CUSTOM_SECTION_RADIO_CHECKED = 15,
  CUSTOM_SECTION_BUTTON_DISABLED = 16,
  // Set by code (the arrows of a scroll bar, the combo box's button); no XML key.
  CUSTOM_SECTION_BUTTON_IMAGE = 10000,
};

template <class Base>
class AbstractButton : public Base {
 public:
  AbstractButton(int32_t x, int32_t y, int32_t width, int32_t height, int32_t id);
  AbstractButton(const AbstractButton& other) = default;

  using Base::ProcessEvent;
  bool ProcessEvent(const GUI::ComponentEvent& e) override;

  virtual bool IsPushed();

  // Param1 of every output event the button raises.
  uint32_t GetUserData() const { return m_UserData; }
  void SetUserData(uint32_t data) { m_UserData = data; }

 protected:
  using Base::m_Style;
  using Base::m_Flags;
  using Base::m_ID;
  uint32_t m_UserData = 0;

 private:
  // Neither pending deletion, hidden, disabled nor under a disabled ancestor.
  bool TakesKeys();
  void Activate();
};

class GUIButton : public AbstractButton<GUIComponent> {
 public:
  GUIButton(int32_t x = 0, int32_t y = 0, int32_t width = 20, int32_t height = 20, int32_t id = 0);
  GUIButton(const GUIButton& other) = default;

  static ICloneAble* Create();
  ICloneAble* Clone() const override;

  void DisplayClient(GUIComponentDisplayer* displayer, int32_t x, int32_t y) override;

  int32_t GetPushOffsetX() const { return m_PushOffsetX; }
  int32_t GetPushOffsetY() const { return m_PushOffsetY; }

 protected:
  int32_t m_PushOffsetX = 1;
  int32_t m_PushOffsetY = 1;
};
