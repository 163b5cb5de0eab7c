// The slider and the scroll bar: position arithmetic, keys, wheel, arrows, dragging, paging,
// document attributes, copies and drawing.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/XMLElement.h"
#include "gui/widgets/Scrollbar.h"
#include "gui/widgets/Slider.h"
#include "testsupport/LogCapture.h"
#include "testsupport/WidgetTestSupport.h"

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
      {0, 80, 0, 20, 90, 80, true},  // visible 0 counts as 20: 20 x 100 / 100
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
      // The numeric pad's Home, End, Page Up and Page Down.
      {0, 50, 20, 71, 0},   {0, 50, 20, 79, 50},  {0, 50, 20, 73, 10},  {0, 50, 20, 81, 30},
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

TEST_F(ScrollbarTest, PageStepIsATenthOfTheLengthItWasMadeWith) {
  struct Case {
    int w, h;
    uint32_t style;
    int pageStep;
  };
  const Case cases[] = {{20, 120, 0, 12}, {200, 20, SCROLLBAR_STYLE_HORIZONTAL, 20}, {20, 5, 0, 1}, {20, 80, 0, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    GUISlider slider(0, 0, c.w, c.h, c.style, 1);
    EXPECT_EQ(slider.GetPageStep(), c.pageStep);
  }
}

TEST_F(ScrollbarTest, SliderThumbIsTwentyPixelsUnlessAskedOtherwise) {
  GUISlider slider(0, 0, 20, 120, 0, 1);
  slider.SetRange(100, 0);
  EXPECT_EQ(slider.GetThumbLength(), 20);
  slider.SetRange(100, 35);
  EXPECT_EQ(slider.GetThumbLength(), 35);
  slider.SetRange(0, 0);
  EXPECT_EQ(slider.GetThumbLength(), 0);
}

TEST_F(ScrollbarTest, WheelOverASliderStepsByItsStep) {
  auto* slider = Make<GUISlider>("Slider", 0, 0, 20, 120);
  slider->SetRange(100, 20);
  slider->SetPosition(50);
  Mouse(10, 60);
  Wheel(10, 60, true);
  EXPECT_EQ(slider->GetPosition(), 53);
  slider->SetStep(10);
  Wheel(10, 60, false);
  Wheel(10, 60, false);
  EXPECT_EQ(slider->GetPosition(), 33);
  Mouse(300, 300);
  Wheel(300, 300, true);  // not over it
  EXPECT_EQ(slider->GetPosition(), 33);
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


// One attribute of a document must not make a thumb longer than its track or wrap its
// length: every length is held to what it can mean and the value outside is logged.
TEST_F(ScrollbarTest, DocumentLengthsAreBoundedAndLogged) {
  struct Case {
    const char* xml;
    const char* logged;  // nullptr: nothing logged
    int track, thumb, range;
  };
  const Case cases[] = {
      {"<Component Class=\"Slider\" Width=\"20\" Height=\"100\" FullLength=\"40\" SliderLength=\"2000000000\"/>",
       "Slider::ParseXML SliderLength (2000000000) out of range", 100, 100, 40},
      {"<Component Class=\"Slider\" Width=\"20\" Height=\"100\" FullLength=\"40\" SliderLength=\"-5\"/>",
       "Slider::ParseXML SliderLength (-5) out of range", 100, 20, 40},
      {"<Component Class=\"Slider\" Width=\"20\" Height=\"100\" FullLength=\"40\" SliderLength=\"100\"/>", nullptr,
       100, 100, 40},
      {"<Component Class=\"Slider\" Width=\"20\" Height=\"100\" FullLength=\"99999999999\"/>",
       "Slider::ParseXML FullLength (99999999999) out of range", 100, 20, 2147483647},
      {"<Component Class=\"Scrollbar\" Width=\"220\" Height=\"20\" Style=\"2147483648\" Min=\"0\" Max=\"1\" "
       "VisibleArea=\"10000000\"/>",
       "Scrollbar::ParseXML VisibleArea (10000000) out of range", 180, 180, 0},
      {"<Component Class=\"Scrollbar\" Width=\"220\" Height=\"20\" Style=\"2147483648\" Min=\"0\" Max=\"100\" "
       "VisibleArea=\"-3\"/>",
       "Scrollbar::ParseXML VisibleArea (-3) out of range", 180, 20, 100},
      {"<Component Class=\"Scrollbar\" Width=\"220\" Height=\"20\" Style=\"2147483648\" Min=\"0\" Max=\"100\" "
       "VisibleArea=\"100\"/>",
       nullptr, 180, 180, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    TestSupport::LogCapture capture;
    auto element = GUIRootTest::ParseXml(c.xml);
    ASSERT_TRUE(element);
    GUI::Component* made = Root()->ComponentFromXML(element.get());
    ASSERT_NE(made, nullptr);
    Root()->Add(made);
    GUISlider* slider = dynamic_cast<GUISlider*>(made);
    if (auto* bar = dynamic_cast<GUIScrollBar*>(made)) slider = bar->GetSlider();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->TrackLength(), c.track);
    EXPECT_EQ(slider->GetThumbLength(), c.thumb);
    EXPECT_EQ(slider->GetRange(), c.range);
    if (c.logged)
      EXPECT_TRUE(capture.Contains(c.logged));
    else
      EXPECT_FALSE(capture.Contains("out of range"));
    for (int request : {-2147483647 - 1, 0, 2147483647}) {
      slider->SetPosition(request);
      GUI::tRect thumb;
      slider->GetThumbRect(thumb);
      EXPECT_GE(slider->GetThumbOffset(), 0);
      EXPECT_LE(slider->GetThumbOffset() + slider->GetThumbLength(), c.track);
    }
    Root()->Delete(made);
  }
}

// Ranges and visible parts near the 32-bit limits give thumbs of 0 .. track pixels, never a
// wrapped length; positions stay between Min and Max. The bar is 20 x 140: a 100-pixel track.
TEST_F(ScrollbarTest, ThumbLengthsNeverWrap) {
  struct Case {
    int min, max, visible;
    bool setVisibleAfter;  // SetRange (min, max, 0), then SetVisibleArea (visible)
    int thumb;
  };
  const int kMax = 2147483647, kMin = -2147483647 - 1;
  const Case cases[] = {
      {0, kMax, 0, false, 20},         // 20 of 2^31: less than a pixel, the slider's 20
      {kMin, kMax, 5, false, 20},      // 2^32 apart
      {0, 1, 10000000, false, 99},     // 10^7 x 100 / (10^7 + 1)
      {0, 1, kMax, true, 100},         // once wrapped to a negative length
      {0, 1, 10000000, true, 100},     // once 10^9 pixels
      {0, kMax, kMax, false, 50},      // half of the content in view
      {kMax, kMin, 1000, true, 20},    // backwards, 2^32 apart
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " visible " << c.visible);
    auto* bar = Make<GUIScrollBar>("Scrollbar", 0, 0, 20, 140);
    if (c.setVisibleAfter) {
      bar->SetRange(c.min, c.max, 0);
      bar->SetVisibleArea(c.visible);
    } else {
      bar->SetRange(c.min, c.max, c.visible);
    }
    EXPECT_EQ(bar->GetSlider()->GetThumbLength(), c.thumb);
    for (int request : {kMin, c.min, c.max, kMax}) {
      bar->SetPosition(request);
      EXPECT_GE(bar->GetPosition(), std::min(c.min, c.max));
      EXPECT_LE(bar->GetPosition(), std::max(c.min, c.max));
      EXPECT_GE(bar->GetSlider()->GetThumbOffset(), 0);
      EXPECT_LE(bar->GetSlider()->GetThumbOffset() + bar->GetSlider()->GetThumbLength(), 100);
    }
    bar->SetSize(20, 240);  // a longer track: the rule again
    EXPECT_LE(bar->GetSlider()->GetThumbLength(), 200);
    EXPECT_GE(bar->GetSlider()->GetThumbLength(), 0);
    Root()->Delete(bar);
  }
}

// A skinned thumb's middle is tiled from 4-pixel pieces. On a track ten million pixels long
// the pieces drawn are those over the 600-pixel screen, not two and a half million.
TEST_F(ScrollbarTest, ThumbTilingIsBoundedByThePixelsItCovers) {
  SectionRenderer renderer;
  Root()->SetRenderer(&renderer);
  std::vector<std::unique_ptr<XTexture>> keep;
  XTexture* texture = GUIRootTest::MakeTexture(keep, 16, 16);
  struct Case {
    int height, thumb;
    size_t sections;  // drawn: top, bottom and the middle's pieces
  };
  const Case cases[] = {
      {120, 40, 2 + 8},                // 32 pixels of middle: 8 pieces
      {10000000, 9999990, 2 + 150},    // the middle cut to the 600-pixel screen
      {10000000, 2000000000, 2 + 150}, // longer than the track: as long as the track
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    auto* slider = Make<GUISlider>("Slider", 40, 0, 20, c.height);
    slider->ModifyEdge(EDGE_NO_BACKGROUND, EDGE_SUNKEN | EDGE_RAISED | EDGE_THIN);
    slider->SetCustomSection(CUSTOM_SECTION_SLIDER_TOP, GUIRootTest::Section(texture, 0, 0, 16, 4));
    slider->SetCustomSection(CUSTOM_SECTION_SLIDER_VCENTER, GUIRootTest::Section(texture, 0, 4, 16, 4));
    slider->SetCustomSection(CUSTOM_SECTION_SLIDER_BOTTOM, GUIRootTest::Section(texture, 0, 8, 16, 4));
    slider->SetRange(100, c.thumb);
    EXPECT_LE(slider->GetThumbLength(), c.height);
    renderer.Clear();
    Root()->Display();
    EXPECT_LE(renderer.drawn.size(), c.sections);
    EXPECT_GE(renderer.drawn.size(), c.sections - 1);
    Root()->Delete(slider);
  }
  Root()->SetRenderer(nullptr);
}

}  // namespace
