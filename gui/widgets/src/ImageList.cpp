// GUIImageList: image items, the arrows' skin from the list's own sections, and the cells.
#include "gui/widgets/ImageList.h"

#include "ListSupport.h"
#include "framework/CloneFactory.h"
#include "gui/GUIComponentDisplayer.h"
#include "gui/widgets/Scrollbar.h"
#include "interfaces/XRenderer.h"

namespace {

// Shows texture sections as a scrolling grid of selectable cells. The base list keeps the items,
// selection, hover and scroll position and answers the mouse and keys; the code here adds image
// items, skins the bar's arrows and draws the cells. Adding or removing an item goes through
// Layout(), which works out the columns and bar range afresh, and drawing then asks GetItemRect()
// where a cell falls.
const ClassRegistration<GUIImageList> kRegistration(GUIComponentDisplayer::Instance(), "ImageList");

}  // namespace

GUIImageList::GUIImageList() : AbstractListBox(LISTBOX_STYLE_CLICK_SELECT | LISTBOX_STYLE_MULTICOLUMN) {
  m_ItemHeight = 12;
  // A new list has no width; a cell stays at least the smallest width, so that the column
  // count is never a division by zero.
  m_ItemWidth = std::max(m_Width, kMinItemWidth);
  m_Edge |= EDGE_SUNKEN;
  // Follows the edge change and comes before PlaceScrollBar(), which reads the client rectangle.
  RecalcClientRect();
  if (m_VerticalScrollBar) {
    for (GUI::Component* part : {static_cast<GUI::Component*>(m_VerticalScrollBar->GetDecreaseButton()),
                                 static_cast<GUI::Component*>(m_VerticalScrollBar->GetIncreaseButton()),
                                 static_cast<GUI::Component*>(m_VerticalScrollBar->GetSlider())})
      if (part) part->ModifyEdge(EDGE_NO_BACKGROUND, 0);
  }
  PlaceScrollBar();
}

ICloneAble* GUIImageList::Create() { return kRegistration.Create(); }

ICloneAble* GUIImageList::Clone() const { return kRegistration.Clone(*this); }

bool GUIImageList::ProcessEvent(const GUI::ComponentEvent& e) {
  if (e.Type == CET_CUSTOM_SECTION_CHANGED)
    ListSupport::ReskinArrow(*this, m_VerticalScrollBar, static_cast<int32_t>(e.Param), false);
  return AbstractListBox::ProcessEvent(e);
}

void GUIImageList::AddImage(const XTextureSection& section, ItemData data) {
  tItem item;
  item.Data = data;
  item.Image = section;
  m_Items.push_back(item);
  Layout();
}

void GUIImageList::RemoveItem(int32_t index) {
  if (index < 0 || index >= GetItemCount()) return;
  m_Items.erase(m_Items.begin() + index);
  Layout();
}

void GUIImageList::DisplayClient(GUIComponentDisplayer* displayer, int32_t x, int32_t y) {
  XRenderer* renderer = displayer ? displayer->GetRenderer() : nullptr;
  if (!renderer || m_Items.empty()) return;
  renderer->SetRenderMode(XRenderer::RM_TEXTURED_ALPHATEST);
  GUI::tRect cell;
  // Starts at the top cell and ends at the first index GetItemRect() refuses, either past the last
  // item or below the client area, so m_Items is not read beyond its end.
  for (int32_t i = std::max(0, m_TopIndex); GetItemRect(i, cell); ++i)
    displayer->DrawSection(x + cell.left, y + cell.top, m_Items[static_cast<size_t>(i)].Image, 0xFFFFFFFFu,
                           cell.right - cell.left, cell.bottom - cell.top);
  if (GetItemRect(m_SelectedIndex, cell)) {
    renderer->SetRenderMode(XRenderer::RM_ALPHABLEND);
    displayer->DrawBox(x + cell.left, y + cell.top, cell.right - cell.left, cell.bottom - cell.top, 0x80FFFFFFu);
  }
  // Drawn after the selection, so a cell both selected and hovered gets both tints; an index of -1
  // makes GetItemRect() return false and draws nothing.
  if (GetItemRect(m_HoverIndex, cell)) {
    renderer->SetRenderMode(XRenderer::RM_ALPHABLEND);
    displayer->DrawBox(x + cell.left, y + cell.top, cell.right - cell.left, cell.bottom - cell.top, 0x808080FFu);
  }
}
