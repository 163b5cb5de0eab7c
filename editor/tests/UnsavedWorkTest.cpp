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
    GUI::Component* dialog = loader->CreateComponent("Editor");
    ASSERT_NE(dialog, nullptr);
    Root()->Add(dialog);
    e.SetupDialog(dialog);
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
