// Keyboard focus: focus changes and their events, the tab order, hiding and visibility
// toggles that move the focus, and the refusals of Focus.
#include <gtest/gtest.h>

#include <map>

#include "gui/Component.h"
#include "testsupport/GUITestSupport.h"

using namespace GUITest;
using GUI::FromParam;

TEST(Focus, ChangeRaisesLostTwiceAndGainedOnce) {
  OutputLog rootLog("root");
  HandlerLog aLog("a");
  HandlerLog bLog("b");
  ComponentContainer root;
  root.AddListener(&rootLog);
  auto* a = new Probe(1);
  auto* b = new Probe(2);
  root.Add(a);
  root.Add(b);
  a->AddEventHandler(OET_FOCUS_LOST, &aLog, &HandlerLog::On);
  b->AddEventHandler(OET_FOCUS_GAINED, &bLog, &HandlerLog::On);

  a->Focus();
  EXPECT_EQ(root.GetFocus(), a);
  EXPECT_TRUE(a->GetFlags() & CFT_FOCUSED);
  EXPECT_EQ(a->CountOf(CET_FOCUS_GAINED), 1u);
  rootLog.events.clear();

  b->Focus();
  EXPECT_EQ(root.GetFocus(), b);
  EXPECT_FALSE(a->GetFlags() & CFT_FOCUSED);
  EXPECT_TRUE(b->GetFlags() & CFT_FOCUSED);
  EXPECT_EQ(a->CountOf(CET_FOCUS_LOST), 1u);
  // The losing component's handlers hear it twice: from its default reaction with 0, then
  // from the root's change with the new focus.
  ASSERT_EQ(aLog.CountOf(OET_FOCUS_LOST), 2u);
  EXPECT_EQ(aLog.events[0].Param1, 0);
  EXPECT_EQ(aLog.events[1].Param1, GUI::ToParam(b));
  ASSERT_EQ(bLog.CountOf(OET_FOCUS_GAINED), 1u);
  EXPECT_EQ(FromParam<Component>(bLog.events[0].Param1), a);
  // The root's listeners get the global pair once each, lost first.
  EXPECT_EQ(rootLog.Types(), (std::vector<uint32_t>{OET_FOCUS_LOST, OET_FOCUS_GAINED}));

  // Focusing the focus again changes nothing and raises nothing.
  rootLog.events.clear();
  b->Focus();
  root.SetFocus(b);
  EXPECT_TRUE(rootLog.events.empty());
  EXPECT_EQ(b->CountOf(CET_FOCUS_GAINED), 1u);

  root.SetFocus(nullptr);
  EXPECT_EQ(root.GetFocus(), nullptr);
  EXPECT_EQ(rootLog.Types(), (std::vector<uint32_t>{OET_FOCUS_LOST}));
  root.RemoveListener(&rootLog);
}

TEST(Focus, SetFocusOnAnInnerContainerWorksOnTheRoot) {
  ComponentContainer root;
  auto* panel = new Probe(1);
  auto* a = new Probe(2);
  root.Add(panel);
  panel->Add(a);
  panel->SetFocus(a);
  EXPECT_EQ(root.GetFocus(), a);
  EXPECT_EQ(panel->GetFocus(), a);
}

TEST(Focus, FocusIsRefused) {
  ComponentContainer root;
  auto* panel = new Probe(1);
  auto* disabled = new Probe(2);
  auto* underDisabled = new Probe(3);
  auto* deleted = new Probe(4);
  Probe detached(5);
  root.Add(panel);
  root.Add(disabled);
  disabled->Add(underDisabled);
  root.Add(deleted);
  disabled->Enable(false);
  root.Delete(deleted);
  for (Component* c : std::vector<Component*>{disabled, underDisabled, deleted, &detached}) {
    c->Focus();
    EXPECT_EQ(root.GetFocus(), nullptr) << c->GetID();
    EXPECT_EQ(detached.GetFocus(), nullptr);
  }
  panel->Focus();
  EXPECT_EQ(root.GetFocus(), panel);
}

namespace {

// A row of children under one parent, named by letter; flags per child.
struct Row {
  Probe parent{100};
  std::map<char, Probe*> kids;
  Row(const std::string& layout) {
    // Each child: a letter, then any of t (tab stop), d (disabled), h (hidden), x (deleted).
    Probe* current = nullptr;
    for (char ch : layout) {
      if (ch >= 'A' && ch <= 'Z') {
        current = new Probe(ch, 0, 0, 10, 10, std::string(1, ch));
        parent.Add(current);
        kids[ch] = current;
      } else if (ch == 't') {
        current->SetFlagBits(CFT_TAB_STOP);
      } else if (ch == 'd') {
        current->Enable(false);
      } else if (ch == 'h') {
        current->SetFlagBits(CFT_HIDDEN);
      } else if (ch == 'x') {
        parent.Delete(current);
      }
    }
  }
  std::string Next(char from, bool backwards) {
    Component* r = parent.NextTabStop(from ? kids[from] : nullptr, backwards);
    return r ? static_cast<Probe*>(r)->name : "-";
  }
};

}  // namespace

TEST(TabOrder, Table) {
  struct Case {
    const char* children;
    char from;
    bool backwards;
    const char* next;
  } cases[] = {
      // Disabled stops are skipped; the order wraps inside the parent.
      {"At Btd Ct", 'A', false, "C"},
      {"At Btd Ct", 'C', false, "A"},
      {"At Btd Ct", 'C', true, "A"},
      {"At Btd Ct", 'A', true, "C"},
      {"At Bt Ct", 'A', false, "B"},
      {"At Bt Ct", 'B', true, "A"},
      // Hidden and deleted children are skipped, also as the starting point.
      {"At Bth Ct", 'A', false, "C"},
      {"At Btx Ct", 'A', false, "C"},
      {"At Bth Ct", 'B', false, "C"},
      // Without any other usable tab stop, the argument comes back.
      {"At Btd", 'A', false, "A"},
      {"At", 'A', false, "A"},
      {"Atd Btd", 'A', false, "A"},
      // From a component that is no tab stop: it does not count as passed, so the walk
      // wraps to the first stop.
      {"At B Ct", 'B', false, "A"},
      // From nothing: the first usable stop.
      {"A Bt Ct", 0, false, "B"},
      {"A Bt Ct", 0, true, "C"},
  };
  for (const Case& c : cases) {
    Row row(c.children);
    EXPECT_EQ(row.Next(c.from, c.backwards), c.next)
        << c.children << " from " << (c.from ? c.from : '0') << (c.backwards ? " back" : "");
  }
  Probe empty(1);
  EXPECT_EQ(empty.NextTabStop(nullptr, false), nullptr);
}

TEST(TabOrder, NestedContainers) {
  // parent: [Panel{X(t)}, A(t), B(t)]: the panel is searched in place and wraps inside
  // itself, so Tab from A goes into the panel, to X.
  Probe parent(100);
  auto* panel = new Probe('P', 0, 0, 10, 10, "P");
  auto* x = new Probe('X', 0, 0, 10, 10, "X");
  auto* a = new Probe('A', 0, 0, 10, 10, "A");
  auto* b = new Probe('B', 0, 0, 10, 10, "B");
  parent.Add(panel);
  panel->Add(x);
  parent.Add(a);
  parent.Add(b);
  x->SetFlagBits(CFT_TAB_STOP);
  a->SetFlagBits(CFT_TAB_STOP);
  b->SetFlagBits(CFT_TAB_STOP);
  EXPECT_EQ(parent.NextTabStop(a, false), x);
  // From X the panel answers first: it wraps to X itself, the search ends there.
  EXPECT_EQ(parent.NextTabStop(x, false), x);
  // A panel without usable tab stops ends the search with the argument.
  x->Enable(false);
  EXPECT_EQ(parent.NextTabStop(a, false), a);
  // An empty panel is passed over.
  panel->Remove(x);
  delete x;
  EXPECT_EQ(parent.NextTabStop(a, false), b);
  // A disabled panel is not searched at all.
  auto* y = new Probe('Y', 0, 0, 10, 10, "Y");
  panel->Add(y);
  y->SetFlagBits(CFT_TAB_STOP);
  panel->Enable(false);
  EXPECT_EQ(parent.NextTabStop(a, false), b);
}

TEST(Focus, HideMovesTheFocusToTheNextTabStop) {
  ComponentContainer root;
  auto* a = new Probe(1);
  auto* b = new Probe(2);
  auto* panel = new Probe(3);
  auto* inside = new Probe(4);
  root.Add(a);
  root.Add(b);
  root.Add(panel);
  panel->Add(inside);
  a->SetFlagBits(CFT_TAB_STOP);
  b->SetFlagBits(CFT_TAB_STOP);
  panel->SetFlagBits(CFT_TAB_STOP);
  inside->SetFlagBits(CFT_TAB_STOP);

  a->Focus();
  a->Hide();
  EXPECT_TRUE(a->GetFlags() & CFT_HIDDEN);
  EXPECT_EQ(root.GetFocus(), b);
  // The focus inside a hidden panel moves on too.
  inside->Focus();
  panel->Hide();
  EXPECT_EQ(root.GetFocus(), b);
  // Hiding a component without the focus leaves the focus alone.
  a->ClearFlagBits(CFT_HIDDEN);
  a->Hide();
  EXPECT_EQ(root.GetFocus(), b);
  // With nothing else to go to, the focus stays on the hidden component.
  Probe lonely(9);
  auto* only = new Probe(10);
  root.Add(&lonely);
  lonely.Add(only);
  only->SetFlagBits(CFT_TAB_STOP);
  only->Focus();
  only->Hide();
  EXPECT_EQ(root.GetFocus(), only);
  root.Remove(&lonely);
}

TEST(Focus, ToggleChildVisibility) {
  ComponentContainer root;
  auto* a = new Probe(1);
  auto* b = new Probe(2);
  auto* c = new Probe(3);
  root.Add(a);
  root.Add(b);
  root.Add(c);
  a->SetFlagBits(CFT_TAB_STOP);
  b->SetFlagBits(CFT_TAB_STOP | CFT_HIDDEN);
  c->SetFlagBits(CFT_TAB_STOP);
  a->Focus();
  root.ToggleChildVisibility();
  EXPECT_TRUE(a->GetFlags() & CFT_HIDDEN);
  EXPECT_FALSE(b->GetFlags() & CFT_HIDDEN);
  EXPECT_TRUE(c->GetFlags() & CFT_HIDDEN);
  // The focus left the hidden a for the next usable stop that is not hidden.
  EXPECT_EQ(root.GetFocus(), b);
  root.ToggleChildVisibility();
  EXPECT_FALSE(a->GetFlags() & CFT_HIDDEN);
  EXPECT_TRUE(b->GetFlags() & CFT_HIDDEN);
  EXPECT_FALSE(c->GetFlags() & CFT_HIDDEN);
  EXPECT_EQ(root.GetFocus(), a);
}

TEST(Focus, ClickFocusesUnlessAChildIsHitOrTheFlagForbids) {
  ComponentContainer root;
  auto* panel = new Probe(1, 0, 0, 200, 200);
  auto* child = new Probe(2, 50, 50, 20, 20);
  auto* noFocus = new Probe(3, 100, 100, 20, 20);
  root.Add(panel);
  panel->Add(child);
  panel->Add(noFocus);
  noFocus->SetFlagBits(CFT_NO_FOCUS_ON_CLICK);
  // The press on the child's client area focuses the child; the panel sees the child
  // handled it.
  EXPECT_TRUE(root.ProcessEvent(Mouse(CET_LBUTTON_DOWN, 1 + 55, 1 + 55, 1)));
  EXPECT_EQ(root.GetFocus(), child);
  EXPECT_TRUE(root.ProcessEvent(Mouse(CET_LBUTTON_DOWN, 10, 10, 1)));
  EXPECT_EQ(root.GetFocus(), panel);
  root.ProcessEvent(Mouse(CET_LBUTTON_DOWN, 1 + 105, 1 + 105, 1));
  EXPECT_EQ(root.GetFocus(), panel);
  // The right button focuses too, but answers not handled.
  EXPECT_FALSE(root.ProcessEvent(Mouse(CET_RBUTTON_DOWN, 1 + 55, 1 + 55, 2)));
  EXPECT_EQ(root.GetFocus(), child);
}
