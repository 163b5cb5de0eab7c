// The tooltip's costs: its text wrapped once per change of text, font or width, not per
// frame; only the lines that can be seen drawn; only its own target's end watched; and a
// chain of tooltips, each describing the next, placed link after link, once a link.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/KeyTable.h"
#include "foundation/LocalRegistry.h"
#include "foundation/MemoryStream.h"
#include "foundation/XML.h"
#include "gui/GUILoader.h"
#include "gui/GUIText.h"
#include "gui/ProbeCounters.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Hottip.h"
#include "testsupport/WidgetTestSupport.h"

namespace {

using namespace WidgetTest;
using Tip = AbstractHottip<GUIComponent>;

// Fixed width per character, noting every text it is asked to measure.
class CountingFont : public XFont {
 public:
  CountingFont(int width, std::vector<std::string>& measured) : m_Width(width), m_Measured(measured) {}
  int TextLength(const char* text) override {
    m_Measured.push_back(text ? text : "");
    return text ? m_Width * static_cast<int>(std::strlen(text)) : 0;
  }
  int TextHeight(const char*) override { return 16; }
  void Reload() override {}
  void ReleaseLetters() override {}

 private:
  int m_Width;
  std::vector<std::string>& m_Measured;
};

class HottipCostTest : public WidgetFixture {
 protected:
  // A tooltip shown over a button, its font the counting one.
  GUIHottip* Shown(const std::string& text, XFont* tipFont) {
    target = Make<GUIButton>("Button", 300, 300, 100, 20);
    auto* tip = dynamic_cast<GUIHottip*>(dynamic_cast<GUI::Component*>(Root()->Create("Hottip")));
    tip->SetCaption(text);
    tip->AttachTooltip(target);
    Root()->Add(tip);
    tip->SetFont(tipFont);
    Mouse(310, 310);
    for (int i = 0; i < 6; ++i) Root()->Update(0.1f);
    EXPECT_FALSE(tip->IsHidden());
    return tip;
  }
  // The texts of one frame's lines. Drawing measures only the lines it centres: a frame
  // that asked a counting font for the width of any other text (the wrap's trial pieces of
  // a line) wrapped the caption again.
  std::vector<std::string> Frame() {
    renderer.Clear();
    measured.clear();
    Root()->Display();
    std::vector<std::string> lines;
    for (const auto& c : renderer.CallsOf("RenderText"))
      if (!c.Text.empty()) lines.push_back(c.Text);
    lengths += static_cast<long>(measured.size());
    for (const std::string& text : measured) {
      if (std::find(lines.begin(), lines.end(), text) == lines.end()) {
        ++wraps;
        break;
      }
    }
    return lines;
  }
  static std::string Words(int n, const char* stem) {
    std::string text;
    for (int i = 0; i < n; ++i) text += std::string(i ? " " : "") + stem + std::to_string(i);
    return text;
  }

  RecordingRenderer renderer{800, 600};
  GUI::Component* target = nullptr;
  // What the counting fonts measured in the last frame; frames that wrapped; widths asked for.
  std::vector<std::string> measured;
  int wraps = 0;
  long lengths = 0;
};

TEST_F(HottipCostTest, WrapsOnlyWhenTheTextTheFontOrTheWidthChanges) {
  Root()->SetRenderer(&renderer);
  CountingFont narrow(8, measured), wide(10, measured);
  GUIHottip* tip = Shown(Words(120, "word"), &narrow);
  tip->SetSize(300, 500);
  auto expected = [&](XFont* f) {
    std::vector<std::string> lines;
    GUI::WrapText(f, tip->GetCaption(), GUI::tRect{0, 0, tip->GetClientArea().right - tip->GetClientArea().left, 0},
                  lines);
    return lines;
  };

  const std::vector<std::string> first = Frame();
  EXPECT_EQ(first, expected(&narrow));
  EXPECT_GT(first.size(), 10u);
  EXPECT_EQ(wraps, 1);
  // Later frames measure each drawn line once (to centre it), nothing more.
  lengths = 0;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Frame(), first);
  EXPECT_EQ(wraps, 1);
  EXPECT_LE(lengths, static_cast<long>(5 * first.size()));

  struct Step {
    const char* what;
    std::function<void()> change;
    int wraps;
  } steps[] = {
      {"moved", [&] { tip->SetPosition(20, 30); }, 1},
      {"same text", [&] { tip->SetCaption(tip->GetCaption()); tip->SetSize(300, 500); }, 1},
      {"new text", [&] { tip->SetCaption(Words(80, "other")); tip->SetSize(300, 500); }, 2},
      {"new font", [&] { tip->SetFont(&wide); tip->SetSize(300, 500); }, 3},
      {"wider", [&] { tip->SetSize(420, 500); }, 4},
      {"taller only", [&] { tip->SetSize(420, 520); }, 4},
  };
  for (const Step& step : steps) {
    step.change();
    const std::vector<std::string> lines = Frame();
    Frame();
    EXPECT_EQ(wraps, step.wraps) << step.what;
    EXPECT_EQ(lines, expected(tip->GetFont())) << step.what;
  }
  Root()->SetRenderer(nullptr);
}

TEST_F(HottipCostTest, DrawsOnlyTheLinesThatCanBeSeen) {
  Root()->SetRenderer(&renderer);
  const int n = 60;
  std::string text;
  for (int i = 0; i < n; ++i) text += "line" + std::to_string(i) + "\\n";
  GUIHottip* tip = Shown(text, &font);
  // Taller than the screen: its bottom is kept 20 pixels above the screen's, its top is
  // off the screen, and so are its first lines.
  ASSERT_GT(tip->GetHeight(), 600);
  const int y = tip->GetY();
  ASSERT_LT(y, 0);
  std::vector<std::string> expected;
  for (int k = 0; k < n; ++k) {
    const int top = y + 2 + 16 * k;
    if (top < y + tip->GetHeight() && top < 600 && top + 16 > 0) expected.push_back("line" + std::to_string(k));
  }
  ASSERT_FALSE(expected.empty());
  ASSERT_LT(expected.size(), static_cast<size_t>(n));
  EXPECT_EQ(Frame(), expected);
  Root()->SetRenderer(nullptr);
}

// A tooltip is told of its target's end, and of no other component's.
TEST_F(HottipCostTest, WatchesOnlyItsTargetsEnd) {
  struct Watching : GUIHottip {
    void OnComponentDestroyed(GUI::Component* c) override {
      ++told;
      GUIHottip::OnComponentDestroyed(c);
    }
    int told = 0;
  };
  auto* button = Make<GUIButton>("Button", 300, 300, 100, 20);
  auto* tip = new Watching;
  tip->AttachTooltip(button);
  Root()->Add(tip);
  for (int i = 0; i < 50; ++i) Root()->Add(new GUIComponent(i, 0, 5, 5, 100 + i));
  for (GUI::Component* c : std::vector<GUI::Component*>(Root()->GetChildren()))
    if (c->GetID() >= 100) Root()->Delete(c);
  Root()->DeletePending();
  EXPECT_EQ(tip->told, 0);
  EXPECT_EQ(tip->GetTarget(), button);
  // Destroyed without closing: the tooltip forgets it at once.
  delete button;
  EXPECT_EQ(tip->told, 1);
  EXPECT_EQ(tip->GetTarget(), nullptr);
  Mouse(310, 310);
  Root()->Update(1.0f);
  EXPECT_TRUE(tip->IsHidden());
}

// A chain of tooltips, link k describing link k + 1 and the last link a button: no link
// places itself one stack frame deeper than the one before, and the placements grow with
// the links, not with their square.
class HottipChainTest : public WidgetTest::WidgetFixture {
 protected:
  // Counts the placements of the tooltips it listens to: each one moves its tooltip, which
  // tells its listeners with OET_MOVED.
  struct Placements : EventListener<GUI::OutputEvent> {
    bool ProcessEvent(const GUI::OutputEvent& e) override {
      if (e.Type == OET_MOVED) ++count;
      return false;
    }
    // Listens to every tooltip a document builds, from before it is added to its parent.
    void OnCreated(const Zor::Strings::XMLElement*, GUI::Component* c) {
      if (dynamic_cast<Tip*>(c)) c->AddListener(this);
    }
    long count = 0;
  };
  // The document as a designer could write it, the last link first: a container with the
  // button (ID links + 1) and the tooltips links down to 1.
  static std::string ChainDocument(int links) {
    std::string text =
        "<AssetGroup Type=\"GUIComponent\" Font=\"GUI.Default\">\n"
        "<Component Name=\"Chain\" Class=\"GUI.Component\" X=\"0\" Y=\"0\" W=\"800\" H=\"600\" "
        "Flags=\"0\">\n"
        "<Component Class=\"Button\" ID=\"" + std::to_string(links + 1) +
        "\" X=\"350\" Y=\"400\" W=\"100\" H=\"20\" Caption=\"end\"/>\n";
    for (int k = links; k >= 1; --k)
      text += "<Component Class=\"Hottip\" ID=\"" + std::to_string(k) + "\" AttachTo=\"" +
              std::to_string(k + 1) + "\" Caption=\"tip\"/>\n";
    return text + "</Component>\n</AssetGroup>\n";
  }
  // Gives the loader the chain's document (it keeps its own copy).
  static bool ReadChain(int links, GUI::Loader& loader, Zor::Database::KeyTable& table, LocalRegistry& registry) {
    const std::string text = ChainDocument(links);
    XML xml;
    MemoryStream stream;
    stream.Open(DataSpan{text.data(), static_cast<uint32_t>(text.size())}, 1);
    if (!xml.Load(stream)) return false;
    const Zor::Strings::XMLElement* group = xml.FindElement("AssetGroup");
    if (!group) return false;
    return loader.Init(*group, &table, &registry);
  }
  void TearDown() override {
    Root()->RemoveCreationCallback(
        GUIComponentDisplayer::CreationCallback(&placements, &Placements::OnCreated));
    WidgetFixture::TearDown();
  }
  // A member, so that it outlives the tooltips the fixture's tear-down deletes.
  Placements placements;
};

// A tooltip describing a shown tooltip: every move of the button places the inner one above
// it and then the outer one above the inner one, the second move as the first.
TEST_F(HottipChainTest, BothLinksFollowEveryMoveOfTheEnd) {
  auto* button = Make<GUIButton>("Button", 300, 300, 100, 20, 7);
  auto tipOn = [&](GUI::Component* target, const char* caption) {
    auto* tip = dynamic_cast<Tip*>(dynamic_cast<GUI::Component*>(Root()->Create("Hottip")));
    EXPECT_NE(tip, nullptr);
    tip->SetCaption(caption);
    tip->AttachTooltip(target);
    Root()->Add(tip);
    tip->SetFont(&font);
    tip->ModifyFlags(0, CFT_HIDDEN);
    return tip;
  };
  Tip* inner = tipOn(button, "inner text");
  Tip* outer = tipOn(inner, "out");
  ASSERT_NE(inner->GetWidth(), outer->GetWidth());
  for (GUI::tPoint to : {GUI::tPoint{400, 350}, GUI::tPoint{200, 250}}) {
    button->SetPosition(to.x, to.y);
    EXPECT_EQ(inner->GetX(), to.x + (100 - inner->GetWidth()) / 2) << to.x;
    EXPECT_EQ(inner->GetY(), to.y - inner->GetHeight() - 2) << to.x;
    EXPECT_EQ(outer->GetX(), inner->GetX() + (inner->GetWidth() - outer->GetWidth()) / 2) << to.x;
    EXPECT_EQ(outer->GetY(), inner->GetY() - outer->GetHeight() - 2) << to.x;
  }
}

TEST_F(HottipChainTest, ADocumentsChainIsBuiltShownAndDeletedLinkByLink) {
  for (int links : {4000, 100}) {
    SCOPED_TRACE(links);
    Zor::Database::KeyTable table;
    LocalRegistry registry;
    placements.count = 0;
    const GUIComponentDisplayer::CreationCallback listen(&placements, &Placements::OnCreated);
    const int64_t live = GUI::ProbeCounters::LiveComponents;
    {
      GUI::Loader loader(Root());
      ASSERT_TRUE(ReadChain(links, loader, table, registry));
      const int64_t walked = GUI::ProbeCounters::TooltipChainSteps;
      const int64_t visited = GUI::ProbeCounters::IdVisits;
      Root()->AddCreationCallback(listen);
      GUI::Component* tree = loader.CreateComponent("Chain");
      Root()->RemoveCreationCallback(listen);
      ASSERT_NE(tree, nullptr);
      // Each link's target found without a walk of the links read before it.
      EXPECT_LE(GUI::ProbeCounters::IdVisits - visited, int64_t{8} * links);
      Root()->Add(tree);
      for (GUI::Component* c : tree->GetChildren()) c->SetFont(&font);
      // Every link found its target, and the last one the button.
      GUI::Component* button = tree->FindComponentByID(links + 1);
      ASSERT_NE(button, nullptr);
      auto* last = dynamic_cast<Tip*>(tree->FindComponentByID(links));
      auto* first = dynamic_cast<Tip*>(tree->FindComponentByID(1));
      ASSERT_NE(last, nullptr);
      ASSERT_NE(first, nullptr);
      EXPECT_EQ(last->GetTarget(), button);
      EXPECT_EQ(first->GetTarget(), tree->FindComponentByID(2));
      // A few placements a link (its font, its size), never one per link before it.
      EXPECT_GE(placements.count, links);
      EXPECT_LE(placements.count, 4L * links);
      // Nor is the chain walked again for every new link to look for a way back.
      EXPECT_LE(GUI::ProbeCounters::TooltipChainSteps - walked, int64_t{4} * links);

      // The mouse on the button shows the last link centred above it; the other links,
      // whose targets are tooltips, never take the mouse and stay hidden.
      Mouse(400, 410);
      for (int i = 0; i < 6; ++i) Root()->Update(0.1f);
      EXPECT_FALSE(last->IsHidden());
      EXPECT_EQ(last->GetX(), 350 + (100 - last->GetWidth()) / 2);
      EXPECT_EQ(last->GetY(), 400 - last->GetHeight() - 2);
      EXPECT_TRUE(first->IsHidden());
      const long shown = placements.count;
      for (int i = 0; i < 10; ++i) Root()->Update(0.1f);
      EXPECT_LE(placements.count - shown, 10L * 2);
      Root()->Delete(tree);
      Root()->DeletePending();
      Root()->DeleteAll(false);
    }
    EXPECT_EQ(GUI::ProbeCounters::LiveComponents, live);
  }
}

// 100,000 links read from a document and all shown: building the chain looks each target up
// without walking the links before it, and a move of the button places every link once,
// one after the other, each centred above the one it describes (the screen's top stops them).
TEST_F(HottipChainTest, AMoveAtTheEndOfAHundredThousandShownLinksPlacesEachOnce) {
  const int links = 100000;
  Zor::Database::KeyTable table;
  LocalRegistry registry;
  GUI::Loader loader(Root());
  ASSERT_TRUE(ReadChain(links, loader, table, registry));
  const int64_t visited = GUI::ProbeCounters::IdVisits;
  GUI::Component* tree = loader.CreateComponent("Chain");
  ASSERT_NE(tree, nullptr);
  EXPECT_LE(GUI::ProbeCounters::IdVisits - visited, int64_t{8} * links);
  Root()->Add(tree);
  GUI::Component* button = tree->GetChildren().front();
  ASSERT_EQ(button->GetID(), links + 1);
  ASSERT_EQ(tree->GetChildren().size(), static_cast<size_t>(links) + 1);
  std::vector<Tip*> tips(links + 1, nullptr);
  for (GUI::Component* c : tree->GetChildren()) {
    auto* tip = dynamic_cast<Tip*>(c);
    if (!tip) continue;
    ASSERT_TRUE(tip->GetID() >= 1 && tip->GetID() <= links);
    tips[tip->GetID()] = tip;
    tip->SetFont(&font);
    tip->AddListener(&placements);
  }
  for (int k = 1; k <= links; ++k) {
    ASSERT_NE(tips[k], nullptr);
    ASSERT_EQ(tips[k]->GetTarget(), k == links ? button : static_cast<GUI::Component*>(tips[k + 1]));
  }
  for (int k = 1; k <= links; ++k) tips[k]->ModifyFlags(0, CFT_HIDDEN);
  placements.count = 0;
  button->SetPosition(500, 300);
  EXPECT_EQ(placements.count, links);
  const int width = tips[1]->GetWidth(), height = tips[1]->GetHeight();
  EXPECT_EQ(tips[links]->GetX(), 500 + (100 - width) / 2);
  EXPECT_EQ(tips[links]->GetY(), 300 - height - 2);
  EXPECT_EQ(tips[links - 1]->GetY(), 300 - 2 * (height + 2));
  EXPECT_EQ(tips[1]->GetX(), 500 + (100 - width) / 2);
  EXPECT_EQ(tips[1]->GetY(), 10);
  Root()->Delete(tree);
  Root()->DeletePending();
}

}  // namespace
