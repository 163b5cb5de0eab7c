// The list control: columns and their layout, rows and display order, sorting by header,
// selection by mouse and keys, scrolling, custom-drawn rows, per-cell clipping and the
// document's columns.
#include <gtest/gtest.h>

#include "FakeClock.h"
#include "gui/widgets/ListBox.h"
#include "gui/widgets/ListControl.h"
#include "gui/widgets/Scrollbar.h"
#include "testsupport/LogCapture.h"
#include "testsupport/WidgetTestSupport.h"

namespace {

using namespace WidgetTest;
using GUIRootTest::ParseXml;

// At (100, 100), 204 x 184: client 200 x 180; with the fixed font rows are 16 high and the
// header 18, so ten rows show below the header (180 - 18 = 162).
class ListControlTest : public WidgetFixture {
 protected:
  // Every style bit is cleared and then those of style are set, so a list has exactly the given
  // styles whatever it started with. A column named "Name" becomes the fill column (-1); any other
  // is 50 wide.
  GUIListControl* MakeList(const std::vector<std::string>& names, uint32_t style = 0xF) {
    auto* list = Make<GUIListControl>("ListControl", 100, 100, 204, 184);
    list->ModifyStyle(style, 0xFFFFFFFFu);
    for (const std::string& name : names) list->AddColumn(name, name == "Name" ? -1 : 50, TXA_LEFT);
    return list;
  }
  void AddRows(GUIListControl* list, const std::vector<std::string>& texts) {
    for (const std::string& t : texts) list->AddRow(t, static_cast<intptr_t>(t.size()));
  }
  // Reads by display position, top to bottom, so the result shows the sorted order and not the
  // order of adding.
  std::vector<std::string> Shown(GUIListControl* list, int column = 0) {
    std::vector<std::string> out;
    for (int p = 0; p < list->GetRowCount(); ++p) out.push_back(list->GetCellText(p, column));
    return out;
  }
  // Counts from the first row in view: top 100, edge 2, header 18, then half of a 16-pixel row.
  // Row 1 gives 144.
  static int RowY(int row) { return 100 + 2 + 18 + row * 16 + 8; }
  FakeClock clock;
};

TEST_F(ListControlTest, RowsNeedColumnsAndOutOfRangeAccessIsIgnored) {
  GUIListControl* list = MakeList({});
  EXPECT_EQ(list->GetName(), "ListControl");
  EXPECT_EQ(list->AddRow("x", 1), -1);
  EXPECT_EQ(list->GetRowCount(), 0);
  list->AddColumn("Level", 80, TXA_LEFT);
  EXPECT_EQ(list->AddRow("a", 1), 0);
  EXPECT_EQ(list->AddRow("b", 2), 1);
  // Pairs of row and column, out of range on either side. Reads give empty text or 0, and the
  // writes must leave the two rows as they were.
  for (auto [p, c] : std::vector<std::pair<int, int>>{{-1, 0}, {2, 0}, {0, 1}, {0, -1}, {99, 99}}) {
    SCOPED_TRACE(testing::Message() << p << "," << c);
    EXPECT_EQ(list->GetCellText(p, c), "");
    EXPECT_EQ(list->GetCellData(p, c), 0);
    list->SetCellText(p, c, "bad");
    list->SetCellData(p, c, 5);
  }
  list->RemoveRow(-1);
  list->RemoveRow(2);
  EXPECT_EQ(Shown(list), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(list->FindRow(0, "b"), 1);
  EXPECT_EQ(list->FindRow(3, "b"), -1);
  // A repeated name adds a column without cells.
  const int twin = list->AddColumn("Level", 40, TXA_LEFT);
  list->SetCellText(0, twin, "ignored");
  EXPECT_EQ(list->GetCellText(0, twin), "");
  EXPECT_EQ(list->GetCellText(0, 0), "a");
}

TEST_F(ListControlTest, FillColumnTakesWhatRemains) {
  // These two styles alone leave the vertical bar at its 20 pixels even with no rows, so the fill
  // column gets 200 - 20 - 50 = 130.
  GUIListControl* list = MakeList({}, LISTBOX_STYLE_CLICK_SELECT | LISTCTRL_STYLE_HEADER);
  list->AddColumn("Id", 50, TXA_LEFT);
  list->AddColumn("Name", -1, TXA_LEFT);
  ASSERT_EQ(list->GetVerticalScrollBar()->GetWidth(), 20);
  EXPECT_EQ(list->GetColumns()[0].ActualWidth, 50);
  EXPECT_EQ(list->GetColumns()[1].ActualWidth, 130);
  EXPECT_EQ(list->GetColumns()[0].Left, 0);
  EXPECT_EQ(list->GetColumns()[1].Left, 50);
  EXPECT_EQ(list->GetHorizontalScrollBar()->GetHeight(), 0);
  // A fill column takes up any overflow; fixed columns wider than the client get a
  // horizontal bar over it.
  list->AddColumn("Extra", 100, TXA_LEFT);
  EXPECT_EQ(list->GetColumns()[1].ActualWidth, 30);
  EXPECT_EQ(list->GetHorizontalScrollBar()->GetHeight(), 0);

  GUIListControl* wide = MakeList({}, LISTBOX_STYLE_CLICK_SELECT | LISTCTRL_STYLE_HEADER);
  wide->AddColumn("A", 120, TXA_LEFT);
  wide->AddColumn("B", 130, TXA_LEFT);
  EXPECT_EQ(wide->GetHorizontalScrollBar()->GetHeight(), 20);
  // The columns need 250 and the range is measured against the whole client width of 200, without
  // taking off the vertical bar.
  EXPECT_EQ(wide->GetHorizontalScrollBar()->GetMax(), 250 - 200);
  wide->GetHorizontalScrollBar()->SetPosition(30);
  EXPECT_EQ(wide->GetScrollX(), 30);
  GUI::tRect r;
  wide->GetColumnRect(1, r);
  // Column B starts at 120 - 30 = 90 and keeps its full width of 130: the rectangle follows the
  // scrolling and is not cut at the client edge of 200.
  EXPECT_EQ(r, (GUI::tRect{90, 0, 220, 18}));
  wide->GetHorizontalScrollBar()->SetPosition(500);  // held to the overflow
  EXPECT_EQ(wide->GetScrollX(), 50);
}

TEST_F(ListControlTest, HeaderClicksSortLargestFirstThenSmallest) {
  GUIListControl* list = MakeList({"Level", "Size"});
  AddRows(list, {"beta", "Alpha", "gamma", "alpha"});
  list->SetCellText(0, 1, "2");
  list->SetCellText(1, 1, "10");
  list->SetCellText(2, 1, "1");
  list->SetCellText(3, 1, "3");
  list->SetSelection(1);
  Seen();
  // A header click takes three steps: the move onto the header, the press, and the release at the
  // same place. With columns starting at x 102 and 152, x 120 hits Level and 170 hits Size.
  auto clickHeader = [&](int x) {
    Mouse(x, 110);
    Mouse(x, 110, 1);
    Mouse(x, 110, 0);  // the move over the pressed header sorts
  };
  clickHeader(120);
  EXPECT_EQ(Shown(list), (std::vector<std::string>{"gamma", "beta", "alpha", "Alpha"}));  // bytes: 'a' > 'A'
  // Sorting puts another row under the selected position but raises no selection event.
  EXPECT_EQ(Seen(), (std::vector<tSeen>{{OET_HEADER_CLICKED, 1, -1}}));
  EXPECT_EQ(list->GetSelection(), 1);  // the position stays, the row under it changed
  clickHeader(120);
  EXPECT_EQ(Shown(list), (std::vector<std::string>{"Alpha", "alpha", "beta", "gamma"}));
  clickHeader(170);  // another column starts with the largest again: "3" > "2" > "10" > "1"
  EXPECT_EQ(Shown(list, 1), (std::vector<std::string>{"3", "2", "10", "1"}));
  EXPECT_EQ(list->GetSortColumn(), 1);
  // Without the sortable style a header click only reports.
  list->ModifyStyle(0, LISTCTRL_STYLE_SORTABLE);
  clickHeader(120);
  EXPECT_EQ(Shown(list, 1), (std::vector<std::string>{"3", "2", "10", "1"}));
}

TEST_F(ListControlTest, RemovingARowKeepsTheOthersInOrder) {
  GUIListControl* list = MakeList({"Level"});
  AddRows(list, {"c", "a", "b"});
  list->SortByColumn(0);  // c b a
  list->RemoveRow(0);
  EXPECT_EQ(Shown(list), (std::vector<std::string>{"b", "a"}));
  // The rows are stored as c 0, a 1, b 2 and shown as 0, 2, 1. Removing c takes its entry out and
  // lowers the higher indices by one, so 2, 1 becomes 1, 0. An index of 2 left as it was would
  // point past the remaining rows.
  EXPECT_EQ(list->GetDisplayOrder(), (std::vector<uint32_t>{1, 0}));
  list->RemoveAllRows();
  EXPECT_EQ(list->GetRowCount(), 0);
  EXPECT_EQ(list->GetSelection(), -1);
}

TEST_F(ListControlTest, SelectionKeysAndReturn) {
  GUIListControl* list = MakeList({"Level"});
  for (int i = 0; i < 30; ++i) list->AddRow("L" + std::to_string(i), i);
  ASSERT_EQ(list->GetVisibleRows(), 10);
  list->Focus();
  Seen();
  KeyDown(28);  // Return without a selection goes on
  EXPECT_TRUE(Seen().empty());
  struct Case {
    int start;
    uint16_t key;
    int expected;
  };
  // Unlike in the list box, 208 and 200 leave an empty selection empty, while 199 and 207 go to
  // the first and last row from there. Pages are ten rows and stop at the ends: 15 to 5, 3 to 0,
  // 25 to 29.
  const Case cases[] = {{-1, 208, -1}, {-1, 200, -1}, {0, 208, 1},   {29, 208, 29}, {5, 200, 4},
                        {0, 200, 0},   {5, 199, 0},   {5, 207, 29},  {15, 201, 5},  {3, 73, 0},
                        {5, 209, 15},  {25, 81, 29},  {-1, 199, 0},  {-1, 207, 29}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.start << " key " << c.key);
    list->SetSelection(c.start);
    KeyDown(c.key);
    EXPECT_EQ(list->GetSelection(), c.expected);
  }
  // Going to row 0 first brings the top back to 0. The last case ended on row 29 with rows 20 to
  // 29 in view, where 25 would need no scrolling; from the top, 25 becomes the last visible row,
  // so the top is 25 - 9 = 16.
  list->SetSelection(0);
  list->SetSelection(25);
  EXPECT_EQ(list->GetTopIndex(), 16);
  Seen();
  list->SetSelection(25);  // the same again: nothing
  EXPECT_TRUE(Seen().empty());
  KeyDown(156);
  EXPECT_EQ(Seen(), (std::vector<tSeen>{{OET_ITEM_RETURN, 1, 25}}));
}

TEST_F(ListControlTest, ClicksSelectReportRowsAndDoubleClicks) {
  GUIListControl* list = MakeList({"Level"});
  AddRows(list, {"c", "a", "b"});
  list->SortByColumn(0);  // shown: c b a, rows 0 2 1
  Seen();
  // Selection events carry the display position, click events the stored row: position 1 in the
  // order 0, 2, 1 is row 2.
  Click(150, RowY(1));
  EXPECT_EQ(Seen(), (std::vector<tSeen>{{OET_SELECTION_CHANGED, 1, 1}, {OET_ITEM_CLICKED, 1, 2}}));
  clock.Advance(100);
  Click(150, RowY(1));
  // The second click changes no selection, so only the click and the double click are raised, in
  // that order.
  EXPECT_EQ(Seen(), (std::vector<tSeen>{{OET_ITEM_CLICKED, 1, 2}, {OET_ITEM_DOUBLE_CLICKED, 1, 2}}));
  clock.Advance(100);
  Click(150, RowY(0));  // quick, but another row: no double click
  EXPECT_EQ(Seen(), (std::vector<tSeen>{{OET_SELECTION_CHANGED, 1, 0}, {OET_ITEM_CLICKED, 1, 0}}));
  Click(150, RowY(6));  // below the rows
  EXPECT_EQ(Seen(), (std::vector<tSeen>{{OET_SELECTION_CHANGED, 1, -1}}));
}

// Rows are 16 pixels from the header's foot at y 120: the first pixel under the last row
// belongs to no row, for the hover and for a click, also when the list is scrolled.
TEST_F(ListControlTest, HitTestEndsAtTheLastRowsLastPixel) {
  struct Case {
    int rows;
    int top;  // first row shown
    int y;
    int expected;
  };
  // Row 0 covers y 120 to 135. Three rows end before 120 + 48 = 168, so that pixel is already
  // outside. With top 2, ten rows are in view and row 11 ends at 279; 280 is still inside the
  // client area, which ends at 282, but over no row.
  const Case cases[] = {
      {3, 0, 120, 0},  {3, 0, 135, 0},  {3, 0, 136, 1},  {3, 0, 167, 2},  {3, 0, 168, -1},
      {1, 0, 135, 0},  {1, 0, 136, -1}, {12, 2, 120, 2}, {12, 2, 279, 11}, {12, 2, 280, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " rows from " << c.top << ", y " << c.y);
    GUIListControl* list = MakeList({"Level"});
    for (int i = 0; i < c.rows; ++i) list->AddRow("L" + std::to_string(i), i);
    if (c.top) {
      // Selecting row 11 of 12 scrolls to 11 - 9 = 2, and clearing the selection leaves the scroll
      // position alone.
      list->SetSelection(c.rows - 1);
      list->SetSelection(-1);
    }
    ASSERT_EQ(list->GetTopIndex(), c.top);
    Seen();
    Mouse(150, c.y);
    EXPECT_EQ(list->GetHoverIndex(), c.expected);
    Click(150, c.y);
    // A click under the rows raises the event with -1 even though nothing was selected before,
    // whereas SetSelection with an unchanged index raises nothing.
    if (c.expected == -1)
      EXPECT_EQ(Seen(), (std::vector<tSeen>{{OET_SELECTION_CHANGED, 1, -1}}));
    else
      EXPECT_EQ(Seen(), (std::vector<tSeen>{{OET_SELECTION_CHANGED, 1, c.expected},
                                            {OET_ITEM_CLICKED, 1, c.expected}}));
    EXPECT_EQ(list->GetSelection(), c.expected);
    // The next list takes the same place, so the mouse leaves this one first.
    Mouse(0, 0);
    Root()->Delete(list);
  }
}

TEST_F(ListControlTest, CustomDrawnRowsRaiseOneEventPerVisibleRowAndNoText) {
  RecordingRenderer renderer;
  Root()->SetRenderer(&renderer);
  GUIListControl* list = MakeList({"Level"});
  for (int i = 0; i < 30; ++i) list->AddRow("R" + std::to_string(i), i);
  list->ModifyFlags(CFT_CUSTOM_DRAW_CELLS, 0);
  std::vector<GUI::tDrawInfo> rows;
  OutputLog own;
  own.hook = [&](const GUI::OutputEvent& e) {
    if (e.Type == OET_CUSTOM_DRAW_CELL) rows.push_back(*GUI::FromParam<GUI::tDrawInfo>(e.Param1));
  };
  list->AddListener(&own);
  list->GetVerticalScrollBar()->SetPosition(4);
  Root()->Display();
  // Ten whole rows and the one cut by the bottom.
  ASSERT_EQ(rows.size(), 11u);
  EXPECT_EQ(rows[0].Item, 4);
  // Top is counted from the client area, below the 18-pixel header, while X is a screen
  // coordinate, 100 + 2.
  EXPECT_EQ(rows[0].Top, 18);
  EXPECT_EQ(rows[0].Height, 16);
  EXPECT_EQ(rows[10].Item, 14);
  // The rows have 180 - 18 = 162 pixels: ten whole rows take 160, so the eleventh gets 2.
  EXPECT_EQ(rows[10].Height, 2);
  EXPECT_EQ(rows[0].Component, list);
  EXPECT_EQ(rows[0].X, 102);
  for (const auto& call : renderer.CallsOf("RenderText")) EXPECT_NE(call.Text.rfind("R", 0), 0u) << call.Text;
  // own and renderer are locals, while the list and Root live on into the fixture's teardown, so
  // both pointers are taken back here.
  list->RemoveListener(&own);
  Root()->SetRenderer(nullptr);
}

TEST_F(ListControlTest, EachCellIsClippedToItselfAndColouredByState) {
  RecordingRenderer renderer;
  Root()->SetRenderer(&renderer);
  GUIListControl* list = MakeList({"Id", "Name"});
  AddRows(list, {"r0", "r1"});
  list->SetCellText(0, 1, "n0");
  list->SetColour(GUI_COLOR_HIGHLIGHTTEXT, 0xFF00FF00u, false);
  list->SetColour(GUI_COLOR_WINDOWTEXT, 0xFF000000u, false);
  list->SetSelection(0);
  renderer.Clear();
  Root()->Display();
  // Screen values: x is 100 + 2 and y is 100 + 2 + 18. The second cell starts 50 further right and
  // gets 200 - 50, as the vertical bar is hidden.
  const std::vector<int64_t> cell0{102, 120, 50, 16};  // column 0, row 0
  const std::vector<int64_t> cell1{152, 120, 150, 16};  // the fill column, less no bar (all fit)
  EXPECT_GE(GUIRootTest::CountCalls(renderer, "SetViewport", cell0), 1u);
  EXPECT_GE(GUIRootTest::CountCalls(renderer, "SetViewport", cell1), 1u);
  std::map<std::string, int64_t> colours;
  for (const auto& call : renderer.CallsOf("RenderText")) colours[call.Text] = call.Ints[2];
  EXPECT_EQ(colours["r0"], 0xFF00FF00u);
  EXPECT_EQ(colours["n0"], 0xFF00FF00u);
  EXPECT_EQ(colours["r1"], 0xFF000000u);
  EXPECT_EQ(colours.count("Id"), 1u);  // the header
  for (const auto& call : renderer.CallsOf("RenderText"))
    if (call.Text == "Id") {
      EXPECT_EQ(call.Ints[0], 102 + 2);  // inside the header's 2-pixel margin
    }
  Root()->SetRenderer(nullptr);
}

TEST_F(ListControlTest, ColumnsFromTheDocumentAndBoundedSizes) {
  auto element = ParseXml(R"(<Component Class="ListControl" Width="300" Height="200" Edge="1" ItemHeight="0" HeaderHeight="-4">
      <Column Name="Level" Width="120" TextAlignment="2"/>
      <Column ID="17" Width="-1"/>
      <Column/>
      <Column Name="Huge" Width="5000000000"/>
    </Component>)");
  ASSERT_TRUE(element);
  TestSupport::LogCapture capture;
  GUIListControl* list = nullptr;
  // The action is written so that it can run more than once: it first deletes the list of an
  // earlier run, and deleting the initial null does nothing.
  EXPECT_TRUE(TestSupport::LogsLine(capture, "ItemHeight", [&] {
    delete list;
    list = dynamic_cast<GUIListControl*>(Root()->ComponentFromXML(element.get()));
  }));
  ASSERT_NE(list, nullptr);
  // An item height of 0 is raised to 1, since the layout divides by it; a header height may be 0,
  // so -4 stops there.
  EXPECT_EQ(list->GetItemHeight(), 1);
  EXPECT_EQ(list->GetHeaderHeight(), 0);
  ASSERT_EQ(list->GetColumns().size(), 4u);
  // 5000000000 does not fit in 32 bits; it is held to 0xFFFF rather than wrapping.
  EXPECT_EQ(list->GetColumns()[3].Width, 0xFFFF);
  EXPECT_EQ(list->GetColumns()[0].Name, "Level");
  EXPECT_EQ(list->GetColumns()[0].Alignment, 2u | TXA_VCENTER);
  EXPECT_EQ(list->GetColumns()[1].TextID, 17);
  EXPECT_EQ(list->GetColumns()[1].Width, -1);
  EXPECT_EQ(list->GetColumns()[2].Width, 0);
  for (int i = 0; i < 300; ++i) list->AddRow("x", i);
  EXPECT_GT(list->GetVisibleRows(), 0);
  // This list was not handed to Root with Add, so the test deletes it itself.
  delete list;
}

}  // namespace
