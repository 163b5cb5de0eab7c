// The executable's asset types and set-up: building, GUI skin, tileset animations, accessors, release.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Database.h"
#include "foundation/Environment.h"
#include "foundation/FileStream.h"
#include "foundation/Paths.h"
#include "foundation/Table.h"
#include "foundation/XMLElement.h"
#include "framework/AppAssets.h"
#include "framework/XAssetLayeredMap.h"
#include "framework/XAssetLoader.h"
#include "framework/XAssetScript.h"
#include "framework/XAssetSpline.h"
#include "framework/XAssetTileset.h"
#include "framework/XAssetValueList.h"
#include "framework/XAssetValueTable.h"
#include "interfaces/XFont.h"
#include "interfaces/XTexture.h"
#include "testsupport/LogCapture.h"

namespace {

using namespace Trevane::Asset;

// Binary mode keeps line breaks and zero bytes as given. When the file cannot be opened the name
// is returned all the same, so the failure appears later, where a test loads the file.
std::string WriteFile(const std::string& name, const std::string& bytes) {
  FILE* file = std::fopen(name.c_str(), "wb");
  if (!file) return name;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  return name;
}

// Low byte first, whatever the machine: 0x1234 becomes the bytes 34 12 00 00.
void PutU32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}
// A length and then the bare characters, with no terminating zero: "Menu" takes 4 + 4 = 8 bytes.
void PutString(std::string& out, const std::string& text) {
  PutU32(out, static_cast<uint32_t>(text.size()));
  out += text;
}

// A version-4 database with one key table "Menu" (column 1, key "12" = "Back").
std::string TextBase() {
  std::string db;
  PutU32(db, 0x1234);
  PutU32(db, 4);
  PutU32(db, 1);
  PutU32(db, 1);
  PutU32(db, 1);
  PutString(db, "Menu");
  PutU32(db, 0x100);
  PutU32(db, 1);
  PutU32(db, 1);
  PutU32(db, 1);
  // The row is its key followed by the text of its one column, both as counted strings.
  PutString(db, "12");
  PutString(db, "Back");
  return db;
}

// Valid entries are mixed with ones the readers must pass over or resolve: a second text base
// whose file does not exist, foreign elements such as "Other" and "Skip", a tile with both
// Animation and Section, the key "Walk" given twice and an edge naming an undeclared section.
// Several groups are not in alphabetical order, so a test can tell name order from file order.
// Many tests depend on these exact names, counts and positions.
const char* const kGameProject =
    "<AssetProject>\n"
    "<AssetGroup Type=\"Textbase\"><T Name=\"Main\" File=\"fwassets_texts.db\"/>"
    "<T Name=\"Second\" File=\"fwassets_missing.db\"/></AssetGroup>\n"
    "<AssetGroup Type=\"Spline\">\n"
    "<Spline Name=\"Path\"><Point X=\"0\" Y=\"0\" ControlX1=\"-1\" ControlY1=\"0\" ControlX2=\"3\" ControlY2=\"4\"/>"
    "<Point X=\"2\" Y=\"1\" ControlX1=\"2\" ControlY1=\"1\" ControlX2=\"9\" ControlY2=\"9\"/><Other X=\"5\"/></Spline>\n"
    "<Curve Name=\"Wrong\"><Point X=\"1\"/></Curve>\n"
    "</AssetGroup>\n"
    "<AssetGroup Type=\"Script\"><S Name=\"Intro\" File=\"intro.lua\"/></AssetGroup>\n"
    "<AssetGroup Type=\"Layered Map\"><M Name=\"World\" DataFile=\"world.map\"/></AssetGroup>\n"
    "<AssetGroup Type=\"Animation\">\n"
    "<A Name=\"Water\"><Frame Section=\"W.1\" Length=\"100\"/><Frame Section=\"W.2\" Length=\"50\"/></A>\n"
    "<A Name=\"Blink\"><Frame Section=\"B.1\" Length=\"0\"/><Skip Section=\"X\"/></A>\n"
    "<A Name=\"Empty\"/>\n"
    "</AssetGroup>\n"
    "<AssetGroup Type=\"Tileset\"><Set Name=\"Tiles\">"
    "<Tile Section=\"Tile.Grass\" Type=\"1\"/><Tile Animation=\"Water\" Section=\"Ignored\" Type=\"7\"/>"
    "<Tile Animation=\"Blink\" Type=\"-2\"/><Other Section=\"No\"/><Tile Section=\"Tile.Odd\" Type=\"1-2\"/>"
    "</Set></AssetGroup>\n"
    "<AssetGroup Type=\"ParameterTable\"><P Name=\"Speeds\"><V Name=\"Walk\" Value=\"3\"/>"
    "<V Name=\"Run\" Value=\"5\"/><V Name=\"Walk\" Value=\"4\"/></P></AssetGroup>\n"
    "<AssetGroup Type=\"ValueTable\"><VT Name=\"Ranks\"><R>Novice</R><R>Adept &amp; more</R><R></R><R>Master</R></VT></AssetGroup>\n"
    "<AssetGroup Type=\"GUIComponent\" TextTable=\"Menu\" Font=\"Skin\" EdgeTopLeft=\"GUI.TL\" EdgeRight=\"GUI.R\" "
    "EdgeBottomRight=\"Nowhere\"><Doc Name=\"Empty\" Class=\"GUI.Component\"/></AssetGroup>\n"
    "<AssetGroup Type=\"Image\"><I Name=\"Tiles.1\"/></AssetGroup>\n"
    "<AssetGroup Type=\"ImageSection\"><S Name=\"GUI.TL\"/><S Name=\"GUI.R\"/><S Name=\"W.1\"/><S Name=\"W.2\"/></AssetGroup>\n"
    "<AssetGroup Type=\"Font\"><F Name=\"Skin\"/><F Name=\"Other\"/></AssetGroup>\n"
    "<AssetGroup Type=\"Sound\"><Snd Name=\"Jump\"/></AssetGroup>\n"
    "</AssetProject>\n";

// The least that makes XFont usable as an object. The tests compare its address and never draw
// with it.
struct TestFont : XFont {
  void Reload() override {}
  void ReleaseLetters() override {}
};

// Stand-ins for what the renderer and the sound plug-in install.
struct FakeAsset : XAsset {
  FakeAsset(const char* key, void* value) : Key(key), Value(value) {}
  bool Unload() override { return false; }
  // The key must match exactly, including its case; any other key gives null.
  void* Get(const char* key) override { return Key == key ? Value : nullptr; }
  std::string Key;
  // Not owned. It points to a member of the fixture or a local of a test, or it carries a plain
  // number such as a sound handle.
  void* Value;
};

// Loads and builds the whole test project before each test and takes it down afterwards. The
// loader is one shared instance, so whatever a test leaves in it would be seen by the next.
class GameAssets : public ::testing::Test {
 protected:
  // The order matters: both files must exist before the project is loaded, and LoadAssets builds
  // from the loaded project while reading the text base file.
  void SetUp() override {
    WriteFile("fwassets_texts.db", TextBase());
    WriteFile("fwassets_game.assetproject", kGameProject);
    ASSERT_TRUE(AppAssets::LoadProject("fwassets_game.assetproject", true, ""));
    ASSERT_TRUE(AppAssets::LoadAssets(texts, animations));
    loader = XAssetLoader::Instance();
  }

  // The fake assets come out first, because this fixture owns them and the release must not find
  // them in the loader. The explicit Unload covers tests that removed the loader service, since
  // ReleaseAssets does nothing without it. The framework's animation list is unbound last, because
  // it refers to a member that is about to be destroyed.
  void TearDown() override {
    for (auto& installed : fakes) loader->SetAsset(installed.first, installed.second, nullptr);
    AppAssets::ReleaseAssets();
    XAssetLoader::Instance()->Unload();
    CNorvikApp2d::SetAnimationList(nullptr);
  }

  // Builds the renderer-side assets the accessors read.
  void InstallRendererAssets() {
    // The two sections share one texture and differ in X alone (16 and 48), so a test can tell
    // which of them it was given.
    texture.Width = 64;
    section.Texture = &texture;
    section.Width = 16;
    section.X = 16;
    sectionR = section;
    sectionR.X = 48;
    Install(1, "Tiles.1", "Texture", &texture);
    Install(2, "GUI.TL", "Section", &section);
    Install(2, "GUI.R", "Section", &sectionR);
    Install(2, "W.1", "Section", &section);
    Install(5, "Skin", "Font", &font);
    // A handle above 4 GB must come through whole.
    Install(4, "Jump", "Sound", reinterpret_cast<void*>(static_cast<intptr_t>(0x123456789LL)));
  }

  // Looks for the declared entry of that name and puts a fake asset into its slot. The slot is
  // noted in fakes so that TearDown can empty it. A name the project does not declare fails the
  // test instead of being added.
  void Install(int type, const char* name, const char* key, void* value) {
    for (int index = 0; index < loader->GetAssetCount(type); ++index)
      if (loader->GetXML(type, index)->GetAttribute("Name") == name) {
        // The loader gets a bare pointer while the object stays owned here. Being on the heap, it
        // keeps its address when the vector grows.
        objects.emplace_back(new FakeAsset(key, value));
        loader->SetAsset(type, index, objects.back().get());
        fakes.emplace_back(type, index);
        return;
      }
    FAIL() << name;
  }

  // The loader keeps ownership of the result. Null means the entry is unknown or not built.
  XAsset* Built(int type, const char* name) { return loader->GetAsset(type, name); }

  Zor::Database::Database texts;
  // LoadAssets binds this object to the framework by address, so it has to live until TearDown
  // unbinds it.
  tAnimationList animations;
  XAssetLoader* loader = nullptr;
  XTexture texture;
  XTextureSection section, sectionR;
  TestFont font;
  std::vector<std::unique_ptr<FakeAsset>> objects;
  // Type and index of the slots that hold a fake asset. A test that empties those slots itself
  // must clear this list too.
  std::vector<std::pair<int, int>> fakes;
};

TEST_F(GameAssets, LoadAssetsBuildsTheExecutableTypes) {
  EXPECT_EQ(Zor::Service::Environment::Instance()->GetService("AssetLoader"),
            static_cast<Zor::IService*>(loader));
  // Only the first text base is read.
  ASSERT_NE(texts.GetTable("Menu"), nullptr);
  // The second text base names a missing file. That LoadAssets succeeded nevertheless agrees with
  // reading the first one alone.
  EXPECT_EQ(texts.GetTable("Menu")->GetCount(), 1u);

  auto* spline = dynamic_cast<XAssetSpline*>(Built(8, "Path"));
  ASSERT_NE(spline, nullptr);
  ASSERT_EQ(spline->Points.size(), 2u);
  // Both flags set: the second control point mirrors the first through the point.
  EXPECT_FLOAT_EQ(spline->Points[0].Control2X, 1.0f);
  // The file gave (3, 4) for this control point. Mirroring (-1, 0) through the point (0, 0)
  // replaces it by (1, 0).
  EXPECT_FLOAT_EQ(spline->Points[0].Control2Y, 0.0f);
  EXPECT_FLOAT_EQ(spline->Points[1].Control2X, 2.0f);  // C1 on the point: C2 becomes it
  EXPECT_FLOAT_EQ(spline->Points[1].Control2Y, 1.0f);
  EXPECT_TRUE(spline->Points[1].Align && spline->Points[1].MatchLength);
  // The entry is a "Curve", not a "Spline". It still gets an object, so its index stays usable,
  // but its points are not read.
  auto* wrong = dynamic_cast<XAssetSpline*>(Built(8, "Wrong"));
  ASSERT_NE(wrong, nullptr);
  EXPECT_TRUE(wrong->Points.empty());

  auto* script = dynamic_cast<XAssetScript*>(Built(14, "Intro"));
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(script->File, "intro.lua");
  auto* map = dynamic_cast<XAssetLayeredMap*>(Built(11, "World"));
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->Name, "World");
  EXPECT_EQ(map->DataFile, "world.map");

  // Animations in asset index (name) order: Blink 0, Empty 1, Water 2.
  ASSERT_EQ(animations.size(), 3u);
  auto* water = dynamic_cast<XAssetAnimation*>(Built(3, "Water"));
  ASSERT_NE(water, nullptr);
  // The ID is the position in name order and also the index into the animation list. The file
  // declares Water first, yet its ID is 2.
  EXPECT_EQ(water->AnimationID, 2);
  ASSERT_EQ(water->Frames.size(), 2u);
  EXPECT_EQ(water->Frames[1].Section, "W.2");
  EXPECT_FLOAT_EQ(water->Frames[1].Length, 50.0f);
  EXPECT_EQ(animations[2].size(), 2u);
  EXPECT_EQ(animations[0].size(), 1u);  // "Skip" is no frame
  EXPECT_TRUE(animations[1].empty());
  // The addresses are compared: the framework uses this very list, not a copy.
  EXPECT_EQ(&CNorvikApp2d::AnimationList(), &animations);

  auto* tileset = dynamic_cast<XAssetTileset*>(Built(10, "Tiles"));
  ASSERT_NE(tileset, nullptr);
  // Five child elements, four tiles: "Other" is skipped and takes up no index.
  ASSERT_EQ(tileset->Tiles.size(), 4u);
  EXPECT_EQ(tileset->Tiles[0].Section, "Tile.Grass");
  EXPECT_TRUE(tileset->Tiles[0].Animation.empty());
  EXPECT_EQ(tileset->Tiles[0].Type, 1);
  // When a tile names both, the animation wins and the section is left empty.
  EXPECT_EQ(tileset->Tiles[1].Animation, "Water");
  EXPECT_TRUE(tileset->Tiles[1].Section.empty());
  EXPECT_EQ(tileset->Tiles[1].Type, 7);
  EXPECT_EQ(tileset->Tiles[2].Type, -2);
  // Types go through the decimal reader, which passes over a '-' after the first digit.
  EXPECT_EQ(tileset->Tiles[3].Type, 12);

  auto* speeds = dynamic_cast<XAssetValueList*>(Built(12, "Speeds"));
  ASSERT_NE(speeds, nullptr);
  // "Walk" is given as 3 and later as 4; the later value replaces the earlier one.
  EXPECT_EQ(speeds->Values, (std::map<std::string, std::string>{{"Run", "5"}, {"Walk", "4"}}));
  auto* ranks = dynamic_cast<XAssetValueTable*>(Built(13, "Ranks"));
  ASSERT_NE(ranks, nullptr);
  // The empty row is kept, because rows are addressed by position and dropping it would move
  // "Master" from 3 to 2. The entity &amp; arrives decoded.
  EXPECT_EQ(ranks->Values, (std::vector<std::string>{"Novice", "Adept & more", "", "Master"}));

  // The renderer's and the sound plug-in's types stay unbuilt.
  for (int type : {1, 2, 4, 5, 7})
    for (int index = 0; index < loader->GetAssetCount(type); ++index)
      EXPECT_EQ(loader->GetAssetByIndex(type, index), nullptr) << type;
}

// Get takes its keys in any case and returns null for an unknown or null key. Unload empties the
// object but does not delete it, so the pointers used here stay valid afterwards.
TEST_F(GameAssets, AssetKeysAndUnload) {
  auto* water = Built(3, "Water");
  EXPECT_EQ(water->Get("animation"), &dynamic_cast<XAssetAnimation*>(water)->Frames);
  // This key yields the number itself packed into the pointer, not an address. It must be cast
  // back and never dereferenced.
  EXPECT_EQ(reinterpret_cast<intptr_t>(water->Get("ANIMATIONID")), 2);
  // The keys are a set of their own: the name of the C++ member is not one of them.
  EXPECT_EQ(water->Get("Frames"), nullptr);
  EXPECT_EQ(water->Get(nullptr), nullptr);
  EXPECT_FALSE(water->Unload());
  auto* spline = Built(8, "Path");
  EXPECT_EQ(spline->Get("sPlInE"), &dynamic_cast<XAssetSpline*>(spline)->Points);
  EXPECT_EQ(spline->Get("Point"), nullptr);
  EXPECT_FALSE(spline->Unload());
  auto* tileset = Built(10, "Tiles");
  EXPECT_EQ(tileset->Get("Tiles"), nullptr);
  EXPECT_FALSE(tileset->Unload());
  EXPECT_TRUE(dynamic_cast<XAssetTileset*>(tileset)->Tiles.empty());
  // The layered map is the one type here whose Unload returns true; the others tested return false
  // even when they have just emptied themselves.
  EXPECT_TRUE(Built(11, "World")->Unload());
  EXPECT_EQ(Built(11, "World")->Get("Name"), nullptr);
  EXPECT_FALSE(Built(14, "Intro")->Unload());
  auto* speeds = Built(12, "Speeds");
  EXPECT_FALSE(speeds->Unload());
  EXPECT_TRUE(dynamic_cast<XAssetValueList*>(speeds)->Values.empty());
  auto* ranks = Built(13, "Ranks");
  EXPECT_FALSE(ranks->Unload());
  EXPECT_TRUE(dynamic_cast<XAssetValueTable*>(ranks)->Values.empty());
}

TEST_F(GameAssets, SetupSetsTheTextTableAndRestartsTileCursors) {
  Zor::Database::Table* table = nullptr;
  int calls = 0;
  std::string groupFont;
  // Receives the GUI group's element and the text table found for it. The count shows that one
  // set-up calls it once.
  auto init = [&](Zor::Strings::XMLElement& group, Zor::Database::Table* given) {
    ++calls;
    groupFont = group.GetAttribute("Font");
    EXPECT_EQ(given, texts.GetTable("Menu"));
  };
  // The table is an output: it is null before the call and then points into texts, so it is valid
  // no longer than that database.
  AppAssets::SetupLoadedAssets(texts, table, init);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(groupFont, "Skin");
  EXPECT_EQ(table, texts.GetTable("Menu"));
  ASSERT_NE(table, nullptr);

  auto& tiles = dynamic_cast<XAssetTileset*>(Built(10, "Tiles"))->Tiles;
  // The tile stores its animation by name. The set-up turns the name into the index that the
  // cursor needs.
  EXPECT_EQ(tiles[1].AnimationPos.Animation, 2);  // "Water"
  EXPECT_EQ(tiles[2].AnimationPos.Animation, 0);  // "Blink"
  // Advanced once from the start: frames of 100 and 50 milliseconds.
  struct Step {
    float seconds;
    int frame;
    float time;
  };
  // Seconds are turned into milliseconds: 0.12 s is 120, which passes the first frame (100) and
  // leaves 20 in the second. 0.15 s fills the second frame to exactly 50, which does not end it
  // yet. 0.16 s goes past the whole 150 and starts over with 10.
  const Step steps[] = {{0.03f, 0, 30}, {0.12f, 1, 20}, {0.15f, 1, 50}, {0.16f, 0, 10}};
  for (const Step& step : steps) {
    // Setting up again puts the cursors back to the start, so the steps are independent of each
    // other and do not add up.
    AppAssets::SetupLoadedAssets(texts, table, init);
    EXPECT_EQ(tiles[1].AnimationPos.Frame, 0);
    EXPECT_EQ(tiles[1].AnimationPos.Time, 0.0f);
    AppAssets::UpdateTilesetAnimations(animations, step.seconds);
    EXPECT_EQ(tiles[1].AnimationPos.Frame, step.frame) << step.seconds;
    EXPECT_NEAR(tiles[1].AnimationPos.Time, step.time, 1e-3) << step.seconds;
    EXPECT_EQ(tiles[2].AnimationPos.Frame, 0);  // a frame of length 0 holds
    EXPECT_EQ(tiles[2].AnimationPos.Time, 0.0f);
    EXPECT_EQ(tiles[0].AnimationPos.Animation, 0);  // fixed tiles are not touched
    EXPECT_EQ(tiles[0].AnimationPos.Time, 0.0f);
  }
}

TEST_F(GameAssets, AdvanceAnimationCases) {
  // The index in this list is the animation number of the cases below: 0 is an ordinary one, 1, 2
  // and 5 begin with a frame of zero or negative length, 3 has no frames, and 4 has lengths close
  // to zero.
  tAnimationList list = {
      {{"A", 100}, {"B", 50}},
      {{"Hold", 0}, {"Never", 10}},
      {{"Forever", -1}},
      {},
      {{"Tiny", 1e-30f}, {"Tiny2", 1e-30f}},
      {{"Neg", -5}, {"After", 10}},
  };
  struct Case {
    int animation, frame;
    float time, elapsed;
    const char* shown;
    int endFrame;
    float endTime;
  };
  // A frame ends when its time is greater than its length. From frame 1 at 40, 10 more gives 50
  // and stays on B, but 11 more gives 51 and wraps to A with 1 left over. A frame of length 0 or
  // less holds for good and its time does not move. An invalid frame number goes back to 0 but
  // keeps its time: 5 + 30 = 35.
  const Case cases[] = {
      {0, 0, 0, 30, "A", 0, 30},
      {0, 0, 0, 100, "A", 0, 100},  // exactly the length: the frame does not end
      {0, 0, 0, 100.5f, "B", 1, 0.5f},
      {0, 0, 0, 150, "B", 1, 50},
      {0, 0, 0, 160, "A", 0, 10},
      {0, 0, 0, 300, "B", 1, 50},  // 100 + 50 + 100, and 50 more do not end frame B
      {0, 1, 40, 10, "B", 1, 50},
      {0, 1, 40, 11, "A", 0, 1},
      {0, 7, 0, 30, "A", 0, 30},  // a frame outside the animation restarts it
      {0, -3, 5, 30, "A", 0, 35},
      {1, 0, 0, 1000, "Hold", 0, 0},
      {2, 0, 3, 1000, "Forever", 0, 3},
      {5, 0, 0, 50, "Neg", 0, 0},
      {3, 0, 0, 10, "", 0, 0},  // no frames
      {6, 0, 0, 10, "", 0, 0},  // no such animation
      {-1, 0, 0, 10, "", 0, 0},
  };
  for (const Case& c : cases) {
    // The cursor is passed by reference and changed by the call, so each case starts from its own.
    tAnimationPos pos{c.animation, c.frame, c.time};
    EXPECT_EQ(CNorvikApp2d::AdvanceAnimation(list, c.elapsed, pos), c.shown)
        << c.animation << "/" << c.frame << " +" << c.elapsed;
    // The final cursor is compared for the first three animations. For the remaining cases the
    // returned name is what counts.
    if (c.animation >= 0 && c.animation < 3) {
      EXPECT_EQ(pos.Frame, c.endFrame) << c.animation << " +" << c.elapsed;
      EXPECT_NEAR(pos.Time, c.endTime, 1e-4) << c.animation << " +" << c.elapsed;
    }
  }
  // Frames of a vanishing length fed a long time: bounded work, a valid cursor.
  tAnimationPos tiny{4, 0, 0};
  // Taking 1e-30 away from 10000 changes nothing in a float, so a loop that runs until the time is
  // used up would never end. Which of the two frames it stops on is left open.
  const std::string shown = CNorvikApp2d::AdvanceAnimation(list, 10000.0f, tiny);
  EXPECT_TRUE(shown == "Tiny" || shown == "Tiny2");
  EXPECT_TRUE(tiny.Frame == 0 || tiny.Frame == 1);

  // The frame name: frame 0 for a frame outside the animation, "" without frames.
  EXPECT_EQ(CNorvikApp2d::AnimationFrameName(list, tAnimationPos{0, 1, 0}), "B");
  EXPECT_EQ(CNorvikApp2d::AnimationFrameName(list, tAnimationPos{0, 9, 0}), "A");
  EXPECT_EQ(CNorvikApp2d::AnimationFrameName(list, tAnimationPos{0, -1, 0}), "A");
  EXPECT_EQ(CNorvikApp2d::AnimationFrameName(list, tAnimationPos{3, 0, 0}), "");
  EXPECT_EQ(CNorvikApp2d::AnimationFrameName(list, tAnimationPos{9, 0, 0}), "");
  EXPECT_EQ(CNorvikApp2d::AnimationFrameName(list, tAnimationPos{-2, 0, 0}), "");
}

TEST_F(GameAssets, AnimationCursorsByName) {
  // This gives "W.1" a section but leaves "W.2" without one, which matters for the section lookup
  // below.
  InstallRendererAssets();
  tAnimationPos pos = CNorvikApp2d::AnimationPos("Water");
  EXPECT_EQ(pos.Animation, 2);
  EXPECT_EQ(pos.Frame, 0);
  EXPECT_EQ(pos.Time, 0.0f);
  // The list-less forms read the framework's list bound by LoadAssets.
  EXPECT_EQ(CNorvikApp2d::AdvanceAnimation(120.0f, pos), "W.2");
  // This form counts in milliseconds, unlike UpdateTilesetAnimations, which takes seconds: 120 is
  // past the first frame of 100 and lands on "W.2".
  EXPECT_EQ(CNorvikApp2d::AnimationFrameName(pos), "W.2");
  // Back to the frame "W.1", whose section is installed.
  pos.Frame = 0;
  EXPECT_EQ(CNorvikApp2d::AnimationSection(pos).X, 16);

  TestSupport::LogCapture capture;
  // An unknown name gives a cursor on animation 0, not an invalid one. The log line is therefore
  // the only sign that a different animation is being played.
  pos = CNorvikApp2d::AnimationPos("Fire");
  EXPECT_EQ(pos.Animation, 0);
  EXPECT_TRUE(capture.Contains("[Error]CNorvikApp2d::AnimationPos Animation Fire not found\n"));
  // With no list bound, the framework answers with an empty one, so reading a frame name yields ""
  // instead of failing.
  CNorvikApp2d::SetAnimationList(nullptr);
  EXPECT_TRUE(CNorvikApp2d::AnimationList().empty());
  EXPECT_EQ(CNorvikApp2d::AnimationFrameName(tAnimationPos{2, 0, 0}), "");
}

TEST_F(GameAssets, AccessorsFindRendererAssets) {
  InstallRendererAssets();
  TestSupport::LogCapture capture;
  // Returned by value: the caller may change its copy, but the texture behind it is still shared.
  const XTextureSection found = NorvikApp::Section("GUI.R");
  EXPECT_EQ(found.X, 48);
  EXPECT_EQ(found.Texture, &texture);
  EXPECT_TRUE(capture.Lines().empty());
  EXPECT_EQ(NorvikApp::Texture("Tiles.1"), &texture);
  EXPECT_EQ(NorvikApp::Font("Skin"), &font);
  // Cut to 32 bits the handle would come back as 0x23456789.
  EXPECT_EQ(NorvikApp::Sound("Jump"), static_cast<intptr_t>(0x123456789LL));
  EXPECT_TRUE(capture.Lines().empty());

  // A miss gives a section with no texture and zero sizes, so callers can tell by the texture.
  const XTextureSection missing = NorvikApp::Section("GUI.B");
  EXPECT_EQ(missing.Texture, nullptr);
  EXPECT_EQ(missing.Width, 0);
  EXPECT_EQ(missing.U1, 0.0f);
  EXPECT_EQ(NorvikApp::Section("W.2").Texture, nullptr);  // declared, not built
  EXPECT_EQ(NorvikApp::Texture("Tiles.2"), nullptr);
  EXPECT_EQ(NorvikApp::Font("Other"), nullptr);
  EXPECT_EQ(NorvikApp::Sound("Splash"), 0);
  // One line per miss, in call order. An undeclared name and a declared but unbuilt one are worded
  // the same.
  const std::vector<std::string> expected = {
      "NorvikApp::Section Section (GUI.B) not found\n", "NorvikApp::Section Section (W.2) not found\n",
      "NorvikApp::Texture Texture Tiles.2 not found\n", "NorvikApp::Font Font Other not found\n",
      "NorvikApp::Sound Sound Splash not found\n"};
  EXPECT_EQ(capture.Lines(), expected);
}

// Frames look the same names up again and again: a miss is logged the first time only,
// until the names are forgotten (as the release of the assets does).
TEST_F(GameAssets, AccessorsLogAMissingNameOnce) {
  InstallRendererAssets();
  TestSupport::LogCapture capture;
  // Twelve misses in three rounds, but just four lines. The test before this one misses some of
  // the same names, so it also depends on the release in TearDown having forgotten them.
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_EQ(NorvikApp::Section("GUI.B").Texture, nullptr);
    EXPECT_EQ(NorvikApp::Font("Other"), nullptr);
    EXPECT_EQ(NorvikApp::Texture("Tiles.2"), nullptr);
    EXPECT_EQ(NorvikApp::Sound("Splash"), 0);
  }
  // The same name of another kind is its own miss.
  EXPECT_EQ(NorvikApp::Font("GUI.B"), nullptr);
  std::vector<std::string> expected = {
      "NorvikApp::Section Section (GUI.B) not found\n", "NorvikApp::Font Font Other not found\n",
      "NorvikApp::Texture Texture Tiles.2 not found\n", "NorvikApp::Sound Sound Splash not found\n",
      "NorvikApp::Font Font GUI.B not found\n"};
  EXPECT_EQ(capture.Lines(), expected);

  // After the reset a miss is logged again. Only the font is looked up, so only its line is added.
  NorvikApp::ResetMissing();
  EXPECT_EQ(NorvikApp::Font("Other"), nullptr);
  expected.push_back("NorvikApp::Font Font Other not found\n");
  EXPECT_EQ(capture.Lines(), expected);
}

TEST_F(GameAssets, SectionIntoOutOnlyWithATexture) {
  InstallRendererAssets();
  XTextureSection out;
  // This form reports success in its return value and fills the section passed in.
  ASSERT_TRUE(NorvikApp::Section("GUI.R", out));
  EXPECT_EQ(out.X, 48);
  EXPECT_EQ(out.Texture, &texture);
  XTextureSection bare;
  // A width without a texture. Because the lookup must leave 0 here, a section without a texture
  // is reset rather than copied.
  bare.Width = 9;
  Install(2, "W.2", "Section", &bare);
  const struct {
    const char* Name;
  } cases[] = {{"W.2"}, {"GUI.B"}};  // built without a texture; not declared
  for (const auto& c : cases) {
    // Filled with valid values first, so that anything left over from an earlier lookup would be
    // noticed.
    out = section;
    EXPECT_FALSE(NorvikApp::Section(c.Name, out)) << c.Name;
    EXPECT_EQ(out.Texture, nullptr) << c.Name;
    EXPECT_EQ(out.Width, 0) << c.Name;
  }
}

TEST_F(GameAssets, AssetNamesInIndexOrder) {
  // The file declares GUI.TL before GUI.R; the result follows the index, which is in name order.
  EXPECT_EQ(NorvikApp::AssetNames(AT_IMAGESECTION),
            (std::vector<std::string>{"GUI.R", "GUI.TL", "W.1", "W.2"}));
  EXPECT_EQ(NorvikApp::AssetNames(AT_FONT), (std::vector<std::string>{"Other", "Skin"}));
  // A type without a group in the project and a number outside the known types both give an empty
  // list.
  EXPECT_TRUE(NorvikApp::AssetNames(AT_MESH).empty());
  EXPECT_TRUE(NorvikApp::AssetNames(99).empty());
  // The names are looked up through the registry, so removing the service is enough to hide them
  // although the loader still holds them.
  Zor::Service::Environment::Instance()->RemoveService("AssetLoader");
  EXPECT_TRUE(NorvikApp::AssetNames(AT_IMAGESECTION).empty());
}

TEST_F(GameAssets, AccessorsWithoutLoader) {
  Zor::Service::Environment::Instance()->RemoveService("AssetLoader");
  TestSupport::LogCapture capture;
  EXPECT_EQ(NorvikApp::Section("GUI.TL").Texture, nullptr);
  EXPECT_EQ(NorvikApp::Texture("Tiles.1"), nullptr);
  EXPECT_EQ(NorvikApp::Font("Skin"), nullptr);
  EXPECT_EQ(NorvikApp::Sound("Jump"), 0);
  EXPECT_EQ(CNorvikApp2d::AnimationPos("Water").Animation, 0);
  // The section lookup stays silent when there is no loader, so four lines are expected for five
  // lookups.
  const std::vector<std::string> expected = {
      "NorvikApp::Texture No AssetLoader found\n", "NorvikApp::Font No AssetLoader found\n",
      "NorvikApp::Sound No AssetLoader found\n",
      "[Error]CNorvikApp2d::AnimationPos Missing AssetLoader Service\n"};
  EXPECT_EQ(capture.Lines(), expected);
  // Nothing to set up or release without the service.
  Zor::Database::Table* table = nullptr;
  // Neither the null callback nor the table is touched when the service is missing.
  AppAssets::SetupLoadedAssets(texts, table, nullptr);
  EXPECT_EQ(table, nullptr);
  AppAssets::ReleaseAssets();
  // The three animations are still loaded, which shows that the release did nothing.
  EXPECT_EQ(loader->GetAssetCount(3), 3);
  // Put back so that TearDown can release the assets through the service.
  Zor::Service::Environment::Instance()->SetService("AssetLoader", loader);
}

TEST_F(GameAssets, SkinOnAssetsLoaded) {
  InstallRendererAssets();
  std::vector<XFont*> fonts;
  // The index is the place in the table of eight edges: 0 is top left, 4 is right, 7 is bottom
  // right.
  std::vector<std::pair<int, int>> edges;  // index, section X
  AppAssets::tGuiSkin skin;
  skin.SetDefaultFont = [&](XFont* f) { fonts.push_back(f); };
  skin.SetDefaultEdgeSection = [&](int index, const XTextureSection& s) {
    edges.emplace_back(index, s.X);
  };
  // Each of these four calls misses one condition: the event number, the service name, the text,
  // or having strings at all. None of them may reach the hooks.
  AppAssets::OnEnvironmentEvent(1, "GUI", "AssetsLoaded", skin);
  AppAssets::OnEnvironmentEvent(3, "Renderer", "AssetsLoaded", skin);
  AppAssets::OnEnvironmentEvent(3, "GUI", "AssetsUnloaded", skin);
  AppAssets::OnEnvironmentEvent(3, nullptr, nullptr, skin);
  EXPECT_TRUE(fonts.empty());
  EXPECT_TRUE(edges.empty());

  // The notification as the registry delivers it when the renderer has built its assets.
  struct Gui : Zor::Service::Service {
  } gui;
  Zor::Service::Environment* registry = Zor::Service::Environment::Instance();
  // The service is registered before the listener is added, so the listener does not see the
  // registration itself.
  registry->SetService("GUI", &gui);
  struct Listener {
    AppAssets::tGuiSkin* skin;
    // Fits the registry's callback to OnEnvironmentEvent, adding the skin and leaving out the
    // service pointer.
    void On(int event, const char* name, const char* text, Zor::IService*) {
      AppAssets::OnEnvironmentEvent(event, name, text, *skin);
    }
  } listener{&skin};
  registry->AddListener(EnvironmentCallback(&listener, &Listener::On));
  loader->NotifyService("GUI", "AssetsLoaded");
  // A callback built from the same object and method finds the registration to remove. It must go
  // before the local listener does, and it goes before the service so that the removal is not
  // delivered either.
  registry->RemoveListener(EnvironmentCallback(&listener, &Listener::On));
  registry->RemoveService("GUI");

  // One notification sets the font exactly once.
  EXPECT_EQ(fonts, std::vector<XFont*>{&font});
  // Only the edges the group names, in table order; a section not built comes empty.
  EXPECT_EQ(edges, (std::vector<std::pair<int, int>>{{0, 16}, {4, 48}, {7, 0}}));
}

TEST_F(GameAssets, SkinKeepsTheDefaultFontWhenTheGroupsFontIsMissing) {
  // "Skin" is declared but not built: the GUI root keeps its own default font.
  int fontCalls = 0;
  AppAssets::tGuiSkin skin;
  skin.SetDefaultFont = [&](XFont*) { ++fontCalls; };
  // The renderer's assets are not installed in this test so far, so looking up "Skin" finds
  // nothing.
  AppAssets::OnEnvironmentEvent(3, "GUI", "AssetsLoaded", skin);
  EXPECT_EQ(fontCalls, 0);
  // A group without "Font" does not touch it either, and hooks may be left empty.
  loader->GetXML(9, -1)->SetAttribute("Font", "");
  // Now the font is built, so the empty attribute is the one thing that keeps the hook from being
  // called.
  InstallRendererAssets();
  AppAssets::OnEnvironmentEvent(3, "GUI", "AssetsLoaded", skin);
  EXPECT_EQ(fontCalls, 0);
  // The edge sections exist by now, so this call really reaches the point where an unset edge hook
  // has to be skipped.
  AppAssets::OnEnvironmentEvent(3, "GUI", "AssetsLoaded", AppAssets::tGuiSkin());
}

TEST_F(GameAssets, ReleaseDeletesExecutableObjectsAndUnloads) {
  InstallRendererAssets();
  // The renderer releases its own objects first; one it kept is reported by the unload.
  for (auto& installed : fakes)
    if (installed.first != 1) loader->SetAsset(installed.first, installed.second, nullptr);
  // The slots are empty or about to be unloaded, so TearDown must not write to them again.
  fakes.clear();
  TestSupport::LogCapture capture;
  AppAssets::ReleaseAssets();
  // The release also takes the loader out of the registry; later lookups find no service.
  EXPECT_EQ(Zor::Service::Environment::Instance()->GetService("AssetLoader"), nullptr);
  int still = 0;
  for (const std::string& line : capture.Lines())
    if (line.find("still allocated") != std::string::npos) {
      ++still;
      EXPECT_EQ(line, "[Error]Asset Tiles.1 is still allocated!\n");
    }
  // Just the texture left in its slot is reported. The objects built by LoadAssets were deleted
  // before the unload looked for leftovers.
  EXPECT_EQ(still, 1);
  // All fourteen types are empty, including the one whose asset was still held.
  for (int type = 1; type <= 14; ++type) EXPECT_EQ(loader->GetAssetCount(type), 0);
  // The text base and the animation list stay.
  EXPECT_NE(texts.GetTable("Menu"), nullptr);
  EXPECT_EQ(animations.size(), 3u);
}

TEST(GameAssetProject, DamagedProjectsBuildAndReleaseCleanly) {
  // Cut and byte-flipped projects: whatever still parses is built, advanced, skinned and
  // released without a fault; the rest fails to load with a line and builds nothing.
  WriteFile("fwassets_texts.db", TextBase());
  const std::string valid = kGameProject;
  std::vector<std::string> variants;
  // A cut every 97 characters, beginning with an empty file.
  for (size_t length = 0; length < valid.size(); length += 97) variants.push_back(valid.substr(0, length));
  // Characters that change the structure of XML, a zero byte that may end the text early, and a
  // harmless letter.
  const char flips[] = {'<', '>', '"', '/', ' ', '\0', 'x'};
  // Every 11th position gets each of the seven characters in turn, so one variant has exactly one
  // changed byte.
  for (size_t at = 0; at < valid.size(); at += 11)
    for (char flip : flips) {
      std::string text = valid;
      text[at] = flip;
      variants.push_back(text);
    }
  TestSupport::LogCapture capture;
  AppAssets::tGuiSkin skin;
  // The hook may be left uncalled, but if it is called there must be a font.
  skin.SetDefaultFont = [](XFont* font) { EXPECT_NE(font, nullptr); };
  skin.SetDefaultEdgeSection = [](int index, const XTextureSection&) {
    EXPECT_TRUE(index >= 0 && index < 8) << index;
  };
  for (const std::string& text : variants) {
    // Drops what the round before left in the shared loader, so that the counts below belong to
    // this variant.
    XAssetLoader::Instance()->Unload();
    // Emptied before loading, so a line found after a failed load was written by that load.
    capture.Clear();
    WriteFile("fwassets_damaged.assetproject", text);
    const bool loaded = AppAssets::LoadProject("fwassets_damaged.assetproject", true, "");
    // A failed load must say so and must not leave half a project behind. The steps after it run
    // all the same, because they have to cope with an empty loader.
    if (!loaded) {
      EXPECT_FALSE(capture.Lines().empty());
      for (int type = 1; type <= 14; ++type)
        ASSERT_EQ(XAssetLoader::Instance()->GetAssetCount(type), 0);
    }
    // New containers for every round; the list is unbound at the end of the round because it dies
    // there.
    Zor::Database::Database texts;
    tAnimationList animations;
    // Succeeds even with nothing loaded or with a text base that is missing from the variant.
    ASSERT_TRUE(AppAssets::LoadAssets(texts, animations));
    Zor::Database::Table* table = nullptr;
    AppAssets::SetupLoadedAssets(texts, table, nullptr);
    AppAssets::UpdateTilesetAnimations(animations, 0.37f);
    // 1000 seconds are a million milliseconds, thousands of rounds through the 150 of "Water". A
    // damaged length must not make this endless.
    AppAssets::UpdateTilesetAnimations(animations, 1000.0f);
    AppAssets::OnEnvironmentEvent(3, "GUI", "AssetsLoaded", skin);
    AppAssets::ReleaseAssets();
    CNorvikApp2d::SetAnimationList(nullptr);
  }
  XAssetLoader::Instance()->Unload();
}

TEST(GameAssetTypes, SplinePointsAndTables) {
  XAssetSpline spline;
  struct Case {
    float c1x, c1y, c2x, c2y, endX, endY;
  };
  // The points lie at the origin and have both flags set. From (0, -2) the second control point
  // becomes (0, 2), whatever its own (7, 1) was. A second control point that lies on the point has
  // no direction and is left alone.
  const Case cases[] = {
      {-1, 0, 5, 5, 1, 0},   // mirrored through the point
      {-1, 0, 0, 0, 0, 0},   // a second control point on the point stays there
      {0, -2, 7, 1, 0, 2},
      {0, 0, 3, 3, 0, 0},    // a first control point on the point pulls the second in
  };
  for (const Case& c : cases) {
    tSplinePoint point;
    point.Control1X = c.c1x;
    point.Control1Y = c.c1y;
    point.Control2X = c.c2x;
    point.Control2Y = c.c2y;
    point.Align = point.MatchLength = true;
    // AddPoint stores a copy, adjusts that copy and returns its index, so the result is read from
    // the spline and not from the local point.
    const int index = spline.AddPoint(point);
    EXPECT_NEAR(spline.Points[static_cast<size_t>(index)].Control2X, c.endX, 1e-5) << index;
    EXPECT_NEAR(spline.Points[static_cast<size_t>(index)].Control2Y, c.endY, 1e-5) << index;
  }
  // Align alone keeps the second point's distance; MatchLength alone keeps its direction.
  tSplinePoint align;
  // The first control point is at (-1, 0), so the opposite direction is (1, 0). The second keeps
  // its own distance of 3 and lands on (3, 0).
  align.Control1X = -1;
  align.Control2Y = 3;
  align.Align = true;
  spline.AddPoint(align);
  EXPECT_NEAR(spline.Points.back().Control2X, 3.0f, 1e-5);
  EXPECT_NEAR(spline.Points.back().Control2Y, 0.0f, 1e-5);
  tSplinePoint match;
  // The first control point is 2 away. The second keeps its direction (0, 1) and takes over that
  // length, giving (0, 2) instead of (0, 5).
  match.Control1X = -2;
  match.Control2Y = 5;
  match.MatchLength = true;
  // Four cases and the aligned point came before, so this one gets index 5.
  EXPECT_EQ(spline.AddPoint(match), 5);
  EXPECT_NEAR(spline.Points.back().Control2X, 0.0f, 1e-5);
  EXPECT_NEAR(spline.Points.back().Control2Y, 2.0f, 1e-5);
  // Reading from null fails, and the points added so far are gone.
  EXPECT_FALSE(spline.ReadXML(nullptr));
  EXPECT_TRUE(spline.Points.empty());

  XAssetValueTable table;
  // Setting index 3 in an empty table makes four rows, the gaps filled with empty text. A negative
  // index is ignored and changes nothing.
  table.Set(3, "d");
  table.Set(1, "b");
  table.Set(-1, "never");
  EXPECT_EQ(table.Values, (std::vector<std::string>{"", "b", "", "d"}));
  XAssetValueList list;
  list.Set("a", "1");
  // The same key again replaces the value.
  list.Set("a", "2");
  EXPECT_EQ(list.Values.at("a"), "2");
}

TEST(GameAssetProject, UserFolderFailureAndBadProjectAreReported) {
  TestSupport::LogCapture capture;
  // The second argument says that the user folder could not be used. Loading stops with a line
  // naming the folder, and no asset is entered.
  EXPECT_FALSE(AppAssets::LoadProject("fwassets_game.assetproject", false, "C:\\nowhere\\Zor"));
  EXPECT_TRUE(capture.Contains("C:\\nowhere\\Zor"));
  EXPECT_EQ(XAssetLoader::Instance()->GetAssetCount(3), 0);
  capture.Clear();
  // A missing project is reported by its file name.
  EXPECT_FALSE(AppAssets::LoadProject("fwassets_absent.assetproject", true, ""));
  EXPECT_TRUE(capture.Contains("fwassets_absent.assetproject"));
  capture.Clear();
  // The elements are never closed. Although the Image group had begun, nothing of it may stay in
  // the loader.
  WriteFile("fwassets_broken.assetproject", "<AssetProject><AssetGroup Type=\"Image\">");
  EXPECT_FALSE(AppAssets::LoadProject("fwassets_broken.assetproject", true, ""));
  EXPECT_TRUE(capture.Contains("fwassets_broken.assetproject"));
  EXPECT_EQ(XAssetLoader::Instance()->GetAssetCount(1), 0);
}

TEST(GameAssetProject, ShippedProjectHoldsWhatTheGameLooksUp) {
  // The build puts the game's content in dist/ beside the test folders.
  const std::string dist = AppPath("..\\dist\\");
  // A loader of its own, so that the shared instance and the tests using it are not affected.
  XAssetLoader loader;
  ASSERT_TRUE(loader.Load((dist + "Kestrun.assetproject").c_str())) << dist;
  // Index -1 returns the element of the group itself, which carries the skin's attributes, instead
  // of one of its entries.
  Zor::Strings::XMLElement* gui = loader.GetXML(9, -1);
  ASSERT_NE(gui, nullptr);
  EXPECT_GE(loader.GetAssetCount(9), 1);
  ASSERT_FALSE(gui->GetAttribute("TextTable").empty());
  ASSERT_FALSE(gui->GetAttribute("Font").empty());
  std::vector<std::string> fonts;
  // A font without a file could be declared but not loaded, so each one is checked while the names
  // are collected.
  for (int index = 0; index < loader.GetAssetCount(5); ++index) {
    fonts.push_back(loader.GetXML(5, index)->GetAttribute("Name"));
    EXPECT_FALSE(loader.GetXML(5, index)->GetAttribute("File").empty());
  }
  // Two fixed names and whichever font the skin chooses have to be declared; the names may
  // coincide.
  for (const std::string& name : {std::string("GUI.Default"), std::string("GUI"), gui->GetAttribute("Font")})
    EXPECT_NE(std::find(fonts.begin(), fonts.end(), name), fonts.end()) << name;

  // Exactly one, because any further text base would not be read.
  ASSERT_EQ(loader.GetAssetCount(6), 1);
  const std::string file = loader.GetAttribute(6, 0, "File");
  Zor::IO::FileStream stream;
  ASSERT_TRUE(stream.Open((dist + file).c_str(), 1)) << file;
  Zor::Database::Database database;
  ASSERT_TRUE(database.Load(stream));
  // The table name comes from the skin, so this checks that the project and the database agree
  // with each other.
  Zor::Database::Table* table = database.GetTable(gui->GetAttribute("TextTable"));
  ASSERT_NE(table, nullptr);
  EXPECT_GE(table->GetColumnCount(), 2u);
}

TEST(GameAssetProject, ShippedProjectNamesOnlyDeclaredAssets) {
  // A name that resolves to nothing shows as an empty section or a frozen tile at run
  // time, with only a log line to tell.
  XAssetLoader loader;
  ASSERT_TRUE(loader.Load((AppPath("..\\dist\\") + "Kestrun.assetproject").c_str()));
  // Compares names exactly within one asset type; the same name under another type does not count.
  auto declared = [&](int type, const std::string& name) {
    for (int index = 0; index < loader.GetAssetCount(type); ++index)
      if (loader.GetXML(type, index)->GetAttribute("Name") == name) return true;
    return false;
  };
  Zor::Strings::XMLElement* gui = loader.GetXML(AT_GUICOMPONENT, -1);
  ASSERT_NE(gui, nullptr);
  // Edges are optional, so a missing attribute is fine. One that is present must name a declared
  // section.
  for (const char* edge : {"EdgeTopLeft", "EdgeTop", "EdgeTopRight", "EdgeLeft", "EdgeRight",
                           "EdgeBottomLeft", "EdgeBottom", "EdgeBottomRight"})
    if (gui->HasAttribute(edge)) {
      EXPECT_TRUE(declared(AT_IMAGESECTION, gui->GetAttribute(edge))) << edge;
    }
  // Every section must refer to a declared image, otherwise it would have no texture to show.
  for (int index = 0; index < loader.GetAssetCount(AT_IMAGESECTION); ++index)
    EXPECT_TRUE(declared(AT_IMAGE, loader.GetAttribute(AT_IMAGESECTION, index, "Image")))
        << loader.AssetName(index);
  for (int index = 0; index < loader.GetAssetCount(AT_ANIMATION); ++index)
    for (Zor::Strings::XMLElement::ChildIterator frame(
             loader.GetXML(AT_ANIMATION, index)->GetFirstChild());
         frame.Get(); frame.Next())
      if (frame->GetName() == "Frame") {
        // Other child elements are not frames when the project is read, so their attributes are
        // not checked.
        EXPECT_TRUE(declared(AT_IMAGESECTION, frame->GetAttribute("Section")))
            << frame->GetAttribute("Section");
      }
  for (int index = 0; index < loader.GetAssetCount(AT_TILESET); ++index)
    for (Zor::Strings::XMLElement::ChildIterator tile(
             loader.GetXML(AT_TILESET, index)->GetFirstChild());
         tile.Get(); tile.Next()) {
      if (tile->GetName() != "Tile") continue;
      // Follows the rule used for building tiles: with an animation the section is ignored, so
      // only the name that will be used is checked.
      if (tile->HasAttribute("Animation")) {
        EXPECT_TRUE(declared(AT_ANIMATION, tile->GetAttribute("Animation")))
            << tile->GetAttribute("Animation");
      } else {
        EXPECT_TRUE(declared(AT_IMAGESECTION, tile->GetAttribute("Section")))
            << tile->GetAttribute("Section");
      }
    }
}

}  // namespace
