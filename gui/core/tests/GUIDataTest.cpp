// The game's GUI data as built into the application folder: the GUI defaults, the skin
// picture and its sections, the text table and the documents, read with our own parsers.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "foundation/Database.h"
#include "foundation/FileStream.h"
#include "foundation/LocalRegistry.h"
#include "foundation/StringUtil.h"
#include "foundation/XML.h"
#include "gui/GUILoader.h"
#include "imaging/ImageData.h"
#include "imaging/ImageFormatManager.h"
#include "testsupport/GUIRootTestSupport.h"

using namespace GUIRootTest;
using Zor::Strings::XMLElement;

namespace {

// The build's application folder, seen from this test's folder.
const std::string kDist = "..\\..\\dist\\";

// Checks the built GUI data for agreement between its parts: names used by the defaults must
// exist, sections must fit their pictures, and documents must build with captions from the text
// table. SetUp loads the project afresh for each test and finds its root element, from which Group
// and Names look up assets by type. The elements they hand out belong to m_Project and live only
// as long as it does. The paths are relative, so the tests need the built application folder and
// the right working directory.
class GUIData : public RootFixture {
 protected:
  void SetUp() override {
    RootFixture::SetUp();
    Zor::IO::FileStream file((kDist + "Kestrun.assetproject").c_str(), 1);
    // A fatal failure in SetUp keeps the test body from running, so no test works on a project
    // that did not load.
    ASSERT_TRUE(m_Project.Load(file)) << "the content target builds dist/Kestrun.assetproject";
    XMLElement::ChildIterator it(m_Project.GetRoot().GetFirstChild());
    // The loop does not stop at a match, so the last AssetProject element would win if there were
    // several.
    for (XMLElement* e = it.Get(); e; e = it.Next())
      if (e->GetName() == "AssetProject") m_Root = e;
    // Group and Names dereference m_Root without a check and rely on this one.
    ASSERT_NE(m_Root, nullptr);
  }
  // The first group of that type.
  XMLElement* Group(const std::string& type) {
    XMLElement::ChildIterator it(m_Root->GetFirstChild());
    for (XMLElement* e = it.Get(); e; e = it.Next())
      if (e->GetName() == "AssetGroup" && e->GetAttribute("Type") == type) return e;
    return nullptr;
  }
  // Unlike Group, this gathers the names from every group of the type. Duplicates collapse into
  // one, and an unknown type gives an empty set.
  std::set<std::string> Names(const std::string& type) {
    std::set<std::string> names;
    XMLElement::ChildIterator it(m_Root->GetFirstChild());
    for (XMLElement* g = it.Get(); g; g = it.Next()) {
      if (g->GetName() != "AssetGroup" || g->GetAttribute("Type") != type) continue;
      XMLElement::ChildIterator a(g->GetFirstChild());
      for (XMLElement* e = a.Get(); e; e = a.Next()) names.insert(e->GetAttribute("Name"));
    }
    return names;
  }

  XML m_Project;
  XMLElement* m_Root = nullptr;
};

}  // namespace

TEST_F(GUIData, EveryTagStaysOnOneLine) {
  // A line break inside a tag would end up in a value or an attribute name.
  XMLElement::TreeIterator it(m_Root);
  for (XMLElement* e = it.Get(); e; e = it.Next()) {
    for (const char* attribute : {"Name", "Class", "File", "Image", "Caption"})
      EXPECT_EQ(e->GetAttribute(attribute).find_first_of("\r\n"), std::string::npos) << e->GetName();
  }
}

TEST_F(GUIData, DefaultsNameEveryColourOpaqueAndExistingSections) {
  XMLElement* gui = Group("GUIComponent");
  ASSERT_NE(gui, nullptr);
  EXPECT_EQ(gui->GetAttribute("TextTable"), "GUI");
  EXPECT_TRUE(Names("Font").count(gui->GetAttribute("Font")));
  EXPECT_TRUE(Names("Font").count("GUI.Default"));
  const char* keys[] = {"SCROLLBAR", "BACKGROUND", "ACTIVECAPTION", "INACTIVECAPTION", "MENU", "WINDOW",
                        "WINDOWFRAME", "MENUTEXT", "WINDOWTEXT", "CAPTIONTEXT", "ACTIVEBORDER",
                        "INACTIVEBORDER", "APPWORKSPACE", "HIGHLIGHT", "HIGHLIGHTTEXT", "BTNFACE", "BTNSHADOW",
                        "GRAYTEXT", "BTNTEXT", "INACTIVECAPTIONTEXT", "BTNHIGHLIGHT", "THREEDDKSHADOW",
                        "THREEDDLIGHT", "INFOTEXT", "INFOBK", "HOTLIGHT", "GRADIENTACTIVECAPTION",
                        "GRADIENTINACTIVECAPTION", "MENUHILIGHT", "MENUBAR", "NC_AREA", "THIN_BORDER",
                        "CURSOR", "HOTLIGHTTEXT"};
  for (const char* key : keys) {
    const std::string name = std::string("Color.") + key;
    ASSERT_TRUE(gui->HasAttribute(name)) << name;
    const std::string value = gui->GetAttribute(name);
    EXPECT_EQ(value.size(), 8u) << name;
    // The top byte of the eight digits is the alpha: FF102030 shifted by 24 leaves FF. The cast to
    // unsigned comes first, so that no sign bits can be shifted in.
    EXPECT_EQ(static_cast<uint32_t>(StringToIntBase(value, 16)) >> 24, 0xFFu) << name;
  }
  // Every section the defaults name is an image section of the project, on an image of it.
  const std::set<std::string> sections = Names("ImageSection");
  // Only the pieces 0 to 7 are required here. The custom sections below are optional and are
  // checked only when present.
  for (int i = 0; i < 8; ++i) {
    const char* attribute = GUIComponent::PieceAttribute(i);
    ASSERT_TRUE(gui->HasAttribute(attribute)) << attribute;
    EXPECT_TRUE(sections.count(gui->GetAttribute(attribute))) << attribute;
  }
  for (int i = 0; i < GUIComponent::kCustomSectionCount; ++i) {
    const char* key = GUIComponent::CustomSectionKey(i);
    // An index may have no key, so the null test has to come before the lookup.
    if (key && gui->HasAttribute(key)) {
      EXPECT_TRUE(sections.count(gui->GetAttribute(key))) << key;
    }
  }
}

TEST_F(GUIData, SectionsLieInsideTheirPictures) {
  // Every picture of the project by name, loaded once from its file.
  std::map<std::string, std::unique_ptr<Zor::Graphic::ImageData>> pictures;
  XMLElement::ChildIterator images(Group("Image")->GetFirstChild());
  for (XMLElement* e = images.Get(); e; e = images.Next()) {
    std::string file = e->GetAttribute("File");
    // The project writes forward slashes, while the folder prefix uses backslashes.
    std::replace(file.begin(), file.end(), '/', '\\');
    pictures[e->GetAttribute("Name")].reset(ImageFormatManager::Instance()->LoadImage((kDist + file).c_str()));
    // Not fatal, so one unreadable picture does not hide problems with the others. The null stays
    // in the map.
    EXPECT_NE(pictures[e->GetAttribute("Name")], nullptr) << file;
  }
  ASSERT_TRUE(pictures.count("GUI.Skin"));
  XMLElement::ChildIterator it(Group("ImageSection")->GetFirstChild());
  int skinSections = 0;
  for (XMLElement* s = it.Get(); s; s = it.Next()) {
    const std::string name = s->GetAttribute("Name");
    auto picture = pictures.find(s->GetAttribute("Image"));
    ASSERT_TRUE(picture != pictures.end()) << name;
    // A picture that failed to load was already reported above, and its size cannot be asked for.
    if (!picture->second) continue;
    skinSections += picture->first == "GUI.Skin";
    const int64_t x = StringToIntBase(s->GetAttribute("X"), 10), y = StringToIntBase(s->GetAttribute("Y"), 10);
    const int64_t w = StringToIntBase(s->GetAttribute("W"), 10), h = StringToIntBase(s->GetAttribute("H"), 10);
    EXPECT_GT(w, 0) << name;
    EXPECT_GT(h, 0) << name;
    EXPECT_GE(x, 0) << name;
    EXPECT_GE(y, 0) << name;
    // Touching the border is allowed: in a picture 64 wide, x 48 with w 16 ends at exactly 64 and
    // passes.
    EXPECT_LE(x + w, picture->second->Width()) << name;
    EXPECT_LE(y + h, picture->second->Height()) << name;
  }
  // Guards against an empty success: the bounds checks would also pass if hardly any section used
  // the skin.
  EXPECT_GE(skinSections, 16);
}

TEST_F(GUIData, DocumentsBuildWithTheirTableCaptionsInBothLanguages) {
  Zor::Database::Database texts;
  Zor::IO::FileStream file((kDist + "data\\Kestrun.db").c_str(), 1);
  ASSERT_TRUE(texts.Load(file));
  Zor::Database::Table* table = texts.GetTable(Group("GUIComponent")->GetAttribute("TextTable"));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->GetType(), 1);
  ASSERT_EQ(table->GetColumnCount(), 2u);
  // The language is chosen by column id, not by position, and it is set before the loader gets the
  // table.
  table->SetCurrentColumn(static_cast<int>(table->GetColumnId(0)));
  LocalRegistry registry;
  GUI::Loader loader(Root());
  loader.Init(*Group("GUIComponent"), table, &registry);
  for (const std::string& name : Names("GUIComponent")) {
    GUI::Component* tree = loader.CreateComponent(name);
    ASSERT_NE(tree, nullptr) << name;
    Root()->Add(tree);
  }
  GUI::Component* caption = Root()->FindComponentByID(1);
  ASSERT_NE(caption, nullptr);
  const std::string first = caption->GetCaption();
  EXPECT_FALSE(first.empty());
  // Switches to the second column while the trees exist. The same component must still give a
  // caption, without being built again.
  registry.SetInt("GUI.Language", static_cast<int>(table->GetColumnId(1)));
  EXPECT_FALSE(caption->GetCaption().empty());
  // The root belongs to the fixture and outlives this body, so the trees are removed while the
  // table, registry and loader they were built with still exist.
  Root()->DeleteAll(false);
}
