// CaptionBanner: a line of text in a GUI frame, static (the counters) or sliding in, holding
// and sliding out (titles, "Completed!", death messages).
#pragma once

#include <initializer_list>
#include <string>

#include "foundation/MathIterator.h"

class XRenderer;

class CaptionBanner {
 public:
  // x of the plain and animated banners that centres them on the 800-pixel-wide screen.
  static constexpr int Centred = -1000;
  static constexpr int ScreenWidth = 800;

  // An empty static banner: no text, nothing drawn but its frame, never finished.
  CaptionBanner() = default;
  // A static counter banner at (x, 6): 192 pixels wide, text doubled and right aligned,
  // icon drawn at twice its size at x (empty = none).
  CaptionBanner(const std::string& text, const std::string& icon, int x);
  // A plain (animated false) or sliding banner at top edge y; big means a 64-pixel frame
  // and the text at double size. x may be Centred. A sliding banner enters from the right
  // in 0.5 s, holds holdSeconds and leaves to the left in 0.5 s.
  CaptionBanner(const std::string& text, int y, bool animated, bool big, int x, float holdSeconds);

  // Moves a sliding banner along its chain; nothing for the others.
  void Update(float seconds);
  // True once a sliding banner has left the screen; never for the others.
  bool IsFinished() const;
  // Frame, text and icon in the font "GUI"; a missing font draws the frame only.
  void Draw(XRenderer* renderer) const;
  // Draw's three parts: the frame (alpha-tested), the text and the icon (both blended; each
  // expects the mode the one before it set).
  void DrawFrame(XRenderer* renderer) const;
  void DrawCaption(XRenderer* renderer) const;
  void DrawIcon(XRenderer* renderer) const;
  // Banners that lie apart, none over another (play's rows: the counters at the top, the
  // messages and the title in rows of their own): the pictures of Draw for each, drawn as
  // every frame, then every text, then every icon. The renderer joins each part of all of
  // them into one draw instead of three draws a banner. Nulls are left out.
  static void DrawApart(XRenderer* renderer, std::initializer_list<const CaptionBanner*> banners);

  const std::string& Text() const { return m_Text; }
  const std::string& Icon() const { return m_Icon; }
  int X() const { return m_X; }
  int Y() const { return m_Y; }
  int CurrentX() const { return m_CurrentX; }
  int BoxWidth() const { return m_BoxWidth; }
  int TextWidth() const { return m_TextWidth; }
  int Inset() const { return m_Inset; }
  bool IsAnimated() const { return m_Animated; }
  bool IsBig() const { return m_Big; }
  bool IsRightAligned() const { return m_RightAligned; }

 private:
  std::string m_Text;
  int m_X = 0;
  int m_Y = 0;
  bool m_Animated = false;
  bool m_Big = false;
  bool m_RightAligned = false;
  int m_TextWidth = 0;
  int m_Inset = 0;
  int m_BoxWidth = 0;
  int m_CurrentX = 0;
  std::string m_Icon;
  math::Iterator::Chain m_Chain;
  math::Iterator::Chain::tPosition m_Position;
};
