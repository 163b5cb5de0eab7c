// The dialog: caption bar and movability from the style, clamping of moves, dragging by the
// caption with whole input records, and the caption's drawing.
#include <gtest/gtest.h>

#include "gui/widgets/Dialog.h"
#include "testsupport/WidgetTestSupport.h"

namespace {

using namespace WidgetTest;
using GUIRootTest::ParseXml;

// Positions and sizes in these tests follow from a raised edge 2 pixels wide and a caption bar 20
// pixels high. The default dialog lies at (100, 100) and measures 200 by 150.
class DialogTest : public WidgetFixture {
 protected:
  GUIDialog* MakeDialog(uint32_t style, int x = 100, int y = 100, int w = 200, int h = 150) {
    auto* dialog = Make<GUIDialog>("Dialog", x, y, w, h);
    // The second argument removes bits before the first one adds its own, so a mask of all ones
    // leaves the dialog with exactly the given style, whatever it started with.
    dialog->ModifyStyle(style, 0xFFFFFFFFu);
    return dialog;
  }
};

TEST_F(DialogTest, CaptionStyleMovesClientAreaAndMakesMovable) {
  auto* dialog = MakeDialog(0);
  EXPECT_EQ(dialog->GetName(), "Dialog");
  // Filled with ones so that the test sees the rectangle being zeroed, not merely left alone, when
  // there is no bar.
  GUI::tRect bar{1, 1, 1, 1};
  EXPECT_FALSE(dialog->GetCaptionRect(bar));
  EXPECT_EQ(bar, (GUI::tRect{0, 0, 0, 0}));
  EXPECT_FALSE(dialog->GetFlags() & CFT_MOVABLE);
  EXPECT_EQ(dialog->GetClientArea().top, 2);  // the raised edge only

  dialog->ModifyStyle(DIALOG_STYLE_CAPTION, 0);
  EXPECT_TRUE(dialog->GetFlags() & CFT_MOVABLE);
  // The edge of 2 plus the bar of 20 puts the client area at 22; the bottom only loses the edge,
  // 150 - 2 = 148.
  EXPECT_EQ(dialog->GetClientArea().top, 22);
  EXPECT_EQ(dialog->GetClientArea().bottom, 148);
  ASSERT_TRUE(dialog->GetCaptionRect(bar));
  EXPECT_EQ(bar, (GUI::tRect{2, 2, 198, 22}));

  // Movability has to go together with the bar.
  dialog->ModifyStyle(0, DIALOG_STYLE_CAPTION);
  EXPECT_FALSE(dialog->GetFlags() & CFT_MOVABLE);
  EXPECT_EQ(dialog->GetClientArea().top, 2);
}

TEST_F(DialogTest, StyleFromDocumentGivesCaptionBar) {
  auto element = ParseXml(R"(<Component Class="Dialog" X="10" Y="20" Width="200" Height="100" Edge="4" Style="1" Caption="Editor"/>)");
  ASSERT_TRUE(element);
  GUI::Component* c = Root()->ComponentFromXML(element.get());
  auto* dialog = dynamic_cast<GUIDialog*>(c);
  ASSERT_NE(dialog, nullptr);
  Root()->Add(dialog);
  EXPECT_TRUE(dialog->GetFlags() & CFT_MOVABLE);
  EXPECT_EQ(dialog->GetClientArea().top, 22);
  EXPECT_EQ(dialog->GetCaption(), "Editor");
}

TEST_F(DialogTest, PositionChangesAreClampedToTheGUIArea) {
  struct Case {
    uint32_t style;
    int w, h;
    GUI::tPoint request, expected;
  };
  constexpr uint32_t kScreen = DIALOG_STYLE_CAPTION | DIALOG_STYLE_CLAMP_TO_SCREEN;
  constexpr uint32_t kHeight = DIALOG_STYLE_CAPTION | DIALOG_STYLE_CLAMP_HEIGHT;
  // The root is 800 by 600. An x of 700 becomes 800 - 200 = 600, and a y of 590 becomes 600 - 22 =
  // 578 or, with the height clamp, 600 - 150 = 450. A width of 900 gives 800 - 900 = -100.
  const Case cases[] = {
      {kScreen, 200, 150, {-10, -5}, {0, 0}},
      {kScreen, 200, 150, {700, 100}, {600, 100}},
      {kScreen, 200, 150, {100, 590}, {100, 578}},  // edge and caption bar (22) stay inside
      {kHeight, 200, 150, {100, 590}, {100, 450}},  // the whole height stays inside
      {kHeight, 200, 150, {-50, 700}, {0, 450}},
      {DIALOG_STYLE_CAPTION, 200, 150, {-10, 700}, {-10, 700}},  // no clamp bit
      {kScreen, 900, 150, {50, 50}, {-100, 50}},  // wider than the root: the right limit wins
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << " to " << c.request.x << "," << c.request.y);
    auto* dialog = MakeDialog(c.style, 0, 0, c.w, c.h);
    OutputLog own;
    dialog->AddListener(&own);
    dialog->SetPosition(c.request.x, c.request.y);
    EXPECT_EQ(dialog->GetX(), c.expected.x);
    EXPECT_EQ(dialog->GetY(), c.expected.y);
    // One request raises one event, and it carries the clamped position, not the requested one.
    ASSERT_EQ(own.CountOf(OET_MOVED), 1u);
    EXPECT_EQ(own.events.back().Param1, c.expected.x);
    EXPECT_EQ(own.events.back().Param2, c.expected.y);
    // The log lives only for this round, so it has to be taken off the dialog before it goes out
    // of scope.
    dialog->RemoveListener(&own);
    Root()->Delete(dialog);
    // Delete only marks the dialog; this destroys it before the next case starts.
    Root()->DeletePending();
  }
}

TEST_F(DialogTest, DraggedByCaptionOnlyAndClampedOnEveryStep) {
  auto* dialog = MakeDialog(DIALOG_STYLE_CAPTION | DIALOG_STYLE_CLAMP_TO_SCREEN);
  // Client area: dragging there moves nothing.
  Mouse(150, 200);
  // The press at y 200 is below the bar, so the held move of (20, 10) must not reach the position.
  Mouse(150, 200, 1);
  Mouse(170, 210, 1);
  Mouse(170, 210, 0);
  EXPECT_EQ(dialog->GetX(), 100);
  EXPECT_EQ(dialog->GetY(), 100);
  // Caption bar at y 102..121.
  Mouse(150, 110);
  Mouse(150, 110, 1);
  // The held move of (30, 30) is added to the dialog's own position: 100 + 30 = 130 on both axes.
  Mouse(180, 140, 1);
  EXPECT_EQ(dialog->GetX(), 130);
  EXPECT_EQ(dialog->GetY(), 130);
  Mouse(180, 900, 1);  // far below the screen: the bar stays inside
  EXPECT_EQ(dialog->GetY(), 578);
  Mouse(180, 900, 0);
  // The button is up, so this move must no longer drag the dialog.
  Mouse(180, 300, 0);
  EXPECT_EQ(dialog->GetY(), 578);
}

TEST_F(DialogTest, PendingDeletionIgnoresPositionEvents) {
  auto* dialog = MakeDialog(DIALOG_STYLE_CAPTION | DIALOG_STYLE_CLAMP_TO_SCREEN);
  // The object stays valid until DeletePending runs, which is why the pointer can still be used
  // below.
  Root()->Delete(dialog);
  GUI::ComponentEvent move(CET_SET_POSITION);
  move.Position = GUI::tPoint{10, 10};
  EXPECT_FALSE(GUI::ComponentContainer::DeliverEvent(dialog, move));
  EXPECT_EQ(dialog->GetX(), 100);
}

TEST_F(DialogTest, DrawsGradientBarAndCaptionOnlyWithCaptionStyle) {
  RecordingRenderer renderer;
  Root()->SetRenderer(&renderer);
  for (bool caption : {true, false}) {
    SCOPED_TRACE(caption ? "caption" : "no caption");
    auto* dialog = MakeDialog(caption ? uint32_t(DIALOG_STYLE_CAPTION) : 0u);
    dialog->SetCaption("Editor");
    dialog->SetColour(2, 0xFF112233u, false);
    dialog->SetColour(26, 0xFF445566u, false);
    dialog->SetColour(9, 0xFFABCDEFu, false);
    // Drops the calls recorded before this drawing, so the counts belong to one frame.
    renderer.Clear();
    Root()->Display();
    // The bar starts at 100 + 2 on both axes and is 200 - 2 x 2 = 196 wide; colours 2 and 26
    // alternate over its four corners.
    const size_t gradients = GUIRootTest::CountCalls(renderer, "RenderQuad2d",
                                                     {102, 102, 196, 20, 0xFF112233u, 0xFF445566u, 0xFF112233u, 0xFF445566u});
    size_t captions = 0;
    for (const auto& call : renderer.CallsOf("RenderText"))
      if (call.Text == "Editor" && call.Ints[2] == 0xFFABCDEF) ++captions;
    EXPECT_EQ(gradients, caption ? 1u : 0u);
    EXPECT_EQ(captions, caption ? 1u : 0u);
    Root()->Delete(dialog);
    Root()->DeletePending();
  }
  // The renderer is a local of the test, so the root has to let go of it before it is destroyed.
  Root()->SetRenderer(nullptr);
}

}  // namespace
