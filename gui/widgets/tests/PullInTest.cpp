// The pull-in panel: placement against each edge, sliding in and out at its speeds while
// hovered, the open style, the caption strip and its document attribute.
#include <gtest/gtest.h>

#include "gui/widgets/PullIn.h"
#include "testsupport/LogCapture.h"
#include "testsupport/WidgetTestSupport.h"

namespace {

using namespace WidgetTest;
using GUIRootTest::ParseXml;

class PullInTest : public WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    // Something under the mouse when it leaves the panel: the panel retracts only then.
    ground = Make<GUIComponent>("GUI.Component", 0, 0, 800, 600, 99);
  }
  GUIPullIn* MakePanel(uint32_t style, int x = 100, int y = 100, int w = 300, int h = 200) {
    auto* panel = dynamic_cast<GUIPullIn*>(Root()->Create("PullIn"));
    EXPECT_NE(panel, nullptr);
    panel->SetPosition(x, y);
    panel->SetSize(w, h);
    panel->ModifyStyle(style, 0xFFFFFFFFu);
    Root()->Add(panel);
    return panel;
  }
  GUIComponent* ground = nullptr;
};

TEST_F(PullInTest, PlacedAgainstItsEdgeWhenAdded) {
  struct Case {
    uint32_t style;
    GUI::tPoint expected;
  };
  const Case cases[] = {
      {0, {100, 580}}, {PULLIN_STYLE_OPEN, {100, 400}},      // bottom edge
      {1, {100, -180}}, {1 | PULLIN_STYLE_OPEN, {100, 0}},   // top edge
      {2, {-280, 100}}, {2 | PULLIN_STYLE_OPEN, {0, 100}},   // left edge
      {3, {780, 100}}, {3 | PULLIN_STYLE_OPEN, {500, 100}},  // right edge
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style);
    GUIPullIn* panel = MakePanel(c.style);
    EXPECT_EQ(panel->GetX(), c.expected.x);
    EXPECT_EQ(panel->GetY(), c.expected.y);
    Root()->Delete(panel);
    Root()->DeletePending();
  }
}

TEST_F(PullInTest, CaptionStripIsTakenFromTheClientAreaOnItsSide) {
  struct Case {
    uint32_t edge;
    GUI::tRect client, strip;
  };
  // 300 x 200 with a raised 2-pixel edge and a 20-pixel strip.
  const Case cases[] = {
      {0, {2, 22, 298, 198}, {2, 2, 298, 22}},
      {1, {2, 2, 298, 178}, {2, 178, 298, 198}},
      {2, {2, 2, 278, 198}, {278, 2, 298, 198}},
      {3, {22, 2, 298, 198}, {2, 2, 22, 198}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "edge " << c.edge);
    GUIPullIn* panel = MakePanel(c.edge);
    EXPECT_EQ(panel->GetClientArea(), c.client);
    EXPECT_EQ(panel->GetStripRect(), c.strip);
    Root()->Delete(panel);
    Root()->DeletePending();
  }
}

TEST_F(PullInTest, TopPanelSlidesOutAtExtendSpeedAndBackAtRetractSpeed) {
  GUIPullIn* panel = MakePanel(1);
  ASSERT_EQ(panel->GetY(), -180);
  Mouse(200, 10);  // over the strip
  ASSERT_TRUE(panel->IsMouseInside());
  std::vector<int> ys;
  for (int i = 0; i < 5; ++i) {
    panel->Update(0.05f);
    ys.push_back(panel->GetY());
  }
  // 40 pixels a step; (200 - 20) / 800 = 0.225 s brings it to 0 within the fifth step.
  EXPECT_EQ(ys, (std::vector<int>{-140, -100, -60, -20, 0}));
  panel->Update(0.05f);
  EXPECT_EQ(panel->GetY(), 0);

  Mouse(200, 400);  // onto the ground below
  ASSERT_FALSE(panel->IsMouseInside());
  panel->Update(0.1f);
  EXPECT_EQ(panel->GetY(), -20);
  panel->Update(1.0f);
  EXPECT_EQ(panel->GetY(), -180);
  panel->Update(1.0f);
  EXPECT_EQ(panel->GetY(), -180);
}

TEST_F(PullInTest, BottomAndRightPanelsSlideAtTheirSpeeds) {
  struct Step {
    GUI::tPoint mouse;
    float seconds;
    int expected;  // y for the bottom panel, x for the right one
  };
  struct Case {
    uint32_t edge;
    int closed;
    std::vector<Step> steps;
  };
  // 300 x 200 panels on an 800 x 600 root, 20-pixel strips; out at 800, back at 200
  // pixels a second.
  const Case cases[] = {
      {0, 580,
       {{{200, 590}, 0.05f, 540}, {{200, 590}, 0.05f, 500}, {{200, 590}, 0.05f, 460}, {{200, 590}, 0.05f, 420},
        {{200, 590}, 0.05f, 400}, {{200, 590}, 0.05f, 400}, {{200, 300}, 0.1f, 420}, {{200, 300}, 0.5f, 520},
        {{200, 300}, 1.0f, 580}, {{200, 300}, 1.0f, 580}}},
      // The right panel's slide starts from the left of the screen: it jumps open first.
      {3, 780,
       {{{790, 150}, 0.05f, 500}, {{300, 150}, 0.5f, 600}, {{650, 150}, 0.1f, 520}, {{650, 150}, 0.1f, 500},
        {{300, 150}, 1.0f, 700}, {{300, 150}, 1.0f, 780}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "edge " << c.edge);
    GUIPullIn* panel = MakePanel(c.edge);
    EXPECT_EQ(c.edge == 0 ? panel->GetY() : panel->GetX(), c.closed);
    int n = 0;
    for (const Step& step : c.steps) {
      SCOPED_TRACE(testing::Message() << "step " << n++);
      Mouse(step.mouse.x, step.mouse.y);
      panel->Update(step.seconds);
      EXPECT_EQ(c.edge == 0 ? panel->GetY() : panel->GetX(), step.expected);
    }
    Root()->Delete(panel);
    Root()->DeletePending();
  }
}

TEST_F(PullInTest, OpenPanelNeverMoves) {
  GUIPullIn* panel = MakePanel(0 | PULLIN_STYLE_OPEN);
  Mouse(200, 500);
  for (int i = 0; i < 3; ++i) panel->Update(0.5f);
  Mouse(5, 5);
  for (int i = 0; i < 3; ++i) panel->Update(0.5f);
  EXPECT_EQ(panel->GetY(), 400);
}

TEST_F(PullInTest, LeftPanelJumpsOpenFirstThenSlidesFromWhereItIs) {
  GUIPullIn* panel = MakePanel(2);
  ASSERT_EQ(panel->GetX(), -280);
  Mouse(10, 150);
  panel->Update(0.01f);
  EXPECT_EQ(panel->GetX(), 0);  // the slide position starts at 0
  Mouse(500, 150);
  panel->Update(0.5f);
  EXPECT_EQ(panel->GetX(), -100);  // 200 pixels a second
  Mouse(10, 150);
  panel->Update(0.1f);
  EXPECT_EQ(panel->GetX(), -20);  // 800 pixels a second, from -100
  panel->Update(0.1f);
  EXPECT_EQ(panel->GetX(), 0);
}

TEST_F(PullInTest, CaptionSizeFromDocumentAndStripDrawing) {
  auto element = ParseXml(R"(<Component Class="PullIn" X="0" Y="0" Width="200" Height="100" Edge="4" Style="0" CaptionSize="30" Caption="Tools"/>)");
  ASSERT_TRUE(element);
  auto* panel = dynamic_cast<GUIPullIn*>(Root()->ComponentFromXML(element.get()));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetCaptionSize(), 30);
  EXPECT_EQ(panel->GetClientArea().top, 32);
  Root()->SetColor(2, 0xFF102030u);
  Root()->SetColor(26, 0xFF405060u);
  Root()->Add(panel);
  EXPECT_EQ(panel->GetY(), 570);
  RecordingRenderer renderer;
  Root()->SetRenderer(&renderer);
  Root()->Display();
  EXPECT_EQ(GUIRootTest::CountCalls(renderer, "RenderQuad2d",
                                    {2, 572, 196, 30, 0xFF102030u, 0xFF405060u, 0xFF102030u, 0xFF405060u}),
            1u);
  bool caption = false;
  for (const auto& call : renderer.CallsOf("RenderText")) caption = caption || call.Text == "Tools";
  EXPECT_TRUE(caption);
  Root()->SetRenderer(nullptr);
}

TEST_F(PullInTest, CaptionSizeFromDocumentIsBounded) {
  auto element = ParseXml(R"(<Component Class="PullIn" Width="200" Height="100" Edge="4" CaptionSize="-50"/>)");
  ASSERT_TRUE(element);
  TestSupport::LogCapture capture;
  GUI::Component* made = nullptr;
  EXPECT_TRUE(TestSupport::LogsLine(capture, "CaptionSize", [&] {
    delete made;
    made = Root()->ComponentFromXML(element.get());
  }));
  auto* panel = dynamic_cast<GUIPullIn*>(made);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetCaptionSize(), 0);
  EXPECT_EQ(panel->GetClientArea().top, 2);
  delete panel;
}

}  // namespace
