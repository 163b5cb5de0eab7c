// Level files in the editor: names, saves, loads of good and damaged files, the camera of a
// load, and test plays, which save first.
#include <gtest/gtest.h>

#include <functional>

#include "EditorTestSupport.h"
#include "testsupport/SparseFile.h"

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
    const char* Logged;  // the level's own line, which names the file; null: none
  } cases[] = {
      {"nosuchlevel", nullptr, "no file data/nosuchlevel.dat", nullptr},
      // Device names: Windows would open the null device or the console, not a file.
      {"nul", nullptr, "\"nul\" is no level name", nullptr},
      {"con", nullptr, "\"con\" is no level name", nullptr},
      {"edcutinside", &cutInside, "data/edcutinside.dat is damaged", "edcutinside.dat refused: chunk"},
      {"edcutatcell", &cutAtCell, "data/edcutatcell.dat is cut short (5 of 12 cells)", nullptr},
      {"edgarbage", &garbage, "data/edgarbage.dat", nullptr},
      {"edhuge", &huge, "data/edhuge.dat is damaged", "edhuge.dat refused: grid size 100000 x 100000"},
      {"edempty", &empty, "data/edempty.dat is empty", "edempty.dat is empty; the level is kept"},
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
    if (c.Logged) {
      EXPECT_TRUE(log.Contains(c.Logged)) << c.Name;
    }
    if (c.Bytes) DeleteFileA(path.c_str());
  }
  EXPECT_EQ(Stack(2, 2)[0].North, "Tile.Brick.Wall");

  // The good file loads, and says so; the work here is unsaved, so the first Load only
  // says that.
  WriteFileBytes("data\\edgood.dat", bytes);
  SetText(CGSEdit::ID_LEVEL_NAME, "edgood");
  Press(CGSEdit::ID_LOAD);
  EXPECT_EQ(edit.GetLevel().ToBytes(), before);
  EXPECT_EQ(edit.GetStatus(), CGSEdit::kUnsavedLoadWarning);
  Press(CGSEdit::ID_LOAD);
  EXPECT_EQ(edit.GetLevel().Width, 4);
  EXPECT_EQ(edit.GetLevel().Title, "Good");
  EXPECT_EQ(edit.GetStatus(), "Loaded edgood (4 x 3)");
  DeleteFileA("data\\edgood.dat");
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

// A file larger than any level file is refused before it is read, and one that cannot be
// read says so rather than that it is empty; the level being edited is kept.
TEST_F(EditorTest, AFileTooLargeOrLockedIsNotReadAndTheEditedLevelIsKept) {
  CreateDirectoryA("data", nullptr);
  SelectCell(1, 1);
  Press(CGSEdit::ID_ADD_LAYER);
  const std::vector<unsigned char> before = edit.GetLevel().ToBytes();
  Level good;
  good.Resize(3, 3);
  // A whole level, then zeros (empty chunks) to one byte past the bound.
  ASSERT_TRUE(TestSupport::WriteSparseFile("data\\edoversize.dat", good.ToBytes(),
                                           uint64_t(Level::MaxFileBytes) + 1));
  WriteFileBytes("data\\edlocked.dat", good.ToBytes());
  const struct {
    const char* Name;
    const char* Status;
    const char* Logged;
  } cases[] = {
      {"edoversize", "Not loaded: data/edoversize.dat is larger than 256 MB",
       "edoversize.dat refused: 268435457 bytes, more than the 268435456 of a level file"},
      {"edlocked", "Not loaded: data/edlocked.dat could not be read",
       "data/edlocked.dat could not be read; the level being edited is kept"},
  };
  for (const auto& c : cases) {
    FileLock lock("data\\edlocked.dat");
    ASSERT_NE(lock.handle, INVALID_HANDLE_VALUE);
    TestSupport::LogCapture log;
    SetText(CGSEdit::ID_LEVEL_NAME, c.Name);
    Press(CGSEdit::ID_LOAD);
    EXPECT_EQ(edit.GetStatus(), c.Status);
    EXPECT_TRUE(log.Contains(c.Logged)) << c.Name;
    EXPECT_EQ(edit.GetLevel().ToBytes(), before) << c.Name;
  }
  // Once the lock is gone the file loads (after the warning of the unsaved layer).
  Press(CGSEdit::ID_LOAD);
  Press(CGSEdit::ID_LOAD);
  EXPECT_EQ(edit.GetStatus(), "Loaded edlocked (3 x 3)");
  DeleteFileA("data\\edoversize.dat");
  DeleteFileA("data\\edlocked.dat");
}

// A level past the bounds of a level file is not saved: the status names the bound rather
// than a write that failed, and the old file is kept.
TEST_F(EditorTest, ALevelPastTheBoundsIsNotSavedAndTheStatusSaysWhy) {
  CreateDirectoryA("data", nullptr);
  SetText(CGSEdit::ID_LEVEL_NAME, "edbounds");
  Press(CGSEdit::ID_SAVE);
  const std::vector<unsigned char> saved = FileBytes("data\\edbounds.dat");
  ASSERT_FALSE(saved.empty());
  Level& level = edit.GetLevel();
  // A title that takes the file one byte past its bound.
  const size_t longTitle = Level::MaxFileBytes - saved.size() + 1;
  const struct {
    const char* What;
    std::function<void()> Make, Undo;
    std::string Status;
  } cases[] = {
      {"a full cell", [&] { level.GetStack(3, 4)->resize(Level::MaxStackTiles + 1); },
       [&] { level.GetStack(3, 4)->clear(); }, "Not saved: cell 3,4 holds 1025 tiles, more than 1024"},
      {"a wide grid", [&] { level.Resize(257, 1); }, [&] { level.Resize(10, 10); },
       "Not saved: grid size 257 x 1, more than 256 a side or 65536 cells"},
      {"a long title", [&] { level.Title.assign(longTitle, 't'); }, [&] { std::string().swap(level.Title); },
       "Not saved: its file would take 268435457 bytes, more than the 256 MB of a level file"},
  };
  for (const auto& c : cases) {
    c.Make();
    TestSupport::LogCapture log;
    Press(CGSEdit::ID_SAVE);
    EXPECT_EQ(edit.GetStatus(), c.Status) << c.What;
    EXPECT_TRUE(log.Contains(c.Status.substr(11) + "; the old file is kept")) << c.What;
    EXPECT_FALSE(log.Contains("could not be written")) << c.What;
    EXPECT_EQ(FileBytes("data\\edbounds.dat"), saved) << c.What;
    c.Undo();
  }
  Press(CGSEdit::ID_SAVE);
  EXPECT_EQ(edit.GetStatus(), "Saved edbounds");
  DeleteFileA("data\\edbounds.dat");
}
