// The level editor over the game's own "Editor" document: set-up, layers, faces, units,
// presets, the clipboards, resize, names, picking, the camera keys and the status line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>

#include "EditorProjection.h"
#include "editor/GSEdit.h"
#include "foundation/Environment.h"
#include "foundation/EventQueue.h"
#include "foundation/FileStream.h"
#include "foundation/XML.h"
#include "framework/XAssetLoader.h"
#include "game/GameObject.h"
#include "game/KestrunRules.h"
#include "gui/GUILoader.h"
#include "gui/GUIText.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/ComboBox.h"
#include "gui/widgets/Edit.h"
#include "gui/widgets/ListBox.h"
#include "MatrixMath.h"
#include "imaging/ImageData.h"
#include "imaging/ImageFormatManager.h"
#include "interfaces/XFont.h"
#include "interfaces/ScanCodes.h"
#include "testsupport/LogCapture.h"
#include "testsupport/NullInput.h"
#include "testsupport/WidgetTestSupport.h"

using Zor::Strings::XMLElement;

namespace {

// The build's application folder, seen from this test's folder.
const std::string kDist = "..\\dist\\";

// Unprojects as the renderer plug-in does; Project is its inverse, for placing the mouse.
class PickRenderer : public WidgetTest::RecordingRenderer {
 public:
  tViewport GetViewport() override { return tViewport{0, 0, 800, 600, 0.0f, 1.0f}; }
  float* Unproject(float point[3], const tViewport* v, const matrix4* projection, const matrix4* view,
                   const matrix4* world) override {
    float n[3] = {(point[0] - float(v->X)) * 2.0f / float(v->Width) - 1.0f,
                  1.0f - (point[1] - float(v->Y)) * 2.0f / float(v->Height), point[2] * 2.0f - 1.0f};
    const matrix4 m = MatrixMath::Multiply(MatrixMath::Multiply(*world, *view), *projection);
    matrix4 inverse;
    EXPECT_TRUE(MatrixMath::GetInverse(m, inverse));
    MatrixMath::TransformCoord(n, inverse);
    std::copy(n, n + 3, point);
    return point;
  }
};

// Mouse pixel of a ground point seen through the level's camera.
void ScreenOf(const Level& level, float wx, float wy, int& mx, int& my) {
  EditorCamera::ScreenOf(level.CameraEye, level.CameraTarget, level.UpVector, wx, wy, mx, my);
}

class KeyInput : public TestSupport::NullInput {
 public:
  bool IsKeyDown(int code) override { return down.count(code) != 0; }
  bool IsKeyPressed(int code) override { return pressed.count(code) != 0; }
  bool IsShiftDown() override { return shift; }
  bool IsCtrlDown() override { return ctrl; }
  int GetPressedKey() override { return pressed.empty() ? 0 : *pressed.begin(); }
  int GetMouseX() override { return mouseX; }
  int GetMouseY() override { return mouseY; }
  std::set<int> down, pressed;
  bool shift = false, ctrl = false;
  int mouseX = 100, mouseY = 100;
};

class EditorTest : public WidgetTest::WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    rules.RegisterGameTypes();
    Zor::IO::FileStream file((kDist + "Kestrun.assetproject").c_str(), 1);
    ASSERT_TRUE(project.Load(file)) << "the content target builds dist/Kestrun.assetproject";
    XMLElement* gui = nullptr;
    XMLElement::TreeIterator it(&project.GetRoot());
    for (XMLElement* e = it.Get(); e && !gui; e = it.Next())
      if (e->GetName() == "AssetGroup" && e->GetAttribute("Type") == "GUIComponent") gui = e;
    ASSERT_NE(gui, nullptr);
    loader = std::make_unique<GUI::Loader>(Root());
    loader->Init(*gui, nullptr, nullptr);
    GUI::Component* dialog = loader->CreateComponent("Editor");
    ASSERT_NE(dialog, nullptr);
    Root()->Add(dialog);
    edit.SetupDialog(dialog);
  }
  void TearDown() override {
    Root()->DeleteAll(false);
    loader.reset();
    WidgetFixture::TearDown();
  }

  GUI::Component* Control(int id) { return edit.GetDialog()->FindChildByID(id); }
  AbstractListBox* Layers() { return dynamic_cast<AbstractListBox*>(Control(CGSEdit::ID_LAYERS)); }
  AbstractComboBox* Combo(int id) { return dynamic_cast<AbstractComboBox*>(Control(id)); }
  void SetText(int id, const std::string& text) { Control(id)->SetCaption(text); }
  // As a designer typing: the text, then the edit box's change event.
  void Type(int id, const std::string& text) {
    Control(id)->SetCaption(text);
    Control(id)->RaiseEvent(OET_TEXT_CHANGED);
  }
  void Press(int id) { Control(id)->RaiseEvent(OET_CLICKED); }
  void Choose(int id, const std::string& text) {
    AbstractComboBox* combo = Combo(id);
    ASSERT_NE(combo, nullptr);
    const int32_t index = combo->DropDownList->FindItem(text);
    ASSERT_GE(index, 0) << text;
    combo->SetSelection(index);
  }
  void SelectCell(int x, int y) {
    SetText(CGSEdit::ID_CURSOR_X, std::to_string(x));
    SetText(CGSEdit::ID_CURSOR_Y, std::to_string(y));
    edit.OnSelectCell(GUI::OutputEvent());
  }
  std::vector<intptr_t> Rows() {
    std::vector<intptr_t> rows;
    for (int i = 0; i < Layers()->GetItemCount(); ++i) {
      EXPECT_EQ(Layers()->GetItemText(i), "Tile");
      rows.push_back(Layers()->GetItemData(i));
    }
    return rows;
  }
  TileStack& Stack(int x, int y) { return *edit.GetLevel().GetStack(x, y); }
  // Cell (x, y) with a one-tile stack whose top names it, to follow it through copies.
  void Label(int x, int y) {
    tLevelTile tile;
    tile.Top = "Tile.Grass";
    tile.UnitParameter = std::to_string(x) + "," + std::to_string(y);
    Stack(x, y) = TileStack{tile};
  }
  std::string LabelOf(int x, int y) {
    const TileStack& s = Stack(x, y);
    return s.empty() ? "" : s[0].UnitParameter;
  }

  KestrunRules rules;
  XML project;
  std::unique_ptr<GUI::Loader> loader;
  CGSEdit edit;
};

TEST_F(EditorTest, TheDocumentHasEveryControlOfItsKindAndTheStartIsTenByTen) {
  const struct {
    int Id;
    const char* Kind;
  } controls[] = {{1, "Edit"},    {2, "Button"},  {3, "Button"},  {4, "Edit"},    {5, "Edit"},    {6, "Button"},
                  {7, "Button"},  {10, "Edit"},   {11, "Edit"},   {12, "List"},   {13, "Button"}, {14, "Button"},
                  {15, "Button"}, {20, "Combo"},  {21, "Combo"},  {22, "Combo"},  {23, "Combo"},  {24, "Combo"},
                  {25, "Combo"},  {30, "Combo"},  {31, "Edit"},   {35, "Edit"},   {36, "Edit"},   {50, "Button"},
                  {51, "Button"}, {52, "Button"}, {53, "Button"}, {60, "Combo"}};
  for (const auto& c : controls) {
    GUI::Component* control = Control(c.Id);
    ASSERT_NE(control, nullptr) << c.Id;
    const std::string kind = c.Kind;
    const bool right = kind == "Edit"     ? dynamic_cast<GUIEdit*>(control) != nullptr
                       : kind == "Button" ? dynamic_cast<GUIButton*>(control) != nullptr
                       : kind == "List"   ? dynamic_cast<AbstractListBox*>(control) != nullptr
                                          : dynamic_cast<AbstractComboBox*>(control) != nullptr;
    EXPECT_TRUE(right) << c.Id << " should be " << kind;
  }
  // Title and next level start empty: their first text is never written into the level.
  EXPECT_EQ(Control(35)->GetCaption(), "");
  EXPECT_EQ(Control(36)->GetCaption(), "");

  Level& level = edit.GetLevel();
  EXPECT_EQ(level.Width, 10);
  EXPECT_EQ(level.Height, 10);
  for (const TileStack& s : level.Cells) EXPECT_TRUE(s.empty());
  EXPECT_TRUE(edit.GetCellClipboard().empty());
  EXPECT_EQ(edit.GetRegionWidth(), 0);
  EXPECT_EQ(edit.GetMarkX(), 0);
  EXPECT_EQ(edit.GetMarkY(), 0);
  const float eye[3] = {7.46875f, 3.46875f, 1.8f}, target[3] = {7.46875f, 0.46875f, 0.0f};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(level.CameraEye[i], eye[i], 1e-5);
    EXPECT_NEAR(level.CameraTarget[i], target[i], 1e-5);
  }
}

TEST_F(EditorTest, ChoiceListsStartWithTheEmptyItem) {
  auto items = [&](int id) {
    std::vector<std::string> out;
    for (int i = 0; i < Combo(id)->DropDownList->GetItemCount(); ++i) out.push_back(Combo(id)->GetItemText(i));
    return out;
  };
  EXPECT_EQ(items(30), (std::vector<std::string>{"", "door", "guard", "player", "trinket"}));
  EXPECT_EQ(items(60), (std::vector<std::string>{"", "Brick.Moss", "Brick.Wall", "Brick.Wall.Blocked", "Column",
                                                 "Empty", "Empty.Barrier", "Floor.Grass", "Hedge", "Roof", "Water",
                                                 "Wood"}));
  // Without an asset loader there are no sections: the empty item alone.
  EXPECT_EQ(items(20), (std::vector<std::string>{""}));
}

TEST_F(EditorTest, LayersAreAddedDuplicatedAndDeleted) {
  SelectCell(2, 3);
  for (int i = 0; i < 3; ++i) Press(CGSEdit::ID_ADD_LAYER);
  EXPECT_EQ(Rows(), (std::vector<intptr_t>{0, 1, 2}));
  EXPECT_EQ(Layers()->GetSelection(), 2);
  Stack(2, 3)[2].UnitParameter = "third";

  Layers()->SetSelection(1);
  Press(CGSEdit::ID_DELETE_LAYER);
  EXPECT_EQ(Rows(), (std::vector<intptr_t>{0, 1}));
  ASSERT_EQ(Stack(2, 3).size(), 2u);
  EXPECT_EQ(Stack(2, 3)[1].UnitParameter, "third");

  // A duplicate goes on top, whichever layer was copied.
  Layers()->SetSelection(1);
  Press(CGSEdit::ID_DUPLICATE_LAYER);
  ASSERT_EQ(Stack(2, 3).size(), 3u);
  EXPECT_EQ(Stack(2, 3)[2].UnitParameter, "third");
  EXPECT_EQ(Layers()->GetSelection(), 2);
}

TEST_F(EditorTest, FacesRebuildTheMeshAndUnitsRespawnOnlyWhenTheyChange) {
  // Sections the face lists can offer (no asset loader in this test).
  for (int id = 20; id <= 25; ++id) {
    Combo(id)->AddItem("Tile.Grass", 0);
    Combo(id)->AddItem("Tile.Earth", 0);
  }
  SelectCell(1, 1);
  Press(CGSEdit::ID_ADD_LAYER);

  const struct {
    int Id;
    std::string tLevelTile::*Face;
  } faces[] = {{20, &tLevelTile::Top},  {21, &tLevelTile::South}, {22, &tLevelTile::West},
               {23, &tLevelTile::East}, {24, &tLevelTile::North}, {25, &tLevelTile::Bottom}};
  for (const auto& f : faces) {
    const int builds = edit.GetMeshBuilds(), spawns = edit.GetSpawns();
    Choose(f.Id, "Tile.Grass");
    EXPECT_EQ(Stack(1, 1)[0].*f.Face, "Tile.Grass") << f.Id;
    EXPECT_EQ(edit.GetMeshBuilds(), builds + 1) << f.Id;
    EXPECT_EQ(edit.GetSpawns(), spawns) << f.Id;
    Choose(f.Id, "Tile.Grass");  // the same text again changes nothing
    EXPECT_EQ(edit.GetMeshBuilds(), builds + 1) << f.Id;
    Choose(f.Id, "");  // the empty item clears the face
    EXPECT_EQ(Stack(1, 1)[0].*f.Face, "") << f.Id;
  }

  const int spawns = edit.GetSpawns();
  Choose(30, "guard");
  EXPECT_EQ(Stack(1, 1)[0].UnitType, "guard");
  EXPECT_EQ(edit.GetSpawns(), spawns + 1);
  Choose(30, "guard");
  EXPECT_EQ(edit.GetSpawns(), spawns + 1);
  Type(31, "L2 R2");
  EXPECT_EQ(Stack(1, 1)[0].UnitParameter, "L2 R2");

  // Selecting the layer again shows the tile in the controls.
  // (A combo box set from code raises its event: the face is cleared first, then changed
  // behind the dialog's back.)
  Combo(20)->SetSelection(0);
  Stack(1, 1)[0].Top = "Tile.Earth";
  Control(31)->SetCaption("");
  edit.OnSelectLayer(GUI::OutputEvent());
  EXPECT_EQ(Combo(20)->GetSelectedText(), "Tile.Earth");
  EXPECT_EQ(Combo(30)->GetSelectedText(), "guard");
  EXPECT_EQ(Control(31)->GetCaption(), "L2 R2");
  EXPECT_EQ(Stack(1, 1)[0].Top, "Tile.Earth");
}

TEST_F(EditorTest, PresetsOverwriteTheWholeTileWithItsUnit) {
  SelectCell(4, 4);
  Press(CGSEdit::ID_ADD_LAYER);
  Stack(4, 4)[0].UnitType = "player";
  Stack(4, 4)[0].UnitParameter = "x";
  Choose(60, "Hedge");
  const tLevelTile& tile = Stack(4, 4)[0];
  EXPECT_EQ(tile.Top, "Tile.Hedge");
  EXPECT_EQ(tile.North, "Tile.Hedge");
  EXPECT_EQ(tile.UnitType, "");
  EXPECT_EQ(tile.UnitParameter, "");
  // The empty item applies nothing.
  Stack(4, 4)[0].Top = "Tile.Grass";
  Choose(60, "");
  EXPECT_EQ(Stack(4, 4)[0].Top, "Tile.Grass");
}

// The preset box names what the selected layer is: a new layer is the empty preset, a layer
// made from a preset names it, one changed since names none.
TEST_F(EditorTest, ThePresetBoxNamesWhatTheSelectedLayerIs) {
  SelectCell(4, 4);
  Press(CGSEdit::ID_ADD_LAYER);
  Choose(60, "Hedge");
  ASSERT_EQ(Stack(4, 4)[0].Top, "Tile.Hedge");
  EXPECT_EQ(Combo(60)->GetSelectedText(), "Hedge");
  Press(CGSEdit::ID_ADD_LAYER);
  EXPECT_EQ(Combo(60)->GetSelectedText(), "Empty") << "the new layer is empty";
  EXPECT_EQ(Stack(4, 4)[1].Top, "") << "showing the layer changes nothing";
  Layers()->SetSelection(0);
  EXPECT_EQ(Combo(60)->GetSelectedText(), "Hedge");
  Stack(4, 4)[0].UnitParameter = "changed";
  Layers()->SetSelection(1);
  Layers()->SetSelection(0);
  EXPECT_EQ(Combo(60)->GetSelectedText(), "") << "a tile that is no preset";
  EXPECT_EQ(Stack(4, 4)[0].UnitParameter, "changed");
  EXPECT_EQ(Stack(4, 4)[0].Top, "Tile.Hedge");
}

TEST_F(EditorTest, RegionsAreCopiedFilledAndPastedInsideTheGrid) {
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) Label(x, y);
  // Paste before any copy does nothing.
  SelectCell(0, 0);
  Press(CGSEdit::ID_PASTE_REGION);
  EXPECT_EQ(LabelOf(0, 0), "0,0");

  SelectCell(5, 5);
  edit.SetMark(3, 7);
  Press(CGSEdit::ID_COPY_REGION);
  EXPECT_EQ(edit.GetRegionWidth(), 3);
  ASSERT_EQ(edit.GetRegionClipboard().size(), 9u);
  EXPECT_EQ(edit.GetRegionClipboard()[0][0].UnitParameter, "3,5");
  EXPECT_EQ(edit.GetRegionClipboard()[8][0].UnitParameter, "5,7");

  // Pasted with its first corner at the cursor; what falls outside is skipped.
  SelectCell(8, 8);
  Press(CGSEdit::ID_PASTE_REGION);
  EXPECT_EQ(LabelOf(8, 8), "3,5");
  EXPECT_EQ(LabelOf(9, 8), "4,5");
  EXPECT_EQ(LabelOf(8, 9), "3,6");
  EXPECT_EQ(LabelOf(9, 9), "4,6");
  EXPECT_EQ(LabelOf(7, 7), "7,7");

  // A rectangle reaching outside the grid is not copied.
  SelectCell(9, 9);
  edit.SetMark(10, 10);
  Press(CGSEdit::ID_COPY_REGION);
  EXPECT_EQ(edit.GetRegionClipboard().size(), 9u);

  // Fill with an empty cell clipboard empties the marked cells, and only those in the grid.
  SelectCell(-2, 1);
  edit.SetMark(1, 2);
  Press(CGSEdit::ID_FILL_REGION);
  for (int y = 1; y <= 2; ++y)
    for (int x = 0; x <= 1; ++x) EXPECT_TRUE(Stack(x, y).empty()) << x << "," << y;
  EXPECT_EQ(LabelOf(2, 1), "2,1");
  EXPECT_EQ(LabelOf(0, 0), "0,0");

  // Copy a cell, then fill a rectangle with it.
  SelectCell(6, 0);
  Press(CGSEdit::ID_COPY_CELL);
  edit.SetMark(7, 1);
  Press(CGSEdit::ID_FILL_REGION);
  EXPECT_EQ(LabelOf(7, 1), "6,0");
  EXPECT_EQ(LabelOf(6, 1), "6,0");
}

TEST_F(EditorTest, CursorTextThatIsNoNumberCountsAsZeroAndOutsideChangesNothing) {
  SetText(CGSEdit::ID_CURSOR_X, "abc");
  SetText(CGSEdit::ID_CURSOR_Y, "1");
  Press(CGSEdit::ID_ADD_LAYER);
  EXPECT_EQ(Stack(0, 1).size(), 1u);

  const std::vector<TileStack> before = edit.GetLevel().Cells;
  for (const char* x : {"-1", "10", "99999999999999"}) {
    SetText(CGSEdit::ID_CURSOR_X, x);
    for (int id : {CGSEdit::ID_ADD_LAYER, CGSEdit::ID_DUPLICATE_LAYER, CGSEdit::ID_DELETE_LAYER,
                   CGSEdit::ID_COPY_CELL, CGSEdit::ID_COPY_REGION})
      Press(id);
  }
  EXPECT_EQ(edit.GetLevel().Cells.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(edit.GetLevel().Cells[i].size(), before[i].size());
  EXPECT_EQ(edit.GetRegionWidth(), 0);
}

TEST_F(EditorTest, ResizeKeepsTheOverlapAndRefusesSizesOutsideTheLimits) {
  Label(1, 1);
  Label(9, 9);
  SetText(CGSEdit::ID_WIDTH, "4");
  SetText(CGSEdit::ID_HEIGHT, "3");
  Press(CGSEdit::ID_RESIZE);
  EXPECT_EQ(edit.GetLevel().Width, 4);
  EXPECT_EQ(edit.GetLevel().Height, 3);
  EXPECT_EQ(LabelOf(1, 1), "1,1");

  TestSupport::LogCapture log;
  const struct {
    const char* W;
    const char* H;
  } refused[] = {{"0", "5"}, {"5", "0"}, {"-3", "5"}, {"257", "1"}, {"256", "257"}, {"abc", "4"},
                 {"99999999999", "99999999999"}};
  for (const auto& size : refused) {
    SetText(CGSEdit::ID_WIDTH, size.W);
    SetText(CGSEdit::ID_HEIGHT, size.H);
    Press(CGSEdit::ID_RESIZE);
    EXPECT_EQ(edit.GetLevel().Width, 4) << size.W << " x " << size.H;
    EXPECT_EQ(edit.GetLevel().Height, 3) << size.W << " x " << size.H;
    // The boxes show the size the level kept.
    EXPECT_EQ(Control(CGSEdit::ID_WIDTH)->GetCaption(), "4") << size.W << " x " << size.H;
    EXPECT_EQ(Control(CGSEdit::ID_HEIGHT)->GetCaption(), "3") << size.W << " x " << size.H;
  }
  EXPECT_TRUE(log.Contains("is no level size"));
  SetText(CGSEdit::ID_WIDTH, "256");
  SetText(CGSEdit::ID_HEIGHT, "256");
  Press(CGSEdit::ID_RESIZE);
  EXPECT_EQ(edit.GetLevel().Width, 256);
}

TEST_F(EditorTest, LevelNamesAreCheckedBeforeTheyBecomePaths) {
  TestSupport::LogCapture log;
  for (const char* name : {"", "..\\Kestrun", "a/b", "c:x", "name with \"quote\""}) {
    SetText(CGSEdit::ID_LEVEL_NAME, name);
    Press(CGSEdit::ID_SAVE);
    Press(CGSEdit::ID_LOAD);
    Press(CGSEdit::ID_TEST_PLAY);
    EXPECT_EQ(edit.GetLevel().Width, 10) << name;
  }
  EXPECT_TRUE(log.Contains("is no level name"));
}

TEST_F(EditorTest, SaveAndLoadKeepTheTilesAndFillTheLevelFields) {
  CreateDirectoryA("data", nullptr);
  SelectCell(3, 2);
  Press(CGSEdit::ID_ADD_LAYER);
  Choose(60, "Brick.Wall");
  Type(CGSEdit::ID_TITLE, "Edited");
  Type(CGSEdit::ID_NEXT_LEVEL, "done");
  SetText(CGSEdit::ID_LEVEL_NAME, "editortest");
  Press(CGSEdit::ID_SAVE);

  Level saved;
  saved.Load("editortest");
  EXPECT_EQ(saved.Width, 10);
  EXPECT_EQ(saved.Title, "Edited");
  EXPECT_EQ(saved.NextLevel, "done");
  ASSERT_EQ(saved.GetStack(3, 2)->size(), 1u);
  EXPECT_EQ((*saved.GetStack(3, 2))[0].North, "Tile.Brick.Wall");

  // Loading writes size, title and next level into the dialog, and keeps the cursor.
  SetText(CGSEdit::ID_WIDTH, "1");
  SetText(CGSEdit::ID_TITLE, "");
  edit.GetLevel().Resize(2, 2);
  Press(CGSEdit::ID_LOAD);
  EXPECT_EQ(edit.GetLevel().Width, 10);
  EXPECT_EQ(Control(CGSEdit::ID_WIDTH)->GetCaption(), "10");
  EXPECT_EQ(Control(CGSEdit::ID_HEIGHT)->GetCaption(), "10");
  EXPECT_EQ(Control(CGSEdit::ID_TITLE)->GetCaption(), "Edited");
  EXPECT_EQ(Control(CGSEdit::ID_NEXT_LEVEL)->GetCaption(), "done");
  EXPECT_EQ(Control(CGSEdit::ID_CURSOR_X)->GetCaption(), "3");
  DeleteFileA("data\\editortest.dat");
}

TEST_F(EditorTest, DrawingTurnsTheClearColourYellowAndLeavingPutsBlackBack) {
  PickRenderer renderer;
  edit.Render(&renderer);
  auto clears = [&] {
    std::vector<int64_t> colours;
    for (const auto& c : renderer.CallsOf("SetState"))
      if (c.Ints[0] == XRenderer::RS_CLEARCOLOR) colours.push_back(c.Ints[1] & 0xFFFFFFFF);
    return colours;
  };
  EXPECT_EQ(clears(), (std::vector<int64_t>{0xFFFFFF00}));
  // Four posts for the cursor, four for the mark.
  EXPECT_EQ(renderer.Count("RenderLine3d"), 8u);
  Zor::Service::Environment::Instance()->SetService("Renderer", &renderer);
  edit.Exit();
  Zor::Service::Environment::Instance()->RemoveService("Renderer");
  EXPECT_EQ(clears(), (std::vector<int64_t>{0xFFFFFF00, 0xFF000000}));
}

TEST_F(EditorTest, AFailedSaveKeepsTheOldFileAndSaysSo) {
  CreateDirectoryA("data", nullptr);
  SetText(CGSEdit::ID_LEVEL_NAME, "editorkeep");
  Press(CGSEdit::ID_SAVE);
  Level before;
  before.Load("editorkeep");
  ASSERT_EQ(before.Width, 10);

  // The new bytes cannot be written (their temporary file's name is taken by a folder).
  CreateDirectoryA("data\\editorkeep.dat.tmp", nullptr);
  edit.GetLevel().Resize(3, 3);
  TestSupport::LogCapture log;
  Press(CGSEdit::ID_SAVE);
  EXPECT_TRUE(log.Contains("was not saved; the old file is kept"));
  Level after;
  after.Load("editorkeep");
  EXPECT_EQ(after.Width, 10);
  RemoveDirectoryA("data\\editorkeep.dat.tmp");
  DeleteFileA("data\\editorkeep.dat");
}

TEST_F(EditorTest, APickFindsTheGroundCellAndCtrlMovesOnlyTheMark) {
  PickRenderer renderer;
  int mx, my;
  ScreenOf(edit.GetLevel(), 7.5f, 0.5f, mx, my);
  edit.Pick(&renderer, mx, my, false);
  EXPECT_EQ(Control(CGSEdit::ID_CURSOR_X)->GetCaption(), "7");
  EXPECT_EQ(Control(CGSEdit::ID_CURSOR_Y)->GetCaption(), "0");
  EXPECT_EQ(edit.GetMarkX(), 7);
  EXPECT_EQ(edit.GetMarkY(), 0);

  ScreenOf(edit.GetLevel(), 6.5f, 1.5f, mx, my);
  edit.Pick(&renderer, mx, my, true);
  EXPECT_EQ(Control(CGSEdit::ID_CURSOR_X)->GetCaption(), "7");
  EXPECT_EQ(edit.GetMarkX(), 6);
  EXPECT_EQ(edit.GetMarkY(), 1);

  // Truncation toward zero: a hit at x = -0.5 is column 0 (the camera turned to the grid's
  // edge, so that the point lies in the view).
  edit.GetLevel().CameraTarget[0] = 0.0f;
  edit.DeriveCamera();
  ScreenOf(edit.GetLevel(), -0.5f, 0.5f, mx, my);
  int x = 99, y = 99;
  ASSERT_TRUE(edit.PickCell(&renderer, mx, my, x, y));
  EXPECT_EQ(x, 0);
}

// A window of another shape shows the 800 x 600 picture between bars: the level is drawn
// in the picture's viewport, and a click picks through that viewport, not the whole
// window's (which the frame leaves set afterwards).
TEST_F(EditorTest, APickInAPictureBetweenBarsGoesThroughTheViewportTheLevelWasDrawnIn) {
  class LetterboxRenderer : public PickRenderer {
   public:
    tViewport GetViewport() override { return viewport; }
    tViewport viewport{266, 0, 667, 500, 0.0f, 1.0f};
  } renderer;
  Root()->SetVirtualSize(800, 600);
  Root()->SetTargetSize(667, 500);
  Root()->SetTargetOrigin(266, 0);
  edit.Render(&renderer);
  renderer.viewport = tViewport{0, 0, 1200, 500, 0.0f, 1.0f};
  // Cells left and right of the middle of the picture, where the two viewports differ.
  const int cells[][2] = {{5, 0}, {9, 0}, {8, 1}, {6, 1}};
  for (const auto& cell : cells) {
    SCOPED_TRACE(std::to_string(cell[0]) + ", " + std::to_string(cell[1]));
    int mx, my;
    ScreenOf(edit.GetLevel(), cell[0] + 0.5f, cell[1] + 0.5f, mx, my);
    int x = 99, y = 99;
    ASSERT_TRUE(edit.PickCell(&renderer, 266 + mx * 667 / 800, my * 500 / 600, x, y));
    EXPECT_EQ(x, cell[0]);
    EXPECT_EQ(y, cell[1]);
  }
}

TEST_F(EditorTest, KeysTurnAndPanTheCameraOnlyOverTheViewWithFocus) {
  KeyInput input;
  Zor::Service::Environment::Instance()->SetService("Input", &input);
  GUIComponent screen;
  screen.ModifyFlags(CFT_FOCUSED, 0);
  edit.SetScreen(&screen);
  Level& level = edit.GetLevel();
  const float start[3] = {level.CameraEye[0], level.CameraEye[1], level.CameraEye[2]};

  input.pressed = {2};  // the key 1, four times round
  for (int i = 0; i < 4; ++i) edit.Update(0.0f);
  EXPECT_EQ(edit.GetViewRotation(), 0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(level.CameraEye[i], start[i], 1e-4);

  input.pressed = {2};
  edit.Update(0.0f);
  input.pressed.clear();
  input.down = {200};  // Up held for a second at rotation 1
  const float x0 = level.CameraTarget[0], y0 = level.CameraTarget[1];
  edit.Update(1.0f);
  EXPECT_NEAR(level.CameraTarget[0], x0 + 10.0f, 1e-4);
  EXPECT_NEAR(level.CameraTarget[1], y0, 1e-4);

  // Over the dialog nothing moves.
  input.mouseX = 600;
  edit.Update(1.0f);
  EXPECT_NEAR(level.CameraTarget[0], x0 + 10.0f, 1e-4);

  // In a window twice as wide the dialog starts at 1200: at 1000 the view moves, at 1200 not.
  {
    Root()->SetVirtualSize(800, 600);
    Root()->SetTargetSize(1600, 1200);
    input.mouseX = 1000;
    edit.Update(1.0f);
    EXPECT_NEAR(level.CameraTarget[0], x0 + 20.0f, 1e-4);
    input.mouseX = 1200;
    edit.Update(1.0f);
    EXPECT_NEAR(level.CameraTarget[0], x0 + 20.0f, 1e-4);
    Root()->SetVirtualSize(0, 0);
    Root()->SetTargetSize(0, 0);
  }

  // Shift+Right with text that is no number writes 1.
  input.mouseX = 100;
  input.down.clear();
  input.shift = true;
  input.pressed = {205};
  SetText(CGSEdit::ID_CURSOR_X, "abc");
  edit.Update(0.0f);
  EXPECT_EQ(Control(CGSEdit::ID_CURSOR_X)->GetCaption(), "1");

  edit.SetScreen(nullptr);
  Zor::Service::Environment::Instance()->RemoveService("Input");
}

// A document that lacks controls or has one of the wrong kind: logged, nothing wired there,
// and every operation still safe.
TEST(EditorDocument, MissingOrWrongControlsAreLoggedAndNothingCrashes) {
  KestrunRules rules;
  rules.RegisterGameTypes();
  TestSupport::LogCapture log;
  GUI::Component dialog;
  auto* wrongKind = new GUI::Component(CGSEdit::ID_LAYERS);  // a plain component, no list
  dialog.Add(wrongKind);
  {
    CGSEdit edit;
    edit.SetupDialog(&dialog);
    EXPECT_TRUE(log.Contains("has no control 12 of the right kind"));
    EXPECT_TRUE(log.Contains("has no control 20 of the right kind"));
    EXPECT_EQ(edit.GetLevel().Width, 10);
    const GUI::OutputEvent e;
    for (auto op : {&CGSEdit::OnLoad, &CGSEdit::OnSave, &CGSEdit::OnResize, &CGSEdit::OnTestPlay,
                    &CGSEdit::OnSelectCell, &CGSEdit::OnSelectLayer, &CGSEdit::OnAddLayer,
                    &CGSEdit::OnDuplicateLayer, &CGSEdit::OnDeleteLayer, &CGSEdit::OnSetFaceTop,
                    &CGSEdit::OnSetUnitType, &CGSEdit::OnSetUnitParameter, &CGSEdit::OnSetTitle,
                    &CGSEdit::OnSetNextLevel, &CGSEdit::OnApplyTileType, &CGSEdit::OnCopyCell,
                    &CGSEdit::OnFillRegion, &CGSEdit::OnCopyRegion, &CGSEdit::OnPasteRegion})
      (edit.*op)(e);
    // Without cursor texts the cursor is (0, 0): the add had no list to show it in, but the
    // layer is there.
    EXPECT_EQ(edit.GetLevel().GetStack(0, 0)->size(), 1u);
  }
}

}  // namespace

namespace {

std::vector<unsigned char> FileBytes(const char* path) {
  std::vector<unsigned char> bytes;
  if (FILE* f = std::fopen(path, "rb")) {
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<unsigned char>(c));
    std::fclose(f);
  }
  return bytes;
}

void WriteFileBytes(const char* path, const std::vector<unsigned char>& bytes) {
  FILE* f = std::fopen(path, "wb");
  ASSERT_NE(f, nullptr) << path;
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

}  // namespace

// Every load that fails keeps the level being edited, logs why and tells the designer.
TEST_F(EditorTest, ALoadThatFailsKeepsTheEditedLevelAndSaysWhy) {
  CreateDirectoryA("data", nullptr);
  // A good file of another level, to damage.
  Level good;
  good.Resize(4, 3);
  tLevelTile grass;
  grass.Top = "Tile.Grass";
  for (TileStack& s : good.Cells) s.push_back(grass);
  good.Title = "Good";
  const std::vector<unsigned char> bytes = good.ToBytes();
  ASSERT_GT(bytes.size(), 100u);
  std::vector<unsigned char> huge = bytes;
  huge[6] = 0xA0, huge[7] = 0x86, huge[8] = 0x01, huge[9] = 0;  // width 100000
  huge[10] = 0xA0, huge[11] = 0x86, huge[12] = 0x01, huge[13] = 0;
  std::vector<unsigned char> garbage(300);
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<unsigned char>(i * 37 + 11);
  // Cut inside a chunk, and cut cleanly after the fifth of twelve cells.
  const std::vector<unsigned char> cutInside(bytes.begin(), bytes.begin() + bytes.size() / 2 + 3);
  size_t fifthCellEnd = 0;
  {
    size_t at = 0;
    int cells = 0;
    while (at + 6 <= bytes.size() && cells < 5) {
      const uint16_t id = uint16_t(bytes[at] | bytes[at + 1] << 8);
      const uint32_t length = bytes[at + 2] | bytes[at + 3] << 8 | bytes[at + 4] << 16 | uint32_t(bytes[at + 5]) << 24;
      at += 6 + length;
      cells += id == LevelChunk::Cell;
    }
    fifthCellEnd = at;
  }
  const std::vector<unsigned char> cutAtCell(bytes.begin(), bytes.begin() + fifthCellEnd);
  const std::vector<unsigned char> empty;
  const struct {
    const char* Name;
    const std::vector<unsigned char>* Bytes;  // null: no file
    const char* Reason;
  } cases[] = {
      {"nosuchlevel", nullptr, "no file data/nosuchlevel.dat"},
      // Device names: Windows would open the null device or the console, not a file.
      {"nul", nullptr, "\"nul\" is no level name"},
      {"con", nullptr, "\"con\" is no level name"},
      {"edcutinside", &cutInside, "data/edcutinside.dat is damaged"},
      {"edcutatcell", &cutAtCell, "data/edcutatcell.dat is cut short (5 of 12 cells)"},
      {"edgarbage", &garbage, "data/edgarbage.dat"},
      {"edhuge", &huge, "data/edhuge.dat is damaged"},
      {"edempty", &empty, "data/edempty.dat is empty"},
  };
  // The level being edited, with unsaved work.
  SelectCell(2, 2);
  Press(CGSEdit::ID_ADD_LAYER);
  Choose(60, "Brick.Wall");
  Type(CGSEdit::ID_TITLE, "Unsaved");
  const std::vector<unsigned char> before = edit.GetLevel().ToBytes();
  for (const auto& c : cases) {
    const std::string path = std::string("data\\") + c.Name + ".dat";
    if (c.Bytes) WriteFileBytes(path.c_str(), *c.Bytes);
    TestSupport::LogCapture log;
    SetText(CGSEdit::ID_LEVEL_NAME, c.Name);
    Press(CGSEdit::ID_LOAD);
    EXPECT_EQ(edit.GetLevel().ToBytes(), before) << c.Name;
    const bool refusedName = std::string(c.Reason).find("no level name") != std::string::npos;
    EXPECT_EQ(log.Contains("Not loaded: "), !refusedName) << c.Name;
    EXPECT_EQ(log.Contains("the level being edited is kept"), !refusedName) << c.Name;
    EXPECT_EQ(edit.GetStatus().find("Not loaded") != std::string::npos, !refusedName) << c.Name;
    EXPECT_NE(edit.GetStatus().find(c.Reason), std::string::npos) << c.Name << ": " << edit.GetStatus();
    if (c.Bytes) DeleteFileA(path.c_str());
  }
  EXPECT_EQ(Stack(2, 2)[0].North, "Tile.Brick.Wall");

  // The good file loads, and says so.
  WriteFileBytes("data\\edgood.dat", bytes);
  SetText(CGSEdit::ID_LEVEL_NAME, "edgood");
  Press(CGSEdit::ID_LOAD);
  EXPECT_EQ(edit.GetLevel().Width, 4);
  EXPECT_EQ(edit.GetLevel().Title, "Good");
  EXPECT_EQ(edit.GetStatus(), "Loaded edgood (4 x 3)");
  DeleteFileA("data\\edgood.dat");
}

// After a preset, and after a load under the cursor, the boxes show the tile as it now is.
TEST_F(EditorTest, TheFaceAndUnitBoxesShowTheSelectedTileAfterEveryOperation) {
  for (int id = 20; id <= 25; ++id)
    for (const char* face : {"Tile.Grass", "Tile.Earth", "Tile.Hedge", "Tile.Brick.Floor", "Tile.Brick.Wall"})
      Combo(id)->AddItem(face, 0);
  SelectCell(4, 4);
  Press(CGSEdit::ID_ADD_LAYER);
  Choose(20, "Tile.Grass");
  Choose(30, "guard");
  const int builds = edit.GetMeshBuilds();
  Choose(60, "Hedge");
  EXPECT_EQ(edit.GetMeshBuilds(), builds + 1) << "showing the tile edits nothing";
  for (int id = 20; id <= 25; ++id) EXPECT_EQ(Combo(id)->GetSelectedText(), "Tile.Hedge") << id;
  EXPECT_EQ(Combo(30)->GetSelectedText(), "");
  EXPECT_EQ(Stack(4, 4)[0].Top, "Tile.Hedge");

  Choose(60, "Brick.Wall");
  EXPECT_EQ(Combo(20)->GetSelectedText(), "Tile.Brick.Floor");
  EXPECT_EQ(Combo(21)->GetSelectedText(), "Tile.Brick.Wall");
  EXPECT_EQ(Combo(25)->GetSelectedText(), "Tile.Brick.Floor");

  // A face that is no choice of the list is shown as it stands, and nothing is cleared.
  Stack(4, 4)[0].Top = "Tile.Unlisted";
  edit.OnSelectLayer(GUI::OutputEvent());
  EXPECT_EQ(Combo(20)->GetEditField()->GetCaption(), "Tile.Unlisted");
  EXPECT_EQ(Stack(4, 4)[0].Top, "Tile.Unlisted");

  // A load shows the layers of the cursor's cell in the loaded level, and its tile.
  CreateDirectoryA("data", nullptr);
  Level other;
  other.Resize(6, 6);
  tLevelTile a, b;
  a.Top = "Tile.Earth";
  b.Top = "Tile.Grass";
  b.UnitType = "door";
  *other.GetStack(4, 4) = TileStack{a, b};
  WriteFileBytes("data\\edshown.dat", other.ToBytes());
  Layers()->SetSelection(0);
  SetText(CGSEdit::ID_LEVEL_NAME, "edshown");
  Press(CGSEdit::ID_LOAD);
  EXPECT_EQ(Rows(), (std::vector<intptr_t>{0, 1}));
  EXPECT_EQ(Combo(20)->GetSelectedText(), "Tile.Earth");
  EXPECT_EQ(Stack(4, 4)[0].Top, "Tile.Earth");
  DeleteFileA("data\\edshown.dat");
}

// A resize respawns: a door outside the new grid is gone, one inside stays.
TEST_F(EditorTest, AfterAResizeTheObjectsAreThoseOfTheResizedLevel) {
  for (auto cell : {std::pair<int, int>{8, 8}, std::pair<int, int>{1, 1}}) {
    SelectCell(cell.first, cell.second);
    Press(CGSEdit::ID_ADD_LAYER);
    Choose(60, "Brick.Wall");
    Press(CGSEdit::ID_ADD_LAYER);
    Choose(30, "door");
  }
  ASSERT_EQ(edit.GetLevel().Objects.size(), 2u);
  SetText(CGSEdit::ID_WIDTH, "5");
  SetText(CGSEdit::ID_HEIGHT, "5");
  Press(CGSEdit::ID_RESIZE);
  ASSERT_EQ(edit.GetLevel().Objects.size(), 1u);
  EXPECT_EQ(edit.GetLevel().Objects.front()->TileX, 1);
  EXPECT_EQ(edit.GetStatus(), "Resized to 5 x 5");
}

// Shift+arrows: each key moves only its own box.
TEST_F(EditorTest, ShiftArrowsRewriteOnlyTheirOwnCursorBox) {
  KeyInput input;
  Zor::Service::Environment::Instance()->SetService("Input", &input);
  GUIComponent screen;
  screen.ModifyFlags(CFT_FOCUSED, 0);
  edit.SetScreen(&screen);
  input.shift = true;
  const struct {
    int Key;
    const char* X;
    const char* Y;
    const char* WantX;
    const char* WantY;
  } cases[] = {
      {203, "4", "abc", "3", "abc"}, {205, "4", "", "5", ""},   {200, "abc", "4", "abc", "3"},
      {208, "-", "4", "-", "5"},     {205, "abc", "7", "1", "7"},
      // The grid's edges stop the cursor; from outside a step comes back onto the edge.
      {205, "9", "3", "9", "3"},     {203, "0", "3", "0", "3"},   {200, "3", "0", "3", "0"},
      {208, "3", "9", "3", "9"},     {205, "257", "3", "9", "3"}, {203, "257", "3", "9", "3"},
      {200, "3", "-5", "3", "0"},    {208, "3", "40", "3", "9"},
  };
  for (const auto& c : cases) {
    SetText(CGSEdit::ID_CURSOR_X, c.X);
    SetText(CGSEdit::ID_CURSOR_Y, c.Y);
    input.pressed = {c.Key};
    edit.Update(0.0f);
    EXPECT_EQ(Control(CGSEdit::ID_CURSOR_X)->GetCaption(), c.WantX) << c.Key << " " << c.X << "," << c.Y;
    EXPECT_EQ(Control(CGSEdit::ID_CURSOR_Y)->GetCaption(), c.WantY) << c.Key << " " << c.X << "," << c.Y;
  }
  // On a 256 x 256 level Shift+Right at the last column stays there, with that cell's layers
  // listed (not the ones of the cell before).
  edit.GetLevel().Resize(256, 256);
  Stack(255, 255).resize(2);
  Stack(254, 255).resize(3);
  input.shift = false;
  SetText(CGSEdit::ID_CURSOR_X, "254");
  SetText(CGSEdit::ID_CURSOR_Y, "255");
  edit.OnSelectCell(GUI::OutputEvent());
  input.shift = true;
  for (int i = 0; i < 3; ++i) {
    input.pressed = {205};
    edit.Update(0.0f);
    input.pressed = {208};
    edit.Update(0.0f);
  }
  EXPECT_EQ(Control(CGSEdit::ID_CURSOR_X)->GetCaption(), "255");
  EXPECT_EQ(Control(CGSEdit::ID_CURSOR_Y)->GetCaption(), "255");
  EXPECT_EQ(Rows(), (std::vector<intptr_t>{0, 1}));
  edit.SetScreen(nullptr);
  Zor::Service::Environment::Instance()->RemoveService("Input");
}

// The next level's name is checked when typed and when saved; a save with it is refused.
TEST_F(EditorTest, ANextLevelNameThatCannotBeALevelIsRefused) {
  CreateDirectoryA("data", nullptr);
  SetText(CGSEdit::ID_LEVEL_NAME, "ednext");
  DeleteFileA("data\\ednext.dat");
  for (const char* name : {"../evil", "..\\evil", "c:evil", "a b", "con/x"}) {
    TestSupport::LogCapture log;
    Type(CGSEdit::ID_NEXT_LEVEL, name);
    EXPECT_TRUE(log.Contains("is no level name")) << name;
    EXPECT_NE(edit.GetStatus().find("is no level name"), std::string::npos) << name;
    Press(CGSEdit::ID_SAVE);
    Press(CGSEdit::ID_TEST_PLAY);
    EXPECT_TRUE(log.Contains("next level \"" + std::string(name) + "\" is no level name")) << name;
    EXPECT_NE(edit.GetStatus().find("Not saved"), std::string::npos) << name;
    EXPECT_TRUE(FileBytes("data\\ednext.dat").empty()) << name;
  }
  // A good name, "done" and no name at all save.
  for (const char* name : {"tutdoor", "done", ""}) {
    Type(CGSEdit::ID_NEXT_LEVEL, name);
    Press(CGSEdit::ID_SAVE);
    EXPECT_EQ(edit.GetStatus(), "Saved ednext") << name;
    Level saved;
    saved.Load("ednext");
    EXPECT_EQ(saved.NextLevel, name);
  }
  DeleteFileA("data\\ednext.dat");
}

// More than one player: the save warns, and still happens.
TEST_F(EditorTest, SavingALevelWithTwoPlayersWarnsAndSaves) {
  CreateDirectoryA("data", nullptr);
  SetText(CGSEdit::ID_LEVEL_NAME, "edplayers");
  for (int x : {2, 5}) {
    SelectCell(x, 3);
    Press(CGSEdit::ID_ADD_LAYER);
    Choose(30, "player");
  }
  TestSupport::LogCapture log;
  Press(CGSEdit::ID_SAVE);
  EXPECT_TRUE(log.Contains("it has 2 players: only the first one plays"));
  EXPECT_EQ(edit.GetStatus(), "Saved edplayers, but it has 2 players: only the first one plays");
  Level saved;
  saved.Load("edplayers");
  ASSERT_EQ(saved.Width, 10);
  EXPECT_EQ(CGSEdit::CountPlayers(saved), 2);
  // One player: no warning.
  SelectCell(5, 3);
  Choose(30, "");
  Press(CGSEdit::ID_SAVE);
  EXPECT_EQ(edit.GetStatus(), "Saved edplayers");
  DeleteFileA("data\\edplayers.dat");
}

// A test play covers the editor: its dialog is hidden and the clear colour is black until
// the play is over.
TEST_F(EditorTest, ATestPlayHidesTheDialogAndTheYellowUntilItEnds) {
  PickRenderer renderer;
  Zor::Service::Environment::Instance()->SetService("Renderer", &renderer);
  edit.Render(&renderer);
  edit.OnSuspend();
  EXPECT_TRUE(edit.GetDialog()->GetFlags() & CFT_HIDDEN);
  std::vector<int64_t> clears;
  for (const auto& c : renderer.CallsOf("SetState"))
    if (c.Ints[0] == XRenderer::RS_CLEARCOLOR) clears.push_back(c.Ints[1] & 0xFFFFFFFF);
  EXPECT_EQ(clears, (std::vector<int64_t>{0xFFFFFF00, 0xFF000000}));
  edit.OnResume();
  EXPECT_FALSE(edit.GetDialog()->GetFlags() & CFT_HIDDEN);
  Zor::Service::Environment::Instance()->RemoveService("Renderer");
}

namespace {

// Records the queued requests of one registered application event.
struct EventRecorder : IGlobalEventListener {
  explicit EventRecorder(const char* name) {
    id = EventQueue::Instance()->RegisterEvent(name);
    EventQueue::Instance()->AddGlobalListener(this);
  }
  ~EventRecorder() override {
    EventQueue::Instance()->RemoveGlobalListener(this);
    EventQueue::Instance()->UnregisterEvent(id);
  }
  void OnGlobalEvent(const tGlobalEvent& e) override {
    if (e.Id == id) events.push_back(e);
  }
  std::vector<tGlobalEvent> Take() {
    EventQueue::Instance()->ProcessEvents();
    std::vector<tGlobalEvent> out;
    out.swap(events);
    return out;
  }
  int id = 0;
  std::vector<tGlobalEvent> events;
};

// The editor's frame driven by a test input with the screen focused, as in the program.
class EditorKeysTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    Zor::Service::Environment::Instance()->SetService("Input", &input);
    screen.ModifyFlags(CFT_FOCUSED, 0);
    edit.SetScreen(&screen);
  }
  void TearDown() override {
    edit.SetScreen(nullptr);
    Zor::Service::Environment::Instance()->RemoveService("Input");
    EditorTest::TearDown();
  }
  // One frame with the key pressed (this frame only) and nothing held.
  void PressKey(int key) {
    input.down.clear();
    input.pressed = {key};
    edit.Update(0.0f);
    input.pressed.clear();
  }
  KeyInput input;
  GUIComponent screen;
};

}  // namespace

// The dialog stands right of the 600 pixels of the view.
TEST_F(EditorTest, TheDialogStandsAtTheRightEdgeOfTheView) {
  EXPECT_EQ(edit.GetDialog()->GetX(), 600);
  EXPECT_EQ(edit.GetDialog()->GetY(), 0);
}

// In a window of another shape than the layout's the picture stands between bars; the view
// is its part left of the dialog. A click on each edge pixel of the view picks, one pixel
// further (a bar, or the dialog) picks nothing: the cursor and the mark stay.
TEST_F(EditorKeysTest, APixelJustOutsideTheViewOnAnyEdgePicksNothing) {
  class PictureRenderer : public PickRenderer {
   public:
    tViewport GetViewport() override { return viewport; }
    tViewport viewport{};
  } renderer;
  Zor::Service::Environment::Instance()->SetService("Renderer", &renderer);
  const struct {
    const char* Window;
    GUI::tRect Picture;
    int ViewRight;
  } windows[] = {
      {"wide 1200 x 500", {266, 0, 933, 500}, 766},
      {"tall 600 x 900", {0, 225, 600, 675}, 450},
  };
  for (const auto& w : windows) {
    SCOPED_TRACE(w.Window);
    const GUI::tRect& p = w.Picture;
    Root()->SetVirtualSize(800, 600);
    Root()->SetTargetSize(p.right - p.left, p.bottom - p.top);
    Root()->SetTargetOrigin(p.left, p.top);
    // The root draws the screens in the picture's viewport.
    renderer.viewport = tViewport{uint32_t(p.left), uint32_t(p.top), uint32_t(p.right - p.left),
                                  uint32_t(p.bottom - p.top), 0.0f, 1.0f};
    edit.Render(&renderer);
    const GUI::tRect view = edit.ViewRect();
    EXPECT_EQ(view, (GUI::tRect{p.left, p.top, w.ViewRight, p.bottom}));
    const int midX = (view.left + view.right) / 2, midY = (view.top + view.bottom) / 2;
    const struct {
      const char* Edge;
      int X, Y;
      bool Picks;
    } points[] = {
        {"left", view.left, midY, true},        {"left bar", view.left - 1, midY, false},
        {"right", view.right - 1, midY, true},  {"dialog", view.right, midY, false},
        {"top", midX, view.top, true},          {"above", midX, view.top - 1, false},
        {"bottom", midX, view.bottom - 1, true}, {"below", midX, view.bottom, false},
    };
    for (const auto& point : points) {
      SCOPED_TRACE(point.Edge);
      int x = 77, y = 77;
      EXPECT_EQ(edit.PickCell(&renderer, point.X, point.Y, x, y), point.Picks);
      // The pick button there, as the designer clicks.
      SetText(CGSEdit::ID_CURSOR_X, "77");
      SetText(CGSEdit::ID_CURSOR_Y, "77");
      edit.SetMark(77, 77);
      input.mouseX = point.X;
      input.mouseY = point.Y;
      PressKey(ScanCode::MouseLeft);
      const std::string wantX = point.Picks ? std::to_string(x) : "77";
      const std::string wantY = point.Picks ? std::to_string(y) : "77";
      EXPECT_EQ(Control(CGSEdit::ID_CURSOR_X)->GetCaption(), wantX);
      EXPECT_EQ(Control(CGSEdit::ID_CURSOR_Y)->GetCaption(), wantY);
      EXPECT_EQ(edit.GetMarkX(), point.Picks ? x : 77);
    }
  }
  Zor::Service::Environment::Instance()->RemoveService("Renderer");
}

// Esc: an open list or a focused box takes it first; with unsaved work the first Esc warns
// and the next one leaves; anything done in between asks for the warning again. Steps: a add
// a layer (an edit), s save, k another key, F the screenshot key (no work), o open a drop-down
// list, f the focus in the name box, E Esc. Outcome, one letter per Esc: d it did only that (closed the list, left the box),
// w it warned and stayed, l it left, saving nothing.
TEST_F(EditorKeysTest, EscWarnsOnceOfUnsavedWorkAndListsAndBoxesTakeItFirst) {
  CreateDirectoryA("data", nullptr);
  const struct {
    const char* Steps;
    const char* Outcome;
  } cases[] = {
      {"E", "l"},     {"aEE", "wl"},    {"aEkEE", "wwl"}, {"aEaEE", "wwl"}, {"asE", "l"},
      {"asaEE", "wl"}, {"aoEEE", "dwl"}, {"afEEE", "dwl"}, {"fEE", "dl"},   {"oEE", "dl"},
      {"aEFE", "wl"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Steps);
    DeleteFileA("data\\edesc.dat");
    CGSEdit e;
    GUI::Component* dialog = loader->CreateComponent("Editor");
    ASSERT_NE(dialog, nullptr);
    Root()->Add(dialog);
    e.SetupDialog(dialog);
    e.SetScreen(&screen);
    dialog->FindChildByID(CGSEdit::ID_LEVEL_NAME)->SetCaption("edesc");
    dialog->FindChildByID(CGSEdit::ID_CURSOR_X)->SetCaption("2");
    dialog->FindChildByID(CGSEdit::ID_CURSOR_Y)->SetCaption("2");
    auto* presets = dynamic_cast<AbstractComboBox*>(dialog->FindChildByID(CGSEdit::ID_TILE_PRESET));
    GUI::Component* nameBox = dialog->FindChildByID(CGSEdit::ID_LEVEL_NAME);
    ASSERT_NE(presets, nullptr);
    const char* outcome = c.Outcome;
    for (const char* step = c.Steps; *step; ++step) {
      input.pressed.clear();
      switch (*step) {
        case 'a': dialog->FindChildByID(CGSEdit::ID_ADD_LAYER)->RaiseEvent(OET_CLICKED); break;
        case 's': dialog->FindChildByID(CGSEdit::ID_SAVE)->RaiseEvent(OET_CLICKED); break;
        case 'k': input.pressed = {17}; e.Update(0.0f); break;
        case 'F':
          input.pressed = {ScanCode::F3};
          e.Update(0.0f);
          EXPECT_EQ(e.GetStatus(), CGSEdit::kUnsavedWarning);
          break;
        case 'o': {
          // The mouse comes over the box (which arms it), then the list opens.
          GUI::ComponentEvent move(CET_MOUSE_MOVE);
          presets->ProcessEvent(move);
          presets->OpenDropDown();
          ASSERT_TRUE(presets->IsDropDownOpen());
          break;
        }
        case 'f':
          nameBox->Focus();
          ASSERT_EQ(Root()->GetFocus(), nameBox);
          break;
        case 'E': {
          input.pressed = {ScanCode::Escape};
          e.Update(0.0f);
          const char want = *outcome++;
          EXPECT_EQ(e.IsLeaving(), want == 'l') << "Esc " << (outcome - c.Outcome);
          if (want != 'l') {
            EXPECT_EQ(e.GetStatus() == CGSEdit::kUnsavedWarning, want == 'w') << e.GetStatus();
          }
          if (want == 'd') {
            EXPECT_FALSE(presets->IsDropDownOpen());
            EXPECT_NE(Root()->GetFocus(), nameBox);
          }
          break;
        }
      }
    }
    EXPECT_EQ(*outcome, '\0') << "an Esc of the outcome was not pressed";
    EXPECT_EQ(!FileBytes("data\\edesc.dat").empty(), std::string(c.Steps).find('s') != std::string::npos)
        << "only Save writes the file";
    input.pressed.clear();
    e.SetScreen(nullptr);
    presets->CloseDropDown();
    Root()->SetFocus(nullptr);
    Root()->Delete(dialog);
  }
  DeleteFileA("data\\edesc.dat");
}

// Back from a test play, the status line names the first next level the play could not go
// on to; a chain that ends in "done", or no next level, leaves the save's line.
TEST_F(EditorTest, BackFromATestPlayTheStatusNamesANextLevelThatCannotBePlayed) {
  CreateDirectoryA("data", nullptr);
  tLevelTile player;
  player.UnitType = "player";
  auto write = [&](const char* name, bool withPlayer, const char* next) {
    Level level;
    level.Resize(2, 2);
    if (withPlayer) level.GetStack(0, 0)->push_back(player);
    level.NextLevel = next;
    ASSERT_TRUE(level.Save(name)) << name;
  };
  SetText(CGSEdit::ID_LEVEL_NAME, "edchain");
  SelectCell(4, 4);
  Press(CGSEdit::ID_ADD_LAYER);
  Choose(CGSEdit::ID_UNIT_TYPE, "player");
  const struct {
    const char* Next;
    const char* Status;
  } cases[] = {
      {"ednosuch", "Test play: next level ednosuch has no file"},
      {"ednoplayer", "Test play: next level ednoplayer has no player"},
      {"edsecond", "Test play: next level ednosuch has no file"},
      {"eddamaged", "Test play: next level eddamaged does not load"},
      {"edlast", "Saved edchain"},
      {"done", "Saved edchain"},
      {"", "Saved edchain"},
      {"edchain", "Saved edchain"},
  };
  DeleteFileA("data\\ednosuch.dat");
  write("ednoplayer", false, "");
  write("edsecond", true, "ednosuch");
  write("edlast", true, "done");
  WriteFileBytes("data\\eddamaged.dat", {1, 2, 3});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Next);
    Type(CGSEdit::ID_NEXT_LEVEL, c.Next);
    Press(CGSEdit::ID_TEST_PLAY);
    ASSERT_EQ(edit.GetStatus(), "Saved edchain");
    edit.OnSuspend();
    edit.OnResume();
    EXPECT_EQ(edit.GetStatus(), c.Status);
    // Resumed again without a test play (an options screen closed): nothing new is said.
    Press(CGSEdit::ID_SAVE);
    edit.OnResume();
    EXPECT_EQ(edit.GetStatus(), "Saved edchain");
  }
  for (const char* name : {"edchain", "ednoplayer", "edsecond", "edlast", "eddamaged"})
    DeleteFileA((std::string("data\\") + name + ".dat").c_str());
}

// The face lists offer the "Tile." sections of the asset project, in name order, after the
// empty item; other names, and "Tile." itself, are not offered.
TEST_F(EditorTest, FaceListsOfferTheTileSectionsInNameOrder) {
  const char* project =
      "<?xml version=\"1.0\"?>\n<AssetProject>\n <AssetGroup Type=\"ImageSection\">\n"
      "  <S Name=\"Tile.b\"/><S Name=\"Tiles.x\"/><S Name=\"tile.c\"/><S Name=\"Tile.\"/>\n"
      "  <S Name=\"Tile.a\"/><S Name=\"Other\"/><S Name=\"Tile\"/>\n"
      " </AssetGroup>\n</AssetProject>\n";
  const char* path = "editorfaces.assetproject";
  FILE* f = std::fopen(path, "wb");
  ASSERT_NE(f, nullptr);
  std::fputs(project, f);
  std::fclose(f);
  Trevane::Asset::XAssetLoader assets;
  ASSERT_TRUE(assets.Load(path));
  Zor::Service::Environment::Instance()->SetService("AssetLoader", &assets);
  // The set-up fills the six lists.
  edit.SetupDialog(edit.GetDialog());
  Zor::Service::Environment::Instance()->RemoveService("AssetLoader");
  std::remove(path);
  for (int id = 20; id <= 25; ++id) {
    std::vector<std::string> items;
    for (int i = 0; i < Combo(id)->DropDownList->GetItemCount(); ++i) items.push_back(Combo(id)->GetItemText(i));
    EXPECT_EQ(items, (std::vector<std::string>{"", "Tile.a", "Tile.b"})) << id;
  }
}

// Each quarter turn puts the eye on its side of the target, and the objects face it.
TEST_F(EditorKeysTest, TheKeysOneAndTwoTurnTheCameraAQuarterEachWay) {
  Level& level = edit.GetLevel();
  const float offset[4][3] = {{0, 3, 1.8f}, {-3, 0, 1.8f}, {0, -3, 1.8f}, {3, 0, 1.8f}};
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(edit.GetViewRotation(), r);
    EXPECT_EQ(level.ViewRotation, r);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(level.CameraEye[i] - level.CameraTarget[i], offset[r][i], 1e-4) << r;
    PressKey(ScanCode::Key1);
  }
  PressKey(ScanCode::Key2);
  EXPECT_EQ(edit.GetViewRotation(), 3);
  EXPECT_EQ(level.ViewRotation, 3);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(level.CameraEye[i] - level.CameraTarget[i], offset[3][i], 1e-4);
  PressKey(ScanCode::Key2);
  EXPECT_EQ(edit.GetViewRotation(), 2);
}

// The arrows pan along the turned view at 10 cells a second; Page Up and Down raise and
// lower the target, with or without Shift.
TEST_F(EditorKeysTest, ArrowsPanAlongTheTurnedViewAndPageKeysRaiseAndLower) {
  Level& level = edit.GetLevel();
  const int side[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  const int forward[4][2] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
  for (int r = 0; r < 4; ++r) {
    ASSERT_EQ(edit.GetViewRotation(), r);
    const struct {
      int Key;
      const int* Step;
      int Sign;
    } keys[] = {{ScanCode::Left, side[r], -1}, {ScanCode::Right, side[r], 1},
                {ScanCode::Up, forward[r], -1}, {ScanCode::Down, forward[r], 1}};
    for (const auto& k : keys) {
      const float before[3] = {level.CameraTarget[0], level.CameraTarget[1], level.CameraTarget[2]};
      input.down = {k.Key};
      edit.Update(0.5f);
      for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(level.CameraTarget[i], before[i] + 5.0f * k.Sign * k.Step[i], 1e-4) << r << " " << k.Key;
      EXPECT_NEAR(level.CameraTarget[2], before[2], 1e-5) << r << " " << k.Key;
    }
    PressKey(ScanCode::Key1);
  }
  for (bool shift : {false, true}) {
    input.shift = shift;
    const struct {
      int Key;
      float Dz;
    } page[] = {{ScanCode::PageUp, 5.0f}, {ScanCode::PageDown, -5.0f}};
    for (const auto& p : page) {
      const float before[3] = {level.CameraTarget[0], level.CameraTarget[1], level.CameraTarget[2]};
      input.down = {p.Key};
      edit.Update(0.5f);
      EXPECT_NEAR(level.CameraTarget[2], before[2] + p.Dz, 1e-4) << shift << " " << p.Key;
      EXPECT_NEAR(level.CameraTarget[0], before[0], 1e-5);
      EXPECT_NEAR(level.CameraTarget[1], before[1], 1e-5);
    }
  }
}

// Without the focus (typing in a field) no key moves anything; Esc still leaves for the menu.
TEST_F(EditorKeysTest, WithoutTheFocusOnlyEscapeActs) {
  EventRecorder change("App.ChangeState");
  screen.ModifyFlags(0, CFT_FOCUSED);
  Level& level = edit.GetLevel();
  const float before[3] = {level.CameraTarget[0], level.CameraTarget[1], level.CameraTarget[2]};
  input.down = {ScanCode::Left, ScanCode::Up, ScanCode::PageUp, ScanCode::V};
  input.pressed = {ScanCode::Key1, ScanCode::MouseLeft};
  Label(0, 0);
  edit.Update(1.0f);
  EXPECT_EQ(edit.GetViewRotation(), 0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(level.CameraTarget[i], before[i], 1e-6);
  EXPECT_EQ(LabelOf(0, 0), "0,0");
  EXPECT_TRUE(change.Take().empty());

  input.down.clear();
  input.pressed = {ScanCode::Escape};
  edit.Update(0.0f);
  const std::vector<tGlobalEvent> events = change.Take();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].Text, "GSMenu");
}

// The pick button picks through the frame: with Ctrl only the mark moves, without it the
// cursor moves and its layers are listed. Shift+arrows list the new cell's layers too.
TEST_F(EditorKeysTest, ThePickButtonAndShiftArrowsListTheNewCell) {
  PickRenderer renderer;
  Zor::Service::Environment::Instance()->SetService("Renderer", &renderer);
  SelectCell(3, 0);
  Press(CGSEdit::ID_ADD_LAYER);
  Press(CGSEdit::ID_ADD_LAYER);
  SelectCell(0, 0);
  int mx, my;
  ScreenOf(edit.GetLevel(), 6.5f, 1.5f, mx, my);
  input.mouseX = mx;
  input.mouseY = my;
  input.ctrl = true;
  PressKey(ScanCode::MouseLeft);
  EXPECT_EQ(Control(CGSEdit::ID_CURSOR_X)->GetCaption(), "0");
  EXPECT_EQ(edit.GetMarkX(), 6);
  EXPECT_EQ(edit.GetMarkY(), 1);
  input.ctrl = false;
  ScreenOf(edit.GetLevel(), 3.5f, 0.5f, mx, my);
  input.mouseX = mx;
  input.mouseY = my;
  PressKey(ScanCode::MouseLeft);
  EXPECT_EQ(Control(CGSEdit::ID_CURSOR_X)->GetCaption(), "3");
  EXPECT_EQ(Control(CGSEdit::ID_CURSOR_Y)->GetCaption(), "0");
  EXPECT_EQ(edit.GetMarkX(), 3);
  EXPECT_EQ(edit.GetMarkY(), 0);
  EXPECT_EQ(Rows(), (std::vector<intptr_t>{0, 1}));
  Zor::Service::Environment::Instance()->RemoveService("Renderer");

  input.mouseX = 100;
  input.mouseY = 100;
  input.shift = true;
  PressKey(ScanCode::Down);
  EXPECT_EQ(Control(CGSEdit::ID_CURSOR_Y)->GetCaption(), "1");
  EXPECT_TRUE(Rows().empty());
  PressKey(ScanCode::Up);
  EXPECT_EQ(Control(CGSEdit::ID_CURSOR_Y)->GetCaption(), "0");
  EXPECT_EQ(Rows(), (std::vector<intptr_t>{0, 1}));
}

// Holding C copies the cursor's cell on every frame, holding V fills the rectangle on every
// frame.
TEST_F(EditorKeysTest, HoldingCOrVCopiesOrFillsOnEveryFrame) {
  Label(2, 2);
  SelectCell(2, 2);
  edit.SetMark(2, 2);
  input.down = {ScanCode::C};
  edit.Update(0.0f);
  ASSERT_EQ(edit.GetCellClipboard().size(), 1u);
  EXPECT_EQ(edit.GetCellClipboard()[0].UnitParameter, "2,2");
  Stack(2, 2)[0].UnitParameter = "changed";
  edit.Update(0.0f);
  EXPECT_EQ(edit.GetCellClipboard()[0].UnitParameter, "changed");

  SelectCell(5, 5);
  edit.SetMark(6, 5);
  input.down = {ScanCode::V};
  edit.Update(0.0f);
  EXPECT_EQ(LabelOf(5, 5), "changed");
  EXPECT_EQ(LabelOf(6, 5), "changed");
  Stack(6, 5).clear();
  edit.Update(0.0f);
  EXPECT_EQ(LabelOf(6, 5), "changed");
}

// The cursor's posts are magenta, the mark's red, 100 high at the four corners of their cell,
// fading to transparent black; depth writes on, point filtering, no lighting.
TEST_F(EditorTest, ThePostsStandAtTheCornersOfTheCursorAndTheMark) {
  PickRenderer renderer;
  SelectCell(3, 4);
  edit.SetMark(6, 1);
  edit.Render(&renderer);
  const auto lines = renderer.CallsOf("RenderLine3d");
  ASSERT_EQ(lines.size(), 8u);
  const int corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (size_t n = 0; n < 8; ++n) {
    const int cx = n < 4 ? 3 : 6, cy = n < 4 ? 4 : 1;
    const auto& c = lines[n];
    EXPECT_EQ(c.Ints[0] & 0xFFFFFFFF, int64_t(n < 4 ? 0xFFFF00FFu : 0xFFFF0000u)) << n;
    EXPECT_EQ(c.Ints[1] & 0xFFFFFFFF, int64_t(0)) << n;
    const float want[6] = {float(cx + corners[n % 4][0]), float(cy + corners[n % 4][1]), 0.0f,
                           float(cx + corners[n % 4][0]), float(cy + corners[n % 4][1]), 100.0f};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(c.Floats[i], want[i]) << n << " " << i;
  }
  std::vector<std::pair<int64_t, int64_t>> states;
  for (const auto& c : renderer.CallsOf("SetState")) states.emplace_back(c.Ints[0], c.Ints[1] & 0xFFFFFFFF);
  const std::pair<int64_t, int64_t> wanted[] = {{XRenderer::RS_ZWRITEENABLE, XRenderer::RSV_TRUE},
                                                 {XRenderer::RS_MINFILTER, XRenderer::RSV_POINT},
                                                 {XRenderer::RS_MAGFILTER, XRenderer::RSV_POINT},
                                                 {XRenderer::RS_MIPFILTER, XRenderer::RSV_POINT},
                                                 {XRenderer::RS_LIGHTING, XRenderer::RSV_FALSE}};
  for (const auto& want : wanted)
    EXPECT_NE(std::find(states.begin(), states.end(), want), states.end()) << want.first;
}

// What the status line says after refusals, and that a good next-level name clears a warning.
TEST_F(EditorTest, TheStatusLineSaysWhyAnOperationWasRefused) {
  SetText(CGSEdit::ID_LEVEL_NAME, "a/b");
  Press(CGSEdit::ID_SAVE);
  EXPECT_EQ(edit.GetStatus(), "\"a/b\" is no level name");
  SetText(CGSEdit::ID_WIDTH, "0");
  SetText(CGSEdit::ID_HEIGHT, "5");
  Press(CGSEdit::ID_RESIZE);
  EXPECT_EQ(edit.GetStatus(), "Not resized: a side is 1 to 256 cells");
  Type(CGSEdit::ID_NEXT_LEVEL, "a b");
  EXPECT_EQ(edit.GetStatus(), "Next level \"a b\" is no level name");
  Type(CGSEdit::ID_NEXT_LEVEL, "tutdoor");
  EXPECT_EQ(edit.GetStatus(), "");

  // A loaded level whose next level cannot be one is loaded, with a warning.
  CreateDirectoryA("data", nullptr);
  Level bad;
  bad.Resize(3, 3);
  bad.NextLevel = "../up";
  WriteFileBytes("data\\edbadnext.dat", bad.ToBytes());
  SetText(CGSEdit::ID_LEVEL_NAME, "edbadnext");
  Press(CGSEdit::ID_LOAD);
  EXPECT_EQ(edit.GetLevel().Width, 3);
  EXPECT_EQ(edit.GetStatus(), "Loaded edbadnext (3 x 3), but its next level \"../up\" is no level name");
  DeleteFileA("data\\edbadnext.dat");
}

// A load sets the load camera's offset and up vector and keeps the eye and the target.
TEST_F(EditorTest, ALoadSetsTheLoadCameraAndKeepsTheEye) {
  CreateDirectoryA("data", nullptr);
  Level other;
  other.Resize(3, 3);
  WriteFileBytes("data\\edcamera.dat", other.ToBytes());
  Level& level = edit.GetLevel();
  const float eye[3] = {level.CameraEye[0], level.CameraEye[1], level.CameraEye[2]};
  const float target[3] = {level.CameraTarget[0], level.CameraTarget[1], level.CameraTarget[2]};
  SetText(CGSEdit::ID_LEVEL_NAME, "edcamera");
  Press(CGSEdit::ID_LOAD);
  const float offset[3] = {0, 7, 2}, up[3] = {0, -1, 3};
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(level.EyeOffset[i], offset[i]) << i;
    EXPECT_FLOAT_EQ(level.UpVector[i], up[i]) << i;
    EXPECT_FLOAT_EQ(level.CameraEye[i], eye[i]) << i;
    EXPECT_FLOAT_EQ(level.CameraTarget[i], target[i]) << i;
  }
  DeleteFileA("data\\edcamera.dat");
}

// Duplicating, deleting and re-parametrising a unit's layer respawn the objects.
TEST_F(EditorTest, LayerEditsOfAUnitRespawnTheObjects) {
  SelectCell(2, 2);
  Press(CGSEdit::ID_ADD_LAYER);
  Choose(60, "Brick.Wall");
  Press(CGSEdit::ID_ADD_LAYER);
  Choose(30, "door");
  ASSERT_EQ(edit.GetLevel().Objects.size(), 1u);
  Press(CGSEdit::ID_DUPLICATE_LAYER);
  EXPECT_EQ(edit.GetLevel().Objects.size(), 2u);
  Layers()->SetSelection(2);
  Press(CGSEdit::ID_DELETE_LAYER);
  EXPECT_EQ(edit.GetLevel().Objects.size(), 1u);
  Layers()->SetSelection(1);
  const int spawns = edit.GetSpawns();
  Type(31, "x");
  EXPECT_EQ(edit.GetSpawns(), spawns + 1);
}

// Unit edits, presets, layer edits, fills and pastes make again only the objects of the
// cells they changed; the objects, their order and the player stay those a full spawn of the
// edited level gives, and objects of other cells are kept as they were.
TEST_F(EditorTest, UnitEditsKeepTheObjectsOfOtherCellsAndMatchAFullSpawn) {
  auto describe = [](const Level& level) {
    std::string out = std::to_string(level.TrinketTotal) + ":";
    for (const GameObject* o : level.Objects)
      out += (o == level.Player ? "*" : "") + o->Type + "(" + o->Parameter + ")@" + std::to_string(o->TileX) + "," +
             std::to_string(o->TileY) + "," + std::to_string(o->TileZ) + " ";
    return out;
  };
  auto full = [&](const Level& level) {
    Level fresh(level);
    fresh.SpawnObjects();
    return describe(fresh);
  };
  auto unitAt = [&](int x, int y, const char* type) {
    SelectCell(x, y);
    Press(CGSEdit::ID_ADD_LAYER);
    Choose(60, "Brick.Wall");
    Choose(30, type);
  };
  unitAt(1, 1, "player");
  unitAt(4, 2, "guard");
  unitAt(7, 2, "trinket");
  unitAt(2, 6, "door");
  ASSERT_EQ(edit.GetLevel().Objects.size(), 4u);
  GameObject* guard = *std::next(edit.GetLevel().Objects.begin());
  ASSERT_EQ(guard->Type, "guard");
  // A mark no spawn gives: it stays only on the object that was kept.
  guard->Colour = 0x12345678u;

  const struct {
    const char* what;
    std::function<void()> edit;
    bool keepsOthers;  // a player unit in the edit spawns everything again
  } edits[] = {
      {"a trinket before the guard", [&] { unitAt(3, 2, "trinket"); }, true},
      {"a parameter", [&] { SelectCell(7, 2); Layers()->SetSelection(0); Type(31, "p"); }, true},
      {"a preset", [&] { SelectCell(2, 6); Layers()->SetSelection(0); Choose(60, "Hedge"); }, true},
      {"a duplicated layer", [&] { SelectCell(7, 2); Layers()->SetSelection(0); Press(CGSEdit::ID_DUPLICATE_LAYER); }, true},
      {"a deleted layer", [&] { SelectCell(3, 2); Layers()->SetSelection(0); Press(CGSEdit::ID_DELETE_LAYER); }, true},
      {"a fill", [&] { SelectCell(7, 2); Press(CGSEdit::ID_COPY_CELL); SelectCell(8, 3); edit.SetMark(9, 5); Press(CGSEdit::ID_FILL_REGION); }, true},
      {"a paste", [&] { SelectCell(6, 2); edit.SetMark(8, 4); Press(CGSEdit::ID_COPY_REGION); SelectCell(0, 7); Press(CGSEdit::ID_PASTE_REGION); }, true},
      {"the player moved", [&] { SelectCell(1, 1); Layers()->SetSelection(0); Choose(30, "door"); unitAt(5, 5, "player"); }, false},
  };
  for (const auto& e : edits) {
    const int spawns = edit.GetSpawns();
    e.edit();
    EXPECT_GT(edit.GetSpawns(), spawns) << e.what;
    EXPECT_EQ(describe(edit.GetLevel()), full(edit.GetLevel())) << e.what;
    // The guard's cell was never edited: it is the same object.
    bool kept = false;
    for (const GameObject* o : edit.GetLevel().Objects) kept |= o->Colour == 0x12345678u;
    EXPECT_EQ(kept, e.keepsOthers) << e.what;
  }
  ASSERT_NE(edit.GetLevel().Player, nullptr);
  EXPECT_EQ(edit.GetLevel().Player->TileX, 5);
}

// A preset that differs from the tile only in its barrier flag is still applied.
TEST_F(EditorTest, APresetThatDiffersOnlyInItsBarrierIsApplied) {
  SelectCell(1, 1);
  Press(CGSEdit::ID_ADD_LAYER);
  Choose(60, "Empty");
  EXPECT_FALSE(Stack(1, 1)[0].Barrier);
  Choose(60, "Empty.Barrier");
  EXPECT_TRUE(Stack(1, 1)[0].Barrier);
}

// Fill, paste and resize list the cursor's cell again; a resize keeps the selected layer.
TEST_F(EditorTest, FillPasteAndResizeListTheCursorCellAgain) {
  SelectCell(0, 0);
  Press(CGSEdit::ID_ADD_LAYER);
  Press(CGSEdit::ID_ADD_LAYER);
  Press(CGSEdit::ID_COPY_CELL);
  Press(CGSEdit::ID_COPY_REGION);
  SelectCell(4, 4);
  edit.SetMark(4, 4);
  ASSERT_TRUE(Rows().empty());
  Press(CGSEdit::ID_FILL_REGION);
  EXPECT_EQ(Rows(), (std::vector<intptr_t>{0, 1}));
  SelectCell(6, 6);
  ASSERT_TRUE(Rows().empty());
  Press(CGSEdit::ID_PASTE_REGION);
  EXPECT_EQ(Rows(), (std::vector<intptr_t>{0, 1}));
  Layers()->SetSelection(1);
  SetText(CGSEdit::ID_WIDTH, "8");
  SetText(CGSEdit::ID_HEIGHT, "8");
  Press(CGSEdit::ID_RESIZE);
  EXPECT_EQ(Layers()->GetSelection(), 1);
}

// With a renderer the mesh is rewritten only around an edit: the neighbours' hidden faces
// follow a new wall, and every row of a pasted region is prepared.
TEST_F(EditorTest, AnEditUpdatesTheHiddenFacesOfItsNeighbours) {
  PickRenderer renderer;
  Zor::Service::Environment::Instance()->SetService("Renderer", &renderer);
  SetText(CGSEdit::ID_WIDTH, "10");
  SetText(CGSEdit::ID_HEIGHT, "10");
  Press(CGSEdit::ID_RESIZE);  // the whole mesh, laid out for later edits
  ASSERT_EQ(edit.GetLevel().Width, 10);
  SelectCell(3, 3);
  Press(CGSEdit::ID_ADD_LAYER);
  Choose(60, "Brick.Wall");
  EXPECT_FALSE(Stack(3, 3)[0].Hidden[tLevelTile::HiddenEast]);
  SelectCell(4, 3);
  Press(CGSEdit::ID_ADD_LAYER);
  Choose(60, "Brick.Wall");
  EXPECT_TRUE(Stack(3, 3)[0].Hidden[tLevelTile::HiddenEast]);
  EXPECT_TRUE(Stack(4, 3)[0].Hidden[tLevelTile::HiddenWest]);

  // A column of three walls pasted beside the wall at (3, 3): its third row sees (4, 5).
  SelectCell(4, 5);
  Press(CGSEdit::ID_ADD_LAYER);
  Choose(60, "Brick.Wall");
  SelectCell(0, 0);
  Press(CGSEdit::ID_ADD_LAYER);
  Choose(60, "Brick.Wall");
  Press(CGSEdit::ID_COPY_CELL);
  SelectCell(0, 0);
  edit.SetMark(0, 2);
  Press(CGSEdit::ID_FILL_REGION);
  Press(CGSEdit::ID_COPY_REGION);
  SelectCell(5, 3);
  Press(CGSEdit::ID_PASTE_REGION);
  EXPECT_TRUE(Stack(5, 3)[0].Hidden[tLevelTile::HiddenWest]);
  EXPECT_TRUE(Stack(5, 5)[0].Hidden[tLevelTile::HiddenWest]);
  EXPECT_FALSE(Stack(5, 4)[0].Hidden[tLevelTile::HiddenWest]);
  Zor::Service::Environment::Instance()->RemoveService("Renderer");
}

// A test play saves the level first and then asks for the play state with that level; a
// level that cannot be saved is not played.
TEST_F(EditorTest, ATestPlaySavesAndAsksForThePlayOfThatLevel) {
  CreateDirectoryA("data", nullptr);
  DeleteFileA("data\\edplay.dat");
  EventRecorder push("App.PushState");
  SetText(CGSEdit::ID_LEVEL_NAME, "edplay");
  // Without a player the play would end at once: the level is saved and not played.
  Press(CGSEdit::ID_TEST_PLAY);
  EXPECT_TRUE(push.Take().empty());
  EXPECT_FALSE(FileBytes("data\\edplay.dat").empty());
  EXPECT_EQ(edit.GetStatus(), "Saved edplay, but it has no player: nothing to test play");
  DeleteFileA("data\\edplay.dat");
  SelectCell(4, 4);
  Press(CGSEdit::ID_ADD_LAYER);
  Choose(CGSEdit::ID_UNIT_TYPE, "player");
  Press(CGSEdit::ID_TEST_PLAY);
  const std::vector<tGlobalEvent> events = push.Take();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].Text, "GSGame");
  EXPECT_EQ(events[0].Params.count("level"), 1u);
  EXPECT_EQ(events[0].Params.at("level"), "edplay");
  EXPECT_FALSE(FileBytes("data\\edplay.dat").empty());
  DeleteFileA("data\\edplay.dat");

  Type(CGSEdit::ID_NEXT_LEVEL, "a b");
  Press(CGSEdit::ID_TEST_PLAY);
  EXPECT_TRUE(push.Take().empty());
  EXPECT_TRUE(FileBytes("data\\edplay.dat").empty());
}

// Each face box shows its own face of the selected tile.
TEST_F(EditorTest, EachFaceBoxShowsItsOwnFace) {
  const char* faces[] = {"Tile.Top", "Tile.South", "Tile.West", "Tile.East", "Tile.North", "Tile.Bottom"};
  for (int id = 20; id <= 25; ++id)
    for (const char* face : faces) Combo(id)->AddItem(face, 0);
  SelectCell(2, 2);
  Press(CGSEdit::ID_ADD_LAYER);
  tLevelTile& tile = Stack(2, 2)[0];
  tile.Top = faces[0], tile.South = faces[1], tile.West = faces[2];
  tile.East = faces[3], tile.North = faces[4], tile.Bottom = faces[5];
  edit.OnSelectLayer(GUI::OutputEvent());
  for (int id = 20; id <= 25; ++id) EXPECT_EQ(Combo(id)->GetSelectedText(), faces[id - 20]) << id;
}

namespace {

// The game's own "GUI.Default" font measured from its glyph grid as the renderer builds it:
// 16 x 16 cells, a letter as wide as its columns that hold a pixel other than 0 (an empty
// cell half its width), the space as wide as 'I', 2 pixels between letters, lines a cell
// high. Null when the content has no font.
class GridFont : public XFont {
 public:
  static std::unique_ptr<GridFont> Load(const std::string& file) {
    std::unique_ptr<Zor::Graphic::ImageData> image(
        ImageFormatManager::Instance()->LoadImage(file.c_str()));
    if (!image || image->Width() < 16 || image->Height() < 16) return nullptr;
    std::unique_ptr<GridFont> font(new GridFont);
    const int cw = image->Width() / 16, ch = image->Height() / 16;
    font->m_Height = ch;
    for (int code = 0; code < 256; ++code) {
      const int x0 = code % 16 * cw, y0 = code / 16 * ch;
      int left = cw, right = -1;
      for (int x = 0; x < cw; ++x)
        for (int y = 0; y < ch; ++y)
          if (image->GetPixelARGB(x0 + x, y0 + y) != 0) {
            left = std::min(left, x);
            right = std::max(right, x);
          }
      font->m_Widths[code] = right >= left ? right - left + 1 : (cw - 1) / 2 + 1;
    }
    font->m_Widths[' '] = font->m_Widths['I'];
    return font;
  }
  int TextLength(const char* text) override {
    int sum = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); p && *p; ++p)
      sum += m_Widths[*p] + 2;
    return sum ? sum - 2 : 0;
  }
  int TextHeight(const char*) override { return m_Height; }
  void Reload() override {}
  void ReleaseLetters() override {}
  // The widest of the characters.
  char Widest(const std::string& characters) const {
    char widest = characters[0];
    for (char c : characters)
      if (m_Widths[static_cast<unsigned char>(c)] > m_Widths[static_cast<unsigned char>(widest)]) widest = c;
    return widest;
  }

 private:
  int m_Widths[256] = {};
  int m_Height = 0;
};

const char kNameCharacters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";

}  // namespace

// The status line in the label's own font and rectangle, as the document lays it out.
class EditorStatusTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    font = GridFont::Load(kDist + "fonts\\GUI.tga");
    ASSERT_NE(font, nullptr) << "the content target builds dist/fonts/GUI.tga";
    Control(CGSEdit::ID_STATUS)->SetFont(font.get());
    CreateDirectoryA("data", nullptr);
  }
  // The label shows every character of the status (the layout only drops the spaces it
  // breaks at), its wrapping keeps the editor's lines, and each line fits its rectangle.
  testing::AssertionResult ShowsInFull(const std::string& what) {
    GUI::Component* label = Control(CGSEdit::ID_STATUS);
    GUI::tRect area;
    label->GetClientRect(area);
    const std::string status = edit.GetStatus(), caption = label->GetCaption();
    if (status.empty()) return testing::AssertionFailure() << what << ": no status";
    std::vector<std::string> lines;
    GUI::WrapText(label->GetFont(), caption, area, lines);
    const int32_t height = label->GetFont()->TextHeight(nullptr);
    if (int32_t(lines.size()) * height > area.bottom - area.top)
      return testing::AssertionFailure() << what << ": " << lines.size() << " lines of " << height
                                         << " pixels in " << area.bottom - area.top << ": " << status;
    std::string shown, said;
    for (const std::string& line : lines) {
      if (label->GetFont()->TextLength(line.c_str()) > area.right - area.left)
        return testing::AssertionFailure() << what << ": \"" << line << "\" is wider than the label";
      for (char c : line) shown += c == ' ' ? "" : std::string(1, c);
    }
    for (char c : status) said += c == ' ' ? "" : std::string(1, c);
    if (shown != said) return testing::AssertionFailure() << what << ": shows \"" << caption << "\" for \"" << status << "\"";
    return testing::AssertionSuccess() << lines.size();
  }
  std::unique_ptr<GridFont> font;
};

// Every message the editor can show, with the longest level name of the widest letters
// and with names far longer than any level name, reads in full in the status label.
TEST_F(EditorStatusTest, EveryMessageReadsInFullWithTheLongestNames) {
  const std::string longest(Level::MaxNameLength, font->Widest(kNameCharacters));
  ASSERT_TRUE(Level::IsValidName(longest));
  std::string printable;
  for (int c = 33; c < 256; ++c) printable += static_cast<char>(c);
  const std::string huge(1 << 20, font->Widest(printable));
  const std::string dat = "data\\" + longest + ".dat";
  DeleteFileA(dat.c_str());
  std::vector<std::string> seen;
  auto expect = [&](const std::string& what, const std::string& start) {
    EXPECT_EQ(edit.GetStatus().compare(0, start.size(), start), 0) << what << ": " << edit.GetStatus();
    EXPECT_TRUE(ShowsInFull(what));
    seen.push_back(edit.GetStatus());
  };

  // Names that are none.
  for (const std::string& bad : {huge, std::string(200, 'x'), std::string("a\\nb\nc")}) {
    SetText(CGSEdit::ID_LEVEL_NAME, bad);
    for (int id : {CGSEdit::ID_SAVE, CGSEdit::ID_LOAD, CGSEdit::ID_TEST_PLAY}) {
      Press(id);
      expect("bad name", "\"");
    }
    Type(CGSEdit::ID_NEXT_LEVEL, bad);
    expect("bad next level", "Next level \"");
    SetText(CGSEdit::ID_LEVEL_NAME, longest);
    Press(CGSEdit::ID_SAVE);
    expect("save with a bad next level", "Not saved: next level \"");
    Type(CGSEdit::ID_NEXT_LEVEL, "");
  }

  // Loads that fail, each with its reason.
  Press(CGSEdit::ID_LOAD);
  expect("no file", "Not loaded: no file");
  Level big;
  big.Resize(256, 256);
  std::vector<unsigned char> bytes = big.ToBytes();
  const std::vector<unsigned char> header(bytes.begin(), bytes.begin() + 22);
  const std::vector<unsigned char> cell(bytes.begin() + 22, bytes.begin() + 32);
  const std::vector<unsigned char> cutShort(bytes.begin(), bytes.end() - 10);
  const std::vector<unsigned char> garbage(64, 0xFF);
  const std::vector<unsigned char> noGrid = {0x02, 0x00, 0x00, 0x00, 0x00, 0x00};
  for (const auto* file : {&cutShort, &garbage, &noGrid}) {
    WriteFileBytes(dat.c_str(), *file);
    Press(CGSEdit::ID_LOAD);
    expect("failed load", "Not loaded: data/");
  }
  WriteFileBytes(dat.c_str(), {});
  Press(CGSEdit::ID_LOAD);
  expect("empty file", "Not loaded: data/");

  // Loads that warn: cells the grid has no room for, a next level that is none, both.
  std::vector<unsigned char> extra = bytes;
  for (int i = 0; i < 65536; ++i) extra.insert(extra.end(), cell.begin(), cell.end());
  for (const std::string& next : {std::string(), huge}) {
    big.NextLevel = next;
    std::vector<unsigned char> file = big.ToBytes();
    WriteFileBytes(dat.c_str(), file);
    if (!next.empty()) {
      Press(CGSEdit::ID_LOAD);
      expect("bad next level in the file", "Loaded ");
    }
    file.insert(file.end(), extra.begin() + std::ptrdiff_t(bytes.size()), extra.end());
    WriteFileBytes(dat.c_str(), file);
    Press(CGSEdit::ID_LOAD);
    expect("cells dropped", "Loaded ");
    EXPECT_NE(edit.GetStatus().find("65536 cells outside the grid dropped"), std::string::npos);
  }
  Type(CGSEdit::ID_NEXT_LEVEL, "");

  // Saves: a player on every one of the 65536 cells, none at all, and a save that fails.
  SelectCell(0, 0);
  Press(CGSEdit::ID_ADD_LAYER);
  Choose(CGSEdit::ID_UNIT_TYPE, "player");
  Press(CGSEdit::ID_COPY_CELL);
  edit.SetMark(255, 255);
  Press(CGSEdit::ID_FILL_REGION);
  Press(CGSEdit::ID_SAVE);
  expect("many players", "Saved ");
  EXPECT_NE(edit.GetStatus().find("65536 players"), std::string::npos);
  SetText(CGSEdit::ID_WIDTH, "256");
  SetText(CGSEdit::ID_HEIGHT, "256");
  edit.GetLevel().Resize(256, 256);
  for (TileStack& stack : edit.GetLevel().Cells) stack.clear();
  Press(CGSEdit::ID_SAVE);
  expect("saved", "Saved ");
  Press(CGSEdit::ID_TEST_PLAY);
  expect("no player", "Saved ");
  const std::string tmp = dat + ".tmp";
  CreateDirectoryA(tmp.c_str(), nullptr);
  Press(CGSEdit::ID_SAVE);
  expect("save failed", "Not saved: data/");
  RemoveDirectoryA(tmp.c_str());

  // Resizes.
  Press(CGSEdit::ID_RESIZE);
  expect("resized", "Resized to 256 x 256");
  SetText(CGSEdit::ID_WIDTH, "0");
  Press(CGSEdit::ID_RESIZE);
  expect("resize refused", "Not resized");

  // Every kind of message was met, none cut short of its end.
  for (const std::string& s : seen) EXPECT_LT(s.size(), 400u) << s;
  DeleteFileA(dat.c_str());
}

// A megabyte pasted into the name or the next-level box: the status label holds only its
// start, in one line, whatever operation refuses it.
TEST_F(EditorTest, AHugeNameShowsOnlyItsStartInTheStatusLine) {
  const std::string huge(1 << 20, 'n');
  TestSupport::LogCapture log;
  SetText(CGSEdit::ID_LEVEL_NAME, huge);
  for (int id : {CGSEdit::ID_SAVE, CGSEdit::ID_LOAD, CGSEdit::ID_TEST_PLAY}) {
    Press(id);
    const std::string caption = Control(CGSEdit::ID_STATUS)->GetCaption();
    EXPECT_LT(caption.size(), 100u) << id;
    EXPECT_EQ(caption.compare(0, 11, "\"nnnnnnnnnn"), 0) << id << ": " << caption.substr(0, 100);
    EXPECT_NE(edit.GetStatus().find("...\" is no level name"), std::string::npos) << id;
  }
  SetText(CGSEdit::ID_LEVEL_NAME, "edhuge");
  Type(CGSEdit::ID_NEXT_LEVEL, huge);
  EXPECT_LT(Control(CGSEdit::ID_STATUS)->GetCaption().size(), 100u);
  Press(CGSEdit::ID_SAVE);
  EXPECT_LT(Control(CGSEdit::ID_STATUS)->GetCaption().size(), 100u);
  EXPECT_EQ(edit.GetStatus().compare(0, 23, "Not saved: next level \""), 0);
  // The log is spared the megabyte too.
  for (const std::string& line : log.Lines()) EXPECT_LT(line.size(), 400u);
}

// A file with cells the grid has no room for (one before the header, two after the grid)
// and a cell whose tile count is huge: every cell of the grid loads in its place, and the
// status line says the file was damaged and what was dropped.
TEST_F(EditorTest, CellsOutsideTheGridAreDroppedAndTheStatusSaysSo) {
  CreateDirectoryA("data", nullptr);
  Level level;
  level.Resize(10, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 10; ++x) {
      tLevelTile tile;
      tile.Top = "Tile.Grass";
      tile.UnitParameter = std::to_string(x) + "," + std::to_string(y);
      level.GetStack(x, y)->push_back(tile);
    }
  std::vector<unsigned char> bytes = level.ToBytes();
  // The chunks at the top of the file: the header, then the 60 cells.
  std::vector<size_t> starts;
  for (size_t at = 0; at + 6 <= bytes.size();) {
    starts.push_back(at);
    at += 6 + (bytes[at + 2] | bytes[at + 3] << 8 | bytes[at + 4] << 16 | size_t(bytes[at + 5]) << 24);
  }
  ASSERT_EQ(starts.size(), 61u);
  // Cell (3, 1) claims 0xFFFFFFFF tiles.
  const size_t hugeCount = starts[1 + 13] + 6;
  for (int i = 0; i < 4; ++i) bytes[hugeCount + i] = 0xFF;
  const std::vector<unsigned char> stray(bytes.begin() + std::ptrdiff_t(starts[1]),
                                         bytes.begin() + std::ptrdiff_t(starts[2]));
  std::vector<unsigned char> file = stray;
  file.insert(file.end(), bytes.begin(), bytes.end());
  file.insert(file.end(), stray.begin(), stray.end());
  file.insert(file.end(), stray.begin(), stray.end());
  WriteFileBytes("data\\dmg_outside.dat", file);

  TestSupport::LogCapture log;
  SetText(CGSEdit::ID_LEVEL_NAME, "dmg_outside");
  Press(CGSEdit::ID_LOAD);
  ASSERT_EQ(edit.GetLevel().Width, 10);
  ASSERT_EQ(edit.GetLevel().Height, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 10; ++x) {
      ASSERT_EQ(Stack(x, y).size(), 1u) << x << "," << y;
      EXPECT_EQ(LabelOf(x, y), std::to_string(x) + "," + std::to_string(y));
    }
  EXPECT_EQ(edit.GetStatus(), "Loaded dmg_outside (10 x 6); damaged file: 3 cells outside the grid dropped");
  EXPECT_TRUE(log.Contains("3 cells outside the grid dropped"));

  // One stray cell and a next level that is none: both are said.
  level.NextLevel = "../up";
  file = level.ToBytes();
  file.insert(file.end(), stray.begin(), stray.end());
  WriteFileBytes("data\\dmg_outside.dat", file);
  Press(CGSEdit::ID_LOAD);
  EXPECT_EQ(edit.GetStatus(),
            "Loaded dmg_outside (10 x 6); damaged file: 1 cell outside the grid dropped; bad next level");
  // A whole file says nothing of damage.
  level.NextLevel = "done";
  WriteFileBytes("data\\dmg_outside.dat", level.ToBytes());
  Press(CGSEdit::ID_LOAD);
  EXPECT_EQ(edit.GetStatus(), "Loaded dmg_outside (10 x 6)");
  DeleteFileA("data\\dmg_outside.dat");
}
