// The editor's edits: layers, faces, units and presets of a tile, the cell and region
// clipboards, resizes and the mesh and objects they rebuild.
#include <gtest/gtest.h>

#include "EditorTestSupport.h"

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

// A cell holds at most Level::MaxStackTiles tiles: Add and Duplicate stop there and say why,
// and a copied cell past it (made behind the editor's back) is neither filled nor pasted.
TEST_F(EditorTest, LayersStopAtTheMostTilesACellMayHold) {
  SelectCell(2, 2);
  for (int i = 0; i < Level::MaxStackTiles; ++i) Press(CGSEdit::ID_ADD_LAYER);
  ASSERT_EQ(Stack(2, 2).size(), size_t(Level::MaxStackTiles));
  EXPECT_EQ(edit.GetStatus(), "");
  const int builds = edit.GetMeshBuilds();
  TestSupport::LogCapture log;
  Press(CGSEdit::ID_ADD_LAYER);
  EXPECT_EQ(edit.GetStatus(), "Not added: a cell holds at most 1024 tiles");
  EXPECT_TRUE(log.Contains("Not added: a cell holds at most 1024 tiles"));
  Layers()->SetSelection(3);
  Press(CGSEdit::ID_DUPLICATE_LAYER);
  EXPECT_EQ(edit.GetStatus(), "Not duplicated: a cell holds at most 1024 tiles");
  EXPECT_EQ(Stack(2, 2).size(), size_t(Level::MaxStackTiles));
  EXPECT_EQ(Layers()->GetItemCount(), Level::MaxStackTiles);
  EXPECT_EQ(Layers()->GetSelection(), 3);
  EXPECT_EQ(edit.GetMeshBuilds(), builds);
  // One layer fewer makes room for one again, and the refusal no longer stands.
  Press(CGSEdit::ID_DELETE_LAYER);
  EXPECT_EQ(edit.GetStatus(), "");
  Press(CGSEdit::ID_DUPLICATE_LAYER);
  EXPECT_EQ(Stack(2, 2).size(), size_t(Level::MaxStackTiles));

  // A full cell fills and pastes.
  Press(CGSEdit::ID_COPY_CELL);
  edit.SetMark(2, 2);
  Press(CGSEdit::ID_COPY_REGION);
  SelectCell(4, 4);
  edit.SetMark(5, 4);
  Press(CGSEdit::ID_FILL_REGION);
  EXPECT_EQ(Stack(5, 4).size(), size_t(Level::MaxStackTiles));
  SelectCell(6, 6);
  Press(CGSEdit::ID_PASTE_REGION);
  EXPECT_EQ(Stack(6, 6).size(), size_t(Level::MaxStackTiles));

  Stack(2, 2).push_back(tLevelTile());
  SelectCell(2, 2);
  Press(CGSEdit::ID_COPY_CELL);
  edit.SetMark(2, 2);
  Press(CGSEdit::ID_COPY_REGION);
  ASSERT_EQ(edit.GetCellClipboard().size(), size_t(Level::MaxStackTiles) + 1);
  SelectCell(7, 7);
  edit.SetMark(8, 7);
  const int before = edit.GetMeshBuilds();
  Press(CGSEdit::ID_FILL_REGION);
  EXPECT_EQ(edit.GetStatus(), "Not filled: a copied cell holds 1025 tiles, more than the 1024 a cell may hold");
  Press(CGSEdit::ID_PASTE_REGION);
  EXPECT_EQ(edit.GetStatus(), "Not pasted: a copied cell holds 1025 tiles, more than the 1024 a cell may hold");
  EXPECT_TRUE(Stack(7, 7).empty());
  EXPECT_TRUE(Stack(8, 7).empty());
  EXPECT_EQ(edit.GetMeshBuilds(), before);
}

// A level holds at most Level::MaxTiles tiles: Add, Duplicate, fill and paste stop at it
// and say why; a fill or paste counts the stacks it replaces and only the cells it reaches
// in the grid. A level past it (made behind the editor's back) is not saved.
TEST_F(EditorTest, EditsStopAtTheMostTilesALevelMayHold) {
  SetText(CGSEdit::ID_WIDTH, "256");
  SetText(CGSEdit::ID_HEIGHT, "256");
  Press(CGSEdit::ID_RESIZE);
  ASSERT_EQ(edit.GetLevel().Width * edit.GetLevel().Height, Level::MaxCells);
  auto tiles = [&] {
    size_t n = 0;
    for (const TileStack& s : edit.GetLevel().Cells) n += s.size();
    return n;
  };
  SelectCell(0, 0);
  for (int i = 0; i < Level::MaxTiles / Level::MaxCells; ++i) Press(CGSEdit::ID_ADD_LAYER);
  Press(CGSEdit::ID_COPY_CELL);
  edit.SetMark(255, 255);
  Press(CGSEdit::ID_FILL_REGION);
  ASSERT_EQ(tiles(), size_t(Level::MaxTiles));
  ASSERT_EQ(Stack(255, 255).size(), 16u);

  const char* const full = "a level holds at most 1048576 tiles";
  SelectCell(9, 9);
  Press(CGSEdit::ID_ADD_LAYER);
  EXPECT_EQ(edit.GetStatus(), std::string("Not added: ") + full);
  Press(CGSEdit::ID_DUPLICATE_LAYER);
  EXPECT_EQ(edit.GetStatus(), std::string("Not duplicated: ") + full);
  EXPECT_EQ(tiles(), size_t(Level::MaxTiles));

  // One tile fewer: one more layer fits, in another cell.
  SelectCell(0, 0);
  Press(CGSEdit::ID_DELETE_LAYER);
  SelectCell(2, 2);
  Press(CGSEdit::ID_ADD_LAYER);
  ASSERT_EQ(Stack(2, 2).size(), 17u);
  ASSERT_EQ(tiles(), size_t(Level::MaxTiles));

  const std::string over = "the level would hold 1048577 tiles, more than the 1048576 a level may hold";
  Press(CGSEdit::ID_COPY_CELL);
  int builds = edit.GetMeshBuilds();
  SelectCell(3, 3);
  edit.SetMark(3, 3);
  Press(CGSEdit::ID_FILL_REGION);
  EXPECT_EQ(edit.GetStatus(), "Not filled: " + over);
  EXPECT_EQ(Stack(3, 3).size(), 16u);
  EXPECT_EQ(edit.GetMeshBuilds(), builds);
  // Over the copied cell's own place the level keeps its count.
  SelectCell(2, 2);
  edit.SetMark(2, 2);
  Press(CGSEdit::ID_FILL_REGION);
  EXPECT_EQ(edit.GetStatus(), "");
  EXPECT_EQ(edit.GetMeshBuilds(), builds + 1);

  // The region (2..3, 2) holds 17 and 16 tiles.
  edit.SetMark(3, 2);
  Press(CGSEdit::ID_COPY_REGION);
  builds = edit.GetMeshBuilds();
  SelectCell(5, 5);
  Press(CGSEdit::ID_PASTE_REGION);
  EXPECT_EQ(edit.GetStatus(), "Not pasted: " + over);
  EXPECT_EQ(Stack(5, 5).size(), 16u);
  EXPECT_EQ(edit.GetMeshBuilds(), builds);
  SelectCell(2, 2);
  Press(CGSEdit::ID_PASTE_REGION);
  EXPECT_EQ(edit.GetStatus(), "");
  // With a tile to spare, a paste at the grid's east edge lands only its 17 tiles there.
  SelectCell(9, 9);
  Press(CGSEdit::ID_DELETE_LAYER);
  SelectCell(255, 0);
  Press(CGSEdit::ID_PASTE_REGION);
  EXPECT_EQ(edit.GetStatus(), "");
  EXPECT_EQ(Stack(255, 0).size(), 17u);
  EXPECT_EQ(tiles(), size_t(Level::MaxTiles));

  CreateDirectoryA("data", nullptr);
  DeleteFileA("data\\edmaxtiles.dat");
  Stack(7, 7).push_back(tLevelTile());
  SetText(CGSEdit::ID_LEVEL_NAME, "edmaxtiles");
  Press(CGSEdit::ID_SAVE);
  EXPECT_EQ(edit.GetStatus(), "Not saved: more than 1048576 tiles (passed at cell 255,255)");
  EXPECT_TRUE(FileBytes("data\\edmaxtiles.dat").empty());
  EXPECT_TRUE(edit.HasUnsavedChanges());
}
