// GUIScreen: the factory's screen, its XML attribute, its copy and its custom drawing.
#include <gtest/gtest.h>

#include <memory>

#include "gui/GUIScreen.h"
#include "testsupport/GUIRootTestSupport.h"

using namespace GUIRootTest;

namespace {

// Checks a screen through its three sources: the root's factory, ParseXML on a component element,
// and Clone. The edge value ties the tests together, since it decides whether a background box
// covers the state's custom drawing. The drawing test counts handler calls and recorded quads over
// one Display.
class GUIScreenTest : public RootFixture {};

}  // namespace

TEST_F(GUIScreenTest, TheFactorysScreenHasNoBackgroundBox) {
  std::unique_ptr<ICloneAble> made(Root()->Create("Screen"));
  auto* screen = dynamic_cast<GUIScreen*>(made.get());
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->GetName(), "Screen");
  EXPECT_EQ(screen->GetEdge(), EDGE_NO_BACKGROUND);
  EXPECT_EQ(screen->GetID(), 0);
  EXPECT_EQ(screen->GetWidth(), 0);
  EXPECT_TRUE(screen->GetImage().empty());

  // So a state's custom drawing shows through: nothing but the custom draw is drawn.
  RecordingRenderer renderer;
  Root()->SetRenderer(&renderer);
  // The unique_ptr gives the screen up before it joins the root's tree, so that it does not delete
  // a component the tree still holds.
  made.release();
  Root()->Add(screen);
  // The factory's screen is 0 by 0; with a real area, a background box would have something to
  // fill.
  screen->SetSize(800, 600);
  screen->ModifyFlags(CFT_CUSTOM_DRAW, 0);
  int draws = 0;
  struct Counter {
    int* n;
    void On(const GUI::OutputEvent&) { ++*n; }
  } counter{&draws};
  screen->AddEventHandler(OET_CUSTOM_DRAW, &counter, &Counter::On);
  Root()->Display();
  EXPECT_EQ(draws, 1);
  EXPECT_EQ(renderer.Count("RenderQuad2d"), 0u);
}

TEST_F(GUIScreenTest, XmlImageAndAnEdgeThatReplacesTheDefault) {
  GUIScreen screen;
  auto xml = ParseXml("<Component Class=\"Screen\" Image=\"Title\" W=\"640\" H=\"480\"/>");
  ASSERT_NE(xml, nullptr);
  screen.ParseXML(xml.get(), Zor::Service::Environment::Instance());
  EXPECT_EQ(screen.GetImage(), "Title");
  EXPECT_EQ(screen.GetWidth(), 640);
  // Without "Edge" the background box is back.
  EXPECT_EQ(screen.GetEdge(), 0u);
  // The same object is parsed again, so the missing Image has to clear "Title" instead of leaving
  // it.
  auto plain = ParseXml("<Component Class=\"Screen\" Edge=\"8\"/>");
  screen.ParseXML(plain.get(), Zor::Service::Environment::Instance());
  EXPECT_TRUE(screen.GetImage().empty());
  EXPECT_EQ(screen.GetEdge(), EDGE_NO_BACKGROUND);
  screen.ParseXML(nullptr, nullptr);
  EXPECT_TRUE(screen.GetImage().empty());
}

TEST_F(GUIScreenTest, CloneKeepsTheImageNameAndFieldsButNotThePicture) {
  GUIScreen screen;
  screen.SetImage("Title");
  screen.SetPosition(3, 4);
  screen.SetCaption("state");
  std::unique_ptr<ICloneAble> copy(screen.Clone());
  auto* clone = dynamic_cast<GUIScreen*>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetName(), "Screen");
  EXPECT_EQ(clone->GetImage(), "Title");
  EXPECT_EQ(clone->GetX(), 3);
  EXPECT_EQ(clone->GetCaption(), "state");
  EXPECT_EQ(clone->GetEdge(), EDGE_NO_BACKGROUND);
  // A clone can name an image while its picture has neither tiles nor renderer.
  EXPECT_TRUE(clone->GetPicture().Tiles().empty());
  EXPECT_EQ(clone->GetPicture().Renderer(), nullptr);
}
