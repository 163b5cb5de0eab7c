// The second half's classes as the registry makes them: keys and class names, and copies
// that own their inner parts (deleting the original leaves the copy whole).
#include <gtest/gtest.h>

#include <algorithm>

#include "gui/widgets/ComboBox.h"
#include "gui/widgets/Dialog.h"
#include "gui/widgets/ImageList.h"
#include "gui/widgets/ListBox.h"
#include "gui/widgets/ListControl.h"
#include "gui/widgets/ProgressBar.h"
#include "gui/widgets/PullIn.h"
#include "gui/widgets/TreeControl.h"
#include "testsupport/WidgetTestSupport.h"

namespace {

using namespace WidgetTest;

class ListClassesTest : public WidgetFixture {};

// Every component below c, c excluded.
void Collect(GUI::Component* c, std::vector<GUI::Component*>& out) {
  // Goes depth first: each child is added before its own children, and a component without
  // children ends the descent.
  for (GUI::Component* child : c->GetChildren()) {
    out.push_back(child);
    Collect(child, out);
  }
}

// Each key goes through one life cycle: create, clone, delete the original, then use the copy. A
// part shared by both would be gone by the time the copy scrolls or opens it.
TEST_F(ListClassesTest, RegisteredUnderTheirKeysAndCopiedWithOwnParts) {
  const char* const keys[] = {"Listbox", "ImageList", "Combobox", "ListControl",
                              "TreeControl", "Dialog", "GUI.ProgressBar", "PullIn"};
  for (const char* key : keys) {
    SCOPED_TRACE(key);
    auto* original = dynamic_cast<GUIComponent*>(Root()->Create(key));
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(original->GetName(), key);
    original->SetSize(120, 90);
    auto* copy = dynamic_cast<GUIComponent*>(original->Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetName(), key);
    std::vector<GUI::Component*> a, b;
    Collect(original, a);
    Collect(copy, b);
    EXPECT_EQ(a.size(), b.size());
    // Equal counts show that no part is missing, and this pointer check that none is shared. It
    // has to run before the original is deleted, since a holds plain pointers to its parts.
    for (GUI::Component* part : b) EXPECT_EQ(std::count(a.begin(), a.end(), part), 0);
    // Collect finds only what GetChildren reaches, so the drop-down list is compared through its
    // own member.
    if (auto* combo = dynamic_cast<GUIComboBox*>(copy)) {
      EXPECT_NE(combo->DropDownList, dynamic_cast<GUIComboBox*>(original)->DropDownList);
    }
    delete original;
    // The copy still works after the original went.
    Root()->Add(copy);
    copy->SetSize(200, 150);
    if (auto* list = dynamic_cast<AbstractListBox*>(copy)) {
      // Twenty cells of 40 pixels cannot fit: an image list 200 wide has at most five columns, so
      // at least four rows or 160 pixels against a height of 150. Selecting the last item must
      // therefore scroll.
      list->SetItemSize(40, 40);
      for (int i = 0; i < 20; ++i) list->AddItem("x", i);
      list->SetSelection(19);
      EXPECT_GT(list->GetTopIndex(), 0);
    }
    if (auto* combo = dynamic_cast<GUIComboBox*>(copy)) {
      combo->AddItem("a", 1);
      combo->OpenDropDown();
      EXPECT_TRUE(combo->IsDropDownOpen());
      combo->SetSelection(0);
      EXPECT_FALSE(combo->IsDropDownOpen());
    }
    if (auto* control = dynamic_cast<AbstractListCtrl*>(copy)) {
      control->AddColumn("c", -1, 0);
      for (int i = 0; i < 20; ++i) control->AddRow("x", i);
      control->SetSelection(19);
      EXPECT_GT(control->GetTopIndex(), 0);
    }
    if (auto* tree = dynamic_cast<AbstractTreeCtrl*>(copy)) {
      for (int i = 0; i < 20; ++i) tree->InsertRootItem("x", i);
      tree->SelectIndex(19);
      EXPECT_GT(tree->GetTopIndex(), 0);
    }
    Root()->DeleteAll(false);
  }
}

// After the check that no child is left there are no expectations: the test passes if the calls
// that would use the deleted parts simply return.
TEST_F(ListClassesTest, InnerPartsDeletedByOthersAreForgotten) {
  RecordingRenderer renderer;
  Root()->SetRenderer(&renderer);
  for (const char* key : {"Listbox", "ListControl", "TreeControl", "Combobox"}) {
    SCOPED_TRACE(key);
    auto* widget = Make<GUIComponent>(key, 100, 100, 200, 150);
    // Someone deletes every inner part (the list's own RemoveAll would keep them).
    const std::vector<GUI::Component*> parts = widget->GetChildren();
    // parts is a copy of the child list, so the loop does not walk a container that the deletions
    // change. DeletePending carries out what Delete asked for.
    for (GUI::Component* part : parts) widget->Delete(part);
    widget->DeletePending();
    ASSERT_TRUE(widget->GetChildren().empty());
    if (auto* list = dynamic_cast<AbstractListBox*>(widget)) {
      for (int i = 0; i < 40; ++i) list->AddItem("x", i);
      list->SetSelection(39);
      list->RemoveAll();
    } else if (auto* control = dynamic_cast<AbstractListCtrl*>(widget)) {
      // A column of 500 in a list 200 wide, with 40 rows, asks for scrolling in both directions
      // while both bars are gone.
      control->AddColumn("c", 500, 0);
      for (int i = 0; i < 40; ++i) control->AddRow("x", i);
      control->SetSelection(39);
    } else if (auto* tree = dynamic_cast<AbstractTreeCtrl*>(widget)) {
      for (int i = 0; i < 40; ++i) tree->InsertRootItem("x", i);
      tree->SelectIndex(39);
    } else if (auto* combo = dynamic_cast<GUIComboBox*>(widget)) {
      combo->AddItem("a", 1);
      combo->SetSelection(0);
      combo->Enable(true);
    }
    widget->SetSize(300, 200);
    // The mouse has to be over the widget before the wheel turns, or the wheel would not reach it.
    Mouse(150, 150);
    Wheel(150, 150, true);
    Root()->Display();
    Root()->DeleteAll(false);
  }
  Root()->SetRenderer(nullptr);
}

// The widget is still inside its own mouse handling when the handler asks for its deletion, so the
// rest of that handling and the second click must get by with a widget on its way out.
TEST_F(ListClassesTest, ListDeletedByTheHandlerOfItsOwnClick) {
  struct Case {
    const char* key;
    uint32_t event;
    int y;  // the middle of the first row
  };
  const Case cases[] = {{"Listbox", OET_SELECTION_CHANGED, 110},
                        {"ListControl", OET_SELECTION_CHANGED, 128},
                        {"TreeControl", OET_TREE_SELECTION_CHANGED, 108}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    auto* widget = Make<GUIComponent>(c.key, 100, 100, 200, 150);
    if (auto* control = dynamic_cast<AbstractListCtrl*>(widget)) {
      control->AddColumn("c", -1, 0);
      control->AddRow("row", 1);
      control->AddRow("row", 2);
    } else if (auto* list = dynamic_cast<AbstractListBox*>(widget)) {
      list->AddItem("item", 1);
    } else if (auto* tree = dynamic_cast<AbstractTreeCtrl*>(widget)) {
      tree->InsertRootItem("item", 1);
    }
    bool deleted = false;
    // The flag lets only the first matching event delete. The lambda refers to locals of this loop
    // pass, so the hook is cleared before they end.
    log.hook = [&](const GUI::OutputEvent& e) {
      if (e.Type == c.event && e.Sender == widget && !deleted) {
        deleted = true;
        Root()->Delete(widget);
      }
    };
    // Twice on the first row: the second press would be a double click, with more events
    // after the deleting one.
    Click(150, c.y);
    Click(150, c.y);
    log.hook = nullptr;
    EXPECT_TRUE(deleted);
    Root()->Update(0.02f);
    Root()->DeletePending();
    EXPECT_TRUE(Root()->GetChildren().empty());
    // Root is empty now; this click would use a pointer to the dead widget if one were still kept
    // from the earlier clicks.
    Click(150, c.y);
  }
}

}  // namespace
