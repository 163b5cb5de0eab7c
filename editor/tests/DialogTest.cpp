// The editor's set-up over the game's own "Editor" document: its controls, the start level,
// the choice lists, and what the face, unit and preset boxes show of the selected layer.
#include <gtest/gtest.h>

#include "EditorTestSupport.h"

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
  // The work here is unsaved: the first Load only says so.
  Press(CGSEdit::ID_LOAD);
  ASSERT_EQ(edit.GetStatus(), CGSEdit::kUnsavedLoadWarning);
  Press(CGSEdit::ID_LOAD);
  EXPECT_EQ(Rows(), (std::vector<intptr_t>{0, 1}));
  EXPECT_EQ(Combo(20)->GetSelectedText(), "Tile.Earth");
  EXPECT_EQ(Stack(4, 4)[0].Top, "Tile.Earth");
  DeleteFileA("data\\edshown.dat");
}

// The dialog stands right of the 600 pixels of the view.
TEST_F(EditorTest, TheDialogStandsAtTheRightEdgeOfTheView) {
  EXPECT_EQ(edit.GetDialog()->GetX(), 600);
  EXPECT_EQ(edit.GetDialog()->GetY(), 0);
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

// The preset box follows every change of the layer it describes: a face, the unit or its
// parameter changed makes it name the preset the tile now is, or none; showing it applies
// nothing.
TEST_F(EditorTest, ThePresetBoxFollowsEveryChangeOfTheSelectedLayer) {
  for (int id = 20; id <= 25; ++id)
    for (const char* face : {"Tile.Grass", "Tile.Earth", "Tile.Earth.Ceiling", "Tile.Hedge", "Tile.Brick.Floor",
                             "Tile.Brick.Wall", "Tile.Brick.Moss"})
      Combo(id)->AddItem(face, 0);
  SelectCell(4, 4);
  Press(CGSEdit::ID_ADD_LAYER);
  Choose(60, "Floor.Grass");
  ASSERT_EQ(Combo(60)->GetSelectedText(), "Floor.Grass");
  const struct {
    const char* What;
    std::function<void()> Change;
    const char* Preset;
  } changes[] = {
      {"Top set to hedge", [&] { Choose(20, "Tile.Hedge"); }, ""},
      {"Top set back to grass", [&] { Choose(20, "Tile.Grass"); }, "Floor.Grass"},
      {"Bottom cleared", [&] { Choose(25, ""); }, ""},
      {"Bottom set back", [&] { Choose(25, "Tile.Earth.Ceiling"); }, "Floor.Grass"},
      {"a guard on it", [&] { Choose(30, "guard"); }, ""},
      {"the guard's parameter", [&] { Type(31, "L2"); }, ""},
      {"the guard taken off", [&] { Choose(30, ""); }, ""},
      {"the parameter cleared", [&] { Type(31, ""); }, "Floor.Grass"},
      {"another preset", [&] { Choose(60, "Brick.Wall"); }, "Brick.Wall"},
      {"the top changed", [&] { Choose(20, "Tile.Grass"); }, ""},
      {"the top as the wall's again", [&] { Choose(20, "Tile.Brick.Floor"); }, "Brick.Wall"},
      {"South mossy", [&] { Choose(21, "Tile.Brick.Moss"); }, ""},
      {"West mossy", [&] { Choose(22, "Tile.Brick.Moss"); }, ""},
      {"East mossy", [&] { Choose(23, "Tile.Brick.Moss"); }, ""},
      {"North mossy: the moss wall", [&] { Choose(24, "Tile.Brick.Moss"); }, "Brick.Moss"},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.What);
    const int builds = edit.GetMeshBuilds();
    change.Change();
    EXPECT_EQ(Combo(60)->GetSelectedText(), change.Preset);
    EXPECT_EQ(edit.GetMeshBuilds(), builds + 1) << "the box's own event applies nothing";
  }
  const tLevelTile& tile = Stack(4, 4)[0];
  EXPECT_EQ(tile.Top, "Tile.Brick.Floor");
  for (const std::string* side : {&tile.South, &tile.West, &tile.East, &tile.North}) EXPECT_EQ(*side, "Tile.Brick.Moss");
  EXPECT_EQ(tile.UnitType, "");
}
