// CAppGUI: the application's GUI side: state requests, frame drawing, the loader set-up and
// the exit order of the pictures and listeners.
#include "application/AppGUI.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "foundation/LocalRegistry.h"
#include "foundation/Log.h"
#include "framework/CloneFactory.h"
#include "gui/GUIScreen.h"
#include "interfaces/XRenderer.h"

namespace {

// Turns state events into pushes and pops on the state manager and draws the GUI each frame,
// letterboxed when a layout size is set. A state event carries either the address of a ready state
// or a text naming a class to create. Display fits the layout, draws the background, then the
// states' screens in list order, then the remaining top-level components, and the bars last. The
// component root is a singleton shared with the loader, and Attach supplies the application that
// InitLoader hands on.
bool IsTopLevel(GUIComponentDisplayer* root, const GUI::Component* c) {
  const std::vector<GUI::Component*>& top = root->GetChildren();
  return std::find(top.begin(), top.end(), c) != top.end();
}

// Depth first: f gets a component before that component's children are walked, so f must leave it
// alive. The parent itself is not passed to f.
template <class F>
void ForEachComponent(GUI::ComponentContainer& parent, F f) {
  for (GUI::Component* c : parent.GetChildren()) {
    f(c);
    ForEachComponent(*c, f);
  }
}

}  // namespace

CAppGUI::CAppGUI() : m_Root(GUIComponentDisplayer::Instance()), m_Loader(m_Root) {}

CAppGUI::~CAppGUI() {
  // The application must not call back into this object once it is gone.
  if (m_App && m_App->GetGUI() == this) m_App->SetGUI(nullptr);
  // SetGUI(nullptr) above already runs Detach, which clears m_App, so this line acts only when the
  // application had a different GUI set.
  if (m_App) Detach(m_App);
  // The states go first (their screens are handed to the root), then the loader.
  m_StateManager.PopAllStates();
}

void CAppGUI::Attach(CNorvikApp* app) {
  m_App = app;
  m_Root->SetFramework(app ? static_cast<GUIComponentDisplayer::FrameworkProducer*>(app) : nullptr);
}

// Also run by Detach. Display sets the renderer again on its next call, so the loss lasts only
// until the next frame.
void CAppGUI::ForgetRenderer() {
  m_Root->ReleaseBackground();
  ForEachComponent(*m_Root, [](GUI::Component* c) {
    if (auto* screen = dynamic_cast<GUIScreen*>(c)) screen->ReleasePicture();
  });
  m_Root->SetRenderer(nullptr);
}

void CAppGUI::Detach(CNorvikApp* app) {
  // Null detaches from whichever application is attached; a pointer to another application than
  // the attached one changes nothing.
  if (app && app != m_App) return;
  m_Root->RemoveListener(&m_StateManager);
  ForgetRenderer();
  m_Root->SetFramework(nullptr);
  m_App = nullptr;
}

void CAppGUI::FixedStepTopState() {
  if (State* top = m_StateManager.GetTopActiveState()) top->FixedStep();
}

void CAppGUI::UpdateStates(float elapsedSeconds) { m_StateManager.UpdateStates(elapsedSeconds); }

void CAppGUI::PopAllStates() { m_StateManager.PopAllStates(); }

void CAppGUI::ActivateAll() { m_StateManager.ActivateAll(); }

bool CAppGUI::AllowClose() {
  // A copy, so a handler that pushes or pops cannot invalidate the iterators. The last entry is
  // asked first, the first refusal ends the round, and an empty list allows the close.
  const std::vector<State*> states = m_StateManager.GetStates();
  for (auto it = states.rbegin(); it != states.rend(); ++it)
    if (!(*it)->OnCloseRequest()) return false;
  return true;
}

void CAppGUI::DeactivateAll() { m_StateManager.DeactivateAll(); }

void CAppGUI::SetSize(int width, int height) {
  FitLayout(width, height);
  m_Root->Resize(width, height);
}

// A 640x480 layout in a 1920x1080 frame: wide is 921600 and tall 691200, so w becomes 1440 and the
// result is {240, 0, 1440, 1080}. In a 600x800 frame the height shrinks instead, to 450 at Y 175.
CAppGUI::tPicture CAppGUI::PictureIn(int width, int height) const {
  if (m_LayoutWidth == 0 || width <= 0 || height <= 0) return tPicture{0, 0, width, height};
  // The largest rectangle of the layout's shape that fits, centred: bars left and right of
  // a wide frame, above and below a tall one.
  int w = width, h = height;
  // Cross-multiplying compares the two aspect ratios without division, so equal shapes compare
  // exactly equal and get no bars. 64 bits keep the products from overflowing.
  const int64_t wide = int64_t(width) * m_LayoutHeight, tall = int64_t(height) * m_LayoutWidth;
  if (wide > tall)
    w = static_cast<int>((tall + m_LayoutHeight / 2) / m_LayoutHeight);
  else if (wide < tall)
    h = static_cast<int>((wide + m_LayoutWidth / 2) / m_LayoutWidth);
  // Rounding can reach 0 for extreme shapes: a 100x1000 layout in a frame 1 high gives (100 + 500)
  // / 1000 = 0, which is raised to 1.
  w = std::max(1, std::min(w, width));
  h = std::max(1, std::min(h, height));
  return tPicture{(width - w) / 2, (height - h) / 2, w, h};
}

void CAppGUI::SetLayoutSize(int width, int height) {
  // Both sides must be positive or both become 0, so the other methods need to test only
  // m_LayoutWidth. SetLayoutSize(800, 0) therefore means no layout.
  m_LayoutWidth = width > 0 && height > 0 ? width : 0;
  m_LayoutHeight = width > 0 && height > 0 ? height : 0;
  m_Root->SetVirtualSize(m_LayoutWidth, m_LayoutHeight);
  // FitLayout returns early without a layout, so the old scale and origin would stay in force
  // unless reset here. A new layout takes effect at the next SetSize or Display.
  if (m_LayoutWidth == 0) {
    m_Root->SetTargetSize(0, 0);
    m_Root->SetTargetOrigin(0, 0);
    m_StateManager.SetStateScale(1.0f, 1.0f);
    m_StateManager.SetStateOrigin(0.0f, 0.0f);
  }
}

void CAppGUI::FitLayout(int width, int height) {
  if (m_LayoutWidth == 0 || width <= 0 || height <= 0) return;
  const tPicture picture = PictureIn(width, height);
  m_Root->SetTargetSize(picture.Width, picture.Height);
  m_Root->SetTargetOrigin(picture.X, picture.Y);
  // With 640x480 shown at 1440x1080 both scales are 2.25, and the origin is the picture's corner,
  // (240, 0).
  m_StateManager.SetStateScale(
      static_cast<float>(picture.Width) / static_cast<float>(m_LayoutWidth),
      static_cast<float>(picture.Height) / static_cast<float>(m_LayoutHeight));
  m_StateManager.SetStateOrigin(static_cast<float>(picture.X), static_cast<float>(picture.Y));
}

void CAppGUI::PaintBars(XRenderer* renderer, int width, int height) const {
  const tPicture p = PictureIn(width, height);
  if (p.X == 0 && p.Y == 0 && p.Width == width && p.Height == height) return;
  // The frame's clear colour is the game's (the editor's is yellow): the bars are black
  // whatever it is. Drawn over the whole target at the nearest depth, nothing in front.
  tViewport whole = renderer->GetViewport();
  whole.X = 0;
  whole.Y = 0;
  whole.Width = static_cast<uint32_t>(width);
  whole.Height = static_cast<uint32_t>(height);
  renderer->SetViewport(&whole);
  renderer->SetRenderMode(XRenderer::RM_COLORED);
  renderer->SetTexture(0, nullptr);
  const uint32_t black = 0xFF000000u;
  if (p.X > 0) renderer->RenderQuad2d(0, 0, p.X, height, black, black, black, black, 0.0f);
  // The right and bottom bars take what is left over, so an odd difference leaves no gap: in a
  // frame 1921 wide the left bar is 240 and the right one 241.
  if (p.X + p.Width < width)
    renderer->RenderQuad2d(p.X + p.Width, 0, width - p.X - p.Width, height, black, black, black,
                           black, 0.0f);
  if (p.Y > 0) renderer->RenderQuad2d(0, 0, width, p.Y, black, black, black, black, 0.0f);
  if (p.Y + p.Height < height)
    renderer->RenderQuad2d(0, p.Y + p.Height, width, height - p.Y - p.Height, black, black, black,
                           black, 0.0f);
}

void CAppGUI::DeleteAllTopLevel() { m_Root->DeleteAll(false); }

void CAppGUI::SetDefaultFont(XFont* font) { m_Root->SetDefaultFont(font); }

void CAppGUI::SetDefaultEdgeSection(int index, const XTextureSection& section) {
  m_Root->SetDefaultEdgeSection(index, section);
}

void CAppGUI::InitLoader(Zor::Strings::XMLElement& group, Zor::Database::Table* textTable) {
  // The application's own key/value part is the "GlobalRegistry".
  m_Loader.Init(group, textTable, m_App);
}

void CAppGUI::Display(XRenderer* renderer, int width, int height) {
  if (!renderer) return;
  // Set on each frame because ForgetRenderer may have cleared it since the last one.
  m_Root->SetRenderer(renderer);
  FitLayout(width, height);
  m_Root->Resize(width, height);
  // The background picture is drawn at its own pixels, laid out like the screens.
  m_StateManager.Begin2dScale(renderer);
  m_Root->DisplayBackground();
  renderer->Set2dScale(1.0f, 1.0f);
  // Drawing a component may change the viewport, so this copy is put back before each one and
  // again at the end, after PaintBars has widened it.
  const tViewport kept = renderer->GetViewport();
  // Drawing a component ends with the root's pending deletions, so every pointer below is
  // checked against the live lists before it is used.
  std::vector<GUI::Component*> drawn;
  const std::vector<State*> states = m_StateManager.GetStates();
  for (State* state : states) {
    GUI::Component* screen = m_StateManager.ScreenOf(state);
    if (!screen || !IsTopLevel(m_Root, screen)) continue;
    renderer->SetViewport(&kept);
    m_Root->DisplayTopLevelComponent(screen);
    drawn.push_back(screen);
  }
  // Copied after the screens are drawn, so components deleted by then are not in it; those deleted
  // during the loop below are caught by the IsTopLevel test.
  const std::vector<GUI::Component*> top = m_Root->GetChildren();
  for (GUI::Component* c : top) {
    if (std::find(drawn.begin(), drawn.end(), c) != drawn.end()) continue;
    if (!IsTopLevel(m_Root, c)) continue;
    renderer->SetViewport(&kept);
    m_Root->DisplayTopLevelComponent(c);
  }
  if (m_LayoutWidth != 0) PaintBars(renderer, width, height);
  renderer->SetViewport(&kept);
}

// --- state requests -------------------------------------------------------------------

void CAppGUI::OnStateEvent(eStateRequest request, const tGlobalEvent& event) {
  // CNorvikApp::OnGlobalEvent casts an index into kAppEvents to this enum, so the two orders have
  // to match.
  switch (request) {
    case SR_CHANGE: ChangeState(event); break;
    case SR_PUSH: PushState(event); break;
    case SR_POP: PopState(event); break;
    case SR_POP_ANY: PopAnyState(event); break;
  }
}

// The sender must have converted a State pointer: the address of another base of the same object
// may differ. 0 means that no state was given.
CAppGUI::State* CAppGUI::StateFromParam(intptr_t param) { return reinterpret_cast<State*>(param); }

CAppGUI::State* CAppGUI::CreateState(const std::string& name) {
  ICloneAble* object = CCloneFactory::Instance()->Create(name);
  auto* state = dynamic_cast<State*>(object);
  // The factory may know the name but build something that is not a State; that object is
  // destroyed here instead of leaking.
  if (!state) delete object;
  return state;
}

std::string CAppGUI::Parameters(const tGlobalEvent& event, State::Params& params) {
  // The event's own parameters go in first and the text overrides them: {Page=1} with the text
  // "Menu(Page=2)" returns "Menu" and leaves Page=2.
  params = event.Params;
  return CNorvikApp::ParseStateText(event.Text, params);
}

void CAppGUI::ChangeState(const tGlobalEvent& event) {
  if (State* state = StateFromParam(event.Param1)) {
    state->SetParams(event.Params);
    // The guard must exist before the pop and live until the push is done, so that the two calls
    // count as one change.
    StateManager::ResumeSuppression change(m_StateManager);
    m_StateManager.PopState(nullptr);
    m_StateManager.PushState(state);
    return;
  }
  if (event.Text.empty()) {
    DebugError("NorvikApp: ChangeState event without set state encountered!");
    return;
  }
  State::Params params;
  const std::string name = Parameters(event, params);
  State* state = CreateState(name);
  // Creation comes before the pop, so an unknown name leaves the current state in place.
  if (!state) {
    DebugWarning("NorvikApp: Trying to change to unregistered state %s", event.Text.c_str());
    return;
  }
  state->SetParams(params);
  // The replaced state by its full address; an address that is on no stack pops nothing.
  auto oldText = params.find("OldState");
  const intptr_t old =
      oldText == params.end() ? 0 : CNorvikApp::StateAddressFromText(oldText->second);
  StateManager::ResumeSuppression change(m_StateManager);
  if (old == 0)
    m_StateManager.PopState(nullptr);
  else if (State* replaced = m_StateManager.FindState(old))
    m_StateManager.PopState(replaced);
  m_StateManager.PushState(state);
}

void CAppGUI::PushState(const tGlobalEvent& event) {
  if (State* state = StateFromParam(event.Param1)) {
    // insert keeps a key the state already has, so its own Page=1 survives an event with Page=2.
    // ChangeState replaces the whole set instead.
    for (const auto& entry : event.Params) state->GetParams().insert(entry);
    m_StateManager.PushState(state);
    return;
  }
  if (event.Text.empty()) return;
  State::Params params;
  const std::string name = Parameters(event, params);
  State* state = CreateState(name);
  if (!state) {
    DebugWarning("NorvikApp: Trying to push unregistered state %s", name.c_str());
    return;
  }
  state->SetParams(params);
  m_StateManager.PushState(state);
}

void CAppGUI::PopState(const tGlobalEvent& event) {
  // A given state or an empty text uses the event's parameters as they are. Otherwise the text is
  // parsed for parameters only and its name part is dropped, so "(Result=1)" is enough.
  if (event.Param1 || event.Text.empty()) {
    m_StateManager.PopStateWithParams(event.Params, StateFromParam(event.Param1));
    return;
  }
  State::Params params;
  Parameters(event, params);
  m_StateManager.PopStateWithParams(params, nullptr);
}

void CAppGUI::PopAnyState(const tGlobalEvent& event) {
  // Param1 only selects the branch here; its value is not passed on.
  if (event.Param1 || event.Text.empty()) {
    m_StateManager.PopAnyState(event.Params);
    return;
  }
  State::Params params;
  Parameters(event, params);
  m_StateManager.PopAnyState(params);
}
