// The tree control: the item forest and its walks, layout and scrolling, selection and
// expansion by mouse and keys, and its drawing.
#include "gui/widgets/TreeControl.h"

#include <algorithm>
#include <vector>

#include "ListSupport.h"
#include "WidgetUtil.h"
#include "framework/CloneFactory.h"
#include "gui/GUIComponentDisplayer.h"
#include "gui/widgets/Scrollbar.h"
#include "gui/widgets/WidgetClock.h"
#include "interfaces/ScanCodes.h"
#include "interfaces/XRenderer.h"

using namespace ListSupport;

namespace {

const ClassRegistration<GUITreeCtrl> kRegistration(
    GUIComponentDisplayer::Instance(), "TreeControl");

constexpr int32_t kBarWidth = 20;
// UpdateLayout divides by the item height, so this floor also keeps that division away from 0.
constexpr int32_t kMinItemHeight = 4;

using tItem = AbstractTreeCtrl::tItem;

}  // namespace

// The bar gets its empty range before the tree listens to it, so this first setup is not reported
// back to a tree still under construction. UpdateLayout comes last because it needs the bar.
AbstractTreeCtrl::AbstractTreeCtrl() : GUIComponent(0, 0, 20, 20, 0) {
  SetName("TreeCtrl");
  m_Flags |= CFT_TAB_STOP;
  m_Style = TREE_STYLE_CLICK_SELECT | TREE_STYLE_TOGGLES | TREE_STYLE_AUTO_SCROLLBAR;
  RecalcClientRect();
  m_VerticalScrollBar = new GUIScrollBar(m_Width - kBarWidth, 0, kBarWidth, m_Height, 0, 0);
  m_VerticalScrollBar->ModifyFlags(CFT_SUB_CONTROL, CFT_TAB_STOP);
  Add(m_VerticalScrollBar);
  m_VerticalScrollBar->SetRange(0, 0, 0);
  m_VerticalScrollBar->AddListener(this);
  UpdateLayout();
}

// Copies the measurements but no items and no selection: item pointers belong to the tree that
// allocated them and are deleted by its DestroyItems. The copy also makes its own bar and listens
// to that one.
AbstractTreeCtrl::AbstractTreeCtrl(const AbstractTreeCtrl& other)
    : GUIComponent(other),
      m_Indent(other.m_Indent),
      m_ImageWidth(other.m_ImageWidth),
      m_ItemHeight(other.m_ItemHeight) {
  GUI::tRect client;
  GetClientRect(client);
  m_VerticalScrollBar = new GUIScrollBar(client.right - kBarWidth, 0, kBarWidth, client.bottom, 0, 0);
  m_VerticalScrollBar->ModifyFlags(CFT_SUB_CONTROL, CFT_TAB_STOP);
  Add(m_VerticalScrollBar);
  m_VerticalScrollBar->SetRange(0, 0, 0);
  m_VerticalScrollBar->AddListener(this);
  UpdateLayout();
}

// The bar may already be gone, in which case ProcessEvent has set the pointer to null. Otherwise
// the listener is removed first, so the bar cannot report to a tree whose items are being deleted.
AbstractTreeCtrl::~AbstractTreeCtrl() {
  if (m_VerticalScrollBar) m_VerticalScrollBar->RemoveListener(this);
  DestroyItems();
}

void AbstractTreeCtrl::DestroyItems() {
  // Without recursion: a deep chain must not use up the stack.
  tItem* item = m_FirstItem;
  while (item) {
    if (item->FirstChild) {
      tItem* child = item->FirstChild;
      // Cutting the link makes the parent look childless when the walk comes back up, so it is
      // deleted then. For A with children B and C the order is B, C, A.
      item->FirstChild = nullptr;
      item = child;
      continue;
    }
    tItem* next = item->Next ? item->Next : item->Parent;
    delete item;
    item = next;
  }
  m_FirstItem = m_LastItem = nullptr;
  m_TopItem = m_SelectedItem = m_HoverItem = nullptr;
  m_ItemCount = 0;
  m_VisibleCount = 0;
  // Callers that raise events compare this counter before and after, to learn whether the item
  // pointers they hold were deleted by a handler.
  ++m_ItemsGeneration;
}

// --- walks ----------------------------------------------------------------------------

int32_t AbstractTreeCtrl::Depth(const tItem* item) {
  // Root items have depth 0, and so does null.
  int32_t d = 0;
  for (const tItem* p = item ? item->Parent : nullptr; p; p = p->Parent) ++d;
  return d;
}

// Next item in tree order, whether shown or not: first child, then next sibling, then the next
// sibling of the nearest ancestor that has one.
tItem* AbstractTreeCtrl::GetNextItem(tItem* item) {
  if (!item) return nullptr;
  if (item->FirstChild) return item->FirstChild;
  for (tItem* k = item; k; k = k->Parent)
    if (k->Next) return k->Next;
  return nullptr;
}

// The same order as GetNextItem, but the children of a collapsed item are passed over. Started at
// a shown item, it yields the rows in the order they are displayed.
tItem* AbstractTreeCtrl::GetNextVisible(tItem* item) {
  if (!item) return nullptr;
  if (item->FirstChild && !item->Collapsed) return item->FirstChild;
  for (tItem* k = item; k; k = k->Parent)
    if (k->Next) return k->Next;
  return nullptr;
}

tItem* AbstractTreeCtrl::GetPrevVisible(tItem* item) {
  if (!item || item == m_FirstItem) return nullptr;
  tItem* prev = nullptr;
  if (item->Previous) {
    // The last shown item of the previous sibling's subtree.
    prev = item->Previous;
    while (!prev->Collapsed && prev->LastChild) prev = prev->LastChild;
  } else {
    prev = item->Parent;
  }
  // An item inside a collapsed subtree walks back to the shown ancestor above it.
  while (prev && !IsItemShown(prev)) prev = prev->Parent;
  return prev;
}

// Looks at the ancestors alone: a collapsed item is itself still shown. Shown means that it has a
// row in the list, not that the row is scrolled into view.
bool AbstractTreeCtrl::IsItemShown(tItem* item) {
  if (!item) return false;
  for (tItem* p = item->Parent; p; p = p->Parent)
    if (p->Collapsed) return false;
  return true;
}

tItem* AbstractTreeCtrl::GetNextSibling(tItem* item) { return item ? item->Next : nullptr; }
tItem* AbstractTreeCtrl::GetPrevSibling(tItem* item) { return item ? item->Previous : nullptr; }
tItem* AbstractTreeCtrl::GetParentItem(tItem* item) { return item ? item->Parent : nullptr; }
tItem* AbstractTreeCtrl::GetFirstChild(tItem* item) { return item ? item->FirstChild : nullptr; }
bool AbstractTreeCtrl::HasChildren(tItem* item) { return item && item->FirstChild; }
bool AbstractTreeCtrl::IsCollapsed(tItem* item) { return item && item->Collapsed; }

int32_t AbstractTreeCtrl::CountChildren(tItem* item) {
  int32_t n = 0;
  for (tItem* c = item ? item->FirstChild : nullptr; c; c = c->Next) ++n;
  return n;
}

int32_t AbstractTreeCtrl::GetChildCount(tItem* item) { return CountChildren(item); }

// Follows full tree order and stops at the first change of depth, so a sibling with children ends
// the run. An item that has children itself is returned unchanged.
tItem* AbstractTreeCtrl::SkipSameDepthItems(tItem* item) {
  if (!item) return nullptr;
  const int32_t depth = Depth(item);
  tItem* last = item;
  for (tItem* next = GetNextItem(item); next && Depth(next) == depth; next = GetNextItem(next)) last = next;
  return last;
}

// Returns the first exact match in tree order and searches collapsed branches too, so the result
// may be an item without a row.
tItem* AbstractTreeCtrl::FindItem(const std::string& text) {
  for (tItem* item = m_FirstItem; item; item = GetNextItem(item))
    if (item->Text == text) return item;
  return nullptr;
}

int32_t AbstractTreeCtrl::GetItemCount() { return m_ItemCount; }

// The index counts shown rows. Where collapsed branches leave fewer rows than m_ItemCount, an
// index past the last row runs off the walk and gives null.
tItem* AbstractTreeCtrl::GetItemAt(int32_t index) {
  if (index < 0 || index >= m_ItemCount) return nullptr;
  tItem* item = m_FirstItem;
  for (int32_t i = 0; item && i < index; ++i) item = GetNextVisible(item);
  return item;
}

// The index counts items in full tree order, including those inside collapsed branches.
// SetItemDataAt counts the same way.
void AbstractTreeCtrl::SetItemTextAt(int32_t index, const std::string& text) {
  if (index < 0 || index >= m_ItemCount) return;
  tItem* item = m_FirstItem;
  for (int32_t i = 0; item && i < index; ++i) item = GetNextItem(item);
  if (item) item->Text = text;
}

void AbstractTreeCtrl::SetItemDataAt(int32_t index, ItemData data) {
  if (index < 0 || index >= m_ItemCount) return;
  tItem* item = m_FirstItem;
  for (int32_t i = 0; item && i < index; ++i) item = GetNextItem(item);
  if (item) item->Data = data;
}

std::string AbstractTreeCtrl::GetItemText(tItem* item) { return item ? item->Text : std::string(); }
AbstractTreeCtrl::ItemData AbstractTreeCtrl::GetItemData(tItem* item) { return item ? item->Data : 0; }
void AbstractTreeCtrl::SetItemData(tItem* item, ItemData data) {
  if (item) item->Data = data;
}

tItem* AbstractTreeCtrl::GetSelectedItem() { return m_SelectedItem; }

// Counts the steps back to the first item, so the cost grows with the number of rows above. A null
// or hidden item gives -1, which callers take as having no row.
int32_t AbstractTreeCtrl::VisibleIndexOf(tItem* item) {
  if (!item || !IsItemShown(item)) return -1;
  int32_t index = 0;
  for (tItem* k = GetPrevVisible(item); k; k = GetPrevVisible(k)) ++index;
  return index;
}

// Counts the rows an expanded item contributes below itself. A collapsed item gives 0, so
// SetCollapsed has to call this while the item is marked expanded.
int32_t AbstractTreeCtrl::CountShownBelow(tItem* item) {
  if (!item || item->Collapsed) return 0;
  int32_t n = 0;
  // The walk ends where it leaves the item's subtree.
  const tItem* end = nullptr;
  // The end is the next sibling of the item or of its nearest ancestor that has one. For A with
  // children B and C followed by D, the end is D and the count is 2. Null means the subtree runs
  // to the end of the forest.
  for (const tItem* k = item; k && !end; k = k->Parent) end = k->Next;
  for (tItem* k = GetNextVisible(item); k && k != end; k = GetNextVisible(k)) ++n;
  return n;
}

// --- insertion and deletion -----------------------------------------------------------

tItem* AbstractTreeCtrl::InsertRootItem(const std::string& text, ItemData data) {
  auto* item = new tItem;
  item->Text = text;
  item->Data = data;
  item->Previous = m_LastItem;
  if (m_LastItem)
    m_LastItem->Next = item;
  else
    m_FirstItem = item;
  m_LastItem = item;
  ++m_ItemCount;
  // A root item has no ancestor that could hide it, so it adds a row unconditionally.
  ++m_VisibleCount;
  if (!m_TopItem) m_TopItem = m_FirstItem;
  UpdateLayout();
  return item;
}

tItem* AbstractTreeCtrl::InsertItem(tItem* parent, const std::string& text, ItemData data) {
  if (!parent) return InsertRootItem(text, data);
  // A tree without items cannot own the given parent, so nothing is linked to it.
  if (!m_FirstItem) return nullptr;
  auto* item = new tItem;
  item->Text = text;
  item->Data = data;
  item->Parent = parent;
  item->Previous = parent->LastChild;
  if (parent->LastChild)
    parent->LastChild->Next = item;
  else
    parent->FirstChild = item;
  parent->LastChild = item;
  ++m_ItemCount;
  // Needs item->Parent set above. A child added under a collapsed branch raises m_ItemCount but
  // adds no row; SetCollapsed counts it once the branch opens.
  if (IsItemShown(item)) ++m_VisibleCount;
  if (!m_TopItem) m_TopItem = m_FirstItem;
  UpdateLayout();
  return item;
}

// The layout pass afterwards turns the selected index into -1 and empties the bar's range. No
// selection event is raised.
void AbstractTreeCtrl::DeleteAllItems() {
  DestroyItems();
  UpdateLayout();
}

// --- selection and expansion ----------------------------------------------------------

void AbstractTreeCtrl::SelectItem(tItem* item) {
  // Selecting the current item again does nothing and raises no event, so the scroll position
  // stays too.
  if (!item || item == m_SelectedItem) return;
  m_SelectedItem = item;
  m_SelectedIndex = VisibleIndexOf(item);
  // A hidden item can be selected but has index -1 and no row to scroll to; its parents are not
  // expanded here. Otherwise the view moves just far enough: with 10 rows from top 0, selecting
  // row 12 scrolls to 3, which shows rows 3 to 12.
  if (m_VerticalScrollBar && m_SelectedIndex >= 0) {
    if (m_SelectedIndex < m_TopIndex)
      m_VerticalScrollBar->SetPosition(m_SelectedIndex);
    else if (m_SelectedIndex >= m_TopIndex + m_VisibleRows)
      m_VerticalScrollBar->SetPosition(std::max(0, m_SelectedIndex - m_VisibleRows + 1));
  }
  // Comes last, because a handler may delete the item; the index and data are read before the
  // call.
  RaiseGlobalEvent(OET_TREE_SELECTION_CHANGED, m_SelectedIndex, item->Data);
}

void AbstractTreeCtrl::SelectIndex(int32_t index) {
  // Clearing raises the event even if nothing was selected. Other negative indexes, and those past
  // the last shown row, leave the selection as it is.
  if (index == -1) {
    m_SelectedIndex = -1;
    m_SelectedItem = nullptr;
    RaiseGlobalEvent(OET_TREE_SELECTION_CHANGED, -1, 0);
    return;
  }
  if (index < 0) return;
  tItem* item = m_FirstItem;
  for (int32_t i = 0; item && i < index; ++i) item = GetNextVisible(item);
  if (item) SelectItem(item);
}

// Keeps m_VisibleCount in step by the difference instead of recounting the forest. Items without
// children, or already in the wanted state, are left alone and raise no event.
void AbstractTreeCtrl::SetCollapsed(tItem* item, bool collapsed) {
  if (!item || !item->FirstChild || item->Collapsed == collapsed) return;
  // Remembered because UpdateLayout may scroll to the selection; the last line puts the view back,
  // so opening a branch does not make the list jump.
  const int32_t position = m_VerticalScrollBar ? m_VerticalScrollBar->GetPosition() : 0;
  const bool shown = IsItemShown(item);
  if (collapsed) {
    // Counted before the flag is set, since CountShownBelow gives 0 for a collapsed item; for the
    // same reason expanding clears the flag first. If the item itself is hidden, its branch has no
    // rows either way and the count stays.
    if (shown) m_VisibleCount -= CountShownBelow(item);
    item->Collapsed = true;
  } else {
    item->Collapsed = false;
    if (shown) m_VisibleCount += CountShownBelow(item);
  }
  // The handler may delete the items or the tree; nothing of item is used after it.
  GUI::ComponentContainer::Busy busy(this);
  const ItemData data = item->Data;
  // Runs before the event, so that a handler asking for the selection or the top item gets values
  // that match the new rows.
  Resync();
  RaiseGlobalEvent(collapsed ? OET_TREE_ITEM_COLLAPSED : OET_TREE_ITEM_EXPANDED, GUI::ToParam(item), data);
  // The guard above is in place before the event because the members are still read here
  // afterwards. A tree marked as deleted gets no further layout.
  if (m_Flags & CFT_DELETED) return;
  UpdateLayout();
  if (m_VerticalScrollBar) m_VerticalScrollBar->SetPosition(position);
}

void AbstractTreeCtrl::ExpandItem(tItem* item) { SetCollapsed(item, false); }
void AbstractTreeCtrl::CollapseItem(tItem* item) { SetCollapsed(item, true); }

void AbstractTreeCtrl::ToggleItem(tItem* item) {
  if (item) SetCollapsed(item, !item->Collapsed);
}

void AbstractTreeCtrl::ExpandParents(tItem* item) {
  // The chain is taken first: a handler that deletes the items ends the expanding.
  std::vector<tItem*> chain;
  // Nearest parent first. Parents that are still hidden change only their flag; opening the
  // outermost collapsed one then adds all the newly shown rows in a single count.
  for (tItem* p = item ? item->Parent : nullptr; p; p = p->Parent) chain.push_back(p);
  const uint32_t generation = m_ItemsGeneration;
  for (tItem* p : chain) {
    if (m_ItemsGeneration != generation || (m_Flags & CFT_DELETED)) return;
    ExpandItem(p);
  }
}

// --- layout ---------------------------------------------------------------------------

void AbstractTreeCtrl::Resync() {
  // The selection's index is where the item is now, not where it was when selected.
  m_SelectedIndex = VisibleIndexOf(m_SelectedItem);
  if (m_HoverItem && !IsItemShown(m_HoverItem)) m_HoverItem = nullptr;
  // The top item is the one at the scroll position, also after rows above it changed.
  if (m_TopIndex >= m_VisibleCount) m_TopIndex = std::max(0, m_VisibleCount - 1);
  tItem* top = m_FirstItem;
  for (int32_t i = 0; top && i < m_TopIndex; ++i) top = GetNextVisible(top);
  m_TopItem = top ? top : m_FirstItem;
  if (!top) m_TopIndex = 0;
}

// Brings rows, bar and view into agreement and has to follow any change of the items, size, item
// height or style. Resync goes first, since the steps after it use the selected and top indexes.
void AbstractTreeCtrl::UpdateLayout() {
  if (m_ItemHeight < kMinItemHeight) m_ItemHeight = kMinItemHeight;
  Resync();
  GUI::tRect client;
  GetClientRect(client);
  // Only whole rows count: a height of 105 with items of 20 gives 5. A negative client height is
  // taken as 0.
  const int32_t rows = std::max(0, client.bottom) / m_ItemHeight;
  m_VisibleRows = std::min(m_VisibleCount, rows);
  // The row numbers above are still kept up to date when the bar is gone; everything below is
  // about the bar.
  if (!m_VerticalScrollBar) return;
  // A width of 0 hides the bar while all rows fit. Without the automatic style it keeps its full
  // width.
  const int32_t width = ((m_Style & TREE_STYLE_AUTO_SCROLLBAR) && m_VisibleRows >= m_VisibleCount) ? 0 : kBarWidth;
  m_VerticalScrollBar->SetSize(width, m_VerticalScrollBar->GetHeight());
  // With two arguments this places the bar in the tree; the calls with one argument further down
  // scroll it.
  m_VerticalScrollBar->SetPosition(client.right - width, 0);
  // The largest position is the one that puts the last row at the bottom: 8 rows with 5 in view
  // give 3, which shows rows 3 to 7.
  m_VerticalScrollBar->SetRange(0, m_VisibleCount - m_VisibleRows, m_VisibleRows);
  // Only a selection moves the view; without one the view stays where it is.
  if (m_SelectedIndex >= 0) {
    if (m_SelectedIndex < m_TopIndex)
      m_VerticalScrollBar->SetPosition(m_SelectedIndex);
    else if (m_SelectedIndex >= m_TopIndex + m_VisibleRows)
      m_VerticalScrollBar->SetPosition(std::max(0, m_SelectedIndex - m_VisibleRows + 1));
  }
  if (m_VisibleRows > 1 && m_VerticalScrollBar->GetSlider())
    m_VerticalScrollBar->GetSlider()->SetPageStep(m_VisibleRows - 1);
}

// The styles decide the bar's width as well as the toggle and image columns, so a change needs a
// new layout.
uint32_t AbstractTreeCtrl::ModifyStyle(uint32_t add, uint32_t remove) {
  const uint32_t style = GUIComponent::ModifyStyle(add, remove);
  UpdateLayout();
  return style;
}

// --- geometry -------------------------------------------------------------------------

int32_t AbstractTreeCtrl::ListWidth() {
  // An automatically hidden bar has width 0, so the list then reaches the right edge without a
  // special case.
  GUI::tRect client;
  GetClientRect(client);
  return client.right - (m_VerticalScrollBar ? m_VerticalScrollBar->GetWidth() : 0);
}

void AbstractTreeCtrl::GetListRect(GUI::tRect& out) {
  GUI::tRect client;
  GetClientRect(client);
  out = GUI::tRect{0, 0, ListWidth(), client.bottom};
}

// Rows are counted from the top item, which is row 0. Walking back from the item until the top is
// met gives the number; an item above the top never meets it and gives -1. A row below the view
// still gets its number.
int32_t AbstractTreeCtrl::RowOf(tItem* item) {
  if (!item || !m_TopItem || !IsItemShown(item)) return -1;
  int32_t r = 0;
  for (tItem* k = item; k; k = GetPrevVisible(k), ++r)
    if (k == m_TopItem) return r;
  return -1;
}

// The rectangle covers the text part, to the right of the toggle and image columns, each as wide
// as an item is high. With indent 16, depth 2, items of 20, no extra image width and both styles
// on, it starts at 32 + 20 + 20 = 72. The mouse handling relies on the toggle lying outside it.
void AbstractTreeCtrl::RowRect(const tItem* item, int32_t row, GUI::tRect& out) {
  int32_t left = Depth(item) * m_Indent + m_ImageWidth;
  if (m_Style & TREE_STYLE_TOGGLES) left += m_ItemHeight;
  if (m_Style & TREE_STYLE_IMAGES) left += m_ItemHeight;
  out = GUI::tRect{left, row * m_ItemHeight, ListWidth(), row * m_ItemHeight + m_ItemHeight};
}

bool AbstractTreeCtrl::ToggleRectAt(const tItem* item, int32_t row, GUI::tRect& out) {
  // RowOf gives -1 for an item without a row, and the callers pass that on unchecked.
  if (!(m_Style & TREE_STYLE_TOGGLES) || row < 0) return false;
  const int32_t left = Depth(item) * m_Indent;
  out = GUI::tRect{left, row * m_ItemHeight, left + m_ItemHeight, row * m_ItemHeight + m_ItemHeight};
  return true;
}

bool AbstractTreeCtrl::ImageRectAt(const tItem* item, int32_t row, GUI::tRect& out) {
  const int32_t w = m_ImageWidth + ((m_Style & TREE_STYLE_IMAGES) ? m_ItemHeight : 0);
  if (w == 0 || row < 0) return false;
  // The toggle column comes first only when there is one.
  const int32_t left = Depth(item) * m_Indent + ((m_Style & TREE_STYLE_TOGGLES) ? m_ItemHeight : 0);
  // Ends exactly where RowRect begins, as both add up the same columns. A change to one has to be
  // made in the other too.
  out = GUI::tRect{left, row * m_ItemHeight, left + w, row * m_ItemHeight + m_ItemHeight};
  return true;
}

bool AbstractTreeCtrl::GetItemRect(tItem* item, GUI::tRect& out) {
  const int32_t row = RowOf(item);
  GUI::tRect client;
  GetClientRect(client);
  // The product is taken in 64 bits, as a row far below the view could overflow 32. A row partly
  // cut off at the bottom still counts as inside.
  if (row < 0 || static_cast<int64_t>(row) * m_ItemHeight >= client.bottom) return false;
  RowRect(item, row, out);
  return true;
}

bool AbstractTreeCtrl::GetToggleRect(tItem* item, GUI::tRect& out) {
  return (m_Style & TREE_STYLE_TOGGLES) && ToggleRectAt(item, RowOf(item), out);
}

bool AbstractTreeCtrl::GetImageRect(tItem* item, GUI::tRect& out) { return ImageRectAt(item, RowOf(item), out); }

// --- events ---------------------------------------------------------------------------

bool AbstractTreeCtrl::ProcessEvent(const GUI::OutputEvent& e) {
  // A bar deleted by someone else is no longer ours to call.
  if (e.Type == OET_CLOSING && m_VerticalScrollBar && e.Sender == static_cast<GUI::Component*>(m_VerticalScrollBar))
    m_VerticalScrollBar = nullptr;
  if (e.Type == OET_SCROLLED && m_VerticalScrollBar &&
      e.Sender == static_cast<GUI::Component*>(m_VerticalScrollBar)) {
    // Scrolling takes effect here: the selection code, the layout and the wheel only move the bar,
    // and its event brings the new top index back. The walk restarts at the first item, since a
    // position says nothing about the old top item.
    m_TopIndex = static_cast<int32_t>(e.Param1);
    tItem* top = m_FirstItem;
    for (int32_t i = 0; top && i < m_TopIndex; ++i) top = GetNextVisible(top);
    m_TopItem = top;
  }
  return false;
}

bool AbstractTreeCtrl::ProcessEvent(const GUI::ComponentEvent& e) {
  if (WidgetUtil::IgnoresEvents(*this)) return true;
  switch (e.Type) {
    case CET_MOUSE_LEAVE: m_HoverItem = nullptr; return true;
    // Clicks are handled in the move event by its left button bit, not by a button event. The rows
    // are walked from the top item exactly as DisplayClient draws them, so what is hit is what is
    // seen.
    case CET_MOUSE_MOVE: {
      const bool left = (e.Flags & 1) != 0;
      // A move with the button up arms the next click. Acting on a press disarms it, so holding
      // the button while moving does not select or toggle again.
      if (!left) m_ClickArmed = true;
      GUI::tRect list;
      GetListRect(list);
      const GUI::tPoint p = e.Position;
      if (p.x < list.left || p.x >= list.right || p.y < list.top || p.y >= list.bottom) break;
      GUI::tRect client;
      GetClientRect(client);
      bool ended = false;
      bool selected = false;
      GUI::ComponentContainer::Busy busy(this);
      int32_t row = 0;
      for (tItem* item = m_TopItem; item && row * m_ItemHeight < client.bottom; item = GetNextVisible(item), ++row) {
        GUI::tRect r;
        RowRect(item, row, r);
        if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) {
          m_HoverItem = item;
          if ((m_Style & TREE_STYLE_CLICK_SELECT) && left && m_ClickArmed) {
            m_ClickArmed = false;
            const uint64_t now = WidgetClock::Now();
            // Has to be decided before SelectItem, after which the item would be the selected one
            // in any case. The second click counts only on an item that was already selected.
            const bool twice = item == m_SelectedItem && WidgetClock::IsDoubleClick(m_LastClickTime, now);
            const uint32_t generation = m_ItemsGeneration;
            SelectItem(item);
            m_LastClickTime = now;
            // A selection handler that rebuilt the items leaves nothing of this click to toggle.
            if (twice && m_ItemsGeneration == generation && !(m_Flags & CFT_DELETED)) {
              ToggleItem(m_SelectedItem);
              RaiseGlobalEvent(OET_TREE_ITEM_DOUBLE_CLICKED, m_SelectedIndex);
            }
            selected = true;
          }
          ended = true;
          break;
        }
        // The row starts above the point, yet its text was missed: the point is on the toggle,
        // elsewhere beside the text, or in a row further down.
        if (r.top < p.y) {
          GUI::tRect toggle;
          if (left && m_ClickArmed && ToggleRectAt(item, row, toggle) && p.x >= toggle.left &&
              p.x < toggle.right && p.y >= toggle.top && p.y < toggle.bottom) {
            // Disarmed before toggling; otherwise the next move with the button still held would
            // toggle the item straight back.
            m_ClickArmed = false;
            ToggleItem(item);
            if (m_Flags & CFT_DELETED) return true;
            // The expand or collapse handler may have deleted every item (to rebuild a
            // branch): the walk ends here and touches no item, not even this one. The rows
            // below lie under the point's row anyway, so nothing more would be hit.
            ended = true;
            break;
          }
          continue;
        }
        ended = true;
        break;
      }
      // The walk ran out of rows, so the point is on no item. Clearing the time keeps a click
      // before and a click after from counting as a double click.
      if (!ended) {
        m_HoverItem = nullptr;
        m_LastClickTime = 0;
      }
      if (selected) return true;
      break;
    }
    case CET_MOUSE_WHEEL:
      // The bar scrolls itself and reports back through the other ProcessEvent, which then moves
      // the top item.
      if (IsMouseInside() && m_VerticalScrollBar) DeliverEvent(m_VerticalScrollBar, ForBar(e, m_VerticalScrollBar));
      return true;
    case CET_KEY_DOWN: {
      if (!m_FirstItem) break;
      // May be -1 while an item is selected, if that item is hidden in a collapsed branch. In the
      // cases below, a break leaves the key unused and passes it to GUIComponent, while a return
      // true consumes it.
      const int32_t sel = m_SelectedIndex;
      tItem* item = m_SelectedItem;
      switch (e.Key) {
        case ScanCode::Return:
        case ScanCode::PadEnter:
          if (!item) break;
          RaiseGlobalEvent(OET_TREE_ITEM_RETURN, sel);
          return true;
        case ScanCode::Home:
        case ScanCode::PadHome:
          if (sel < 1) break;
          SelectIndex(0);
          return true;
        case ScanCode::Up:
        case ScanCode::PadUp:
          if (sel < 1) break;
          SelectIndex(sel - 1);
          return true;
        case ScanCode::PageUp:
        // Held at the first row, so with 10 rows in view paging up from row 4 selects row 0.
        // Without a selected row it selects the first one too.
        case ScanCode::PadPageUp: SelectIndex(std::max(0, sel - m_VisibleRows)); return true;
        case ScanCode::Left:
        case ScanCode::PadLeft:
          if (!item) break;
          // Left first closes an open branch, and on a closed or childless item moves to the
          // parent. Right mirrors this: it opens a closed branch, then steps to the first child.
          if (item->FirstChild && !item->Collapsed) {
            ToggleItem(item);
            return true;
          }
          if (!item->Parent) break;
          SelectItem(item->Parent);
          return true;
        case ScanCode::Right:
        case ScanCode::PadRight:
          if (!item) break;
          if (item->Collapsed) {
            ToggleItem(item);
            return true;
          }
          if (!item->FirstChild) break;
          SelectItem(item->FirstChild);
          return true;
        case ScanCode::End:
        case ScanCode::PadEnd:
          if (sel == m_VisibleCount - 1) break;
          SelectIndex(m_VisibleCount - 1);
          return true;
        case ScanCode::Down:
        case ScanCode::PadDown:
          if (sel >= m_VisibleCount) break;
          SelectIndex(sel + 1);
          return true;
        case ScanCode::PageDown:
        // Held at the last shown row: from row 3 with 10 rows in view and 8 rows in all, this
        // selects row 7.
        case ScanCode::PadPageDown: SelectIndex(std::min(sel + m_VisibleRows, m_VisibleCount - 1)); return true;
        default: break;
      }
      break;
    }
    case CET_SET_SIZE: {
      // The base class goes first, so that GetClientRect gives the new size.
      GUIComponent::ProcessEvent(e);
      if (m_VerticalScrollBar) {
        GUI::tRect client;
        GetClientRect(client);
        const int32_t w = m_VerticalScrollBar->GetWidth();
        m_VerticalScrollBar->SetPosition(client.right - w, 0);
        // The height has to be set here, because UpdateLayout changes the bar's width but passes
        // its current height back unchanged.
        m_VerticalScrollBar->SetSize(w, client.bottom);
      }
      UpdateLayout();
      return true;
    }
    case CET_TREE_SET_ITEM_HEIGHT: {
      GUIComponent::ProcessEvent(e);
      // Bounded in the parameter's own width before the cast, since a large 64-bit value cut to 32
      // bits first could come out small or negative. The result lies between 4 and 65535.
      m_ItemHeight = static_cast<int32_t>(std::max<intptr_t>(kMinItemHeight, std::min<intptr_t>(e.Param, 0xFFFF)));
      SetSize(m_Width, m_Height);
      return true;
    }
    default: break;
  }
  return GUIComponent::ProcessEvent(e);
}

// --- GUITreeCtrl ----------------------------------------------------------------------

GUITreeCtrl::GUITreeCtrl() {
  m_Edge |= EDGE_SUNKEN;
  SetSize(20, 20);
}

ICloneAble* GUITreeCtrl::Create() { return kRegistration.Create(); }

ICloneAble* GUITreeCtrl::Clone() const { return kRegistration.Clone(*this); }

// The returned index is what SetItemImage expects. Images are appended at the end, so indexes
// handed out earlier stay valid.
int32_t GUITreeCtrl::AddImage(const XTextureSection& section) {
  m_Images.push_back(section);
  return static_cast<int32_t>(m_Images.size()) - 1;
}

// The index is not checked here; DisplayClient skips the image while the index is negative or
// beyond the list. It may therefore be set before its image is added.
void GUITreeCtrl::SetItemImage(tItem* item, int32_t index) {
  if (item) item->Image = index;
}

// The bar has its own look, so a changed section is passed on to it before the tree handles the
// event itself.
bool GUITreeCtrl::ProcessEvent(const GUI::ComponentEvent& e) {
  if (e.Type == CET_CUSTOM_SECTION_CHANGED && !(m_Flags & CFT_DELETED)) {
    ReskinArrow(*this, m_VerticalScrollBar, static_cast<int32_t>(e.Param), true);
    ForwardSkin(*this, m_VerticalScrollBar, static_cast<int32_t>(e.Param), false);
  }
  return AbstractTreeCtrl::ProcessEvent(e);
}

void GUITreeCtrl::DisplayClient(GUIComponentDisplayer* displayer, int32_t x, int32_t y) {
  XRenderer* renderer = displayer ? displayer->GetRenderer() : nullptr;
  if (!renderer) return;
  GUI::tRect client;
  GetClientRect(client);
  const XTextureSection minus = GetCustomSection(4);
  const XTextureSection plus = GetCustomSection(5);
  // Both sections are needed; with just one of them, both states are drawn with lines, so that
  // open and closed items match in style.
  const bool skinnedToggles = minus.Texture && plus.Texture;
  // The alpha bits are forced on, so the lines are opaque whatever alpha the colour carries.
  const uint32_t line = GUIComponentDisplayer::Instance()->GetColor(GUI_COLOR_WINDOWTEXT) | 0xFF000000u;
  auto highlight = [&](const GUI::tRect& r, uint32_t colour) {
    renderer->SetRenderMode(XRenderer::RM_ALPHABLEND);
    displayer->DrawBox(x + r.left, y + r.top, r.right - r.left, r.bottom - r.top, colour);
  };
  int32_t row = 0;
  for (tItem* item = m_TopItem; item && row * m_ItemHeight < client.bottom; item = GetNextVisible(item), ++row) {
    GUI::tRect r;
    RowRect(item, row, r);
    GUI::tRect image;
    if (ImageRectAt(item, row, image) && item->Image >= 0 && static_cast<size_t>(item->Image) < m_Images.size()) {
      renderer->SetRenderMode(XRenderer::RM_TEXTURED_ALPHATEST);
      displayer->DrawSection(x + image.left, y + image.top, m_Images[static_cast<size_t>(item->Image)], 0xFFFFFFFFu);
    }
    GUI::tRect toggle;
    // A toggle is drawn just for items with children. A click in the empty column of other items
    // does no harm to them, as SetCollapsed ignores childless items.
    if (item->FirstChild && ToggleRectAt(item, row, toggle)) {
      const int32_t tx = x + toggle.left, ty = y + toggle.top;
      const int32_t size = toggle.bottom - toggle.top;
      if (skinnedToggles) {
        renderer->SetRenderMode(XRenderer::RM_TEXTURED_ALPHATEST);
        displayer->DrawSection(tx, ty, item->Collapsed ? plus : minus, 0xFFFFFFFFu);
      } else {
        renderer->SetRenderMode(XRenderer::RM_COLORED);
        // For a size of 20 the box is 16 wide, set in by 2, and the lines run from 4 to 16 through
        // the centre at 10. The horizontal line alone makes a minus; a collapsed item gets the
        // vertical one as well, which makes a plus.
        displayer->DrawRectScaled(GUI::tPoint{tx + 2, ty + 2}, GUI::tPoint{size - 4, size - 4}, line);
        const int32_t mx = tx + size / 2, my = ty + size / 2;
        displayer->DrawLineScaled(GUI::tPoint{tx + 4, my}, GUI::tPoint{tx + size - 4, my}, line);
        if (item->Collapsed)
          displayer->DrawLineScaled(GUI::tPoint{mx, ty + 4}, GUI::tPoint{mx, ty + size - 4}, line);
      }
    }
    displayer->DrawText(m_Font, x, y, item->Text.c_str(), TXA_LEFT | TXA_VCENTER, m_Colours[GUI_COLOR_WINDOWTEXT], &r);
    // Drawn over the text, so the colours have an alpha of 0x80 and let it show through. The
    // selection takes precedence when the mouse is over the selected item.
    if (item == m_SelectedItem)
      highlight(r, 0x80FFFFFFu);
    else if (item == m_HoverItem)
      highlight(r, 0x803030A0u);
  }
}
