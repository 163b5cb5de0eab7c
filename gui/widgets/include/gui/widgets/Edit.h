// The edit box: single- or multi-line text with a caret, a selection, character filters,
// the clipboard and, in multi-line mode, two scroll bars.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/GUIComponent.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Scrollbar.h"
#include "gui/widgets/Slider.h"

class GUIComponentDisplayer;

enum : uint32_t {
  EDIT_STYLE_FLOAT = 0x1,
  EDIT_STYLE_INTEGER = 0x2,
  EDIT_STYLE_UPPERCASE = 0x4,
  EDIT_STYLE_LOWERCASE = 0x8,
  EDIT_STYLE_NO_MINUS = 0x10,
  EDIT_STYLE_RETURN_EVENT = 0x100,
  EDIT_STYLE_MULTILINE = 0x200,
  EDIT_STYLE_READONLY = 0x400,
  EDIT_STYLE_NO_HSCROLL = 0x800,
  EDIT_STYLE_KEEP_CARET = 0x1000,
};

enum : int32_t {
  EDIT_ID_VERTICAL_SCROLLBAR = 2000000,
  EDIT_ID_HORIZONTAL_SCROLLBAR = 2000001,
};

template <class Base, class ScrollBar, class Slider, class Button>
class AbstractEdit : public Base {
 public:
  AbstractEdit(int32_t width, uint32_t style);
  // The copy builds its own scroll bars.
  AbstractEdit(const AbstractEdit& other);

  using Base::ProcessEvent;
  bool ProcessEvent(const GUI::ComponentEvent& e) override;
  // The scroll bars' events.
  bool ProcessEvent(const GUI::OutputEvent& e) override;
  // The lines joined with "\r\n".
  std::string GetCaption() override;
  uint32_t ModifyStyle(uint32_t add, uint32_t remove) override;
  // The caret blinks with a period of one second.
  void Update(float elapsedSeconds) override;
  // Both replace the text; no output event.
  bool SetCaption(const std::string& caption) override;
  bool SetCaption(const char* caption) override;
  // "AllowedCharacters" and "MaxCharacters" after the skinned component's attributes.
  void ParseXML(const Zor::Strings::XMLElement* element, Zor::IEnvironment* environment) override;

  virtual void SetMaxCharacters(int32_t maxCharacters);
  // False while the caret is hidden (blink phase, no focus, not usable).
  virtual bool GetCaretRect(GUI::tRect& out);
  virtual void ScrollToCaret(bool keepScroll);
  // Lines separated by "\n".
  virtual std::string GetSelectedText();
  virtual bool HasSelection();
  // All four -1 select everything; otherwise both ends must lie inside existing lines.
  virtual void SetSelection(int32_t fromColumn, int32_t fromLine, int32_t toColumn, int32_t toLine);

  void SetText(const std::string& text);
  // Inserts at (column, line), both held to the text; MaxCharacters limits the line.
  void InsertText(int32_t column, int32_t line, const std::string& text);

  const std::vector<std::string>& GetLines() const { return m_Lines; }
  int32_t GetCaretColumn() const { return m_CaretColumn; }
  int32_t GetCaretLine() const { return m_CaretLine; }
  int32_t GetAnchorColumn() const { return m_AnchorColumn; }
  int32_t GetAnchorLine() const { return m_AnchorLine; }
  int32_t GetScrollColumn() const { return m_ScrollColumn; }
  int32_t GetFirstVisibleLine() const { return m_FirstVisibleLine; }
  int32_t GetVisibleLineCount() const { return m_VisibleLineCount; }
  int32_t GetCaretX() const { return m_CaretX; }
  int32_t GetMaxCharacters() const { return m_MaxCharacters; }
  const std::string& GetAllowedCharacters() const { return m_AllowedCharacters; }
  void SetAllowedCharacters(const std::string& allowed) { m_AllowedCharacters = allowed; }
  ScrollBar* GetHorizontalScrollBar() const { return m_HorizontalScrollBar; }
  ScrollBar* GetVerticalScrollBar() const { return m_VerticalScrollBar; }

 protected:
  using Base::m_Style;
  using Base::m_Flags;
  using Base::m_Font;
  using Base::m_ClientRect;

  int32_t LineHeight() const;
  int32_t CharWidth(unsigned char c) const;
  // Width of the characters of the line from..to (held to the line). The walk stops once
  // the width reaches cap: a frame or a key needs no more than a screen can show, whatever
  // the line's length.
  int32_t MeasureLine(int32_t line, int32_t from, int32_t to, int32_t cap = INT32_MAX) const;
  // The first column from `from` on whose character starts at or beyond room pixels: the
  // end of what a box of that width shows.
  int32_t VisibleEnd(int32_t line, int32_t from, int32_t room) const;
  // Where the line's shown part (from the scroll column on) starts for the text alignment.
  int32_t LineLeft(int32_t line) const;
  int32_t ClientWidth() const { return m_ClientRect.right - m_ClientRect.left; }
  int32_t ClientHeight() const { return m_ClientRect.bottom - m_ClientRect.top; }
  // The selection's ends in text order; false without a selection.
  bool SelectionBounds(int32_t& c0, int32_t& l0, int32_t& c1, int32_t& l1);

  bool m_MouseSelecting = false;
  std::string m_AllowedCharacters;
  int32_t m_CaretX = 0;
  int32_t m_AnchorColumn = -1;
  int32_t m_AnchorLine = -1;
  int32_t m_MaxCharacters = -1;
  int32_t m_ScrollColumn = 0;
  int32_t m_FirstVisibleLine = 0;
  int32_t m_CaretColumn = 0;
  int32_t m_CaretLine = 0;
  int32_t m_VisibleLineCount = 1;
  float m_CaretBlinkTime = 0.0f;
  // Children of the box; the tree owns them.
  ScrollBar* m_HorizontalScrollBar = nullptr;
  ScrollBar* m_VerticalScrollBar = nullptr;
  std::vector<std::string> m_Lines{std::string()};

 private:
  bool Usable() { return this->IsUsable(); }
  void ClearSelection() { m_AnchorColumn = m_AnchorLine = -1; }
  // An anchor on the caret is no selection; left set, the next move would make one.
  void DropEmptyAnchor();
  void ClampCaret();
  // Shift keeps or starts the selection; without Shift a selection only ends (false).
  bool PrepareMove(bool shift);
  void ReplaceSelection(const std::string& text);
  void KeepCaretLineVisible();
  void UpdateScrollBars();
  void BuildScrollBars(bool withIDs);
  ScrollBar* MakeScrollBar(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t style, int32_t id);
  void ApplyStyleChange();
  bool OnKeyDown(const GUI::ComponentEvent& e);
  bool OnChar(const GUI::ComponentEvent& e);
  void MoveCaretToMouse(const GUI::ComponentEvent& e);
  void Changed() { this->RaiseGlobalEvent(OET_TEXT_CHANGED); }
};

class GUIEdit : public AbstractEdit<GUIComponent, GUIScrollBar, GUISlider, GUIButton> {
 public:
  GUIEdit(int32_t width = 0, uint32_t style = 0);
  GUIEdit(const GUIEdit& other) = default;

  static ICloneAble* Create();
  ICloneAble* Clone() const override;

  using AbstractEdit::ProcessEvent;
  // Enabling and disabling recolour the background.
  bool ProcessEvent(const GUI::ComponentEvent& e) override;
  void DisplayClient(GUIComponentDisplayer* displayer, int32_t x, int32_t y) override;

 private:
  void ApplyBackground(bool enabled);
};
