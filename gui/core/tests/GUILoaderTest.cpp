// GUI::Loader: defaults, documents, trees from XML by class, text-table and template
// captions with registry placeholders, the language switch, tooltips and lifetimes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/KeyTable.h"
#include "foundation/LocalRegistry.h"
#include "gui/GUILoader.h"
#include "gui/GUIScreen.h"
#include "gui/ProbeCounters.h"
#include "testsupport/GUIRootTestSupport.h"
#include "testsupport/GUITestSupport.h"
#include "testsupport/LogCapture.h"

using namespace GUIRootTest;
using GUI::Component;
using GUI::Loader;
using Zor::Strings::XMLElement;

namespace {

// The GUI group of an asset project: the defaults on the group, the documents inside.
const char kGroup[] =
    "<AssetGroup Type=\"GUIComponent\" TextTable=\"GUI\" Color.BTNFACE=\"FF102030\" "
    "Color.WINDOWTEXT=\"0xFF010203\" Color.HIGHLIGHT=\"#FF0A0B0C\" CustomSection.Button=\"Skin.Button\" "
    "CustomSection.Slider=\"Skin.Slider\" CustomSection.ArrowUp=\"Skin.Missing\">\n"
    "<Component Name=\"Dialog\" Class=\"GUI.Component\" X=\"10\" Y=\"20\" W=\"200\" H=\"100\" Edge=\"4\" "
    "Flags=\"0\" TextAlignment=\"15\" Caption=\"Level [level]\">\n"
    "<Component Class=\"GUI.Component\" ID=\"12\" X=\"5\" Y=\"5\" W=\"50\" H=\"20\" Flags=\"4224\" "
    "Caption=\"x\" HottipID=\"12\"/>\n"
    "<Component Class=\"GUI.Component\" ID=\"13\" X=\"60\" Y=\"5\" W=\"50\" H=\"20\" Flags=\"128\" "
    "Caption=\"Tip\" HotTipText=\"Plain tip\" Color.ButtonFace=\"FF00FF00\"/>\n"
    "<Component Class=\"GUI.Component\" ID=\"14\" HottipID=\"-1\" HotTipText=\"never\"/>\n"
    "<Component Class=\"NoSuchClass\" ID=\"15\"><Component Class=\"GUI.Component\" ID=\"16\"/></Component>\n"
    "<Component ID=\"17\"/>\n"
    "<Component Class=\"GUI.Component\" ID=\"20\" Flags=\"4096\"/>\n"
    "<Component Class=\"GUI.Component\" ID=\"21\" Caption=\"a [b\"/>\n"
    "</Component>\n"
    "<Component Name=\"Other\" Class=\"Screen\" Image=\"Title\"/>\n"
    "<Component Name=\"Loop\" Class=\"GUI.Component\" Caption=\"[loop]\"/>\n"
    "</AssetGroup>\n";

// A tooltip that takes its target the way the tooltip widget does.
class TestTip : public GUIComponent, public GUI::ITooltip {
 public:
  // A tooltip leaves its target when it dies: the target keeps a plain listener pointer.
  ~TestTip() override {
    // The cast picks the output-event listener base, so the pointer taken off the target is the
    // same one AttachTooltip put on. Target is null here if the target closed first, and then
    // nothing is touched.
    if (Target) Target->RemoveListener(static_cast<IEventListener<GUI::OutputEvent>*>(this));
  }
  // Leaves the old target before taking the new one, so the tip listens to at most one component.
  // Null only detaches. Attached counts just the calls that bring a real target, which lets a test
  // see whether a second add attached again.
  void AttachTooltip(Component* target) override {
    if (Target) Target->RemoveListener(static_cast<IEventListener<GUI::OutputEvent>*>(this));
    Target = target;
    if (!target) return;
    target->AddListener(static_cast<IEventListener<GUI::OutputEvent>*>(this));
    ++Attached;
  }
  // Drops the pointer when the target itself announces its closing, because the destructor would
  // otherwise call RemoveListener on a component that may be gone. The sender check ignores
  // closing events of other components.
  bool ProcessEvent(const GUI::OutputEvent& e) override {
    if (e.Type == OET_CLOSING && e.Sender == Target) Target = nullptr;
    return false;
  }
  using GUIComponent::ProcessEvent;
  Component* Target = nullptr;
  int Attached = 0;
};

// The loader gets its tooltips from whatever factory the root has under "Hottip", so a test swaps
// the tooltip class by registering another of these three under that name.
ICloneAble* MakeTip() { return new TestTip; }
ICloneAble* MakeNoTip() { return nullptr; }
// A tooltip class that is only a listener; its storage is poisoned when it dies.
ICloneAble* MakeProbeTip() { return new GUITest::Probe(0); }

// Gives each test a two-language text table, an empty registry and the parsed group. Tests make
// their loaders as locals, so a loader is gone before TearDown deletes the trees still on the
// root. Those trees must therefore hold no handler that points to it.
class GUILoaderTest : public RootFixture {
 protected:
  // The base class runs first because Root() is used right after it. The tooltip class must be
  // registered before a test adds a tree, since tooltips are made at that moment and not when the
  // tree is built.
  void SetUp() override {
    RootFixture::SetUp();
    Root()->Register("Hottip", &MakeTip);
    // Key "12" serves twice: as the caption of the component with ID 12 and, through HottipID, as
    // the text of its tooltip. Column 1 is the first language, column 2 the second.
    m_Table.SetByKey("12", "Back", 1);
    m_Table.SetByKey("12", "Zurueck", 2);
    m_Table.SetByKey("20", "Level [level]", 1);
    m_Table.SetByKey("20", "Stufe [level]", 2);
    m_Table.SetCurrentColumn(1);
    // In the group, Flags 4096 on component 20 and 4224 (4096 + 128) on component 12 make their
    // captions come from the table by ID. Component 13 has 128 alone and keeps its own caption.
    m_Group = ParseXml(kGroup);
    ASSERT_NE(m_Group, nullptr);
  }
  void TearDown() override {
    // Trees and tooltips go while the root still exists, before the base class tears its part
    // down.
    Root()->DeleteAll(false);
    RootFixture::TearDown();
  }
  Component* Find(Component* tree, int id) { return tree->FindChildByID(id); }

  Zor::Database::KeyTable m_Table;
  LocalRegistry m_Registry;
  std::unique_ptr<XMLElement> m_Group;
};

}  // namespace

// The three colours are written with no prefix, with 0x and with #, and all must read as the same
// kind of ARGB value. They reach the loader and the root alike.
TEST_F(GUILoaderTest, DefaultsGoToTheLoaderAndTheRoot) {
  Loader loader(Root());
  EXPECT_TRUE(loader.Init(*m_Group, &m_Table, &m_Registry));
  EXPECT_EQ(loader.GetColor(15), 0xFF102030u);
  EXPECT_EQ(loader.GetColor(8), 0xFF010203u);
  EXPECT_EQ(loader.GetColor(13), 0xFF0A0B0Cu);
  // Unset keys keep the system colours; index 33 is the highlight-text colour here.
  EXPECT_EQ(loader.GetColor(33), GUIComponentDisplayer::DefaultColor(33, true));
  EXPECT_EQ(Root()->GetColor(15), 0xFF102030u);
  EXPECT_EQ(Root()->GetColor(33), GUIComponentDisplayer::DefaultColor(33, true));
  // Only names are kept at Init, keyed by section index. "Skin.Missing" is therefore listed
  // although no such section exists; it is looked up later, when defaults are applied.
  EXPECT_EQ(loader.GetDefaultCustomSectionNames(),
            (std::map<int32_t, std::string>{{0, "Skin.Missing"}, {9, "Skin.Slider"}, {10, "Skin.Button"}}));
  // The documents are deep copies of the group's children, in order.
  XMLElement* first = loader.GetDocuments().GetRoot().GetFirstChild();
  // The copy is checked by its name and by its address, which must differ from the group's own
  // child. The loader can then build trees without relying on the caller's group.
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetAttribute("Name"), "Dialog");
  EXPECT_NE(first, m_Group->GetFirstChild());
}

TEST_F(GUILoaderTest, TreesAreBuiltByClassWithTheirAttributes) {
  Loader loader(Root());
  loader.Init(*m_Group, &m_Table, &m_Registry);
  // Starts after Init, so the log holds only what building the trees writes.
  TestSupport::LogCapture log;
  Component* tree = loader.CreateComponent("Dialog");
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->GetName(), "GUI.Component");
  EXPECT_EQ(tree->GetX(), 10);
  EXPECT_EQ(tree->GetWidth(), 200);
  EXPECT_EQ(tree->GetEdge(), EDGE_RAISED);
  // 12, 13, 14, 20 and 21: the unknown class is skipped with its subtree, the element
  // without a class silently.
  EXPECT_EQ(tree->GetChildren().size(), 5u);
  // Component 16 has a known class but sits inside the unknown one. It is dropped with its parent
  // and not moved up to the dialog.
  EXPECT_EQ(Find(tree, 16), nullptr);
  EXPECT_EQ(Find(tree, 17), nullptr);
  EXPECT_TRUE(log.Contains("ComponentFromXML: Unregistered class NoSuchClass"));
  EXPECT_TRUE(Find(tree, 12)->GetFlags() & CFT_TAB_STOP);
  EXPECT_EQ(Find(tree, 12)->GetParentComponent(), tree);

  Component* screen = loader.CreateComponent("Other");
  ASSERT_NE(screen, nullptr);
  auto* s = dynamic_cast<GUIScreen*>(screen);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetImage(), "Title");
  EXPECT_EQ(loader.CreateComponent("Nothing"), nullptr);
  // Neither tree was added to the root, so the test owns both and must delete them. The loader is
  // still alive at this point and can drop its entries for them.
  delete tree;
  delete screen;
}

// Each decoy carries its own ID, so the ID of the result tells which element was chosen. 9 matches
// by name only, 4 has the right caption on an element of another kind, 3 comes in a later
// document. The answer is 2, found although its document is nested in a holder.
TEST_F(GUILoaderTest, GUIDocumentsAreSearchedByCaptionOnly) {
  auto group = ParseXml(
      "<AssetGroup Type=\"GUIComponent\">\n"
      "<Component Name=\"Dialog\" Class=\"GUI.Component\" ID=\"9\"/>\n"
      "<Holder Name=\"Holder\"><GUIDocument>\n"
      "<Component Class=\"GUI.Component\" Caption=\"Editor\" ID=\"1\"/>\n"
      "<Other Class=\"GUI.Component\" Caption=\"Dialog\" ID=\"4\"/>\n"
      "<Component Class=\"GUI.Component\" Caption=\"Dialog\" ID=\"2\"/>\n"
      "</GUIDocument></Holder>\n"
      "<GUIDocument><Component Class=\"GUI.Component\" Caption=\"Dialog\" ID=\"3\"/></GUIDocument>\n"
      "</AssetGroup>\n");
  ASSERT_NE(group, nullptr);
  Loader loader(Root());
  // Runs with neither table nor registry, so searching and building must work without them.
  loader.Init(*group, nullptr, nullptr);
  std::unique_ptr<Component> dialog(loader.CreateComponent("Dialog"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetID(), 2);
  std::unique_ptr<Component> editor(loader.CreateComponent("Editor"));
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->GetID(), 1);
  // With a GUIDocument the names are no longer looked at.
  EXPECT_EQ(loader.CreateComponent("Holder"), nullptr);
}

// At the top of a definition a missing Class is reported, while the same gap on a child is passed
// over in silence. The valid child of "Bare" is not returned in its place.
TEST_F(GUILoaderTest, ADefinitionThatBuildsNothingIsLogged) {
  auto group = ParseXml(
      "<AssetGroup Type=\"GUIComponent\">\n"
      "<Component Name=\"Bare\" X=\"1\"><Component Class=\"GUI.Component\"/></Component>\n"
      "<Component Name=\"Odd\" Class=\"NoSuchClass\"/>\n"
      "</AssetGroup>\n");
  ASSERT_NE(group, nullptr);
  Loader loader(Root());
  loader.Init(*group, &m_Table, &m_Registry);
  TestSupport::LogCapture log;
  EXPECT_EQ(loader.CreateComponent("Bare"), nullptr);
  EXPECT_TRUE(log.Contains("Loader::CreateComponent Bare has no Class"));
  EXPECT_EQ(loader.CreateComponent("Odd"), nullptr);
  EXPECT_TRUE(log.Contains("ComponentFromXML: Unregistered class NoSuchClass"));
  // A name that no document has fails silently.
  log.Clear();
  EXPECT_EQ(loader.CreateComponent("Missing"), nullptr);
  EXPECT_TRUE(log.Lines().empty());
  // Asking for a null tree is allowed and answers false.
  EXPECT_FALSE(loader.HasPendingTree(nullptr));
}

TEST_F(GUILoaderTest, TableCaptionsFollowTheLanguage) {
  Loader loader(Root());
  loader.Init(*m_Group, &m_Table, &m_Registry);
  Component* tree = loader.CreateComponent("Dialog");
  Root()->Add(tree);
  EXPECT_EQ(Find(tree, 12)->GetCaption(), "Back");
  EXPECT_EQ(Find(tree, 13)->GetCaption(), "Tip");
  // The registry value is the language switch. Setting it makes the loader move the shared table
  // to that column and write the bound captions anew, with no call from the test.
  m_Registry.SetInt("GUI.Language", 2);
  EXPECT_EQ(m_Table.GetCurrentColumn(), 2);
  EXPECT_EQ(Find(tree, 12)->GetCaption(), "Zurueck");
  // "Stufe [level]" ends as "Stufe " because level has no value yet: an unset placeholder becomes
  // empty text and the space before it stays.
  EXPECT_EQ(Find(tree, 20)->GetCaption(), "Stufe ");
  m_Registry.SetInt("GUI.Language", 1);
  EXPECT_EQ(Find(tree, 12)->GetCaption(), "Back");
}

TEST_F(GUILoaderTest, PlaceholdersAreBoundToTheRegistry) {
  Loader loader(Root());
  loader.Init(*m_Group, &m_Table, &m_Registry);
  Component* tree = loader.CreateComponent("Dialog");
  Root()->Add(tree);
  // A template drops the character before the bracket; a table text keeps it.
  EXPECT_EQ(tree->GetCaption(), "Level");
  EXPECT_EQ(Find(tree, 20)->GetCaption(), "Level ");
  m_Registry.Set("level", "3");
  // Traced for "Level [level]" with level 3: the template form removes the space and the
  // placeholder and puts in 3, giving "Level3". The table form replaces the placeholder alone,
  // giving "Level 3".
  EXPECT_EQ(tree->GetCaption(), "Level3");
  EXPECT_EQ(Find(tree, 20)->GetCaption(), "Level 3");
  // The second change must start from the original template. The caption now reads "Level3" and
  // has no placeholder left to replace.
  m_Registry.Set("level", "4");
  EXPECT_EQ(tree->GetCaption(), "Level4");
  // A bracket that nothing closes stays, with the rest of the text.
  EXPECT_EQ(Find(tree, 21)->GetCaption(), "a [b");
  // The two kinds of caption are kept apart, each under the placeholder's name. The tree's own
  // caption is a template and component 20 reads from the table, so each appears in one map.
  EXPECT_EQ(loader.GetTemplateBindings().at("level").count(tree), 1u);
  EXPECT_EQ(loader.GetTableBindings().at("level"), (std::vector<Component*>{Find(tree, 20)}));
  // One closing handler each, however often the caption was bound.
  size_t handlers = 0;
  // Binding ran at creation and again on the registry changes. Counting the closing handlers that
  // belong to this loader shows that those runs did not pile up.
  for (const auto& h : tree->GetHandlers().at(OET_CLOSING)) handlers += h.Object() == &loader ? 1 : 0;
  EXPECT_EQ(handlers, 1u);
}

TEST_F(GUILoaderTest, APlaceholderThatNamesItselfEnds) {
  Loader loader(Root());
  loader.Init(*m_Group, &m_Table, &m_Registry);
  // With "x[loop]" every round removes the x before the bracket and puts "x[loop]" back, so the
  // text stays the same length and never loses its placeholder. Only the limit on substitutions
  // ends the loop.
  m_Registry.Set("loop", "x[loop]");
  std::unique_ptr<Component> tree(loader.CreateComponent("Loop"));
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->GetCaption(), "x[loop]");
  m_Registry.Set("loop", "[loop][loop]");
  EXPECT_EQ(tree->GetCaption().find("[loop]"), 0u);
  // The text-table form grows by the value each time: the bound stops it too.
  m_Table.SetByKey("30", "[loop]", 1);
  // The ID 30 selects the table row "30", and the flag set next makes the loader read the caption
  // from there. The component is never added to the root; ApplyText works on it directly.
  GUIComponent c(30);
  c.ModifyFlags(CFT_TEXT_FROM_TABLE, 0);
  m_Registry.Set("loop", "y[loop]");
  loader.ApplyText(&c, false);
  // The table form keeps the character before the bracket, so each round adds one y: "y[loop]",
  // "yy[loop]" and so on. The number of y's is then exactly the number of rounds allowed.
  EXPECT_EQ(c.GetCaption(), std::string(Loader::kMaxSubstitutions, 'y') + "[loop]");
}

TEST_F(GUILoaderTest, AddingATreeGivesItsTableTooltipsAndDefaultsOnce) {
  FakeAssetLoader assets;
  std::vector<std::unique_ptr<XTexture>> textures;
  XTexture* t = MakeTexture(textures, 64, 64);
  assets.AddSection("Skin.Button", t, 0, 0, 32, 16);
  assets.AddSection("Skin.Slider", t, 0, 16, 8, 8);
  Loader loader(Root());
  loader.Init(*m_Group, &m_Table, &m_Registry);
  // Set after Init on purpose, since Init wrote its own colour to the root. New components now
  // start with a value that differs from the loader's default, which shows when the default
  // arrives.
  Root()->SetColor(15, 0xFFAAAAAA);  // what components take at construction
  Component* tree = loader.CreateComponent("Dialog");
  auto* c12 = dynamic_cast<GUIComponent*>(Find(tree, 12));
  auto* c13 = dynamic_cast<GUIComponent*>(Find(tree, 13));
  ASSERT_NE(c12, nullptr);
  ASSERT_NE(c13, nullptr);
  EXPECT_EQ(c12->GetColour(15), 0xFFAAAAAAu);
  EXPECT_TRUE(loader.GetTooltips().empty());
  // Six are waiting: the dialog itself and its five children. Tooltips and defaults come only once
  // the tree is added.
  EXPECT_EQ(loader.PendingCount(tree), 6u);

  Root()->Add(tree);
  EXPECT_FALSE(loader.HasPendingTree(tree));
  // Colours it did not set itself, and the named sections (which the component's own
  // document could not have set: they overwrite).
  EXPECT_EQ(c12->GetColour(15), 0xFF102030u);
  // Component 13 set this colour in its own document, so the default must not replace it.
  // Component 12 set none and takes the loader's.
  EXPECT_EQ(c13->GetColour(15), 0xFF00FF00u);
  EXPECT_EQ(c12->GetCustomSection(10).Width, 32);
  EXPECT_EQ(c12->GetCustomSection(9).Width, 8);
  EXPECT_EQ(Root()->GetDefaultCustomSections().at(10).Width, 32);
  // A missing section is skipped silently.
  EXPECT_EQ(c12->GetCustomSection(0).Texture, nullptr);

  // Component 12 has a tooltip by table key and 13 by plain text. Component 14 has a text too, but
  // its HottipID of -1 turns the tooltip off.
  ASSERT_EQ(loader.GetTooltips().size(), 2u);
  auto* tip12 = dynamic_cast<TestTip*>(loader.GetTooltips().at(c12));
  auto* tip13 = dynamic_cast<TestTip*>(loader.GetTooltips().at(c13));
  ASSERT_NE(tip12, nullptr);
  ASSERT_NE(tip13, nullptr);
  EXPECT_EQ(tip12->GetCaption(), "Back");
  EXPECT_EQ(tip13->GetCaption(), "Plain tip");
  EXPECT_EQ(tip12->Target, c12);
  // A tooltip hangs on the root and not on its target, so deleting the target does not delete it
  // as a child. The loader has to see to that.
  EXPECT_EQ(tip12->GetParent(), Root());
  EXPECT_EQ(loader.GetTooltips().count(Find(tree, 14)), 0u);  // HottipID -1

  // A second add changes nothing.
  Root()->Remove(tree);
  // Marks the component with a value that a second run of the defaults would overwrite. Remove
  // only takes the tree off the root, so the same objects come back with the next Add.
  c12->SetColour(15, 0xFF000001, false);
  Root()->Add(tree);
  EXPECT_EQ(c12->GetColour(15), 0xFF000001u);
  EXPECT_EQ(tip12->Attached, 1);
  EXPECT_EQ(loader.GetTooltips().size(), 2u);
}

// Applying the defaults to one component of a big tree must not revisit the whole GUI: the
// root's default sections change once, so the walk that hands them to every component runs
// once per section, not once per component.
TEST_F(GUILoaderTest, DefaultsAndTooltipsCostEachComponentItsOwnShare) {
  // Counts how often any component recomputes its client area, used here as a measure of how often
  // the tree is walked. The counter sits in a static function because a local class cannot have
  // static data members.
  struct Counted : GUIComponent {
    Counted() : GUIComponent(0) {}
    void RecalcClientRect() override {
      ++Calls();
      GUIComponent::RecalcClientRect();
    }
    static int& Calls() {
      static int calls = 0;
      return calls;
    }
    static ICloneAble* Make() { return new Counted; }
  };
  Root()->Register("Counted", &Counted::Make);
  FakeAssetLoader assets;
  std::vector<std::unique_ptr<XTexture>> textures;
  XTexture* t = MakeTexture(textures, 64, 64);
  assets.AddSection("Skin.Button", t, 0, 0, 32, 16);
  assets.AddSection("Skin.Slider", t, 0, 16, 8, 8);
  const int n = 60;
  std::string group =
      "<AssetGroup Type=\"GUIComponent\" CustomSection.Button=\"Skin.Button\" "
      "CustomSection.Slider=\"Skin.Slider\">\n<Component Name=\"Big\" Class=\"Counted\" W=\"800\" H=\"600\">\n";
  // IDs start at 100, so component 107 gets "Tip 7". The check at the end uses this to prove that
  // no tooltip landed on the wrong component.
  for (int i = 0; i < n; ++i)
    group += "<Component Class=\"Counted\" ID=\"" + std::to_string(100 + i) + "\" W=\"10\" H=\"10\" "
             "HotTipText=\"Tip " + std::to_string(i) + "\"/>\n";
  group += "</Component>\n</AssetGroup>\n";
  auto element = ParseXml(group);
  ASSERT_NE(element, nullptr);
  Loader loader(Root());
  loader.Init(*element, &m_Table, &m_Registry);
  Component* tree = loader.CreateComponent("Big");
  ASSERT_NE(tree, nullptr);
  ASSERT_EQ(tree->GetChildren().size(), static_cast<size_t>(n));

  // Building the tree recomputes areas too. Resetting here leaves only the cost of adding it.
  Counted::Calls() = 0;
  Root()->Add(tree);
  // Two sections, each new to the root once: two walks over the n + 1 components, plus a
  // few calls per component of its own. A walk per component would make it about 2 n^2.
  EXPECT_LT(Counted::Calls(), 10 * (n + 1));
  EXPECT_EQ(loader.GetTooltips().size(), static_cast<size_t>(n));
  for (Component* c : tree->GetChildren()) {
    auto* skinned = dynamic_cast<GUIComponent*>(c);
    ASSERT_NE(skinned, nullptr);
    EXPECT_EQ(skinned->GetCustomSection(10).Width, 32);
    EXPECT_EQ(skinned->GetCustomSection(9).Width, 8);
    EXPECT_EQ(skinned->GetColour(15), loader.GetColor(15));
    ASSERT_EQ(loader.GetTooltips().count(c), 1u);
    EXPECT_EQ(loader.GetTooltips().at(c)->GetCaption(), "Tip " + std::to_string(c->GetID() - 100));
  }

  // Closing the components takes their tooltips along, each found without a search.
  Root()->Delete(tree);
  Root()->DeletePending();
  EXPECT_TRUE(loader.GetTooltips().empty());
  // The tooltips are top-level children beside the tree and are marked only when their targets
  // close. A further pass lets the marked ones go before the root is checked for being empty.
  Root()->DeletePending();
  EXPECT_TRUE(Root()->GetChildren().empty());
}

TEST_F(GUILoaderTest, TheTextTableIsHandedToEveryComponent) {
  class TableWatcher : public GUIComponent {
   public:
    // Records the table and passes the event on, so the component still behaves as usual.
    bool ProcessEvent(const GUI::ComponentEvent& e) override {
      if (e.Type == CET_SET_TEXT_TABLE) Table = e.Param;
      return GUIComponent::ProcessEvent(e);
    }
    // Starts at -1 and not 0, so that "never told" differs from "told there is no table".
    intptr_t Table = -1;
  };
  Root()->Register("Test.TableWatcher", [] { return static_cast<ICloneAble*>(new TableWatcher); });
  auto group = ParseXml(
      "<AssetGroup Type=\"GUIComponent\"><Component Name=\"W\" Class=\"Test.TableWatcher\">"
      "<Component Class=\"Test.TableWatcher\" ID=\"2\"/></Component></AssetGroup>");
  Loader loader(Root());
  loader.Init(*group, &m_Table, &m_Registry);
  auto* tree = dynamic_cast<TableWatcher*>(loader.CreateComponent("W"));
  ASSERT_NE(tree, nullptr);
  auto* child = dynamic_cast<TableWatcher*>(tree->FindChildByID(2));
  // Creation alone does not hand out the table; adding the tree to the root does, and it reaches
  // the child as well as the top.
  EXPECT_EQ(tree->Table, -1);
  Root()->Add(tree);
  EXPECT_EQ(tree->Table, GUI::ToParam(&m_Table));
  EXPECT_EQ(child->Table, GUI::ToParam(&m_Table));
}

TEST_F(GUILoaderTest, ClosingAComponentDeletesItsTooltipAndItsBindings) {
  Loader loader(Root());
  loader.Init(*m_Group, &m_Table, &m_Registry);
  Component* tree = loader.CreateComponent("Dialog");
  Root()->Add(tree);
  Component* c12 = Find(tree, 12);
  Component* tip = loader.GetTooltips().at(c12);
  // The map entry goes at once, but the tooltip is only flagged and stays in memory until the
  // root's next update. That is why its flags can still be read on the next line.
  Root()->RemoveComponent(c12);
  EXPECT_TRUE(tip->GetFlags() & CFT_DELETED);
  EXPECT_EQ(loader.GetTooltips().count(c12), 0u);
  Root()->Update(0.0f);

  Root()->RemoveComponent(tree);
  Root()->Update(0.0f);
  EXPECT_TRUE(loader.GetTooltips().empty());
  EXPECT_TRUE(loader.GetTemplateBindings().empty());
  EXPECT_TRUE(loader.GetTableBindings().empty());
  EXPECT_TRUE(Root()->GetChildren().empty());
  // Nothing is left that a change could reach.
  m_Registry.Set("level", "5");
  m_Registry.SetInt("GUI.Language", 2);
}

// The opposite order of the previous test: the tooltip goes while its target lives on. The loader
// must forget the pair, and the target must no longer list the tip as a listener.
TEST_F(GUILoaderTest, ATooltipThatGoesFirstLeavesItsTarget) {
  Loader loader(Root());
  loader.Init(*m_Group, &m_Table, &m_Registry);
  Component* tree = loader.CreateComponent("Dialog");
  Root()->Add(tree);
  Component* c13 = Find(tree, 13);
  Component* tip = loader.GetTooltips().at(c13);
  Root()->RemoveComponent(tip);
  Root()->Update(0.0f);
  EXPECT_EQ(loader.GetTooltips().count(c13), 0u);
  // The target's events reach no dead listener.
  c13->RaiseGlobalEvent(OET_MOUSE_ENTER);
}

TEST_F(GUILoaderTest, APlainListenerTooltipIsUnlinkedByTheLoader) {
  // Replaces the factory from SetUp. This class has no AttachTooltip and does not unlink itself
  // when it dies, so the loader has to add and remove it as a listener of the target.
  Root()->Register("Hottip", &MakeProbeTip);
  Loader loader(Root());
  loader.Init(*m_Group, &m_Table, &m_Registry);
  Component* tree = loader.CreateComponent("Dialog");
  Root()->Add(tree);
  Component* c13 = Find(tree, 13);
  Component* tip = loader.GetTooltips().at(c13);
  Root()->RemoveComponent(tip);
  Root()->Update(0.0f);
  EXPECT_FALSE(GUITest::Probe::IsLiveOrNull(tip));
  // A dead listener would be called here.
  c13->RaiseGlobalEvent(OET_MOUSE_ENTER);
  Root()->RemoveComponent(tree);
  Root()->Update(0.0f);
  // Dead probes leave poisoned storage behind. If it is unchanged after the event and the removal
  // of the tree, nothing wrote to a dead tooltip.
  EXPECT_TRUE(GUITest::GraveyardUntouched());
}

TEST_F(GUILoaderTest, PendingTreesForgetWhatCloses) {
  Loader loader(Root());
  loader.Init(*m_Group, &m_Table, &m_Registry);
  Component* tree = loader.CreateComponent("Dialog");
  ASSERT_EQ(loader.PendingCount(tree), 6u);
  Component* c13 = Find(tree, 13);
  // Deletes the child while the tree is still waiting. Its entry must leave the list, so that
  // adding the tree later does not reach a dead component: six become five.
  tree->Delete(c13);
  tree->DeletePending();
  EXPECT_EQ(loader.PendingCount(tree), 5u);
  // A tree that closes before it is added leaves no entry behind.
  tree->ProcessEvent(GUI::ComponentEvent(CET_CLOSE));
  EXPECT_FALSE(loader.HasPendingTree(tree));
  Root()->Add(tree);
  EXPECT_TRUE(loader.GetTooltips().empty());
  // A new tree replaces what an old one at its address left.
  Root()->RemoveComponent(tree);
  Root()->Update(0.0f);
  // The allocator may hand out the old address again. The count must be six from the new tree
  // alone, with nothing carried over from the old one.
  Component* again = loader.CreateComponent("Dialog");
  EXPECT_EQ(loader.PendingCount(again), 6u);
  delete again;
}

// A plain delete skips the closing step that the other tests rely on. The loader must learn of the
// death all the same and clear its pending trees, both binding maps and the tooltips.
TEST_F(GUILoaderTest, ComponentsDestroyedWithoutClosingLeaveEveryMap) {
  Loader loader(Root());
  loader.Init(*m_Group, &m_Table, &m_Registry);
  // A tree that is never added and destroyed directly: its pending entry and the bindings of
  // its captions go with it.
  Component* lost = loader.CreateComponent("Dialog");
  ASSERT_TRUE(loader.HasPendingTree(lost));
  ASSERT_FALSE(loader.GetTemplateBindings().empty());
  ASSERT_FALSE(loader.GetTableBindings().empty());
  delete lost;
  EXPECT_FALSE(loader.HasPendingTree(lost));
  EXPECT_TRUE(loader.GetTemplateBindings().empty());
  EXPECT_TRUE(loader.GetTableBindings().empty());
  // Changes both the placeholder and the language after the delete, so that a leftover binding of
  // either kind would be used.
  m_Registry.Set("level", "7");
  m_Registry.SetInt("GUI.Language", 2);

  // Tooltip targets and tooltips destroyed directly: the entries and the tooltip go.
  Component* tree = loader.CreateComponent("Dialog");
  Root()->Add(tree);
  ASSERT_EQ(loader.GetTooltips().size(), 2u);
  Component* c12 = Find(tree, 12);
  Component* tip12 = loader.GetTooltips().at(c12);
  delete c12;
  EXPECT_EQ(loader.GetTooltips().count(c12), 0u);
  EXPECT_TRUE(tip12->GetFlags() & CFT_DELETED);
  // The tooltip is flagged but not yet destroyed, so its target can still be read. It must be null
  // by now, or the tip's destructor would call into the deleted component.
  EXPECT_EQ(static_cast<TestTip*>(tip12)->Target, nullptr);  // it left the target first
  Component* c13 = Find(tree, 13);
  delete loader.GetTooltips().at(c13);
  EXPECT_TRUE(loader.GetTooltips().empty());
  c13->RaiseGlobalEvent(OET_MOUSE_ENTER);
  Root()->Update(0.0f);
  m_Registry.Set("level", "8");
  // Losing a child and two tooltips must not disturb the rest: the dialog's own caption is still
  // bound and follows the registry.
  EXPECT_EQ(tree->GetCaption(), "Level8");
}

TEST_F(GUILoaderTest, ADeadLoaderLeavesNoHandlersOnTreesNotYetAdded) {
  auto loader = std::make_unique<Loader>(Root());
  // Kept only as an address to compare with. It is not followed once the loader is gone.
  const void* dead = loader.get();
  loader->Init(*m_Group, &m_Table, &m_Registry);
  Component* tree = loader->CreateComponent("Dialog");
  loader.reset();
  // These three cover the different ties: the dialog with its template caption, 12 with a tooltip
  // due, and 20 with a table caption.
  for (Component* c : {tree, Find(tree, 12), Find(tree, 20)})
    for (const auto& entry : c->GetHandlers())
      for (const auto& h : entry.second) EXPECT_NE(h.Object(), dead);
  // The tree is used as normal without its loader. A handler left on it would be called during the
  // add or the close.
  Root()->Add(tree);
  Root()->RemoveComponent(tree);
  Root()->Update(0.0f);
}

// The inner block ends the first loader before the second is made, so only one loader at a time
// serves the root.
TEST_F(GUILoaderTest, WithoutTableTooltipsHaveNoTextAndNoTipClassMeansNoTooltip) {
  {
    Loader loader(Root());
    loader.Init(*m_Group, nullptr, &m_Registry);
    Component* tree = loader.CreateComponent("Dialog");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(Find(tree, 12)->GetCaption(), "x");  // no table: captions stay
    Root()->Add(tree);
    ASSERT_EQ(loader.GetTooltips().size(), 2u);
    // The key has no table to be looked up in, so the tooltip exists with empty text. Plain text
    // needs no table and is unaffected.
    EXPECT_EQ(loader.GetTooltips().at(Find(tree, 12))->GetCaption(), "");
    EXPECT_EQ(loader.GetTooltips().at(Find(tree, 13))->GetCaption(), "Plain tip");
    Root()->DeleteAll(false);
  }
  // A factory that returns null must lead to no tooltip and no map entry, while captions are still
  // set as usual.
  Root()->Register("Hottip", &MakeNoTip);
  Loader loader(Root());
  loader.Init(*m_Group, &m_Table, &m_Registry);
  Component* tree = loader.CreateComponent("Dialog");
  Root()->Add(tree);
  EXPECT_TRUE(loader.GetTooltips().empty());
  EXPECT_EQ(Find(tree, 12)->GetCaption(), "Back");
}

TEST_F(GUILoaderTest, DefaultsWithoutAssetLoaderGiveColoursOnly) {
  Loader loader(Root());
  loader.Init(*m_Group, &m_Table, &m_Registry);
  GUIComponent c;
  // Passing true marks the colour as the component's own, so the default for index 8 is not
  // applied. Index 15 was left alone and takes the default.
  c.SetColour(8, 0xFF999999, true);
  TestSupport::LogCapture log;
  loader.ApplyDefaultValues(&c);
  EXPECT_TRUE(log.Contains("Loader::ApplyDefaultValues called, but no AssetLoader service found"));
  EXPECT_EQ(c.GetColour(15), 0xFF102030u);
  EXPECT_EQ(c.GetColour(8), 0xFF999999u);
  EXPECT_EQ(c.GetCustomSection(10).Texture, nullptr);
}

TEST_F(GUILoaderTest, ADeadLoaderLeavesNoHandlersBehind) {
  auto loader = std::make_unique<Loader>(Root());
  const void* dead = loader.get();
  loader->Init(*m_Group, &m_Table, &m_Registry);
  Component* tree = loader->CreateComponent("Dialog");
  Root()->Add(tree);
  // A registry change makes the loader go over its bound captions again, so the handlers from that
  // round must be removed along with the first ones.
  m_Registry.Set("level", "1");
  auto mentions = [dead](Component* c) {
    for (const auto& entry : c->GetHandlers())
      for (const auto& h : entry.second)
        if (h.Object() == dead) return true;
    return false;
  };
  // Shows that handlers of the loader are there to begin with. Without this, finding none after
  // the reset would prove nothing.
  EXPECT_TRUE(mentions(tree));
  EXPECT_TRUE(mentions(Find(tree, 12)));
  loader.reset();
  EXPECT_FALSE(mentions(tree));
  EXPECT_FALSE(mentions(Find(tree, 12)));
  // Closing, removing and adding the tree again call nobody.
  Root()->Remove(tree);
  Root()->Add(tree);
  Root()->RemoveComponent(tree);
  Root()->Update(0.0f);
}

TEST_F(GUILoaderTest, DamagedDocumentsFailCleanly) {
  const std::string valid(kGroup);
  // Runs one damaged text through the whole life of a loader. Text that does not parse ends the
  // round early; for the rest, any tree that still comes out is added, closed and deleted before
  // the loader dies.
  auto exercise = [&](const std::string& text) {
    auto group = ParseXml(text);
    if (!group) return;
    Loader loader(Root());
    loader.Init(*group, &m_Table, &m_Registry);
    for (const char* name : {"Dialog", "Other", "Loop"}) {
      if (Component* tree = loader.CreateComponent(name)) {
        Root()->Add(tree);
        Root()->RemoveComponent(tree);
      }
    }
    Root()->Update(0.0f);
    Root()->DeleteAll(false);
  };
  // Cuts the document off at every seventh length, starting with the empty text.
  for (size_t n = 0; n < valid.size(); n += 7) exercise(valid.substr(0, n));
  for (size_t i = 0; i < valid.size(); i += 5) {
    std::string flipped = valid;
    // Changes one character at a time and keeps the length. At position 0, for example, '<' (0x3C)
    // becomes 'f' (0x66). The damage falls on tags, names and values alike.
    flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
    exercise(flipped);
  }
  EXPECT_TRUE(Root()->GetChildren().empty());
}

// A document's "Flags" with the deleted bit made a component no parent had pending, which
// every later Delete and DeleteAll skipped: each tree built and deleted so stayed for good.
TEST_F(GUILoaderTest, TreesWhoseFlagsCarryTheDeletedBitAreDeletedAllTheSame) {
  std::unique_ptr<XMLElement> group = ParseXml(
      "<AssetGroup Type=\"GUIComponent\">"
      "<Component Name=\"Gone\" Class=\"GUI.Component\" W=\"50\" H=\"20\" Flags=\"64\"/>"
      "<Component Name=\"Every\" Class=\"GUI.Component\" W=\"50\" H=\"20\" Flags=\"4294967295\"/>"
      "<Component Name=\"Parent\" Class=\"GUI.Component\" W=\"200\" H=\"100\" Flags=\"0\">"
      "<Component Class=\"GUI.Component\" ID=\"1\" Flags=\"64\"/>"
      "<Component Class=\"GUI.Component\" ID=\"2\" Flags=\"64\" HotTipText=\"tip\"/></Component>"
      "</AssetGroup>");
  ASSERT_NE(group, nullptr);
  Loader loader(Root());
  loader.Init(*group, &m_Table, &m_Registry);
  enum Way { kDelete, kRemoveComponent, kDeleteAll };
  // Taken before any tree exists. Coming back to this number after each round shows that tree,
  // children and tooltip were really destroyed and not just taken off the root.
  const int64_t live = GUI::ProbeCounters::LiveComponents;
  for (const char* name : {"Gone", "Every", "Parent"}) {
    // Each document goes through each way of deleting three times, 27 rounds in all, because a
    // component left behind by one round would spoil the counts of the next.
    for (Way way : {kDelete, kRemoveComponent, kDeleteAll}) {
      for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(testing::Message() << name << ", way " << way << ", cycle " << cycle);
        Component* tree = loader.CreateComponent(name);
        ASSERT_NE(tree, nullptr);
        Root()->Add(tree);
        // The documents ask for the bit with 64 and with 4294967295, which sets all 32 bits. It
        // must not be on the component once that is part of the GUI.
        EXPECT_EQ(tree->GetFlags() & CFT_DELETED, 0u);
        if (std::string(name) == "Parent") {
          // Its tooltip is at the top level beside it.
          EXPECT_EQ(Root()->GetChildren().size(), 2u);
          const int64_t withChildren = GUI::ProbeCounters::LiveComponents;
          // Deletes the children but keeps their parent. They must go although their flags named
          // the deleted bit, and the parent's list must be empty straight away.
          tree->DeleteAll(false);
          EXPECT_TRUE(tree->GetChildren().empty());
          // The tooltip goes with its component, at the root's next pass.
          Root()->DeletePending();
          EXPECT_EQ(Root()->GetChildren().size(), 1u);
          // Three fewer are alive: components 1 and 2, and the one tooltip, which belongs to
          // component 2.
          EXPECT_EQ(GUI::ProbeCounters::LiveComponents, withChildren - 3) << "both children and the tooltip";
        }
        switch (way) {
          case kDelete: Root()->Delete(tree); break;
          case kRemoveComponent: Root()->RemoveComponent(tree); break;
          case kDeleteAll: Root()->DeleteAll(false); break;
        }
        Root()->DeletePending();
        EXPECT_TRUE(Root()->GetChildren().empty());
        EXPECT_EQ(GUI::ProbeCounters::LiveComponents, live);
        Root()->DeleteAll(false);
      }
    }
  }
}
