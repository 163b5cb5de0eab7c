// The list control: columns and cells, layout and scrolling, sorting, mouse and keys, and
// its drawing.
#include "gui/widgets/ListControl.h"

#include <algorithm>
#include <cstring>

#include "ListSupport.h"
#include "WidgetUtil.h"
#include "foundation/Log.h"
#include "foundation/StringUtil.h"
#include "foundation/Table.h"
#include "foundation/XMLElement.h"
#include "framework/CloneFactory.h"
#include "gui/GUIComponentDisplayer.h"
#include "gui/widgets/ListBox.h"
#include "gui/widgets/Scrollbar.h"
#include "gui/widgets/WidgetClock.h"
#include "interfaces/ScanCodes.h"
#include "interfaces/XFont.h"
#include "interfaces/XRenderer.h"

using namespace ListSupport;

namespace {

// Registers the class under "ListControl". Create and Clone below both go through this one object.
const ClassRegistration<GUIListControl> kRegistration(
    GUIComponentDisplayer::Instance(), "ListControl");

constexpr int32_t kBarSize = 20;
constexpr int32_t kMinItemHeight = 1;

// Byte strings: the first differing byte decides, unsigned; a prefix is smaller.
bool ByteLess(const std::string& a, const std::string& b) {
  // Only the shared length is compared here. If either string is empty, c stays 0 and the lengths
  // decide.
  const size_t n = std::min(a.size(), b.size());
  const int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
  if (c != 0) return c < 0;
  // The shared bytes are equal, so the shorter string comes first: "ab" sorts before "abc", and
  // two equal strings give false both ways, as a strict ordering for std::stable_sort requires.
  return a.size() < b.size();
}

// The right and bottom edges are outside, so of two rectangles that share an edge, a point on that
// edge belongs to just one.
bool Inside(const GUI::tRect& r, GUI::tPoint p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

GUI::tRect Intersect(const GUI::tRect& a, const GUI::tRect& b) {
  GUI::tRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

}  // namespace

// The style and client rectangle must be set before the bars are built, because BuildScrollBars
// reads the client rectangle and Layout reads both.
AbstractListCtrl::AbstractListCtrl() : GUIComponent(0, 0, 20, 20, 0) {
  SetName("ListCtrl");
  m_Flags |= CFT_TAB_STOP;
  m_Style = LISTBOX_STYLE_CLICK_SELECT | LISTCTRL_STYLE_HEADER | LISTBOX_STYLE_AUTO_SCROLLBAR;
  RecalcClientRect();
  BuildScrollBars();
  Layout();
}

// The scroll bars are not copied: each list listens to its own pair, so the copy builds new ones
// and lays them out from the copied columns and rows. The scroll offsets and hover row are not in
// the copied list either.
AbstractListCtrl::AbstractListCtrl(const AbstractListCtrl& other)
    : GUIComponent(other),
      m_HeaderHeight(other.m_HeaderHeight),
      m_Columns(other.m_Columns),
      m_CellColumnCount(other.m_CellColumnCount),
      m_Rows(other.m_Rows),
      m_DisplayOrder(other.m_DisplayOrder),
      m_SelectedIndex(other.m_SelectedIndex),
      m_SortColumn(other.m_SortColumn),
      m_SortDescending(other.m_SortDescending),
      m_ItemHeight(other.m_ItemHeight) {
  BuildScrollBars();
  PlaceScrollBars();
  Layout();
}

// The list stops listening before its members go, so no later event from a bar reaches a
// half-destroyed object. A bar that closed earlier is already null, cleared by the output-event
// handler.
AbstractListCtrl::~AbstractListCtrl() {
  if (m_VerticalScrollBar) m_VerticalScrollBar->RemoveListener(this);
  if (m_HorizontalScrollBar) m_HorizontalScrollBar->RemoveListener(this);
}

void AbstractListCtrl::BuildScrollBars() {
  GUI::tRect client;
  GetClientRect(client);
  m_VerticalScrollBar = new GUIScrollBar(m_Width - kBarSize, 0, kBarSize, m_Height, 0, 0);
  m_HorizontalScrollBar = new GUIScrollBar(0, client.bottom - kBarSize, m_Width - kBarSize, kBarSize,
                                           SCROLLBAR_STYLE_HORIZONTAL, 0);
  // The range is reset before the list starts listening, so that reset sends no scroll event to a
  // list still under construction.
  for (GUIScrollBar* bar : {m_VerticalScrollBar, m_HorizontalScrollBar}) {
    bar->ModifyFlags(CFT_SUB_CONTROL, CFT_TAB_STOP);
    Add(bar);
    bar->SetRange(0, 0, 0);
    bar->AddListener(this);
  }
}

// Fits the bars to the client edges but keeps their current thickness, so a bar that Layout has
// collapsed to zero stays collapsed. Layout itself decides whether a bar is shown.
void AbstractListCtrl::PlaceScrollBars() {
  GUI::tRect client;
  GetClientRect(client);
  if (m_VerticalScrollBar) {
    const int32_t w = m_VerticalScrollBar->GetWidth();
    m_VerticalScrollBar->SetPosition(client.right - w, 0);
    m_VerticalScrollBar->SetSize(w, client.bottom);
  }
  if (m_HorizontalScrollBar) {
    const int32_t h = m_HorizontalScrollBar->GetHeight();
    m_HorizontalScrollBar->SetPosition(0, client.bottom - h);
    m_HorizontalScrollBar->SetSize(client.right, h);
  }
}

// Gives 0 both when the bar has been deleted and when Layout has collapsed it, so geometry code
// needs no separate visibility test.
int32_t AbstractListCtrl::VerticalBarWidth() { return m_VerticalScrollBar ? m_VerticalScrollBar->GetWidth() : 0; }

int32_t AbstractListCtrl::HorizontalBarHeight() {
  return m_HorizontalScrollBar ? m_HorizontalScrollBar->GetHeight() : 0;
}

// Works from the horizontal bar's range instead of summing the columns, so it is current only
// after LayoutColumns has run. While the columns fit, the range is 0 and the result is the client
// width less the vertical bar.
int32_t AbstractListCtrl::ContentWidth() {
  GUI::tRect client;
  GetClientRect(client);
  const int32_t max = m_HorizontalScrollBar ? m_HorizontalScrollBar->GetMax() : 0;
  return max + client.right - VerticalBarWidth();
}

// --- geometry -------------------------------------------------------------------------

void AbstractListCtrl::GetListRect(GUI::tRect& out) {
  GUI::tRect client;
  GetClientRect(client);
  const int32_t top = (m_Style & LISTCTRL_STYLE_HEADER) ? m_HeaderHeight : 0;
  out = GUI::tRect{-m_ScrollX, top, ContentWidth() - m_ScrollX, client.bottom};
}

void AbstractListCtrl::GetHeaderRect(GUI::tRect& out) {
  GUI::tRect client;
  GetClientRect(client);
  // Without the header style the height is 0, so Inside rejects every point and InHeader is always
  // false.
  const int32_t height = (m_Style & LISTCTRL_STYLE_HEADER) ? m_HeaderHeight : 0;
  out = GUI::tRect{-m_ScrollX, 0, client.right - m_ScrollX, height};
}

// A column index out of range gives an empty rectangle. Without a header the column has no
// rectangle of its own, and the zero-height header rectangle is returned instead.
void AbstractListCtrl::GetColumnRect(int32_t column, GUI::tRect& out) {
  if (column < 0 || column >= static_cast<int32_t>(m_Columns.size())) {
    out = GUI::tRect{};
    return;
  }
  if (!(m_Style & LISTCTRL_STYLE_HEADER)) {
    GetHeaderRect(out);
    return;
  }
  const tColumn& c = m_Columns[static_cast<size_t>(column)];
  out = GUI::tRect{c.Left - m_ScrollX, 0, c.Left + c.ActualWidth - m_ScrollX, m_HeaderHeight};
}

// Takes a display position, not an index into m_Rows, and returns false for a row outside the
// visible part; out is then left unchanged. A position of -1, used for no selection and no hover,
// fails here too, so callers may pass those fields unchecked.
bool AbstractListCtrl::GetRowRect(int32_t position, GUI::tRect& out) {
  if (position < 0 || position >= GetRowCount() || position < m_TopIndex) return false;
  GUI::tRect list;
  GetListRect(list);
  GUI::tRect client;
  GetClientRect(client);
  // Computed in 64 bits because a long list times a tall item could overflow 32. With item height
  // 16, header 18 and top row 3, position 5 starts at 2 * 16 + 18 = 50.
  const int64_t top = static_cast<int64_t>(position - m_TopIndex) * m_ItemHeight +
                      ((m_Style & LISTCTRL_STYLE_HEADER) ? m_HeaderHeight : 0);
  if (top >= client.bottom) return false;
  out.left = list.left;
  out.right = list.right;
  out.top = static_cast<int32_t>(top);
  // The last row may fit only in part, so it is cut at the client's bottom edge.
  out.bottom = std::min(out.top + m_ItemHeight, client.bottom);
  if (out.top < 0) out.top = 0;
  return out.bottom > 0;
}

// Column -1 asks for the whole row's rectangle, which the custom-draw path uses. Other columns
// keep the row's top and bottom and replace left and right.
bool AbstractListCtrl::GetCellRect(int32_t position, int32_t column, GUI::tRect& out) {
  if (column < -1 || column >= static_cast<int32_t>(m_Columns.size())) return false;
  if (!GetRowRect(position, out)) return false;
  if (column >= 0) {
    const tColumn& c = m_Columns[static_cast<size_t>(column)];
    out.left = c.Left - m_ScrollX;
    out.right = out.left + c.ActualWidth;
  }
  return true;
}

int32_t AbstractListCtrl::ColumnAtOffset(int32_t offset) {
  for (size_t i = 0; i < m_Columns.size(); ++i) {
    const tColumn& c = m_Columns[i];
    if (offset >= c.Left && offset < c.Left + c.ActualWidth) return static_cast<int32_t>(i);
  }
  return -1;
}

bool AbstractListCtrl::InHeader(GUI::tPoint p) {
  GUI::tRect header;
  GetHeaderRect(header);
  return Inside(header, p);
}

// Returns true for a point anywhere in the list area, even below the last row, where row becomes
// -1. Callers must therefore check row as well as the result. A false return leaves row and column
// as they were.
bool AbstractListCtrl::CellAt(GUI::tPoint p, int32_t& row, int32_t& column) {
  GUI::tRect list;
  GetListRect(list);
  if (!Inside(list, p)) return false;
  const int32_t y = p.y - ((m_Style & LISTCTRL_STYLE_HEADER) ? m_HeaderHeight : 0);
  const int64_t r = static_cast<int64_t>(y / m_ItemHeight) + m_TopIndex;
  if (y < 0 || r >= GetRowCount()) {
    row = -1;
    // Forgetting the last click here keeps a click on a row, a pass over the empty area and
    // another click from counting as a double click. Mouse moves come through here too.
    m_LastClickTime = 0;
  } else {
    row = static_cast<int32_t>(r);
  }
  column = ColumnAtOffset(p.x - list.left);
  return true;
}

// --- columns and rows -----------------------------------------------------------------

int32_t AbstractListCtrl::AddColumn(const std::string& name, int32_t width, uint32_t alignment) {
  tColumn column;
  column.Name = name;
  column.Width = width;
  column.Alignment = alignment | TXA_VCENTER;
  bool repeats = false;
  if (!name.empty())
    for (const tColumn& c : m_Columns)
      if (c.Name == name) repeats = true;
  // A column whose non-empty name is already in use gets no cell slot, so the slot count can be
  // smaller than the column count: "A", "B", "A" makes three columns and two slots. Unnamed
  // columns always get a slot of their own.
  if (!repeats) {
    column.CellColumn = m_CellColumnCount++;
    // Existing rows grow by one empty cell, so each row keeps m_CellColumnCount cells.
    for (std::vector<tCell>& row : m_Rows) row.emplace_back();
  }
  m_Columns.push_back(column);
  LayoutColumns();
  return static_cast<int32_t>(m_Columns.size()) - 1;
}

// The text and data go into slot 0, the rest of the row stays empty, and nothing is added when
// there are no columns. The new row goes to the end of the display order even if the list has been
// sorted.
int32_t AbstractListCtrl::AddRow(const std::string& text, CellData data) {
  if (m_Columns.empty() || m_CellColumnCount == 0) return -1;
  std::vector<tCell> row(static_cast<size_t>(m_CellColumnCount));
  row[0].Text = text;
  row[0].Data = data;
  m_Rows.push_back(std::move(row));
  // m_DisplayOrder holds each index of m_Rows exactly once, so both have the same size. The
  // returned index is thus also the new row's position, until a sort or a removal changes the
  // order.
  const uint32_t index = static_cast<uint32_t>(m_Rows.size() - 1);
  m_DisplayOrder.push_back(index);
  Layout();
  return static_cast<int32_t>(index);
}

void AbstractListCtrl::RemoveRow(int32_t position) {
  if (position < 0 || position >= GetRowCount()) return;
  const uint32_t row = m_DisplayOrder[static_cast<size_t>(position)];
  m_Rows.erase(m_Rows.begin() + row);
  m_DisplayOrder.erase(m_DisplayOrder.begin() + position);
  // Erasing a row moves the later ones down by one, so entries above it must follow. With order 2,
  // 0, 1, removing position 1 erases row 0, leaving 2, 1, which becomes 1, 0.
  for (uint32_t& entry : m_DisplayOrder)
    if (entry > row) --entry;
  Layout();
}

// The selection is dropped directly, not through SetSelection, so this function raises no
// OET_SELECTION_CHANGED itself.
void AbstractListCtrl::RemoveAllRows() {
  m_SelectedIndex = -1;
  m_HoverIndex = -1;
  m_Rows.clear();
  m_DisplayOrder.clear();
  Layout();
}

void AbstractListCtrl::Clear() {
  m_Columns.clear();
  // Slot numbering starts again at 0. The old rows, still sized for the old slots, go in the next
  // call, before any new column is added.
  m_CellColumnCount = 0;
  RemoveAllRows();
}

void AbstractListCtrl::RemoveAllColumns() {
  m_Columns.clear();
  Clear();
}

int32_t AbstractListCtrl::GetRowCount() { return static_cast<int32_t>(m_DisplayOrder.size()); }

// Resolves two mappings: display position to row through m_DisplayOrder, and column to slot
// through CellColumn. Returns null when either leads nowhere. The pointer points into a vector, so
// adding or removing rows or columns can invalidate it.
AbstractListCtrl::tCell* AbstractListCtrl::Cell(int32_t position, int32_t column) {
  if (position < 0 || position >= GetRowCount()) return nullptr;
  if (column < 0 || column >= static_cast<int32_t>(m_Columns.size())) return nullptr;
  const int32_t cell = m_Columns[static_cast<size_t>(column)].CellColumn;
  if (cell < 0) return nullptr;
  std::vector<tCell>& row = m_Rows[m_DisplayOrder[static_cast<size_t>(position)]];
  return static_cast<size_t>(cell) < row.size() ? &row[static_cast<size_t>(cell)] : nullptr;
}

// A missing cell reads as an empty string, so it can't be told apart from a cell with no text.
std::string AbstractListCtrl::GetCellText(int32_t position, int32_t column) {
  const tCell* cell = Cell(position, column);
  return cell ? cell->Text : std::string();
}

// A position or column without a cell is ignored silently.
void AbstractListCtrl::SetCellText(int32_t position, int32_t column, const std::string& text) {
  if (tCell* cell = Cell(position, column)) cell->Text = text;
}

void AbstractListCtrl::SetCellData(int32_t position, int32_t column, CellData data) {
  if (tCell* cell = Cell(position, column)) cell->Data = data;
}

// Returns 0 for a missing cell, the same as for a cell whose data is 0.
AbstractListCtrl::CellData AbstractListCtrl::GetCellData(int32_t position, int32_t column) {
  const tCell* cell = Cell(position, column);
  return cell ? cell->Data : 0;
}

// Searches in display order for an exact match and returns a display position, so with duplicate
// texts the result depends on the current sort.
int32_t AbstractListCtrl::FindRow(int32_t column, const std::string& text) {
  if (column < 0 || column >= static_cast<int32_t>(m_Columns.size())) return -1;
  for (int32_t p = 0; p < GetRowCount(); ++p) {
    const tCell* cell = Cell(p, column);
    if (cell && cell->Text == text) return p;
  }
  return -1;
}

// --- selection, layout, sorting -------------------------------------------------------

int32_t AbstractListCtrl::GetSelection() { return m_SelectedIndex; }

// Moves the bar and leaves m_TopIndex alone; that field changes when the bar reports OET_SCROLLED
// to ProcessEvent. With 5 visible rows from row 0, position 7 scrolls to 7 - 5 + 1 = 3, making it
// the last visible row.
void AbstractListCtrl::ScrollIntoView(int32_t position) {
  if (position < 0 || !m_VerticalScrollBar) return;
  if (position < m_TopIndex)
    m_VerticalScrollBar->SetPosition(position);
  else if (position >= m_TopIndex + m_VisibleRows)
    m_VerticalScrollBar->SetPosition(std::max(0, position - m_VisibleRows + 1));
}

void AbstractListCtrl::SetSelection(int32_t position) {
  // Clearing raises the event even if nothing was selected, whereas choosing the row already
  // selected does nothing.
  if (position == -1) {
    m_SelectedIndex = -1;
    RaiseGlobalEvent(OET_SELECTION_CHANGED, -1);
    return;
  }
  if (position < 0 || position >= GetRowCount() || position == m_SelectedIndex) return;
  // The index is stored before scrolling and before the event, so a handler that calls
  // GetSelection sees the new row.
  m_SelectedIndex = position;
  ScrollIntoView(position);
  RaiseGlobalEvent(OET_SELECTION_CHANGED, position, 0);
}

// Sets each column's actual width and left edge, then the horizontal bar and m_ScrollX. It reads
// the vertical bar's width, so that bar must have its final size first, as Layout arranges.
void AbstractListCtrl::LayoutColumns() {
  GUI::tRect client;
  GetClientRect(client);
  int32_t fill = -1;
  int64_t others = 0;
  for (size_t i = 0; i < m_Columns.size(); ++i) {
    // The first column of width -1 becomes the fill column and is skipped here, because its width
    // depends on the sum of the others.
    if (m_Columns[i].Width == -1 && fill == -1) {
      fill = static_cast<int32_t>(i);
      continue;
    }
    m_Columns[i].ActualWidth = m_Columns[i].Width;
    others += m_Columns[i].Width;
  }
  // With a client width of 300, a 20-wide bar and other columns of 100 and 80, the fill column
  // gets 300 - 20 - 180 = 100.
  if (fill >= 0)
    m_Columns[static_cast<size_t>(fill)].ActualWidth =
        static_cast<int32_t>(client.right - VerticalBarWidth() - others);
  int64_t total = 0;
  for (tColumn& c : m_Columns) {
    c.Left = static_cast<int32_t>(total);
    total += c.ActualWidth;
  }
  if (total > client.right) {
    // The sum is kept in 64 bits and capped here, so the casts to int32_t below can't overflow.
    total = std::min<int64_t>(total, INT32_MAX / 2);
    if (m_HorizontalScrollBar) {
      m_HorizontalScrollBar->SetPosition(0, client.bottom - kBarSize);
      m_HorizontalScrollBar->SetSize(m_HorizontalScrollBar->GetWidth(), kBarSize);
      // The range is the overflow, not the total: columns of 500 in a client of 300 can scroll
      // from 0 to 200.
      m_HorizontalScrollBar->SetRange(0, static_cast<int32_t>(total) - client.right, client.right);
    }
  } else {
    if (m_HorizontalScrollBar) {
      // The unused bar is moved to the bottom edge with height 0, which makes HorizontalBarHeight
      // return 0.
      m_HorizontalScrollBar->SetPosition(0, client.bottom);
      m_HorizontalScrollBar->SetSize(m_HorizontalScrollBar->GetWidth(), 0);
      m_HorizontalScrollBar->SetRange(0, 0, 0);
    }
    // Makes the upper limit below come out as 0, so a list whose columns fit again returns to its
    // left edge.
    total = client.right;
  }
  m_ScrollX = std::max(0, std::min(m_ScrollX, static_cast<int32_t>(total) - client.right));
}

// Recomputes everything derived from sizes, style and row count. Call it after changing any of
// these. The order matters: the visible row count decides the vertical bar's width, which
// LayoutColumns needs.
void AbstractListCtrl::Layout() {
  // The height is a divisor here and in CellAt, so it must be at least 1.
  if (m_ItemHeight < kMinItemHeight) m_ItemHeight = kMinItemHeight;
  GUI::tRect client;
  GetClientRect(client);
  int32_t available = client.bottom - HorizontalBarHeight();
  if (m_Style & LISTCTRL_STYLE_HEADER) available -= m_HeaderHeight;
  // Counts whole rows only: a client height of 200 less a header of 18 leaves 182, and 182 / 16
  // gives 11. Capping at the row count means the value equals it exactly when every row fits.
  m_VisibleRows = std::min(std::max(available, 0) / m_ItemHeight, GetRowCount());
  const bool allFit = m_VisibleRows >= GetRowCount();
  if (m_VerticalScrollBar) {
    if ((m_Style & LISTBOX_STYLE_AUTO_SCROLLBAR) && allFit) {
      // Width 0 hides the bar and gives its space back to the fill column.
      m_VerticalScrollBar->SetSize(0, client.bottom - HorizontalBarHeight());
    } else {
      m_VerticalScrollBar->SetSize(kBarSize, m_VerticalScrollBar->GetHeight());
      m_VerticalScrollBar->SetPosition(client.right - kBarSize, 0);
    }
  }
  LayoutColumns();
  if (!m_VerticalScrollBar) return;
  if (!allFit) {
    // The largest top position is the one that shows the last row at the bottom: 30 rows with 11
    // visible scroll from 0 to 19.
    m_VerticalScrollBar->SetRange(0, GetRowCount() - m_VisibleRows, m_VisibleRows);
    ScrollIntoView(m_SelectedIndex);
  } else {
    m_VerticalScrollBar->SetRange(0, 0, 0);
  }
  // A step of one less than the visible rows leaves one row of the old view on screen after a
  // page. The test keeps the step from becoming 0.
  if (m_VisibleRows > 1 && m_VerticalScrollBar->GetSlider())
    m_VerticalScrollBar->GetSlider()->SetPageStep(m_VisibleRows - 1);
}

// Sorts only m_DisplayOrder; the rows themselves stay in place, so their indices in m_Rows remain
// valid. A newly chosen column starts descending, and choosing it again reverses the direction.
// The comparison is by bytes, so "10" comes before "9" when ascending.
void AbstractListCtrl::SortByColumn(int32_t column) {
  if (column == m_SortColumn) {
    m_SortDescending = !m_SortDescending;
  } else {
    m_SortColumn = column;
    m_SortDescending = true;
  }
  // The direction has already been updated above, so it flips even when there is nothing to sort.
  if (GetRowCount() < 2) return;
  const int32_t cell = column >= 0 && column < static_cast<int32_t>(m_Columns.size())
                           ? m_Columns[static_cast<size_t>(column)].CellColumn
                           : -1;
  static const std::string kEmpty;
  auto text = [&](uint32_t row) -> const std::string& {
    const std::vector<tCell>& cells = m_Rows[row];
    return cell >= 0 && static_cast<size_t>(cell) < cells.size() ? cells[static_cast<size_t>(cell)].Text : kEmpty;
  };
  // A stable sort orders as the exchange sort does, without its quadratic time on long
  // lists; rows that compare equal keep their order.
  const bool descending = m_SortDescending;
  std::stable_sort(m_DisplayOrder.begin(), m_DisplayOrder.end(), [&](uint32_t a, uint32_t b) {
    return descending ? ByteLess(text(b), text(a)) : ByteLess(text(a), text(b));
  });
}

uint32_t AbstractListCtrl::ModifyStyle(uint32_t add, uint32_t remove) {
  // The base applies the change first, because Layout reads m_Style for the header and the
  // automatic bar.
  const uint32_t style = GUIComponent::ModifyStyle(add, remove);
  Layout();
  return style;
}

void AbstractListCtrl::SetFont(XFont* font) {
  GUIComponent::SetFont(font);
  // A null font keeps the previous row and header heights. A real one replaces both, including
  // values read from XML earlier.
  if (font) {
    m_ItemHeight = std::max(4, font->TextHeight(nullptr));
    m_HeaderHeight = m_ItemHeight + 2;
  }
  Layout();
}

void AbstractListCtrl::ParseXML(const Zor::Strings::XMLElement* element, Zor::IEnvironment* environment) {
  GUIComponent::ParseXML(element, environment);
  if (!element) return;
  if (element->HasAttribute("ItemHeight")) {
    const int64_t h = StringToInt(element->GetAttribute("ItemHeight"));
    if (h < kMinItemHeight || h > 0xFFFF)
      DebugLog("ListCtrl::ParseXML ItemHeight (%s) out of range", element->GetAttribute("ItemHeight").c_str());
    // An out-of-range height is logged but still used after clamping: 0 becomes 1 and 70000
    // becomes 65535.
    m_ItemHeight = static_cast<int32_t>(std::max<int64_t>(kMinItemHeight, std::min<int64_t>(h, 0xFFFF)));
  }
  if (element->HasAttribute("HeaderHeight")) {
    const int64_t h = StringToInt(element->GetAttribute("HeaderHeight"));
    if (h < 0 || h > 0xFFFF)
      DebugLog("ListCtrl::ParseXML HeaderHeight (%s) out of range", element->GetAttribute("HeaderHeight").c_str());
    m_HeaderHeight = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(h, 0xFFFF)));
  }
  Zor::Strings::XMLElement::ChildIterator it(element->GetFirstChild());
  for (Zor::Strings::XMLElement* child = it.Get(); child; child = it.Next()) {
    if (child->GetName() != "Column") continue;
    // -1 is the fill column; other widths are held to what a screen could show.
    const int64_t given = StringToInt(child->GetAttribute("Width"));
    if (given < -1 || given > 0xFFFF)
      DebugLog("ListCtrl::ParseXML Column Width (%s) out of range", child->GetAttribute("Width").c_str());
    const int32_t width = static_cast<int32_t>(std::max<int64_t>(-1, std::min<int64_t>(given, 0xFFFF)));
    const uint32_t alignment = static_cast<uint32_t>(StringToInt(child->GetAttribute("TextAlignment")));
    if (child->HasAttribute("ID")) {
      // A column with an ID is added without a name and so always gets its own cell slot. Its
      // caption comes later, when CET_SET_TEXT_TABLE looks up TextID. AddColumn always returns a
      // valid index, so it needs no check here.
      const int32_t index = AddColumn("", width, alignment);
      m_Columns[static_cast<size_t>(index)].TextID = static_cast<int32_t>(StringToInt(child->GetAttribute("ID")));
    } else {
      AddColumn(child->GetAttribute("Name"), width, alignment);
    }
  }
  // AddColumn lays out only the columns, while the heights read above also affect the visible rows
  // and the vertical bar.
  Layout();
}

// --- events ---------------------------------------------------------------------------

bool AbstractListCtrl::ProcessEvent(const GUI::OutputEvent& e) {
  // A bar deleted by someone else is no longer ours to call.
  if (e.Type == OET_CLOSING) {
    // Clearing the pointer matters because the destructor and the layout code call through it
    // whenever it isn't null.
    if (e.Sender == static_cast<GUI::Component*>(m_VerticalScrollBar)) m_VerticalScrollBar = nullptr;
    if (e.Sender == static_cast<GUI::Component*>(m_HorizontalScrollBar)) m_HorizontalScrollBar = nullptr;
    return false;
  }
  if (e.Type != OET_SCROLLED) return false;
  if (m_VerticalScrollBar && e.Sender == static_cast<GUI::Component*>(m_VerticalScrollBar))
    m_TopIndex = static_cast<int32_t>(e.Param1);
  else if (m_HorizontalScrollBar && e.Sender == static_cast<GUI::Component*>(m_HorizontalScrollBar))
    m_ScrollX = static_cast<int32_t>(e.Param1);
  // Returns false even when the event was used. The fields set above take effect in the geometry
  // functions, which subtract them on each call.
  return false;
}

bool AbstractListCtrl::ProcessEvent(const GUI::ComponentEvent& e) {
  if (WidgetUtil::IgnoresEvents(*this)) return true;
  // A case that breaks still passes its event to GUIComponent at the end, while one that returns
  // true keeps it from the base class.
  switch (e.Type) {
    case CET_MOUSE_LEAVE: m_HoverIndex = -1; break;
    case CET_MOUSE_MOVE: {
      if (!IsUsable()) break;
      // A click disarms the list, and it takes a move without this flag bit to arm it again, so
      // one press can't be handled as several clicks.
      if (!(e.Flags & 1)) m_ClickArmed = true;
      // A sort starts with the first move over the header after a press, not with the press
      // itself, and only if the pointer is still on the same column. The pressed column is then
      // forgotten, so one press sorts at most once.
      if (InHeader(e.Position) && m_PressedColumn != -1) {
        GUI::tRect list;
        GetListRect(list);
        const int32_t column = ColumnAtOffset(e.Position.x - list.left);
        if (column == m_PressedColumn && (m_Style & LISTCTRL_STYLE_SORTABLE)) SortByColumn(column);
        m_PressedColumn = -1;
      }
      int32_t row = -1, column = -1;
      m_HoverIndex = CellAt(e.Position, row, column) ? row : -1;
      break;
    }
    case CET_MOUSE_WHEEL:
      if (IsMouseInside() && m_VerticalScrollBar)
        DeliverEvent(m_VerticalScrollBar, ForBar(e, m_VerticalScrollBar));
      // The wheel event stops here even if no bar received it.
      return true;
    case CET_LBUTTON_DOWN: {
      if (!IsUsable()) break;
      // A handler of these events may delete the list.
      GUI::ComponentContainer::Busy busy(this);
      if (InHeader(e.Position)) {
        GUI::tRect list;
        GetListRect(list);
        const int32_t column = ColumnAtOffset(e.Position.x - list.left);
        // Column is -1 when the press lands on the header beside the columns, so handlers must
        // expect that value.
        RaiseGlobalEvent(OET_HEADER_CLICKED, -1, column);
        m_PressedColumn = column;
      } else {
        m_PressedColumn = -1;
      }
      int32_t row = -1, column = -1;
      // A press on the header ends here too, because the list rectangle starts below the header
      // and CellAt returns false.
      if (!CellAt(e.Position, row, column) || !(e.Flags & 1) || !m_ClickArmed) break;
      // Click events carry the row's index in m_Rows, which sorting doesn't change, whereas
      // OET_SELECTION_CHANGED carries the display position. The range is checked on each use
      // because a handler of an earlier event may have removed rows.
      auto entry = [&](int32_t position) -> intptr_t {
        return position >= 0 && position < GetRowCount() ? m_DisplayOrder[static_cast<size_t>(position)] : -1;
      };
      if (m_Style & LISTBOX_STYLE_CLICK_SELECT) {
        m_ClickArmed = false;
        const uint64_t now = WidgetClock::Now();
        // Must be worked out before SetSelection, which would make row equal to m_SelectedIndex
        // for any click. A double click thus needs the first click to have selected the same row.
        const bool twice = row == m_SelectedIndex && WidgetClock::IsDoubleClick(m_LastClickTime, now);
        // A click below the last row arrives as -1 and clears the selection.
        SetSelection(row);
        if (row != -1) RaiseGlobalEvent(OET_ITEM_CLICKED, entry(row), column);
        m_LastClickTime = now;
        // The selection is read again, since a handler of the click event may have cleared it or
        // emptied the list.
        if (twice && m_SelectedIndex != -1) RaiseGlobalEvent(OET_ITEM_DOUBLE_CLICKED, entry(m_SelectedIndex));
        return true;
      }
      m_ClickArmed = false;
      if (row != -1) RaiseGlobalEvent(OET_ITEM_CLICKED, entry(row), column);
      break;
    }
    case CET_KEY_DOWN: {
      const int32_t count = GetRowCount();
      if (count == 0) break;
      const int32_t sel = m_SelectedIndex;
      const int32_t last = count - 1;
      switch (e.Key) {
        case ScanCode::Return:
        case ScanCode::PadEnter:
          if (sel == -1) break;
          RaiseGlobalEvent(OET_ITEM_RETURN, sel);
          return true;
        case ScanCode::Home:
        case ScanCode::PadHome:
          if (sel == 0) break;
          // Keys that would not move the selection break out instead, so the base class gets Home
          // or Up on the first row and End or Down on the last.
          SetSelection(0);
          return true;
        case ScanCode::Up:
        case ScanCode::PadUp:
          if (sel == 0) break;
          // With no selection, Up changes nothing but is still consumed.
          if (sel > 0) SetSelection(sel - 1);
          return true;
        case ScanCode::PageUp:
        // The target is held within the list: from row 3 with 11 visible rows it is 0, and with no
        // selection it is 0 as well.
        case ScanCode::PadPageUp: SetSelection(std::max(0, sel - m_VisibleRows)); return true;
        case ScanCode::End:
        case ScanCode::PadEnd:
          if (sel == last) break;
          SetSelection(last);
          return true;
        case ScanCode::Down:
        case ScanCode::PadDown:
          if (sel == last || sel == -1) break;
          SetSelection(sel + 1);
          return true;
        case ScanCode::PageDown:
        case ScanCode::PadPageDown: SetSelection(std::min(sel + m_VisibleRows, last)); return true;
        default: break;
      }
      break;
    }
    case CET_SET_SIZE:
      // The base must take the new size first; the client rectangle follows from it, then the
      // bars. Layout reuses the vertical bar's height when it shows the bar, so PlaceScrollBars
      // has to set that height before it.
      GUIComponent::ProcessEvent(e);
      RecalcClientRect();
      PlaceScrollBars();
      Layout();
      LayoutColumns();
      return true;
    case CET_SET_TEXT_TABLE: {
      auto* table = GUI::FromParam<Zor::Database::Table>(e.Param);
      if (!table) break;
      // Only captions change. Cell slots were assigned in AddColumn and don't follow the new
      // names, so the rows stay intact.
      for (tColumn& c : m_Columns) {
        if (c.TextID == -1) continue;
        std::string text;
        table->Get(text, static_cast<uint32_t>(c.TextID), 0);
        c.Name = text;
      }
      break;
    }
    default: break;
  }
  return GUIComponent::ProcessEvent(e);
}

// --- GUIListControl -------------------------------------------------------------------

GUIListControl::GUIListControl() {
  m_Edge |= EDGE_SUNKEN;
  RecalcClientRect();
  PlaceScrollBars();
  Layout();
}

ICloneAble* GUIListControl::Create() { return kRegistration.Create(); }

ICloneAble* GUIListControl::Clone() const { return kRegistration.Clone(*this); }

bool GUIListControl::ProcessEvent(const GUI::ComponentEvent& e) {
  // Passes the changed section on to the bars unless the list is marked deleted. The event then
  // continues to the base in either case.
  if (e.Type == CET_CUSTOM_SECTION_CHANGED && !(m_Flags & CFT_DELETED)) {
    const int32_t index = static_cast<int32_t>(e.Param);
    ReskinArrow(*this, m_VerticalScrollBar, index, false);
    ForwardSkin(*this, m_VerticalScrollBar, index, false);
    // The horizontal bar's left and right arrows are not re-skinned: they take the images.
    ForwardSkin(*this, m_HorizontalScrollBar, index, true);
  }
  return AbstractListCtrl::ProcessEvent(e);
}

// The layout is redone after the base has stored the section.
void GUIListControl::SetSection(int32_t index, const XTextureSection& section) {
  GUIComponent::SetSection(index, section);
  Layout();
}

// Draws the header, then the selection and hover boxes, then the cells, so text lies on top of the
// boxes. The geometry functions work in client coordinates, and x and y shift their results to
// where the list is drawn. The caller's clip is put back at the end.
void GUIListControl::DisplayClient(GUIComponentDisplayer* displayer, int32_t x, int32_t y) {
  XRenderer* renderer = displayer ? displayer->GetRenderer() : nullptr;
  if (!renderer) return;
  const GUI::tRect saved = displayer->GetCurrentClip();
  // Draws only where the clip and the rectangle meet; an empty meeting draws nothing,
  // since an empty clip leaves the viewport as it was.
  auto clipTo = [&](const GUI::tRect& r) {
    const GUI::tRect c = Intersect(saved, r);
    if (c.right <= c.left || c.bottom <= c.top) return false;
    displayer->SetClipRect(c.left, c.top, c.right - c.left, c.bottom - c.top);
    return true;
  };
  auto moved = [&](GUI::tRect r) {
    r.left += x;
    r.right += x;
    r.top += y;
    r.bottom += y;
    return r;
  };
  if (m_Style & LISTCTRL_STYLE_HEADER) {
    for (size_t i = 0; i < m_Columns.size(); ++i) {
      GUI::tRect column;
      GetColumnRect(static_cast<int32_t>(i), column);
      column = moved(column);
      renderer->SetRenderMode(XRenderer::RM_COLORED);
      renderer->SetTexture(0, nullptr);
      displayer->DrawEdge(this, EDGE_RAISED, column, false);
      if (!m_Font) continue;
      // Placed in the narrowed rectangle too, so that a left-aligned name keeps its first
      // pixels.
      const GUI::tRect inner{column.left + 2, column.top, column.right - 2, column.bottom};
      if (clipTo(inner))
        displayer->DrawText(m_Font, 0, 0, m_Columns[i].Name.c_str(), m_Columns[i].Alignment,
                            m_Colours[GUI_COLOR_WINDOWTEXT], &inner);
      // Restored for each column, because the next DrawEdge would otherwise be cut to this
      // column's text area.
      displayer->SetClipRect(saved.left, saved.top, saved.right - saved.left, saved.bottom - saved.top);
    }
  }
  renderer->SetRenderMode(XRenderer::RM_COLORED);
  GUI::tRect row;
  if (GetRowRect(m_SelectedIndex, row)) {
    row = moved(row);
    displayer->DrawBox(row.left, row.top, row.right - row.left, row.bottom - row.top, m_Colours[GUI_COLOR_HIGHLIGHT]);
  }
  // Drawn after the selection box, so on a row that is both selected and hovered this box comes
  // second.
  if (GetRowRect(m_HoverIndex, row)) {
    row = moved(row);
    displayer->DrawBox(row.left, row.top, row.right - row.left, row.bottom - row.top, m_Colours[25]);
  }
  if (m_Columns.empty()) return;
  const int32_t count = GetRowCount();
  if (m_Flags & CFT_CUSTOM_DRAW_CELLS) {
    // Starts at the first visible row and stops at the first one without a rectangle, since all
    // rows after it lie below the client area too.
    for (int32_t p = std::max(0, m_TopIndex); p < count; ++p) {
      GUI::tRect cell;
      if (!GetCellRect(p, -1, cell)) break;
      // One event is raised per row, not per column. The rectangle stays in client coordinates and
      // the offset travels separately in X and Y. The structure lives on the stack, so a handler
      // must not keep the pointer after it returns.
      GUI::tDrawInfo info;
      info.Component = this;
      info.X = x;
      info.Y = y;
      info.Item = p;
      info.Left = cell.left;
      info.Top = cell.top;
      info.Width = cell.right - cell.left;
      info.Height = cell.bottom - cell.top;
      info.Renderer = renderer;
      RaiseEvent(OET_CUSTOM_DRAW_CELL, GUI::ToParam(&info));
    }
  } else {
    bool done = false;
    for (int32_t p = std::max(0, m_TopIndex); p < count && !done; ++p) {
      const uint32_t colour = p == m_SelectedIndex ? m_Colours[GUI_COLOR_HIGHLIGHTTEXT]
                              : p == m_HoverIndex  ? m_Colours[GUI_COLOR_HOTLIGHTTEXT]
                                                   : m_Colours[GUI_COLOR_WINDOWTEXT];
      for (size_t c = 0; c < m_Columns.size(); ++c) {
        GUI::tRect cell;
        // The column index is valid here, so a failure means the row itself is out of view, and
        // both loops end.
        if (!GetCellRect(p, static_cast<int32_t>(c), cell)) {
          done = true;
          break;
        }
        cell = moved(cell);
        // clipTo always starts from the saved clip, so the clip needn't be restored between cells.
        if (!m_Font || !clipTo(cell)) continue;
        const tCell* data = Cell(p, static_cast<int32_t>(c));
        if (data) displayer->DrawText(m_Font, 0, 0, data->Text.c_str(), m_Columns[c].Alignment, colour, &cell);
      }
    }
  }
  // Undoes the last cell's clip, so whatever is drawn next has the caller's full area.
  displayer->SetClipRect(saved.left, saved.top, saved.right - saved.left, saved.bottom - saved.top);
}
