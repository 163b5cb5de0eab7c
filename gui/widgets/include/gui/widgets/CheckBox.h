// The check box and the radio button: AbstractCheckBox and AbstractRadioButton hold the
// toggling, GUICheckBox and GUIRadioButton draw.
#pragma once

#include <cstdint>

#include "gui/GUIComponent.h"
#include "gui/widgets/Button.h"

class GUIComponentDisplayer;

enum : uint32_t {
  CHECKBOX_STYLE_PUSHED = 0x1,
  CHECKBOX_STYLE_BOX_RIGHT = 0x2,
  CHECKBOX_STYLE_CHECKED = 0x80000000u,
};

template <class Base>
class AbstractCheckBox : public Base {
 public:
  AbstractCheckBox();
  AbstractCheckBox(const AbstractCheckBox& other) = default;

  using Base::ProcessEvent;
  bool ProcessEvent(const GUI::ComponentEvent& e) override;

  virtual bool IsChecked();
  virtual bool IsPushed();
  // Changes the checked bit through ModifyStyle when it differs; raises no output event.
  virtual void SetChecked(bool checked);

 protected:
  using Base::m_Style;
  using Base::m_Flags;

  // Leaving while pushed: OET_RELEASED, and the pushed bit goes.
  void ReleaseOnLeave();
};

class GUICheckBox : public AbstractCheckBox<GUIComponent> {
 public:
  GUICheckBox() = default;
  GUICheckBox(const GUICheckBox& other) = default;

  static ICloneAble* Create();
  ICloneAble* Clone() const override;

  void DisplayClient(GUIComponentDisplayer* displayer, int32_t x, int32_t y) override;
};

// The radio button shares the check box's state operations; its own event handling
// replaces the check box's.
template <class Base>
class AbstractRadioButton : public AbstractCheckBox<Base> {
 public:
  AbstractRadioButton();
  AbstractRadioButton(const AbstractRadioButton& other) = default;

  using AbstractCheckBox<Base>::ProcessEvent;
  bool ProcessEvent(const GUI::ComponentEvent& e) override;

  uint32_t GetUserData() const { return m_UserData; }

 protected:
  using Base::m_Style;
  using Base::m_Flags;
  uint32_t m_UserData = 0;
};

class GUIRadioButton : public AbstractRadioButton<GUIComponent> {
 public:
  GUIRadioButton();
  GUIRadioButton(const GUIRadioButton& other) = default;

  static ICloneAble* Create();
  ICloneAble* Clone() const override;

  void DisplayClient(GUIComponentDisplayer* displayer, int32_t x, int32_t y) override;
};
