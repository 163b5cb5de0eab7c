// The list box and the image list: items and indices from outside, selection by mouse and
// keys, double clicks, scrolling into view, the automatic scroll bar, hover, drawing of the
// visible rows, document attributes, image copies and the arrows' skin.
#include <gtest/gtest.h>

#include "FakeClock.h"
#include "gui/widgets/ImageList.h"
#include "gui/widgets/ListBox.h"
#include "gui/widgets/Scrollbar.h"
#include "testsupport/LogCapture.h"
#include "testsupport/WidgetTestSupport.h"

namespace {

using namespace WidgetTest;
using GUIRootTest::ParseXml;

// A list box 204 x 164 at (100, 100): a 2-pixel sunken edge leaves a client area of
// 200 x 160, ten rows of 16 pixels.
class ListBoxTest : public WidgetFixture {
 protected:
  GUIListBox* MakeList(int items) {
    auto* list = Make<GUIListBox>("Listbox", 100, 100, 204, 164);
    for (int i = 0; i < items; ++i) list->AddItem("Item" + std::to_string(i), 1000 + i);
    return list;
  }
  // Screen point of a row's middle.
  static int RowY(int row) { return 100 + 2 + row * 16 + 8; }
  FakeClock clock;
};

TEST_F(ListBoxTest, ItemsAndIndicesFromOutsideAreBounded) {
  GUIListBox* list = MakeList(0);
  EXPECT_EQ(list->GetName(), "Listbox");
  EXPECT_EQ(list->AddItem("a", 1), 0);
  EXPECT_EQ(list->AddItem("b", 2), 1);
  EXPECT_EQ(list->GetSelection(), -1);
  for (int bad : {-2, -1, 2, 1000000}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(list->GetItemText(bad), "");
    EXPECT_EQ(list->GetItemData(bad), 0);
    list->SetItemText(bad, "x");
    list->SetItemData(bad, 9);
    GUI::tRect r;
    EXPECT_FALSE(list->GetItemRect(bad, r));
  }
  Seen();
  list->SetSelection(5);  // past the end: nothing, no event
  EXPECT_EQ(list->GetSelection(), -1);
  EXPECT_TRUE(Seen().empty());
  EXPECT_EQ(list->GetItemCount(), 2);
  EXPECT_EQ(list->FindItem("b"), 1);
  EXPECT_EQ(list->FindItem("B"), -1);
  EXPECT_EQ(list->FindItemByData(2), 1);
  // Item data is pointer-sized: a pointer survives the round trip.
  int object = 0;
  const auto pointer = reinterpret_cast<AbstractListBox::ItemData>(&object);
  list->SetItemData(0, pointer);
  EXPECT_EQ(list->GetItemData(0), pointer);
  list->SetSelection(0);
  EXPECT_EQ(list->GetSelectedData(), pointer);
}

TEST_F(ListBoxTest, SelectionFromCodeRaisesAlsoForTheSameIndex) {
  GUIListBox* list = MakeList(3);
  Seen();
  list->SetSelection(1);
  list->SetSelection(1);
  list->SetSelection(-1);
  EXPECT_EQ(Seen(), (std::vector<tSeen>{{OET_SELECTION_CHANGED, 1, 1}, {OET_SELECTION_CHANGED, 1, 1},
                                        {OET_SELECTION_CHANGED, 1, -1}}));
}

TEST_F(ListBoxTest, KeysMoveTheSelection) {
  struct Case {
    int start;  // -1 for none
    uint16_t key;
    int expected;
  };
  // 30 items, 10 visible rows.
  const Case cases[] = {
      {-1, 208, 0},  {0, 208, 1},   {29, 208, 29}, {-1, 200, 0},  {0, 200, 0},   {5, 200, 4},
      {5, 72, 4},    {5, 80, 6},    {5, 199, 0},   {5, 71, 0},    {5, 207, 29},  {5, 79, 29},
      {15, 201, 5},  {3, 201, 0},   {-1, 201, 0},  {5, 209, 15},  {25, 209, 29}, {5, 81, 15},
  };
  GUIListBox* list = MakeList(30);
  list->Focus();
  ASSERT_EQ(Root()->GetFocus(), list);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.start << " key " << c.key);
    list->SetSelection(c.start);
    KeyDown(c.key);
    EXPECT_EQ(list->GetSelection(), c.expected);
  }
}

TEST_F(ListBoxTest, ClicksSelectClearAndDetectDoubleClicks) {
  GUIListBox* list = MakeList(3);
  Seen();
  Click(150, RowY(1));
  EXPECT_EQ(list->GetSelection(), 1);
  EXPECT_EQ(Seen(), (std::vector<tSeen>{{OET_SELECTION_CHANGED, 1, 1}}));

  clock.Advance(100);
  Click(150, RowY(1));
  EXPECT_EQ(Seen(), (std::vector<tSeen>{{OET_SELECTION_CHANGED, 1, 1}, {OET_ITEM_DOUBLE_CLICKED, 1, 1}}));

  clock.Advance(600);  // too late for a double click
  Click(150, RowY(1));
  EXPECT_EQ(Seen(), (std::vector<tSeen>{{OET_SELECTION_CHANGED, 1, 1}}));

  // Below the last item: the selection is cleared.
  Click(150, RowY(5));
  EXPECT_EQ(list->GetSelection(), -1);
  EXPECT_EQ(Seen(), (std::vector<tSeen>{{OET_SELECTION_CHANGED, 1, -1}}));

  // A held button that moves selects nothing more until the mouse moves with it up.
  Mouse(150, RowY(0));
  Mouse(150, RowY(0), 1);
  Mouse(150, RowY(2), 1);
  GUI::ComponentEvent down = GUITest::Mouse(CET_LBUTTON_DOWN, 50, 2 * 16 + 8, 1);
  GUI::ComponentContainer::DeliverEvent(list, down);
  EXPECT_EQ(list->GetSelection(), 0);
  Mouse(150, RowY(2), 0);
  Click(150, RowY(2));
  EXPECT_EQ(list->GetSelection(), 2);

  // Two quick clicks on different items are two choices, not a double click.
  clock.Advance(600);
  Click(150, RowY(0));
  Seen();
  clock.Advance(100);
  Click(150, RowY(1));
  EXPECT_EQ(Seen(), (std::vector<tSeen>{{OET_SELECTION_CHANGED, 1, 1}}));
}

TEST_F(ListBoxTest, FirstClickIsNeverADoubleClick) {
  // A clock that starts near zero must not make the first press look like a second one.
  FakeClock early(10);
  GUIListBox* list = MakeList(3);
  list->SetSelection(0);
  Seen();
  Click(150, RowY(0));
  EXPECT_EQ(Seen(), (std::vector<tSeen>{{OET_SELECTION_CHANGED, 1, 0}}));
}

TEST_F(ListBoxTest, SelectionScrollsIntoViewAndBarFollowsTheCount) {
  GUIListBox* list = MakeList(3);
  EXPECT_EQ(list->GetScrollBar()->GetWidth(), 0);  // everything fits
  for (int i = 3; i < 30; ++i) list->AddItem("Item" + std::to_string(i), i);
  EXPECT_EQ(list->GetScrollBar()->GetWidth(), 20);
  EXPECT_EQ(list->GetVisibleRows(), 10);
  EXPECT_EQ(list->GetScrollBar()->GetMin(), 0);
  EXPECT_EQ(list->GetScrollBar()->GetMax(), 31 - 10);

  list->SetSelection(25);
  EXPECT_EQ(list->GetTopIndex(), 16);  // the last visible row
  list->SetSelection(3);
  EXPECT_EQ(list->GetTopIndex(), 3);  // the first visible row
  list->SetSelection(8);
  EXPECT_EQ(list->GetTopIndex(), 3);  // already shown

  Wheel(150, RowY(2), true);  // the mouse is not over the list yet
  EXPECT_EQ(list->GetTopIndex(), 3);
  Mouse(150, RowY(2));
  Wheel(150, RowY(2), true);
  EXPECT_EQ(list->GetTopIndex(), 6);  // the bar's step
  Wheel(150, RowY(2), false);
  Wheel(150, RowY(2), false);
  EXPECT_EQ(list->GetTopIndex(), 0);
}

TEST_F(ListBoxTest, HoverFollowsTheMouseAndRemoveAllEndsIt) {
  GUIListBox* list = MakeList(3);
  Seen(true);
  Mouse(150, RowY(2));
  EXPECT_EQ(list->GetHoverIndex(), 2);
  std::vector<tSeen> hover;
  for (const tSeen& s : Seen(true))
    if (s.Type == OET_ITEM_HOVER) hover.push_back(s);
  EXPECT_EQ(hover, (std::vector<tSeen>{{OET_ITEM_HOVER, 1, 2}}));
  list->SetSelection(1);
  Seen();
  list->RemoveAll();
  EXPECT_EQ(list->GetItemCount(), 0);
  EXPECT_EQ(list->GetSelection(), -1);
  EXPECT_EQ(Seen(true), (std::vector<tSeen>{{OET_ITEM_HOVER, 1, -1}}));
}

TEST_F(ListBoxTest, ScrolledListDrawsOnlyItsVisibleRows) {
  RecordingRenderer renderer;
  Root()->SetRenderer(&renderer);
  GUIListBox* list = MakeList(30);
  list->SetColour(GUI_COLOR_HIGHLIGHT, 0xFF0000AAu, false);
  list->SetColour(GUI_COLOR_HIGHLIGHTTEXT, 0xFFFFFF00u, false);
  list->SetColour(GUI_COLOR_WINDOWTEXT, 0xFF000000u, false);
  list->SetSelection(25);  // top 16
  renderer.Clear();
  Root()->Display();
  std::vector<std::string> texts;
  for (const auto& call : renderer.CallsOf("RenderText"))
    if (call.Text.rfind("Item", 0) == 0) {
      texts.push_back(call.Text);
      EXPECT_EQ(call.Ints[2], call.Text == "Item25" ? 0xFFFFFF00u : 0xFF000000u) << call.Text;
    }
  std::vector<std::string> expected;
  for (int i = 16; i < 26; ++i) expected.push_back("Item" + std::to_string(i));
  EXPECT_EQ(texts, expected);
  // Row 9 of the client area, over the list width (client 200 less the 20-pixel bar).
  EXPECT_EQ(GUIRootTest::CountCalls(renderer, "RenderQuad2d", {102, 102 + 9 * 16, 180, 16, 0xFF0000AAu}), 1u);
  // The first text sits in its cell: x at the client's left, centred in row 0.
  for (const auto& call : renderer.CallsOf("RenderText"))
    if (call.Text == "Item16") {
      EXPECT_EQ(call.Ints[0], 102);
      EXPECT_EQ(call.Ints[1], 102);
    }
  Root()->SetRenderer(nullptr);
}

TEST_F(ListBoxTest, HoveredRowGetsItsBarAndColourUnlessNoHover) {
  RecordingRenderer renderer;
  Root()->SetRenderer(&renderer);
  for (bool noHover : {false, true}) {
    SCOPED_TRACE(noHover ? "no hover" : "hover");
    GUIListBox* list = MakeList(5);
    if (noHover) list->ModifyStyle(LISTBOX_STYLE_NO_HOVER, 0);
    list->SetColour(25, 0xFF00AA00u, false);
    list->SetColour(GUI_COLOR_HIGHLIGHTTEXT, 0xFFFFFF00u, false);
    list->SetColour(GUI_COLOR_WINDOWTEXT, 0xFF000000u, false);
    Mouse(150, RowY(3));
    renderer.Clear();
    Root()->Display();
    // Five items fit: the bar hides and the rows take the whole client width.
    EXPECT_EQ(GUIRootTest::CountCalls(renderer, "RenderQuad2d", {102, 102 + 3 * 16, 200, 16, 0xFF00AA00u}),
              noHover ? 0u : 1u);
    for (const auto& call : renderer.CallsOf("RenderText"))
      if (call.Text.rfind("Item", 0) == 0) {
        EXPECT_EQ(call.Ints[2], call.Text == "Item3" && !noHover ? 0xFFFFFF00u : 0xFF000000u) << call.Text;
      }
    Mouse(700, 500);
    Root()->Delete(list);
    Root()->DeletePending();
  }
  Root()->SetRenderer(nullptr);
}

TEST_F(ListBoxTest, SkinSectionsReachTheInnerScrollBar) {
  GUIListBox* list = MakeList(30);
  XTexture texture;
  XTextureSection arrow = GUIRootTest::Section(&texture, 0, 64, 8, 8);
  XTextureSection thumb = GUIRootTest::Section(&texture, 32, 0, 8, 16);
  list->SetCustomSection(CUSTOM_SECTION_ARROW_UP, arrow);
  list->SetCustomSection(CUSTOM_SECTION_SLIDER, thumb);
  GUIScrollBar* bar = list->GetScrollBar();
  EXPECT_EQ(bar->GetCustomSection(CUSTOM_SECTION_ARROW_UP).Y, 64);
  EXPECT_EQ(bar->GetDecreaseButton()->GetCustomSection(CUSTOM_SECTION_BUTTON_IMAGE).Y, 64);
  EXPECT_EQ(bar->GetSlider()->GetCustomSection(CUSTOM_SECTION_SLIDER).X, 32);
}

TEST_F(ListBoxTest, DocumentSizesAreBoundedAndLogged) {
  struct Case {
    const char* xml;
    int itemHeight;
    bool logged;
  };
  const Case cases[] = {
      {R"(<Component Class="Listbox" Width="100" Height="100" Edge="1" ItemHeight="20"/>)", 20, false},
      {R"(<Component Class="Listbox" Width="100" Height="100" Edge="1" ItemHeight="0"/>)", 1, true},
      {R"(<Component Class="Listbox" Width="100" Height="100" Edge="1" ItemHeight="-7"/>)", 1, true},
      {R"(<Component Class="Listbox" Width="100" Height="100" Edge="1" ItemHeight="99999999999"/>)", 0xFFFF, true},
  };
  TestSupport::LogCapture capture;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    auto element = ParseXml(c.xml);
    ASSERT_TRUE(element);
    GUI::Component* made = nullptr;
    if (c.logged) {
      EXPECT_TRUE(TestSupport::LogsLine(capture, "ItemHeight", [&] {
        delete made;
        made = Root()->ComponentFromXML(element.get());
      }));
    } else {
      made = Root()->ComponentFromXML(element.get());
    }
    auto* list = dynamic_cast<GUIListBox*>(made);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetItemHeight(), c.itemHeight);
    for (int i = 0; i < 5; ++i) list->AddItem("x", i);
    list->SetSize(100, 50);  // layout with the bounded height divides safely
    GUI::tRect r;
    EXPECT_TRUE(list->GetItemRect(0, r));
    delete list;
  }
}

// --- image list -----------------------------------------------------------------------

class ImageListTest : public WidgetFixture {
 protected:
  XTextureSection Picture(int x) {
    XTextureSection s;
    s.Texture = &texture;
    s.X = x;
    s.Width = 16;
    s.Height = 16;
    s.UpdateUV();
    return s;
  }
  XTexture texture;
  FakeClock clock;
};

TEST_F(ImageListTest, BuiltFromADocumentWithoutDividingByZero) {
  {
    // Rows of 12 pixels unless the document says otherwise (a list box has 16).
    auto element = ParseXml(R"(<Component Class="ImageList" Width="204" Height="104"/>)");
    auto* list = dynamic_cast<GUIImageList*>(Root()->ComponentFromXML(element.get()));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetItemHeight(), 12);
    delete list;
  }
  // The cell width is read after the size: a zero width must not reach a division.
  for (const char* xml : {R"(<Component Class="ImageList" Width="204" Height="104" Edge="1" ItemWidth="40" ItemHeight="40"/>)",
                          R"(<Component Class="ImageList" Width="204" Height="104" Edge="1" ItemWidth="0" ItemHeight="0"/>)",
                          R"(<Component Class="ImageList" Edge="1"/>)"}) {
    SCOPED_TRACE(xml);
    auto element = ParseXml(xml);
    ASSERT_TRUE(element);
    auto* list = dynamic_cast<GUIImageList*>(Root()->ComponentFromXML(element.get()));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetName(), "ImageList");
    for (int i = 0; i < 12; ++i) list->AddImage(Picture(i), i);
    EXPECT_GE(list->GetColumnCount(), 1);
    EXPECT_GE(list->GetItemWidth(), AbstractListBox::kMinItemWidth);
    delete list;
  }
}

TEST_F(ImageListTest, CellsFlowIntoColumnsAndKeepTheirWidthWhenResized) {
  auto* list = Make<GUIImageList>("ImageList", 0, 0, 204, 104);
  list->SetItemSize(40, 40);
  for (int i = 0; i < 12; ++i) list->AddImage(Picture(i), 100 + i);
  // Client 200 wide less a 20-pixel bar: four columns of 40.
  EXPECT_EQ(list->GetColumnCount(), 4);
  GUI::tRect r;
  ASSERT_TRUE(list->GetItemRect(5, r));
  EXPECT_EQ(r, (GUI::tRect{40, 40, 80, 80}));
  list->SetSize(304, 104);
  EXPECT_EQ(list->GetItemWidth(), 40);
  EXPECT_EQ(list->GetColumnCount(), 7);

  list->Focus();
  list->SetSelection(1);
  KeyDown(208);  // down one row
  EXPECT_EQ(list->GetSelection(), 8);
  KeyDown(200);
  EXPECT_EQ(list->GetSelection(), 1);
  KeyDown(200);  // above the first row: nothing
  EXPECT_EQ(list->GetSelection(), 1);
}

// Four columns of 40, twelve images in three rows. Up from any cell of the first row has no
// row to go to: the selection stays and nothing is raised (once, Up from the row's last cell
// selected -1 and raised it). Page Up stops at the first item.
TEST_F(ImageListTest, UpFromTheFirstRowChangesNothingAndPageUpStopsAtTheFirstItem) {
  auto* list = Make<GUIImageList>("ImageList", 0, 0, 204, 104);
  list->SetItemSize(40, 40);
  for (int i = 0; i < 12; ++i) list->AddImage(Picture(i), 100 + i);
  ASSERT_EQ(list->GetColumnCount(), 4);
  list->Focus();
  struct Case {
    int start;
    uint16_t key;
    int expected;
    bool raises;
  };
  const Case cases[] = {
      {3, 200, 3, false}, {3, 72, 3, false},  {0, 200, 0, false}, {2, 201, 0, true}, {3, 73, 0, true},
      {0, 201, 0, true}, {7, 200, 3, true},  {4, 200, 0, true},  {9, 201, 1, true},  {-1, 200, 0, true},
      {-1, 201, 0, true}, {11, 208, 11, false}, {8, 208, 8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.start << " key " << c.key);
    list->SetSelection(c.start);
    Seen();
    KeyDown(c.key);
    EXPECT_EQ(list->GetSelection(), c.expected);
    const std::vector<tSeen> raised = Seen();
    EXPECT_EQ(!raised.empty(), c.raises);
    for (const tSeen& seen : raised) EXPECT_GE(seen.Param1, 0);
  }
}

TEST_F(ImageListTest, ItemsKeepTheirOwnCopyAndRemovalIsBounded) {
  auto* list = Make<GUIImageList>("ImageList", 0, 0, 204, 104);
  list->SetItemSize(40, 40);
  XTextureSection given = Picture(3);
  list->AddImage(given, 7);
  list->AddImage(Picture(4), 8);
  given.X = 99;  // the caller's section changes; the item's copy does not
  EXPECT_EQ(list->GetItems()[0].Image.X, 3);
  for (int bad : {-1, 2, 50}) list->RemoveItem(bad);
  EXPECT_EQ(list->GetItemCount(), 2);
  list->SetSelection(1);
  list->RemoveItem(0);
  EXPECT_EQ(list->GetItemCount(), 1);
  EXPECT_EQ(list->GetItemData(0), 8);
  // The selection keeps its number, now past the end: nothing may read beyond the items.
  EXPECT_EQ(list->GetSelection(), 1);
  EXPECT_EQ(list->GetSelectedData(), 0);
  RecordingRenderer renderer;
  Root()->SetRenderer(&renderer);
  Root()->Display();
  EXPECT_EQ(renderer.Count("RenderSection2d"), 1u);
  Root()->SetRenderer(nullptr);
}

TEST_F(ImageListTest, DrawsSectionsStretchedAndOverlaysSelectionAndHover) {
  RecordingRenderer renderer;
  Root()->SetRenderer(&renderer);
  auto* list = Make<GUIImageList>("ImageList", 10, 10, 204, 104);
  list->SetItemSize(40, 40);
  for (int i = 0; i < 6; ++i) list->AddImage(Picture(i), i);
  list->SetSelection(1);
  Mouse(12 + 2 * 40 + 5, 12 + 5);  // over cell 2
  renderer.Clear();
  Root()->Display();
  size_t cells = 0;
  for (const auto& call : renderer.CallsOf("RenderSection2d"))
    if (call.Ints[3] == 40 && call.Ints[4] == 40) ++cells;
  EXPECT_EQ(cells, 6u);
  EXPECT_EQ(GUIRootTest::CountCalls(renderer, "RenderSection2d", {12 + 40, 12, 0xFFFFFFFFu, 40, 40}), 1u);
  EXPECT_EQ(GUIRootTest::CountCalls(renderer, "RenderQuad2d", {12 + 40, 12, 40, 40, 0x80FFFFFFu}), 1u);
  EXPECT_EQ(GUIRootTest::CountCalls(renderer, "RenderQuad2d", {12 + 80, 12, 40, 40, 0x808080FFu}), 1u);
  Root()->SetRenderer(nullptr);
}

TEST_F(ImageListTest, OwnArrowSectionsReskinTheScrollBarButtons) {
  struct Case {
    int section;
    bool first;
    int target;
  };
  const Case cases[] = {{0, true, 10},   {1, false, 10}, {17, true, 11},  {18, true, 12},
                        {19, true, 16},  {20, false, 11}, {21, false, 12}, {22, false, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    auto* list = Make<GUIImageList>("ImageList", 0, 0, 204, 104);
    GUIScrollBar* bar = list->GetScrollBar();
    GUIButton* button = c.first ? bar->GetDecreaseButton() : bar->GetIncreaseButton();
    list->SetCustomSection(c.section, Picture(c.section));
    EXPECT_EQ(button->GetCustomSection(c.target).X, c.section);
    EXPECT_TRUE(button->GetStyle() & BUTTON_STYLE_FLAT);
    EXPECT_FALSE(button->GetEdge() & (EDGE_SUNKEN | EDGE_RAISED));
    // The arrow is the button's face only, not also an image drawn over it.
    EXPECT_EQ(button->GetCustomSection(CUSTOM_SECTION_BUTTON_IMAGE).Texture, nullptr);
    // Without the section the button's own section is emptied.
    list->SetCustomSection(c.section, XTextureSection{});
    EXPECT_EQ(button->GetCustomSection(c.target).Texture, nullptr);
    Root()->Delete(list);
    Root()->DeletePending();
  }
}

}  // namespace
