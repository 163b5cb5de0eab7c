// The slider and the scroll bar: position arithmetic, keys, wheel, arrows, dragging, paging,
// document attributes, copies and drawing.
#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "foundation/XMLElement.h"
#include "gui/widgets/Scrollbar.h"
#include "gui/widgets/Slider.h"

namespace {

using namespace WidgetTest;

class ScrollbarTest : public WidgetFixture {};

TEST_F(ScrollbarTest, RangeMapsTrackAndClampsPositions) {
  struct Case {
    int min, max, visible;
    int thumb;          // expected thumb length on a 20 x 140 bar (100-pixel track)
    int request, got;   // SetPosition request and resulting position
    bool raises;
  };
  const Case cases[] = {
      {0, 10, 5, 33, 12, 10, true},  // 5 x 100 / 15
      {0, 0, 0, 100, 5, 0, false},   // visible 20 over a range of 0: all track, nothing moves
      {0, 100, 20, 16, -5, 0, false},
      {10, 20, 10, 50, 15, 15, true},
      {20, 10, 10, 50, 12, 12, true},  // backwards bar, clamped between Max and Min
      {20, 10, 5, 33, 25, 20, false},  // backwards: the thumb is as long as forwards
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " visible " << c.visible);
    auto* bar = Make<GUIScrollBar>("Scrollbar", 0, 0, 20, 140);
    bar->SetRange(c.min, c.max, c.visible);
    EXPECT_EQ(bar->GetSlider()->TrackLength(), 100);
    EXPECT_EQ(bar->GetSlider()->GetThumbLength(), c.thumb);
    const int before = bar->GetPosition();
    Seen();
    bar->SetPosition(c.request);
    EXPECT_EQ(bar->GetPosition(), c.got);
    const std::vector<tSeen> expected =
        c.raises && c.got != before ? std::vector<tSeen>{{OET_SLIDER_POSITION, SCROLLBAR_ID_SLIDER, c.got - c.min},
                                                         {OET_SCROLLED, 1, c.got}}
                                    : std::vector<tSeen>{};
    EXPECT_EQ(Seen(), expected);
    bar->SetPosition(c.request);  // the same again changes nothing
    EXPECT_TRUE(Seen().empty());
    Root()->Delete(bar);
  }
}

TEST_F(ScrollbarTest, KeysStepAndRunBackwardsWhenMaxIsBelowMin) {
  struct Case {
    int min, max, start;
    uint16_t key;
    int expected;
  };
  const Case cases[] = {
      {0, 50, 20, 200, 19}, {0, 50, 20, 208, 21}, {0, 50, 20, 201, 10}, {0, 50, 20, 209, 30},
      {0, 50, 20, 199, 0},  {0, 50, 20, 207, 50}, {0, 50, 20, 72, 19},  {0, 50, 20, 80, 21},
      // Max below Min: Up increases, Down decreases, Home goes to Max.
      {50, 0, 20, 200, 21}, {50, 0, 20, 208, 19}, {50, 0, 20, 199, 0}, {50, 0, 20, 207, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " key " << c.key);
    auto* bar = Make<GUIScrollBar>("Scrollbar", 0, 0, 20, 140);
    bar->SetRange(c.min, c.max, 1);
    bar->SetPosition(c.start);
    bar->Focus();
    KeyDown(c.key);
    EXPECT_EQ(bar->GetPosition(), c.expected);
    Root()->Delete(bar);
  }
}

TEST_F(ScrollbarTest, ArrowsStepByOneAndWheelByStep) {
  auto* bar = Make<GUIScrollBar>("Scrollbar", 100, 100, 20, 140, 7);
  bar->SetRange(0, 50, 10);
  bar->SetPosition(10);
  Seen();
  Click(110, 230);  // the increase arrow at the bottom
  EXPECT_EQ(bar->GetPosition(), 11);
  Click(110, 105);  // the decrease arrow at the top
  Click(110, 105);
  EXPECT_EQ(bar->GetPosition(), 9);
  std::vector<intptr_t> scrolled;
  for (const tSeen& s : Seen())
    if (s.Type == OET_SCROLLED) {
      EXPECT_EQ(s.ID, 7);
      scrolled.push_back(s.Param1);
    }
  EXPECT_EQ(scrolled, (std::vector<intptr_t>{11, 10, 9}));

  Mouse(110, 170);
  Wheel(110, 170, true);
  EXPECT_EQ(bar->GetPosition(), 12);  // Step 3
  bar->SetStep(5);
  Wheel(110, 170, false);
  EXPECT_EQ(bar->GetPosition(), 7);

  bar->SetRange(50, 0, 10);  // backwards: the increase arrow goes towards Max
  bar->SetPosition(20);
  Click(110, 230);
  EXPECT_EQ(bar->GetPosition(), 19);
}

TEST_F(ScrollbarTest, DraggingStopsAtTheEndsAndReleasesOnce) {
  auto* slider = Make<GUISlider>("Slider", 0, 0, 20, 120);
  slider->SetRange(100, 20);  // a 100-pixel travel for positions 0..100
  OutputLog own("slider");
  slider->AddListener(&own);
  Seen();

  Mouse(10, 5);
  Mouse(10, 5, Trevane::IEB_LEFT);  // grab the thumb 5 pixels into it
  EXPECT_EQ(Root()->GetCapture(), slider);
  Mouse(10, 55, Trevane::IEB_LEFT);
  EXPECT_EQ(slider->GetPosition(), 50);
  Mouse(10, 400, Trevane::IEB_LEFT);  // far past the end
  Mouse(10, 500, Trevane::IEB_LEFT);
  EXPECT_EQ(slider->GetPosition(), 100);
  EXPECT_EQ(slider->GetThumbOffset(), 100);
  Mouse(10, 500, 0);
  EXPECT_EQ(Root()->GetCapture(), nullptr);
  EXPECT_EQ(Seen(), (std::vector<tSeen>{{OET_SLIDER_POSITION, 1, 50}, {OET_SLIDER_POSITION, 1, 100}}));
  EXPECT_EQ(own.CountOf(OET_SLIDER_RELEASED), 1u);  // for its own listeners only
  Mouse(10, 300, 0);
  EXPECT_EQ(own.CountOf(OET_SLIDER_RELEASED), 1u);
  slider->RemoveListener(&own);
}

TEST_F(ScrollbarTest, TrackClicksPageInsteadOfJumping) {
  auto* slider = Make<GUISlider>("Slider", 0, 0, 20, 120);
  slider->SetRange(100, 20);
  // A tenth of the height it was made with: Create makes it 20 high.
  ASSERT_EQ(slider->GetPageStep(), 2);
  Click(10, 90);  // below the thumb
  EXPECT_EQ(slider->GetPosition(), 2);
  Click(10, 100);
  EXPECT_EQ(slider->GetPosition(), 4);
  slider->SetPageStep(10);
  Click(10, 100);
  EXPECT_EQ(slider->GetPosition(), 14);
  Click(10, 2);  // above the thumb
  EXPECT_EQ(slider->GetPosition(), 4);
}

TEST_F(ScrollbarTest, DeletingADraggedSliderLeavesNoCapture) {
  auto* slider = Make<GUISlider>("Slider", 0, 0, 20, 120);
  slider->SetRange(100, 20);
  Mouse(10, 5);
  Mouse(10, 5, Trevane::IEB_LEFT);
  ASSERT_EQ(Root()->GetCapture(), slider);
  slider->AddEventHandler(OET_SLIDER_POSITION, &log, &OutputLog::ProcessEvent);
  Root()->RemoveComponent(slider);
  Root()->DeletePending();
  EXPECT_EQ(Root()->GetCapture(), nullptr);
  Mouse(10, 60, Trevane::IEB_LEFT);  // input after the deletion reaches nobody
  Mouse(10, 60, 0);
  EXPECT_TRUE(Root()->GetChildren().empty());
}

TEST_F(ScrollbarTest, DisabledWhileDraggingStillLetsGo) {
  auto* slider = Make<GUISlider>("Slider", 0, 0, 20, 120);
  slider->SetRange(100, 20);
  Mouse(10, 5);
  Mouse(10, 5, Trevane::IEB_LEFT);
  slider->Enable(false);
  Mouse(10, 60, Trevane::IEB_LEFT);
  EXPECT_EQ(slider->GetPosition(), 0);  // a disabled slider does not move
  Mouse(10, 60, 0);
  EXPECT_EQ(Root()->GetCapture(), nullptr);
  EXPECT_FALSE(slider->GetStyle() & SLIDER_STYLE_DRAGGING);
}

TEST_F(ScrollbarTest, DocumentAttributesAndSaving) {
  auto element = GUIRootTest::ParseXml(
      "<Component Class=\"Scrollbar\" X=\"0\" Y=\"0\" Width=\"220\" Height=\"20\" Style=\"2147483648\" "
      "Min=\"0\" Max=\"100\" VisibleArea=\"25\"/>");
  ASSERT_TRUE(element);
  GUI::Component* made = Root()->ComponentFromXML(element.get());
  auto* bar = dynamic_cast<GUIScrollBar*>(made);
  ASSERT_NE(bar, nullptr);
  Root()->Add(bar);
  EXPECT_TRUE(bar->IsHorizontal());
  EXPECT_TRUE(bar->GetSlider()->IsHorizontal());
  EXPECT_EQ(bar->GetSlider()->TrackLength(), 180);
  EXPECT_EQ(bar->GetSlider()->GetThumbLength(), 45);  // 25 x 180 / 100
  EXPECT_EQ(bar->GetSlider()->GetRange(), 75);
  EXPECT_EQ(bar->GetIncreaseButton()->GetX(), 200);

  Zor::Strings::XMLElement saved("Component");
  bar->SaveXML(saved);
  EXPECT_EQ(saved.GetAttribute("Min"), "0");
  EXPECT_EQ(saved.GetAttribute("Max"), "100");
  EXPECT_EQ(saved.GetAttribute("VisibleArea"), "25");

  auto sliderXml = GUIRootTest::ParseXml(
      "<Component Class=\"Slider\" Width=\"20\" Height=\"100\" FullLength=\"40\" SliderLength=\"10\"/>");
  auto* slider = dynamic_cast<GUISlider*>(Root()->ComponentFromXML(sliderXml.get()));
  ASSERT_NE(slider, nullptr);
  Root()->Add(slider);
  EXPECT_EQ(slider->GetRange(), 40);
  EXPECT_EQ(slider->GetThumbLength(), 10);
  slider->SetPosition(20);
  EXPECT_EQ(slider->GetThumbOffset(), 45);  // 20 x 90 / 40
}

TEST_F(ScrollbarTest, CopiesOwnTheirParts) {
  auto* bar = Make<GUIScrollBar>("Scrollbar", 0, 0, 20, 140);
  bar->SetRange(0, 30, 10);
  bar->SetPosition(12);
  std::unique_ptr<GUIScrollBar> copy(dynamic_cast<GUIScrollBar*>(static_cast<GUI::Component*>(
      dynamic_cast<GUI::Component*>(bar->Clone()))));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetName(), "Scrollbar");
  ASSERT_EQ(copy->GetChildren().size(), 3u);
  for (GUI::Component* part : copy->GetChildren())
    for (GUI::Component* original : bar->GetChildren()) EXPECT_NE(part, original);
  EXPECT_EQ(copy->GetPosition(), 12);
  copy->SetPosition(20);
  EXPECT_EQ(bar->GetPosition(), 12);
}

TEST_F(ScrollbarTest, ThumbIsDrawnWhereItIs) {
  RecordingRenderer renderer;
  Root()->SetRenderer(&renderer);
  auto* slider = Make<GUISlider>("Slider", 40, 30, 20, 120);
  slider->SetRange(100, 20);
  slider->SetPosition(50);
  slider->ModifyEdge(EDGE_NO_BACKGROUND, EDGE_SUNKEN | EDGE_RAISED | EDGE_THIN);
  renderer.Clear();
  Root()->Display();
  const uint32_t highlight = slider->GetColour(GUI_COLOR_HIGHLIGHT);
  GUI::tPoint client;
  slider->GetClientOffset(client);
  EXPECT_EQ(GUIRootTest::CountCalls(renderer, "RenderQuad2d", {40, 30 + 50, 20, 20, highlight}), 1u)
      << "thumb at offset 50 of the slider";
  Root()->SetRenderer(nullptr);
}

}  // namespace
