// The editor's operations behind its dialog's controls and the keys C and V.
#include <algorithm>

#include "editor/GSEdit.h"
#include "foundation/Log.h"
#include "foundation/StringFormat.h"
#include "foundation/StringUtil.h"
#include "game/KestrunRules.h"
#include "gui/Component.h"
#include "gui/widgets/ComboBox.h"
#include "gui/widgets/ListBox.h"

namespace {
const char* const kLayerRow = "Tile";

std::string Decimal(int value) { return StringFormat("%1%").Arg(value).Str(); }
}  // namespace

bool CGSEdit::IsValidSize(int64_t width, int64_t height) {
  return width >= 1 && height >= 1 && width <= Level::MaxSide && height <= Level::MaxSide &&
         width * height <= Level::MaxCells;
}

void CGSEdit::BuildMesh() {
  m_Level.BuildMesh();
  ++m_MeshBuilds;
}

void CGSEdit::Rebuild() {
  BuildMesh();
  m_Level.DeleteObjects();
  m_Level.SpawnObjects();
  ++m_Spawns;
}

std::string CGSEdit::CheckedLevelName(const char* operation) const {
  const std::string name = ControlText(ID_LEVEL_NAME);
  if (!Level::IsValidName(name)) {
    DebugError("CGSEdit::%s: \"%s\" is no level name", operation, name.c_str());
    return std::string();
  }
  return name;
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
  m_Level.Load(name);
  Rebuild();
  const float offset[3] = {0.0f, 7.0f, 2.0f};
  const float up[3] = {0.0f, -1.0f, 3.0f};
  std::copy(offset, offset + 3, m_Level.EyeOffset);
  std::copy(up, up + 3, m_Level.UpVector);
  SetControlText(ID_WIDTH, Decimal(m_Level.Width));
  SetControlText(ID_HEIGHT, Decimal(m_Level.Height));
  SetControlText(ID_TITLE, m_Level.Title);
  SetControlText(ID_NEXT_LEVEL, m_Level.NextLevel);
}

void CGSEdit::OnSave(const GUI::OutputEvent&) {
  const std::string name = CheckedLevelName("OnSave");
  if (name.empty()) return;
  // Level::Save writes beside the old file and replaces it only once the new one is whole.
  if (!m_Level.Save(name))
    DebugError("CGSEdit::OnSave: level %s was not saved; the old file is kept", name.c_str());
  else
    DebugLog("CGSEdit::OnSave saved level %s", name.c_str());
}

void CGSEdit::OnResize(const GUI::OutputEvent&) {
  const int64_t w = StringToInt(ControlText(ID_WIDTH));
  const int64_t h = StringToInt(ControlText(ID_HEIGHT));
  if (!IsValidSize(w, h)) {
    DebugError("CGSEdit::OnResize: %lld x %lld is no level size (1..%d a side, %d cells)",
               static_cast<long long>(w), static_cast<long long>(h), Level::MaxSide,
               Level::MaxCells);
    return;
  }
  // The resize builds the mesh itself.
  m_Level.Resize(static_cast<int>(w), static_cast<int>(h));
  ++m_MeshBuilds;
}

void CGSEdit::OnTestPlay(const GUI::OutputEvent&) {
  const std::string name = CheckedLevelName("OnTestPlay");
  if (name.empty()) return;
  if (!m_Level.Save(name)) {
    DebugError("CGSEdit::OnTestPlay: level %s could not be saved, nothing to play", name.c_str());
    return;
  }
  Params params;
  params["level"] = name;
  PushState("GSGame", params);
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
  // Copied: setting a combo box runs its handler, which may not change the tile but the
  // stack must not be held by reference across it.
  const tLevelTile tile = (*m_Level.GetStack(cx, cy))[layer];
  const struct {
    int32_t Id;
    const std::string* Value;
  } fields[] = {
      {ID_FACE_TOP, &tile.Top},   {ID_FACE_SOUTH, &tile.South},   {ID_FACE_WEST, &tile.West},
      {ID_FACE_EAST, &tile.East}, {ID_FACE_NORTH, &tile.North}, {ID_FACE_BOTTOM, &tile.Bottom},
      {ID_UNIT_TYPE, &tile.UnitType},
  };
  for (const auto& field : fields) {
    AbstractComboBox* combo = Combo(field.Id);
    if (!combo || !combo->DropDownList) continue;
    const int32_t index = combo->DropDownList->FindItem(*field.Value);
    if (index >= 0) combo->SetSelection(index);
  }
  SetControlText(ID_UNIT_PARAMETER, tile.UnitParameter);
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
  stack.push_back(tLevelTile());
  AddLayerRow(static_cast<int>(stack.size()) - 1);
  BuildMesh();
  DebugLog("CGSEdit added layer %d at %d,%d", static_cast<int>(stack.size()) - 1, cx, cy);
}

void CGSEdit::OnDuplicateLayer(const GUI::OutputEvent&) {
  const int layer = SelectedLayer();
  if (layer < 0) return;
  int cx, cy;
  GetCursor(cx, cy);
  TileStack& stack = *m_Level.GetStack(cx, cy);
  const tLevelTile copy = stack[layer];
  stack.push_back(copy);
  AddLayerRow(static_cast<int>(stack.size()) - 1);
  Rebuild();
}

void CGSEdit::OnDeleteLayer(const GUI::OutputEvent&) {
  const int layer = SelectedLayer();
  if (layer < 0) return;
  int cx, cy;
  GetCursor(cx, cy);
  TileStack& stack = *m_Level.GetStack(cx, cy);
  stack.erase(stack.begin() + layer);
  OnSelectCell(GUI::OutputEvent());
  Rebuild();
}

void CGSEdit::SetFace(int32_t id, std::string tLevelTile::*face) {
  const int layer = SelectedLayer();
  AbstractComboBox* combo = Combo(id);
  if (layer < 0 || !combo) return;
  int cx, cy;
  GetCursor(cx, cy);
  tLevelTile& tile = (*m_Level.GetStack(cx, cy))[layer];
  const std::string text = combo->GetSelectedText();
  if (tile.*face == text) return;
  tile.*face = text;
  BuildMesh();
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
  if (layer < 0 || !combo) return;
  int cx, cy;
  GetCursor(cx, cy);
  tLevelTile& tile = (*m_Level.GetStack(cx, cy))[layer];
  const std::string text = combo->GetSelectedText();
  if (tile.UnitType == text) return;
  tile.UnitType = text;
  Rebuild();
  DebugLog("CGSEdit unit of %d,%d layer %d: %s", cx, cy, layer, text.c_str());
}

void CGSEdit::OnSetUnitParameter(const GUI::OutputEvent&) {
  const int layer = SelectedLayer();
  if (layer < 0) return;
  int cx, cy;
  GetCursor(cx, cy);
  (*m_Level.GetStack(cx, cy))[layer].UnitParameter = ControlText(ID_UNIT_PARAMETER);
  Rebuild();
}

void CGSEdit::OnSetTitle(const GUI::OutputEvent&) { m_Level.Title = ControlText(ID_TITLE); }

void CGSEdit::OnSetNextLevel(const GUI::OutputEvent&) {
  m_Level.NextLevel = ControlText(ID_NEXT_LEVEL);
}

void CGSEdit::OnApplyTileType(const GUI::OutputEvent&) {
  AbstractComboBox* combo = Combo(ID_TILE_PRESET);
  if (!combo) return;
  const std::string name = combo->GetSelectedText();
  const int layer = SelectedLayer();
  KestrunRules* rules = KestrunRules::Current();
  if (name.empty() || layer < 0 || !rules) return;
  auto preset = rules->GetTileTypes().find(name);
  if (preset == rules->GetTileTypes().end()) return;
  int cx, cy;
  GetCursor(cx, cy);
  (*m_Level.GetStack(cx, cy))[layer] = preset->second;
  Rebuild();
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
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) *m_Level.GetStack(x, y) = m_CellClipboard;
  OnSelectCell(GUI::OutputEvent());
  Rebuild();
}

void CGSEdit::OnPasteRegion(const GUI::OutputEvent&) {
  if (m_RegionWidth <= 0) return;
  int cx, cy;
  GetCursor(cx, cy);
  const int w = m_RegionWidth;
  const int h = static_cast<int>(m_RegionClipboard.size() / size_t(w));
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const int64_t x = int64_t(cx) + i, y = int64_t(cy) + j;
      if (x < 0 || y < 0 || x >= m_Level.Width || y >= m_Level.Height) continue;
      *m_Level.GetStack(int(x), int(y)) = m_RegionClipboard[size_t(j) * w + size_t(i)];
    }
  OnSelectCell(GUI::OutputEvent());
  Rebuild();
}
