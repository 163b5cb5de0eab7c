// GUI documents that once crashed or leaked, and the mutated documents of
// MakeDocumentCorpus.py, run through GUI::Loader as the game runs its own: built, added to the
// root, hovered, clicked, drawn, re-added and deleted. Nothing may crash, and every component
// built must be gone again.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/KeyTable.h"
#include "foundation/LocalRegistry.h"
#include "foundation/MemoryStream.h"
#include "foundation/XML.h"
#include "gui/GUILoader.h"
#include "gui/ProbeCounters.h"
#include "gui/widgets/Hottip.h"
#include "testsupport/LogCapture.h"
#include "testsupport/WidgetTestSupport.h"

using GUI::Component;
using Zor::Strings::XMLElement;

namespace {

const char kFolder[] = "data\\documents";

std::vector<std::string> CorpusFiles() {
  std::vector<std::string> files;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((std::string(kFolder) + "\\*.xml").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return files;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  std::sort(files.begin(), files.end());
  return files;
}

std::string ReadFile(const std::string& path) {
  std::string text;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return text;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  std::fclose(f);
  return text;
}

// The names CreateComponent can be asked for: the documents' "Name"s, or with a
// "GUIDocument" the "Caption"s of its components.
std::vector<std::string> DefinitionNames(const XMLElement& group) {
  std::vector<std::string> names;
  XMLElement::ChildIterator it(group.GetFirstChild());
  for (XMLElement* d = it.Get(); d; d = it.Next()) {
    if (!d->GetAttribute("Name").empty()) names.push_back(d->GetAttribute("Name"));
    if (d->GetName() == "GUIDocument") {
      XMLElement::ChildIterator c(d->GetFirstChild());
      for (XMLElement* e = c.Get(); e; e = c.Next()) names.push_back(e->GetAttribute("Caption"));
    }
  }
  return names;
}

class DocumentCorpusTest : public WidgetTest::WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    m_Table.SetByKey("2", "Help for the notice", 1);
    m_Table.SetByKey("1", "Name [level]", 1);
    m_Table.SetCurrentColumn(1);
  }

  struct tOutcome {
    bool Parsed = false;
    int Built = 0;
  };

  // Builds every definition of the group file, plays with the trees and deletes them; the
  // caller checks what is left.
  tOutcome Run(const std::string& file) {
    tOutcome outcome;
    const std::string text = ReadFile(std::string(kFolder) + "\\" + file);
    XML xml;
    MemoryStream stream;
    stream.Open(DataSpan{text.data(), static_cast<uint32_t>(text.size())}, 1);
    if (text.empty() || !xml.Load(stream)) return outcome;
    const XMLElement* group = xml.FindElement("AssetGroup");
    if (!group) return outcome;
    outcome.Parsed = true;

    GUI::Loader loader(Root());
    {
      // Dies before the loader: it keeps the loader as a listener.
      LocalRegistry registry;
      loader.Init(*group, &m_Table, &registry);
      registry.Set("level", "3");
      std::vector<Component*> trees;
      for (const std::string& name : DefinitionNames(*group)) {
        Component* tree = loader.CreateComponent(name);
        if (!tree) continue;
        ++outcome.Built;
        Root()->Add(tree);
        trees.push_back(tree);
      }
      Play();
      // Taken out and put back, as a tooltip is when it shows: tooltips look their
      // targets up again, now with every tree in place.
      for (Component* tree : trees) {
        if (!AtTop(tree)) continue;
        Root()->Remove(tree);
        Root()->Add(tree);
      }
      Play();
      registry.Set("GUI.Language", "2");
      for (Component* tree : trees)
        if (AtTop(tree)) Root()->Delete(tree);
      Root()->DeletePending();
      // Tooltips that showed stay at the top level; the rest of the root goes with them.
      Root()->DeleteAll(false);
    }
    return outcome;
  }

  // Still one of the root's children (a tree may have gone meanwhile): only then touched.
  static bool AtTop(Component* c) {
    const std::vector<Component*>& top = Root()->GetChildren();
    return std::find(top.begin(), top.end(), c) != top.end();
  }

  // The mouse across the screen and a few clicks, the frames in between, one drawing.
  void Play() {
    for (int y = 5; y < 600; y += 90)
      for (int x = 5; x < 800; x += 90) {
        Mouse(x, y);
        Root()->Update(0.2f);
      }
    for (int i = 0; i < 6; ++i) {
      Click(110 + 60 * i, 110 + 40 * i);
      Root()->Update(0.6f);
    }
    KeyDown(15);  // Tab
    Root()->SetRenderer(&m_Renderer);
    Root()->Display();
    Root()->SetRenderer(nullptr);
    m_Renderer.Clear();
  }

  Zor::Database::KeyTable m_Table;
  WidgetTest::RecordingRenderer m_Renderer{800, 600};
};

// The documents that crashed or leaked: they build, what they did is logged, and nothing
// of them is left after the same cycles that leaked before.
TEST_F(DocumentCorpusTest, TheDocumentsThatCrashedOrLeakedBuildAndGo) {
  struct Case {
    const char* file;
    int built;
    const char* logged;  // null: nothing expected
  } cases[] = {
      {"tooltip-attached-to-itself.xml", 2, "leads back to the tooltip"},
      {"tooltip-clamped-id.xml", 2, "leads back to the tooltip"},
      {"tooltip-chain.xml", 3, "leads back to the tooltip"},
      {"flags-deleted-bit.xml", 4, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const int64_t live = GUI::ProbeCounters::LiveComponents;
    for (int cycle = 0; cycle < 3; ++cycle) {
      TestSupport::LogCapture log;
      const tOutcome outcome = Run(c.file);
      ASSERT_TRUE(outcome.Parsed);
      EXPECT_EQ(outcome.Built, c.built);
      if (c.logged) {
        EXPECT_TRUE(log.Contains(c.logged));
      }
      EXPECT_EQ(GUI::ProbeCounters::LiveComponents, live) << "cycle " << cycle;
      EXPECT_TRUE(Root()->GetChildren().empty()) << "cycle " << cycle;
    }
  }
}

// Every document of the folder, the mutated ones with them: some do not parse and some
// build nothing, but none crashes or leaves a component behind.
TEST_F(DocumentCorpusTest, EveryDocumentOfTheCorpusLeavesNothingBehind) {
  const std::vector<std::string> files = CorpusFiles();
  ASSERT_GE(files.size(), 100u) << "the corpus is in " << kFolder;
  int parsed = 0, built = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const int64_t live = GUI::ProbeCounters::LiveComponents;
    const tOutcome outcome = Run(file);
    parsed += outcome.Parsed;
    built += outcome.Built > 0;
    EXPECT_EQ(GUI::ProbeCounters::LiveComponents, live);
    EXPECT_TRUE(Root()->GetChildren().empty());
    // One leak must not be counted again for every file after it: what stayed is taken
    // out and destroyed directly.
    while (!Root()->GetChildren().empty()) {
      Component* left = Root()->GetChildren().back();
      Root()->Remove(left);
      delete left;
    }
  }
  std::printf("%d of %d documents read, %d built a tree\n", parsed, static_cast<int>(files.size()), built);
  // Most mutations keep the document readable: the corpus reaches the loader, not only
  // the parser.
  EXPECT_GT(parsed, static_cast<int>(files.size()) / 2);
  EXPECT_GT(built, static_cast<int>(files.size()) / 2);
}

}  // namespace
