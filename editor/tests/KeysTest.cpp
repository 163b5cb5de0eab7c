// The editor's keys: turning and panning the camera, Shift+arrows on the cursor boxes, C and
// V held, and what the focus lets through.
#include <gtest/gtest.h>

#include "EditorTestSupport.h"

TEST_F(EditorTest, KeysTurnAndPanTheCameraOnlyOverTheViewWithFocus) {
  KeyInput input;
  Zor::Service::Environment::Instance()->SetService("Input", &input);
  GUIComponent screen;
  screen.ModifyFlags(CFT_FOCUSED, 0);
  edit.SetScreen(&screen);
  Level& level = edit.GetLevel();
  const float start[3] = {level.CameraEye[0], level.CameraEye[1], level.CameraEye[2]};

  input.pressed = {2};  // the key 1, four times round
  for (int i = 0; i < 4; ++i) edit.Update(0.0f);
  EXPECT_EQ(edit.GetViewRotation(), 0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(level.CameraEye[i], start[i], 1e-4);

  input.pressed = {2};
  edit.Update(0.0f);
  input.pressed.clear();
  input.down = {200};  // Up held for a second at rotation 1
  const float x0 = level.CameraTarget[0], y0 = level.CameraTarget[1];
  edit.Update(1.0f);
  EXPECT_NEAR(level.CameraTarget[0], x0 + 10.0f, 1e-4);
  EXPECT_NEAR(level.CameraTarget[1], y0, 1e-4);

  // Over the dialog nothing moves.
  input.mouseX = 600;
  edit.Update(1.0f);
  EXPECT_NEAR(level.CameraTarget[0], x0 + 10.0f, 1e-4);

  // In a window twice as wide the dialog starts at 1200: at 1000 the view moves, at 1200 not.
  {
    Root()->SetVirtualSize(800, 600);
    Root()->SetTargetSize(1600, 1200);
    input.mouseX = 1000;
    edit.Update(1.0f);
    EXPECT_NEAR(level.CameraTarget[0], x0 + 20.0f, 1e-4);
    input.mouseX = 1200;
    edit.Update(1.0f);
    EXPECT_NEAR(level.CameraTarget[0], x0 + 20.0f, 1e-4);
    Root()->SetVirtualSize(0, 0);
    Root()->SetTargetSize(0, 0);
  }

  // Shift+Right with text that is no number writes 1.
  input.mouseX = 100;
  input.down.clear();
  input.shift = true;
  input.pressed = {205};
  SetText(CGSEdit::ID_CURSOR_X, "abc");
  edit.Update(0.0f);
  EXPECT_EQ(Control(CGSEdit::ID_CURSOR_X)->GetCaption(), "1");

  edit.SetScreen(nullptr);
  Zor::Service::Environment::Instance()->RemoveService("Input");
}

// Shift+arrows: each key moves only its own box.
TEST_F(EditorTest, ShiftArrowsRewriteOnlyTheirOwnCursorBox) {
  KeyInput input;
  Zor::Service::Environment::Instance()->SetService("Input", &input);
  GUIComponent screen;
  screen.ModifyFlags(CFT_FOCUSED, 0);
  edit.SetScreen(&screen);
  input.shift = true;
  const struct {
    int Key;
    const char* X;
    const char* Y;
    const char* WantX;
    const char* WantY;
  } cases[] = {
      {203, "4", "abc", "3", "abc"}, {205, "4", "", "5", ""},   {200, "abc", "4", "abc", "3"},
      {208, "-", "4", "-", "5"},     {205, "abc", "7", "1", "7"},
      // The grid's edges stop the cursor; from outside a step comes back onto the edge.
      {205, "9", "3", "9", "3"},     {203, "0", "3", "0", "3"},   {200, "3", "0", "3", "0"},
      {208, "3", "9", "3", "9"},     {205, "257", "3", "9", "3"}, {203, "257", "3", "9", "3"},
      {200, "3", "-5", "3", "0"},    {208, "3", "40", "3", "9"},
  };
  for (const auto& c : cases) {
    SetText(CGSEdit::ID_CURSOR_X, c.X);
    SetText(CGSEdit::ID_CURSOR_Y, c.Y);
    input.pressed = {c.Key};
    edit.Update(0.0f);
    EXPECT_EQ(Control(CGSEdit::ID_CURSOR_X)->GetCaption(), c.WantX) << c.Key << " " << c.X << "," << c.Y;
    EXPECT_EQ(Control(CGSEdit::ID_CURSOR_Y)->GetCaption(), c.WantY) << c.Key << " " << c.X << "," << c.Y;
  }
  // On a 256 x 256 level Shift+Right at the last column stays there, with that cell's layers
  // listed (not the ones of the cell before).
  edit.GetLevel().Resize(256, 256);
  Stack(255, 255).resize(2);
  Stack(254, 255).resize(3);
  input.shift = false;
  SetText(CGSEdit::ID_CURSOR_X, "254");
  SetText(CGSEdit::ID_CURSOR_Y, "255");
  edit.OnSelectCell(GUI::OutputEvent());
  input.shift = true;
  for (int i = 0; i < 3; ++i) {
    input.pressed = {205};
    edit.Update(0.0f);
    input.pressed = {208};
    edit.Update(0.0f);
  }
  EXPECT_EQ(Control(CGSEdit::ID_CURSOR_X)->GetCaption(), "255");
  EXPECT_EQ(Control(CGSEdit::ID_CURSOR_Y)->GetCaption(), "255");
  EXPECT_EQ(Rows(), (std::vector<intptr_t>{0, 1}));
  edit.SetScreen(nullptr);
  Zor::Service::Environment::Instance()->RemoveService("Input");
}

// Each quarter turn puts the eye on its side of the target, and the objects face it.
TEST_F(EditorKeysTest, TheKeysOneAndTwoTurnTheCameraAQuarterEachWay) {
  Level& level = edit.GetLevel();
  const float offset[4][3] = {{0, 3, 1.8f}, {-3, 0, 1.8f}, {0, -3, 1.8f}, {3, 0, 1.8f}};
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(edit.GetViewRotation(), r);
    EXPECT_EQ(level.ViewRotation, r);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(level.CameraEye[i] - level.CameraTarget[i], offset[r][i], 1e-4) << r;
    PressKey(ScanCode::Key1);
  }
  PressKey(ScanCode::Key2);
  EXPECT_EQ(edit.GetViewRotation(), 3);
  EXPECT_EQ(level.ViewRotation, 3);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(level.CameraEye[i] - level.CameraTarget[i], offset[3][i], 1e-4);
  PressKey(ScanCode::Key2);
  EXPECT_EQ(edit.GetViewRotation(), 2);
}

// The arrows pan along the turned view at 10 cells a second; Page Up and Down raise and
// lower the target, with or without Shift.
TEST_F(EditorKeysTest, ArrowsPanAlongTheTurnedViewAndPageKeysRaiseAndLower) {
  Level& level = edit.GetLevel();
  const int side[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  const int forward[4][2] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
  for (int r = 0; r < 4; ++r) {
    ASSERT_EQ(edit.GetViewRotation(), r);
    const struct {
      int Key;
      const int* Step;
      int Sign;
    } keys[] = {{ScanCode::Left, side[r], -1}, {ScanCode::Right, side[r], 1},
                {ScanCode::Up, forward[r], -1}, {ScanCode::Down, forward[r], 1}};
    for (const auto& k : keys) {
      const float before[3] = {level.CameraTarget[0], level.CameraTarget[1], level.CameraTarget[2]};
      input.down = {k.Key};
      edit.Update(0.5f);
      for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(level.CameraTarget[i], before[i] + 5.0f * k.Sign * k.Step[i], 1e-4) << r << " " << k.Key;
      EXPECT_NEAR(level.CameraTarget[2], before[2], 1e-5) << r << " " << k.Key;
    }
    PressKey(ScanCode::Key1);
  }
  for (bool shift : {false, true}) {
    input.shift = shift;
    const struct {
      int Key;
      float Dz;
    } page[] = {{ScanCode::PageUp, 5.0f}, {ScanCode::PageDown, -5.0f}};
    for (const auto& p : page) {
      const float before[3] = {level.CameraTarget[0], level.CameraTarget[1], level.CameraTarget[2]};
      input.down = {p.Key};
      edit.Update(0.5f);
      EXPECT_NEAR(level.CameraTarget[2], before[2] + p.Dz, 1e-4) << shift << " " << p.Key;
      EXPECT_NEAR(level.CameraTarget[0], before[0], 1e-5);
      EXPECT_NEAR(level.CameraTarget[1], before[1], 1e-5);
    }
  }
}

// Without the focus (typing in a field) no key moves anything; Esc still leaves for the menu.
TEST_F(EditorKeysTest, WithoutTheFocusOnlyEscapeActs) {
  EventRecorder change("App.ChangeState");
  screen.ModifyFlags(0, CFT_FOCUSED);
  Level& level = edit.GetLevel();
  const float before[3] = {level.CameraTarget[0], level.CameraTarget[1], level.CameraTarget[2]};
  input.down = {ScanCode::Left, ScanCode::Up, ScanCode::PageUp, ScanCode::V};
  input.pressed = {ScanCode::Key1, ScanCode::MouseLeft};
  Label(0, 0);
  edit.Update(1.0f);
  EXPECT_EQ(edit.GetViewRotation(), 0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(level.CameraTarget[i], before[i], 1e-6);
  EXPECT_EQ(LabelOf(0, 0), "0,0");
  EXPECT_TRUE(change.Take().empty());

  input.down.clear();
  input.pressed = {ScanCode::Escape};
  edit.Update(0.0f);
  const std::vector<tGlobalEvent> events = change.Take();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].Text, "GSMenu");
}

// Holding C copies the cursor's cell on every frame, holding V fills the rectangle on every
// frame.
TEST_F(EditorKeysTest, HoldingCOrVCopiesOrFillsOnEveryFrame) {
  Label(2, 2);
  SelectCell(2, 2);
  edit.SetMark(2, 2);
  input.down = {ScanCode::C};
  edit.Update(0.0f);
  ASSERT_EQ(edit.GetCellClipboard().size(), 1u);
  EXPECT_EQ(edit.GetCellClipboard()[0].UnitParameter, "2,2");
  Stack(2, 2)[0].UnitParameter = "changed";
  edit.Update(0.0f);
  EXPECT_EQ(edit.GetCellClipboard()[0].UnitParameter, "changed");

  SelectCell(5, 5);
  edit.SetMark(6, 5);
  input.down = {ScanCode::V};
  edit.Update(0.0f);
  EXPECT_EQ(LabelOf(5, 5), "changed");
  EXPECT_EQ(LabelOf(6, 5), "changed");
  Stack(6, 5).clear();
  edit.Update(0.0f);
  EXPECT_EQ(LabelOf(6, 5), "changed");
}

// A fill refused while V is held is said once, not on every frame; after an edit that is
// made, the next refusal is said again.
TEST_F(EditorKeysTest, AFillRefusedWhileVIsHeldIsSaidOnce) {
  Stack(2, 2).resize(Level::MaxStackTiles + 1);
  SelectCell(2, 2);
  Press(CGSEdit::ID_COPY_CELL);
  SelectCell(5, 5);
  edit.SetMark(6, 5);
  const std::string refusal = "Not filled: a copied cell holds 1025 tiles";
  TestSupport::LogCapture log;
  input.down = {ScanCode::V};
  for (int i = 0; i < 3; ++i) edit.Update(0.0f);
  EXPECT_TRUE(Stack(5, 5).empty());
  EXPECT_EQ(edit.GetStatus().compare(0, refusal.size(), refusal), 0) << edit.GetStatus();
  EXPECT_EQ(TestSupport::CountLines(log, refusal), 1);
  input.down.clear();
  edit.Update(0.0f);
  Press(CGSEdit::ID_ADD_LAYER);
  EXPECT_EQ(edit.GetStatus(), "");
  input.down = {ScanCode::V};
  edit.Update(0.0f);
  EXPECT_EQ(TestSupport::CountLines(log, refusal), 2);
  EXPECT_TRUE(Stack(6, 5).empty());
}
