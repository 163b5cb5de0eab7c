// The tree control: the forest's walks, expansion and its events, selection by mouse and
// keys, the selection's index across changes, scrolling, geometry by style and drawing.
#include <gtest/gtest.h>

#include <functional>

#include "FakeClock.h"
#include "gui/widgets/Scrollbar.h"
#include "gui/widgets/TreeControl.h"
#include "testsupport/WidgetTestSupport.h"

namespace {

using namespace WidgetTest;
using Item = AbstractTreeCtrl::tItem;

// At (100, 100), 204 x 164: client 200 x 160, rows of 12.
class TreeTest : public WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    tree = Make<GUITreeCtrl>("TreeControl", 100, 100, 204, 164);
    a = tree->InsertRootItem("A", 1);
    b = tree->InsertRootItem("B", 2);
    b1 = tree->InsertItem(b, "B1", 21);
    b2 = tree->InsertItem(b, "B2", 22);
    c = tree->InsertRootItem("C", 3);
    Seen();
  }
  static int RowY(int row) { return 100 + 2 + row * 12 + 6; }
  std::vector<std::string> Visible() {
    std::vector<std::string> out;
    for (Item* i = tree->GetFirstItem(); i; i = tree->GetNextVisible(i)) out.push_back(i->Text);
    return out;
  }
  GUITreeCtrl* tree = nullptr;
  Item *a = nullptr, *b = nullptr, *b1 = nullptr, *b2 = nullptr, *c = nullptr;
  FakeClock clock;
};

TEST_F(TreeTest, EmptyTreeIgnoresKeysAndNullItems) {
  auto* empty = Make<GUITreeCtrl>("TreeControl", 400, 100, 100, 100, 2);
  EXPECT_EQ(empty->GetName(), "TreeControl");
  EXPECT_EQ(empty->GetItemCount(), 0);
  EXPECT_EQ(empty->InsertItem(a, "orphan", 0), nullptr);  // a parent, but no items here
  empty->Focus();
  for (uint16_t key : {208, 200, 199, 207, 201, 209, 203, 205, 28}) KeyDown(key);
  EXPECT_TRUE(Seen().empty());
  EXPECT_EQ(empty->GetSelectedIndex(), -1);
  EXPECT_EQ(empty->GetItemText(nullptr), "");
  EXPECT_EQ(empty->GetItemData(nullptr), 0);
  EXPECT_EQ(empty->GetNextItem(nullptr), nullptr);
  EXPECT_FALSE(empty->HasChildren(nullptr));
  empty->ExpandItem(nullptr);
  empty->SelectItem(nullptr);
  GUI::tRect r;
  EXPECT_FALSE(empty->GetItemRect(nullptr, r));
}

TEST_F(TreeTest, WalksInDocumentAndVisibleOrder) {
  EXPECT_EQ(tree->GetItemCount(), 5);
  EXPECT_EQ(tree->GetVisibleCount(), 3);
  EXPECT_EQ(Visible(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(tree->GetNextItem(b), b1);
  EXPECT_EQ(tree->GetNextItem(b2), c);
  EXPECT_EQ(tree->GetNextVisible(b), c);
  EXPECT_EQ(tree->GetPrevVisible(c), b);
  EXPECT_EQ(tree->GetPrevVisible(a), nullptr);
  EXPECT_EQ(tree->FindItem("B2"), b2);
  EXPECT_EQ(tree->CountChildren(b), 2);
  EXPECT_EQ(tree->SkipSameDepthItems(a), b);  // B's child is deeper
  EXPECT_EQ(tree->SkipSameDepthItems(b1), b2);
  // Positions: document order counts hidden items, visible order does not.
  tree->SetItemTextAt(3, "Second child");
  EXPECT_EQ(b2->Text, "Second child");
  EXPECT_EQ(tree->GetItemAt(2), c);
  EXPECT_EQ(tree->GetItemAt(3), nullptr);
  tree->SetItemDataAt(99, 5);
  tree->SetItemTextAt(-1, "x");
  EXPECT_EQ(tree->GetItemAt(-1), nullptr);
}

TEST_F(TreeTest, ExpandAndCollapseRaiseEventsWithThePointerSizedItem) {
  tree->ExpandItem(a);  // no children: nothing
  EXPECT_TRUE(Seen().empty());
  tree->ExpandItem(b);
  EXPECT_EQ(tree->GetVisibleCount(), 5);
  EXPECT_EQ(Visible(), (std::vector<std::string>{"A", "B", "B1", "B2", "C"}));
  const std::vector<tSeen> expanded = Seen();
  ASSERT_EQ(expanded.size(), 1u);
  EXPECT_EQ(expanded[0].Type, OET_TREE_ITEM_EXPANDED);
  EXPECT_EQ(GUI::FromParam<Item>(expanded[0].Param1), b);
  tree->ExpandItem(b);  // already expanded
  EXPECT_TRUE(Seen().empty());
  tree->CollapseItem(b);
  EXPECT_EQ(tree->GetVisibleCount(), 3);
  EXPECT_EQ(Seen(), (std::vector<tSeen>{{OET_TREE_ITEM_COLLAPSED, 1, GUI::ToParam(b)}}));
  Item* deep = tree->InsertItem(b1, "B1a", 0);
  tree->ExpandParents(deep);
  EXPECT_TRUE(tree->IsItemShown(deep));
  EXPECT_EQ(tree->GetVisibleCount(), 6);
}

TEST_F(TreeTest, KeysMoveTheSelection) {
  tree->ExpandItem(b);  // A B B1 B2 C
  tree->Focus();
  struct Case {
    int start;
    uint16_t key;
    int expected;
  };
  const Case cases[] = {{-1, 208, 0}, {0, 200, 0},  {2, 200, 1},  {0, 208, 1},  {4, 208, 4}, {3, 199, 0},
                        {1, 207, 4},  {1, 209, 4},  {4, 201, 0},  {-1, 201, 0}, {2, 72, 1},  {2, 80, 3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "from " << k.start << " key " << k.key);
    tree->SelectIndex(k.start);
    KeyDown(k.key);
    EXPECT_EQ(tree->GetSelectedIndex(), k.expected);
  }
  tree->SelectIndex(2);
  Seen();
  KeyDown(28);
  EXPECT_EQ(Seen(), (std::vector<tSeen>{{OET_TREE_ITEM_RETURN, 1, 2}}));
}

// Up from the bottom row walks the shown rows in reverse, never into a collapsed branch,
// whatever is open above: the selected item is shown and its index is its row.
TEST_F(TreeTest, UpNeverSelectsAHiddenChild) {
  Item* d = tree->InsertRootItem("D", 4);
  Item* b2a = tree->InsertItem(b2, "B2a", 221);
  tree->InsertItem(b2, "B2b", 222);
  tree->InsertItem(b2a, "B2a1", 2211);
  tree->Focus();
  struct Case {
    const char* name;
    std::vector<Item*> expand;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"all collapsed", {}, {"A", "B", "C", "D"}},
      {"B open, B2 shut", {b}, {"A", "B", "B1", "B2", "C", "D"}},
      {"B2a open under shut B", {b2, b2a}, {"A", "B", "C", "D"}},
      {"B and B2 open, B2a shut", {b, b2}, {"A", "B", "B1", "B2", "B2a", "B2b", "C", "D"}},
      {"B open, B2a open under shut B2", {b, b2a}, {"A", "B", "B1", "B2", "C", "D"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (Item* item : {b, b2, b2a}) tree->CollapseItem(item);
    for (Item* item : c.expand) tree->ExpandItem(item);
    ASSERT_EQ(Visible(), c.rows);
    EXPECT_EQ(tree->GetVisibleCount(), static_cast<int>(c.rows.size()));
    tree->SelectIndex(0);
    KeyDown(207);  // End
    ASSERT_EQ(tree->GetSelectedItem(), d);
    ASSERT_EQ(tree->GetSelectedIndex(), static_cast<int>(c.rows.size()) - 1);
    std::vector<std::string> walked = {d->Text};
    for (size_t n = 1; n < c.rows.size(); ++n) {
      KeyDown(200);
      Item* selected = tree->GetSelectedItem();
      ASSERT_NE(selected, nullptr);
      EXPECT_TRUE(tree->IsItemShown(selected)) << selected->Text;
      EXPECT_EQ(tree->GetSelectedIndex(), static_cast<int>(c.rows.size() - 1 - n)) << selected->Text;
      walked.insert(walked.begin(), selected->Text);
    }
    EXPECT_EQ(walked, c.rows);
    KeyDown(200);  // at the top: stays
    EXPECT_EQ(tree->GetSelectedItem(), a);
  }
}

TEST_F(TreeTest, PageKeysMoveByTheRowsThatFit) {
  for (int i = 0; i < 40; ++i) tree->InsertRootItem("R" + std::to_string(i), i);
  ASSERT_EQ(tree->GetVisibleRows(), 13);  // 45 visible items: A B C R0 .. R39 (B collapsed)
  tree->Focus();
  struct Case {
    int start;
    uint16_t key;
    int expected;
  };
  const Case cases[] = {{30, 201, 17}, {12, 73, 0}, {13, 201, 0}, {10, 209, 23}, {35, 81, 42}, {40, 209, 42}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "from " << k.start << " key " << k.key);
    tree->SelectIndex(k.start);
    KeyDown(k.key);
    EXPECT_EQ(tree->GetSelectedIndex(), k.expected);
  }
}

TEST_F(TreeTest, LeftAndRightCollapseExpandAndMoveBetweenLevels) {
  tree->Focus();
  tree->SelectItem(b);
  KeyDown(205);  // collapsed: expands
  EXPECT_FALSE(b->Collapsed);
  KeyDown(205);  // expanded: to the first child
  EXPECT_EQ(tree->GetSelectedItem(), b1);
  KeyDown(203);  // a leaf: to its parent
  EXPECT_EQ(tree->GetSelectedItem(), b);
  KeyDown(203);  // expanded: collapses
  EXPECT_TRUE(b->Collapsed);
  EXPECT_EQ(tree->GetSelectedItem(), b);
}

TEST_F(TreeTest, SelectedIndexFollowsChangesAboveIt) {
  tree->SelectItem(c);
  EXPECT_EQ(tree->GetSelectedIndex(), 2);
  tree->ExpandItem(b);  // two rows appear above the selection
  EXPECT_EQ(tree->GetSelectedIndex(), 4);
  tree->Focus();
  KeyDown(200);
  EXPECT_EQ(tree->GetSelectedItem(), b2);  // the row above C, not above its old index
  tree->CollapseItem(b);  // the selection is hidden now
  EXPECT_EQ(tree->GetSelectedIndex(), -1);
  tree->DeleteAllItems();
  EXPECT_EQ(tree->GetSelectedIndex(), -1);
  EXPECT_EQ(tree->GetSelectedItem(), nullptr);
  EXPECT_EQ(tree->GetItemCount(), 0);
  KeyDown(208);  // nothing left to select
  EXPECT_EQ(tree->GetSelectedItem(), nullptr);
}

TEST_F(TreeTest, ScrollingWithoutSelectionStaysAndSelectionScrollsIntoView) {
  for (int i = 0; i < 40; ++i) tree->InsertRootItem("R" + std::to_string(i), i);
  EXPECT_EQ(tree->GetVisibleRows(), 13);
  EXPECT_EQ(tree->GetScrollBar()->GetWidth(), 20);
  tree->GetScrollBar()->SetPosition(10);
  EXPECT_EQ(tree->GetTopIndex(), 10);
  EXPECT_EQ(tree->GetTopItem()->Text, "R7");
  tree->InsertRootItem("late", 0);  // no selection: the view stays, not back to the top
  // (the bar's new range may round its position by one).
  EXPECT_NEAR(tree->GetTopIndex(), 10, 1);
  tree->SelectIndex(40);
  EXPECT_EQ(tree->GetTopIndex(), 40 - 13 + 1);
  tree->SelectIndex(2);
  EXPECT_EQ(tree->GetTopIndex(), 2);
  EXPECT_EQ(tree->GetTopItem(), c);
  Mouse(150, RowY(1));
  Wheel(150, RowY(1), true);
  EXPECT_EQ(tree->GetTopIndex(), 5);
}

TEST_F(TreeTest, ClicksSelectTogglesOpenAndDoubleClicksToggle) {
  Seen();
  Click(150, RowY(1));
  EXPECT_EQ(tree->GetSelectedItem(), b);
  EXPECT_EQ(Seen(), (std::vector<tSeen>{{OET_TREE_SELECTION_CHANGED, 1, 1}}));
  // A held button moving over another row does not click again.
  clock.Advance(600);
  Mouse(150, RowY(1), 1);
  Mouse(150, RowY(2), 1);
  EXPECT_EQ(tree->GetSelectedItem(), b);
  Mouse(150, RowY(2), 0);

  clock.Advance(600);
  Click(150, RowY(1));
  clock.Advance(100);
  Click(150, RowY(1));  // double click: toggles and reports
  EXPECT_FALSE(b->Collapsed);
  const std::vector<tSeen> seen = Seen();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), (tSeen{OET_TREE_ITEM_DOUBLE_CLICKED, 1, 1}));

  // The toggle box of B (x 0..11 at depth 0) collapses it without selecting.
  tree->SelectItem(a);
  Click(100 + 2 + 5, RowY(1));
  EXPECT_TRUE(b->Collapsed);
  EXPECT_EQ(tree->GetSelectedItem(), a);
}

TEST_F(TreeTest, RowGeometryFollowsTheStyle) {
  struct Case {
    uint32_t style;
    int imageWidth;
    int textLeft;        // of B1 at depth 1
    bool toggle, image;  // whether those rectangles exist
    int imageLeft;
  };
  const Case cases[] = {
      {0, 0, 12, false, false, 0},
      {TREE_STYLE_TOGGLES, 0, 24, true, false, 0},
      {TREE_STYLE_TOGGLES | TREE_STYLE_IMAGES, 0, 36, true, true, 24},
      {TREE_STYLE_IMAGES, 0, 24, false, true, 12},  // no toggle column before the image
      {TREE_STYLE_IMAGES, 8, 32, false, true, 12},
  };
  tree->ExpandItem(b);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "style " << k.style << " image width " << k.imageWidth);
    tree->ModifyStyle(k.style, 0xFFFFFFFFu);
    tree->SetImageWidth(k.imageWidth);
    GUI::tRect r;
    ASSERT_TRUE(tree->GetItemRect(b1, r));
    EXPECT_EQ(r.left, k.textLeft);
    EXPECT_EQ(r.top, 24);
    EXPECT_EQ(tree->GetToggleRect(b1, r), k.toggle);
    EXPECT_EQ(tree->GetImageRect(b1, r), k.image);
    if (k.image) {
      EXPECT_EQ(r.left, k.imageLeft);
    }
  }
  tree->GetScrollBar()->SetPosition(0);
  GUI::tRect r;
  tree->CollapseItem(b);
  EXPECT_FALSE(tree->GetItemRect(b1, r));  // hidden
}

TEST_F(TreeTest, DrawsPlusForCollapsedMinusForExpandedAndHighlights) {
  RecordingRenderer renderer;
  Root()->SetRenderer(&renderer);
  Root()->SetColor(GUI_COLOR_WINDOWTEXT, 0x00123456u);
  auto lines = [&] {
    size_t n = 0;
    for (const auto& call : renderer.CallsOf("RenderLine2d"))
      if (call.Ints.size() >= 5 && (call.Ints[4] & 0xFFFFFFFF) == 0xFF123456u) ++n;
    return n;
  };
  tree->SelectItem(a);
  renderer.Clear();
  Root()->Display();
  EXPECT_EQ(lines(), 2u);  // B collapsed: a plus
  EXPECT_EQ(GUIRootTest::CountCalls(renderer, "RenderQuad2d", {102 + 12, 102, 200 - 12, 12, 0x80FFFFFFu}), 1u);
  tree->ExpandItem(b);
  renderer.Clear();
  Root()->Display();
  EXPECT_EQ(lines(), 1u);  // a minus
  std::vector<std::string> texts;
  for (const auto& call : renderer.CallsOf("RenderText")) texts.push_back(call.Text);
  EXPECT_EQ(texts, (std::vector<std::string>{"A", "B", "B1", "B2", "C"}));
  Root()->SetRenderer(nullptr);
}


// An expand or collapse handler may delete every item to rebuild the branch. Whatever
// raised the event (a click on a toggle box, a double click, ExpandParents) then touches
// no item of the old tree: one event, the new items shown, and the tree still usable.
TEST_F(TreeTest, HandlerThatRebuildsTheItemsEndsTheWalk) {
  Item* deep = tree->InsertItem(b1, "B1a", 0);
  struct Case {
    const char* what;
    std::function<void()> act;
  };
  const Case cases[] = {
      {"the toggle box of B", [&] { Click(100 + 2 + 5, RowY(1)); }},
      {"a double click on B",
       [&] {
         Click(150, RowY(1));
         clock.Advance(100);
         Click(150, RowY(1));
       }},
      {"the parents of an item", [&] { tree->ExpandParents(deep); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A fresh tree for each case: A, B (B1 (B1a), B2), C, all collapsed.
    tree->DeleteAllItems();
    a = tree->InsertRootItem("A", 1);
    b = tree->InsertRootItem("B", 2);
    b1 = tree->InsertItem(b, "B1", 21);
    deep = tree->InsertItem(b1, "B1a", 0);
    b2 = tree->InsertItem(b, "B2", 22);
    c = tree->InsertRootItem("C", 3);
    clock.Advance(1000);
    Mouse(300, 300);
    int handled = 0;
    log.hook = [&](const GUI::OutputEvent& e) {
      if (e.Type != OET_TREE_ITEM_EXPANDED && e.Type != OET_TREE_ITEM_COLLAPSED) return;
      ++handled;
      tree->DeleteAllItems();
      tree->InsertRootItem("X", 7);
      Item* y = tree->InsertRootItem("Y", 8);
      tree->InsertItem(y, "Y1", 81);
      tree->InsertRootItem("Z", 9);
    };
    k.act();
    log.hook = nullptr;
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(Visible(), (std::vector<std::string>{"X", "Y", "Z"}));
    EXPECT_EQ(tree->GetItemCount(), 4);
    Item* hover = tree->GetHoverItem();
    EXPECT_TRUE(hover == nullptr || hover->Text == "X" || hover->Text == "Y" || hover->Text == "Z");
    Item* selected = tree->GetSelectedItem();
    EXPECT_TRUE(selected == nullptr || selected->Text == "X" || selected->Text == "Y" || selected->Text == "Z");
    // The new tree takes clicks and keys as usual.
    clock.Advance(1000);
    Click(150, RowY(2));
    ASSERT_NE(tree->GetSelectedItem(), nullptr);
    EXPECT_EQ(tree->GetSelectedItem()->Text, "Z");
    Click(100 + 2 + 5, RowY(1));
    EXPECT_EQ(Visible(), (std::vector<std::string>{"X", "Y", "Y1", "Z"}));
  }
}

}  // namespace
