// The tooltip's costs: its text wrapped once per change of text, font or width, not per
// frame; only the lines that can be seen drawn; and only its own target's end watched.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gui/GUIText.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Hottip.h"
#include "testsupport/WidgetTestSupport.h"

namespace {

using namespace WidgetTest;

// Fixed width per character, counting how often text is measured.
class CountingFont : public XFont {
 public:
  explicit CountingFont(int width) : m_Width(width) {}
  int TextLength(const char* text) override {
    ++lengths;
    return text ? m_Width * static_cast<int>(std::strlen(text)) : 0;
  }
  int TextHeight(const char*) override { return 16; }
  void Reload() override {}
  void ReleaseLetters() override {}
  long lengths = 0;

 private:
  int m_Width;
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
  // The texts of one frame's lines.
  std::vector<std::string> Frame() {
    renderer.Clear();
    Root()->Display();
    std::vector<std::string> lines;
    for (const auto& c : renderer.CallsOf("RenderText"))
      if (!c.Text.empty()) lines.push_back(c.Text);
    return lines;
  }
  static std::string Words(int n, const char* stem) {
    std::string text;
    for (int i = 0; i < n; ++i) text += std::string(i ? " " : "") + stem + std::to_string(i);
    return text;
  }

  RecordingRenderer renderer{800, 600};
  GUI::Component* target = nullptr;
};

TEST_F(HottipCostTest, WrapsOnlyWhenTheTextTheFontOrTheWidthChanges) {
  Root()->SetRenderer(&renderer);
  CountingFont narrow(8), wide(10);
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
  EXPECT_EQ(tip->GetWrapCount(), 1);
  // Later frames measure each drawn line once (to centre it), nothing more.
  narrow.lengths = 0;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Frame(), first);
  EXPECT_EQ(tip->GetWrapCount(), 1);
  EXPECT_LE(narrow.lengths, static_cast<long>(5 * first.size()));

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
    EXPECT_EQ(tip->GetWrapCount(), step.wraps) << step.what;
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

}  // namespace
