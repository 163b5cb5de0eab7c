// The combo box: opening over everything by button and field, choosing by mouse, the
// selection events from code and from the list, the wheel, closing on focus loss and
// hiding, and deletion while the list is open (also from inside its own event).
#include <gtest/gtest.h>

#include <algorithm>

#include "gui/widgets/Button.h"
#include "gui/widgets/ComboBox.h"
#include "gui/widgets/Dialog.h"
#include "gui/widgets/Edit.h"
#include "testsupport/WidgetTestSupport.h"

namespace {

using namespace WidgetTest;

class ComboBoxTest : public WidgetFixture {
 protected:
  GUIComboBox* MakeCombo(int items, int x = 100, int y = 100, GUI::Component* parent = nullptr) {
    auto* combo = dynamic_cast<GUIComboBox*>(Root()->Create("Combobox"));
    EXPECT_NE(combo, nullptr);
    combo->SetID(5);
    if (parent)
      parent->Add(combo);
    else
      Root()->Add(combo);
    combo->SetPosition(x, y);
    combo->SetSize(200, 20);
    for (int i = 0; i < items; ++i) combo->AddItem("Face" + std::to_string(i), 500 + i);
    return combo;
  }
  bool InRoot(GUI::Component* c) {
    const auto& top = Root()->GetChildren();
    return std::find(top.begin(), top.end(), c) != top.end();
  }
  std::vector<tSeen> ComboEvents() {
    std::vector<tSeen> out;
    for (const tSeen& s : Seen())
      if (s.Type == OET_COMBO_SELECTION_CHANGED) out.push_back(s);
    return out;
  }
  // Data of the last combo event.
  intptr_t LastComboData() {
    for (size_t i = log.events.size(); i-- > 0;)
      if (log.events[i].Type == OET_COMBO_SELECTION_CHANGED) return log.events[i].Param2;
    return -12345;
  }
};

TEST_F(ComboBoxTest, PartsAndClassKeys) {
  GUIComboBox* combo = MakeCombo(2);
  EXPECT_EQ(combo->GetName(), "Combobox");
  ASSERT_NE(combo->GetEditField(), nullptr);
  ASSERT_NE(combo->GetDropButton(), nullptr);
  ASSERT_NE(combo->DropDownList, nullptr);
  EXPECT_EQ(combo->GetDropButton()->GetCaption(), "V");
  EXPECT_EQ(combo->DropDownList->GetCaption(), "ComboLBox");
  EXPECT_TRUE(combo->GetEditField()->GetStyle() & EDIT_STYLE_READONLY);
  EXPECT_TRUE(combo->GetEditField()->GetFlags() & CFT_DISABLED);
  EXPECT_EQ(combo->GetDropButton()->GetX(), 180);
  EXPECT_EQ(combo->GetEditField()->GetWidth(), 180);
  EXPECT_FALSE(InRoot(combo->DropDownList));
  EXPECT_EQ(combo->DropDownList->FindItem("Face1"), 1);
}

TEST_F(ComboBoxTest, ButtonOpensListOverEverythingAndAChoiceClosesIt) {
  GUIComboBox* combo = MakeCombo(5);
  GUIListBox* list = combo->DropDownList;
  Click(290, 110);  // the "V" button
  ASSERT_TRUE(combo->IsDropDownOpen());
  EXPECT_TRUE(InRoot(list));
  EXPECT_EQ(list->GetOwner(), combo);
  EXPECT_EQ(Root()->GetFocus(), list);
  EXPECT_EQ(list->GetX(), 100);
  EXPECT_EQ(list->GetY(), 120);
  EXPECT_EQ(list->GetHeight(), 5 * 20 + 2);  // five rows of 20 in a thin frame
  Seen();

  Click(150, 120 + 1 + 2 * 20 + 10);  // row 2
  EXPECT_FALSE(combo->IsDropDownOpen());
  EXPECT_FALSE(InRoot(list));
  EXPECT_EQ(combo->GetEditField()->GetCaption(), "Face2");
  EXPECT_EQ(combo->GetSelectedText(), "Face2");
  EXPECT_EQ(LastComboData(), 502);
  EXPECT_EQ(ComboEvents(), (std::vector<tSeen>{{OET_COMBO_SELECTION_CHANGED, 5, 2}}));
  EXPECT_EQ(Root()->GetFocus(), combo);

  // The button-up of the choice, and a click on the field before the mouse moved with the
  // button up, do not open the list again.
  EXPECT_FALSE(combo->IsDropDownArmed());
  Mouse(150, 110, 1);
  Mouse(150, 110, 0);
  EXPECT_FALSE(combo->IsDropDownOpen());
  Click(150, 110);  // a move without the button arms it; the field opens it
  EXPECT_TRUE(combo->IsDropDownOpen());
}

TEST_F(ComboBoxTest, ListNearTheBottomIsCutToWholeRows) {
  GUIComboBox* combo = MakeCombo(50, 100, 495);
  combo->OpenDropDown();
  ASSERT_TRUE(combo->IsDropDownOpen());
  // Below the field (515) 85 pixels remain: four whole rows.
  EXPECT_EQ(combo->DropDownList->GetY(), 515);
  EXPECT_EQ(combo->DropDownList->GetClientArea().bottom - combo->DropDownList->GetClientArea().top, 80);
  GUIComboBox* low = MakeCombo(3, 400, 590);
  low->OpenDropDown();  // no room at all: an empty list, never a negative height
  EXPECT_GE(low->DropDownList->GetHeight(), 0);
}

// Scrolled to its end, the open list shows an empty row below the last item (the rows run
// one past the items); a click there, or beside it, is no choice and keeps the face.
TEST_F(ComboBoxTest, ClickOnTheEmptyPartOfTheOpenListKeepsTheChoice) {
  GUIComboBox* combo = MakeCombo(50, 100, 495);
  combo->SetSelection(3);
  Mouse(150, 505);  // over the field with the button up: armed again
  combo->OpenDropDown();
  ASSERT_TRUE(combo->IsDropDownOpen());
  GUIListBox* list = combo->DropDownList;
  Mouse(150, 530);
  for (int i = 0; i < 20; ++i) Wheel(150, 530, true);
  ASSERT_EQ(list->GetScrollBar()->GetPosition(), 47) << "50 items and the row past them, 4 shown";
  Seen();
  const int emptyRowY = 515 + 1 + 3 * 20 + 10;
  GUI::tRect last;
  ASSERT_TRUE(list->GetItemRect(49, last));
  ASSERT_LT(last.bottom + 515 + 1, emptyRowY) << "the last item is not above the empty row";
  Click(150, emptyRowY);
  EXPECT_EQ(combo->GetSelection(), 3);
  EXPECT_EQ(combo->GetEditField()->GetCaption(), "Face3");
  EXPECT_EQ(ComboEvents(), (std::vector<tSeen>{}));
  // A real item still chooses.
  Click(150, 515 + 1 + last.top + 10);
  EXPECT_EQ(combo->GetSelection(), 49);
  EXPECT_EQ(ComboEvents(), (std::vector<tSeen>{{OET_COMBO_SELECTION_CHANGED, 5, 49}}));
}

TEST_F(ComboBoxTest, SelectionFromCodeRaisesItsEventAsTheEditorExpects) {
  GUIComboBox* combo = MakeCombo(3);
  Seen();
  combo->SetSelection(1);  // changes the list's selection: through the list, then itself
  EXPECT_EQ(ComboEvents(), (std::vector<tSeen>{{OET_COMBO_SELECTION_CHANGED, 5, 1}, {OET_COMBO_SELECTION_CHANGED, 5, 1}}));
  combo->SetSelection(1);  // already selected: once
  EXPECT_EQ(LastComboData(), 501);
  EXPECT_EQ(ComboEvents(), (std::vector<tSeen>{{OET_COMBO_SELECTION_CHANGED, 5, 1}}));
  EXPECT_EQ(combo->GetEditField()->GetCaption(), "Face1");
  combo->SetSelection(-1);
  EXPECT_EQ(combo->GetEditField()->GetCaption(), "");
  const std::vector<tSeen> cleared = ComboEvents();
  ASSERT_FALSE(cleared.empty());
  EXPECT_EQ(cleared.back(), (tSeen{OET_COMBO_SELECTION_CHANGED, 5, -1}));
  combo->SetSelection(99);  // past the end keeps the selection as it is
  EXPECT_EQ(combo->GetSelection(), -1);

  combo->SetSelection(2);
  Seen();
  combo->ResetContent();
  EXPECT_TRUE(Seen().empty());
  EXPECT_EQ(combo->DropDownList->GetItemCount(), 0);
  EXPECT_EQ(combo->GetEditField()->GetCaption(), "");
}

TEST_F(ComboBoxTest, WheelOverClosedComboSteps) {
  struct Case {
    int start;
    bool down;
    int expected;
  };
  const Case cases[] = {{-1, true, -1}, {-1, false, -1}, {0, false, 0}, {0, true, 1}, {2, true, 2}, {2, false, 1}};
  GUIComboBox* combo = MakeCombo(3);
  Mouse(150, 110);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << (c.down ? " down" : " up"));
    combo->SetSelection(c.start);
    Wheel(150, 110, c.down);
    EXPECT_EQ(combo->GetSelection(), c.expected);
  }
}

TEST_F(ComboBoxTest, FocusTakenElsewhereOrHiddenDialogCloses) {
  auto* dialog = Make<GUIDialog>("Dialog", 50, 50, 400, 300);
  GUIComboBox* combo = MakeCombo(4, 10, 10, dialog);
  auto* other = Make<GUIButton>("Button", 600, 500, 60, 20);
  combo->OpenDropDown();
  ASSERT_TRUE(combo->IsDropDownOpen());
  combo->DropDownList->Focus();  // related: stays open
  EXPECT_TRUE(combo->IsDropDownOpen());
  other->Focus();
  EXPECT_FALSE(combo->IsDropDownOpen());
  EXPECT_EQ(Root()->GetFocus(), other);  // the focus stays where it went
  EXPECT_FALSE(InRoot(combo->DropDownList));

  Mouse(100, 70);  // over the combo box with the button up: armed again
  combo->OpenDropDown();
  ASSERT_TRUE(combo->IsDropDownOpen());
  dialog->ModifyFlags(CFT_HIDDEN, 0);  // hidden without moving the focus
  EXPECT_TRUE(combo->IsDropDownOpen());
  Root()->Update(0.02f);
  EXPECT_FALSE(combo->IsDropDownOpen());
  EXPECT_FALSE(InRoot(combo->DropDownList));
}

TEST_F(ComboBoxTest, DeletedWhileOpenLeavesNoListBehind) {
  enum Way { kDeleteCombo, kDeleteDialog, kDeleteEverything, kDestroyDirectly, kRemoveCombo };
  for (Way way : {kDeleteCombo, kDeleteDialog, kDeleteEverything, kDestroyDirectly, kRemoveCombo}) {
    SCOPED_TRACE(way);
    auto* dialog = Make<GUIDialog>("Dialog", 50, 50, 400, 300);
    GUIComboBox* combo = MakeCombo(4, 10, 10, dialog);
    combo->OpenDropDown();
    GUIListBox* list = combo->DropDownList;
    ASSERT_TRUE(InRoot(list));
    switch (way) {
      case kDeleteCombo: dialog->Delete(combo); break;
      case kDeleteDialog: Root()->Delete(dialog); break;
      case kDeleteEverything: Root()->DeleteAll(false); break;
      case kDestroyDirectly: delete combo; break;
      case kRemoveCombo:
        // Taken out of its dialog (no event), then destroyed by whoever took it.
        dialog->Remove(combo);
        delete combo;
        break;
    }
    Root()->Update(0.02f);
    Root()->DeletePending();
    for (GUI::Component* c : Root()->GetChildren()) {
      EXPECT_NE(c, static_cast<GUI::Component*>(list));
      EXPECT_NE(c->GetOwner(), static_cast<GUI::Component*>(combo));
    }
    // Input over the list's old place reaches nothing that is gone.
    Click(100, 90);
    Root()->DeleteAll(false);
  }
}

TEST_F(ComboBoxTest, RemovedFromTheRootWhileOpenClosesItsList) {
  GUIComboBox* combo = MakeCombo(3);
  combo->OpenDropDown();
  ASSERT_TRUE(InRoot(combo->DropDownList));
  Root()->Remove(combo);
  EXPECT_FALSE(combo->IsDropDownOpen());
  EXPECT_FALSE(InRoot(combo->DropDownList));
  delete combo;
  EXPECT_TRUE(Root()->GetChildren().empty());
}

TEST_F(ComboBoxTest, DeletedFromItsOwnSelectionEvent) {
  auto* dialog = Make<GUIDialog>("Dialog", 50, 50, 400, 300);
  GUIComboBox* combo = MakeCombo(4, 10, 10, dialog);
  log.hook = [&](const GUI::OutputEvent& e) {
    if (e.Type == OET_COMBO_SELECTION_CHANGED && e.Sender == combo) {
      log.hook = nullptr;
      Root()->Delete(dialog);
    }
  };
  Click(10 + 50 + 2 + 190, 10 + 50 + 2 + 10);  // the button, inside the dialog's client area
  ASSERT_TRUE(combo->IsDropDownOpen());
  Click(100, 50 + 2 + 10 + 20 + 1 + 10);  // row 0 of the list
  Root()->Update(0.02f);
  Root()->DeletePending();
  EXPECT_TRUE(Root()->GetChildren().empty());
  Click(100, 100);
}

}  // namespace
