// The edit box: text and caret keeping, keys and typed characters, the selection, the
// clipboard, scrolling and wrapping, its scroll bars and its drawing.
#include "gui/widgets/Edit.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "foundation/StringUtil.h"
#include "foundation/XMLElement.h"
#include "framework/CloneFactory.h"
#include "gui/GUIComponentDisplayer.h"
#include "gui/GUIText.h"
#include "gui/widgets/Clipboard.h"
#include "interfaces/ScanCodes.h"
#include "interfaces/XFont.h"
#include "interfaces/XRenderer.h"

namespace {

// Holds text as a list of lines, with a caret and an anchor that marks the other end of the
// selection. Events enter through ProcessEvent, which hands mouse moves, keys and characters to
// their own handlers. These change the lines, then ScrollToCaret turns the caret into a pixel
// position and shifts the first shown column, while UpdateScrollBars refits the bars and the count
// of visible lines. The bars answer through the second ProcessEvent, and drawing reads the same
// scroll state. The editing code relies on there being at least one line, even in an empty box.
int32_t Length(const std::string& s) { return static_cast<int32_t>(s.size()); }

// Past this many pixels right of a box its caret is off any screen: no need to measure on.
constexpr int32_t kFarPixels = 1 << 14;

// Widths are summed in 64 bits and cut here, so a huge sum stays huge instead of turning negative.
int32_t Saturate(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

#define EDIT_TEMPLATE template <class Base, class ScrollBar, class Slider, class Button>
#define EDIT AbstractEdit<Base, ScrollBar, Slider, Button>

EDIT_TEMPLATE
EDIT::AbstractEdit(int32_t width, uint32_t style) : Base(0, 0, width, 0, 0) {
  this->SetName("Edit");
  m_Flags |= CFT_TAB_STOP;
  this->m_TextAlignment = TXA_LEFT | TXA_VCENTER;
  m_Style = style;
  // The bars are built here to get their IDs: ApplyStyleChange would build missing ones with ID 0,
  // but leaves existing ones alone.
  if (style & EDIT_STYLE_MULTILINE) BuildScrollBars(true);
  ApplyStyleChange();
  this->RecalcClientRect();
}

// The two scroll bar pointers are left out of the list on purpose of ownership: the copy builds
// bars of its own, which listen to the copy and not to the source.
EDIT_TEMPLATE
EDIT::AbstractEdit(const AbstractEdit& other)
    : Base(other), m_AllowedCharacters(other.m_AllowedCharacters), m_CaretX(other.m_CaretX),
      m_AnchorColumn(other.m_AnchorColumn), m_AnchorLine(other.m_AnchorLine),
      m_MaxCharacters(other.m_MaxCharacters), m_ScrollColumn(other.m_ScrollColumn),
      m_FirstVisibleLine(other.m_FirstVisibleLine), m_CaretColumn(other.m_CaretColumn),
      m_CaretLine(other.m_CaretLine), m_VisibleLineCount(other.m_VisibleLineCount),
      m_CaretBlinkTime(other.m_CaretBlinkTime), m_Lines(other.m_Lines) {
  if (m_Style & EDIT_STYLE_MULTILINE) BuildScrollBars(true);
  ApplyStyleChange();
  UpdateScrollBars();
}

// --- measuring ---------------------------------------------------------------------------

EDIT_TEMPLATE
int32_t EDIT::LineHeight() const {
  // Zero stands for no usable font, and callers must test for it before they divide by the height.
  const int32_t h = m_Font ? m_Font->TextHeight(nullptr) : 0;
  return h > 0 ? h : 0;
}

EDIT_TEMPLATE
int32_t EDIT::CharWidth(unsigned char c) const {
  if (!m_Font) return 0;
  const char text[2] = {static_cast<char>(c), '\0'};
  return m_Font->TextLength(text) + m_Font->LetterSpacing();
}

// Adding stops once the width reaches cap, so the result can pass cap by part of a character. With
// letters 8 wide and a cap of 50 it gives 56 after seven letters. That is enough for callers that
// only ask whether a text fits, and it keeps very long lines cheap.
EDIT_TEMPLATE
int32_t EDIT::MeasureLine(int32_t line, int32_t from, int32_t to, int32_t cap) const {
  if (line < 0 || line >= static_cast<int32_t>(m_Lines.size())) return 0;
  const std::string& s = m_Lines[line];
  from = std::clamp(from, 0, Length(s));
  to = std::clamp(to, 0, Length(s));
  int64_t width = 0;
  for (int32_t i = from; i < to && width < cap; ++i) width += CharWidth(static_cast<unsigned char>(s[i]));
  return static_cast<int32_t>(std::min<int64_t>(width, INT32_MAX));
}

// Returns the column after the last one that shows, counting a character cut by the right edge.
// From column 4 with a room of 50 and letters 8 wide the result is 11. With no room left it
// returns the start column, so there is nothing to draw.
EDIT_TEMPLATE
int32_t EDIT::VisibleEnd(int32_t line, int32_t from, int32_t room) const {
  if (line < 0 || line >= static_cast<int32_t>(m_Lines.size())) return 0;
  const std::string& s = m_Lines[line];
  int32_t i = std::clamp(from, 0, Length(s));
  for (int64_t width = 0; i < Length(s) && width < room; ++i) width += CharWidth(static_cast<unsigned char>(s[i]));
  return i;
}

EDIT_TEMPLATE
int32_t EDIT::LineLeft(int32_t line) const {
  // The centre flag is compared as a whole mask and tested before the right one, so a centred line
  // is never taken for a right-aligned one, even if the flags share bits.
  const bool centred = (this->m_TextAlignment & TXA_HCENTER) == TXA_HCENTER;
  const bool right = !centred && (this->m_TextAlignment & TXA_RIGHT);
  if ((!centred && !right) || line < 0 || line >= static_cast<int32_t>(m_Lines.size())) return 0;
  const int32_t clientW = ClientWidth();
  const int32_t from = std::min(m_ScrollColumn, Length(m_Lines[line]));
  // Measuring one pixel past the box is enough to tell that the line is too wide.
  const int32_t width = MeasureLine(line, from, Length(m_Lines[line]), Saturate(int64_t{clientW} + 1));
  // A line wider than the box starts at its left edge, as a left-aligned one does.
  if (width > clientW) return 0;
  // In a client area 100 wide, a line of 60 starts at 20 when centred and at 40 when
  // right-aligned.
  return centred ? (clientW - width) / 2 : clientW - width;
}

// --- text --------------------------------------------------------------------------------

EDIT_TEMPLATE
bool EDIT::SetCaption(const std::string& caption) {
  SetText(caption);
  return true;
}

EDIT_TEMPLATE
bool EDIT::SetCaption(const char* caption) {
  SetText(caption ? caption : "");
  return true;
}

// The new text goes through InsertText, so wrapping, the character limit and the dropping of
// control characters apply to it as well.
EDIT_TEMPLATE
void EDIT::SetText(const std::string& text) {
  Base::SetCaption(text);
  m_Lines.assign(1, std::string());
  m_ScrollColumn = m_FirstVisibleLine = m_CaretColumn = m_CaretLine = m_CaretX = 0;
  // The old anchor may point at lines that are gone, so it has to go before the new text comes in.
  ClearSelection();
  InsertText(0, 0, text);
  // InsertText leaves the caret behind the text; without the keep-caret style the view and the
  // caret column go back to the start of that line.
  if (!(m_Style & EDIT_STYLE_KEEP_CARET)) m_ScrollColumn = m_CaretColumn = m_CaretX = 0;
  UpdateScrollBars();
}

// Breaks made by wrapping come out like typed ones, as the lines do not record which is which.
// InsertText drops the carriage returns again when such a text is set back.
EDIT_TEMPLATE
std::string EDIT::GetCaption() {
  std::string out;
  for (size_t i = 0; i < m_Lines.size(); ++i) {
    if (i) out += "\r\n";
    out += m_Lines[i];
  }
  return out;
}

// The line is split at the column, the text is added to the first half, and the tail is put back
// at the end, with the caret between them. Inserting "c\nd" at column 2 of "abef" in a multi-line
// box gives "abc" and "def", with the caret at column 1 of the second line.
EDIT_TEMPLATE
void EDIT::InsertText(int32_t column, int32_t line, const std::string& text) {
  int32_t current = std::clamp(line, 0, static_cast<int32_t>(m_Lines.size()) - 1);
  column = std::clamp(column, 0, Length(m_Lines[current]));
  const std::string tail = m_Lines[current].substr(column);
  m_Lines[current].erase(column);
  const bool multiLine = (m_Style & EDIT_STYLE_MULTILINE) != 0;
  const bool wrap = (m_Style & EDIT_STYLE_NO_HSCROLL) && m_Font;
  int32_t wrapWidth = 0;
  if (wrap) {
    // The wrap test below looks at the line before the next character is added, so the width of
    // one W is held back for it.
    wrapWidth = ClientWidth() - m_Font->TextLength("W");
    if (m_VerticalScrollBar) wrapWidth -= m_VerticalScrollBar->GetWidth();
  }
  for (const char ch : text) {
    // The limit counts per line, and -1 means none. Once the current line is full the rest of the
    // text is dropped, later line feeds included.
    if (m_MaxCharacters != -1 && Length(m_Lines[current]) >= m_MaxCharacters) break;
    // Where char is signed, characters above 127 would be negative and fail the test for printable
    // ones.
    const unsigned char c = static_cast<unsigned char>(ch);
    // A full line is broken at its last blank, which is dropped: "hello wor" becomes "hello" and
    // "wor", and the next letter joins the second. A line without a blank stays whole and an empty
    // one follows it.
    if (wrap && c > 31 && m_Font->TextLength(m_Lines[current].c_str()) >= wrapWidth) {
      std::string& full = m_Lines[current];
      const size_t blank = full.find_last_of(' ');
      std::string moved;
      if (blank != std::string::npos) {
        moved = full.substr(blank + 1);
        full.erase(blank);
      }
      // The insert can move all strings in memory, so the reference full must not be used after
      // it.
      m_Lines.insert(m_Lines.begin() + current + 1, moved);
      ++current;
    }
    if (c > 31) {
      m_Lines[current] += static_cast<char>(c);
    } else if (c == '\n' && multiLine) {
      m_Lines.insert(m_Lines.begin() + current + 1, std::string());
      ++current;
    }
    // Carriage returns, tabs, and in a single-line box line feeds, are dropped: a pasted
    // "a\r\nb" must not hide a second line in a field read back as one line.
  }
  // The caret column is read before the tail is added, or it would land at the end of the line
  // instead of behind the inserted text.
  m_CaretColumn = Length(m_Lines[current]);
  m_Lines[current] += tail;
  m_CaretLine = current;
  ScrollToCaret(false);
  // This sets the count of visible lines that KeepCaretLineVisible works with, so it comes first.
  UpdateScrollBars();
  if (m_Style & EDIT_STYLE_KEEP_CARET) KeepCaretLineVisible();
}

// Puts anchor and caret in text order, whichever way the user dragged, and cuts both to the lines
// as they are now. The end column is not part of the selection. Without a selection the four
// outputs are left unset, so the result must be checked.
EDIT_TEMPLATE
bool EDIT::SelectionBounds(int32_t& c0, int32_t& l0, int32_t& c1, int32_t& l1) {
  if (!HasSelection()) return false;
  const int32_t last = static_cast<int32_t>(m_Lines.size()) - 1;
  int32_t ac = m_AnchorColumn, al = std::clamp(m_AnchorLine, 0, last);
  int32_t cc = m_CaretColumn, cl = std::clamp(m_CaretLine, 0, last);
  ac = std::clamp(ac, 0, Length(m_Lines[al]));
  cc = std::clamp(cc, 0, Length(m_Lines[cl]));
  if (al < cl || (al == cl && ac <= cc)) {
    c0 = ac, l0 = al, c1 = cc, l1 = cl;
  } else {
    c0 = cc, l0 = cl, c1 = ac, l1 = al;
  }
  return true;
}

// A negative anchor means no selection, and an anchor right at the caret is an empty one.
EDIT_TEMPLATE
bool EDIT::HasSelection() {
  return m_AnchorLine >= 0 && m_AnchorColumn >= 0 &&
         (m_AnchorLine != m_CaretLine || m_AnchorColumn != m_CaretColumn);
}

EDIT_TEMPLATE
std::string EDIT::GetSelectedText() {
  int32_t c0, l0, c1, l1;
  if (!SelectionBounds(c0, l0, c1, l1)) return std::string();
  if (l0 == l1) return m_Lines[l0].substr(c0, c1 - c0);
  // Lines are joined by a bare line feed here, unlike in GetCaption; InsertText splits at it when
  // the text is pasted into a multi-line box.
  std::string out = m_Lines[l0].substr(c0) + "\n";
  for (int32_t l = l0 + 1; l < l1; ++l) out += m_Lines[l] + "\n";
  out += m_Lines[l1].substr(0, c1);
  return out;
}

EDIT_TEMPLATE
void EDIT::SetSelection(int32_t fromColumn, int32_t fromLine, int32_t toColumn, int32_t toLine) {
  // Four times -1 selects the whole text, with the caret at its end.
  if (fromColumn == -1 && fromLine == -1 && toColumn == -1 && toLine == -1) {
    m_AnchorColumn = m_AnchorLine = 0;
    m_CaretLine = static_cast<int32_t>(m_Lines.size()) - 1;
    m_CaretColumn = Length(m_Lines[m_CaretLine]);
  } else {
    const int32_t count = static_cast<int32_t>(m_Lines.size());
    // All checks come before the first assignment, so a refused position leaves the old selection
    // whole.
    if (fromLine < 0 || fromLine >= count || toLine < 0 || toLine >= count) return;
    if (fromColumn < 0 || toColumn < 0) return;
    if (fromColumn >= Length(m_Lines[fromLine]) || toColumn >= Length(m_Lines[toLine])) return;
    m_AnchorColumn = fromColumn;
    m_AnchorLine = fromLine;
    m_CaretColumn = toColumn;
    m_CaretLine = toLine;
  }
  ScrollToCaret(false);
}

EDIT_TEMPLATE
void EDIT::SetMaxCharacters(int32_t maxCharacters) {
  m_MaxCharacters = maxCharacters;
}

// Does nothing without a selection, so callers that want a plain insert must test HasSelection
// first. An empty text just deletes. With "abc", "mid" and "xyz" selected from column 1 of the
// first to column 2 of the last, "a" and "z" are left.
EDIT_TEMPLATE
void EDIT::ReplaceSelection(const std::string& text) {
  int32_t c0, l0, c1, l1;
  if (!SelectionBounds(c0, l0, c1, l1)) return;
  if (l0 == l1) {
    m_Lines[l0].erase(c0, c1 - c0);
  } else {
    // The two remainders stay lines of their own.
    m_Lines[l0].erase(c0);
    m_Lines[l1].erase(0, c1);
    // Only the lines strictly between go, and only after both ends are cut, since erasing shifts
    // the index of the last line.
    m_Lines.erase(m_Lines.begin() + l0 + 1, m_Lines.begin() + l1);
  }
  m_CaretColumn = c0;
  m_CaretLine = l0;
  // The anchor belongs to text that is now gone; kept, it would span a new selection as soon as
  // the caret moves.
  ClearSelection();
  InsertText(c0, l0, text);
  ClampCaret();
  ScrollToCaret(false);
  UpdateScrollBars();
}

// An anchor left at the caret by a plain click would turn into a selection with the next typed
// character or caret move.
EDIT_TEMPLATE
void EDIT::DropEmptyAnchor() {
  if (m_AnchorLine >= 0 && !HasSelection()) ClearSelection();
}

// Needs at least one line: with none the upper bound would be below the lower one, which
// std::clamp does not allow.
EDIT_TEMPLATE
void EDIT::ClampCaret() {
  m_CaretLine = std::clamp(m_CaretLine, 0, static_cast<int32_t>(m_Lines.size()) - 1);
  m_CaretColumn = std::clamp(m_CaretColumn, 0, Length(m_Lines[m_CaretLine]));
}

// Tells the caller whether to move the caret, and sets up the selection for it. With shift it
// drops an anchor at the caret unless a selection is already being extended. Without shift a
// standing selection is only cleared and the caret stays, so the first press of an arrow key
// deselects and the second one moves.
EDIT_TEMPLATE
bool EDIT::PrepareMove(bool shift) {
  if (shift) {
    if (!HasSelection() && !m_Lines[m_CaretLine].empty()) {
      m_AnchorColumn = m_CaretColumn;
      m_AnchorLine = m_CaretLine;
    }
    return true;
  }
  if (HasSelection()) {
    ClearSelection();
    return false;
  }
  ClearSelection();
  return true;
}

// --- scrolling ---------------------------------------------------------------------------

EDIT_TEMPLATE
void EDIT::ScrollToCaret(bool keepScroll) {
  // Without a font nothing can be measured, so the caret pixel and the scroll column keep their
  // last values.
  if (!m_Font) return;
  ClampCaret();
  // Without the keep-caret style the view does not follow the caret sideways; only the caret pixel
  // is worked out again.
  if (!(m_Style & EDIT_STYLE_KEEP_CARET)) keepScroll = true;
  // Steps of 3 back until the caret is not left of the view, not below 0.
  if (!keepScroll && m_CaretColumn < m_ScrollColumn)
    m_ScrollColumn = std::max(0, m_ScrollColumn - 3 * ((m_ScrollColumn - m_CaretColumn + 2) / 3));
  // Two letter widths are kept free at the right: a box 100 wide with a W of 10 has a limit of 80.
  const int32_t limit = Saturate(int64_t{this->m_Width} - 2 * int64_t{m_Font->TextLength("W")});
  if (keepScroll) {
    // A caret far right of the box is only measured until it is off any screen.
    m_CaretX = MeasureLine(m_CaretLine, m_ScrollColumn, m_CaretColumn, Saturate(int64_t{ClientWidth()} + kFarPixels));
  } else {
    m_CaretX = MeasureLine(m_CaretLine, m_ScrollColumn, m_CaretColumn, limit);
    if (m_CaretX >= limit && m_ScrollColumn < m_CaretColumn) {
      // The view steps forward by 3 columns until the caret fits. Rather than measure again
      // at each step, find the first column from which the caret fits by walking back from
      // the caret over no more than the box shows, then round up to the step; the view never
      // starts past the caret (in a box narrower than two letters nothing fits).
      const std::string& s = m_Lines[m_CaretLine];
      // Example with letters 8 wide, a limit of 80, the view at column 0 and the caret at 20: nine
      // letters make 72 and a tenth would reach the limit, so first ends at 11.
      int32_t first = m_CaretColumn;
      int64_t width = 0;
      while (first > m_ScrollColumn) {
        const int32_t w = CharWidth(static_cast<unsigned char>(s[first - 1]));
        if (width + w >= limit) break;
        width += w;
        --first;
      }
      // Adding 2 rounds the division up: a distance of 11 takes 4 steps, so the view starts at
      // column 12 and the caret lies at pixel 64.
      const int32_t steps = (first - m_ScrollColumn + 2) / 3;
      m_ScrollColumn = std::min(m_ScrollColumn + 3 * steps, m_CaretColumn);
      m_CaretX = MeasureLine(m_CaretLine, m_ScrollColumn, m_CaretColumn, limit);
    }
  }
  // The indent comes last because LineLeft depends on the scroll column that was just settled.
  m_CaretX = Saturate(int64_t{m_CaretX} + LineLeft(m_CaretLine));
}

EDIT_TEMPLATE
void EDIT::KeepCaretLineVisible() {
  if (m_CaretLine < m_FirstVisibleLine)
    m_FirstVisibleLine = m_CaretLine;
  else if (m_CaretLine >= m_FirstVisibleLine + m_VisibleLineCount)
    m_FirstVisibleLine = m_CaretLine - m_VisibleLineCount + 1;
}

EDIT_TEMPLATE
void EDIT::UpdateScrollBars() {
  // The horizontal range is fixed and not taken from the longest line, so the scroll column can
  // lie past a line's end; the measuring and drawing code cuts it to the length.
  if (m_HorizontalScrollBar) m_HorizontalScrollBar->SetRange(0, 2000, 0);
  if (m_VerticalScrollBar) {
    // The height of 20 stands in when there is no font and keeps the division below from failing.
    const int32_t lineHeight = LineHeight() > 0 ? LineHeight() : 20;
    const int32_t barHeight = m_HorizontalScrollBar ? m_HorizontalScrollBar->GetHeight() : 0;
    m_VisibleLineCount = std::max(0, (ClientHeight() - barHeight) / lineHeight);
    const int32_t count = static_cast<int32_t>(m_Lines.size());
    // The range ends where the last line reaches the bottom: 30 lines with 10 visible give 0 to
    // 20, and a text that fits gives 0 to 0.
    m_VerticalScrollBar->SetRange(0, count > m_VisibleLineCount ? count - m_VisibleLineCount : 0, 0);
  }
}

EDIT_TEMPLATE
ScrollBar* EDIT::MakeScrollBar(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t style, int32_t id) {
  auto* bar = new ScrollBar(x, y, w, h, style, id);
  // The caret shows only while the box has the focus, so neither the bar nor its parts may take it
  // on a click.
  bar->ModifyFlags(CFT_NO_FOCUS_ON_CLICK, 0);
  for (int32_t part : {SCROLLBAR_ID_DECREASE, SCROLLBAR_ID_SLIDER, SCROLLBAR_ID_INCREASE})
    if (GUI::Component* c = bar->FindChildByID(part)) c->ModifyFlags(CFT_NO_FOCUS_ON_CLICK, 0);
  this->Add(bar);
  // Listening brings the bar's scroll events here, and also its closing event, which clears our
  // pointer to it.
  bar->AddListener(this);
  return bar;
}

// Builds only the bars that are missing, so it can be called again after any style change. In a
// client area of 200 by 100 the vertical bar gets x 180 and a height of 80, which leaves the
// bottom 20 rows to the horizontal one.
EDIT_TEMPLATE
void EDIT::BuildScrollBars(bool withIDs) {
  const int32_t w = ClientWidth(), h = ClientHeight();
  if (!m_HorizontalScrollBar)
    m_HorizontalScrollBar = MakeScrollBar(0, m_ClientRect.bottom - m_ClientRect.top - 20, w, 20,
                                          SCROLLBAR_STYLE_HORIZONTAL,
                                          withIDs ? EDIT_ID_HORIZONTAL_SCROLLBAR : 0);
  if (!m_VerticalScrollBar)
    m_VerticalScrollBar = MakeScrollBar(w - 20, 0, 20, h - 20, 0, withIDs ? EDIT_ID_VERTICAL_SCROLLBAR : 0);
}

EDIT_TEMPLATE
void EDIT::ApplyStyleChange() {
  if (!(m_Style & EDIT_STYLE_MULTILINE)) {
    ScrollBar* bars[] = {m_HorizontalScrollBar, m_VerticalScrollBar};
    // Both pointers are cleared before the deletion, so code that runs during it finds no bar half
    // gone.
    m_HorizontalScrollBar = m_VerticalScrollBar = nullptr;
    for (ScrollBar* bar : bars)
      if (bar) this->Delete(bar);
    return;
  }
  BuildScrollBars(false);
  // Also a bar built just now: a style that adds both bits at once has no horizontal bar.
  m_HorizontalScrollBar->SetSize(m_HorizontalScrollBar->GetWidth(), (m_Style & EDIT_STYLE_NO_HSCROLL) ? 0 : 20);
}

EDIT_TEMPLATE
uint32_t EDIT::ModifyStyle(uint32_t add, uint32_t remove) {
  const uint32_t style = Base::ModifyStyle(add, remove);
  ApplyStyleChange();
  return style;
}

EDIT_TEMPLATE
void EDIT::Update(float elapsedSeconds) {
  Base::Update(elapsedSeconds);
  // The blink time runs from 0 to 1 and starts over; GetCaretRect shows the caret in the first
  // half. A time of 1.2 goes on as 0.2, so a slow frame does not reset the rhythm.
  m_CaretBlinkTime += elapsedSeconds;
  while (m_CaretBlinkTime >= 1.0f) m_CaretBlinkTime -= 1.0f;
}

// The rectangle is relative to the client area. In the dark half of the blink it is emptied, but
// for a box without focus it is left untouched, so only the result tells whether to draw.
EDIT_TEMPLATE
bool EDIT::GetCaretRect(GUI::tRect& out) {
  if (!this->IsUsable() || !(m_Flags & CFT_FOCUSED)) return false;
  if (m_CaretBlinkTime > 0.5f) {
    out = GUI::tRect{};
    return false;
  }
  const int32_t lineHeight = m_Font ? m_Font->TextHeight(nullptr) : this->m_Height;
  const int32_t top = (m_Style & EDIT_STYLE_MULTILINE) ? (m_CaretLine - m_FirstVisibleLine) * lineHeight
                                                        : (ClientHeight() - lineHeight) / 2;
  out = GUI::tRect{m_CaretX, top, m_CaretX + 2, top + lineHeight};
  return true;
}

// --- events ------------------------------------------------------------------------------

EDIT_TEMPLATE
bool EDIT::ProcessEvent(const GUI::OutputEvent& e) {
  GUI::Component* sender = e.Sender;
  if (!sender) return false;
  if (e.Type == OET_CLOSING) {
    // A closing bar must be forgotten at once, or the next UpdateScrollBars would reach into a
    // dead object.
    if (sender == m_HorizontalScrollBar) m_HorizontalScrollBar = nullptr;
    if (sender == m_VerticalScrollBar) m_VerticalScrollBar = nullptr;
  } else if (e.Type == OET_SCROLLED) {
    if (sender == m_VerticalScrollBar) {
      m_FirstVisibleLine = std::max(0, static_cast<int32_t>(e.Param1));
    } else if (sender == m_HorizontalScrollBar) {
      m_ScrollColumn = std::max(0, static_cast<int32_t>(e.Param1));
      // The view has to stay where the bar put it; passing true updates the caret pixel without
      // scrolling back to the caret.
      ScrollToCaret(true);
    }
  }
  return false;
}

EDIT_TEMPLATE
void EDIT::MoveCaretToMouse(const GUI::ComponentEvent& e) {
  // Captured events come relative to the corner, routed ones to the client area.
  GUI::tPoint p = e.Position;
  if (this->GetCapture() == this) {
    p.x -= m_ClientRect.left;
    p.y -= m_ClientRect.top;
  }
  GUI::tPoint origin;
  // Aligning an empty text gives the point where the first line starts, so clicks follow the same
  // alignment as the box.
  GUI::AlignText(origin, m_Font, std::string(), this->m_TextAlignment,
                 GUI::tRect{0, 0, ClientWidth(), ClientHeight()});
  const int32_t dx = p.x - origin.x;
  const int32_t lineHeight = LineHeight();
  int32_t line = lineHeight > 0 ? (p.y - origin.y) / lineHeight + m_FirstVisibleLine : 0;
  if (line < 0) {
    line = 0;
    m_CaretLine = 0;
  }
  // A click below the last line keeps the caret line; at most the column goes to 0.
  const bool exists = line < static_cast<int32_t>(m_Lines.size());
  if (dx <= 0) {
    if (exists) m_CaretLine = line;
    m_CaretColumn = 0;
  } else if (exists) {
    m_CaretLine = line;
    const std::string& s = m_Lines[line];
    int32_t column = Length(s);
    int32_t left = 0;
    // The first shown column is the scroll column, so widths are added from there; a click behind
    // the text keeps the line's length.
    for (int32_t i = std::min(m_ScrollColumn, Length(s)); i < Length(s); ++i) {
      const int32_t w = CharWidth(static_cast<unsigned char>(s[i]));
      if (dx < left + w) {
        // The nearer side of the letter wins: for one from pixel 16 to 24, a click at 21 puts the
        // caret behind it and one at 20 before it.
        column = dx > left + w / 2 ? i + 1 : i;
        break;
      }
      left += w;
    }
    m_CaretColumn = column;
  }
  ClampCaret();
  // The first move after the press sets the anchor where the caret has just landed; later moves
  // leave it, so the selection grows from there.
  if (m_MouseSelecting && exists && !m_Lines[line].empty() && m_AnchorLine < 0) {
    m_AnchorColumn = m_CaretColumn;
    m_AnchorLine = m_CaretLine;
  }
  ScrollToCaret(false);
}

EDIT_TEMPLATE
bool EDIT::OnKeyDown(const GUI::ComponentEvent& e) {
  const bool ctrl = (e.Param & 1) != 0;
  const bool shift = (e.Param & 2) != 0;
  const uint16_t key = e.Key;
  const bool multiLine = (m_Style & EDIT_STYLE_MULTILINE) != 0;
  // The branches below index the caret line unchecked, so the caret has to be valid first.
  ClampCaret();
  DropEmptyAnchor();

  if (ctrl && key == ScanCode::X) {
    const std::string text = GetSelectedText();
    if (!text.empty()) {
      // The text is stored before it is removed, and without a selection the clipboard keeps what
      // it had.
      WidgetClipboard::Get()->SetText(text);
      ReplaceSelection(std::string());
      Changed();
    }
    return true;
  }
  if (ctrl && key == ScanCode::C) {
    const std::string text = GetSelectedText();
    if (!text.empty()) WidgetClipboard::Get()->SetText(text);
    return true;
  }
  if (ctrl && key == ScanCode::V) {
    std::string text;
    if (!WidgetClipboard::Get()->GetText(text)) return true;
    // The cut comes before the filter, so the filter never runs over more than the permitted size.
    if (text.size() > WidgetClipboard::kMaxPasteBytes) text.resize(WidgetClipboard::kMaxPasteBytes);
    // Line feeds are filtered too, so a box with a list of allowed characters joins pasted lines
    // unless the list holds them.
    if (!m_AllowedCharacters.empty()) {
      std::string kept;
      for (char c : text)
        if (m_AllowedCharacters.find(c) != std::string::npos) kept += c;
      text.swap(kept);
    }
    if (HasSelection())
      ReplaceSelection(text);
    else
      InsertText(m_CaretColumn, m_CaretLine, text);
    Changed();
    return true;
  }
  if (ScanCode::Is(key, ScanCode::Home, ScanCode::PadHome)) {
    if (ctrl) {
      // PrepareMove changes the selection, so it is called last, once it is known that the caret
      // has somewhere to go. The other keys follow the same order.
      if (m_CaretLine == 0 || !PrepareMove(shift)) return true;
      m_CaretLine = m_FirstVisibleLine = m_CaretX = 0;
    } else {
      if (m_CaretColumn == 0 || !PrepareMove(shift)) return true;
    }
    m_CaretColumn = m_ScrollColumn = 0;
    ScrollToCaret(false);
    UpdateScrollBars();
    return true;
  }
  if (ScanCode::Is(key, ScanCode::End, ScanCode::PadEnd)) {
    const int32_t last = static_cast<int32_t>(m_Lines.size()) - 1;
    if (ctrl) {
      if (m_CaretLine < last && PrepareMove(shift)) {
        m_CaretLine = last;
        m_CaretColumn = Length(m_Lines[last]);
        ScrollToCaret(false);
        // A jump over many lines can leave the view behind, which a move within one line cannot.
        KeepCaretLineVisible();
      }
    } else if (m_CaretColumn != Length(m_Lines[m_CaretLine]) && PrepareMove(shift)) {
      m_CaretColumn = Length(m_Lines[m_CaretLine]);
      ScrollToCaret(false);
    }
    return true;
  }
  if (ScanCode::Is(key, ScanCode::Left, ScanCode::PadLeft) ||
      ScanCode::Is(key, ScanCode::Right, ScanCode::PadRight)) {
    const bool left = ScanCode::Is(key, ScanCode::Left, ScanCode::PadLeft);
    const bool atEnd = left ? m_CaretColumn == 0 : m_CaretColumn == Length(m_Lines[m_CaretLine]);
    // The arrows do not cross into the next or previous line; at an end they only drop the
    // selection.
    if (atEnd) {
      ClearSelection();
    } else if (PrepareMove(shift)) {
      m_CaretColumn += left ? -1 : 1;
      ScrollToCaret(false);
      UpdateScrollBars();
    }
    return true;
  }
  if (ScanCode::Is(key, ScanCode::Up, ScanCode::PadUp) ||
      ScanCode::Is(key, ScanCode::Down, ScanCode::PadDown)) {
    if (!multiLine) return Base::ProcessEvent(e);
    const bool up = ScanCode::Is(key, ScanCode::Up, ScanCode::PadUp);
    const int32_t target = m_CaretLine + (up ? -1 : 1);
    if (target >= 0 && target < static_cast<int32_t>(m_Lines.size())) {
      if (!PrepareMove(shift)) return true;
      m_CaretLine = target;
      // The column is cut to a shorter line and not remembered: from column 10 over a line of 4
      // letters the caret goes on at column 4.
      m_CaretColumn = std::min(m_CaretColumn, Length(m_Lines[target]));
      ScrollToCaret(false);
      UpdateScrollBars();
      KeepCaretLineVisible();
    } else {
      ClearSelection();
    }
    // Unlike the other keys, up and down are passed on to the base even after the caret has moved.
    return Base::ProcessEvent(e);
  }
  if (ScanCode::Is(key, ScanCode::Delete, ScanCode::PadDelete)) {
    std::string& line = m_Lines[m_CaretLine];
    // ReplaceSelection can move the lines in memory, so the reference line is not used again in
    // this branch.
    if (HasSelection()) {
      ReplaceSelection(std::string());
    } else if (m_CaretColumn < Length(line)) {
      line.erase(m_CaretColumn, 1);
    } else if (m_CaretLine + 1 < static_cast<int32_t>(m_Lines.size())) {
      // At a line's end the next line is pulled up. It is appended first and erased after; the
      // erase leaves the reference to the earlier line valid.
      line += m_Lines[m_CaretLine + 1];
      m_Lines.erase(m_Lines.begin() + m_CaretLine + 1);
    } else {
      // Nothing was deleted at the end of the text, so no change is reported.
      return true;
    }
    UpdateScrollBars();
    Changed();
    return true;
  }
  if (key == ScanCode::Backspace) {
    if (HasSelection()) {
      ReplaceSelection(std::string());
      Changed();
    } else if (m_CaretColumn > 0) {
      m_Lines[m_CaretLine].erase(m_CaretColumn - 1, 1);
      --m_CaretColumn;
      ScrollToCaret(false);
      UpdateScrollBars();
      Changed();
    }
    return true;
  }
  if (ScanCode::Is(key, ScanCode::Return, ScanCode::PadEnter)) {
    const bool removed = HasSelection();
    // The selection goes first in every style, and removed remembers it so that the change is
    // still reported when no line is added.
    if (removed) ReplaceSelection(std::string());
    if (m_Style & EDIT_STYLE_RETURN_EVENT) {
      // With this style the key is reported and adds no line, even in a multi-line box.
      this->RaiseGlobalEvent(OET_TEXT_RETURN);
      if (removed) {
        UpdateScrollBars();
        Changed();
      }
    } else if (multiLine) {
      std::string& line = m_Lines[m_CaretLine];
      // The rest is copied out because inserting a line can move the strings and leave the
      // reference line dangling.
      const std::string rest = line.substr(m_CaretColumn);
      line.erase(m_CaretColumn);
      m_Lines.insert(m_Lines.begin() + m_CaretLine + 1, rest);
      ++m_CaretLine;
      m_CaretColumn = 0;
      ScrollToCaret(false);
      KeepCaretLineVisible();
      UpdateScrollBars();
      Changed();
    } else if (removed) {
      UpdateScrollBars();
      Changed();
    }
    return true;
  }
  return Base::ProcessEvent(e);
}

// Characters this box does not handle go to the base, while those refused by the number styles or
// the limit are swallowed with true.
EDIT_TEMPLATE
bool EDIT::OnChar(const GUI::ComponentEvent& e) {
  // Codes past 255 have no 8-bit character: they are not this box's.
  if (e.Key > 255 || e.Key < 32 || (m_Style & EDIT_STYLE_READONLY)) return Base::ProcessEvent(e);
  const unsigned char c = static_cast<unsigned char>(e.Key);
  if (!m_AllowedCharacters.empty() && m_AllowedCharacters.find(static_cast<char>(c)) == std::string::npos)
    return Base::ProcessEvent(e);
  ClampCaret();
  DropEmptyAnchor();
  const std::string& line = m_Lines[m_CaretLine];
  const bool digit = c >= '0' && c <= '9';
  // A minus counts only in front of the text, so "-5" can be typed but "5-" cannot.
  const bool minusHere = c == '-' && m_CaretColumn == 0 && !(m_Style & EDIT_STYLE_NO_MINUS);
  bool accepted = true;
  if (m_Style & EDIT_STYLE_INTEGER)
    accepted = digit || minusHere;
  else if (m_Style & EDIT_STYLE_FLOAT)
    accepted = digit || minusHere || (c == '.' && line.find('.') == std::string::npos);
  // A full line still takes a character when a selection is there, since typing over it makes
  // room.
  const bool full = m_MaxCharacters != -1 && Length(line) >= m_MaxCharacters && !HasSelection();
  if (full || !accepted) return true;
  unsigned char typed = c;
  // ASCII letters only: the classic conversions are undefined for negative chars and
  // would leave Latin-1 letters alone anyway.
  if ((m_Style & EDIT_STYLE_LOWERCASE) && typed < 128) typed = static_cast<unsigned char>(std::tolower(typed));
  // This comes second, so upper case wins when both styles are set.
  if ((m_Style & EDIT_STYLE_UPPERCASE) && typed < 128) typed = static_cast<unsigned char>(std::toupper(typed));
  const std::string text(1, static_cast<char>(typed));
  if (HasSelection()) {
    // ReplaceSelection moves the caret past the text by itself; the plain insert has to do it by
    // hand.
    ReplaceSelection(text);
  } else {
    m_Lines[m_CaretLine].insert(static_cast<size_t>(m_CaretColumn), text);
    ++m_CaretColumn;
  }
  ScrollToCaret(false);
  Changed();
  return true;
}

EDIT_TEMPLATE
bool EDIT::ProcessEvent(const GUI::ComponentEvent& e) {
  if ((m_Flags & CFT_DELETED) || this->IsHidden()) {
    // A box hidden while the button is held still lets go of the mouse.
    if (e.Type == CET_LBUTTON_UP && this->GetCapture() == this) this->GetRoot()->ReleaseCapture();
    m_MouseSelecting = false;
    return true;
  }
  switch (e.Type) {
    case CET_MOUSE_MOVE:
      if ((e.Flags & 1) && Usable()) MoveCaretToMouse(e);
      break;
    case CET_MOUSE_WHEEL:
      // The wheel is handed to the bar, and a scroll it raises comes back through the other
      // ProcessEvent.
      if (m_VerticalScrollBar) return GUI::ComponentContainer::DeliverEvent(m_VerticalScrollBar, e);
      break;
    case CET_LBUTTON_DOWN:
      if (Usable()) {
        ClearSelection();
        // The capture lets the box see the release even when the button goes up outside it, so the
        // drag can end.
        this->GetRoot()->SetCapture(this);
        m_MouseSelecting = true;
      }
      break;
    case CET_LBUTTON_UP:
      // The capture is let go before the usable test, or a box disabled during a drag would hold
      // the mouse.
      if (this->GetCapture() == this) this->GetRoot()->ReleaseCapture();
      if (Usable()) {
        m_MouseSelecting = false;
        DropEmptyAnchor();
      }
      break;
    case CET_KEY_DOWN:
      if (Usable() && !(m_Style & EDIT_STYLE_READONLY)) return OnKeyDown(e);
      break;
    case CET_CHAR: return OnChar(e);
    case CET_SET_SIZE: {
      // The base goes first because the client size read below depends on the new size.
      Base::ProcessEvent(e);
      if (m_HorizontalScrollBar && m_VerticalScrollBar) {
        const int32_t w = ClientWidth(), h = ClientHeight();
        // With bars of 20 in a client area of 200 by 100, the vertical bar goes to x 180 with a
        // height of 80, the horizontal one to y 80 with a width of 180, and the corner stays free.
        // A horizontal bar of height 0 gives the vertical one the full height.
        const int32_t vw = m_VerticalScrollBar->GetWidth(), hh = m_HorizontalScrollBar->GetHeight();
        m_VerticalScrollBar->SetPosition(w - vw, 0);
        m_VerticalScrollBar->SetSize(vw, h - hh);
        m_HorizontalScrollBar->SetPosition(0, h - hh);
        m_HorizontalScrollBar->SetSize(w - vw, hh);
      }
      UpdateScrollBars();
      return true;
    }
    default: break;
  }
  return Base::ProcessEvent(e);
}

EDIT_TEMPLATE
void EDIT::ParseXML(const Zor::Strings::XMLElement* element, Zor::IEnvironment* environment) {
  Base::ParseXML(element, environment);
  if (!element) return;
  // An attribute that is absent leaves the value the box already had.
  if (element->HasAttribute("AllowedCharacters")) m_AllowedCharacters = element->GetAttribute("AllowedCharacters");
  if (element->HasAttribute("MaxCharacters"))
    m_MaxCharacters = static_cast<int32_t>(StringToInt(element->GetAttribute("MaxCharacters")));
}

// The member bodies live in this source file, so each set of base and bar types in use needs its
// instance made here.
template class AbstractEdit<GUIComponent, GUIScrollBar, GUISlider, GUIButton>;

#undef EDIT
#undef EDIT_TEMPLATE

// --- GUIEdit -----------------------------------------------------------------------------

namespace {
// The factory function supplies the constructor arguments: zero width and no style bits.
const ClassRegistration<GUIEdit> kRegistration(GUIComponentDisplayer::Instance(), "Edit",
    [] { return new GUIEdit(0, 0); });
}  // namespace

GUIEdit::GUIEdit(int32_t width, uint32_t style) : AbstractEdit(width, style) {
  // This replaces the alignment set by the template constructor: several lines start at the top, a
  // single one sits in the middle. Mouse positions are worked out from the same value.
  m_TextAlignment = (style & EDIT_STYLE_MULTILINE) ? (TXA_LEFT | TXA_MULTILINE) : (TXA_LEFT | TXA_VCENTER);
  ApplyBackground(IsUsable());
  ModifyEdge(EDGE_SUNKEN, 0);
}

ICloneAble* GUIEdit::Create() { return kRegistration.Create(); }

ICloneAble* GUIEdit::Clone() const { return kRegistration.Clone(*this); }

void GUIEdit::ApplyBackground(bool enabled) {
  const uint32_t colour = enabled ? GetColour(5)
                                  : (GUIComponentDisplayer::Instance()->GetColor(GUI_COLOR_BTNFACE) | 0xFF000000u);
  SetColour(GUI_COLOR_BTNFACE, colour, true);
}

bool GUIEdit::ProcessEvent(const GUI::ComponentEvent& e) {
  // The base has not handled the event yet, so the new state is taken from the event and not from
  // IsUsable.
  if (e.Type == CET_ENABLE) ApplyBackground(e.Param != 0);
  return AbstractEdit::ProcessEvent(e);
}

void GUIEdit::DisplayClient(GUIComponentDisplayer* displayer, int32_t x, int32_t y) {
  XRenderer* renderer = displayer ? displayer->GetRenderer() : nullptr;
  if (!renderer) return;
  GUI::tRect caret;
  if (GetCaretRect(caret)) {
    int32_t cx = x + caret.left, cy = y + caret.top, cw = caret.right - caret.left, ch = caret.bottom - caret.top;
    displayer->VirtualToScreenRect(cx, cy, cw, ch);
    const uint32_t colour = GetColour(GUI_COLOR_CURSOR);
    renderer->SetRenderMode(XRenderer::RM_COLORED);
    renderer->SetTexture(0, nullptr);
    renderer->RenderQuad2d(cx, cy, cw, ch, colour, colour, colour, colour, 0.0f);
  }
  const int32_t clientW = ClientWidth(), clientH = ClientHeight();
  // At least 1, since the client height is divided by it below.
  const int32_t lineHeight = m_Font ? std::max(1, m_Font->TextHeight(nullptr)) : 12;
  const int32_t visible = m_Font ? std::max(1, clientH / lineHeight) : 1;
  const bool multiLine = (m_Style & EDIT_STYLE_MULTILINE) != 0;
  int32_t top = multiLine ? 0 : (clientH - lineHeight) / 2;
  int32_t c0 = 0, l0 = 0, c1 = 0, l1 = 0;
  const bool selection = SelectionBounds(c0, l0, c1, l1);
  // Centring is already in the left and top positions worked out here; left in the flags it would
  // be applied a second time.
  const uint32_t flags = (m_TextAlignment & ~TXA_MULTILINE & ~TXA_HCENTER & ~TXA_VCENTER) | TXA_LEFT | TXA_TOP;
  for (int32_t i = 0; i < visible; ++i, top += lineHeight) {
    const int32_t index = m_FirstVisibleLine + i;
    if (index < 0 || index >= static_cast<int32_t>(m_Lines.size())) break;
    if (!m_Font) continue;
    const std::string& line = m_Lines[index];
    // Only the columns the box shows are measured and drawn: a frame costs what is
    // visible, not what the line holds.
    const int32_t from = std::min(m_ScrollColumn, Length(line));
    const int32_t left = LineLeft(index);
    const int32_t end = VisibleEnd(index, from, clientW - left);
    // The selected columns of this line, if any, cut to the shown ones.
    int32_t s0 = 0, s1 = 0;
    if (selection && index >= l0 && index <= l1) {
      // Lines inside the selection are taken whole, and only the first and last are cut at its
      // ends. A selection of columns 2 to 8 in a view from 3 to 11 becomes 3 to 8.
      s0 = std::clamp(index == l0 ? c0 : 0, from, end);
      s1 = std::clamp(index == l1 ? c1 : Length(line), from, end);
    }
    if (s1 > s0) {
      const int32_t bx = left + MeasureLine(index, from, s0);
      // The box is drawn before the text, or it would cover the selected letters.
      displayer->DrawBox(x + bx, y + top, MeasureLine(index, s0, s1), lineHeight,
                         GUIComponentDisplayer::Instance()->GetColor(GUI_COLOR_HIGHLIGHT) | 0xFF000000u);
    }
    // The cuts split the line into the parts before, in and after the selection. "hello world"
    // with cuts 3, 3, 8 and 11 gives nothing, "lo wo" and "rld". Without a selection the first two
    // parts are empty and the last one is the whole shown text.
    const int32_t cuts[4] = {from, std::max(from, s0), std::max(from, s1), end};
    int32_t px = left;
    for (int piece = 0; piece < 3; ++piece) {
      const int32_t a = cuts[piece], b = std::max(cuts[piece], cuts[piece + 1]);
      if (b <= a) continue;
      const std::string text = line.substr(a, b - a);
      const GUI::tRect area{px, top, clientW, top + lineHeight};
      const uint32_t colour = GetColour(piece == 1 ? GUI_COLOR_HIGHLIGHTTEXT : GUI_COLOR_WINDOWTEXT);
      displayer->DrawText(m_Font, x, y, text.c_str(), flags, colour, &area);
      // Each part starts where the one before it ended, measured with the same widths as the
      // caret.
      px += MeasureLine(index, a, b);
    }
  }
}
