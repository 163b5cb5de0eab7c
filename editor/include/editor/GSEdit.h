// CGSEdit: the level editor ("GSEdit"): a level in the left 600 pixels of the frame, the
// "Editor" dialog at its right edge, a cursor and a mark cell, a cell and a region clipboard.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "application/GameState.h"
#include "interfaces/XRenderer.h"
#include "foundation/EventListener.h"
#include "foundation/Vector3.h"
#include "game/Level.h"
#include "game/LevelMesh.h"
#include "gui/Geometry.h"
#include "gui/OutputEvent.h"
#include "gui/widgets/ComboBox.h"
#include "gui/widgets/ListBox.h"

class XFont;
class XInputDevice;
class XRenderer;
namespace GUI {
class Component;
}

class CGSEdit : public GUIGameState<XRenderer>, public EventListener<GUI::OutputEvent> {
 public:
  // Control IDs of the "Editor" document.
  enum eControl : int32_t {
    ID_LEVEL_NAME = 1, ID_LOAD = 2, ID_SAVE = 3, ID_WIDTH = 4, ID_HEIGHT = 5, ID_RESIZE = 6,
    ID_TEST_PLAY = 7, ID_CURSOR_X = 10, ID_CURSOR_Y = 11, ID_LAYERS = 12, ID_ADD_LAYER = 13,
    ID_DUPLICATE_LAYER = 14, ID_DELETE_LAYER = 15, ID_FACE_TOP = 20, ID_FACE_SOUTH = 21,
    ID_FACE_WEST = 22, ID_FACE_EAST = 23, ID_FACE_NORTH = 24, ID_FACE_BOTTOM = 25,
    ID_UNIT_TYPE = 30, ID_UNIT_PARAMETER = 31, ID_TITLE = 35, ID_NEXT_LEVEL = 36,
    ID_COPY_CELL = 50, ID_FILL_REGION = 51, ID_COPY_REGION = 52, ID_PASTE_REGION = 53,
    ID_TILE_PRESET = 60,
    // A label that tells the designer what the last operation did or why it failed.
    ID_STATUS = 70,
  };

  // Width of the 3-D view; the dialog stands right of it.
  static constexpr int kViewWidth = 600;
  // The frame the dialog is laid out in; the game scales it to the back buffer.
  static constexpr int kLayoutWidth = 800;
  static constexpr uint32_t kClearColour = 0xFFFFFF00u;
  static constexpr uint32_t kCursorColour = 0xFFFF00FFu;
  static constexpr uint32_t kMarkColour = 0xFFFF0000u;

  CGSEdit();
  CGSEdit(const CGSEdit& other);
  ~CGSEdit() override;

  static ICloneAble* Create();
  ICloneAble* Clone() const override;
  // Creates the "Editor" document and hands it to SetupDialog.
  void Init() override;
  // Puts the renderer's clear colour back to opaque black.
  void Exit() override;
  void Render(XRenderer* renderer) override;
  void Update(float elapsedSeconds) override;
  // A test play covers the editor: its dialog is hidden and the clear colour put back, so
  // the play looks as it does from the menu.
  void OnSuspend() override;
  // Back from a test play, with the level and clipboards as they were; the status line
  // names a next level the play could not go on to.
  void OnResume() override;
  bool ProcessEvent(const GUI::OutputEvent&) override { return false; }
  // Closing the window with unsaved work: the first request only warns and is refused, the
  // next one lets the game end.
  bool OnCloseRequest() override;

  // Places the dialog at (600, 0) on the screen (when there is one), wires its controls,
  // starts a 10 x 10 level with the start camera and fills the choice lists.
  void SetupDialog(GUI::Component* dialog);

  void FillFaceList(int32_t controlID);
  void FillUnitTypeList();
  void FillTileTypeList();

  // The camera from the target and the view rotation; the level's objects face it.
  void DeriveCamera();
  // The 3-D view in window pixels: the part of the GUI's picture left of the dialog.
  GUI::tRect ViewRect() const;
  // The grid cell whose ground the window pixel (mx, my) shows; false when the pixel is
  // outside the view, shows the sky, or meets the ground off the grid.
  bool PickCell(XRenderer* renderer, int mx, int my, int& x, int& y) const;
  // Where the ray from `from` through `through` meets the ground plane z = 0, no nearer than
  // `through`; false when it runs parallel to the ground or away from it. The line through
  // the two points meets the ground behind the camera too, where a click in the sky would
  // pick an unseen cell.
  static bool RayHitsGround(const Vector3& from, const Vector3& through, Vector3& hit);
  // A pick at (mx, my): with ctrl only the mark moves.
  void Pick(XRenderer* renderer, int mx, int my, bool ctrl);

  // The control handlers.
  void OnLoad(const GUI::OutputEvent& e);
  void OnSave(const GUI::OutputEvent& e);
  void OnResize(const GUI::OutputEvent& e);
  void OnTestPlay(const GUI::OutputEvent& e);
  void OnSelectCell(const GUI::OutputEvent& e);
  void OnSelectLayer(const GUI::OutputEvent& e);
  void OnAddLayer(const GUI::OutputEvent& e);
  void OnDuplicateLayer(const GUI::OutputEvent& e);
  void OnDeleteLayer(const GUI::OutputEvent& e);
  void OnSetFaceTop(const GUI::OutputEvent& e);
  void OnSetFaceSouth(const GUI::OutputEvent& e);
  void OnSetFaceWest(const GUI::OutputEvent& e);
  void OnSetFaceEast(const GUI::OutputEvent& e);
  void OnSetFaceNorth(const GUI::OutputEvent& e);
  void OnSetFaceBottom(const GUI::OutputEvent& e);
  void OnSetUnitType(const GUI::OutputEvent& e);
  void OnSetUnitParameter(const GUI::OutputEvent& e);
  void OnSetTitle(const GUI::OutputEvent& e);
  void OnSetNextLevel(const GUI::OutputEvent& e);
  void OnApplyTileType(const GUI::OutputEvent& e);
  void OnCopyCell(const GUI::OutputEvent& e);
  void OnFillRegion(const GUI::OutputEvent& e);
  void OnCopyRegion(const GUI::OutputEvent& e);
  void OnPasteRegion(const GUI::OutputEvent& e);

  // The cursor from the texts of controls 10 and 11 (text that is no number counts as 0).
  void GetCursor(int& x, int& y) const;
  void SetCursor(int x, int y);
  bool InGrid(int x, int y) const;
  // The selected layer's index in the cursor's stack; -1 when there is no usable one.
  int SelectedLayer() const;

  Level& GetLevel() { return m_Level; }
  GUI::Component* GetDialog() const { return m_Dialog; }
  const TileStack& GetCellClipboard() const { return m_CellClipboard; }
  const std::vector<TileStack>& GetRegionClipboard() const { return m_RegionClipboard; }
  int GetRegionWidth() const { return m_RegionWidth; }
  int GetMarkX() const { return m_MarkX; }
  int GetMarkY() const { return m_MarkY; }
  void SetMark(int x, int y) { m_MarkX = x; m_MarkY = y; }
  int GetViewRotation() const { return m_ViewRotation; }
  // Any edit since the level was opened or last saved.
  bool HasUnsavedChanges() const { return m_Unsaved; }
  // The status line after a first Esc, Load or window close with unsaved changes.
  static const char* const kUnsavedWarning;
  static const char* const kUnsavedLoadWarning;
  static const char* const kUnsavedCloseWarning;
  // Counts mesh builds, so tests can tell an edit that rebuilds from one that does not.
  int GetMeshBuilds() const { return m_MeshBuilds; }
  int GetSpawns() const { return m_Spawns; }

  // Resize limits: each side 1..256, at most 65536 cells.
  static bool IsValidSize(int64_t width, int64_t height);
  // Reads data/<name>.dat into level; false with the reason when there is no such file, or
  // it is empty, larger than a level file may be, cannot be read, is damaged or cut short,
  // or holds no grid. A file that loads but had cell chunks the grid has no room for sets
  // dropped to their number (else 0).
  static bool ReadLevelFile(const std::string& name, Level& level, std::string& reason,
                            uint64_t& dropped);
  static bool ReadLevelFile(const std::string& name, Level& level, std::string& reason) {
    uint64_t dropped = 0;
    return ReadLevelFile(name, level, reason, dropped);
  }
  // A name as the status line and the log show it: whole when it fits one line of the
  // status label, else its first characters and "..." (without the label's font, its first
  // kShownNameLength characters); control characters and line breaks become '?'. A pasted
  // megabyte is never laid out in the dialog.
  static constexpr size_t kShownNameLength = 24;
  std::string ShownName(const std::string& name) const;
  // Tiles of the level that carry a "player" unit.
  static int CountPlayers(const Level& level);
  // What the status label says, without the line breaks it is laid out with.
  std::string GetStatus() const { return m_Status; }
  // With a builder, every edit builds the whole mesh with it and spawns every object again,
  // as edits did before they rewrote only their stacks (the benchmark's reference); null:
  // stacks rewritten in place.
  using MeshBuilder = void (*)(Level& level);
  void SetMeshBuilder(MeshBuilder builder) { m_MeshBuilder = builder; }
  // True: every edit spawns all objects again, as edits did before they made only their
  // stacks' objects again (the benchmark's reference).
  void SetRespawnAll(bool all) { m_RespawnAll = all; }

 private:
  GUI::Component* Control(int32_t id) const;
  std::string ControlText(int32_t id) const;
  void SetControlText(int32_t id, const std::string& text);
  AbstractListBox* LayerList() const;
  AbstractComboBox* Combo(int32_t id) const;
  // The level name of control 1, or "" (with a log line) when it cannot be a file name.
  std::string CheckedLevelName(const char* operation);
  // Logs the line and shows it, or the shorter shown text, in the status label.
  void Tell(const std::string& text, bool problem, const std::string& shown = std::string());
  // An edit refused: logged and shown, once while the status line still says it (V held
  // refuses on every frame). The next edit that is made clears it.
  void Refuse(const std::string& text);
  // Puts the text into the status label, broken into lines that each fit its width: the
  // label's own wrapping lets a word wider than the label (a long name) run past its edge.
  void ShowStatus(const std::string& text);
  // The status label's font and the width of its text area; false without a font or room.
  bool StatusTextArea(XFont*& font, int32_t& width) const;
  // Saves under the name of control 1 after checking the names; false when not saved.
  bool SaveLevel(const char* operation);
  // The mesh after an edit of the cells x0..x1, y0..y1 (and so of their neighbours' faces).
  void BuildMesh(int x0, int y0, int x1, int y1);
  void BuildMesh(int x, int y) { BuildMesh(x, y, x, y); }
  // The whole mesh, laid out for later edits.
  void BuildWholeMesh();
  void Respawn();
  void Rebuild(int x0, int y0, int x1, int y1);
  void Rebuild(int x, int y) { Rebuild(x, y, x, y); }
  // The cursor's layers listed again, the selected layer kept where it still exists.
  void RelistKeepingLayer();
  void SetFace(int32_t id, std::string tLevelTile::*face);
  // The preset box names the preset the tile is, or nothing when it is none.
  void ShowPreset(const tLevelTile& tile);
  void AddLayerRow(int index);
  // Esc: closes an open drop-down list, or leaves an edit box, or warns once of unsaved
  // changes, or leaves for the menu.
  void OnEscape();
  // An edit: the work is unsaved, and no pending warning holds any more.
  void MarkEdited();
  // Every warning given no longer holds: the next Esc, Load or close asks again.
  void Disarm();
  // Only the Esc warning no longer holds (the designer did something else between two Escs).
  void DisarmEscape();
  // The first level after the edited one that a test play cannot go on to, and why; false
  // when every next level can be played.
  bool FindUnplayableNext(std::string& name, std::string& reason) const;
  void Marked(int& x0, int& y0, int& x1, int& y1) const;

  Level m_Level;
  GUI::Component* m_Dialog = nullptr;  // the screen owns it
  TileStack m_CellClipboard;
  std::vector<TileStack> m_RegionClipboard;
  int m_RegionWidth = 0;
  // The viewport the level was last drawn in (the picture may stand between bars in the
  // window): clicks are picked through it.
  tViewport m_ViewViewport = {};
  bool m_ViewDrawn = false;
  int m_MarkX = 0;
  int m_MarkY = 0;
  int m_ViewRotation = 0;
  int m_MeshBuilds = 0;
  int m_Spawns = 0;
  LevelMesh::Layout m_MeshLayout;
  MeshBuilder m_MeshBuilder = nullptr;
  bool m_RespawnAll = false;
  // While the dialog is set from the level: the combo boxes' events are not edits.
  bool m_ShowingTile = false;
  std::string m_Status;
  // The refusal the status line shows, if it still does.
  std::string m_Refusal;
  bool m_Unsaved = false;
  // The last Esc, Load or window close warned of unsaved changes: the next one goes on.
  bool m_EscArmed = false;
  bool m_LoadArmed = false;
  bool m_CloseArmed = false;
  bool m_InTestPlay = false;
};
