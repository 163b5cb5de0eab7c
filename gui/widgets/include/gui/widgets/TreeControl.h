// The tree control: a scrolling forest of text items whose children can be shown or
// hidden, with a selection, a hover highlight, keys, double clicks and a scroll bar.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/GUIComponent.h"
#include "interfaces/XTextureSection.h"

class GUIScrollBar;

enum : uint32_t {
  TREE_STYLE_CLICK_SELECT = 0x1,
  TREE_STYLE_TOGGLES = 0x2,
  TREE_STYLE_IMAGES = 0x4,
  TREE_STYLE_AUTO_SCROLLBAR = 0x8,
};

// The component event that sets the row height (Param = the height).
enum : uint32_t { CET_TREE_SET_ITEM_HEIGHT = 0x10101 };

class AbstractTreeCtrl : public GUIComponent {
 public:
  using ItemData = intptr_t;

  // One node; the control owns them all.
  struct tItem {
    bool Collapsed = true;
    std::string Text;
    ItemData Data = 0;
    int32_t Image = 0;
    tItem* Parent = nullptr;
    tItem* Previous = nullptr;
    tItem* Next = nullptr;
    tItem* FirstChild = nullptr;
    // The end of the child chain, so that appending does not walk it.
    tItem* LastChild = nullptr;
  };

  AbstractTreeCtrl();
  // The copy has no items: they belong to the tree that made them.
  AbstractTreeCtrl(const AbstractTreeCtrl& other);
  ~AbstractTreeCtrl() override;

  using GUIComponent::ProcessEvent;
  bool ProcessEvent(const GUI::ComponentEvent& e) override;
  // Listens to the scroll bar.
  bool ProcessEvent(const GUI::OutputEvent& e) override;
  uint32_t ModifyStyle(uint32_t add, uint32_t remove) override;

  // Operations added here, in this order. A null item reads as null, 0, false or "" and is
  // ignored by setters.
  virtual void UpdateLayout();
  // The first item in document order with exactly that text.
  virtual tItem* FindItem(const std::string& text);
  // -1 clears; otherwise the item at that visible index (nothing when there is none).
  virtual void SelectIndex(int32_t index);
  virtual void SelectItem(tItem* item);
  virtual void ExpandItem(tItem* item);
  virtual void ExpandParents(tItem* item);
  virtual void CollapseItem(tItem* item);
  virtual void ToggleItem(tItem* item);
  virtual tItem* SkipSameDepthItems(tItem* item);
  virtual tItem* GetSelectedItem();
  // Every item, shown or not.
  virtual int32_t GetItemCount();
  virtual int32_t GetChildCount(tItem* item);
  // A null parent inserts a top-level item; a parent in an empty tree adds nothing.
  virtual tItem* InsertItem(tItem* parent, const std::string& text, ItemData data);
  virtual tItem* InsertRootItem(const std::string& text, ItemData data);
  virtual void DeleteAllItems();
  virtual std::string GetItemText(tItem* item);
  // Visible index.
  virtual tItem* GetItemAt(int32_t index);
  // Position in document order over all items.
  virtual void SetItemTextAt(int32_t index, const std::string& text);
  virtual void SetItemData(tItem* item, ItemData data);
  virtual void SetItemDataAt(int32_t index, ItemData data);
  virtual ItemData GetItemData(tItem* item);
  virtual tItem* GetNextItem(tItem* item);
  virtual tItem* GetNextSibling(tItem* item);
  virtual tItem* GetPrevSibling(tItem* item);
  virtual tItem* GetNextVisible(tItem* item);
  virtual bool IsItemShown(tItem* item);
  virtual tItem* GetPrevVisible(tItem* item);
  // In client coordinates; false for an item above the top, hidden, or below the bottom.
  virtual bool GetItemRect(tItem* item, GUI::tRect& out);
  virtual bool GetToggleRect(tItem* item, GUI::tRect& out);
  virtual bool GetImageRect(tItem* item, GUI::tRect& out);
  virtual void GetListRect(GUI::tRect& out);
  virtual tItem* GetParentItem(tItem* item);
  virtual tItem* GetFirstChild(tItem* item);
  virtual bool HasChildren(tItem* item);
  virtual bool IsCollapsed(tItem* item);
  virtual int32_t CountChildren(tItem* item);

  GUIScrollBar* GetScrollBar() const { return m_VerticalScrollBar; }
  tItem* GetFirstItem() const { return m_FirstItem; }
  tItem* GetTopItem() const { return m_TopItem; }
  tItem* GetHoverItem() const { return m_HoverItem; }
  int32_t GetTopIndex() const { return m_TopIndex; }
  int32_t GetSelectedIndex() const { return m_SelectedIndex; }
  int32_t GetVisibleCount() const { return m_VisibleCount; }
  int32_t GetVisibleRows() const { return m_VisibleRows; }
  int32_t GetItemHeight() const { return m_ItemHeight; }
  int32_t GetIndent() const { return m_Indent; }
  void SetIndent(int32_t indent) { m_Indent = indent < 0 ? 0 : indent; }
  int32_t GetImageWidth() const { return m_ImageWidth; }
  void SetImageWidth(int32_t width) { m_ImageWidth = width < 0 ? 0 : width; }

 protected:
  static int32_t Depth(const tItem* item);
  // The steps back from item to the top item; -1 when the walk never meets it.
  int32_t RowOf(tItem* item);
  // The rectangles of an item at a known row, without walking back.
  void RowRect(const tItem* item, int32_t row, GUI::tRect& out);
  bool ToggleRectAt(const tItem* item, int32_t row, GUI::tRect& out);
  bool ImageRectAt(const tItem* item, int32_t row, GUI::tRect& out);
  int32_t ListWidth();
  int32_t VisibleIndexOf(tItem* item);
  // Shown items below an expanded item.
  int32_t CountShownBelow(tItem* item);
  // The selection's index and the top item follow the tree after a change.
  void Resync();
  void SetCollapsed(tItem* item, bool collapsed);
  void DestroyItems();

  tItem* m_FirstItem = nullptr;
  tItem* m_LastItem = nullptr;
  tItem* m_TopItem = nullptr;
  tItem* m_SelectedItem = nullptr;
  tItem* m_HoverItem = nullptr;
  int32_t m_TopIndex = 0;
  int32_t m_VisibleCount = 0;
  int32_t m_ItemCount = 0;
  int32_t m_Indent = 12;
  int32_t m_ImageWidth = 0;
  int32_t m_ItemHeight = 12;
  int32_t m_VisibleRows = 0;
  int32_t m_SelectedIndex = -1;
  uint64_t m_LastClickTime = 0;
  GUIScrollBar* m_VerticalScrollBar = nullptr;
  bool m_ClickArmed = true;
  // Counts the deletions of items: a walk that raised an event (whose handler may rebuild
  // the tree) compares it before it touches an item again.
  uint32_t m_ItemsGeneration = 0;
};

class GUITreeCtrl : public AbstractTreeCtrl {
 public:
  GUITreeCtrl();
  GUITreeCtrl(const GUITreeCtrl& other) = default;

  static ICloneAble* Create();
  ICloneAble* Clone() const override;

  using AbstractTreeCtrl::ProcessEvent;
  // A custom-section change re-skins the scroll bar's arrows first.
  bool ProcessEvent(const GUI::ComponentEvent& e) override;
  void DisplayClient(GUIComponentDisplayer* displayer, int32_t x, int32_t y) override;

  // Keeps a copy; returns its index.
  virtual int32_t AddImage(const XTextureSection& section);
  virtual void SetItemImage(tItem* item, int32_t index);

  const std::vector<XTextureSection>& GetImages() const { return m_Images; }

 private:
  std::vector<XTextureSection> m_Images;
};
