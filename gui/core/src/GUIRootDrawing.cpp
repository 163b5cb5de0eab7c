// GUIComponentDisplayer drawing: clip and offset, the tree walk, the background picture,
// edges, sections, strips, tiles, boxes, frames and text.
#include <algorithm>

#include "foundation/Environment.h"
#include "foundation/Log.h"
#include "foundation/RectClip.h"
#include "gui/GUIComponentDisplayer.h"
#include "gui/GUIScreen.h"
#include "gui/GUIText.h"
#include "interfaces/IAssetLoader.h"
#include "interfaces/XRenderer.h"

namespace {

// The drawing walk still updates each component it reaches (a hidden one is updated but
// not drawn), but time has already advanced in the update pass of the same frame: passing
// it again ran every timer (caret blink, tooltip delay, sliding panels) twice as fast.
constexpr float kDrawElapsed = 0.0f;

// The search compares addresses and does not touch what c points to, so it can be asked about a
// component that has just left the list.
bool IsListed(const std::vector<GUI::Component*>& list, const GUI::Component* c) {
  return std::find(list.begin(), list.end(), c) != list.end();
}

// Where c is in the list (list.size() when it is not): at index, as it is unless the walk's
// own calls changed the list, or else wherever a search finds it. Searching every time made
// drawing many children quadratic.
size_t FindFrom(const std::vector<GUI::Component*>& list, const GUI::Component* c, size_t index) {
  // The bounds test comes first because an update may have shortened the list below index. When
  // the guess fails, the whole list is searched.
  if (index < list.size() && list[index] == c) return index;
  return static_cast<size_t>(std::find(list.begin(), list.end(), c) - list.begin());
}

// Either flag is enough to keep a component from being drawn. The walk asks after the component's
// update, since that update may hide or delete it.
bool IsDrawable(const GUI::Component* c) {
  return !(c->GetFlags() & (CFT_DELETED | CFT_HIDDEN));
}

// The section cut to a length along one axis (of its drawn size), with the UV recomputed.
XTextureSection Cut(const XTextureSection& s, int32_t width, int32_t height) {
  // The cut is made on a copy, so the caller's section stays whole for the next piece. Width and
  // height are the section's own, unturned sizes, which is why the strips swap them for a turned
  // section.
  XTextureSection piece = s;
  piece.Width = width;
  piece.Height = height;
  piece.UpdateUV();
  return piece;
}

// Integer division rounding down and up, for negative numerators too (d > 0).
int64_t FloorDiv(int64_t n, int64_t d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }
// Rounding up is rounding down with the sign flipped twice: CeilDiv(7, 3) is -FloorDiv(-7, 3), and
// FloorDiv(-7, 3) is -(9 / 3) = -3, which gives 3.
int64_t CeilDiv(int64_t n, int64_t d) { return -FloorDiv(-n, d); }

// The pieces [first, last) of a row of count pieces of size step from start that lie in
// [low, high), the visible span on that axis.
void VisibleRun(int64_t start, int64_t step, int64_t count, int64_t low, int64_t high, int64_t& first,
                int64_t& last) {
  // With start -25, step 10, count 8 and the span [0, 30), first is floor(25 / 10) = 2 and last is
  // ceil(55 / 10) = 6. Piece 2 covers -5 to 5 and piece 5 covers 25 to 35, so pieces cut by an
  // edge of the span are kept.
  first = std::max<int64_t>(0, FloorDiv(low - start, step));
  last = std::min<int64_t>(count, CeilDiv(high - start, step));
  // A row wholly outside the span can put last below first, even below zero. Making them equal
  // gives an empty run that the callers' loops pass over.
  if (last < first) last = first;
}

// Both ranges are half-open, so ranges that merely touch do not overlap. A size of zero gives
// false, which lets callers pass an empty remainder.
bool Overlaps(int64_t start, int64_t size, int64_t low, int64_t high) {
  return size > 0 && start < high && start + size > low;
}

}  // namespace

// --- virtual size ---------------------------------------------------------------------

bool GUIComponentDisplayer::HasVirtualSize() const {
  // Both sizes must be set on both axes. VirtualToScreen divides by the virtual size and relies on
  // this test to keep zero out of the divisor.
  return m_VirtualSize.x != 0 && m_VirtualSize.y != 0 && m_TargetSize.x != 0 && m_TargetSize.y != 0;
}

// A target size that was set wins, then the renderer's size, and without a renderer the client
// rectangle. Width and height are decided apart, so a target with one axis set takes the other
// from the next source.
int32_t GUIComponentDisplayer::TargetWidth() const {
  if (m_TargetSize.x != 0) return m_TargetSize.x;
  return m_Renderer ? m_Renderer->Width() : m_ClientRect.right - m_ClientRect.left;
}

int32_t GUIComponentDisplayer::TargetHeight() const {
  if (m_TargetSize.y != 0) return m_TargetSize.y;
  return m_Renderer ? m_Renderer->Height() : m_ClientRect.bottom - m_ClientRect.top;
}

// The target origin counts only together with a virtual size; otherwise the picture begins at 0,0.
GUI::tRect GUIComponentDisplayer::GetPictureRect() const {
  if (!HasVirtualSize()) return GUI::tRect{0, 0, TargetWidth(), TargetHeight()};
  return GUI::tRect{m_TargetOrigin.x, m_TargetOrigin.y, m_TargetOrigin.x + m_TargetSize.x,
                    m_TargetOrigin.y + m_TargetSize.y};
}

// Scales by target size over virtual size and then adds the target origin. With a virtual width of
// 800, a target width of 1200 and an origin of 40, x = 101 becomes 40 + 151 = 191, the half pixel
// being dropped. The whole result is built before it is stored, so in and out may be the same
// point.
GUI::tPoint& GUIComponentDisplayer::VirtualToScreen(GUI::tPoint& out, const GUI::tPoint& in) const {
  if (!HasVirtualSize()) {
    out = in;
    return out;
  }
  // The product is taken in 64 bits because coordinate times target size can exceed 32 bits before
  // the division brings it down again.
  out = GUI::tPoint{
      m_TargetOrigin.x + static_cast<int32_t>(static_cast<int64_t>(in.x) * m_TargetSize.x / m_VirtualSize.x),
      m_TargetOrigin.y + static_cast<int32_t>(static_cast<int64_t>(in.y) * m_TargetSize.y / m_VirtualSize.y)};
  return out;
}

void GUIComponentDisplayer::VirtualToScreenRect(int32_t& x, int32_t& y, int32_t& w, int32_t& h) const {
  if (!HasVirtualSize()) return;
  // The corners are mapped apart, so that neighbouring rectangles stay neighbours.
  GUI::tPoint a, b;
  // At a scale of 1.5, x = 1 with w = 1 maps to 1..3 and its neighbour x = 2 with w = 1 maps to
  // 3..4. The widths differ by a pixel, but the shared edge stays at 3; scaling the width alone
  // could open a gap or an overlap.
  VirtualToScreen(a, GUI::tPoint{x, y});
  VirtualToScreen(b, GUI::tPoint{x + w, y + h});
  x = a.x;
  y = a.y;
  w = b.x - a.x;
  h = b.y - a.y;
}

// The way back for a rectangle, in place and again by its two corners. Without a virtual size both
// coordinate systems are the same and nothing changes.
void GUIComponentDisplayer::ScreenToVirtualRect(int32_t& x, int32_t& y, int32_t& w, int32_t& h) const {
  if (!HasVirtualSize()) return;
  GUI::tPoint a, b;
  ScreenToVirtual(a, GUI::tPoint{x, y});
  ScreenToVirtual(b, GUI::tPoint{x + w, y + h});
  x = a.x;
  y = a.y;
  w = b.x - a.x;
  h = b.y - a.y;
}

// --- clip and offset ------------------------------------------------------------------

void GUIComponentDisplayer::SetClipRect(int32_t x, int32_t y, int32_t w, int32_t h) {
  // The clip is in GUI coordinates: with a virtual size the target spans that size.
  const int32_t width = HasVirtualSize() ? m_VirtualSize.x : TargetWidth();
  const int32_t height = HasVirtualSize() ? m_VirtualSize.y : TargetHeight();
  ClipRect(x, y, w, h, width, height);
  // An empty clip leaves the renderer's viewport as it was, so it may still be that of another
  // component. Callers therefore have to test m_ClipEmpty before they draw.
  if (w != 0 && h != 0) {
    m_ClipEmpty = false;
    if (m_Renderer) {
      // The present viewport is read first and only its position and size are replaced, so
      // whatever else it holds is kept.
      tViewport viewport = m_Renderer->GetViewport();
      // The conversion to screen pixels works on copies: x, y, w and h stay in GUI coordinates for
      // m_ClipRect, which the tree walk and VisibleArea read.
      int32_t vx = x, vy = y, vw = w, vh = h;
      VirtualToScreenRect(vx, vy, vw, vh);
      viewport.X = static_cast<uint32_t>(vx);
      viewport.Y = static_cast<uint32_t>(vy);
      viewport.Width = static_cast<uint32_t>(vw);
      viewport.Height = static_cast<uint32_t>(vh);
      m_Renderer->SetViewport(&viewport);
    }
  } else {
    m_ClipEmpty = true;
  }
  m_ClipRect = GUI::tRect{x, y, x + w, y + h};
}

void GUIComponentDisplayer::SetOffset(int32_t x, int32_t y) { m_Offset = GUI::tPoint{x, y}; }

// Saves the clip together with the offset before a level of the tree changes both. Every caller
// ends with PopClipRect and then sets the saved offset again itself.
void GUIComponentDisplayer::PushCurrentClip() {
  PushClipRect(m_ClipRect.left, m_ClipRect.top, m_ClipRect.right - m_ClipRect.left,
               m_ClipRect.bottom - m_ClipRect.top, m_Offset.x, m_Offset.y);
}

// --- tree walk ------------------------------------------------------------------------

void GUIComponentDisplayer::Display() {
  // The states are set once, ahead of the walk. With the depth test off, the drawing order alone
  // decides what covers what: later siblings lie over earlier ones, and children over their
  // parent.
  if (!m_Renderer) return;
  m_Renderer->SetState(XRenderer::RS_ZENABLE, XRenderer::RSV_FALSE, 0);
  m_Renderer->SetRenderMode(XRenderer::RM_TEXTURED);
  m_ClipRect = GUI::tRect{0, 0, TargetWidth(), TargetHeight()};
  DisplayComponents();
}

void GUIComponentDisplayer::DisplayTopLevelParts(GUI::Component* c, int32_t ox, int32_t oy) {
  // The frame is drawn first, with the clip and offset of the whole window, then the content with
  // those of the client area. For a component at 100,50 with a client offset of 4,20 and ox and oy
  // zero, the offsets are 100,50 and then 104,70.
  SetClipRect(c->GetX() + ox, c->GetY() + oy, c->GetWidth(), c->GetHeight());
  SetOffset(c->GetX() + ox, c->GetY() + oy);
  // A window with nothing visible ends here, so its client area and its children are not visited
  // either.
  if (m_ClipEmpty) return;
  if (auto* skinned = dynamic_cast<GUIComponent*>(c)) skinned->DisplayNonClientAtOffset(this);
  GUI::tPoint co;
  c->GetClientOffset(co);
  GUI::tRect client;
  c->GetClientRect(client);
  // The right and bottom of the client rectangle serve as its width and height, which presumes
  // that it starts at 0,0.
  const int32_t width = client.right;
  const int32_t height = client.bottom;
  const int32_t cx = c->GetX() + co.x + ox;
  const int32_t cy = c->GetY() + co.y + oy;
  // Turns away an empty client area and one that lies wholly left of or above the GUI area. The
  // far sides are left to SetClipRect, whose answer is read from m_ClipEmpty.
  if (width > 0 && height > 0 && cx + width > 0 && cy + height > 0) {
    SetClipRect(cx, cy, width, height);
    SetOffset(cx, cy);
    if (!m_ClipEmpty) DisplayComponent(c);
  }
}

void GUIComponentDisplayer::DisplayComponents() {
  // Returning before the push keeps push and pop paired. FinishDisplay is not reached in this
  // case.
  if (m_Children.empty()) return;
  PushCurrentClip();
  int32_t x = 0, y = 0, w = 0, h = 0, ox = 0, oy = 0;
  GetClipRect(x, y, w, h, ox, oy);
  size_t index = 0;
  // The size is read anew in every round, because an update may add or remove children.
  while (index < m_Children.size()) {
    GUI::Component* c = m_Children[index];
    {
      // Whatever its update or its handlers delete, c lives until it has been drawn. One
      // that left the root in its update is not drawn: it may be gone.
      Busy busy(c);
      // The update comes before the drawing test, so hidden components are updated too, and one
      // that hides or shows itself here takes effect at once.
      c->Update(kDrawElapsed);
      if (FindFrom(m_Children, c, index) < m_Children.size() && IsDrawable(c)) DisplayTopLevelParts(c, ox, oy);
    }
    // A component removed meanwhile ends the walk for this frame.
    const size_t at = FindFrom(m_Children, c, index);
    if (at == m_Children.size()) break;
    // Counting on from where c is now keeps the walk in step. If c was at 3 and its update removed
    // an earlier sibling, c is found at 2 and the walk goes on at 3, so no sibling is skipped;
    // after an insertion before it, c is not drawn twice.
    index = at + 1;
  }
  PopClipRect();
  SetOffset(ox, oy);
  FinishDisplay();
}

void GUIComponentDisplayer::DisplayTopLevelComponent(GUI::Component* c) {
  // Draws a single child of the root with the same steps as the full walk, but without the render
  // states that Display sets, so these have to be in place already.
  if (!c) return;
  PushCurrentClip();
  int32_t x = 0, y = 0, w = 0, h = 0, ox = 0, oy = 0;
  GetClipRect(x, y, w, h, ox, oy);
  {
    Busy busy(c);
    c->Update(kDrawElapsed);
    // The list is checked after the update, which may have taken c out. A component that is not a
    // direct child of the root is updated but not drawn.
    if (IsListed(m_Children, c) && IsDrawable(c)) DisplayTopLevelParts(c, ox, oy);
  }
  PopClipRect();
  SetOffset(ox, oy);
  FinishDisplay();
}

void GUIComponentDisplayer::DisplayComponent(GUI::Component* c) {
  // The caller has already set clip and offset to the client area of c. From here the walk
  // recurses through DisplayChildren and DisplayChild back to this method, one tree level at a
  // time.
  if (!c || !IsDrawable(c)) return;
  // A component that is not a GUIComponent draws nothing of its own, but its children are still
  // visited.
  if (auto* skinned = dynamic_cast<GUIComponent*>(c)) skinned->Display(this);
  DisplayChildren(c);
}

void GUIComponentDisplayer::DisplayChildren(GUI::Component* c) {
  if (!c || c->GetChildren().empty()) return;
  PushCurrentClip();
  int32_t x = 0, y = 0, w = 0, h = 0, ox = 0, oy = 0;
  GetClipRect(x, y, w, h, ox, oy);
  // With nothing visible the whole subtree is passed over, updates included. The pop below still
  // runs, because the push has already happened.
  if (w != 0 && h != 0) {
    size_t index = 0;
    // A reference, not a copy, so that the loop sees the changes updates make to the list. It
    // stays usable because the walk holds c busy while its children are drawn.
    const std::vector<GUI::Component*>& children = c->GetChildren();
    while (index < children.size()) {
      GUI::Component* k = children[index];
      {
        Busy busy(k);
        k->Update(kDrawElapsed);
        if (FindFrom(children, k, index) < children.size() && IsDrawable(k)) DisplayChild(k, ox, oy, x, y, w, h);
      }
      const size_t at = FindFrom(children, k, index);
      if (at == children.size()) break;
      index = at + 1;
    }
  }
  PopClipRect();
  SetOffset(ox, oy);
}

void GUIComponentDisplayer::DisplayChild(GUI::Component* k, int32_t ox, int32_t oy, int32_t clipX,
                                         int32_t clipY, int32_t clipW, int32_t clipH) {
  // These limits stay in force when k has no parent component, which in practice leaves the
  // cutting to the clip. Otherwise the parent's client size replaces them.
  int32_t pw = 500000;
  int32_t ph = 500000;
  if (GUI::Component* parent = k->GetParentComponent()) {
    GUI::tRect r;
    parent->GetClientRect(r);
    pw = r.right;
    ph = r.bottom;
  }
  const int32_t clipR = clipX + clipW;
  const int32_t clipB = clipY + clipH;

  // The window rectangle, clipped by the clip, the origin and the parent's client area.
  const int32_t L = k->GetX() + ox;
  const int32_t T = k->GetY() + oy;
  const int32_t R = L + k->GetWidth();
  const int32_t B = T + k->GetHeight();
  if (L < clipR && R > clipX && T < clipB && B > clipY && R > ox && B > oy && L < ox + pw &&
      T < oy + ph) {
    // The innermost of the three limits wins on each side. With ox = 10, a parent 100 wide and a
    // clip of 0..300, a child at x = 90 with width 40 spans 100..140 and is cut to 100..110.
    const int32_t left = std::max({L, clipX, ox});
    const int32_t top = std::max({T, clipY, oy});
    const int32_t right = std::min({R, clipR, ox + pw});
    const int32_t bottom = std::min({B, clipB, oy + ph});
    SetClipRect(left, top, right - left, bottom - top);
    // The offset is the window's true corner, not the corner of the cut rectangle. A child that is
    // cut on the left or top thus keeps its content in place instead of sliding it into view.
    SetOffset(L, T);
    if (!m_ClipEmpty) {
      if (auto* skinned = dynamic_cast<GUIComponent*>(k)) skinned->DisplayNonClientAtOffset(this);
    }
  }

  // The client area is tested on its own, whether or not the frame was drawn, since its rectangle
  // differs from the window's.
  GUI::tPoint co;
  k->GetClientOffset(co);
  GUI::tRect client;
  k->GetClientRect(client);
  const int32_t CL = k->GetX() + co.x + ox;
  const int32_t CT = k->GetY() + co.y + oy;
  const int32_t CR = CL + client.right;
  const int32_t CB = CT + client.bottom;
  // A client area that just touches the clip's left or top edge passes this test, but the
  // rectangle below then has no width or height and m_ClipEmpty stops the drawing.
  if (CL >= clipR || CR < clipX || CT >= clipB || CB < clipY || CR < ox || CB < oy ||
      CL >= ox + pw || CT >= oy + ph)
    return;
  const int32_t left = std::max({CL, clipX, ox});
  const int32_t top = std::max({CT, clipY, oy});
  const int32_t right = std::min({CR, clipR, ox + pw});
  const int32_t bottom = std::min({CB, clipB, oy + ph});
  SetClipRect(left, top, right - left, bottom - top);
  SetOffset(CL, CT);
  if (!m_ClipEmpty) DisplayComponent(k);
}

// --- background picture ---------------------------------------------------------------

void GUIComponentDisplayer::DisplayBackground() {
  if (!m_Renderer || m_Children.empty()) return;
  // The picture belongs to the first child, and only if that is a GUIScreen of the expected name
  // with an image set. In all other cases nothing is drawn.
  auto* screen = dynamic_cast<GUIScreen*>(m_Children.front());
  if (!screen || screen->GetName() != "Screen" || screen->GetImage().empty()) return;
  // The asset is looked up only while there are no tiles. Once the picture is loaded, later frames
  // go straight to the drawing until ReleaseBackground empties it.
  if (m_Background.Tiles().empty()) {
    Zor::IEnvironment* registry = m_Environment ? m_Environment : Zor::Service::Environment::Instance();
    auto* loader = Trevane::Asset::AssetLoaderOf(registry);
    Trevane::Asset::XAsset* asset =
        loader ? loader->GetAsset(Trevane::Asset::AT_IMAGE, screen->GetImage().c_str()) : nullptr;
    if (!asset) {
      DebugLog("GUIComponentDisplayer::DisplayBackground Image (%s) not found",
               screen->GetImage().c_str());
    } else if (auto* texture = static_cast<XTexture*>(asset->Get("Texture"))) {
      // The picture gets its renderer before Load is called, and again after ReleaseBackground has
      // taken it away.
      if (!m_Background.Renderer()) m_Background.SetRenderer(m_Renderer, m_Framework);
      if (m_BackgroundFile != texture->FileName) {
        m_Background.Release();
        // Remembered before the load, so that a picture that does not load is not read
        // again in every frame.
        m_BackgroundFile = texture->FileName;
        m_Background.Load(texture->FileName.c_str());
      }
    }
  }
  m_Renderer->SetRenderMode(XRenderer::RM_TEXTURED);
  m_Background.Draw(m_Renderer, 0, 0);
}

void GUIComponentDisplayer::ReleaseBackground() {
  // The tiles are released while the picture still has its renderer, which is detached afterwards.
  m_Background.Release();
  m_Background.SetRenderer(nullptr, nullptr);
  // Without this the name comparison in DisplayBackground would find the same file and not load
  // the released picture again.
  m_BackgroundFile.clear();
}

// --- edges, sections, boxes -----------------------------------------------------------

void GUIComponentDisplayer::DrawEdge(GUIComponent* c, uint32_t edge, GUI::tRect r, bool skin) {
  // The edge is drawn from the component's skin sections if it has them, or else from one-pixel
  // boxes in the displayer's colours. The rectangle's right and bottom are exclusive.
  if (!m_Renderer || !c) return;
  m_Renderer->SetRenderMode(XRenderer::RM_ALPHABLEND_ALPHATEST);
  const int32_t W = r.right - r.left;
  const int32_t H = r.bottom - r.top;

  auto skinned = [&](int first, bool tiled) {
    // From first on, the sections run top left, top, top right, left, right, bottom left, bottom,
    // bottom right. The raised set starts at 0 and the sunken set at 8.
    const XTextureSection p[8] = {c->GetEdgeSection(first),     c->GetEdgeSection(first + 1),
                                  c->GetEdgeSection(first + 2), c->GetEdgeSection(first + 3),
                                  c->GetEdgeSection(first + 4), c->GetEdgeSection(first + 5),
                                  c->GetEdgeSection(first + 6), c->GetEdgeSection(first + 7)};
    const uint32_t colour = c->GetColour(GUI_COLOR_NC_AREA);
    auto horizontal = [&](int32_t x, int32_t y, int32_t length, const XTextureSection& s) {
      // A rectangle no wider than its two corners leaves no room between them, so the edge is left
      // out.
      if (length <= 0) return;
      if (tiled)
        DrawSectionStripH(x, y, length, s, colour);
      else if (s.Flags & 1)
        DrawSection(x, y, s, colour, -1, length, -1);
      else
        DrawSection(x, y, s, colour, length, -1, -1);
    };
    // The mirror image of the horizontal case. A turned section has its own width running down the
    // screen, so here the length goes in as width when turned and as height when not; -1 keeps the
    // section's own size on the other axis.
    auto vertical = [&](int32_t x, int32_t y, int32_t length, const XTextureSection& s) {
      if (length <= 0) return;
      if (tiled)
        DrawSectionStripV(x, y, length, s, colour);
      else if (s.Flags & 1)
        DrawSection(x, y, s, colour, length, -1, -1);
      else
        DrawSection(x, y, s, colour, -1, length, -1);
    };
    DrawSection(r.left, r.top, p[0], colour);
    // The edge fills what the corners leave: in a rectangle 200 wide with corners of 8 on both
    // sides it is 184 long and starts 8 in.
    horizontal(r.left + p[0].DisplayWidth(), r.top, W - p[0].DisplayWidth() - p[2].DisplayWidth(), p[1]);
    DrawSection(r.right - p[2].DisplayWidth(), r.top, p[2], colour);
    vertical(r.left, r.top + p[0].DisplayHeight(), H - 2 * p[1].DisplayHeight(), p[3]);
    vertical(r.right - p[4].DisplayWidth(), r.top + p[0].DisplayHeight(), H - 2 * p[1].DisplayHeight(),
             p[4]);
    DrawSection(r.left, r.bottom - p[5].DisplayHeight(), p[5], colour);
    horizontal(r.left + p[5].DisplayWidth(), r.bottom - p[6].DisplayHeight(),
               W - p[5].DisplayWidth() - p[7].DisplayWidth(), p[6]);
    DrawSection(r.right - p[7].DisplayWidth(), r.bottom - p[7].DisplayHeight(), p[7], colour);
  };
  // Outer top and left, inner top and left, inner right and bottom, outer right and bottom.
  auto boxes = [&](uint32_t outerTL, uint32_t innerTL, uint32_t innerBR, uint32_t outerBR) {
    DrawBox(r.left, r.top, W - 1, 1, outerTL);
    DrawBox(r.left, r.top, 1, H - 1, outerTL);
    DrawBox(r.left + 1, r.top + 1, W - 2, 1, innerTL);
    DrawBox(r.left + 1, r.top + 1, 1, H - 2, innerTL);
    // The inner right and bottom lines run one pixel into the outer ring, and the outer lines
    // drawn after them cover that pixel. In a 20 by 20 box at 0,0 the inner right line fills y 2
    // to 19 at x = 18, and the outer bottom line then repaints y = 19.
    DrawBox(r.right - 2, r.top + 2, 1, H - 2, innerBR);
    DrawBox(r.left + 2, r.bottom - 2, W - 2, 1, innerBR);
    DrawBox(r.right - 1, r.top + 1, 1, H - 1, outerBR);
    DrawBox(r.left + 1, r.bottom - 1, W - 1, 1, outerBR);
  };

  // The styles are tried in this order and the first one set wins, so raised hides sunken, and
  // both hide thin.
  if (edge & EDGE_RAISED) {
    // A first section without width means that the component has no skin for this edge, and the
    // plain boxes take over.
    if (skin && c->GetEdgeSection(0).DisplayWidth() != 0)
      skinned(0, (edge & EDGE_TILED_EDGES) != 0);
    else
      boxes(m_Colours[GUI_COLOR_3DLIGHT], m_Colours[GUI_COLOR_BTNHIGHLIGHT], m_Colours[GUI_COLOR_BTNSHADOW],
            m_Colours[GUI_COLOR_3DDKSHADOW]);
  } else if (edge & EDGE_SUNKEN) {
    if (skin && c->GetEdgeSection(8).DisplayWidth() != 0)
      skinned(8, false);
    else
      boxes(m_Colours[GUI_COLOR_3DDKSHADOW], m_Colours[GUI_COLOR_BTNSHADOW], m_Colours[GUI_COLOR_3DLIGHT],
            m_Colours[GUI_COLOR_BTNHIGHLIGHT]);
  } else if (edge & EDGE_THIN) {
    const uint32_t colour = c->GetColour(GUI_COLOR_3DDKSHADOW);
    DrawBox(r.left, r.top, W, 1, colour);
    // The sides leave out the top and bottom rows, so no corner pixel is painted twice, which
    // would show with a translucent colour under alpha blending.
    DrawBox(r.left, r.top + 1, 1, H - 2, colour);
    DrawBox(r.right - 1, r.top + 1, 1, H - 2, colour);
    DrawBox(r.left, r.bottom - 1, W, 1, colour);
  }
}

void GUIComponentDisplayer::DrawSection(int32_t x, int32_t y, const XTextureSection& section,
                                        uint32_t colour, int32_t w, int32_t h, int32_t flags) {
  if (!m_Renderer) return;
  if (HasVirtualSize()) {
    GUI::tPoint a, b;
    VirtualToScreen(a, GUI::tPoint{x, y});
    // A size of -1 has to be replaced by the section's own size here, because mapping the far
    // corner needs a real length. Without a virtual size the -1 goes to the renderer unchanged.
    VirtualToScreen(b, GUI::tPoint{x + (w == -1 ? section.Width : w), y + (h == -1 ? section.Height : h)});
    m_Renderer->RenderSection2d(a.x, a.y, &section, colour, b.x - a.x, b.y - a.y, flags, 0.0f);
    return;
  }
  m_Renderer->RenderSection2d(x, y, &section, colour, w, h, flags, 0.0f);
}

GUI::tRect GUIComponentDisplayer::VisibleArea() const {
  // The result is in GUI coordinates, like the positions the strip and tile methods compare with
  // it.
  if (!m_ClipEmpty) return m_ClipRect;
  // Outside the tree walk the clip may be unset: the whole GUI area then.
  if (HasVirtualSize()) return GUI::tRect{0, 0, m_VirtualSize.x, m_VirtualSize.y};
  return GUI::tRect{0, 0, TargetWidth(), TargetHeight()};
}

void GUIComponentDisplayer::DrawSectionStripH(int32_t x, int32_t y, int32_t length,
                                              const XTextureSection& s, uint32_t colour) {
  const int32_t step = s.DisplayWidth();
  // A piece without size would never advance the strip.
  if (step <= 0 || length <= 0) return;
  // Only the pieces inside the visible area are drawn: a long strip costs what shows.
  const GUI::tRect visible = VisibleArea();
  if (!Overlaps(y, s.DisplayHeight(), visible.top, visible.bottom)) return;
  const bool turned = (s.Flags & 1) != 0;
  // A length of 100 with pieces of 30 gives 3 whole pieces and a rest of 10, which begins at x +
  // 90.
  const int32_t count = length / step;
  const int32_t rest = length % step;
  // Positions are worked out in 64 bits, since a long strip at a far coordinate could pass the
  // 32-bit range. They are narrowed only for pieces that reach into the visible area.
  int64_t first, last;
  VisibleRun(x, step, count, visible.left, visible.right, first, last);
  for (int64_t k = first; k < last; ++k)
    DrawSection(static_cast<int32_t>(x + k * step), y, s, colour, s.Width, s.Height, static_cast<int32_t>(s.Flags));
  const int64_t end = static_cast<int64_t>(x) + static_cast<int64_t>(count) * step;
  if (rest > 0 && Overlaps(end, rest, visible.left, visible.right)) {
    // The last piece is cut, not squeezed, so the pattern keeps its scale. In a turned section the
    // strip runs along the section's own height, so that is the side to shorten.
    const XTextureSection piece = turned ? Cut(s, s.Width, rest) : Cut(s, rest, s.Height);
    DrawSection(static_cast<int32_t>(end), y, piece, colour, piece.Width, piece.Height,
                static_cast<int32_t>(piece.Flags));
  }
}

void GUIComponentDisplayer::DrawSectionStripV(int32_t x, int32_t y, int32_t length,
                                              const XTextureSection& s, uint32_t colour) {
  // Works like the horizontal strip with the axes exchanged: the step is the drawn height, and the
  // visible run is taken from top to bottom.
  const int32_t step = s.DisplayHeight();
  if (step <= 0 || length <= 0) return;
  const GUI::tRect visible = VisibleArea();
  if (!Overlaps(x, s.DisplayWidth(), visible.left, visible.right)) return;
  const bool turned = (s.Flags & 1) != 0;
  const int32_t count = length / step;
  const int32_t rest = length % step;
  int64_t first, last;
  VisibleRun(y, step, count, visible.top, visible.bottom, first, last);
  for (int64_t k = first; k < last; ++k)
    DrawSection(x, static_cast<int32_t>(y + k * step), s, colour, s.Width, s.Height, static_cast<int32_t>(s.Flags));
  const int64_t end = static_cast<int64_t>(y) + static_cast<int64_t>(count) * step;
  if (rest > 0 && Overlaps(end, rest, visible.top, visible.bottom)) {
    // Down the screen a turned section shows its own width, so here the width is shortened when
    // turned and the height when not.
    const XTextureSection piece = turned ? Cut(s, rest, s.Height) : Cut(s, s.Width, rest);
    DrawSection(x, static_cast<int32_t>(end), piece, colour, piece.Width, piece.Height,
                static_cast<int32_t>(piece.Flags));
  }
}

void GUIComponentDisplayer::DrawSectionTiled(int32_t x, int32_t y, const GUI::tRect& area,
                                             uint32_t colour, const XTextureSection& s) {
  // A tile without size would divide by zero.
  if (s.Width <= 0 || s.Height <= 0) return;
  const int32_t areaW = area.right - area.left;
  const int32_t areaH = area.bottom - area.top;
  if (areaW <= 0 || areaH <= 0) return;
  // An area of 100 by 50 with tiles of 32 by 32 gives 3 columns and 1 row, with 4 left over to the
  // right and 18 below. That makes 3 whole tiles, a right-hand piece 4 wide, three bottom pieces
  // 18 high and one corner piece of 4 by 18.
  const int32_t columns = areaW / s.Width;
  const int32_t rows = areaH / s.Height;
  const int32_t rw = areaW % s.Width;
  const int32_t rh = areaH % s.Height;
  const int32_t flags = static_cast<int32_t>(s.Flags);
  // Only the tiles that reach into the visible area are drawn, in the same order: a huge
  // area costs the tiles that show, not all of them.
  const GUI::tRect visible = VisibleArea();
  // The area is relative to x and y. The sums are made in 64 bits before anything is compared with
  // the visible area.
  const int64_t left = static_cast<int64_t>(area.left) + x;
  const int64_t top = static_cast<int64_t>(area.top) + y;
  int64_t i0, i1, j0, j1;
  VisibleRun(left, s.Width, columns, visible.left, visible.right, i0, i1);
  VisibleRun(top, s.Height, rows, visible.top, visible.bottom, j0, j1);
  const int64_t restX = left + static_cast<int64_t>(columns) * s.Width;
  const int64_t restY = top + static_cast<int64_t>(rows) * s.Height;
  const bool restColumn = Overlaps(restX, rw, visible.left, visible.right);
  const bool restRow = Overlaps(restY, rh, visible.top, visible.bottom);
  auto at = [](int64_t v) { return static_cast<int32_t>(v); };
  for (int64_t i = i0; i < i1; ++i)
    for (int64_t j = j0; j < j1; ++j)
      DrawSection(at(left + i * s.Width), at(top + j * s.Height), s, colour, s.Width, s.Height, flags);
  // The right-hand column reuses the visible rows of the whole tiles; the corner below it belongs
  // to neither run and is drawn last on its own.
  if (rw > 0 && restColumn) {
    const XTextureSection piece = Cut(s, rw, s.Height);
    for (int64_t j = j0; j < j1; ++j)
      DrawSection(at(restX), at(top + j * s.Height), piece, colour, piece.Width, piece.Height, flags);
  }
  if (rh > 0 && restRow) {
    const XTextureSection piece = Cut(s, s.Width, rh);
    for (int64_t i = i0; i < i1; ++i)
      DrawSection(at(left + i * s.Width), at(restY), piece, colour, piece.Width, piece.Height, flags);
  }
  if (rw > 0 && rh > 0 && restColumn && restRow) {
    const XTextureSection piece = Cut(s, rw, rh);
    DrawSection(at(restX), at(restY), piece, colour, piece.Width, piece.Height, flags);
  }
}

void GUIComponentDisplayer::DrawBox(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t c1,
                                    uint32_t c2, uint32_t c3, uint32_t c4) {
  if (!m_Renderer) return;
  VirtualToScreenRect(x, y, w, h);
  // Without a texture on stage 0 the quad shows its plain colours; one left from an earlier
  // section would otherwise be drawn into it.
  m_Renderer->SetTexture(0, nullptr);
  m_Renderer->RenderQuad2d(x, y, w, h, c1, c2, c3, c4, 0.0f);
}

void GUIComponentDisplayer::DrawRectScaled(GUI::tPoint position, GUI::tPoint size, uint32_t colour) {
  if (!m_Renderer) return;
  m_Renderer->SetTexture(0, nullptr);
  int32_t x = position.x, y = position.y, w = size.x, h = size.y;
  // The position and size are mapped as two corners, as in DrawBox, so rectangles and boxes that
  // share an edge in GUI coordinates also share it on screen.
  VirtualToScreenRect(x, y, w, h);
  const int p[2] = {x, y};
  const int s[2] = {w, h};
  m_Renderer->RenderRect2d(p, s, colour, 0.0f);
}

void GUIComponentDisplayer::DrawLineScaled(GUI::tPoint p1, GUI::tPoint p2, uint32_t colour) {
  if (!m_Renderer) return;
  m_Renderer->SetTexture(0, nullptr);
  GUI::tPoint a, b;
  // Both ends are mapped as points, so the line meets shapes that were mapped from the same
  // coordinates.
  VirtualToScreen(a, p1);
  VirtualToScreen(b, p2);
  const int from[2] = {a.x, a.y};
  const int to[2] = {b.x, b.y};
  m_Renderer->RenderLine2d(from, to, colour, colour, 0.0f);
}

void GUIComponentDisplayer::DrawFrame(GUIComponent* c, int32_t x, int32_t y, GUI::tRect r) {
  if (!c || (c->GetEdge() & EDGE_NO_FRAME)) return;
  const uint32_t colour = c->GetColour(GUI_COLOR_BACKGROUND);
  DrawBox(x + r.left, y + r.top, 1, r.bottom - r.top, colour);
  DrawBox(x + r.left, y + r.top, r.right - r.left, 1, colour);
  // The right and bottom of r are exclusive, so the last lines lie one pixel inside: for 0 to 100
  // the right line is at 99.
  DrawBox(x + r.right - 1, y + r.top, 1, r.bottom - r.top, colour);
  DrawBox(x + r.left, y + r.bottom - 1, r.right - r.left, 1, colour);
}

// --- text -----------------------------------------------------------------------------

GUI::tRect GUIComponentDisplayer::ClientAtOrigin(const GUI::ComponentContainer& c) {
  // Only the size of the client area is kept. Text is placed in a box at 0,0, and the caller's x
  // and y are added afterwards.
  const GUI::tRect& r = c.GetClientArea();
  return GUI::tRect{0, 0, r.right - r.left, r.bottom - r.top};
}

void GUIComponentDisplayer::RenderLine(XFont* font, int32_t x, int32_t y, const std::string& line,
                                       uint32_t colour, bool shadow) {
  if (HasVirtualSize()) {
    GUI::tPoint p;
    VirtualToScreen(p, GUI::tPoint{x, y});
    const float sx = static_cast<float>(m_TargetSize.x) / static_cast<float>(m_VirtualSize.x);
    const float sy = static_cast<float>(m_TargetSize.y) / static_cast<float>(m_VirtualSize.y);
    // The shadow goes first so that the text covers it. Its shift of 1 is added after the mapping
    // and is therefore one screen pixel at any scale.
    if (shadow)
      m_Renderer->RenderTextScaled(font, p.x + 1, p.y + 1, line.c_str(), sx, sy, 0xFF000000u, 0, 0, 0, 0.0f);
    m_Renderer->RenderTextScaled(font, p.x, p.y, line.c_str(), sx, sy, colour, 0, 0, 0, 0.0f);
    return;
  }
  if (shadow) m_Renderer->RenderText(font, x + 1, y + 1, line.c_str(), 0xFF000000u, 0.0f);
  m_Renderer->RenderText(font, x, y, line.c_str(), colour, 0.0f);
}

void GUIComponentDisplayer::DrawText(XFont* font, int32_t x, int32_t y, const char* text,
                                     uint32_t flags, uint32_t colour, const GUI::tRect* area) {
  if (!font || !m_Renderer) return;
  // A null text is treated as an empty one, so everything below can work with a string.
  const std::string caption = text ? text : "";
  const GUI::tRect box = area ? *area : ClientAtOrigin(*this);
  m_Renderer->SetRenderMode(XRenderer::RM_ALPHABLEND_ALPHATEST);
  const bool shadow = (flags & TXA_SHADOW) != 0;
  if (!(flags & TXA_MULTILINE)) {
    GUI::tPoint p;
    GUI::AlignText(p, font, caption, flags, box);
    RenderLine(font, p.x + x, p.y + y, caption, colour, shadow);
    return;
  }
  std::vector<std::string> lines;
  if (flags & TXA_WORDWRAP)
    GUI::WrapText(font, caption, box, lines);
  else
    GUI::SplitLines(font, caption, lines);
  // The block is measured at 20 pixels a line, while lines advance by the font's height.
  const int32_t block = 20 * static_cast<int32_t>(lines.size());
  int32_t top = box.top;
  // The mask is compared as a whole, so a flag word holding just part of its bits falls through to
  // the bottom test. In a box from 0 to 200, four lines make a block of 80 and start at 60 when
  // centred, or at 120 at the bottom.
  if ((flags & TXA_VCENTER) == TXA_VCENTER)
    top = box.top + (box.bottom - block - box.top) / 2;
  else if (flags & TXA_BOTTOM)
    top = box.bottom - block;
  const int32_t advance = font->TextHeight(nullptr);
  for (const std::string& line : lines) {
    GUI::tPoint p;
    // Only the horizontal position of the alignment is used here; the height comes from top, which
    // moves on by the font's height. Starting at 60 with a font height of 16, the lines lie at 60,
    // 76, 92 and 108.
    GUI::AlignText(p, font, line, flags & TXA_HCENTER, box);
    RenderLine(font, p.x + x, top + y, line, colour, shadow);
    top += advance;
  }
}

void GUIComponentDisplayer::DrawTextScaled(XFont* font, int32_t x, int32_t y, const char* text,
                                           uint32_t flags, uint32_t colour, const GUI::tRect* area,
                                           float scale) {
  // Here the caller's scale applies. Positions go to the renderer without the virtual-size
  // mapping, and multi-line text is wrapped whether or not TXA_WORDWRAP is set.
  if (!font || !m_Renderer) return;
  const std::string caption = text ? text : "";
  const GUI::tRect box = area ? *area : ClientAtOrigin(*this);
  m_Renderer->SetRenderMode(XRenderer::RM_ALPHABLEND_ALPHATEST);
  if (!(flags & TXA_MULTILINE)) {
    GUI::tPoint p;
    GUI::AlignText(p, font, caption, flags, box);
    m_Renderer->RenderTextScaled(font, p.x + x, p.y + y, caption.c_str(), scale, scale, colour, 0, 0, 0,
                                 0.0f);
    return;
  }
  std::vector<std::string> lines;
  GUI::WrapText(font, caption, box, lines);
  const int32_t block = 20 * static_cast<int32_t>(lines.size());
  int32_t top = box.top;
  if ((flags & TXA_VCENTER) == TXA_VCENTER)
    top = box.top + static_cast<int32_t>(static_cast<float>((box.bottom - block - box.top) / 2) * scale);
  else if (flags & TXA_BOTTOM)
    top = static_cast<int32_t>(static_cast<float>(box.bottom) - static_cast<float>(block) * scale);
  // The line advance is scaled and cut to whole pixels: a font height of 15 at a scale of 1.5
  // moves on by 22.
  const int32_t advance = static_cast<int32_t>(static_cast<float>(font->TextHeight(nullptr)) * scale);
  for (const std::string& line : lines) {
    // The length is measured at the font's normal size, so right alignment multiplies it by the
    // scale: a line of 80 at a scale of 0.5 in a box ending at 200 starts at 160.
    const int32_t l = font->TextLength(line.c_str());
    int32_t lineX = box.left;
    if ((flags & TXA_HCENTER) == TXA_HCENTER)
      lineX = box.left + static_cast<int32_t>(static_cast<float>((box.right - l - box.left) / 2) * scale);
    else if (flags & TXA_RIGHT)
      lineX = static_cast<int32_t>(static_cast<float>(box.right) - static_cast<float>(l) * scale);
    m_Renderer->RenderTextScaled(font, x + lineX, y + top, line.c_str(), scale, scale, colour, 0, 0, 0, 0.0f);
    top += advance;
  }
}
