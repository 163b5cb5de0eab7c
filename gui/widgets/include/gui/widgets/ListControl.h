// The list control: a report view with a header of columns, rows of cells, a selection and
// hover row, sorting by a header click, keys, double clicks and two scroll bars.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/GUIComponent.h"

class GUIScrollBar;

enum : uint32_t {
  // LISTBOX_STYLE_CLICK_SELECT (0x1) and LISTBOX_STYLE_AUTO_SCROLLBAR (0x4) as the list box.
  LISTCTRL_STYLE_HEADER = 0x2,
  LISTCTRL_STYLE_SORTABLE = 0x8,
};

class AbstractListCtrl : public GUIComponent {
 public:
  using CellData = intptr_t;

  struct tColumn {
    std::string Name;
    int32_t Width = 0;  // -1: the fill column
    int32_t ActualWidth = 0;
    int32_t Left = 0;
    uint32_t Alignment = TXA_VCENTER;
    int32_t TextID = -1;
    // Index into each row's cells; -1 for a column whose name repeats an earlier one.
    int32_t CellColumn = -1;
  };
  struct tCell {
    std::string Text;
    CellData Data = 0;
  };

  AbstractListCtrl();
  // The copy builds its own scroll bars.
  AbstractListCtrl(const AbstractListCtrl& other);
  ~AbstractListCtrl() override;

  using GUIComponent::ProcessEvent;
  bool ProcessEvent(const GUI::ComponentEvent& e) override;
  // Listens to both scroll bars.
  bool ProcessEvent(const GUI::OutputEvent& e) override;
  uint32_t ModifyStyle(uint32_t add, uint32_t remove) override;
  // "ItemHeight", "HeaderHeight" and the "Column" children.
  void ParseXML(const Zor::Strings::XMLElement* element, Zor::IEnvironment* environment) override;
  // A font sets the row height to its height (at least 4) and the header 2 pixels taller.
  void SetFont(XFont* font) override;

  // Operations added here, in this order. Positions are display positions; out-of-range
  // positions and columns are ignored by setters and read as "", 0 or false.
  virtual void Layout();
  virtual int32_t AddColumn(const std::string& name, int32_t width, uint32_t alignment);
  virtual void LayoutColumns();
  virtual int32_t FindRow(int32_t column, const std::string& text);
  // -1 clears (and raises); the current selection and out-of-range positions do nothing.
  virtual void SetSelection(int32_t position);
  virtual int32_t GetSelection();
  virtual int32_t GetRowCount();
  // -1 without columns; otherwise the new row's index.
  virtual int32_t AddRow(const std::string& text, CellData data);
  virtual void RemoveRow(int32_t position);
  virtual void RemoveAllColumns();
  virtual void RemoveAllRows();
  virtual void Clear();
  virtual std::string GetCellText(int32_t position, int32_t column);
  virtual void SetCellText(int32_t position, int32_t column, const std::string& text);
  virtual void SetCellData(int32_t position, int32_t column, CellData data);
  virtual CellData GetCellData(int32_t position, int32_t column);
  virtual bool GetRowRect(int32_t position, GUI::tRect& out);
  // Column -1 gives the whole content width.
  virtual bool GetCellRect(int32_t position, int32_t column, GUI::tRect& out);
  virtual void GetListRect(GUI::tRect& out);
  virtual void GetHeaderRect(GUI::tRect& out);
  virtual void GetColumnRect(int32_t column, GUI::tRect& out);

  // Sorts the display order by the column's cells; again on the same column reverses.
  void SortByColumn(int32_t column);

  const std::vector<tColumn>& GetColumns() const { return m_Columns; }
  const std::vector<uint32_t>& GetDisplayOrder() const { return m_DisplayOrder; }
  GUIScrollBar* GetVerticalScrollBar() const { return m_VerticalScrollBar; }
  GUIScrollBar* GetHorizontalScrollBar() const { return m_HorizontalScrollBar; }
  int32_t GetTopIndex() const { return m_TopIndex; }
  int32_t GetHoverIndex() const { return m_HoverIndex; }
  int32_t GetVisibleRows() const { return m_VisibleRows; }
  int32_t GetItemHeight() const { return m_ItemHeight; }
  int32_t GetHeaderHeight() const { return m_HeaderHeight; }
  int32_t GetScrollX() const { return m_ScrollX; }
  int32_t GetSortColumn() const { return m_SortColumn; }

 protected:
  // The cell shown at the position in that column; null when there is none.
  tCell* Cell(int32_t position, int32_t column);
  int32_t ContentWidth();
  int32_t VerticalBarWidth();
  int32_t HorizontalBarHeight();
  // The column whose span holds the x offset from the list's left edge; -1 between.
  int32_t ColumnAtOffset(int32_t offset);
  // Display position (-1 below the rows) and column under a client point; false outside
  // the list rectangle.
  bool CellAt(GUI::tPoint p, int32_t& row, int32_t& column);
  void ScrollIntoView(int32_t position);
  void BuildScrollBars();
  void PlaceScrollBars();
  bool InHeader(GUI::tPoint p);

  int32_t m_HeaderHeight = 12;
  std::vector<tColumn> m_Columns;
  int32_t m_CellColumnCount = 0;
  std::vector<std::vector<tCell>> m_Rows;
  std::vector<uint32_t> m_DisplayOrder;
  int32_t m_VisibleRows = 0;
  int32_t m_SelectedIndex = -1;
  int32_t m_HoverIndex = -1;
  int32_t m_TopIndex = 0;
  int32_t m_PressedColumn = -1;
  int32_t m_SortColumn = -1;
  bool m_SortDescending = true;
  int32_t m_ItemHeight = 12;
  int32_t m_ScrollX = 0;
  uint64_t m_LastClickTime = 0;
  GUIScrollBar* m_VerticalScrollBar = nullptr;
  GUIScrollBar* m_HorizontalScrollBar = nullptr;
  bool m_ClickArmed = true;
};

class GUIListControl : public AbstractListCtrl {
 public:
  GUIListControl();
  GUIListControl(const GUIListControl& other) = default;

  static ICloneAble* Create();
  ICloneAble* Clone() const override;

  using AbstractListCtrl::ProcessEvent;
  // A custom-section change re-skins the vertical bar's arrows first.
  bool ProcessEvent(const GUI::ComponentEvent& e) override;
  void SetSection(int32_t index, const XTextureSection& section) override;
  // Header, selection and hover rows, then the visible cells, each clipped to itself.
  void DisplayClient(GUIComponentDisplayer* displayer, int32_t x, int32_t y) override;
};
