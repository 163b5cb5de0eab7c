// The list box: items, layout and scrolling, selection by mouse and keys, and its drawing.
#include "gui/widgets/ListBox.h"

#include <algorithm>

#include "ListSupport.h"
#include "foundation/Log.h"
#include "foundation/StringUtil.h"
#include "foundation/XMLElement.h"
#include "framework/CloneFactory.h"
#include "gui/GUIComponentDisplayer.h"
#include "gui/widgets/Scrollbar.h"
#include "gui/widgets/WidgetClock.h"
#include "interfaces/ScanCodes.h"
#include "interfaces/XRenderer.h"

using namespace ListSupport;

namespace {

// Keeps a list of items in one or more columns, scrolls it with a child bar and turns mouse and
// keys into a selection. Adding or clearing items and changes of size or style end in Layout(),
// which derives the columns, visible rows and bar range. The bar reports its row through
// OET_SCROLLED, which sets m_TopIndex, and both IndexAt() and GetItemRect() count cells from
// there. Clicks and keys go through SetSelection(), which scrolls the item into view and then
// raises OET_SELECTION_CHANGED. GUIListBox adds the drawing of items as text.
const ClassRegistration<GUIListBox> kRegistration(GUIComponentDisplayer::Instance(), "Listbox");

constexpr int32_t kBarWidth = 20;

}  // namespace

AbstractListBox::AbstractListBox(uint32_t style) : GUIComponent(0, 0, 0, 0, 0) {
  SetName("ListBox");
  m_Flags |= CFT_TAB_STOP;
  m_Style = style;
  m_TextAlignment = TXA_LEFT | TXA_VCENTER;
  RecalcClientRect();
  // The bar must exist before ListWidth() is read, which subtracts its width. A new list is 0
  // wide, so the maxima below keep the cell width and column count from falling to zero or less.
  BuildScrollBar();
  m_ItemWidth = std::max(ListWidth(), kMinItemWidth);
  m_ColumnCount = 1;
  if (m_Style & LISTBOX_STYLE_MULTICOLUMN) m_ColumnCount = std::max(1, ListWidth() / m_ItemWidth);
  Layout();
}

AbstractListBox::AbstractListBox(const AbstractListBox& other)
    : GUIComponent(other),
      m_Items(other.m_Items),
      m_VisibleRows(other.m_VisibleRows),
      m_TopIndex(0),
      m_HoverIndex(-1),
      m_SelectedIndex(other.m_SelectedIndex),
      m_ItemWidth(other.m_ItemWidth),
      m_ItemHeight(other.m_ItemHeight),
      m_ColumnCount(other.m_ColumnCount) {
  // The copy builds a bar of its own, so the scroll position and hover start afresh above and are
  // not copied. Layout() then scrolls to the copied selection if the items need scrolling.
  BuildScrollBar();
  PlaceScrollBar();
  Layout();
}

AbstractListBox::~AbstractListBox() {
  // The bar dies with the children; it must not call back into a half-destroyed list.
  if (m_VerticalScrollBar) m_VerticalScrollBar->RemoveListener(this);
}

void AbstractListBox::BuildScrollBar() {
  m_VerticalScrollBar = new GUIScrollBar(m_Width - kBarWidth, 0, kBarWidth, m_Height, 0, 0);
  m_VerticalScrollBar->ModifyFlags(CFT_SUB_CONTROL, CFT_TAB_STOP);
  Add(m_VerticalScrollBar);
  m_VerticalScrollBar->SetRange(0, 0, 0);
  // Listening starts last, so nothing the bar raises while it is set up reaches the list.
  m_VerticalScrollBar->AddListener(this);
}

void AbstractListBox::PlaceScrollBar() {
  if (!m_VerticalScrollBar) return;
  GUI::tRect client;
  GetClientRect(client);
  const int32_t w = m_VerticalScrollBar->GetWidth();
  m_VerticalScrollBar->SetPosition(client.right - w, 0);
  m_VerticalScrollBar->SetSize(w, client.bottom);
}

int32_t AbstractListBox::ListWidth() {
  GUI::tRect client;
  GetClientRect(client);
  // A bar set to width 0 by Layout() leaves the whole client width to the items: 200 instead of
  // 180.
  return client.right - (m_VerticalScrollBar ? m_VerticalScrollBar->GetWidth() : 0);
}

void AbstractListBox::GetListRect(GUI::tRect& out) {
  GUI::tRect client;
  GetClientRect(client);
  out = GUI::tRect{0, 0, ListWidth(), client.bottom};
}

// --- items ----------------------------------------------------------------------------

int32_t AbstractListBox::GetItemCount() { return static_cast<int32_t>(m_Items.size()); }

int32_t AbstractListBox::AddItem(const std::string& text, ItemData data) {
  tItem item;
  item.Text = text;
  item.Data = data;
  m_Items.push_back(item);
  Layout();
  return GetItemCount() - 1;
}

void AbstractListBox::RemoveAll() {
  m_Items.clear();
  m_SelectedIndex = -1;
  if (m_HoverIndex != -1) {
    m_HoverIndex = -1;
    RaiseGlobalEvent(OET_ITEM_HOVER, -1);
  }
  Layout();
}

std::string AbstractListBox::GetItemText(int32_t index) {
  return index >= 0 && index < GetItemCount() ? m_Items[static_cast<size_t>(index)].Text : std::string();
}

void AbstractListBox::SetItemText(int32_t index, const std::string& text) {
  if (index >= 0 && index < GetItemCount()) m_Items[static_cast<size_t>(index)].Text = text;
}

void AbstractListBox::SetItemData(int32_t index, ItemData data) {
  if (index >= 0 && index < GetItemCount()) m_Items[static_cast<size_t>(index)].Data = data;
}

AbstractListBox::ItemData AbstractListBox::GetItemData(int32_t index) {
  return index >= 0 && index < GetItemCount() ? m_Items[static_cast<size_t>(index)].Data : 0;
}

int32_t AbstractListBox::FindItem(const std::string& text) {
  for (size_t i = 0; i < m_Items.size(); ++i)
    if (m_Items[i].Text == text) return static_cast<int32_t>(i);
  return -1;
}

int32_t AbstractListBox::FindItemByData(ItemData data) {
  for (size_t i = 0; i < m_Items.size(); ++i)
    if (m_Items[i].Data == data) return static_cast<int32_t>(i);
  return -1;
}

// --- selection and layout -------------------------------------------------------------

int32_t AbstractListBox::GetSelection() { return m_SelectedIndex; }

AbstractListBox::ItemData AbstractListBox::GetSelectedData() { return GetItemData(m_SelectedIndex); }

// -1 clears the selection and is reported; any other index out of range is ignored without an
// event. Choosing the current item again still raises the event.
void AbstractListBox::SetSelection(int32_t index) {
  if (index == -1) {
    m_SelectedIndex = -1;
    RaiseGlobalEvent(OET_SELECTION_CHANGED, -1, 0);
    return;
  }
  if (index < 0 || index >= GetItemCount()) return;
  m_SelectedIndex = index;
  ScrollIntoView();
  RaiseGlobalEvent(OET_SELECTION_CHANGED, index, GetItemData(index));
}

void AbstractListBox::ScrollIntoView() {
  if (m_SelectedIndex < 0 || !m_VerticalScrollBar) return;
  // The bar counts rows, not items. With 3 columns, 4 visible rows and m_TopIndex 6, rows 2 to 5
  // show; item 20 lies in row 6, so the bar moves to 6 - 4 + 1 = 3 and that row becomes the last
  // one in view.
  const int32_t row = m_SelectedIndex / m_ColumnCount;
  const int32_t first = m_TopIndex / m_ColumnCount;
  if (row < first)
    m_VerticalScrollBar->SetPosition(row);
  else if (row >= first + m_VisibleRows)
    m_VerticalScrollBar->SetPosition(std::max(0, row - m_VisibleRows + 1));
}

void AbstractListBox::SetItemSize(int32_t height, int32_t width) {
  m_ColumnCount = 1;
  m_ItemHeight = std::max(height, kMinItemHeight);
  if (m_Style & LISTBOX_STYLE_MULTICOLUMN) {
    m_ItemWidth = std::max(width, kMinItemWidth);
    m_ColumnCount = std::max(1, ListWidth() / m_ItemWidth);
  } else {
    m_ItemWidth = ListWidth();
  }
  Layout();
}

void AbstractListBox::Layout() {
  // The cell size and column count are divisors here, in IndexAt() and in ScrollIntoView(), so
  // their lower bounds are applied before any use.
  if (m_ItemHeight < kMinItemHeight) m_ItemHeight = kMinItemHeight;
  if (m_ItemWidth < kMinItemWidth) m_ItemWidth = kMinItemWidth;
  if (m_Style & LISTBOX_STYLE_MULTICOLUMN) m_ColumnCount = std::max(1, ListWidth() / m_ItemWidth);
  if (m_ColumnCount < 1) m_ColumnCount = 1;
  const int32_t count = GetItemCount();
  GUI::tRect client;
  GetClientRect(client);
  m_VisibleRows = std::max(0, std::min(count, client.bottom / m_ItemHeight));
  if (!m_VerticalScrollBar) return;
  const bool allFit = m_VisibleRows >= count;
  if ((m_Style & LISTBOX_STYLE_AUTO_SCROLLBAR) && allFit) {
    // A bar that is not needed is kept at width 0 instead of being removed, so ListWidth() grows
    // and the bar can come back once the items no longer fit.
    m_VerticalScrollBar->SetSize(0, m_VerticalScrollBar->GetHeight());
  } else {
    m_VerticalScrollBar->SetSize(kBarWidth, m_VerticalScrollBar->GetHeight());
    m_VerticalScrollBar->SetPosition(client.right - kBarWidth, 0);
  }
  const int32_t rows = count == 0 ? 0 : count / m_ColumnCount + 1;
  // allFit compares rows with items, so with several columns the row count is tested too: 10 items
  // in 3 columns with 6 visible rows are not allFit, but make 10 / 3 + 1 = 4 rows and need no
  // range.
  if (rows < m_VisibleRows || allFit) {
    m_VerticalScrollBar->SetRange(0, 0, 0);
    return;
  }
  m_VerticalScrollBar->SetRange(0, rows - m_VisibleRows, m_VisibleRows);
  ScrollIntoView();
}

int32_t AbstractListBox::IndexAt(GUI::tPoint p) {
  int32_t index = -1;
  if (p.x >= 0 && p.x < m_ColumnCount * m_ItemWidth && p.y >= 0) {
    // With 3 columns, cells of 50 by 20 and m_TopIndex 6, the point (120, 45) is row 2, column 2:
    // 2 * 3 + 6 + 2 = 14. The sum is 64-bit, so a large row cannot wrap before it is checked
    // against the count.
    const int64_t i = static_cast<int64_t>(p.y / m_ItemHeight) * m_ColumnCount + m_TopIndex +
                      p.x / m_ItemWidth;
    if (i < GetItemCount()) index = static_cast<int32_t>(i);
  }
  // A miss wipes the last click time, so a click before it and one after it do not pair into a
  // double click; hovering over empty space does the same.
  if (index == -1) m_LastClickTime = 0;
  return index;
}

bool AbstractListBox::GetItemRect(int32_t index, GUI::tRect& out) {
  if (index < 0 || index >= GetItemCount()) return false;
  // Items above the top give a negative r, where plain / and % round toward zero. With 3 columns
  // and m_TopIndex 6, item 5 has r = -1 and belongs in row -1, column 2, not in row 0, column -1.
  const int32_t r = index - m_TopIndex;
  out.left = FloorMod(r, m_ColumnCount) * m_ItemWidth;
  out.top = FloorDiv(r, m_ColumnCount) * m_ItemHeight;
  out.bottom = out.top + m_ItemHeight;
  out.right = out.left + (m_ColumnCount == 1 ? ListWidth() : m_ItemWidth);
  GUI::tRect client;
  GetClientRect(client);
  // A cell out of view returns false like a bad index, so callers can use the result as a
  // visibility test; out has been written by then and must not be used.
  if (out.bottom <= 0 || out.top >= client.bottom) return false;
  if (out.top < 0) out.top = 0;
  return true;
}

uint32_t AbstractListBox::ModifyStyle(uint32_t add, uint32_t remove) {
  const uint32_t style = GUIComponent::ModifyStyle(add, remove);
  Layout();
  return style;
}

void AbstractListBox::ParseXML(const Zor::Strings::XMLElement* element, Zor::IEnvironment* environment) {
  GUIComponent::ParseXML(element, environment);
  if (!element) return;
  // Cells larger than any screen are cut to kMaxItemSize, so that row and column
  // arithmetic stays far from the 32-bit limits.
  auto read = [&](const char* name, int32_t minimum) -> int32_t {
    const int64_t v = StringToInt(element->GetAttribute(name));
    if (v < minimum || v > kMaxItemSize)
      DebugLog("ListBox::ParseXML %s (%s) out of range", name, element->GetAttribute(name).c_str());
    return static_cast<int32_t>(std::max<int64_t>(minimum, std::min<int64_t>(v, kMaxItemSize)));
  };
  if (element->HasAttribute("ItemWidth")) m_ItemWidth = read("ItemWidth", kMinItemWidth);
  if (element->HasAttribute("ItemHeight")) m_ItemHeight = read("ItemHeight", kMinItemHeight);
  Layout();
}

// --- events ---------------------------------------------------------------------------

bool AbstractListBox::ProcessEvent(const GUI::OutputEvent& e) {
  // A bar deleted by someone else is no longer ours to call.
  if (e.Type == OET_CLOSING && m_VerticalScrollBar && e.Sender == static_cast<GUI::Component*>(m_VerticalScrollBar))
    m_VerticalScrollBar = nullptr;
  // The bar's position is a row: position 2 with 3 columns makes item 6 the first one shown, so
  // m_TopIndex lands on the start of a row.
  if (e.Type == OET_SCROLLED && m_VerticalScrollBar &&
      e.Sender == static_cast<GUI::Component*>(m_VerticalScrollBar))
    m_TopIndex = m_ColumnCount * static_cast<int32_t>(e.Param1);
  return false;
}

bool AbstractListBox::ProcessEvent(const GUI::ComponentEvent& e) {
  switch (e.Type) {
    case CET_MOUSE_LEAVE:
      m_HoverIndex = -1;
      RaiseGlobalEvent(OET_ITEM_HOVER, -1);
      return true;
    case CET_MOUSE_MOVE: {
      if (!IsUsable()) break;
      // A press counts only after a move with bit 0 clear, so one held press does not select again
      // and again.
      if (!(e.Flags & 1)) m_ClickArmed = true;
      GUI::tRect list;
      GetListRect(list);
      if (e.Position.x >= list.left && e.Position.x < list.right && e.Position.y >= list.top &&
          e.Position.y < list.bottom) {
        const int32_t index = IndexAt(e.Position);
        if (index != m_HoverIndex) {
          m_HoverIndex = index;
          RaiseGlobalEvent(OET_ITEM_HOVER, index, GetItemData(index));
        }
      }
      break;
    }
    case CET_MOUSE_WHEEL:
      if (IsMouseInside() && IsUsable() && m_VerticalScrollBar)
        DeliverEvent(m_VerticalScrollBar, ForBar(e, m_VerticalScrollBar));
      return true;
    case CET_LBUTTON_DOWN: {
      GUI::tRect list;
      GetListRect(list);
      const bool inList = e.Position.x >= list.left && e.Position.x < list.right &&
                          e.Position.y >= list.top && e.Position.y < list.bottom;
      if (!IsUsable() || !inList || !(m_Style & LISTBOX_STYLE_CLICK_SELECT) || !(e.Flags & 1) ||
          !m_ClickArmed)
        break;
      const int32_t index = IndexAt(e.Position);
      // A press on empty space either keeps the selection or goes on with index -1, which makes
      // SetSelection() clear it.
      if (index < 0 && m_KeepSelectionOnMiss) return true;
      m_ClickArmed = false;
      const uint64_t now = WidgetClock::Now();
      // Worked out before SetSelection() and the new click time overwrite what it compares: quick
      // clicks on two different items are two selections, not a double click.
      const bool twice = index == m_SelectedIndex && WidgetClock::IsDoubleClick(m_LastClickTime, now);
      // The selection event's handler may delete the list.
      GUI::ComponentContainer::Busy busy(this);
      SetSelection(index);
      m_LastClickTime = now;
      if (twice) RaiseGlobalEvent(OET_ITEM_DOUBLE_CLICKED, m_SelectedIndex);
      return true;
    }
    case CET_KEY_DOWN: {
      const int32_t count = GetItemCount();
      if (count == 0 || !IsUsable()) break;
      const int32_t last = count - 1;
      const int32_t sel = m_SelectedIndex;
      int32_t target = last;
      switch (e.Key) {
        case ScanCode::Home:
        case ScanCode::PadHome:
          if (sel == 0) return GUIComponent::ProcessEvent(e);
          target = 0;
          break;
        // From the first row there is no row above: in a multi-column list Up would aim
        // left of item 0 (-1 from the row's last cell, which reads as "clear"), so such a
        // target changes nothing and the key is passed on, as for item 0.
        case ScanCode::Up:
        case ScanCode::PadUp:
          if (sel >= 0 && sel < m_ColumnCount) return GUIComponent::ProcessEvent(e);
          target = sel < 0 ? 0 : sel - m_ColumnCount;
          break;
        case ScanCode::PageUp:
        // With item 14 selected, 3 columns and 4 visible rows this aims at 14 - 12 = 2; a target
        // above the list, or no selection, ends at item 0.
        case ScanCode::PadPageUp: target = std::max(0, sel - m_ColumnCount * m_VisibleRows); break;
        case ScanCode::End:
        case ScanCode::PadEnd:
          if (sel == last) return GUIComponent::ProcessEvent(e);
          target = last;
          break;
        case ScanCode::Down:
        case ScanCode::PadDown:
          if (sel >= last) return GUIComponent::ProcessEvent(e);
          target = sel < 0 ? 0 : sel + m_ColumnCount;
          break;
        case ScanCode::PageDown:
        case ScanCode::PadPageDown: {
          const int64_t next = static_cast<int64_t>(sel) + static_cast<int64_t>(m_ColumnCount) * m_VisibleRows;
          target = next < count ? static_cast<int32_t>(next) : last;
          break;
        }
        default: return GUIComponent::ProcessEvent(e);
      }
      // Catches Down from above a short last row: of 10 items in 3 columns, item 8 aims at 11. It
      // also catches PageDown with no selection and no visible rows, where the target is -1, which
      // SetSelection() would read as a request to clear.
      if (target < 0 || target >= count) return GUIComponent::ProcessEvent(e);
      SetSelection(target);
      return true;
    }
    case CET_CUSTOM_SECTION_CHANGED:
      // The image list re-skins its arrow buttons itself.
      ForwardSkin(*this, m_VerticalScrollBar, static_cast<int32_t>(e.Param), !ReskinsArrows());
      break;
    case CET_SET_SIZE:
    case CET_SET_CLIENT_SIZE: {
      // The base applies the new size first, because ListWidth(), PlaceScrollBar() and Layout()
      // read the resulting client rectangle. It has then seen the event, so the case returns and
      // does not pass it on a second time.
      GUIComponent::ProcessEvent(e);
      if (m_Style & LISTBOX_STYLE_MULTICOLUMN)
        m_ColumnCount = std::max(1, ListWidth() / std::max(m_ItemWidth, kMinItemWidth));
      else
        m_ItemWidth = ListWidth();
      PlaceScrollBar();
      Layout();
      return true;
    }
    default: break;
  }
  return GUIComponent::ProcessEvent(e);
}

// --- GUIListBox -----------------------------------------------------------------------

GUIListBox::GUIListBox() : AbstractListBox(LISTBOX_STYLE_CLICK_SELECT | LISTBOX_STYLE_AUTO_SCROLLBAR) {
  m_ItemHeight = 16;
  m_Edge |= EDGE_SUNKEN;
  RecalcClientRect();
  SetSize(0, 0);
}

ICloneAble* GUIListBox::Create() { return kRegistration.Create(); }

ICloneAble* GUIListBox::Clone() const { return kRegistration.Clone(*this); }

void GUIListBox::DisplayClient(GUIComponentDisplayer* displayer, int32_t x, int32_t y) {
  XRenderer* renderer = displayer ? displayer->GetRenderer() : nullptr;
  if (!renderer) return;
  renderer->SetTexture(0, nullptr);
  if (!m_Font) return;
  const int32_t listWidth = ListWidth();
  const bool hover = !(m_Style & LISTBOX_STYLE_NO_HOVER);
  auto bar = [&](int32_t index, uint32_t colour) {
    const int32_t top = (index - m_TopIndex) / m_ColumnCount * m_ItemHeight;
    // Only a colour with alpha 0xFF is drawn opaque; any other, such as 0x80FFFFFF, is blended
    // over what is there.
    renderer->SetRenderMode((colour >> 24) == 0xFF ? XRenderer::RM_COLORED : XRenderer::RM_ALPHABLEND);
    displayer->DrawBox(x, y + top, listWidth, m_ItemHeight, colour);
  };
  if (m_SelectedIndex >= 0 && m_SelectedIndex < GetItemCount())
    bar(m_SelectedIndex, m_Colours[GUI_COLOR_HIGHLIGHT]);
  if (hover && m_HoverIndex >= 0 && m_HoverIndex < GetItemCount()) bar(m_HoverIndex, m_Colours[25]);
  renderer->SetRenderMode(XRenderer::RM_TEXTURED_ALPHATEST);
  // Only the visible rows: the rows above the top are skipped, the walk ends below the last.
  const int32_t count = GetItemCount();
  for (int32_t i = std::max(0, m_TopIndex); i < count; ++i) {
    GUI::tRect cell;
    if (!GetItemRect(i, cell)) {
      // A refused cell alone does not end the walk; a row starting at or past m_Height does. At 16
      // per row and a height of 100 that is the seventh row below the top one, at 112.
      if ((i - m_TopIndex) / m_ColumnCount * m_ItemHeight >= m_Height) break;
      continue;
    }
    const bool highlighted = i == m_SelectedIndex || (hover && i == m_HoverIndex);
    const uint32_t colour = highlighted ? m_Colours[GUI_COLOR_HIGHLIGHTTEXT] : m_Colours[GUI_COLOR_WINDOWTEXT];
    displayer->DrawText(m_Font, x, y, m_Items[static_cast<size_t>(i)].Text.c_str(), m_TextAlignment, colour,
                        &cell);
  }
}
