// The editor's operations behind its dialog's controls and the keys C and V.
#include <windows.h>

#include <algorithm>
#include <set>

#include "editor/GSEdit.h"
#include "foundation/ByteBuffer.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/WinUtil.h"
#include "foundation/StringFormat.h"
#include "foundation/StringUtil.h"
#include "game/KestrunRules.h"
#include "gui/Component.h"
#include "gui/widgets/ComboBox.h"
#include "gui/widgets/Edit.h"
#include "gui/widgets/ListBox.h"
#include "interfaces/XFont.h"

namespace {
const char* const kLayerRow = "Tile";

// What a preset sets of a tile; the solid and hidden flags follow from the faces.
bool SameAsPreset(const tLevelTile& tile, const tLevelTile& p) {
  return tile.Top == p.Top && tile.Bottom == p.Bottom && tile.North == p.North && tile.South == p.South &&
         tile.West == p.West && tile.East == p.East && tile.UnitType == p.UnitType &&
         tile.UnitParameter == p.UnitParameter && tile.Barrier == p.Barrier;
}

std::string Decimal(int value) { return StringFormat("%1%").Arg(value).Str(); }

uint64_t CountTiles(const Level& level) {
  uint64_t tiles = 0;
  for (const TileStack& stack : level.Cells) tiles += stack.size();
  return tiles;
}

// Why one more tile on the stack would take the level past the bounds of a level file, or
// "" when it fits: a level past them is neither saved nor loaded again.
std::string NoRoomForTile(const Level& level, const TileStack& stack) {
  if (stack.size() >= size_t(Level::MaxStackTiles))
    return "a cell holds at most " + Decimal(Level::MaxStackTiles) + " tiles";
  if (CountTiles(level) >= uint64_t(Level::MaxTiles))
    return "a level holds at most " + Decimal(Level::MaxTiles) + " tiles";
  return std::string();
}

// Why stacks put into cells would take the level past its bounds, or "": copied holds the
// largest stack put in, tiles the level's tiles afterwards.
std::string NoRoomForStacks(size_t copied, uint64_t tiles) {
  if (copied > size_t(Level::MaxStackTiles))
    return "a copied cell holds " + StringFormat("%1%").Arg(uint64_t(copied)).Str() +
           " tiles, more than the " + Decimal(Level::MaxStackTiles) + " a cell may hold";
  if (tiles > uint64_t(Level::MaxTiles))
    return "the level would hold " + StringFormat("%1%").Arg(tiles).Str() + " tiles, more than the " +
           Decimal(Level::MaxTiles) + " a level may hold";
  return std::string();
}

// The bytes of the level's file as Level::Save lays it out: each chunk a 6-byte head and
// its payload, each string its u32 length and its bytes.
uint64_t FileBytes(const Level& level) {
  auto text = [](const std::string& s) { return 4 + uint64_t(s.size()); };
  uint64_t bytes = 6 + 8 + text(level.Title) + text(level.NextLevel);
  for (int y = 0; y < level.Height; ++y)
    for (int x = 0; x < level.Width; ++x) {
      bytes += 6 + 4;
      if (const TileStack* stack = level.GetStack(x, y))
        for (const tLevelTile& t : *stack)
          bytes += 6 + text(t.Top) + text(t.South) + text(t.West) + text(t.East) + text(t.North) +
                   text(t.Bottom) + 2 + text(t.UnitType) + text(t.UnitParameter);
    }
  return bytes;
}
}  // namespace

bool CGSEdit::IsValidSize(int64_t width, int64_t height) {
  return width >= 1 && height >= 1 && width <= Level::MaxSide && height <= Level::MaxSide &&
         width * height <= Level::MaxCells;
}

void CGSEdit::BuildMesh(int x0, int y0, int x1, int y1) {
  ++m_MeshBuilds;
  if (m_MeshBuilder) {
    m_MeshBuilder(m_Level);
    return;
  }
  if (x0 > x1 || y0 > y1) return;
  // An edit of a stack can show or hide the side faces of its four neighbours.
  LevelMesh::UpdateStacks(m_Level, m_MeshLayout, x0 - 1, y0 - 1, x1 + 1, y1 + 1);
}

void CGSEdit::BuildWholeMesh() {
  ++m_MeshBuilds;
  if (m_MeshBuilder)
    m_MeshBuilder(m_Level);
  else
    LevelMesh::Build(m_Level, m_MeshLayout);
}

void CGSEdit::Respawn() {
  m_Level.DeleteObjects();
  m_Level.SpawnObjects();
  ++m_Spawns;
}

void CGSEdit::Rebuild(int x0, int y0, int x1, int y1) {
  BuildMesh(x0, y0, x1, y1);
  // Only the edited stacks' objects are made again; the reference builder respawns all.
  if (m_MeshBuilder || m_RespawnAll) {
    Respawn();
    return;
  }
  m_Level.RespawnObjectsIn(x0, y0, x1, y1);
  ++m_Spawns;
}

std::string CGSEdit::ShownName(const std::string& name) const {
  // No font draws a line of more than this many characters in the label.
  const size_t kScanned = 256;
  std::string shown = name.substr(0, std::min(name.size(), kScanned));
  // The label drops control characters and breaks lines at them and at a backslash before n.
  for (size_t i = 0; i < shown.size(); ++i)
    if (static_cast<unsigned char>(shown[i]) < 32 ||
        (shown[i] == '\\' && i + 1 < name.size() && name[i + 1] == 'n'))
      shown[i] = '?';
  XFont* font = nullptr;
  int32_t width = 0;
  if (!StatusTextArea(font, width)) {
    if (name.size() <= kShownNameLength) return shown;
    return shown.substr(0, kShownNameLength) + "...";
  }
  if (shown.size() == name.size() && font->TextLength(shown.c_str()) <= width) return shown;
  size_t keep = shown.size();
  while (keep > 1 && font->TextLength((shown.substr(0, keep) + "...").c_str()) > width) --keep;
  return shown.substr(0, keep) + "...";
}

std::string CGSEdit::CheckedLevelName(const char* operation) {
  const std::string name = ControlText(ID_LEVEL_NAME);
  if (!Level::IsValidName(name)) {
    const std::string shown = ShownName(name);
    DebugError("CGSEdit::%s: \"%s\" is no level name", operation, shown.c_str());
    ShowStatus("\"" + shown + "\" is no level name");
    return std::string();
  }
  return name;
}

int CGSEdit::CountPlayers(const Level& level) {
  int players = 0;
  for (const TileStack& stack : level.Cells)
    for (const tLevelTile& tile : stack) players += tile.UnitType == "player";
  return players;
}

namespace {

uint32_t ReadU32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The header's grid and the number of cell chunks at the top level of a level file, after
// the header and before it.
void CountChunks(const unsigned char* data, size_t size, bool& header, uint64_t& gridCells,
                 uint64_t& cells, uint64_t& cellsBefore) {
  header = false;
  gridCells = cells = cellsBefore = 0;
  size_t at = 0;
  while (size - at >= 6) {
    const unsigned id = unsigned(data[at]) | unsigned(data[at + 1]) << 8;
    const size_t length = std::min<size_t>(ReadU32(data + at + 2), size - at - 6);
    const unsigned char* payload = data + at + 6;
    if (id == LevelChunk::Header && !header && length >= 8) {
      header = true;
      gridCells = uint64_t(ReadU32(payload)) * ReadU32(payload + 4);
    } else if (id == LevelChunk::Cell) {
      ++(header ? cells : cellsBefore);
    }
    at += 6 + length;
  }
}

// The size of the file at path; false when there is no such file (a folder is none).
bool FileSize(const std::string& path, uint64_t& size) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(Win::Util::NormalizePath(path).c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return false;
  size = uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
  return true;
}

}  // namespace

bool CGSEdit::ReadLevelFile(const std::string& name, Level& level, std::string& reason,
                            uint64_t& dropped) {
  dropped = 0;
  const std::string file = "data/" + name + ".dat";
  const std::string path = AppPath("data/%s.dat", name.c_str());
  uint64_t size = 0;
  if (!FileSize(path, size)) {
    reason = "no file " + file;
    return false;
  }
  // The size is checked before the buffer is made, and the log names the file and why.
  ByteBuffer bytes;
  if (!Level::ReadFile(path, bytes)) {
    // Asked again: the file may have gone or changed since.
    if (!FileSize(path, size))
      reason = "no file " + file;
    else if (size == 0)
      reason = file + " is empty";
    else if (size > Level::MaxFileBytes)
      reason = file + " is larger than " + Decimal(int(Level::MaxFileBytes >> 20)) + " MB";
    else
      reason = file + " could not be read";
    return false;
  }
  if (!level.LoadFromMemory(bytes.Data, bytes.Size, path.c_str())) {
    reason = file + " is damaged";
    return false;
  }
  bool header = false;
  uint64_t gridCells = 0, cells = 0, cellsBefore = 0;
  CountChunks(bytes.Data, bytes.Size, header, gridCells, cells, cellsBefore);
  if (!header || level.Width < 1 || level.Height < 1) {
    reason = file + " holds no level grid";
    return false;
  }
  if (cells < gridCells) {
    reason = file + " is cut short (" + Decimal(int(cells)) + " of " + Decimal(int(gridCells)) + " cells)";
    return false;
  }
  // The loader reads these and drops them: the cells inside the grid stay where they are.
  dropped = cellsBefore + (cells - gridCells);
  return true;
}

bool CGSEdit::FindUnplayableNext(std::string& name, std::string& reason) const {
  // The chain the play walks from the edited level, as far as the closing screen, a loop,
  // or a name no save lets through; each level read once.
  const size_t kMaxLevels = 256;
  std::set<std::string> seen{ControlText(ID_LEVEL_NAME)};
  std::string next = m_Level.NextLevel;
  while (!next.empty() && next != "done" && Level::IsValidName(next) && seen.insert(next).second &&
         seen.size() <= kMaxLevels) {
    Level level;
    std::string why;
    if (!ReadLevelFile(next, level, why)) {
      DebugWarning("CGSEdit: next level %s: %s", next.c_str(), why.c_str());
      name = next;
      reason = why.compare(0, 8, "no file ") == 0 ? "has no file" : "does not load";
      return true;
    }
    if (CountPlayers(level) == 0) {
      name = next;
      reason = "has no player";
      return true;
    }
    next = level.NextLevel;
  }
  return false;
}

void CGSEdit::Marked(int& x0, int& y0, int& x1, int& y1) const {
  int cx, cy;
  GetCursor(cx, cy);
  x0 = std::min(cx, m_MarkX);
  x1 = std::max(cx, m_MarkX);
  y0 = std::min(cy, m_MarkY);
  y1 = std::max(cy, m_MarkY);
}

void CGSEdit::OnLoad(const GUI::OutputEvent&) {
  const std::string name = CheckedLevelName("OnLoad");
  if (name.empty()) return;
  // Read into a level of its own: a load that fails leaves the edited level as it was.
  Level loaded;
  std::string reason;
  uint64_t dropped = 0;
  if (!ReadLevelFile(name, loaded, reason, dropped)) {
    // The reason names the file; a name too wide for the label is shortened there.
    std::string shown = reason;
    const std::string file = "data/" + name + ".dat";
    const size_t at = shown.find(file);
    if (at != std::string::npos) shown.replace(at, file.size(), "data/" + ShownName(name) + ".dat");
    Tell("Not loaded: " + reason + "; the level being edited is kept", true, "Not loaded: " + shown);
    return;
  }
  // The loaded level replaces the one being edited: its unsaved work goes only on a second
  // Load (a load that fails above loses nothing, and asks nothing).
  if (m_Unsaved && !m_LoadArmed) {
    m_LoadArmed = true;
    Tell(kUnsavedLoadWarning, true);
    return;
  }
  if (m_Unsaved) DebugLog("CGSEdit::OnLoad discards the unsaved changes");
  m_Level.Clear();
  m_Level.Width = loaded.Width;
  m_Level.Height = loaded.Height;
  m_Level.Cells.swap(loaded.Cells);
  m_Level.Title = loaded.Title;
  m_Level.NextLevel = loaded.NextLevel;
  BuildWholeMesh();
  Respawn();
  m_Unsaved = false;
  Disarm();
  const float offset[3] = {0.0f, 7.0f, 2.0f};
  const float up[3] = {0.0f, -1.0f, 3.0f};
  std::copy(offset, offset + 3, m_Level.EyeOffset);
  std::copy(up, up + 3, m_Level.UpVector);
  SetControlText(ID_WIDTH, Decimal(m_Level.Width));
  SetControlText(ID_HEIGHT, Decimal(m_Level.Height));
  SetControlText(ID_TITLE, m_Level.Title);
  SetControlText(ID_NEXT_LEVEL, m_Level.NextLevel);
  RelistKeepingLayer();
  // The log has the whole name, the status line as much as fits.
  std::string text = " (" + Decimal(m_Level.Width) + " x " + Decimal(m_Level.Height) + ")";
  const bool badNext = !m_Level.NextLevel.empty() && !Level::IsValidName(m_Level.NextLevel);
  if (dropped > 0) {
    text += "; damaged file: " + StringFormat("%1%").Arg(dropped).Str() +
            (dropped == 1 ? " cell" : " cells") + " outside the grid dropped";
    if (badNext) text += "; bad next level";
  } else if (badNext) {
    text += ", but its next level \"" + ShownName(m_Level.NextLevel) + "\" is no level name";
  }
  const bool problem = dropped > 0 || badNext;
  Tell("Loaded " + name + text, problem, "Loaded " + ShownName(name) + text);
}

bool CGSEdit::SaveLevel(const char* operation) {
  const std::string name = CheckedLevelName(operation);
  if (name.empty()) return false;
  if (!m_Level.NextLevel.empty() && !Level::IsValidName(m_Level.NextLevel)) {
    const std::string next = ShownName(m_Level.NextLevel);
    DebugError("CGSEdit::%s: next level \"%s\" is no level name", operation, next.c_str());
    Tell("Not saved: next level \"" + next + "\" is no level name", true);
    return false;
  }
  // Level::Save refuses a level that no load would take back: say which bound it passes
  // rather than that the file could not be written.
  std::string fault;
  if (!m_Level.WithinBounds(&fault)) {
    DebugError("CGSEdit::%s: level %s was not saved: %s; the old file is kept", operation,
               name.c_str(), fault.c_str());
    Tell("Not saved: " + fault + "; the old file is kept", true, "Not saved: " + fault);
    return false;
  }
  const uint64_t bytes = FileBytes(m_Level);
  if (bytes > Level::MaxFileBytes) {
    const std::string why = "its file would take " + StringFormat("%1%").Arg(bytes).Str() +
                            " bytes, more than the " + Decimal(int(Level::MaxFileBytes >> 20)) +
                            " MB of a level file";
    DebugError("CGSEdit::%s: level %s was not saved: %s; the old file is kept", operation,
               name.c_str(), why.c_str());
    Tell("Not saved: " + why + "; the old file is kept", true, "Not saved: " + why);
    return false;
  }
  // Level::Save writes beside the old file and replaces it only once the new one is whole.
  if (!m_Level.Save(name)) {
    DebugError("CGSEdit::%s: level %s was not saved; the old file is kept", operation, name.c_str());
    Tell("Not saved: data/" + name + ".dat could not be written; the old file is kept", true,
         "Not saved: data/" + ShownName(name) + ".dat could not be written");
    return false;
  }
  DebugLog("CGSEdit::%s saved level %s", operation, name.c_str());
  m_Unsaved = false;
  Disarm();
  // The game plays only the first player of a level: say so, but keep the save.
  const int count = CountPlayers(m_Level);
  const std::string players = count > 1 ? ", but it has " + Decimal(count) + " players: only the first one plays" : "";
  Tell("Saved " + name + players, count > 1, "Saved " + ShownName(name) + players);
  return true;
}

void CGSEdit::OnSave(const GUI::OutputEvent&) { SaveLevel("OnSave"); }

void CGSEdit::OnResize(const GUI::OutputEvent&) {
  const int64_t w = StringToInt(ControlText(ID_WIDTH));
  const int64_t h = StringToInt(ControlText(ID_HEIGHT));
  if (!IsValidSize(w, h)) {
    DebugError("CGSEdit::OnResize: %lld x %lld is no level size (1..%d a side, %d cells)",
               static_cast<long long>(w), static_cast<long long>(h), Level::MaxSide,
               Level::MaxCells);
    ShowStatus("Not resized: a side is 1 to 256 cells");
    // The boxes show the size the level still has.
    SetControlText(ID_WIDTH, Decimal(m_Level.Width));
    SetControlText(ID_HEIGHT, Decimal(m_Level.Height));
    return;
  }
  m_Level.Resize(static_cast<int>(w), static_cast<int>(h));
  MarkEdited();
  // The objects are those of the resized grid: none is left standing outside it.
  BuildWholeMesh();
  Respawn();
  RelistKeepingLayer();
  Tell("Resized to " + Decimal(m_Level.Width) + " x " + Decimal(m_Level.Height), false);
}

void CGSEdit::OnTestPlay(const GUI::OutputEvent&) {
  if (!SaveLevel("OnTestPlay")) {
    DebugError("CGSEdit::OnTestPlay: the level could not be saved, nothing to play");
    return;
  }
  // The play state would leave at once: say why here, where the designer looks.
  if (CountPlayers(m_Level) == 0) {
    const std::string name = ControlText(ID_LEVEL_NAME);
    const char* const none = ", but it has no player: nothing to test play";
    Tell("Saved " + name + none, true, "Saved " + ShownName(name) + none);
    return;
  }
  Params params;
  params["level"] = ControlText(ID_LEVEL_NAME);
  m_InTestPlay = true;
  PushState("GSGame", params);
}

void CGSEdit::RelistKeepingLayer() {
  AbstractListBox* list = LayerList();
  if (!list) return;
  int cx, cy;
  GetCursor(cx, cy);
  if (!InGrid(cx, cy)) {
    list->RemoveAll();
    return;
  }
  const int32_t row = list->GetSelection();
  const intptr_t layer = row >= 0 ? list->GetSelectedData() : -1;
  OnSelectCell(GUI::OutputEvent());
  const TileStack& stack = *m_Level.GetStack(cx, cy);
  if (layer > 0 && layer < intptr_t(stack.size())) list->SetSelection(int32_t(layer));
}

void CGSEdit::OnSelectCell(const GUI::OutputEvent&) {
  int cx, cy;
  GetCursor(cx, cy);
  AbstractListBox* list = LayerList();
  if (!InGrid(cx, cy) || !list) return;
  list->RemoveAll();
  const TileStack& stack = *m_Level.GetStack(cx, cy);
  for (size_t i = 0; i < stack.size(); ++i) list->AddItem(kLayerRow, static_cast<intptr_t>(i));
  DebugLog("CGSEdit cell %d,%d: %d layers", cx, cy, static_cast<int>(stack.size()));
  if (!stack.empty()) list->SetSelection(0);
}

void CGSEdit::OnSelectLayer(const GUI::OutputEvent&) {
  const int layer = SelectedLayer();
  if (layer < 0) return;
  int cx, cy;
  GetCursor(cx, cy);
  // Copied: setting a combo box runs its handler.
  const tLevelTile tile = (*m_Level.GetStack(cx, cy))[layer];
  const struct {
    int32_t Id;
    const std::string* Value;
  } fields[] = {
      {ID_FACE_TOP, &tile.Top},   {ID_FACE_SOUTH, &tile.South},   {ID_FACE_WEST, &tile.West},
      {ID_FACE_EAST, &tile.East}, {ID_FACE_NORTH, &tile.North}, {ID_FACE_BOTTOM, &tile.Bottom},
      {ID_UNIT_TYPE, &tile.UnitType},
  };
  // The boxes show the tile as it is; their selection events are no edits meanwhile.
  m_ShowingTile = true;
  for (const auto& field : fields) {
    AbstractComboBox* combo = Combo(field.Id);
    if (!combo || !combo->DropDownList) continue;
    const int32_t index = combo->DropDownList->FindItem(*field.Value);
    combo->SetSelection(index);
    // A name that is no choice of the list (no "Tile." section, an unknown unit) is shown
    // as it stands.
    if (index < 0 && combo->GetEditField()) combo->GetEditField()->SetCaption(*field.Value);
  }
  ShowPreset(tile);
  m_ShowingTile = false;
  SetControlText(ID_UNIT_PARAMETER, tile.UnitParameter);
}

void CGSEdit::ShowPreset(const tLevelTile& tile) {
  AbstractComboBox* presets = Combo(ID_TILE_PRESET);
  if (!presets) return;
  std::string name;
  if (KestrunRules* rules = KestrunRules::Current()) {
    const auto& types = rules->GetTileTypes();
    // Of two presets alike, the one chosen stays.
    const auto chosen = types.find(presets->GetSelectedText());
    if (chosen != types.end() && SameAsPreset(tile, chosen->second)) name = chosen->first;
    for (auto preset = types.begin(); name.empty() && preset != types.end(); ++preset)
      if (SameAsPreset(tile, preset->second)) name = preset->first;
  }
  const int32_t index = presets->DropDownList ? presets->DropDownList->FindItem(name) : -1;
  // Its selection event is no choice of the designer's.
  const bool showing = m_ShowingTile;
  m_ShowingTile = true;
  presets->SetSelection(index >= 0 ? index : 0);
  m_ShowingTile = showing;
}

void CGSEdit::AddLayerRow(int index) {
  AbstractListBox* list = LayerList();
  if (!list) return;
  const int32_t row = list->AddItem(kLayerRow, index);
  list->SetSelection(row >= 0 ? row : list->GetItemCount() - 1);
}

void CGSEdit::OnAddLayer(const GUI::OutputEvent&) {
  int cx, cy;
  GetCursor(cx, cy);
  if (!InGrid(cx, cy)) return;
  TileStack& stack = *m_Level.GetStack(cx, cy);
  const std::string full = NoRoomForTile(m_Level, stack);
  if (!full.empty()) {
    Refuse("Not added: " + full);
    return;
  }
  stack.push_back(tLevelTile());
  MarkEdited();
  AddLayerRow(static_cast<int>(stack.size()) - 1);
  BuildMesh(cx, cy);
  DebugLog("CGSEdit added layer %d at %d,%d", static_cast<int>(stack.size()) - 1, cx, cy);
}

void CGSEdit::OnDuplicateLayer(const GUI::OutputEvent&) {
  const int layer = SelectedLayer();
  if (layer < 0) return;
  int cx, cy;
  GetCursor(cx, cy);
  TileStack& stack = *m_Level.GetStack(cx, cy);
  const std::string full = NoRoomForTile(m_Level, stack);
  if (!full.empty()) {
    Refuse("Not duplicated: " + full);
    return;
  }
  const tLevelTile copy = stack[layer];
  stack.push_back(copy);
  MarkEdited();
  AddLayerRow(static_cast<int>(stack.size()) - 1);
  Rebuild(cx, cy);
}

void CGSEdit::OnDeleteLayer(const GUI::OutputEvent&) {
  const int layer = SelectedLayer();
  if (layer < 0) return;
  int cx, cy;
  GetCursor(cx, cy);
  TileStack& stack = *m_Level.GetStack(cx, cy);
  stack.erase(stack.begin() + layer);
  MarkEdited();
  OnSelectCell(GUI::OutputEvent());
  Rebuild(cx, cy);
}

void CGSEdit::SetFace(int32_t id, std::string tLevelTile::*face) {
  const int layer = SelectedLayer();
  AbstractComboBox* combo = Combo(id);
  if (m_ShowingTile || layer < 0 || !combo) return;
  int cx, cy;
  GetCursor(cx, cy);
  tLevelTile& tile = (*m_Level.GetStack(cx, cy))[layer];
  const std::string text = combo->GetSelectedText();
  if (tile.*face == text) return;
  tile.*face = text;
  MarkEdited();
  BuildMesh(cx, cy);
  ShowPreset(tile);
  DebugLog("CGSEdit face %d of %d,%d layer %d: %s", id, cx, cy, layer, text.c_str());
}

void CGSEdit::OnSetFaceTop(const GUI::OutputEvent&) { SetFace(ID_FACE_TOP, &tLevelTile::Top); }
void CGSEdit::OnSetFaceSouth(const GUI::OutputEvent&) { SetFace(ID_FACE_SOUTH, &tLevelTile::South); }
void CGSEdit::OnSetFaceWest(const GUI::OutputEvent&) { SetFace(ID_FACE_WEST, &tLevelTile::West); }
void CGSEdit::OnSetFaceEast(const GUI::OutputEvent&) { SetFace(ID_FACE_EAST, &tLevelTile::East); }
void CGSEdit::OnSetFaceNorth(const GUI::OutputEvent&) { SetFace(ID_FACE_NORTH, &tLevelTile::North); }
void CGSEdit::OnSetFaceBottom(const GUI::OutputEvent&) {
  SetFace(ID_FACE_BOTTOM, &tLevelTile::Bottom);
}

void CGSEdit::OnSetUnitType(const GUI::OutputEvent&) {
  const int layer = SelectedLayer();
  AbstractComboBox* combo = Combo(ID_UNIT_TYPE);
  if (m_ShowingTile || layer < 0 || !combo) return;
  int cx, cy;
  GetCursor(cx, cy);
  tLevelTile& tile = (*m_Level.GetStack(cx, cy))[layer];
  const std::string text = combo->GetSelectedText();
  if (tile.UnitType == text) return;
  tile.UnitType = text;
  MarkEdited();
  Rebuild(cx, cy);
  ShowPreset(tile);
  DebugLog("CGSEdit unit of %d,%d layer %d: %s", cx, cy, layer, text.c_str());
}

void CGSEdit::OnSetUnitParameter(const GUI::OutputEvent&) {
  const int layer = SelectedLayer();
  if (layer < 0) return;
  int cx, cy;
  GetCursor(cx, cy);
  tLevelTile& tile = (*m_Level.GetStack(cx, cy))[layer];
  tile.UnitParameter = ControlText(ID_UNIT_PARAMETER);
  MarkEdited();
  Rebuild(cx, cy);
  ShowPreset(tile);
}

void CGSEdit::OnSetTitle(const GUI::OutputEvent&) {
  m_Level.Title = ControlText(ID_TITLE);
  MarkEdited();
}

void CGSEdit::OnSetNextLevel(const GUI::OutputEvent&) {
  // Kept as typed, so the box and the level agree; a save refuses a name that can't be one.
  m_Level.NextLevel = ControlText(ID_NEXT_LEVEL);
  MarkEdited();
  if (!m_Level.NextLevel.empty() && !Level::IsValidName(m_Level.NextLevel)) {
    const std::string next = ShownName(m_Level.NextLevel);
    Tell("Next level \"" + next + "\" is no level name (1 to 64 letters, digits, _ or -)", true,
         "Next level \"" + next + "\" is no level name");
  } else {
    ShowStatus("");
  }
}

void CGSEdit::OnApplyTileType(const GUI::OutputEvent&) {
  AbstractComboBox* combo = Combo(ID_TILE_PRESET);
  if (m_ShowingTile || !combo) return;
  const std::string name = combo->GetSelectedText();
  const int layer = SelectedLayer();
  KestrunRules* rules = KestrunRules::Current();
  if (name.empty() || layer < 0 || !rules) return;
  auto preset = rules->GetTileTypes().find(name);
  if (preset == rules->GetTileTypes().end()) return;
  int cx, cy;
  GetCursor(cx, cy);
  tLevelTile& tile = (*m_Level.GetStack(cx, cy))[layer];
  // The combo box tells a choice more than once: the same preset again changes nothing.
  const tLevelTile& p = preset->second;
  if (SameAsPreset(tile, p)) return;
  tile = p;
  MarkEdited();
  Rebuild(cx, cy);
  DebugLog("CGSEdit preset %s on %d,%d layer %d", name.c_str(), cx, cy, layer);
  // The face and unit boxes show the tile as the preset left it.
  OnSelectLayer(GUI::OutputEvent());
}

void CGSEdit::OnCopyCell(const GUI::OutputEvent&) {
  int cx, cy;
  GetCursor(cx, cy);
  if (!InGrid(cx, cy)) return;
  m_CellClipboard = *m_Level.GetStack(cx, cy);
}

void CGSEdit::OnCopyRegion(const GUI::OutputEvent&) {
  int x0, y0, x1, y1;
  Marked(x0, y0, x1, y1);
  if (!InGrid(x0, y0) || !InGrid(x1, y1)) return;
  m_RegionWidth = x1 - x0 + 1;
  m_RegionClipboard.assign(size_t(m_RegionWidth) * size_t(y1 - y0 + 1), TileStack());
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      m_RegionClipboard[size_t(y - y0) * m_RegionWidth + size_t(x - x0)] = *m_Level.GetStack(x, y);
}

void CGSEdit::OnFillRegion(const GUI::OutputEvent&) {
  int x0, y0, x1, y1;
  Marked(x0, y0, x1, y1);
  // Only the part inside the grid is walked: a far-off cursor costs nothing.
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, m_Level.Width - 1);
  y1 = std::min(y1, m_Level.Height - 1);
  if (x0 <= x1 && y0 <= y1) {
    uint64_t tiles = CountTiles(m_Level);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) tiles -= m_Level.GetStack(x, y)->size();
    tiles += uint64_t(m_CellClipboard.size()) * uint64_t(x1 - x0 + 1) * uint64_t(y1 - y0 + 1);
    const std::string full = NoRoomForStacks(m_CellClipboard.size(), tiles);
    if (!full.empty()) {
      Refuse("Not filled: " + full);
      return;
    }
  }
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) *m_Level.GetStack(x, y) = m_CellClipboard;
  if (x0 <= x1 && y0 <= y1) MarkEdited();
  OnSelectCell(GUI::OutputEvent());
  Rebuild(x0, y0, x1, y1);
}

void CGSEdit::OnPasteRegion(const GUI::OutputEvent&) {
  if (m_RegionWidth <= 0) return;
  int cx, cy;
  GetCursor(cx, cy);
  const int w = m_RegionWidth;
  const int h = static_cast<int>(m_RegionClipboard.size() / size_t(w));
  // The tiles the paste would leave, before anything is changed.
  uint64_t tiles = CountTiles(m_Level);
  size_t largest = 0;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const int64_t x = int64_t(cx) + i, y = int64_t(cy) + j;
      if (x < 0 || y < 0 || x >= m_Level.Width || y >= m_Level.Height) continue;
      const size_t copied = m_RegionClipboard[size_t(j) * w + size_t(i)].size();
      tiles = tiles - m_Level.GetStack(int(x), int(y))->size() + copied;
      largest = std::max(largest, copied);
    }
  const std::string full = NoRoomForStacks(largest, tiles);
  if (!full.empty()) {
    Refuse("Not pasted: " + full);
    return;
  }
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const int64_t x = int64_t(cx) + i, y = int64_t(cy) + j;
      if (x < 0 || y < 0 || x >= m_Level.Width || y >= m_Level.Height) continue;
      *m_Level.GetStack(int(x), int(y)) = m_RegionClipboard[size_t(j) * w + size_t(i)];
      MarkEdited();
    }
  OnSelectCell(GUI::OutputEvent());
  Rebuild(int(std::max<int64_t>(cx, 0)), int(std::max<int64_t>(cy, 0)),
          int(std::min<int64_t>(int64_t(cx) + w - 1, m_Level.Width - 1)),
          int(std::min<int64_t>(int64_t(cy) + h - 1, m_Level.Height - 1)));
}
