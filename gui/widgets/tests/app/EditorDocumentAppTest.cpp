// The game under Wine with an "Editor" document that holds a tooltip attached to itself, or a
// chain of thousands of tooltips each attached to the next, as a designer's edit of the asset
// project could give it: E in the menu used to overflow the stack while the dialog was built. The shipped content stays as it is; the case's own copy
// of the game folder gets the changed asset project.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../../../../game/tests/app/KestrunProcess.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Skip.h"

using namespace KestrunTest;

namespace {

bool WriteText(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

// The asset project with elements inserted as the first children of the "Editor" document;
// false when the document is not where it is looked for.
bool AddToEditorDocument(const std::string& project, const std::string& elements) {
  const std::vector<uint8_t> bytes = FrameworkTest::ReadBytes(project);
  std::string text(bytes.begin(), bytes.end());
  const size_t editor = text.find("<Component Name=\"Editor\"");
  if (editor == std::string::npos) return false;
  const size_t end = text.find('\n', editor);
  if (end == std::string::npos) return false;
  text.insert(end + 1, elements);
  return WriteText(project, text);
}

bool AddSelfAttachedTooltip(const std::string& project) {
  return AddToEditorDocument(project, "<Component Class=\"Hottip\" ID=\"99\" AttachTo=\"99\" Caption=\"tip\"/>\n");
}

TEST(EditorDocumentApp, ATooltipAttachedToItselfInTheEditorsDocumentIsRefusedAndTheEditorRuns) {
  const std::string missing = KestrunProcess::Missing();
  if (!missing.empty()) SKIP_MISSING(missing);
  KestrunProcess::DeleteConfig();
  TestSupport::LogCapture log;
  KestrunProcess game("EditorDocumentApp");
  ASSERT_TRUE(game.Ok());
  ASSERT_TRUE(AddSelfAttachedTooltip(game.Path("Kestrun.assetproject")));
  ASSERT_TRUE(game.Start(log));
  ASSERT_TRUE(game.PressFor(log, "e", "CGSEdit::Init editor")) << game.Failure();
  EXPECT_EQ(KestrunProcess::CountLines(log, "Hottip 99: its target 99 leads back to the tooltip"), 1);

  // The editor is drawn as ever: its dialog right of x 600 in the face colour.
  Screenshot shot = game.ShotUntil([](const Screenshot& s) { return s.Pixel(603, 300) == 0xD4D0C8; });
  ASSERT_EQ(shot.Width, 800);
  EXPECT_EQ(shot.Pixel(603, 300), 0xD4D0C8u);

  // Esc goes back to the menu, E builds the dialog again (refused again), and Esc in the
  // menu quits cleanly.
  ASSERT_TRUE(game.PressFor(log, "Escape", "CGSMenu::Init")) << game.Failure();
  ASSERT_TRUE(game.PressFor(log, "e", "CGSEdit::Init editor")) << game.Failure();
  EXPECT_EQ(KestrunProcess::CountLines(log, "Hottip 99: its target 99 leads back to the tooltip"), 2);
  ASSERT_TRUE(game.PressFor(log, "Escape", "CGSMenu::Init")) << game.Failure();
  EXPECT_TRUE(game.PressUntilExit("Escape"));
}

// 4,000 tooltips, link k attached to link k + 1, written last link first (IDs far above the
// editor's own): E builds the dialog, the editor is drawn, and the game closes in order.
TEST(EditorDocumentApp, AChainOfFourThousandTooltipsInTheEditorsDocumentBuildsAndTheGameCloses) {
  const std::string missing = KestrunProcess::Missing();
  if (!missing.empty()) SKIP_MISSING(missing);
  KestrunProcess::DeleteConfig();
  TestSupport::LogCapture log;
  KestrunProcess game("EditorDocumentChainApp");
  ASSERT_TRUE(game.Ok());
  const int first = 200001, links = 4000;
  std::string chain;
  for (int id = first + links - 1; id >= first; --id)
    chain += "<Component Class=\"Hottip\" ID=\"" + std::to_string(id) + "\" AttachTo=\"" + std::to_string(id + 1) +
             "\" Caption=\"link\"/>\n";
  ASSERT_TRUE(AddToEditorDocument(game.Path("Kestrun.assetproject"), chain));
  ASSERT_TRUE(game.Start(log));
  ASSERT_TRUE(game.PressFor(log, "e", "CGSEdit::Init editor")) << game.Failure();
  EXPECT_EQ(KestrunProcess::CountLines(log, "leads back to the tooltip"), 0);
  Screenshot shot = game.ShotUntil([](const Screenshot& s) { return s.Pixel(603, 300) == 0xD4D0C8; });
  ASSERT_EQ(shot.Width, 800);
  EXPECT_EQ(shot.Pixel(603, 300), 0xD4D0C8u);
  ASSERT_TRUE(game.PressFor(log, "Escape", "CGSMenu::Init")) << game.Failure();
  EXPECT_TRUE(game.PressUntilExit("Escape"));
}

}  // namespace
