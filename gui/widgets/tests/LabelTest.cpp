// The label, the image and the tooltip: focus, double clicks, the image's section and
// size, the tooltip's delay, placement, lines and lifetime, and their drawing.
#include <gtest/gtest.h>

#include "gui/widgets/Button.h"
#include "gui/widgets/Hottip.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/WidgetClock.h"
#include "testsupport/LogCapture.h"
#include "testsupport/WidgetTestSupport.h"

namespace {

using namespace WidgetTest;

// The one clock of the label tests, in milliseconds. The widgets read it through FakeNow(), so
// time stands still between presses unless a test adds to it.
uint64_t g_Now = 1000;
uint64_t FakeNow() { return g_Now; }
// The double click limit is fixed at 500 ms, the number that the steps of 300, 500, 501 and 900 ms
// below are measured against.
uint32_t FakeDoubleClickTime() { return 500; }

class LabelTest : public WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    // Set back before the sources go in, because g_Now outlives a test and would otherwise start
    // at whatever the last one left.
    g_Now = 1000;
    WidgetClock::SetSources(&FakeNow, &FakeDoubleClickTime);
  }
  void TearDown() override {
    // The sources are global to the process, so they are taken out again here; otherwise the
    // widgets of later tests would go on reading this file's frozen clock.
    WidgetClock::SetSources(nullptr, nullptr);
    WidgetFixture::TearDown();
  }
  // Counts the double clicks since the last call, not since the start of the test: reading Seen()
  // uses its events up, which is why the counts below can fall from 1 back to 0.
  size_t DoubleClicks() {
    size_t n = 0;
    for (const tSeen& s : Seen()) n += s.Type == OET_DOUBLE_CLICKED;
    return n;
  }
};

TEST_F(LabelTest, LabelTakesNoFocus) {
  auto* button = Make<GUIButton>("Button", 0, 100, 50, 20, 2);
  auto* label = Make<GUILabel>("Label", 10, 10, 100, 20);
  EXPECT_EQ(label->GetName(), "Label");
  // The button gets the focus first, so that the click on the label has something to take away;
  // the button lies at y 100, well clear of the click at (20, 20).
  button->Focus();
  Click(20, 20);
  EXPECT_EQ(Root()->GetFocus(), button);
  EXPECT_FALSE(label->GetFlags() & CFT_TAB_STOP);
  Key(15);  // Tab
  // Only the label is ruled out as the place Tab goes to; where the focus ends up is left open.
  EXPECT_NE(Root()->GetFocus(), label);
}

TEST_F(LabelTest, DoubleClicksWithinTheSystemTime) {
  Make<GUILabel>("Label", 10, 10, 100, 20);
  Mouse(20, 20);
  // Drops the events raised so far, so that the first count covers the first click alone.
  Seen();
  Click(20, 20);
  EXPECT_EQ(DoubleClicks(), 0u) << "the first press never counts";
  g_Now += 300;
  Click(20, 20);
  EXPECT_EQ(DoubleClicks(), 1u);
  g_Now += 100;
  // This press comes at 1400, 100 ms after the one at 1300 that completed a double click. The
  // earlier count has been read already, so the 1 expected below is a fresh double click: a press
  // that ends one pair also begins the next. The two moves with the button held must add none.
  Mouse(20, 20, 1);  // held and moved: nothing more until released
  Mouse(22, 20, 1);
  Mouse(24, 20, 1);
  EXPECT_EQ(DoubleClicks(), 1u) << "the press right after a double click starts a new pair";
  // Released by hand, since the press above was made with Mouse() and not Click(); the next click
  // needs a button that is up. It comes at 2300, 900 ms after the last press.
  Mouse(24, 20, 0);
  g_Now += 900;
  Click(24, 20);
  EXPECT_EQ(DoubleClicks(), 0u) << "too slow";
  g_Now += 500;
  Click(24, 20);
  EXPECT_EQ(DoubleClicks(), 1u) << "exactly the system time still counts";
  // At 3800 this click is 1000 ms late and only begins a new pair; the next one, at 4301, misses
  // it by a millisecond. The count at the end covers both clicks.
  g_Now += 1000;
  Click(24, 20);
  g_Now += 501;
  Click(24, 20);
  EXPECT_EQ(DoubleClicks(), 0u) << "one millisecond more does not";
}

TEST_F(LabelTest, ImageTakesItsSectionsSizeAndReportsMissingOnes) {
  GUIRootTest::FakeAssetLoader loader;
  // Holds the texture for the whole test, because the four sections share the bare pointer.
  std::vector<std::unique_ptr<XTexture>> keep;
  XTexture* texture = GUIRootTest::MakeTexture(keep, 64, 64);
  loader.AddSection("Pic", texture, 0, 0, 30, 10);
  // The last argument is the number of quarter turns. With 1 or 3 the 30 x 10 section gives a
  // client area of 10 x 30.
  loader.AddSection("Turned", texture, 0, 0, 30, 10, 1);
  loader.AddSection("UpsideDown", texture, 0, 0, 30, 10, 2);
  loader.AddSection("TurnedBack", texture, 0, 0, 30, 10, 3);
  struct Case {
    const char* name;
    int clientW, clientH;
    bool logged;
  };
  // One and three quarter turns exchange width and height, a half turn keeps them.
  const Case cases[] = {{"Pic", 30, 10, false},        {"Turned", 10, 30, false}, {"UpsideDown", 30, 10, false},
                        {"TurnedBack", 10, 30, false}, {"Nothing", 0, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must be in place before the element is parsed, as that is when a missing section is
    // reported. A new capture for each case keeps one case's error out of the next.
    TestSupport::LogCapture capture;
    auto element = GUIRootTest::ParseXml(std::string("<Component Class=\"Image\" Image=\"") + c.name + "\"/>");
    auto* image = dynamic_cast<GUIImage*>(Root()->ComponentFromXML(element.get()));
    ASSERT_NE(image, nullptr);
    Root()->Add(image);
    const GUI::tRect& client = image->GetClientArea();
    EXPECT_EQ(client.right - client.left, c.clientW);
    EXPECT_EQ(client.bottom - client.top, c.clientH);
    EXPECT_EQ(capture.Contains(std::string("[Error]GUIImage::ParseXML Section (") + c.name + ") not found"), c.logged);

    // Lives for one case only, so the root has to let go of it before the end of the loop body. A
    // missing section must draw nothing, a found one exactly once.
    SectionRenderer renderer;
    Root()->SetRenderer(&renderer);
    Root()->Display();
    EXPECT_EQ(renderer.drawn.size(), c.logged ? 0u : 1u);
    Root()->SetRenderer(nullptr);
    Root()->Delete(image);
  }
}

// --- tooltip -----------------------------------------------------------------------------

class HottipTest : public WidgetFixture {
 protected:
  // Builds a tooltip in the order a test needs: text and target first, then into the tree, the
  // font last. With the font set its size is known at once, so tests can check it without a frame.
  // The target may be null, for a tooltip that is attached later.
  GUIHottip* Tip(GUI::Component* target, const std::string& text) {
    auto* tip = dynamic_cast<GUIHottip*>(dynamic_cast<GUI::Component*>(Root()->Create("Hottip")));
    tip->SetCaption(text);
    tip->AttachTooltip(target);
    Root()->Add(tip);
    tip->SetFont(&font);
    return tip;
  }
  // The length of a frame matters as well as the sum, since the tooltip adds up its hover time
  // update by update.
  void Frames(int n, float seconds) {
    for (int i = 0; i < n; ++i) Root()->Update(seconds);
  }
};

// The delay is 500 ms. Two stays of 400 ms with a leave between them do not add up to 800; only
// the 600 ms reached in the second stay show the tooltip. "Help" gives 36 x 20, so it lands at x
// 300 + (100 - 36) / 2 = 332 and y 300 - 20 - 2 = 278. Leaving hides it on the mouse move itself,
// without an update.
TEST_F(HottipTest, ShowsAfterTheDelayAboveTheTargetAndHidesOnLeave) {
  auto* target = Make<GUIButton>("Button", 300, 300, 100, 20);
  GUIHottip* tip = Tip(target, "Help");
  EXPECT_EQ(tip->GetWidth(), 4 * 8 + 4);
  EXPECT_EQ(tip->GetHeight(), 16 + 4);
  Mouse(310, 310);
  Frames(4, 0.1f);
  EXPECT_TRUE(tip->IsHidden());
  Mouse(500, 500);  // left after 400 ms
  Mouse(310, 310);
  Frames(4, 0.1f);
  EXPECT_TRUE(tip->IsHidden()) << "the count starts again";
  Frames(2, 0.1f);
  EXPECT_FALSE(tip->IsHidden());
  EXPECT_EQ(tip->GetX(), 300 + (100 - tip->GetWidth()) / 2);
  EXPECT_EQ(tip->GetY(), 300 - tip->GetHeight() - 2);
  Mouse(500, 500);
  EXPECT_TRUE(tip->IsHidden());
}

// 0.25 has an exact binary form, unlike 0.1, so two frames make exactly half a second and test the
// limit itself: reaching the delay is enough.
TEST_F(HottipTest, ShowsWhenTheHoverTimeReachesTheDelayExactly) {
  auto* target = Make<GUIButton>("Button", 300, 300, 100, 20);
  GUIHottip* tip = Tip(target, "Help");
  Mouse(310, 310);
  Frames(1, 0.25f);
  EXPECT_TRUE(tip->IsHidden()) << "250 ms";
  Frames(1, 0.25f);
  EXPECT_FALSE(tip->IsHidden()) << "500 ms";
}

TEST_F(HottipTest, ManyTinyFramesStillAddUp) {
  auto* target = Make<GUIButton>("Button", 300, 300, 100, 20);
  GUIHottip* tip = Tip(target, "Help");
  Mouse(310, 310);
  // 0.6 seconds in all, but only half a millisecond a frame: a count that cut each frame to whole
  // milliseconds would stay at 0 and never show the tooltip.
  Frames(1200, 0.0005f);  // 2000 frames a second
  EXPECT_FALSE(tip->IsHidden());
}

// The free position is x + (10 - 36) / 2 and y - 22, then kept on the screen. Target x 0 gives
// -13, moved to 10; 780 gives 767, moved to 754; y 5 gives -17, moved to 10; y 590 gives 568,
// moved to 560. So the margin is 10 pixels at the left, right and top, but 20 at the bottom. The
// last case needs no correction.
TEST_F(HottipTest, KeepsClearOfTheScreenEdges) {
  struct Case {
    int x, y;
    int expectedX, expectedY;
  };
  // Tip 36 x 20 over a target 10 wide, on an 800 x 600 root.
  const Case cases[] = {{0, 100, 10, 78}, {780, 100, 800 - 36 - 10, 78}, {300, 5, 287, 10}, {300, 590, 287, 560},
                        {300, 100, 287, 78}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    auto* target = Make<GUIButton>("Button", c.x, c.y, 10, 20);
    GUIHottip* tip = Tip(target, "Help");
    Mouse(c.x + 5, c.y + 5);
    Frames(6, 0.1f);
    ASSERT_FALSE(tip->IsHidden());
    EXPECT_EQ(tip->GetX(), c.expectedX);
    EXPECT_EQ(tip->GetY(), c.expectedY);
    // The mouse leaves the target before both go, and the pending deletions are carried out, so
    // nothing of this case lies under the mouse in the next.
    Mouse(799, 0);
    Root()->Delete(tip);
    Root()->Delete(target);
    Root()->DeletePending();
  }
}

TEST_F(HottipTest, LinesFromBothBreakForms) {
  auto* target = Make<GUIButton>("Button", 300, 300, 100, 20);
  // The first break is a backslash and an n, two characters as a document would hold them; the
  // second is a real newline. The widest of the three lines, "two three", has 9 characters, giving
  // 76 pixels, and the height is 2 + 3 * 18 = 56.
  GUIHottip* tip = Tip(target, "one\\ntwo three\nfour");
  EXPECT_EQ(tip->GetWidth(), 9 * 8 + 4);
  EXPECT_EQ(tip->GetHeight(), 2 + 3 * (16 + 2));
  // An empty caption has no lines at all: no width, and only the 2 pixels at the top remain of the
  // height.
  tip->SetCaption("");
  EXPECT_EQ(tip->GetWidth(), 0);
  EXPECT_EQ(tip->GetHeight(), 2);
  // Centred both ways, one line: the text's size and 2 pixels on each side.
  tip->SetTextAlignment(TXA_HCENTER | TXA_VCENTER);
  tip->SetCaption("one two");
  EXPECT_EQ(tip->GetWidth(), 7 * 8 + 4);
  EXPECT_EQ(tip->GetHeight(), 16 + 4);
}

TEST_F(HottipTest, AttachToFindsItsTargetOrNothing) {
  Make<GUIButton>("Button", 300, 300, 100, 20, 42);
  // An ID that exists, one that no component has, and one that is not a number. The last two must
  // still build a tooltip, just one without a target.
  for (const char* id : {"42", "43", "x"}) {
    SCOPED_TRACE(id);
    auto element = GUIRootTest::ParseXml(std::string("<Component Class=\"Hottip\" Caption=\"Tip\" AttachTo=\"") + id + "\"/>");
    auto* tip = dynamic_cast<GUIHottip*>(Root()->ComponentFromXML(element.get()));
    ASSERT_NE(tip, nullptr);
    Root()->Add(tip);
    const bool found = std::string(id) == "42";
    EXPECT_EQ(tip->GetTarget() != nullptr, found);
    Mouse(310, 310);
    Frames(10, 0.1f);
    EXPECT_EQ(tip->IsHidden(), !found);
    // Off the button again, so that the next case also begins with the mouse entering it.
    Mouse(799, 0);
    Root()->Delete(tip);
  }
}

TEST_F(HottipTest, ADocumentsTooltipFindsItsSiblingAndShowsAtTheTop) {
  auto element = GUIRootTest::ParseXml(
      "<Component Class=\"GUI.Component\" X=\"0\" Y=\"0\" W=\"400\" H=\"300\">"
      "<Component Class=\"Button\" ID=\"1\" X=\"100\" Y=\"100\" W=\"80\" H=\"20\"/>"
      "<Component Class=\"Hottip\" Caption=\"Tip\" AttachTo=\"1\"/></Component>");
  GUI::Component* tree = Root()->ComponentFromXML(element.get());
  ASSERT_NE(tree, nullptr);
  Root()->Add(tree);
  ASSERT_EQ(tree->GetChildren().size(), 2u);
  // Kept as a pointer now, because showing the tooltip moves it out of the tree to the root and
  // this index no longer holds it afterwards. Its target stays behind as child 0.
  auto* tip = dynamic_cast<GUIHottip*>(tree->GetChildren()[1]);
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->GetTarget(), tree->GetChildren()[0]);
  tip->SetFont(&font);
  Mouse(110, 110);
  Frames(6, 0.1f);
  EXPECT_FALSE(tip->IsHidden());
  EXPECT_EQ(tip->GetParent(), Root()) << "shown at the top level";
  EXPECT_EQ(tip->GetTarget(), tree->GetChildren()[0]);
}

TEST_F(HottipTest, TargetThatGoesLeavesNoDanglingPointer) {
  // Deleted through the tree (closing) and destroyed outright.
  for (bool direct : {false, true}) {
    SCOPED_TRACE(direct ? "destroyed" : "deleted");
    auto* target = Make<GUIButton>("Button", 300, 300, 100, 20);
    GUIHottip* tip = Tip(target, "Help");
    Mouse(310, 310);
    Frames(6, 0.1f);
    ASSERT_FALSE(tip->IsHidden());
    // Either way the target goes while the tooltip is on show. In the direct case it is taken out
    // of the root first and then deleted by the test itself.
    if (direct) {
      Root()->Remove(target);
      delete target;
    } else {
      Root()->RemoveComponent(target);
      Root()->DeletePending();
    }
    EXPECT_EQ(tip->GetTarget(), nullptr);
    // Updates and mouse moves after the target's end would reach freed memory if the tooltip still
    // held it. The tooltip itself must survive: it is not marked for deletion along with its
    // target.
    Frames(3, 0.1f);
    Mouse(320, 320);
    EXPECT_FALSE(tip->IsPending());
    Root()->Delete(tip);
    Root()->DeletePending();
  }
}

// The opposite order to the test above. The pending deletion has to be carried out before the
// mouse moves, so that the tooltip is really gone when the target raises its events.
TEST_F(HottipTest, TooltipDeletedBeforeItsTarget) {
  auto* target = Make<GUIButton>("Button", 300, 300, 100, 20);
  GUIHottip* tip = Tip(target, "Help");
  Root()->Delete(tip);
  Root()->DeletePending();
  Mouse(310, 310);  // the target raises to its listeners: the tooltip is no longer one
  Mouse(500, 500);
  Root()->Delete(target);
}

TEST_F(HottipTest, DrawsAFramedBoxWithCentredLines) {
  RecordingRenderer renderer;
  Root()->SetRenderer(&renderer);
  auto* target = Make<GUIButton>("Button", 300, 300, 100, 20);
  GUIHottip* tip = Tip(target, "ab\\nlonger");
  Mouse(310, 310);
  Frames(6, 0.1f);
  // Drops what was recorded so far, so that the counts below are those of a single frame.
  renderer.Clear();
  Root()->Display();
  GUI::tRect r;
  tip->GetScreenRect(r);
  EXPECT_EQ(GUIRootTest::CountCalls(renderer, "RenderQuad2d", {r.left, r.top, r.right - r.left, r.bottom - r.top,
                                                                0xC0FFFFFFu}),
            1u);
  EXPECT_EQ(GUIRootTest::CountCalls(renderer, "RenderQuad2d", {r.left, r.top, r.right - r.left, 1, 0xFF000000u}), 1u);
  std::vector<std::pair<std::string, int64_t>> lines;
  for (const auto& c : renderer.CallsOf("RenderText"))
    if (!c.Text.empty()) lines.push_back({c.Text, c.Ints[0] - r.left});
  // "longer" is 6 * 8 = 48 pixels wide and makes the box 52, so it starts at 2; "ab" is 16 wide
  // and starts at 18. Both are measured from the box's left edge.
  EXPECT_EQ(lines, (std::vector<std::pair<std::string, int64_t>>{{"ab", (52 - 16) / 2}, {"longer", 2}}));
  Root()->SetRenderer(nullptr);
}

// A tooltip places itself whenever its target moves; one that described itself did so until
// the stack was gone. The IDs may meet only once clamped to 32 bits.
TEST_F(HottipTest, ATooltipAttachedToItselfAttachesToNothing) {
  // The large IDs differ as text: 2147483648 is one more than a signed 32-bit number holds and is
  // clamped to 2147483647, which makes the two equal. Comparing the attributes as written would
  // miss this.
  struct Case {
    const char* what;
    const char* xml;
    bool top;  // the tooltip is the document itself
  } cases[] = {
      {"inside a tree",
       "<Component Class=\"GUI.Component\" X=\"0\" Y=\"0\" W=\"400\" H=\"300\">"
       "<Component Class=\"Hottip\" ID=\"10\" AttachTo=\"10\" Caption=\"tip\"/></Component>",
       false},
      {"at the top level", "<Component Class=\"Hottip\" ID=\"10\" AttachTo=\"10\" Caption=\"tip\"/>", true},
      {"ID clamped to AttachTo",
       "<Component Class=\"GUI.Component\" W=\"400\" H=\"300\">"
       "<Component Class=\"Hottip\" ID=\"2147483648\" AttachTo=\"2147483647\" Caption=\"tip\"/></Component>",
       false},
      {"AttachTo clamped to ID",
       "<Component Class=\"GUI.Component\" W=\"400\" H=\"300\">"
       "<Component Class=\"Hottip\" ID=\"2147483647\" AttachTo=\"2147483648\" Caption=\"tip\"/></Component>",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestSupport::LogCapture log;
    auto element = GUIRootTest::ParseXml(c.xml);
    GUI::Component* tree = Root()->ComponentFromXML(element.get());
    ASSERT_NE(tree, nullptr);
    Root()->Add(tree);
    auto* tip = dynamic_cast<GUIHottip*>(c.top ? tree : tree->GetChildren().at(0));
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->GetAttachToID(), tip->GetID());
    EXPECT_EQ(tip->GetTarget(), nullptr);
    EXPECT_TRUE(log.Contains("leads back to the tooltip"));
    // Moved, re-added, hovered: still nothing to follow, nothing shown.
    tip->SetFont(&font);
    tip->SetPosition(50, 60);
    // Adding the tree again makes the tooltip look for its target once more, so the refusal has to
    // hold a second time.
    Root()->Remove(tree);
    Root()->Add(tree);
    EXPECT_EQ(tip->GetTarget(), nullptr);
    Mouse(55, 65);
    Frames(10, 0.1f);
    EXPECT_TRUE(tip->IsHidden());
    Root()->Delete(tree);
    Root()->DeletePending();
  }
}

// A tooltip attached to a tooltip that is attached back: each placed the other for ever.
// The attach that closes the ring is refused; the others, and later attaches, hold.
TEST_F(HottipTest, AChainOfTooltipsThatComesBackIsRefused) {
  auto* button = Make<GUIButton>("Button", 300, 300, 100, 20);
  // Tooltips without a target, so that each link of a chain is made by an explicit AttachTooltip()
  // call.
  auto tipOf = [&](const std::string& caption) { return Tip(nullptr, caption); };

  TestSupport::LogCapture log;
  GUIHottip* a = tipOf("a");
  GUIHottip* b = tipOf("b");
  a->AttachTooltip(b);
  EXPECT_EQ(a->GetTarget(), b);
  EXPECT_FALSE(log.Contains("leads back"));
  // Refusing leaves b without a target and does not touch a, whose link was there first. One line
  // is logged for each refused attach.
  b->AttachTooltip(a);
  EXPECT_EQ(b->GetTarget(), nullptr);
  EXPECT_EQ(a->GetTarget(), b);
  EXPECT_EQ(TestSupport::CountLines(log, "leads back to the tooltip"), 1);
  // Moving both ends would not return if the ring had closed, as each move places the tooltips
  // that describe the one moved.
  a->SetPosition(20, 20);
  b->SetPosition(40, 40);

  // Three long: c -> d -> e, then e -> c.
  GUIHottip* c = tipOf("c");
  GUIHottip* d = tipOf("d");
  GUIHottip* e = tipOf("e");
  c->AttachTooltip(d);
  d->AttachTooltip(e);
  // Here the target c does not point at e directly: the way back is found only by following c to d
  // to e. The two links made before stay.
  e->AttachTooltip(c);
  EXPECT_EQ(c->GetTarget(), d);
  EXPECT_EQ(d->GetTarget(), e);
  EXPECT_EQ(e->GetTarget(), nullptr);
  EXPECT_EQ(TestSupport::CountLines(log, "leads back to the tooltip"), 2);
  e->SetPosition(70, 70);

  // A tooltip over a tooltip over a button is no ring; and the refused one may still take
  // the button, and shows over it.
  e->AttachTooltip(button);
  EXPECT_EQ(e->GetTarget(), button);
  EXPECT_EQ(TestSupport::CountLines(log, "leads back to the tooltip"), 2);
  Mouse(310, 310);
  Frames(6, 0.1f);
  EXPECT_FALSE(e->IsHidden());
  EXPECT_EQ(e->GetY(), 300 - e->GetHeight() - 2);
  Mouse(799, 0);
}

// The same ring from documents: the second tooltip finds the first, and the first, put
// back into the tree, would find the second.
TEST_F(HottipTest, ARingOfDocumentTooltipsIsRefusedWhenItCloses) {
  TestSupport::LogCapture log;
  auto first = GUIRootTest::ParseXml("<Component Class=\"Hottip\" ID=\"21\" AttachTo=\"22\" Caption=\"a\"/>");
  auto second = GUIRootTest::ParseXml("<Component Class=\"Hottip\" ID=\"22\" AttachTo=\"21\" Caption=\"b\"/>");
  auto* a = dynamic_cast<GUIHottip*>(Root()->ComponentFromXML(first.get()));
  auto* b = dynamic_cast<GUIHottip*>(Root()->ComponentFromXML(second.get()));
  ASSERT_TRUE(a && b);
  // When a is added, b is not in the tree yet, so a finds no 22 and stays without a target; b then
  // finds a.
  Root()->Add(a);
  Root()->Add(b);
  EXPECT_EQ(a->GetTarget(), nullptr);
  EXPECT_EQ(b->GetTarget(), a);
  // Taken out but not destroyed, so b keeps its target. Adding a again repeats its search, which
  // now finds b, and b already leads to a.
  Root()->Remove(a);
  Root()->Add(a);
  EXPECT_EQ(a->GetTarget(), nullptr);
  EXPECT_EQ(b->GetTarget(), a);
  EXPECT_TRUE(log.Contains("Hottip 21: its target 22 leads back to the tooltip"));
  a->SetPosition(30, 30);
  b->SetPosition(60, 60);
}

}  // namespace
