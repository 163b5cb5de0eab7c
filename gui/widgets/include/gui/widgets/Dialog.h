// GUIDialog: the frame window: a raised edge, an optional caption bar to drag it by, and
// position clamping to the GUI area.
#pragma once

#include <cstdint>
#include <string>

#include "gui/GUIComponent.h"

enum : uint32_t {
  DIALOG_STYLE_CAPTION = 0x1,
  DIALOG_STYLE_CLAMP_TO_SCREEN = 0x2,
  DIALOG_STYLE_CLAMP_HEIGHT = 0x4,
};

class AbstractDialog : public GUIComponent {
 public:
  explicit AbstractDialog(const std::string& caption);
  AbstractDialog(const AbstractDialog& other) = default;
  ~AbstractDialog() override = default;

  using GUIComponent::ProcessEvent;
  bool ProcessEvent(const GUI::ComponentEvent& e) override;
  // With a caption bar the client area starts CaptionHeight lower.
  void RecalcClientRect() override;

  // The bar in the dialog's own coordinates; false (and an empty rectangle) without one.
  virtual bool GetCaptionRect(GUI::tRect& out);

  int32_t GetCaptionHeight() const { return m_CaptionHeight; }

 protected:
  int32_t m_CaptionHeight = 20;
};

class GUIDialog : public AbstractDialog {
 public:
  explicit GUIDialog(const std::string& caption = std::string());
  GUIDialog(const GUIDialog& other) = default;

  ICloneAble* Clone() const override;
  // The caption bar's gradient and caption, then the background and edge.
  void DisplayOnPage(GUIComponentDisplayer* displayer, int32_t x, int32_t y) override;
};
