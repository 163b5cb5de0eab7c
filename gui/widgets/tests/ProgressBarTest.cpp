// The progress bar: value and maximum with their events, and the bar drawn solid or as
// image pieces whose last one is cut, not squeezed.
#include <gtest/gtest.h>

#include "gui/widgets/ProgressBar.h"
#include "interfaces/XTexture.h"
#include "testsupport/WidgetTestSupport.h"

namespace {

using namespace WidgetTest;

// Keeps the texture coordinates of every section drawn, which the recording renderer
// cannot: the cut piece lives only during the call.
class SectionRenderer : public RecordingRenderer {
 public:
  void RenderSection2d(int x, int y, const XTextureSection* section, uint32_t colour, int width, int height,
                       int flags, float z) override {
    RecordingRenderer::RenderSection2d(x, y, section, colour, width, height, flags, z);
    if (section) pieces.push_back(*section);
  }
  std::vector<XTextureSection> pieces;
};

class ProgressBarTest : public WidgetFixture {};

TEST_F(ProgressBarTest, ValueStaysWithinMaximumAndReportsChanges) {
  auto* bar = Make<GUIProgressBar>("GUI.ProgressBar", 10, 10, 100, 20, 7);
  EXPECT_EQ(bar->GetName(), "GUI.ProgressBar");
  EXPECT_EQ(bar->GetMax(), 100u);
  Seen();
  struct Step {
    bool setMax;
    uint32_t argument;
    uint32_t value;
    std::vector<tSeen> events;
  };
  const Step steps[] = {
      {false, 150, 100, {{OET_PROGRESS_CHANGED, 7, 100}}},
      {false, 100, 100, {}},
      {true, 50, 50, {{OET_PROGRESS_CHANGED, 7, 50}}},
      {false, 20, 20, {{OET_PROGRESS_CHANGED, 7, 20}}},
      {true, 80, 20, {}},
      {true, 0, 0, {{OET_PROGRESS_CHANGED, 7, 0}}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << (s.setMax ? "SetMax " : "SetValue ") << s.argument);
    if (s.setMax)
      bar->SetMax(s.argument);
    else
      bar->SetValue(s.argument);
    EXPECT_EQ(bar->GetValue(), s.value);
    EXPECT_EQ(Seen(), s.events);
  }
}

TEST_F(ProgressBarTest, DrawsWholePiecesAndCutsTheLast) {
  XTexture texture;
  texture.Width = 64;
  texture.Height = 32;
  XTextureSection image;
  image.Texture = &texture;
  image.X = 16;
  image.Y = 8;
  image.Width = 10;
  image.Height = 12;
  image.UpdateUV();

  struct Case {
    uint32_t value, max;
    bool withImage;
    std::vector<int> xs, widths;  // pieces drawn, in order
    int solid;                    // width of the solid quad, 0 for none
  };
  const Case cases[] = {
      {33, 100, true, {0, 10, 20, 30}, {10, 10, 10, 3}, 0},
      {100, 100, true, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10}, 0},
      {0, 100, true, {}, {}, 0},
      {5, 0, true, {}, {}, 0},  // no maximum: nothing, and no division
      {33, 100, false, {}, {}, 33},
      {1, 1000, false, {}, {}, 0},  // less than a pixel
  };
  auto* bar = Make<GUIProgressBar>("GUI.ProgressBar", 0, 0, 100, 12);
  bar->SetColour(GUI_COLOR_BTNFACE, 0xFF00FF00u, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " of " << c.max << (c.withImage ? " image" : " solid"));
    bar->SetMax(1000);
    bar->SetValue(c.value);
    bar->SetMax(c.max);
    bar->SetBarSection(c.withImage ? image : XTextureSection{});
    SectionRenderer renderer;
    bar->DisplayBar(&renderer, 50, 60);
    std::vector<int> xs, widths;
    for (const auto& call : renderer.CallsOf("RenderSection2d")) {
      xs.push_back(static_cast<int>(call.Ints[0]) - 50);
      widths.push_back(static_cast<int>(call.Ints[3]));
      EXPECT_EQ(call.Ints[1], 60);
      EXPECT_EQ(call.Ints[2], 0xFF00FF00u);
    }
    EXPECT_EQ(xs, c.xs);
    EXPECT_EQ(widths, c.widths);
    EXPECT_EQ(GUIRootTest::CountCalls(renderer, "RenderQuad2d", {50, 60, c.solid, 12, 0xFF00FF00u}), c.solid ? 1u : 0u);
    if (c.solid == 0) {
      EXPECT_EQ(renderer.Count("RenderQuad2d"), 0u);
    }
    if (!renderer.pieces.empty() && c.widths.back() != 10) {
      const XTextureSection& last = renderer.pieces.back();
      EXPECT_FLOAT_EQ(last.U0, 16.0f / 64);
      EXPECT_FLOAT_EQ(last.U1, 19.0f / 64);  // three pixels of the picture, not all ten
      EXPECT_FLOAT_EQ(last.V0, 8.0f / 32);
      EXPECT_FLOAT_EQ(last.V1, 20.0f / 32);
      EXPECT_FLOAT_EQ(renderer.pieces.front().U1, 26.0f / 64);
    }
  }
}

}  // namespace
