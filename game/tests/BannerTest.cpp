// The GUI frame painters and the caption banner: pieces, geometry, slide timing, drawing.
#include <gtest/gtest.h>

#include <algorithm>

#include "ScreenTestSupport.h"
#include "game/CaptionBanner.h"
#include "game/GUIFrame.h"
#include "testsupport/LogCapture.h"

using ScreenTest::Services;
using ScreenTest::tDrawnSection;

namespace {

// Pins down the exact pictures, positions and timing of the frames and banners by drawing into a
// renderer that records its calls. Each test sets up its own Services, or one per case, before it
// builds or draws anything, because the font widths and sections come from there. Banner time
// advances only through Update, so the tests step it by hand without a clock. Expected positions
// assume a screen 800 wide: a centred box of 320 starts at (800 - 320) / 2 = 240.
struct FrameCase {
  int W, H;
  std::vector<tDrawnSection> Expected;
};

// Sizes are in tiles of 32, corners included. At 5 x 4 from (10, 20) the right column is at 10 + 4
// * 32 = 138 and the top edge is one piece stretched over the 3 tiles between the corners. An edge
// or middle with no tile left is not drawn.
TEST(GUIFrame, DrawsTheNinePiecesThatFitTheSize) {
  const FrameCase cases[] = {
      {2,
       2,
       {{"GUI.TL", 10, 20, 32, 32},
        {"GUI.TR", 42, 20, 32, 32},
        {"GUI.BL", 10, 52, 32, 32},
        {"GUI.BR", 42, 52, 32, 32}}},
      {3,
       2,
       {{"GUI.TL", 10, 20, 32, 32},
        {"GUI.TR", 74, 20, 32, 32},
        {"GUI.BL", 10, 52, 32, 32},
        {"GUI.BR", 74, 52, 32, 32},
        {"GUI.T", 42, 20, 32, 32},
        {"GUI.B", 42, 52, 32, 32}}},
      {5,
       4,
       {{"GUI.TL", 10, 20, 32, 32},
        {"GUI.TR", 138, 20, 32, 32},
        {"GUI.BL", 10, 116, 32, 32},
        {"GUI.BR", 138, 116, 32, 32},
        {"GUI.T", 42, 20, 96, 32},
        {"GUI.B", 42, 116, 96, 32},
        {"GUI.L", 10, 52, 32, 64},
        {"GUI.R", 138, 52, 32, 64},
        {"GUI.M", 42, 52, 96, 64}}},
      {2,
       3,
       {{"GUI.TL", 10, 20, 32, 32},
        {"GUI.TR", 42, 20, 32, 32},
        {"GUI.BL", 10, 84, 32, 32},
        {"GUI.BR", 42, 84, 32, 32},
        {"GUI.L", 10, 52, 32, 32},
        {"GUI.R", 42, 52, 32, 32}}},
  };
  for (const FrameCase& c : cases) {
    Services services;
    DrawGUIFrame(&services.Renderer, 10, 20, c.W, c.H);
    // Comparing whole lists also fixes the order: corners, top and bottom, sides, middle.
    EXPECT_EQ(services.Renderer.Sections, c.Expected) << c.W << " x " << c.H;
    for (const auto& call : services.Renderer.CallsOf("RenderSection2d")) {
      EXPECT_EQ(call.Ints[2], 0xFFFFFFFF);
      EXPECT_EQ(call.Ints[5], -1);
    }
  }
}

TEST(GUIFrame, SmallStripStepsBySixteenAtTheSectionsOwnSize) {
  Services services;
  services.Assets.AddSection("GUI.TR", 12, 14);  // an odd size shows it is not stretched
  // 6 steps of 16 put the right corners at 100 + 5 * 16 = 180 and leave 4 * 16 = 64 for the
  // stretched edges.
  DrawGUIFrameSmall(&services.Renderer, 100, 6, 6);
  const std::vector<tDrawnSection> expected = {
      {"GUI.TL", 100, 6, 16, 16},  {"GUI.TR", 180, 6, 12, 14}, {"GUI.BL", 100, 22, 16, 16},
      {"GUI.BR", 180, 22, 16, 16}, {"GUI.T", 116, 6, 64, 16},  {"GUI.B", 116, 22, 64, 16}};
  EXPECT_EQ(services.Renderer.Sections, expected);
}

TEST(GUIFrame, MissingSectionsDrawNothingAndAreLoggedOnce) {
  Services services;
  services.Assets.RemoveSection("GUI.M");
  TestSupport::LogCapture log;
  DrawGUIFrame(&services.Renderer, 0, 0, 4, 4);
  DrawGUIFrame(&services.Renderer, 0, 0, 4, 4);
  // A 4 x 4 frame has nine pieces; without the middle, two draws give 2 * 8 = 16.
  EXPECT_EQ(services.Renderer.Sections.size(), 16u);
  for (const auto& s : services.Renderer.Sections) EXPECT_NE(s.Name, "GUI.M");
  EXPECT_EQ(ScreenTest::CountLines(log, "Section (GUI.M) not found"), 1);
  // No renderer at all is no crash either.
  DrawGUIFrame(nullptr, 0, 0, 4, 4);
  DrawGUIFrameSmall(nullptr, 0, 0, 4);
}

// The unit is 64 for big text, whose letters count 20 pixels, and 32 for small. Ten big letters:
// 200 / 64 = 3, plus 2 is 5 units, so the box is 320 wide and the inset (320 - 200) / 2 = 60.
// Empty text still gets two units.
TEST(CaptionBanner, BoxWidthRoundsTheTextDownToAUnitPlusTwo) {
  Services services;  // 10 pixels a letter
  struct Case {
    int Letters;
    bool Big;
    int X;
    int TextWidth, BoxWidth, Left, Inset;
  } cases[] = {
      {10, true, CaptionBanner::Centred, 200, 320, 240, 60},  // 5 units of 64
      {10, false, CaptionBanner::Centred, 100, 160, 320, 30},
      {3, false, 50, 30, 64, 50, 17},
      {0, true, CaptionBanner::Centred, 0, 128, 336, 64},
      {16, true, 7, 320, 448, 7, 64},  // a whole number of units gets two more
  };
  for (const Case& c : cases) {
    CaptionBanner banner(std::string(c.Letters, 'a'), 290, true, c.Big, c.X, 0.5f);
    EXPECT_EQ(banner.TextWidth(), c.TextWidth) << c.Letters;
    EXPECT_EQ(banner.BoxWidth(), c.BoxWidth) << c.Letters;
    EXPECT_EQ(banner.X(), c.Left) << c.Letters;
    EXPECT_EQ(banner.Inset(), c.Inset) << c.Letters;
  }
}

// The banner enters from the right edge at 800, rests at its target and is finished once its left
// side is at minus its own width, here -320. With a hold of 2 seconds that takes 3 in all.
TEST(CaptionBanner, SlidesInHoldsAndLeavesInOneSecondPlusTheHold) {
  Services services;
  CaptionBanner banner(std::string(10, 'a'), 390, true, true, CaptionBanner::Centred, 2.0f);
  EXPECT_EQ(banner.CurrentX(), 800);
  EXPECT_FALSE(banner.IsFinished());
  float elapsed = 0.0f;
  int previous = banner.CurrentX();
  bool heldAtTarget = false;
  while (elapsed < 2.95f) {
    banner.Update(0.05f);
    elapsed += 0.05f;
    EXPECT_LE(banner.CurrentX(), previous) << elapsed;  // only ever leftwards
    previous = banner.CurrentX();
    // This window lies inside the hold, clear of both slides, so rounding in the summed steps
    // cannot matter.
    if (elapsed > 0.6f && elapsed < 2.4f) {
      heldAtTarget = true;
      EXPECT_EQ(banner.CurrentX(), 240) << elapsed;
    }
    EXPECT_FALSE(banner.IsFinished()) << elapsed;
  }
  // Fails if the loop never reached the window, where the position check would have been skipped
  // unnoticed.
  EXPECT_TRUE(heldAtTarget);
  banner.Update(0.1f);
  EXPECT_TRUE(banner.IsFinished());
  EXPECT_EQ(banner.CurrentX(), -320);
}

TEST(CaptionBanner, PlainAndCounterBannersNeverMoveNorFinish) {
  Services services;
  CaptionBanner plain("5 to restart", 560, false, false, 600, 0.5f);
  CaptionBanner counter("12", "Unit.Coin", 602);
  // Ten seconds in all, far beyond the 1.5 that a sliding banner with a hold of 0.5 lasts.
  for (int i = 0; i < 100; ++i) {
    plain.Update(0.1f);
    counter.Update(0.1f);
  }
  EXPECT_FALSE(plain.IsFinished());
  EXPECT_FALSE(counter.IsFinished());
  EXPECT_EQ(plain.CurrentX(), 600);
  EXPECT_EQ(counter.CurrentX(), 602);
  EXPECT_EQ(counter.Y(), 6);
  // One unit more than the text rule gives: 40 / 64 + 2 = 2 units, and a third for the icon makes
  // 192.
  EXPECT_EQ(counter.BoxWidth(), 192);
  EXPECT_EQ(counter.TextWidth(), 40);
}

TEST(CaptionBanner, CopiesRunTheirOwnSlide) {
  Services services;
  CaptionBanner first("Completed!", 290, true, true, CaptionBanner::Centred, 0.5f);
  first.Update(0.25f);
  CaptionBanner second = first;
  // The copy goes on from 0.25, so it reaches 2.25 seconds and is past its 1.5, while the first
  // stays at 0.25.
  second.Update(2.0f);
  EXPECT_TRUE(second.IsFinished());
  EXPECT_FALSE(first.IsFinished());
  // Assigning over a banner in mid-slide must replace its elapsed time too, so the new text starts
  // at 800 again.
  first = CaptionBanner("You got caught!", 390, true, true, CaptionBanner::Centred, 2.0f);
  EXPECT_EQ(first.CurrentX(), 800);
  EXPECT_EQ(first.Text(), "You got caught!");
}

TEST(CaptionBanner, DrawsFrameTextAndIconWhereEachKindWantsThem) {
  Services services;
  auto& r = services.Renderer;

  CaptionBanner counter("12", "Unit.Coin", 602);
  counter.Draw(&r);
  // The frame alpha-tested, the text and the icon blended over it.
  const auto modes = r.CallsOf("SetRenderMode");
  ASSERT_EQ(modes.size(), 2u);
  EXPECT_EQ(modes[0].Ints[0], XRenderer::RM_TEXTURED_ALPHATEST);
  EXPECT_EQ(modes[1].Ints[0], XRenderer::RM_ALPHABLEND_ALPHATEST);
  ASSERT_EQ(r.Count("RenderTextScaled"), 1u);
  const auto text = r.CallsOf("RenderTextScaled")[0];
  EXPECT_EQ(text.Text, "12");
  // A counter's text is right-aligned, ending 10 pixels inside the box: it starts at 744 and ends
  // at 784 = 602 + 192 - 10.
  EXPECT_EQ(text.Ints[0], 602 - 10 + 192 - 40);
  EXPECT_EQ(text.Ints[1], 14);
  EXPECT_EQ(text.Floats[0], 2.0f);
  EXPECT_EQ(text.Ints[2], 0xFFFFFFFF);
  // The big frame is 6 x 2 tiles; the icon at twice its size at the banner's x.
  EXPECT_EQ(r.Sections.front(), (tDrawnSection{"GUI.TL", 602, 6, 32, 32}));
  EXPECT_EQ(r.Sections.back(), (tDrawnSection{"Unit.Coin", 602, 6, 24, 20}));
  EXPECT_EQ(r.Sections.size(), 7u);

  // Both records are emptied so that index 0 and front() below belong to the next banner.
  r.Clear();
  r.Sections.clear();
  CaptionBanner big(std::string(10, 'a'), 290, false, true, CaptionBanner::Centred, 0.5f);
  big.Draw(&r);
  // This banner does not slide, so it is at its target without an Update: left side 240 plus inset
  // 60.
  EXPECT_EQ(r.CallsOf("RenderTextScaled")[0].Ints[0], 240 + 60);
  EXPECT_EQ(r.CallsOf("RenderTextScaled")[0].Ints[1], 295);
  EXPECT_EQ(r.Sections.front(), (tDrawnSection{"GUI.TL", 240, 290, 32, 32}));

  r.Clear();
  r.Sections.clear();
  CaptionBanner small("abc", 560, false, false, 600, 0.5f);
  small.Draw(&r);
  // Small text goes through RenderText, not the scaled call that big text uses.
  ASSERT_EQ(r.Count("RenderText"), 1u);
  EXPECT_EQ(r.CallsOf("RenderText")[0].Ints[0], 617);
  EXPECT_EQ(r.CallsOf("RenderText")[0].Ints[1], 564);
  // 64 wide: a strip of 4 steps of 16.
  EXPECT_EQ(r.Sections.front(), (tDrawnSection{"GUI.TL", 600, 560, 16, 16}));
  EXPECT_EQ(r.Sections[1], (tDrawnSection{"GUI.TR", 648, 560, 16, 16}));
}

// Play's banners go out part by part: every frame under one mode, then every text and every
// icon under the other, so the renderer joins each part of all of them into one draw. Each
// banner still gets exactly the pictures its own Draw gives it.
TEST(CaptionBanner, BannersApartDrawEveryFrameThenEveryTextThenEveryIcon) {
  Services services;
  auto& r = services.Renderer;
  CaptionBanner title("Kestrun", 484, true, true, CaptionBanner::Centred, 2.0f);
  // The slide is advanced once and then left alone, so both ways of drawing see the same position.
  title.Update(0.2f);
  const CaptionBanner trinkets("3", "Unit.Trinket", 6);
  const CaptionBanner coins("12", "Unit.Coin", 602);
  const CaptionBanner* const banners[] = {&title, &trinkets, &coins};

  // What one banner's own Draw produces, split into parts, as the reference for DrawApart. Icon
  // keeps its empty name for a banner that has none.
  struct Alone {
    std::vector<tDrawnSection> Frame;
    tDrawnSection Icon{"", 0, 0, 0, 0};
    TestSupport::tRecordedCall Text;
  };
  std::vector<Alone> alone;
  for (const CaptionBanner* banner : banners) {
    r.Clear();
    r.Sections.clear();
    banner->Draw(&r);
    Alone a;
    a.Frame = r.Sections;
    if (!banner->Icon().empty()) {
      // Draw puts the icon last, so taking it off the end leaves just the frame pieces.
      a.Icon = a.Frame.back();
      a.Frame.pop_back();
    }
    ASSERT_EQ(r.Count("RenderTextScaled"), 1u);
    a.Text = r.CallsOf("RenderTextScaled")[0];
    alone.push_back(a);
  }

  r.Clear();
  r.Sections.clear();
  // The null entry must be skipped without disturbing the order of the others.
  CaptionBanner::DrawApart(&r, {&title, nullptr, &trinkets, &coins});
  const auto modes = r.CallsOf("SetRenderMode");
  // One pair of mode changes serves all three banners, where separate draws would need a pair
  // each.
  ASSERT_EQ(modes.size(), 2u);
  EXPECT_EQ(modes[0].Ints[0], XRenderer::RM_TEXTURED_ALPHATEST);
  EXPECT_EQ(modes[1].Ints[0], XRenderer::RM_ALPHABLEND_ALPHATEST);
  std::vector<tDrawnSection> expected;
  for (const Alone& a : alone) expected.insert(expected.end(), a.Frame.begin(), a.Frame.end());
  // Only the two counters have icons; alone[0] is the title.
  expected.push_back(alone[1].Icon);
  expected.push_back(alone[2].Icon);
  EXPECT_EQ(r.Sections, expected);
  // The texts come after the last frame piece and before the first icon, in banner order.
  std::vector<std::string> order, wanted;
  // Other recorded calls are left out, so only mode changes and drawing count for the order.
  for (const std::string& name : r.Names())
    if (name == "SetRenderMode" || name == "RenderSection2d" || name == "RenderTextScaled")
      order.push_back(name);
  wanted.push_back("SetRenderMode");
  // The last two entries of expected are the icons, which come after the texts, so they are held
  // back here.
  wanted.insert(wanted.end(), expected.size() - 2, "RenderSection2d");
  wanted.push_back("SetRenderMode");
  wanted.insert(wanted.end(), 3, "RenderTextScaled");
  wanted.insert(wanted.end(), 2, "RenderSection2d");
  EXPECT_EQ(order, wanted);
  const auto texts = r.CallsOf("RenderTextScaled");
  for (size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(texts[i].Text, alone[i].Text.Text);
    EXPECT_EQ(texts[i].Ints, alone[i].Text.Ints);
  }
}

TEST(CaptionBanner, WithoutTheFontDrawsTheFrameOnlyAndLogsOnce) {
  Services services;
  services.Assets.HasFont = false;
  TestSupport::LogCapture log;
  CaptionBanner banner("Completed!", 290, true, true, CaptionBanner::Centred, 0.5f);
  banner.Draw(&services.Renderer);
  banner.Draw(&services.Renderer);
  EXPECT_EQ(services.Renderer.Count("RenderTextScaled"), 0u);
  // Without a font the text measures 0, which leaves the two units of 64 that empty text gets.
  EXPECT_EQ(banner.BoxWidth(), 128);
  EXPECT_FALSE(services.Renderer.Sections.empty());
  EXPECT_EQ(ScreenTest::CountLines(log, "Font GUI not found"), 1);
}

}  // namespace
