// The passive widgets: AbstractLabel (no focus, double clicks), GUILabel shows its caption,
// GUIImage one image section of the asset project.
#pragma once

#include <cstdint>
#include <string>

#include "gui/GUIComponent.h"
#include "interfaces/XTextureSection.h"

class GUIComponentDisplayer;

enum : uint32_t { LABEL_STYLE_SCALED = 0x1 };

template <class Base>
class AbstractLabel : public Base {
 public:
  explicit AbstractLabel(const std::string& caption);
  AbstractLabel(const AbstractLabel& other) = default;

  using Base::ProcessEvent;
  bool ProcessEvent(const GUI::ComponentEvent& e) override;

  const GUI::tRect& GetTextInsets() const { return m_TextInsets; }
  float GetTextScale() const { return m_TextScale; }

 protected:
  using Base::m_Style;
  using Base::m_Flags;

  GUI::tRect m_TextInsets;
  float m_TextScale = 1.0f;
  bool m_ClickArmed = false;
  // 0 until the first press: a press right after construction is never a double click.
  uint64_t m_LastClickTime = 0;
};

class GUILabel : public AbstractLabel<GUIComponent> {
 public:
  explicit GUILabel(const std::string& caption = "");
  GUILabel(const GUILabel& other) = default;

  static ICloneAble* Create();
  ICloneAble* Clone() const override;

  void DisplayClient(GUIComponentDisplayer* displayer, int32_t x, int32_t y) override;
};

class GUIImage : public AbstractLabel<GUIComponent> {
 public:
  GUIImage();
  GUIImage(const GUIImage& other) = default;

  static ICloneAble* Create();
  ICloneAble* Clone() const override;

  // "Image": the name of an image-section asset.
  void ParseXML(const Zor::Strings::XMLElement* element, Zor::IEnvironment* environment) override;
  void DisplayClient(GUIComponentDisplayer* displayer, int32_t x, int32_t y) override;

  // Sizes the client area to the section's drawn size (turned a quarter: width and height
  // exchange) and shows it.
  void SetImage(const XTextureSection& section);
  const XTextureSection& GetImage() const { return m_ImageSection; }

 private:
  XTextureSection m_ImageSection;
};
