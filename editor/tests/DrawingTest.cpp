// What the editor draws: its yellow clear colour, the cursor and mark posts, and nothing of
// its own while a test play covers it.
#include <gtest/gtest.h>

#include "EditorTestSupport.h"

TEST_F(EditorTest, DrawingTurnsTheClearColourYellowAndLeavingPutsBlackBack) {
  PickRenderer renderer;
  edit.Render(&renderer);
  auto clears = [&] {
    std::vector<int64_t> colours;
    for (const auto& c : renderer.CallsOf("SetState"))
      if (c.Ints[0] == XRenderer::RS_CLEARCOLOR) colours.push_back(c.Ints[1] & 0xFFFFFFFF);
    return colours;
  };
  EXPECT_EQ(clears(), (std::vector<int64_t>{0xFFFFFF00}));
  // Four posts for the cursor, four for the mark.
  EXPECT_EQ(renderer.Count("RenderLine3d"), 8u);
  Zor::Service::Environment::Instance()->SetService("Renderer", &renderer);
  edit.Exit();
  Zor::Service::Environment::Instance()->RemoveService("Renderer");
  EXPECT_EQ(clears(), (std::vector<int64_t>{0xFFFFFF00, 0xFF000000}));
}

// A test play covers the editor: its dialog is hidden and the clear colour is black until
// the play is over.
TEST_F(EditorTest, ATestPlayHidesTheDialogAndTheYellowUntilItEnds) {
  PickRenderer renderer;
  Zor::Service::Environment::Instance()->SetService("Renderer", &renderer);
  edit.Render(&renderer);
  edit.OnSuspend();
  EXPECT_TRUE(edit.GetDialog()->GetFlags() & CFT_HIDDEN);
  std::vector<int64_t> clears;
  for (const auto& c : renderer.CallsOf("SetState"))
    if (c.Ints[0] == XRenderer::RS_CLEARCOLOR) clears.push_back(c.Ints[1] & 0xFFFFFFFF);
  EXPECT_EQ(clears, (std::vector<int64_t>{0xFFFFFF00, 0xFF000000}));
  edit.OnResume();
  EXPECT_FALSE(edit.GetDialog()->GetFlags() & CFT_HIDDEN);
  Zor::Service::Environment::Instance()->RemoveService("Renderer");
}

// The cursor's posts are magenta, the mark's red, 100 high at the four corners of their cell,
// fading to transparent black; depth writes on, point filtering, no lighting.
TEST_F(EditorTest, ThePostsStandAtTheCornersOfTheCursorAndTheMark) {
  PickRenderer renderer;
  SelectCell(3, 4);
  edit.SetMark(6, 1);
  edit.Render(&renderer);
  const auto lines = renderer.CallsOf("RenderLine3d");
  ASSERT_EQ(lines.size(), 8u);
  const int corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (size_t n = 0; n < 8; ++n) {
    const int cx = n < 4 ? 3 : 6, cy = n < 4 ? 4 : 1;
    const auto& c = lines[n];
    EXPECT_EQ(c.Ints[0] & 0xFFFFFFFF, int64_t(n < 4 ? 0xFFFF00FFu : 0xFFFF0000u)) << n;
    EXPECT_EQ(c.Ints[1] & 0xFFFFFFFF, int64_t(0)) << n;
    const float want[6] = {float(cx + corners[n % 4][0]), float(cy + corners[n % 4][1]), 0.0f,
                           float(cx + corners[n % 4][0]), float(cy + corners[n % 4][1]), 100.0f};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(c.Floats[i], want[i]) << n << " " << i;
  }
  std::vector<std::pair<int64_t, int64_t>> states;
  for (const auto& c : renderer.CallsOf("SetState")) states.emplace_back(c.Ints[0], c.Ints[1] & 0xFFFFFFFF);
  const std::pair<int64_t, int64_t> wanted[] = {{XRenderer::RS_ZWRITEENABLE, XRenderer::RSV_TRUE},
                                                 {XRenderer::RS_MINFILTER, XRenderer::RSV_POINT},
                                                 {XRenderer::RS_MAGFILTER, XRenderer::RSV_POINT},
                                                 {XRenderer::RS_MIPFILTER, XRenderer::RSV_POINT},
                                                 {XRenderer::RS_LIGHTING, XRenderer::RSV_FALSE}};
  for (const auto& want : wanted)
    EXPECT_NE(std::find(states.begin(), states.end(), want), states.end()) << want.first;
}
