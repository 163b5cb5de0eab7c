// The list box: items of text and data in one or several columns of equal cells, with a
// selection, a hover highlight, keys, double clicks and a vertical scroll bar.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/GUIComponent.h"
#include "interfaces/XTextureSection.h"

class GUIScrollBar;

enum : uint32_t {
  LISTBOX_STYLE_CLICK_SELECT = 0x1,
  LISTBOX_STYLE_MULTICOLUMN = 0x2,
  LISTBOX_STYLE_AUTO_SCROLLBAR = 0x4,
  LISTBOX_STYLE_NO_HOVER = 0x8,
};

class AbstractListBox : public GUIComponent {
 public:
  // Item data is pointer-sized, so callers may keep a pointer in it.
  using ItemData = intptr_t;

  struct tItem {
    std::string Text;
    ItemData Data = 0;
    // The image list's own copy of the section it was given; empty in text lists.
    XTextureSection Image;
  };

  explicit AbstractListBox(uint32_t style);
  // The copy builds its own scroll bar.
  AbstractListBox(const AbstractListBox& other);
  ~AbstractListBox() override;

  using GUIComponent::ProcessEvent;
  bool ProcessEvent(const GUI::ComponentEvent& e) override;
  // Listens to the scroll bar.
  bool ProcessEvent(const GUI::OutputEvent& e) override;
  uint32_t ModifyStyle(uint32_t add, uint32_t remove) override;
  // "ItemWidth" and "ItemHeight" after the skinned component's attributes.
  void ParseXML(const Zor::Strings::XMLElement* element, Zor::IEnvironment* environment) override;

  // Operations added here, in this order. An index outside 0 .. count - 1 is ignored by
  // setters and reads as "" or 0.
  virtual void Layout();
  // Exact, byte for byte; -1 when none.
  virtual int32_t FindItem(const std::string& text);
  virtual int32_t FindItemByData(ItemData data);
  // -1 clears; a valid index is scrolled into view; both raise OET_SELECTION_CHANGED, also
  // for the index already selected. Other indices do nothing.
  virtual void SetSelection(int32_t index);
  virtual int32_t GetSelection();
  virtual ItemData GetSelectedData();
  virtual int32_t GetItemCount();
  // Returns the new item's index.
  virtual int32_t AddItem(const std::string& text, ItemData data);
  // No OET_SELECTION_CHANGED; a hovered item raises OET_ITEM_HOVER (-1). It takes the
  // place of the component's RemoveAll, so the scroll bar, a child, is never deleted by it.
  void RemoveAll() override;
  virtual std::string GetItemText(int32_t index);
  virtual void SetItemText(int32_t index, const std::string& text);
  virtual void SetItemData(int32_t index, ItemData data);
  virtual ItemData GetItemData(int32_t index);
  // The item's cell in client coordinates (cut at the top); false when it is not visible.
  virtual bool GetItemRect(int32_t index, GUI::tRect& out);
  // The client area less the scroll bar.
  virtual void GetListRect(GUI::tRect& out);
  // Height at least 1; a multi-column list's width at least 4.
  virtual void SetItemSize(int32_t height, int32_t width);

  GUIScrollBar* GetScrollBar() const { return m_VerticalScrollBar; }
  int32_t GetTopIndex() const { return m_TopIndex; }
  int32_t GetHoverIndex() const { return m_HoverIndex; }
  int32_t GetVisibleRows() const { return m_VisibleRows; }
  int32_t GetItemWidth() const { return m_ItemWidth; }
  int32_t GetItemHeight() const { return m_ItemHeight; }
  int32_t GetColumnCount() const { return m_ColumnCount; }
  const std::vector<tItem>& GetItems() const { return m_Items; }
  // A click on no item normally clears the selection; a combo box's list keeps it, so a
  // miss in the open list cannot empty the field.
  void SetKeepSelectionOnMiss(bool keep) { m_KeepSelectionOnMiss = keep; }

  static constexpr int32_t kMinItemHeight = 1;
  static constexpr int32_t kMinItemWidth = 4;
  static constexpr int32_t kMaxItemSize = 0xFFFF;

 protected:
  int32_t ListWidth();
  // Whether the class gives its own arrow sections to the bar's buttons as their faces.
  virtual bool ReskinsArrows() const { return false; }
  // The item under a client point; -1 (and the click clock reset) for none.
  int32_t IndexAt(GUI::tPoint p);
  void ScrollIntoView();
  void BuildScrollBar();
  void PlaceScrollBar();

  std::vector<tItem> m_Items;
  // Signed: page and row arithmetic goes below zero.
  int32_t m_VisibleRows = 0;
  int32_t m_TopIndex = 0;
  int32_t m_HoverIndex = -1;
  int32_t m_SelectedIndex = -1;
  int32_t m_ItemWidth = 0;
  int32_t m_ItemHeight = 12;
  int32_t m_ColumnCount = 1;
  uint64_t m_LastClickTime = 0;
  GUIScrollBar* m_VerticalScrollBar = nullptr;
  bool m_ClickArmed = true;
  bool m_KeepSelectionOnMiss = false;
};

class GUIListBox : public AbstractListBox {
 public:
  GUIListBox();
  GUIListBox(const GUIListBox& other) = default;

  static ICloneAble* Create();
  ICloneAble* Clone() const override;

  // Selection and hover bars, then the texts of the visible rows.
  void DisplayClient(GUIComponentDisplayer* displayer, int32_t x, int32_t y) override;
};
