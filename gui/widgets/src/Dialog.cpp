// GUIDialog: caption bar, movability by the caption, position clamping and drawing.
#include "gui/widgets/Dialog.h"

#include "WidgetUtil.h"
#include "framework/CloneFactory.h"
#include "gui/GUIComponentDisplayer.h"
#include "interfaces/XRenderer.h"

namespace {

// Draws a dialog and keeps it in place. The style bits decide about the caption bar:
// RecalcClientRect moves the client area down to make room for it, GetCaptionRect gives its
// rectangle, and DisplayOnPage paints it before the base draws the rest. ProcessEvent ties
// movability to the caption style and limits a requested position before the base class handles
// it.
const ClassRegistration<GUIDialog> kRegistration(GUIComponentDisplayer::Instance(), "Dialog");

}  // namespace

AbstractDialog::AbstractDialog(const std::string& caption) : GUIComponent(caption) {
  SetName("Dialog");
  m_Style = 0;
  m_Flags |= CFT_NO_FOCUS_ON_CLICK;
  DeliverEvent(this, GUI::ComponentEvent(CET_FLAGS_CHANGED, GUI::ToParam(this)));
  AbstractDialog::RecalcClientRect();
  if (m_Style & DIALOG_STYLE_CAPTION) m_Flags |= CFT_MOVABLE;
}

void AbstractDialog::RecalcClientRect() {
  GUIComponent::RecalcClientRect();
  if (m_Style & DIALOG_STYLE_CAPTION) m_ClientRect.top += m_CaptionHeight;
}

// The bar is measured from the dialog's own corner: with an edge of 2 and a caption height of 18
// it runs from y 2 to y 20. Without the caption style out is emptied, so a caller that ignores the
// result gets no stale rectangle.
bool AbstractDialog::GetCaptionRect(GUI::tRect& out) {
  if (!(m_Style & DIALOG_STYLE_CAPTION)) {
    out = GUI::tRect{};
    return false;
  }
  out.left = m_ClientRect.left;
  out.top = GetEdgeHeight(1);
  out.right = out.left + (m_ClientRect.right - m_ClientRect.left);
  out.bottom = out.top + m_CaptionHeight;
  return true;
}

bool AbstractDialog::ProcessEvent(const GUI::ComponentEvent& e) {
  if (WidgetUtil::IgnoresEvents(*this)) return false;
  switch (e.Type) {
    case CET_STYLE_CHANGED:
      if (m_Style & DIALOG_STYLE_CAPTION)
        m_Flags |= CFT_MOVABLE;
      else
        m_Flags &= ~CFT_MOVABLE;
      break;
    case CET_SET_POSITION: {
      if (!(m_Style & (DIALOG_STYLE_CLAMP_TO_SCREEN | DIALOG_STYLE_CLAMP_HEIGHT))) break;
      GUI::ComponentContainer* root = GetRoot();
      // A dialog without a root, or one that is the root itself, has nothing to be clamped to and
      // takes the position as given.
      if (!root || root == static_cast<GUI::ComponentContainer*>(this)) break;
      GUI::tRect area;
      root->GetClientRect(area);
      const int32_t W = area.right;
      const int32_t H = area.bottom;
      int32_t x = e.Position.x < 0 ? 0 : e.Position.x;
      int32_t y = e.Position.y < 0 ? 0 : e.Position.y;
      // In a root 800 wide, a dialog 200 wide sent to x 700 lands at 600.
      if (m_Width + x >= W) x = W - m_Width;
      // To the screen only the edge and the caption bar must stay inside.
      const int32_t h = (m_Style & DIALOG_STYLE_CLAMP_TO_SCREEN) ? m_ClientRect.top : m_Height;
      if (h + y >= H) y = H - h;
      // The event is const, so the limits go into a copy that is handed straight to the base.
      GUI::ComponentEvent clamped = e;
      clamped.Position = GUI::tPoint{x, y};
      GUIComponent::ProcessEvent(clamped);
      return false;
    }
    default: break;
  }
  return GUIComponent::ProcessEvent(e);
}

GUIDialog::GUIDialog(const std::string& caption) : AbstractDialog(caption) {
  m_Edge |= EDGE_RAISED;
  // The base constructor ran before the raised edge was set, so the client area is worked out
  // again.
  RecalcClientRect();
}

ICloneAble* GUIDialog::Clone() const { return kRegistration.Clone(*this); }

void GUIDialog::DisplayOnPage(GUIComponentDisplayer* displayer, int32_t x, int32_t y) {
  XRenderer* renderer = displayer ? displayer->GetRenderer() : nullptr;
  GUI::tRect bar;
  if (renderer && GetCaptionRect(bar)) {
    renderer->SetRenderMode(XRenderer::RM_COLORED);
    int32_t bx = bar.left + x, by = bar.top + y;
    int32_t bw = bar.right - bar.left, bh = bar.bottom - bar.top;
    displayer->VirtualToScreenRect(bx, by, bw, bh);
    renderer->SetTexture(0, nullptr);
    renderer->RenderQuad2d(bx, by, bw, bh, m_Colours[2], m_Colours[26], m_Colours[2], m_Colours[26], 0.0f);
    // Without a bar the caption has no place to go.
    renderer->SetRenderMode(XRenderer::RM_TEXTURED_ALPHATEST);
    displayer->DrawText(m_Font, x, y, m_Caption.c_str(), TXA_HCENTER | TXA_VCENTER, m_Colours[9], &bar);
  }
  GUIComponent::DisplayOnPage(displayer, x, y);
}
