// The push button, the check box and the radio button: their events from mouse and keys,
// the radio group, the flat style, the capture and their drawing.
#include <gtest/gtest.h>

#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "testsupport/WidgetTestSupport.h"

namespace {

using namespace WidgetTest;

// Drives the button widgets with synthetic mouse and key records sent through the fixture's root,
// then compares the events that came out with the expected lists. Seen() hands over what was
// gathered since its last call, so tests call it once after setup to drop earlier events and again
// after each step to see only that step's. Drawing tests give the root a local recording renderer,
// read back its calls, and set the renderer to null before the local goes out of scope. Exact list
// comparisons also catch surplus events or draw calls.
class ButtonTest : public WidgetFixture {};

// The fields are event type, sender ID and data. The ID is 1 for a widget made without one; the
// data is 0 until SetUserData() is called, and a check box puts its new state there in the click
// event.
const tSeen kPushed{OET_PUSHED, 1, 0};
const tSeen kReleased{OET_RELEASED, 1, 0};
const tSeen kClicked{OET_CLICKED, 1, 0};

TEST_F(ButtonTest, MouseSequences) {
  struct Case {
    const char* name;
    // Buttons is the state held at that position, 1 for down and 0 for up, so a press or release
    // exists only as the change between two records.
    std::vector<std::pair<GUI::tPoint, int>> moves;  // (position, buttons) records
    std::vector<tSeen> expected;
  };
  // The button covers x 10 to 70 and y 10 to 40, so (300, 300) is outside. Leaving while held
  // gives a release and coming back a second push, because the press began on the button. In the
  // last case it began outside, so moving in and letting go gives no event at all.
  const Case cases[] = {
      {"click", {{{20, 20}, 0}, {{20, 20}, 1}, {{20, 20}, 0}}, {kPushed, kClicked}},
      {"dragged out and released outside",
       {{{20, 20}, 0}, {{20, 20}, 1}, {{300, 300}, 1}, {{300, 300}, 0}},
       {kPushed, kReleased}},
      {"dragged out and back in",
       {{{20, 20}, 0}, {{20, 20}, 1}, {{300, 300}, 1}, {{25, 25}, 1}, {{25, 25}, 0}},
       {kPushed, kReleased, kPushed, kClicked}},
      {"pressed elsewhere, released on it", {{{300, 300}, 1}, {{20, 20}, 1}, {{20, 20}, 0}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* button = Make<GUIButton>("Button", 10, 10, 60, 30);
    Seen();
    for (const auto& m : c.moves) Mouse(m.first.x, m.first.y, m.second);
    EXPECT_EQ(Seen(), c.expected);
    EXPECT_FALSE(button->IsPushed());
    EXPECT_FALSE(button->GetStyle() & BUTTON_STYLE_TRACKING);
    EXPECT_EQ(Root()->GetCapture(), nullptr);
    Root()->Delete(button);
    // Takes the pointer off the spot with no button held, since the next case makes its button in
    // the same place.
    Mouse(500, 500, 0);
  }
}

// Keys 28 and 156 click at once on key down, and letting 28 go adds nothing. Key 57 acts like the
// mouse: pushed on key down, clicked on key up. The user data 77 travels with each of these
// events.
TEST_F(ButtonTest, KeysOnTheFocusedButton) {
  auto* button = Make<GUIButton>("Button", 10, 10, 60, 30);
  button->SetUserData(77);
  button->Focus();
  Seen();
  KeyDown(28);
  KeyUp(28);
  EXPECT_EQ(Seen(), (std::vector<tSeen>{{OET_CLICKED, 1, 77}}));
  KeyDown(156);
  EXPECT_EQ(Seen(), (std::vector<tSeen>{{OET_CLICKED, 1, 77}}));
  KeyDown(57);
  EXPECT_TRUE(button->IsPushed());
  EXPECT_EQ(Seen(), (std::vector<tSeen>{{OET_PUSHED, 1, 77}}));
  KeyUp(57);
  EXPECT_FALSE(button->IsPushed());
  EXPECT_EQ(Seen(), (std::vector<tSeen>{{OET_CLICKED, 1, 77}}));
}

TEST_F(ButtonTest, DisabledButtonIgnoresInputButDropsItsState) {
  auto* button = Make<GUIButton>("Button", 10, 10, 60, 30);
  Mouse(20, 20);
  Mouse(20, 20, 1);
  ASSERT_TRUE(button->IsPushed());
  // Disabled in the middle of a press, so the release that follows finds a button that is still
  // pushed and still holds the capture.
  button->Enable(false);
  Mouse(20, 20, 0);
  // The capture goes although the button can no longer be used.
  EXPECT_EQ(Root()->GetCapture(), nullptr);
  EXPECT_FALSE(button->GetStyle() & (BUTTON_STYLE_PUSHED | BUTTON_STYLE_TRACKING));
  Seen();
  Click(20, 20);
  button->Focus();
  // Handed straight to the button, so the result does not depend on whether a disabled button can
  // take the focus.
  GUI::ComponentEvent key(CET_KEY_DOWN);
  key.Key = 28;
  GUI::ComponentContainer::DeliverEvent(button, key);
  EXPECT_TRUE(Seen().empty());
}

TEST_F(ButtonTest, FlatStyleNeverShowsAnEdge) {
  // The style number is 0x80000000, the top bit of 32. The XML asks for an edge as well, so
  // parsing already has to drop it; later ModifyEdge, the pushed style and drawing each get a
  // chance to bring one back. The check after drawing leaves EDGE_THIN out of its mask.
  auto element = GUIRootTest::ParseXml(
      "<Component Class=\"Button\" Width=\"40\" Height=\"20\" Style=\"2147483648\" Edge=\"4\"/>");
  auto* button = dynamic_cast<GUIButton*>(Root()->ComponentFromXML(element.get()));
  ASSERT_NE(button, nullptr);
  Root()->Add(button);
  EXPECT_EQ(button->GetEdge() & (EDGE_RAISED | EDGE_SUNKEN | EDGE_THIN), 0u);
  button->ModifyEdge(EDGE_RAISED, 0);
  button->ModifyStyle(BUTTON_STYLE_PUSHED, 0);
  EXPECT_EQ(button->GetEdge() & (EDGE_RAISED | EDGE_SUNKEN | EDGE_THIN), 0u);
  RecordingRenderer renderer;
  Root()->SetRenderer(&renderer);
  Root()->Display();
  EXPECT_EQ(button->GetEdge() & (EDGE_RAISED | EDGE_SUNKEN), 0u);
  Root()->SetRenderer(nullptr);
}

TEST_F(ButtonTest, DeletedInItsOwnClickHandler) {
  auto* button = Make<GUIButton>("Button", 10, 10, 60, 30);
  GUITest::HandlerLog handler;
  // Removes the button while its own click event is still being delivered. The capture must be
  // gone on return, DeletePending() then empties the root, and the last click goes to the place
  // where the button was.
  handler.hook = [&](const GUI::OutputEvent& e) { Root()->RemoveComponent(e.Sender); };
  button->AddEventHandler(OET_CLICKED, &handler, &GUITest::HandlerLog::On);
  Click(20, 20);
  EXPECT_EQ(handler.CountOf(OET_CLICKED), 1u);
  EXPECT_EQ(Root()->GetCapture(), nullptr);
  Root()->DeletePending();
  EXPECT_TRUE(Root()->GetChildren().empty());
  Click(20, 20);
}

TEST_F(ButtonTest, DrawsSectionsCaptionAndPushOffset) {
  std::vector<std::unique_ptr<XTexture>> keep;
  XTexture* texture = GUIRootTest::MakeTexture(keep, 64, 64);
  SectionRenderer renderer;
  Root()->SetRenderer(&renderer);
  auto* button = Make<GUIButton>("Button", 100, 50, 80, 24);
  button->SetCaption("OK");
  // The sections differ in place and height. Up and over are both 24 high, so the frames below
  // tell them apart by the caption colour, while down is 16 high and shows in the first number.
  const XTextureSection up = GUIRootTest::Section(texture, 0, 0, 80, 24);
  const XTextureSection over = GUIRootTest::Section(texture, 0, 24, 80, 24);
  const XTextureSection down = GUIRootTest::Section(texture, 0, 48, 80, 16);
  button->SetCustomSection(CUSTOM_SECTION_BUTTON, up);
  button->SetCustomSection(CUSTOM_SECTION_BUTTON_MOUSE_OVER, over);
  button->SetCustomSection(CUSTOM_SECTION_BUTTON_PUSHED, down);

  // Draws one frame and flattens it to the heights of the drawn sections followed by x, y and
  // colour of the caption. One section and one caption give exactly four numbers.
  auto frame = [&]() {
    renderer.Clear();
    Root()->Display();
    std::vector<int64_t> out;  // section height, text x, text y, text colour
    for (const XTextureSection& s : renderer.drawn)
      if (s.Texture == texture) out.push_back(s.Height);
    for (const auto& c : renderer.CallsOf("RenderText"))
      if (c.Text == "OK") out.insert(out.end(), {c.Ints[0], c.Ints[1], c.Ints[2]});
    return out;
  };
  GUI::tPoint o;
  button->GetClientOffset(o);
  const GUI::tRect& client = button->GetClientArea();
  const int cw = client.right - client.left, ch = client.bottom - client.top;
  // The caption "OK" measures 16 by 16 here and is centred in the client area. With a client area
  // of 80 by 24 at offset 0 it would start at 100 + 32 = 132 and 50 + 4 = 54.
  const int64_t tx = 100 + o.x + (cw - 16) / 2, ty = 50 + o.y + (ch - 16) / 2;
  const int64_t text = button->GetColour(GUI_COLOR_BTNTEXT), hot = button->GetColour(GUI_COLOR_BTNHIGHLIGHT);

  EXPECT_EQ(frame(), (std::vector<int64_t>{24, tx, ty, text}));
  Mouse(120, 60);
  EXPECT_EQ(frame(), (std::vector<int64_t>{24, tx, ty, hot})) << "hover: section 11, highlight";
  Mouse(120, 60, 1);
  // Pushed: section 12, the caption one pixel right and down (the sunken edge may move
  // the client area too).
  button->GetClientOffset(o);
  EXPECT_EQ(frame(), (std::vector<int64_t>{16, 100 + o.x + (cw - 16) / 2 + 1, 50 + o.y + (ch - 16) / 2 + 1, hot}));
  Mouse(120, 60, 0);
  button->Enable(false);
  const auto disabled = frame();
  // Stops the test here if a section or the caption is missing, because index 3 is read next.
  ASSERT_EQ(disabled.size(), 4u);
  EXPECT_EQ(disabled[3], static_cast<int64_t>(button->GetColour(GUI_COLOR_GRAYTEXT)));
  Root()->SetRenderer(nullptr);
}

TEST_F(ButtonTest, ButtonImageMovesOnePixelWhilePushed) {
  std::vector<std::unique_ptr<XTexture>> keep;
  XTexture* texture = GUIRootTest::MakeTexture(keep, 16, 16);
  SectionRenderer renderer;
  Root()->SetRenderer(&renderer);
  auto* button = Make<GUIButton>("Button", 100, 50, 80, 24);
  button->SetCustomSection(CUSTOM_SECTION_BUTTON_IMAGE, GUIRootTest::Section(texture, 0, 0, 16, 16));
  // Collects the x and y of each section drawn. The image sits at the client origin, not centred
  // like the caption, and the offset is read again after the press because the edge may change it.
  auto imageAt = [&]() {
    renderer.Clear();
    Root()->Display();
    std::vector<int64_t> out;
    for (const auto& c : renderer.CallsOf("RenderSection2d"))
      if (c.Ints.size() >= 2) out.insert(out.end(), {c.Ints[0], c.Ints[1]});
    return out;
  };
  GUI::tPoint o;
  button->GetClientOffset(o);
  EXPECT_EQ(imageAt(), (std::vector<int64_t>{100 + o.x, 50 + o.y}));
  Mouse(120, 60);
  Mouse(120, 60, 1);
  button->GetClientOffset(o);
  EXPECT_EQ(imageAt(), (std::vector<int64_t>{100 + o.x + 1, 50 + o.y + 1})) << "pushed";
  Mouse(120, 60, 0);
  Root()->SetRenderer(nullptr);
}

// Box and caption places of the plain (unskinned) check box and radio button: the box is
// b = min(H - 4, 20) (check box) or c = min(client height, 20) (radio) square, centred in
// the height; the caption starts 4 pixels right of the box.
TEST_F(ButtonTest, BoxAndCaptionLayoutFollowTheHeight) {
  struct Case {
    const char* key;
    int height;
    int box, boxLeft, textLeft;  // relative to the client origin
  };
  // In each row boxLeft equals (height - box) / 2. A check box of height 30 gets min(26, 20) = 20,
  // left (30 - 20) / 2 = 5 and text at 4 + 5 + 20 = 29; one of height 10 gets min(6, 20) = 6, left
  // 2 and text at 12.
  const Case cases[] = {
      {"Checkbox", 20, 16, 2, 4 + 2 + 16},  {"Checkbox", 30, 20, 5, 4 + 5 + 20},
      {"Checkbox", 10, 6, 2, 4 + 2 + 6},    {"RadioButton", 20, 20, 0, 4 + 20 + 0},
      {"RadioButton", 30, 20, 5, 4 + 20 + 5}, {"RadioButton", 12, 12, 0, 4 + 12 + 0},
  };
  RecordingRenderer renderer;
  Root()->SetRenderer(&renderer);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " " << c.height);
    auto* box = Make<GUIComponent>(c.key, 40, 60, 150, c.height);
    box->SetCaption("Go");
    GUI::tPoint o;
    box->GetClientOffset(o);
    // The table is worked out from the full height, which holds only while no edge shrinks the
    // client area.
    ASSERT_EQ(box->GetClientArea().bottom - box->GetClientArea().top, c.height) << "no edge";
    renderer.Clear();
    Root()->Display();
    EXPECT_EQ(GUIRootTest::CountCalls(renderer, "RenderQuad2d",
                                      {40 + o.x + c.boxLeft, 60 + o.y + (c.height - c.box) / 2, c.box, c.box}),
              1u)
        << "the box";
    std::vector<int64_t> textX;
    for (const auto& call : renderer.CallsOf("RenderText"))
      if (call.Text == "Go") textX.push_back(call.Ints[0]);
    EXPECT_EQ(textX, (std::vector<int64_t>{40 + o.x + c.textLeft}));
    // The next case uses the same place and caption, so a leftover box would add its own quad and
    // text to the counts.
    Root()->Delete(box);
    Root()->DeletePending();
  }
  Root()->SetRenderer(nullptr);
}

// --- check box ---------------------------------------------------------------------------

TEST_F(ButtonTest, CheckBoxTogglesAndReportsTheNewState) {
  auto* box = Make<GUICheckBox>("Checkbox", 10, 10, 120, 20);
  EXPECT_EQ(box->GetName(), "Checkbox");
  Seen();
  Click(20, 20);
  EXPECT_TRUE(box->IsChecked());
  Click(20, 20);
  EXPECT_FALSE(box->IsChecked());
  EXPECT_EQ(Seen(), (std::vector<tSeen>{kPushed, {OET_CLICKED, 1, 1}, kPushed, {OET_CLICKED, 1, 0}}));
  // A press that ends outside gives pushed and released but no click, and the state stays as it
  // was.
  Mouse(20, 20, 1);
  Mouse(300, 300, 1);  // leaving while pushed
  Mouse(300, 300, 0);
  EXPECT_FALSE(box->IsChecked());
  EXPECT_EQ(Seen(), (std::vector<tSeen>{kPushed, kReleased}));
  // Setting the state from code changes it silently; only user input raises events.
  box->SetChecked(true);
  EXPECT_TRUE(box->IsChecked());
  EXPECT_TRUE(Seen().empty());
  box->Enable(false);
  Click(20, 20);
  EXPECT_TRUE(box->IsChecked());
  EXPECT_TRUE(Seen().empty());
}

TEST_F(ButtonTest, CheckBoxDrawsCrossOrSkin) {
  SectionRenderer renderer;
  Root()->SetRenderer(&renderer);
  auto* box = Make<GUICheckBox>("Checkbox", 0, 0, 120, 20);
  box->SetChecked(true);
  Root()->Display();
  EXPECT_EQ(renderer.Count("RenderLine2d"), 2u) << "two lines of the cross";

  std::vector<std::unique_ptr<XTexture>> keep;
  XTexture* texture = GUIRootTest::MakeTexture(keep, 32, 32);
  box->SetCustomSection(CUSTOM_SECTION_CHECKBOX_UNCHECKED, GUIRootTest::Section(texture, 0, 0, 16, 16));
  box->SetCustomSection(CUSTOM_SECTION_CHECKBOX_CHECKED, GUIRootTest::Section(texture, 16, 0, 16, 16));
  renderer.Clear();
  Root()->Display();
  ASSERT_EQ(renderer.drawn.size(), 1u);
  // The checked section starts at x 16 of the texture and the unchecked one at 0, so X tells which
  // was drawn. With a skin the cross lines are gone.
  EXPECT_EQ(renderer.drawn[0].X, 16) << "the checked box";
  EXPECT_EQ(renderer.Count("RenderLine2d"), 0u);

  // At height 2 the box formula gives min(2 - 4, 20) = -2. Nothing is compared afterwards; the
  // frame only has to be drawn to its end.
  auto* tiny = Make<GUICheckBox>("Checkbox", 0, 40, 50, 2, 2);  // lower than the box margin
  (void)tiny;
  Root()->Display();
  Root()->SetRenderer(nullptr);
}

// --- radio buttons -------------------------------------------------------------------------

TEST_F(ButtonTest, RadioButtonsOfOneParentExcludeEachOther) {
  // IDs 10 and 20 keep the parents' events apart from those of the radio buttons, which use 1 to
  // 3.
  auto* groupA = Make<GUIComponent>("GUI.Component", 0, 0, 200, 100, 10);
  auto* groupB = Make<GUIComponent>("GUI.Component", 0, 200, 200, 100, 20);
  GUIRadioButton* radios[3];
  for (int i = 0; i < 3; ++i) {
    radios[i] = dynamic_cast<GUIRadioButton*>(dynamic_cast<GUI::Component*>(Root()->Create("RadioButton")));
    radios[i]->SetID(i + 1);
    (i < 2 ? groupA : groupB)->Add(radios[i]);
    // Positions are relative to the parent: the first two stand at y 10 and 40 in group A, the
    // third at y 10 in group B. Clicks need root coordinates, hence GetScreenRect() below.
    radios[i]->SetPosition(10, 10 + 30 * (i % 2));
    radios[i]->SetSize(150, 20);
  }
  radios[2]->SetChecked(true);
  GUI::tRect a, b;
  radios[0]->GetScreenRect(a);
  radios[1]->GetScreenRect(b);
  Seen();
  Click(a.left + 5, a.top + 5);
  EXPECT_TRUE(radios[0]->IsChecked());
  Click(b.left + 5, b.top + 5);
  EXPECT_TRUE(radios[1]->IsChecked());
  EXPECT_FALSE(radios[0]->IsChecked());
  EXPECT_TRUE(radios[2]->IsChecked()) << "another parent's radio button stays";
  const auto seen = Seen();
  // Counted rather than compared as a list, since pushed events lie between the clicks. Each newly
  // checked button reports one click with data 1.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), tSeen{OET_CLICKED, 1, 1}), 1);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), tSeen{OET_CLICKED, 2, 1}), 1);
  Click(b.left + 5, b.top + 5);  // already checked: no click event
  for (const tSeen& s : Seen()) EXPECT_NE(s.Type, OET_CLICKED);
}

TEST_F(ButtonTest, HiddenOrDisabledRadioButtonTakesNothing) {
  auto* radio = Make<GUIRadioButton>("RadioButton", 10, 10, 100, 20);
  radio->Enable(false);
  Seen();
  Click(20, 20);
  GUI::ComponentEvent size(CET_SET_SIZE);
  size.Position = GUI::tPoint{300, 300};
  // Delivery returns true, yet the width stays 100: the disabled radio button does not act on the
  // size event.
  EXPECT_TRUE(GUI::ComponentContainer::DeliverEvent(radio, size));
  EXPECT_EQ(radio->GetWidth(), 100);
  EXPECT_FALSE(radio->IsChecked());
  EXPECT_TRUE(Seen().empty());
}

}  // namespace
