// Picking: a click in the view selects the grid cell whose ground it shows, through the
// viewport the level was drawn in; with Ctrl only the mark moves; the sky picks nothing.
#include <gtest/gtest.h>

#include "EditorTestSupport.h"

TEST_F(EditorTest, APickFindsTheGroundCellAndCtrlMovesOnlyTheMark) {
  PickRenderer renderer;
  int mx, my;
  ScreenOf(edit.GetLevel(), 7.5f, 0.5f, mx, my);
  edit.Pick(&renderer, mx, my, false);
  EXPECT_EQ(Control(CGSEdit::ID_CURSOR_X)->GetCaption(), "7");
  EXPECT_EQ(Control(CGSEdit::ID_CURSOR_Y)->GetCaption(), "0");
  EXPECT_EQ(edit.GetMarkX(), 7);
  EXPECT_EQ(edit.GetMarkY(), 0);

  ScreenOf(edit.GetLevel(), 6.5f, 1.5f, mx, my);
  edit.Pick(&renderer, mx, my, true);
  EXPECT_EQ(Control(CGSEdit::ID_CURSOR_X)->GetCaption(), "7");
  EXPECT_EQ(edit.GetMarkX(), 6);
  EXPECT_EQ(edit.GetMarkY(), 1);

  // Truncation toward zero: a hit at x = -0.5 is column 0 (the camera turned to the grid's
  // edge, so that the point lies in the view).
  edit.GetLevel().CameraTarget[0] = 0.0f;
  edit.DeriveCamera();
  ScreenOf(edit.GetLevel(), -0.5f, 0.5f, mx, my);
  int x = 99, y = 99;
  ASSERT_TRUE(edit.PickCell(&renderer, mx, my, x, y));
  EXPECT_EQ(x, 0);
}

// A window of another shape shows the 800 x 600 picture between bars: the level is drawn
// in the picture's viewport, and a click picks through that viewport, not the whole
// window's (which the frame leaves set afterwards).
TEST_F(EditorTest, APickInAPictureBetweenBarsGoesThroughTheViewportTheLevelWasDrawnIn) {
  class LetterboxRenderer : public PickRenderer {
   public:
    tViewport GetViewport() override { return viewport; }
    tViewport viewport{266, 0, 667, 500, 0.0f, 1.0f};
  } renderer;
  Root()->SetVirtualSize(800, 600);
  Root()->SetTargetSize(667, 500);
  Root()->SetTargetOrigin(266, 0);
  edit.Render(&renderer);
  renderer.viewport = tViewport{0, 0, 1200, 500, 0.0f, 1.0f};
  // Cells left and right of the middle of the picture, where the two viewports differ.
  const int cells[][2] = {{5, 0}, {9, 0}, {8, 1}, {6, 1}};
  for (const auto& cell : cells) {
    SCOPED_TRACE(std::to_string(cell[0]) + ", " + std::to_string(cell[1]));
    int mx, my;
    ScreenOf(edit.GetLevel(), cell[0] + 0.5f, cell[1] + 0.5f, mx, my);
    int x = 99, y = 99;
    ASSERT_TRUE(edit.PickCell(&renderer, 266 + mx * 667 / 800, my * 500 / 600, x, y));
    EXPECT_EQ(x, cell[0]);
    EXPECT_EQ(y, cell[1]);
  }
}

// In a window of another shape than the layout's the picture stands between bars; the view
// is its part left of the dialog. A click on each edge pixel of the view picks, one pixel
// further (a bar, or the dialog) picks nothing: the cursor and the mark stay. The camera
// looks steeply down on a large level, so that every edge of the view shows ground (the top
// edge of the start camera's view shows the sky, which picks nothing).
TEST_F(EditorKeysTest, APixelJustOutsideTheViewOnAnyEdgePicksNothing) {
  class PictureRenderer : public PickRenderer {
   public:
    tViewport GetViewport() override { return viewport; }
    tViewport viewport{};
  } renderer;
  Zor::Service::Environment::Instance()->SetService("Renderer", &renderer);
  edit.GetLevel().Resize(64, 64);
  // Set before each pick: the frame of a click derives the editor's own camera after it.
  auto lookDown = [&] {
    Level& level = edit.GetLevel();
    const float eye[3] = {32.0f, 33.0f, 12.0f}, target[3] = {32.0f, 32.0f, 0.0f}, up[3] = {0.0f, 0.0f, 3.0f};
    std::copy(eye, eye + 3, level.CameraEye);
    std::copy(target, target + 3, level.CameraTarget);
    std::copy(up, up + 3, level.UpVector);
  };
  const struct {
    const char* Window;
    GUI::tRect Picture;
    int ViewRight;
  } windows[] = {
      {"wide 1200 x 500", {266, 0, 933, 500}, 766},
      {"tall 600 x 900", {0, 225, 600, 675}, 450},
  };
  for (const auto& w : windows) {
    SCOPED_TRACE(w.Window);
    const GUI::tRect& p = w.Picture;
    Root()->SetVirtualSize(800, 600);
    Root()->SetTargetSize(p.right - p.left, p.bottom - p.top);
    Root()->SetTargetOrigin(p.left, p.top);
    // The root draws the screens in the picture's viewport.
    renderer.viewport = tViewport{uint32_t(p.left), uint32_t(p.top), uint32_t(p.right - p.left),
                                  uint32_t(p.bottom - p.top), 0.0f, 1.0f};
    edit.Render(&renderer);
    const GUI::tRect view = edit.ViewRect();
    EXPECT_EQ(view, (GUI::tRect{p.left, p.top, w.ViewRight, p.bottom}));
    const int midX = (view.left + view.right) / 2, midY = (view.top + view.bottom) / 2;
    const struct {
      const char* Edge;
      int X, Y;
      bool Picks;
    } points[] = {
        {"left", view.left, midY, true},        {"left bar", view.left - 1, midY, false},
        {"right", view.right - 1, midY, true},  {"dialog", view.right, midY, false},
        {"top", midX, view.top, true},          {"above", midX, view.top - 1, false},
        {"bottom", midX, view.bottom - 1, true}, {"below", midX, view.bottom, false},
    };
    for (const auto& point : points) {
      SCOPED_TRACE(point.Edge);
      lookDown();
      int x = 77, y = 77;
      EXPECT_EQ(edit.PickCell(&renderer, point.X, point.Y, x, y), point.Picks);
      // The pick button there, as the designer clicks.
      SetText(CGSEdit::ID_CURSOR_X, "77");
      SetText(CGSEdit::ID_CURSOR_Y, "77");
      edit.SetMark(77, 77);
      input.mouseX = point.X;
      input.mouseY = point.Y;
      PressKey(ScanCode::MouseLeft);
      const std::string wantX = point.Picks ? std::to_string(x) : "77";
      const std::string wantY = point.Picks ? std::to_string(y) : "77";
      EXPECT_EQ(Control(CGSEdit::ID_CURSOR_X)->GetCaption(), wantX);
      EXPECT_EQ(Control(CGSEdit::ID_CURSOR_Y)->GetCaption(), wantY);
      EXPECT_EQ(edit.GetMarkX(), point.Picks ? x : 77);
    }
  }
  Zor::Service::Environment::Instance()->RemoveService("Renderer");
}

// The pick button picks through the frame: with Ctrl only the mark moves, without it the
// cursor moves and its layers are listed. Shift+arrows list the new cell's layers too.
TEST_F(EditorKeysTest, ThePickButtonAndShiftArrowsListTheNewCell) {
  PickRenderer renderer;
  Zor::Service::Environment::Instance()->SetService("Renderer", &renderer);
  SelectCell(3, 0);
  Press(CGSEdit::ID_ADD_LAYER);
  Press(CGSEdit::ID_ADD_LAYER);
  SelectCell(0, 0);
  int mx, my;
  ScreenOf(edit.GetLevel(), 6.5f, 1.5f, mx, my);
  input.mouseX = mx;
  input.mouseY = my;
  input.ctrl = true;
  PressKey(ScanCode::MouseLeft);
  EXPECT_EQ(Control(CGSEdit::ID_CURSOR_X)->GetCaption(), "0");
  EXPECT_EQ(edit.GetMarkX(), 6);
  EXPECT_EQ(edit.GetMarkY(), 1);
  input.ctrl = false;
  ScreenOf(edit.GetLevel(), 3.5f, 0.5f, mx, my);
  input.mouseX = mx;
  input.mouseY = my;
  PressKey(ScanCode::MouseLeft);
  EXPECT_EQ(Control(CGSEdit::ID_CURSOR_X)->GetCaption(), "3");
  EXPECT_EQ(Control(CGSEdit::ID_CURSOR_Y)->GetCaption(), "0");
  EXPECT_EQ(edit.GetMarkX(), 3);
  EXPECT_EQ(edit.GetMarkY(), 0);
  EXPECT_EQ(Rows(), (std::vector<intptr_t>{0, 1}));
  Zor::Service::Environment::Instance()->RemoveService("Renderer");

  input.mouseX = 100;
  input.mouseY = 100;
  input.shift = true;
  PressKey(ScanCode::Down);
  EXPECT_EQ(Control(CGSEdit::ID_CURSOR_Y)->GetCaption(), "1");
  EXPECT_TRUE(Rows().empty());
  PressKey(ScanCode::Up);
  EXPECT_EQ(Control(CGSEdit::ID_CURSOR_Y)->GetCaption(), "0");
  EXPECT_EQ(Rows(), (std::vector<intptr_t>{0, 1}));
}

// The ray of a pixel meets the ground only ahead of the point it passes through; one that
// runs away from the ground, or along it, meets nothing, and the hit is left as it was.
TEST(EditorPick, ARayMeetsTheGroundOnlyAheadOfItsNearPoint) {
  const struct {
    const char* What;
    Vector3 From, Through;
    bool Hits;
    Vector3 Hit;
  } rays[] = {
      {"down onto the ground", {2, 3, 2}, {2, 2, 1}, true, {2, 1, 0}},
      {"up, away from it", {2, 3, 2}, {2, 2, 3}, false, {}},
      {"along it", {0, 0, 2}, {1, 0, 2}, false, {}},
      {"from below, up onto it", {1, 1, -1}, {1, 2, -0.5f}, true, {1, 3, 0}},
      {"from below, down away from it", {1, 1, -1}, {1, 2, -2}, false, {}},
      {"through a point on it", {0, 0, 1}, {3, 4, 0}, true, {3, 4, 0}},
      {"crossing it short of the near point", {0, 0, 1}, {0, 2, -1}, false, {}},
  };
  for (const auto& ray : rays) {
    SCOPED_TRACE(ray.What);
    Vector3 hit(7, 7, 7);
    EXPECT_EQ(CGSEdit::RayHitsGround(ray.From, ray.Through, hit), ray.Hits);
    const Vector3 want = ray.Hits ? ray.Hit : Vector3(7, 7, 7);
    EXPECT_FLOAT_EQ(hit.x, want.x);
    EXPECT_FLOAT_EQ(hit.y, want.y);
    EXPECT_FLOAT_EQ(hit.z, want.z);
  }
}

// On a 40 x 40 level at the start camera the top of the view is sky: the line of such a
// pixel meets the ground behind the camera, on cells of the grid nobody sees. A click there
// (with Ctrl or without), or on ground in front of the camera but off the grid, picks
// nothing: the cursor, its layers and the mark stay, and Add edits the cursor's cell.
TEST_F(EditorKeysTest, AClickInTheSkyOrOffTheGridPicksNothing) {
  PickRenderer renderer;
  Zor::Service::Environment::Instance()->SetService("Renderer", &renderer);
  SetText(CGSEdit::ID_WIDTH, "40");
  SetText(CGSEdit::ID_HEIGHT, "40");
  Press(CGSEdit::ID_RESIZE);
  ASSERT_EQ(edit.GetLevel().Width, 40);
  SelectCell(3, 4);
  Press(CGSEdit::ID_ADD_LAYER);
  edit.SetMark(5, 6);
  int offX, offY;
  ScreenOf(edit.GetLevel(), 7.5f, -2.5f, offX, offY);
  ASSERT_TRUE(offX >= 0 && offX < 600 && offY >= 0 && offY < 600) << offX << "," << offY;
  const struct {
    const char* What;
    int X, Y;
  } clicks[] = {
      {"the picture's top-left corner", 0, 0}, {"the middle of the top", 300, 0},
      {"the top-right corner of the view", 599, 0}, {"the sky above the horizon", 300, 60},
      {"ground ahead, off the grid", offX, offY},
  };
  for (const auto& click : clicks) {
    for (bool ctrl : {false, true}) {
      SCOPED_TRACE(std::string(click.What) + (ctrl ? " with Ctrl" : ""));
      int x = 77, y = 77;
      EXPECT_FALSE(edit.PickCell(&renderer, click.X, click.Y, x, y)) << x << "," << y;
      input.mouseX = click.X;
      input.mouseY = click.Y;
      input.ctrl = ctrl;
      PressKey(ScanCode::MouseLeft);
      EXPECT_EQ(Control(CGSEdit::ID_CURSOR_X)->GetCaption(), "3");
      EXPECT_EQ(Control(CGSEdit::ID_CURSOR_Y)->GetCaption(), "4");
      EXPECT_EQ(Rows(), (std::vector<intptr_t>{0}));
      EXPECT_EQ(edit.GetMarkX(), 5);
      EXPECT_EQ(edit.GetMarkY(), 6);
    }
  }
  input.ctrl = false;
  const std::vector<TileStack> before = edit.GetLevel().Cells;
  Press(CGSEdit::ID_ADD_LAYER);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      EXPECT_EQ(Stack(x, y).size(), before[size_t(y) * 40 + x].size() + (x == 3 && y == 4)) << x << "," << y;

  // The ground the camera looks at still picks.
  int mx, my;
  ScreenOf(edit.GetLevel(), 7.5f, 1.5f, mx, my);
  input.mouseX = mx;
  input.mouseY = my;
  PressKey(ScanCode::MouseLeft);
  EXPECT_EQ(Control(CGSEdit::ID_CURSOR_X)->GetCaption(), "7");
  EXPECT_EQ(Control(CGSEdit::ID_CURSOR_Y)->GetCaption(), "1");
  Zor::Service::Environment::Instance()->RemoveService("Renderer");
}
