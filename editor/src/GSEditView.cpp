// The editor's frame: keys and mouse, the camera, picking and the cursor and mark posts.
#include <algorithm>
#include <cmath>

#include "application/GameStateManager.h"
#include "editor/GSEdit.h"
#include "foundation/Environment.h"
#include "foundation/Log.h"
#include "foundation/Matrix4.h"
#include "game/GameServices.h"
#include "game/LevelCamera.h"
#include "game/LevelMesh.h"
#include "gui/GUIComponent.h"
#include "gui/GUIComponentDisplayer.h"
#include "gui/widgets/ComboBox.h"
#include "gui/widgets/Edit.h"
#include "interfaces/ScanCodes.h"
#include "interfaces/XInputDevice.h"
#include "interfaces/XRenderer.h"

namespace {

constexpr float kPanSpeed = 10.0f;  // tile units per second
constexpr float kPostHeight = 100.0f;

XRenderer* RendererService() {
  return RendererOf(Zor::Service::Environment::Instance());
}

void DrawPosts(XRenderer* renderer, int x, int y, uint32_t colour) {
  static const int kCorners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (const auto& corner : kCorners) {
    const float foot[3] = {float(x + corner[0]), float(y + corner[1]), 0.0f};
    const float top[3] = {foot[0], foot[1], kPostHeight};
    renderer->RenderLine3d(foot, top, colour, 0x00000000u);
  }
}

}  // namespace

GUI::tRect CGSEdit::ViewRect() const {
  // The root maps the layout into the window: the picture, with its right 200 layout
  // pixels under the dialog.
  const GUIComponentDisplayer* root = GUIComponentDisplayer::Instance();
  const GUI::tRect picture = root->GetPictureRect();
  GUI::tPoint edge;
  root->VirtualToScreen(edge, GUI::tPoint{kViewWidth, 0});
  return GUI::tRect{picture.left, picture.top, std::min(edge.x, picture.right), picture.bottom};
}

bool CGSEdit::PickCell(XRenderer* renderer, int mx, int my, int& x, int& y) const {
  if (!renderer) return false;
  // A black bar or the dialog is no ground: unprojected, such a pixel would still hit the
  // plane somewhere.
  const GUI::tRect area = ViewRect();
  if (mx < area.left || mx >= area.right || my < area.top || my >= area.bottom) return false;
  matrix4 world, projection = LevelCamera::Projection();
  const float* eye = m_Level.CameraEye;
  matrix4 view = LevelCamera::View(eye, m_Level.CameraTarget, m_Level.UpVector);
  world.identity();
  const tViewport viewport = m_ViewDrawn ? m_ViewViewport : renderer->GetViewport();
  // The pixel at screen depth 0, just in front of the eye: the ray from the eye through it
  // is what the pixel shows. (The point at depth 100 lies on the same line, but past the
  // projection's limit, just behind the eye: it gives the line, not the way the camera looks.)
  float nearPoint[3] = {float(mx), float(my), 0.0f};
  renderer->Unproject(nearPoint, &viewport, &projection, &view, &world);
  Vector3 hit;
  if (!RayHitsGround(Vector3(eye[0], eye[1], eye[2]),
                     Vector3(nearPoint[0], nearPoint[1], nearPoint[2]), hit))
    return false;
  // Truncation toward zero; a hit that far off is no cell of the grid anyway.
  if (!(std::fabs(hit.x) < 1e9f && std::fabs(hit.y) < 1e9f)) return false;
  const int cx = static_cast<int>(hit.x), cy = static_cast<int>(hit.y);
  if (!InGrid(cx, cy)) return false;
  x = cx;
  y = cy;
  return true;
}

bool CGSEdit::RayHitsGround(const Vector3& from, const Vector3& through, Vector3& hit) {
  const float dz = through.z - from.z;
  if (dz == 0.0f || !std::isfinite(dz)) return false;
  // from + t (through - from) lies on z = 0; t below 1 is short of `through`, below 0 behind.
  const float t = -from.z / dz;
  if (!(t >= 1.0f) || !std::isfinite(t)) return false;
  const Vector3 at(from.x + t * (through.x - from.x), from.y + t * (through.y - from.y), 0.0f);
  if (!std::isfinite(at.x) || !std::isfinite(at.y)) return false;
  hit = at;
  return true;
}

void CGSEdit::Pick(XRenderer* renderer, int mx, int my, bool ctrl) {
  int x, y;
  if (!PickCell(renderer, mx, my, x, y)) return;
  if (!ctrl) {
    SetCursor(x, y);
    OnSelectCell(GUI::OutputEvent());
  }
  m_MarkX = x;
  m_MarkY = y;
}

const char* const CGSEdit::kUnsavedWarning = "Unsaved changes: Esc again leaves without saving";
const char* const CGSEdit::kUnsavedLoadWarning = "Unsaved changes: Load again to discard them";
const char* const CGSEdit::kUnsavedCloseWarning = "Unsaved changes: close again to quit without saving";

namespace {

// Closes the drop-down list of every combo box under c; true when one was open.
bool CloseOpenLists(GUI::Component* c) {
  bool closed = false;
  const std::vector<GUI::Component*> children = c->GetChildren();
  for (GUI::Component* child : children) {
    if (auto* combo = dynamic_cast<AbstractComboBox*>(child)) {
      if (combo->IsDropDownOpen()) {
        combo->CloseDropDown();
        closed = true;
      }
    }
    closed |= CloseOpenLists(child);
  }
  return closed;
}

bool IsInside(const GUI::Component* c, const GUI::Component* ancestor) {
  for (; c; c = c->GetParentComponent())
    if (c == ancestor) return true;
  return false;
}

}  // namespace

void CGSEdit::OnEscape() {
  // An Esc meant for the dialog does only that, and is no first Esc of two.
  if (m_Dialog && CloseOpenLists(m_Dialog)) {
    DebugLog("CGSEdit: Esc closed a list");
    return;
  }
  GUI::Component* focus = m_Dialog ? m_Dialog->GetRoot()->GetFocus() : nullptr;
  if (dynamic_cast<GUIEdit*>(focus) && IsInside(focus, m_Dialog)) {
    // The keys go back to the view.
    if (GetScreen() && GetScreen()->GetParent())
      GetScreen()->Focus();
    else
      m_Dialog->GetRoot()->SetFocus(nullptr);
    DebugLog("CGSEdit: Esc left the box %d", static_cast<int>(focus->GetID()));
    return;
  }
  if (m_Unsaved && !m_EscArmed) {
    m_EscArmed = true;
    Tell(kUnsavedWarning, true);
    return;
  }
  DebugLog("CGSEdit: Esc leaves the editor%s", m_Unsaved ? " without saving" : "");
  ChangeState("GSMenu");
}

bool CGSEdit::OnCloseRequest() {
  if (m_Unsaved && !m_CloseArmed) {
    m_CloseArmed = true;
    Tell(kUnsavedCloseWarning, true);
    return false;
  }
  DebugLog("CGSEdit: the window closes%s", m_Unsaved ? " without saving" : "");
  return true;
}

void CGSEdit::Disarm() {
  m_EscArmed = m_LoadArmed = m_CloseArmed = false;
  if (m_Status == kUnsavedWarning || m_Status == kUnsavedLoadWarning || m_Status == kUnsavedCloseWarning)
    ShowStatus("");
}

void CGSEdit::DisarmEscape() {
  m_EscArmed = false;
  if (m_Status == kUnsavedWarning) ShowStatus("");
}

void CGSEdit::MarkEdited() {
  m_Unsaved = true;
  Disarm();
  // An edit was made: the refusal before it no longer tells what the last one did.
  if (!m_Refusal.empty() && m_Status == m_Refusal) ShowStatus("");
  m_Refusal.clear();
}

void CGSEdit::Update(float elapsedSeconds) {
  if (GetManager() && GetManager()->GetTopActiveState() != this) return;
  XInputDevice* input = GameServices::Input();
  if (!input) return;
  const bool escape = input->IsKeyPressed(ScanCode::Escape);
  if (escape) {
    OnEscape();
  } else if (m_EscArmed) {
    // Anything else the designer does between two Escs asks for the warning again; the
    // application's screenshot key is no work on the level (and would wipe the warning
    // off the very shot that is to show it).
    const int key = input->GetPressedKey();
    if ((key != 0 && key != ScanCode::F3) || input->IsKeyPressed(ScanCode::MouseLeft)) DisarmEscape();
  }

  GUIComponent* screen = GetScreen();
  const bool focused = screen && (screen->GetFlags() & CFT_FOCUSED);
  const GUI::tRect view = ViewRect();
  const int mouseX = input->GetMouseX(), mouseY = input->GetMouseY();
  if (!focused || mouseX < view.left || mouseX >= view.right || mouseY < view.top || mouseY >= view.bottom)
    return;

  if (input->IsKeyPressed(ScanCode::MouseLeft))
    Pick(RendererService(), input->GetMouseX(), input->GetMouseY(), input->IsCtrlDown());

  if (input->IsShiftDown()) {
    // Each key rewrites only its own box: Left and Right the x box, Up and Down the y box.
    int cx, cy;
    GetCursor(cx, cy);
    const int dx = int(input->IsKeyPressed(ScanCode::Right)) - int(input->IsKeyPressed(ScanCode::Left));
    const int dy = int(input->IsKeyPressed(ScanCode::Down)) - int(input->IsKeyPressed(ScanCode::Up));
    // The step stops at the grid's edge, and one from outside comes back onto it: a cursor
    // off the grid lists nothing and edits nothing.
    auto step = [](int from, int by, int size) {
      const int64_t to = int64_t(from) + by;
      return size > 0 ? std::max<int64_t>(0, std::min<int64_t>(to, size - 1)) : to;
    };
    const bool movedX = (input->IsKeyPressed(ScanCode::Left) || input->IsKeyPressed(ScanCode::Right)) &&
                        m_Level.Width > 0;
    const bool movedY = (input->IsKeyPressed(ScanCode::Up) || input->IsKeyPressed(ScanCode::Down)) &&
                        m_Level.Height > 0;
    if (movedX) SetControlText(ID_CURSOR_X, StringFormat("%1%").Arg(step(cx, dx, m_Level.Width)).Str());
    if (movedY) SetControlText(ID_CURSOR_Y, StringFormat("%1%").Arg(step(cy, dy, m_Level.Height)).Str());
    if (movedX || movedY) {
      DebugLog("CGSEdit cursor boxes \"%s\", \"%s\"", ControlText(ID_CURSOR_X).c_str(),
               ControlText(ID_CURSOR_Y).c_str());
      OnSelectCell(GUI::OutputEvent());
    }
  } else {
    if (input->IsKeyPressed(ScanCode::Key1)) m_ViewRotation = (m_ViewRotation + 1) % 4;
    if (input->IsKeyPressed(ScanCode::Key2)) m_ViewRotation = (m_ViewRotation + 3) % 4;
    if (input->IsKeyDown(ScanCode::C)) OnCopyCell(GUI::OutputEvent());
    if (input->IsKeyDown(ScanCode::V)) OnFillRegion(GUI::OutputEvent());
    const float s = kPanSpeed * elapsedSeconds;
    // Side step L and forward step F for each quarter turn.
    static const int kSide[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    static const int kForward[4][2] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
    const int* L = kSide[m_ViewRotation];
    const int* F = kForward[m_ViewRotation];
    float* target = m_Level.CameraTarget;
    if (input->IsKeyDown(ScanCode::Left)) { target[0] -= s * L[0]; target[1] -= s * L[1]; }
    if (input->IsKeyDown(ScanCode::Right)) { target[0] += s * L[0]; target[1] += s * L[1]; }
    if (input->IsKeyDown(ScanCode::Up)) { target[0] -= s * F[0]; target[1] -= s * F[1]; }
    if (input->IsKeyDown(ScanCode::Down)) { target[0] += s * F[0]; target[1] += s * F[1]; }
  }
  if (input->IsKeyDown(ScanCode::PageDown)) m_Level.CameraTarget[2] -= kPanSpeed * elapsedSeconds;
  if (input->IsKeyDown(ScanCode::PageUp)) m_Level.CameraTarget[2] += kPanSpeed * elapsedSeconds;
  DeriveCamera();
}

void CGSEdit::Render(XRenderer* renderer) {
  if (!renderer) return;
  if (GetManager() && GetManager()->GetTopActiveState() != this) return;
  renderer->SetState(XRenderer::RS_ZWRITEENABLE, XRenderer::RSV_TRUE, 0);
  renderer->SetState(XRenderer::RS_MINFILTER, XRenderer::RSV_POINT, 0);
  renderer->SetState(XRenderer::RS_MAGFILTER, XRenderer::RSV_POINT, 0);
  renderer->SetState(XRenderer::RS_MIPFILTER, XRenderer::RSV_POINT, 0);
  renderer->SetState(XRenderer::RS_CLEARCOLOR, static_cast<XRenderer::eStateValue>(kClearColour), 0);
  m_ViewViewport = renderer->GetViewport();
  m_ViewDrawn = true;
  LevelMesh::Render(m_Level, renderer, &m_MeshLayout);
  matrix4 identity;
  identity.identity();
  renderer->SetTransform(XRenderer::TS_WORLD, &identity);
  int cx, cy;
  GetCursor(cx, cy);
  renderer->SetState(XRenderer::RS_LIGHTING, XRenderer::RSV_FALSE, 0);
  renderer->SetRenderMode(XRenderer::RM_COLORED);
  DrawPosts(renderer, cx, cy, kCursorColour);
  DrawPosts(renderer, m_MarkX, m_MarkY, kMarkColour);
}
