// Unsaved work: what leaves the level being edited warns first, and the next try goes on.
#include <gtest/gtest.h>

#include "EditorTestSupport.h"

// Esc: an open list or a focused box takes it first; with unsaved work the first Esc warns
// and the next one leaves; anything done in between asks for the warning again. Steps: a add
// a layer (an edit), s save, k another key, F the screenshot key (no work), o open a drop-down
// list, f the focus in the name box, E Esc. Outcome, one letter per Esc: d it did only that (closed the list, left the box),
// w it warned and stayed, l it left, saving nothing.
TEST_F(EditorKeysTest, EscWarnsOnceOfUnsavedWorkAndListsAndBoxesTakeItFirst) {
  CreateDirectoryA("data", nullptr);
  const struct {
    const char* Steps;
    const char* Outcome;
  } cases[] = {
      {"E", "l"},     {"aEE", "wl"},    {"aEkEE", "wwl"}, {"aEaEE", "wwl"}, {"asE", "l"},
      {"asaEE", "wl"}, {"aoEEE", "dwl"}, {"afEEE", "dwl"}, {"fEE", "dl"},   {"oEE", "dl"},
      {"aEFE", "wl"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Steps);
    DeleteFileA("data\\edesc.dat");
    CGSEdit e;
    GUI::Component* dialog = OpenDialog(e);
    ASSERT_NE(dialog, nullptr);
    e.SetScreen(&screen);
    dialog->FindChildByID(CGSEdit::ID_LEVEL_NAME)->SetCaption("edesc");
    dialog->FindChildByID(CGSEdit::ID_CURSOR_X)->SetCaption("2");
    dialog->FindChildByID(CGSEdit::ID_CURSOR_Y)->SetCaption("2");
    auto* presets = dynamic_cast<AbstractComboBox*>(dialog->FindChildByID(CGSEdit::ID_TILE_PRESET));
    GUI::Component* nameBox = dialog->FindChildByID(CGSEdit::ID_LEVEL_NAME);
    ASSERT_NE(presets, nullptr);
    const char* outcome = c.Outcome;
    for (const char* step = c.Steps; *step; ++step) {
      input.pressed.clear();
      switch (*step) {
        case 'a': dialog->FindChildByID(CGSEdit::ID_ADD_LAYER)->RaiseEvent(OET_CLICKED); break;
        case 's': dialog->FindChildByID(CGSEdit::ID_SAVE)->RaiseEvent(OET_CLICKED); break;
        case 'k': input.pressed = {17}; e.Update(0.0f); break;
        case 'F':
          input.pressed = {ScanCode::F3};
          e.Update(0.0f);
          EXPECT_EQ(e.GetStatus(), CGSEdit::kUnsavedWarning);
          break;
        case 'o': {
          // The mouse comes over the box (which arms it), then the list opens.
          GUI::ComponentEvent move(CET_MOUSE_MOVE);
          presets->ProcessEvent(move);
          presets->OpenDropDown();
          ASSERT_TRUE(presets->IsDropDownOpen());
          break;
        }
        case 'f':
          nameBox->Focus();
          ASSERT_EQ(Root()->GetFocus(), nameBox);
          break;
        case 'E': {
          input.pressed = {ScanCode::Escape};
          e.Update(0.0f);
          const char want = *outcome++;
          EXPECT_EQ(e.IsLeaving(), want == 'l') << "Esc " << (outcome - c.Outcome);
          if (want != 'l') {
            EXPECT_EQ(e.GetStatus() == CGSEdit::kUnsavedWarning, want == 'w') << e.GetStatus();
          }
          if (want == 'd') {
            EXPECT_FALSE(presets->IsDropDownOpen());
            EXPECT_NE(Root()->GetFocus(), nameBox);
          }
          break;
        }
      }
    }
    EXPECT_EQ(*outcome, '\0') << "an Esc of the outcome was not pressed";
    EXPECT_EQ(!FileBytes("data\\edesc.dat").empty(), std::string(c.Steps).find('s') != std::string::npos)
        << "only Save writes the file";
    input.pressed.clear();
    e.SetScreen(nullptr);
    presets->CloseDropDown();
    Root()->SetFocus(nullptr);
    Root()->Delete(dialog);
  }
  DeleteFileA("data\\edesc.dat");
}

// Load and closing the window replace or drop the level being edited: with unsaved work the
// first of them only warns (in the status line and the log) and changes nothing; the same
// action again goes on. An edit in between asks again; keys and clicks do not (the name is
// retyped, the button clicked again); a save leaves nothing to warn of. Each action has a
// warning of its own. Steps: a add a layer (an edit), s save, k a key, m a click on the
// dialog, L Load (of another level's file), C a close of the window, E Esc. Outcome, one
// letter per L, C or E: w it warned and kept the level, l it loaded (L) or left (E), q the
// window may close.
TEST_F(EditorKeysTest, LoadAndCloseWarnOnceOfUnsavedWorkAndTheNextOneGoesOn) {
  CreateDirectoryA("data", nullptr);
  Level other;
  other.Resize(4, 3);
  other.Title = "Other";
  WriteFileBytes("data\\edguardother.dat", other.ToBytes());
  const struct {
    const char* Steps;
    const char* Outcome;
  } cases[] = {
      {"L", "l"},         {"aLL", "wl"},     {"aLaLL", "wwl"},  {"aLkmL", "wl"},  {"aLsL", "wl"},
      {"aLLaL", "wlw"},   {"saL", "w"},      {"C", "q"},        {"aCC", "wq"},    {"aCaCC", "wwq"},
      {"aCkmC", "wq"},    {"asC", "q"},      {"aLLC", "wlq"},   {"aELL", "wwl"},  {"aLEE", "wwl"},
      {"aLCC", "wwq"},    {"aCEE", "wwl"},   {"aCLL", "wwl"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Steps);
    DeleteFileA("data\\edguard.dat");
    TestSupport::LogCapture log;
    CGSEdit e;
    GUI::Component* dialog = OpenDialog(e);
    ASSERT_NE(dialog, nullptr);
    e.SetScreen(&screen);
    dialog->FindChildByID(CGSEdit::ID_CURSOR_X)->SetCaption("2");
    dialog->FindChildByID(CGSEdit::ID_CURSOR_Y)->SetCaption("2");
    GUI::Component* name = dialog->FindChildByID(CGSEdit::ID_LEVEL_NAME);
    const char* outcome = c.Outcome;
    int warnings[3] = {};  // Load, close, Esc
    const char* const texts[3] = {CGSEdit::kUnsavedLoadWarning, CGSEdit::kUnsavedCloseWarning,
                                  CGSEdit::kUnsavedWarning};
    for (const char* step = c.Steps; *step; ++step) {
      input.pressed.clear();
      const std::vector<unsigned char> before = e.GetLevel().ToBytes();
      int action = -1;
      bool went = false;
      switch (*step) {
        case 'a':
          dialog->FindChildByID(CGSEdit::ID_ADD_LAYER)->RaiseEvent(OET_CLICKED);
          ASSERT_TRUE(e.HasUnsavedChanges());
          break;
        case 's':
          name->SetCaption("edguard");
          dialog->FindChildByID(CGSEdit::ID_SAVE)->RaiseEvent(OET_CLICKED);
          ASSERT_FALSE(e.HasUnsavedChanges());
          break;
        case 'k': input.pressed = {17}; e.Update(0.0f); break;
        case 'm':
          input.mouseX = 700;
          input.pressed = {ScanCode::MouseLeft};
          e.Update(0.0f);
          input.mouseX = 100;
          break;
        case 'L':
          action = 0;
          name->SetCaption("edguardother");
          dialog->FindChildByID(CGSEdit::ID_LOAD)->RaiseEvent(OET_CLICKED);
          went = e.GetLevel().Width == 4 && e.GetStatus().compare(0, 7, "Loaded ") == 0;
          break;
        case 'C':
          action = 1;
          went = e.OnCloseRequest();
          break;
        case 'E':
          action = 2;
          input.pressed = {ScanCode::Escape};
          e.Update(0.0f);
          went = e.IsLeaving();
          break;
      }
      if (action < 0) continue;
      const char want = *outcome++;
      SCOPED_TRACE(std::string("action ") + *step + " number " + std::to_string(outcome - c.Outcome));
      EXPECT_EQ(went, want != 'w') << e.GetStatus();
      if (want == 'w') {
        ++warnings[action];
        EXPECT_EQ(e.GetStatus(), texts[action]);
        EXPECT_EQ(e.GetLevel().ToBytes(), before) << "the level being edited is kept";
        EXPECT_TRUE(e.HasUnsavedChanges());
      }
    }
    EXPECT_EQ(*outcome, '\0') << "an action of the outcome was not taken";
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(TestSupport::CountLines(log, texts[i]), warnings[i]) << "the log has each warning given: " << texts[i];
    if (std::string(c.Outcome).find('w') == std::string::npos) {
      EXPECT_FALSE(log.Contains("Unsaved")) << "no warning without unsaved changes";
    }
    input.pressed.clear();
    e.SetScreen(nullptr);
    Root()->SetFocus(nullptr);
    Root()->Delete(dialog);
  }
  DeleteFileA("data\\edguard.dat");
  DeleteFileA("data\\edguardother.dat");
}

// A warned close leaves the work as it was, says so where the designer looks, and the close
// after it is logged as one without saving; without unsaved work a close says nothing of it.
TEST_F(EditorTest, AWarnedCloseKeepsTheWorkAndTheNextOneClosesWithoutSaving) {
  {
    TestSupport::LogCapture log;
    EXPECT_TRUE(edit.OnCloseRequest());
    EXPECT_TRUE(log.Contains("CGSEdit: the window closes"));
    EXPECT_FALSE(log.Contains("without saving"));
    EXPECT_EQ(edit.GetStatus(), "");
  }
  SelectCell(2, 2);
  Press(CGSEdit::ID_ADD_LAYER);
  Choose(60, "Brick.Wall");
  const std::vector<unsigned char> before = edit.GetLevel().ToBytes();
  TestSupport::LogCapture log;
  EXPECT_FALSE(edit.OnCloseRequest());
  EXPECT_EQ(edit.GetStatus(), "Unsaved changes: close again to quit without saving");
  EXPECT_TRUE(log.Contains("Unsaved changes: close again to quit without saving"));
  EXPECT_EQ(edit.GetLevel().ToBytes(), before);
  EXPECT_EQ(Rows(), (std::vector<intptr_t>{0}));
  EXPECT_FALSE(edit.IsLeaving());
  EXPECT_TRUE(edit.OnCloseRequest());
  EXPECT_TRUE(log.Contains("CGSEdit: the window closes without saving"));
}
