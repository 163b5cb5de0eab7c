// The editor state: set-up, teardown and the choice lists of its dialog.
#include "editor/GSEdit.h"

#include <climits>
#include <cmath>

#include "application/AppGUI.h"
#include "application/NorvikApp.h"
#include "foundation/Environment.h"
#include "foundation/Log.h"
#include "foundation/StringFormat.h"
#include "foundation/StringUtil.h"
#include "framework/AppAssets.h"
#include "framework/CloneFactory.h"
#include "game/Kestrun.h"
#include "game/LevelCamera.h"
#include "gui/Component.h"
#include "gui/GUIComponent.h"
#include "gui/GUILoader.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/ComboBox.h"
#include "gui/widgets/Edit.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/ListBox.h"
#include "interfaces/IAssetLoader.h"
#include "interfaces/XFont.h"
#include "interfaces/XRenderer.h"

namespace {

// Constructed during static initialisation, this registers the class under "GSEdit"; Create and
// Clone below both go through the same object.
const ClassRegistration<CGSEdit> kRegistration(CCloneFactory::Instance(), "GSEdit");

using Handler = void (CGSEdit::*)(const GUI::OutputEvent&);

// Which kind of control an ID must be.
enum class Kind { Edit, Button, List, Combo };

// One row of the table that SetupDialog walks: the control to look up, the class it must have, and
// the handler to attach. OnEvent is read only when Event is not 0, so read-only rows leave it
// null.
struct tWiring {
  int32_t Id;
  Kind ControlKind;
  uint32_t Event;  // 0: the editor only reads the control
  Handler OnEvent;
};

// A control the editor starts to use needs a row here, or its absence from the dialog goes
// unreported. The two cursor boxes share a handler because a change of either one selects another
// cell.
const tWiring kWiring[] = {
    {CGSEdit::ID_LEVEL_NAME, Kind::Edit, 0, nullptr},
    {CGSEdit::ID_LOAD, Kind::Button, OET_CLICKED, &CGSEdit::OnLoad},
    {CGSEdit::ID_SAVE, Kind::Button, OET_CLICKED, &CGSEdit::OnSave},
    {CGSEdit::ID_WIDTH, Kind::Edit, 0, nullptr},
    {CGSEdit::ID_HEIGHT, Kind::Edit, 0, nullptr},
    {CGSEdit::ID_RESIZE, Kind::Button, OET_CLICKED, &CGSEdit::OnResize},
    {CGSEdit::ID_TEST_PLAY, Kind::Button, OET_CLICKED, &CGSEdit::OnTestPlay},
    {CGSEdit::ID_CURSOR_X, Kind::Edit, OET_TEXT_CHANGED, &CGSEdit::OnSelectCell},
    {CGSEdit::ID_CURSOR_Y, Kind::Edit, OET_TEXT_CHANGED, &CGSEdit::OnSelectCell},
    {CGSEdit::ID_LAYERS, Kind::List, OET_SELECTION_CHANGED, &CGSEdit::OnSelectLayer},
    {CGSEdit::ID_ADD_LAYER, Kind::Button, OET_CLICKED, &CGSEdit::OnAddLayer},
    {CGSEdit::ID_DUPLICATE_LAYER, Kind::Button, OET_CLICKED, &CGSEdit::OnDuplicateLayer},
    {CGSEdit::ID_DELETE_LAYER, Kind::Button, OET_CLICKED, &CGSEdit::OnDeleteLayer},
    {CGSEdit::ID_FACE_TOP, Kind::Combo, OET_COMBO_SELECTION_CHANGED, &CGSEdit::OnSetFaceTop},
    {CGSEdit::ID_FACE_SOUTH, Kind::Combo, OET_COMBO_SELECTION_CHANGED, &CGSEdit::OnSetFaceSouth},
    {CGSEdit::ID_FACE_WEST, Kind::Combo, OET_COMBO_SELECTION_CHANGED, &CGSEdit::OnSetFaceWest},
    {CGSEdit::ID_FACE_EAST, Kind::Combo, OET_COMBO_SELECTION_CHANGED, &CGSEdit::OnSetFaceEast},
    {CGSEdit::ID_FACE_NORTH, Kind::Combo, OET_COMBO_SELECTION_CHANGED, &CGSEdit::OnSetFaceNorth},
    {CGSEdit::ID_FACE_BOTTOM, Kind::Combo, OET_COMBO_SELECTION_CHANGED, &CGSEdit::OnSetFaceBottom},
    {CGSEdit::ID_UNIT_TYPE, Kind::Combo, OET_COMBO_SELECTION_CHANGED, &CGSEdit::OnSetUnitType},
    {CGSEdit::ID_UNIT_PARAMETER, Kind::Edit, OET_TEXT_CHANGED, &CGSEdit::OnSetUnitParameter},
    {CGSEdit::ID_TITLE, Kind::Edit, OET_TEXT_CHANGED, &CGSEdit::OnSetTitle},
    {CGSEdit::ID_NEXT_LEVEL, Kind::Edit, OET_TEXT_CHANGED, &CGSEdit::OnSetNextLevel},
    {CGSEdit::ID_COPY_CELL, Kind::Button, OET_CLICKED, &CGSEdit::OnCopyCell},
    {CGSEdit::ID_FILL_REGION, Kind::Button, OET_CLICKED, &CGSEdit::OnFillRegion},
    {CGSEdit::ID_COPY_REGION, Kind::Button, OET_CLICKED, &CGSEdit::OnCopyRegion},
    {CGSEdit::ID_PASTE_REGION, Kind::Button, OET_CLICKED, &CGSEdit::OnPasteRegion},
    {CGSEdit::ID_TILE_PRESET, Kind::Combo, OET_COMBO_SELECTION_CHANGED, &CGSEdit::OnApplyTileType},
};

// Tests the control's real class by dynamic_cast, so a derived widget passes as its base kind and
// a null pointer is of no kind.
bool IsKind(GUI::Component* c, Kind kind) {
  switch (kind) {
    case Kind::Edit: return dynamic_cast<GUIEdit*>(c) != nullptr;
    case Kind::Button: return dynamic_cast<GUIButton*>(c) != nullptr;
    case Kind::List: return dynamic_cast<AbstractListBox*>(c) != nullptr;
    case Kind::Combo: return dynamic_cast<AbstractComboBox*>(c) != nullptr;
  }
  return false;
}

// The start camera's target.
constexpr float kStartTarget[3] = {7.46875f, 0.46875f, 0.0f};

}  // namespace

CGSEdit::CGSEdit() = default;

// The listener base is built afresh rather than copied, so the copy takes over no event
// registrations. The dialog pointer is shared with the original until SetupDialog sets another.
// Members missing from the list, such as m_MeshLayout and the unsaved and armed flags, are not
// taken from the original.
CGSEdit::CGSEdit(const CGSEdit& other)
    : GUIGameState<XRenderer>(other),
      EventListener<GUI::OutputEvent>(),
      m_Level(other.m_Level),
      m_Dialog(other.m_Dialog),
      m_CellClipboard(other.m_CellClipboard),
      m_RegionClipboard(other.m_RegionClipboard),
      m_RegionWidth(other.m_RegionWidth),
      m_MarkX(other.m_MarkX),
      m_MarkY(other.m_MarkY),
      m_ViewRotation(other.m_ViewRotation) {
  // A copied level has no buffer of its own: it is built on its first edit or load.
}

// The screen, and with it the dialog, goes with the state manager's pop; the level
// releases its own buffer, the editor its mesh chunks.
CGSEdit::~CGSEdit() { LevelMesh::Release(m_MeshLayout); }

ICloneAble* CGSEdit::Create() { return kRegistration.Create(); }

ICloneAble* CGSEdit::Clone() const { return kRegistration.Clone(*this); }

void CGSEdit::Init() {
  Kestrun::PlayMusic("");
  GUI::Component* dialog = nullptr;
  if (CNorvikApp* app = CNorvikApp::GetApp())
    dialog = app->GetAppGUI().GetLoader().CreateComponent("Editor");
  // Reached with null both when there is no application and when the loader makes no dialog.
  // SetupDialog is then skipped, so the level does not get its starting grid either.
  if (!dialog) {
    DebugError("CGSEdit::Init: no \"Editor\" document");
    return;
  }
  SetupDialog(dialog);
}

void CGSEdit::SetupDialog(GUI::Component* dialog) {
  // Stored first, because Control and everything built on it, including the list filling below,
  // look controls up through m_Dialog.
  m_Dialog = dialog;
  GUI::ComponentEvent place(CET_SET_POSITION);
  place.Position.x = kViewWidth;
  place.Position.y = 0;
  dialog->ProcessEvent(place);
  if (GetScreen()) GetScreen()->Add(dialog);

  for (const tWiring& w : kWiring) {
    GUI::Component* c = dialog->FindChildByID(w.Id);
    // A missing or wrong control costs only its own function: it is logged and skipped, and the
    // remaining rows are still wired.
    if (!c || !IsKind(c, w.ControlKind)) {
      DebugError("CGSEdit: the \"Editor\" document has no control %d of the right kind", w.Id);
      continue;
    }
    if (w.Event) c->AddEventHandler(w.Event, this, w.OnEvent);
  }

  m_Level.Resize(10, 10);
  m_RegionWidth = 0;
  m_RegionClipboard.clear();
  m_CellClipboard.clear();
  m_MarkX = m_MarkY = 0;
  m_ViewRotation = 0;
  m_Unsaved = m_EscArmed = m_LoadArmed = m_CloseArmed = false;
  // The target and the zeroed rotation must be in place before DeriveCamera, which builds its
  // camera from m_Level and m_ViewRotation.
  for (int i = 0; i < 3; ++i) m_Level.CameraTarget[i] = kStartTarget[i];
  DeriveCamera();

  // Relies on the six face IDs being consecutive, with ID_FACE_TOP lowest and ID_FACE_BOTTOM
  // highest. An ID put between them for another combo box would get the face names too.
  for (int32_t id = ID_FACE_TOP; id <= ID_FACE_BOTTOM; ++id) FillFaceList(id);
  FillUnitTypeList();
  FillTileTypeList();
  DebugLog("CGSEdit::Init editor");
}

// Replaces the clear colour set by the editor's frames, so that it does not stay behind for the
// next state. OnSuspend calls this as well, since a suspended editor is left without being
// destroyed.
void CGSEdit::Exit() {
  auto* renderer = RendererOf(Zor::Service::Environment::Instance());
  if (renderer) renderer->SetState(XRenderer::RS_CLEARCOLOR, static_cast<XRenderer::eStateValue>(0xFF000000u), 0);
}

void CGSEdit::OnSuspend() {
  // The dialog is hidden, not removed, so its controls are still there when OnResume clears the
  // flag.
  if (m_Dialog) m_Dialog->ModifyFlags(CFT_HIDDEN, 0);
  Exit();
}

void CGSEdit::OnResume() {
  // The next frame of the editor sets its yellow clear colour again.
  if (m_Dialog) m_Dialog->ModifyFlags(0, CFT_HIDDEN);
  DebugLog("CGSEdit::OnResume back in the editor");
  // Only OnTestPlay sets this flag, just before it pushes the game state; a return from anything
  // else ends here. It is cleared at once so that a later resume does not repeat the check.
  if (!m_InTestPlay) return;
  m_InTestPlay = false;
  // The play goes back here when a next level will not load, without a word of why: the
  // status line would still tell of the save before it.
  std::string next, reason;
  // This reads the files of the following levels again. When it finds no fault, the status line
  // keeps its text.
  if (FindUnplayableNext(next, reason))
    Tell("Test play: next level " + next + " " + reason, true,
         "Test play: next level " + ShownName(next) + " " + reason);
}

// The log gets the full text, the label the shorter form if one is given; an empty shown means
// that both get text.
void CGSEdit::Tell(const std::string& text, bool problem, const std::string& shown) {
  if (problem)
    DebugWarning("CGSEdit: %s", text.c_str());
  else
    DebugLog("CGSEdit: %s", text.c_str());
  ShowStatus(shown.empty() ? text : shown);
}

void CGSEdit::Refuse(const std::string& text) {
  // The same refusal repeated, as by pressing a key again, is logged once, as long as no other
  // status came between. m_Refusal is set either way.
  if (m_Status != text) Tell(text, true);
  m_Refusal = text;
}

// Gives the font and the pixel width that ShowStatus and ShownName measure against. On false the
// width must not be used: it may be unset, zero or negative, and both callers fall back to text
// that is not measured.
bool CGSEdit::StatusTextArea(XFont*& font, int32_t& width) const {
  GUI::Component* label = Control(ID_STATUS);
  font = label ? label->GetFont() : nullptr;
  if (!font) return false;
  GUI::tRect area;
  label->GetClientRect(area);
  width = area.right - area.left;
  if (auto* text = dynamic_cast<GUILabel*>(label))
    width -= text->GetTextInsets().left + text->GetTextInsets().right;
  return width > 0;
}

void CGSEdit::ShowStatus(const std::string& text) {
  // Kept without the line breaks added below, and even when there is no label, because Refuse
  // compares its own unbroken text with it.
  m_Status = text;
  GUI::Component* label = Control(ID_STATUS);
  if (!label) return;
  XFont* font = nullptr;
  int32_t width = 0;
  if (!StatusTextArea(font, width)) {
    label->SetCaption(text);
    return;
  }
  // Each line is the longest run that fits, broken after its last space, or inside a word
  // that is wider than the label; the label's wrapping then keeps every line as it is.
  std::string laidOut;
  const size_t n = text.size();
  size_t pos = 0;
  while (pos < n) {
    // Starts at one character, so that a line always takes something even if a single character is
    // too wide; with zero the outer loop would never advance. The test below measures one
    // character more than is accepted so far.
    size_t k = 1;
    while (pos + k < n && font->TextLength(text.substr(pos, k + 1).c_str()) <= width) ++k;
    size_t next = pos + k;
    size_t end = pos + k;
    if (end < n) {
      // The run ends exactly at a word's end: the space is dropped, so the next line does not
      // begin with it.
      if (text[end] == ' ') {
        next = end + 1;
      } else {
        // With room for five equal characters, "ab cdef" first fits "ab cd". The search back from
        // index 4 finds the space at 2, so the line is "ab" and the next starts at 3 with "cdef".
        // A space at or before pos would give an empty line or step backwards, so the word is cut
        // instead.
        const size_t space = text.rfind(' ', end - 1);
        if (space != std::string::npos && space > pos) end = space, next = space + 1;
      }
    }
    if (!laidOut.empty()) laidOut += '\n';
    laidOut += text.substr(pos, end - pos);
    pos = next;
  }
  label->SetCaption(laidOut);
}

// Offers the image sections whose names start with "Tile." and go on after it: "Tile.Grass" would
// be listed, "Tile." alone not. The prefix stays in the item because SetFace stores the selected
// text as the tile's face.
void CGSEdit::FillFaceList(int32_t controlID) {
  AbstractComboBox* combo = Combo(controlID);
  if (!combo) return;
  combo->ResetContent();
  combo->AddItem("", 0);
  for (const std::string& name : NorvikApp::AssetNames(Trevane::Asset::AT_IMAGESECTION))
    if (name.size() > 5 && name.compare(0, 5, "Tile.") == 0) combo->AddItem(name, 0);
}

void CGSEdit::FillUnitTypeList() {
  AbstractComboBox* combo = Combo(ID_UNIT_TYPE);
  if (!combo) return;
  combo->ResetContent();
  // Choosing the empty item takes the unit off a tile. Without current rules it is the only
  // choice.
  combo->AddItem("", 0);
  if (KestrunRules* rules = KestrunRules::Current())
    for (const auto& type : rules->GetUnitTypes()) combo->AddItem(type.first, 0);
}

void CGSEdit::FillTileTypeList() {
  AbstractComboBox* combo = Combo(ID_TILE_PRESET);
  if (!combo) return;
  combo->ResetContent();
  // Must stay the first item: ShowPreset selects index 0 when a tile matches no preset, and
  // OnApplyTileType ignores an empty name.
  combo->AddItem("", 0);
  if (KestrunRules* rules = KestrunRules::Current())
    for (const auto& preset : rules->GetTileTypes()) combo->AddItem(preset.first, 0);
}

GUI::Component* CGSEdit::Control(int32_t id) const {
  return m_Dialog ? m_Dialog->FindChildByID(id) : nullptr;
}

// A missing control reads like an empty box; callers can't tell the two apart.
std::string CGSEdit::ControlText(int32_t id) const {
  GUI::Component* c = Control(id);
  return c ? c->GetCaption() : std::string();
}

void CGSEdit::SetControlText(int32_t id, const std::string& text) {
  if (GUI::Component* c = Control(id)) c->SetCaption(text);
}

AbstractListBox* CGSEdit::LayerList() const {
  return dynamic_cast<AbstractListBox*>(Control(ID_LAYERS));
}

AbstractComboBox* CGSEdit::Combo(int32_t id) const {
  return dynamic_cast<AbstractComboBox*>(Control(id));
}

// The result may lie outside the grid, so callers check InGrid before they use a cell's stack, or
// clip the range themselves.
void CGSEdit::GetCursor(int& x, int& y) const {
  // Clamped into int: a huge number is as far outside the grid as INT_MAX.
  auto read = [this](int32_t id) {
    int64_t v = StringToInt(ControlText(id));
    // A plain cast could wrap into the grid: 4294967296 would become 0, a real cell, where the
    // clamp gives 2147483647.
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    return static_cast<int>(v);
  };
  x = read(ID_CURSOR_X);
  y = read(ID_CURSOR_Y);
}

// The boxes are set one after the other, so in between they hold the new x with the old y.
void CGSEdit::SetCursor(int x, int y) {
  SetControlText(ID_CURSOR_X, StringFormat("%1%").Arg(x).Str());
  SetControlText(ID_CURSOR_Y, StringFormat("%1%").Arg(y).Str());
}

bool CGSEdit::InGrid(int x, int y) const {
  return x >= 0 && y >= 0 && x < m_Level.Width && y < m_Level.Height;
}

// Every failure gives -1, so callers that get 0 or more may index the cursor's stack without
// further checks.
int CGSEdit::SelectedLayer() const {
  AbstractListBox* list = LayerList();
  if (!list || list->GetSelection() == -1) return -1;
  int cx, cy;
  GetCursor(cx, cy);
  if (!InGrid(cx, cy)) return -1;
  const intptr_t layer = list->GetSelectedData();
  const TileStack* stack = m_Level.GetStack(cx, cy);
  // The row's data is a stack index stored when the list was filled, and the cursor or stack may
  // have changed since. Data 3 against a stack of two tiles gives -1.
  if (!stack || layer < 0 || layer >= static_cast<intptr_t>(stack->size())) return -1;
  return static_cast<int>(layer);
}

// The rotation counts quarter turns: 3 turns the camera by 270 degrees. It is copied into the
// level before ApplyViewRotation, which is passed no rotation of its own.
void CGSEdit::DeriveCamera() {
  LevelCamera camera(m_Level);
  camera.Turn(m_ViewRotation * 90.0f);
  camera.PlaceEye();
  m_Level.ViewRotation = m_ViewRotation;
  m_Level.ApplyViewRotation();
}
