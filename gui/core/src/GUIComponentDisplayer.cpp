// GUIComponentDisplayer: the single root, its service part, the default skin, input
// translation, keyboard focus and Tab order, spatial focus moves, update and resize.
#include "gui/GUIComponentDisplayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/Environment.h"
#include "foundation/Log.h"
#include "interfaces/IAssetLoader.h"
#include "interfaces/XFont.h"
#include "interfaces/ScanCodes.h"
#include "interfaces/XInputDevice.h"

namespace {

// Tab as a DirectInput scan code.
constexpr uint16_t kKeyTab = 15;

// Whether c is still in the list: at the place a walk over a copy of it expects (no search),
// or else anywhere. A search for every child made walks over many children quadratic.
bool IsListed(const std::vector<GUI::Component*>& list, const GUI::Component* c, size_t expected) {
  // The index i of a walk over a copy matches the live list as long as nothing before it was added
  // or removed, so the first test usually answers. Only the pointer value is compared and c is
  // never read, so the question may be asked of a component that was deleted meanwhile.
  if (expected < list.size() && list[expected] == c) return true;
  return std::find(list.begin(), list.end(), c) != list.end();
}

bool EndsWith(const std::string& text, const char* suffix) {
  // The length test has to come first: size_t is unsigned, and for a text shorter than the suffix
  // text.size() - n would wrap to a huge offset.
  const size_t n = std::strlen(suffix);
  return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

GUI::tPoint Centre(const GUI::tRect& r) {
  // Half the extent is added to the near edge, with integer division: left 10 and right 21 give 10
  // + 11 / 2 = 15.
  return GUI::tPoint{r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2};
}

}  // namespace

GUIComponentDisplayer* GUIComponentDisplayer::Instance() {
  static GUIComponentDisplayer root;
  return &root;
}

// Indices 0 to 24 are the system colour numbers themselves; 25 to 29 are shifted by one, so 27
// reads system colour 28. 30 and 31 are fixed white and black. Only index 33 depends on
// loaderDefaults, and an index outside the table gives 0, which is fully transparent.
uint32_t GUIComponentDisplayer::DefaultColor(int32_t index, bool loaderDefaults) {
  if (index < 0 || index >= GUI::Component::kColourCount) return 0;
  if (index == 30) return 0xFFFFFFFFu;
  if (index == 31) return 0xFF000000u;
  int system;
  if (index <= 24)
    system = index;
  else if (index <= 29)
    system = index + 1;  // system colour 25 has no entry
  else if (index == 32)
    system = COLOR_WINDOWTEXT;
  else
    system = loaderDefaults ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT;
  // COLORREF is 0x00BBGGRR; the GUI's colours are 0xAARRGGBB.
  const DWORD c = ::GetSysColor(system);
  // Red and blue change places and alpha is set to opaque: a COLORREF of 0x00112233 has red 0x33,
  // green 0x22 and blue 0x11, and becomes 0xFF332211.
  return 0xFF000000u | (static_cast<uint32_t>(GetRValue(c)) << 16) |
         (static_cast<uint32_t>(GetGValue(c)) << 8) | static_cast<uint32_t>(GetBValue(c));
}

GUIComponentDisplayer::GUIComponentDisplayer() {
  for (int i = 0; i < GUI::Component::kColourCount; ++i) m_Colours[i] = DefaultColor(i, false);
  // The registry keeps the pointer it is given and hands it back to the notifications, so
  // the service part is passed, not the first base.
  Zor::Service::Environment::Instance()->SetService("GUI", static_cast<Zor::IService*>(this));
}

GUIComponentDisplayer::~GUIComponentDisplayer() {
  // The root leaves the registry and its event sources before the tree is torn down, so neither
  // window messages nor input records can reach half-deleted components.
  Zor::Service::Environment* registry = Zor::Service::Environment::Instance();
  // The name is given up only if it still belongs to this object; a service that was registered
  // under "GUI" later stays in place.
  if (registry->GetService("GUI") == static_cast<Zor::IService*>(this)) registry->RemoveService("GUI");
  DetachWindowFrame();
  DetachInput();
  // The components go while the root is still whole: their destructors may reach it.
  DeleteAll(false);
  ReleaseBackground();
}

// --- service part ---------------------------------------------------------------------

bool GUIComponentDisplayer::OnNotify(const char* text, Zor::IService* sender) {
  // A null text becomes an empty message, which matches nothing below and is answered with false.
  const std::string message = text ? text : "";
  if (message == "AssetLoader.AssetsLoaded") {
    if (!sender) {
      DebugLog("CAbstractComponentDisplayer No AssetLoader found");
      return true;
    }
    // The loader notifies through its IAssetLoader part.
    auto* loader = static_cast<Trevane::Asset::IAssetLoader*>(sender);
    Trevane::Asset::XAsset* asset = loader->GetAsset(Trevane::Asset::AT_FONT, "GUI.Default");
    // A missing asset or an asset without a font leaves the present default font as it is; the
    // message still counts as handled.
    if (asset) {
      if (XFont* font = static_cast<XFont*>(asset->Get("Font"))) SetDefaultFont(font);
    }
    return true;
  }
  // The renderer deleted its fonts and sections: no pointer to them may stay.
  if (EndsWith(message, ".AssetsUnloaded")) {
    // The match is on the suffix, so the message is taken whatever name stands before the dot.
    ForgetRendererAssets();
    return true;
  }
  return false;
}

namespace {

// Offers the root's defaults to the whole tree, parents before children. The walk runs over a copy
// of the child list, since the calls made on a component may change the live one. A component that
// is no GUIComponent takes nothing itself, but its children are still visited.
void GiveDefaultsBelow(GUI::ComponentContainer& parent) {
  const std::vector<GUI::Component*> children = parent.GetChildren();
  for (size_t i = 0; i < children.size(); ++i) {
    GUI::Component* c = children[i];
    // This test must stand before the first use of c, because the copy may still name a component
    // that an earlier step removed.
    if (!IsListed(parent.GetChildren(), c, i)) continue;
    if (auto* skinned = dynamic_cast<GUIComponent*>(c)) skinned->TakeMissingDefaults();
    GiveDefaultsBelow(*c);
  }
}

// Clears renderer pointers in the whole tree with the same copy-and-check walk as
// GiveDefaultsBelow. A plain component has only its font reset here.
void ForgetAssetsBelow(GUI::ComponentContainer& parent) {
  const std::vector<GUI::Component*> children = parent.GetChildren();
  for (size_t i = 0; i < children.size(); ++i) {
    GUI::Component* c = children[i];
    if (!IsListed(parent.GetChildren(), c, i)) continue;
    if (auto* skinned = dynamic_cast<GUIComponent*>(c))
      skinned->ForgetRendererAssets();
    else
      c->SetFont(nullptr);
    ForgetAssetsBelow(*c);
  }
}

}  // namespace

void GUIComponentDisplayer::ForgetRendererAssets() {
  // The root's own defaults go before the walk, so that nothing reached during it can pick up a
  // stale font or section from the root. The font is only dropped, not deleted: the root doesn't
  // own it.
  m_DefaultFont = nullptr;
  m_DefaultEdgeSections.clear();
  m_DefaultCustomSections.clear();
  ForgetAssetsBelow(*this);
}

void GUIComponentDisplayer::AttachWindowFrame(Zor::IService* service) {
  if (!service) return;
  // "WindowFrame" is registered through its IRenderFrame part.
  auto* frame = static_cast<Zor::IRenderFrame*>(service);
  // Init and ServiceAdded may both report the same frame. Returning here keeps the handler from
  // being added twice; a different frame replaces the old one after a proper detach.
  if (m_WindowFrame == frame) return;
  DetachWindowFrame();
  m_WindowFrame = frame;
  frame->GetEventHandler()->AddHandler(
      EventHandlerCallback<Zor::tRenderFrameEvent>(this, &GUIComponentDisplayer::OnWindowMessage));
}

void GUIComponentDisplayer::DetachWindowFrame() {
  if (!m_WindowFrame) return;
  // The callback is built again from the same object and method as in AttachWindowFrame; the two
  // must stay alike for the handler to be found.
  m_WindowFrame->GetEventHandler()->RemoveHandler(
      EventHandlerCallback<Zor::tRenderFrameEvent>(this, &GUIComponentDisplayer::OnWindowMessage));
  m_WindowFrame = nullptr;
}

void GUIComponentDisplayer::AttachInput(Zor::IService* service) {
  if (!service) return;
  // "Input" is registered through the device's IService part, its first base.
  auto* device = static_cast<XInputDevice*>(service);
  // As with the window frame, the same device is attached once only, and a new one takes over
  // after the old one has been left.
  if (m_InputDevice == device) return;
  DetachInput();
  m_InputDevice = device;
  // The casts pick the producer and listener bases for input events explicitly; DetachInput has to
  // name the same pair.
  static_cast<IEventProducer<Trevane::tInputEvent>*>(device)->AddListener(
      static_cast<IEventListener<Trevane::tInputEvent>*>(this));
}

void GUIComponentDisplayer::DetachInput() {
  if (!m_InputDevice) return;
  static_cast<IEventProducer<Trevane::tInputEvent>*>(m_InputDevice)
      ->RemoveListener(static_cast<IEventListener<Trevane::tInputEvent>*>(this));
  m_InputDevice = nullptr;
}

void GUIComponentDisplayer::ServiceAdded(const char* name, Zor::IService* service) {
  if (!name) return;
  if (std::strcmp(name, "WindowFrame") == 0) AttachWindowFrame(service);
  if (std::strcmp(name, "Input") == 0) AttachInput(service);
}

// A null service means that whatever is attached under that name is let go. A service that isn't
// the attached one changes nothing, so removing an old frame or device can't cut off its
// successor.
void GUIComponentDisplayer::ServiceRemoved(const char* name, Zor::IService* service) {
  if (!name) return;
  if (std::strcmp(name, "WindowFrame") == 0 &&
      (!service || static_cast<Zor::IRenderFrame*>(service) == m_WindowFrame))
    DetachWindowFrame();
  if (std::strcmp(name, "Input") == 0 &&
      (!service || static_cast<XInputDevice*>(service) == m_InputDevice))
    DetachInput();
}

void GUIComponentDisplayer::Init() {
  // Picks up services that were registered before this one; those that come later arrive through
  // ServiceAdded. A name not yet registered yields null, which the attach methods ignore.
  if (!m_Environment) return;
  AttachWindowFrame(m_Environment->GetService("WindowFrame"));
  AttachInput(m_Environment->GetService("Input"));
}

void GUIComponentDisplayer::Exit() {
  DetachWindowFrame();
  DetachInput();
}

// --- defaults -------------------------------------------------------------------------

void GUIComponentDisplayer::SetColor(int32_t index, uint32_t argb) {
  if (index >= 0 && index < GUI::Component::kColourCount) m_Colours[index] = argb;
}

uint32_t GUIComponentDisplayer::GetColor(int32_t index) const {
  return index >= 0 && index < GUI::Component::kColourCount ? m_Colours[index] : 0;
}

void GUIComponentDisplayer::SetDefaultEdgeSection(int32_t index, const XTextureSection& section) {
  // A negative index has to be refused before the cast to size_t, where it would turn into a huge
  // size. Setting index 5 in an empty table grows it to six entries, with 0 to 4 left as default
  // sections.
  if (index < 0) return;
  if (m_DefaultEdgeSections.size() < static_cast<size_t>(index) + 1)
    m_DefaultEdgeSections.resize(static_cast<size_t>(index) + 1);
  m_DefaultEdgeSections[static_cast<size_t>(index)] = section;
  GiveDefaultsBelow(*this);
}

void GUIComponentDisplayer::SetDefaultCustomSection(int32_t index, const XTextureSection& section) {
  // The custom sections are kept in a map, so sparse indices cost nothing and no range test is
  // made.
  m_DefaultCustomSections[index] = section;
  GiveDefaultsBelow(*this);
}

void GUIComponentDisplayer::SetDefaultFont(XFont* font) {
  // The pointer is borrowed. It has to be dropped through ForgetRendererAssets when the renderer
  // frees its fonts.
  m_DefaultFont = font;
  GiveDefaultsBelow(*this);
}

void GUIComponentDisplayer::AddCreationCallback(const CreationCallback& callback) {
  // A callback already in the list isn't added again, so it runs once for each created component
  // and a single removal is enough to be rid of it.
  if (std::find(m_CreationCallbacks.begin(), m_CreationCallbacks.end(), callback) ==
      m_CreationCallbacks.end())
    m_CreationCallbacks.push_back(callback);
}

void GUIComponentDisplayer::RemoveCreationCallback(const CreationCallback& callback) {
  m_CreationCallbacks.erase(
      std::remove(m_CreationCallbacks.begin(), m_CreationCallbacks.end(), callback),
      m_CreationCallbacks.end());
}

// --- input ----------------------------------------------------------------------------

bool GUIComponentDisplayer::ProcessInputEvent(const Trevane::tInputEvent& record) {
  GUI::ComponentEvent e;
  // KeyOrY is the y coordinate in mouse and wheel records but the scan code in key records, so
  // only the mouse and wheel cases may use this position.
  const GUI::tPoint position{record.X, record.KeyOrY};
  switch (record.Type) {
    case Trevane::IET_MOUSE:
      e.Type = CET_MOUSE_MOVE;
      // The button state travels in Flags; ProcessEvent reads bit 1 as the left and bit 2 as the
      // right button.
      e.Flags = static_cast<uint32_t>(record.Value);
      ScreenToVirtual(e.Position, position);
      break;
    case Trevane::IET_CHAR:
      e.Type = CET_CHAR;
      // Only the low 16 bits are the character: a Value of 0x10041 gives the key 0x41.
      e.Key = static_cast<uint16_t>(record.Value & 0xFFFF);
      break;
    case Trevane::IET_WHEEL_UP:
    case Trevane::IET_WHEEL_DOWN:
      e.Type = CET_MOUSE_WHEEL;
      ScreenToVirtual(e.Position, position);
      // Wheel up is -1 and wheel down is 1, one step for each record.
      e.Param = record.Type == Trevane::IET_WHEEL_UP ? -1 : 1;
      break;
    case Trevane::IET_KEY_DOWN:
    case Trevane::IET_KEY_UP:
      e.Type = record.Type == Trevane::IET_KEY_DOWN ? CET_KEY_DOWN : CET_KEY_UP;
      e.Key = static_cast<uint16_t>(record.KeyOrY);
      e.Param = record.Value;
      break;
    default:
      return true;
  }
  ProcessEvent(e);
  // Answered handled whatever the tree did, so that each queue walk takes one record.
  return true;
}

bool GUIComponentDisplayer::ProcessEvent(const GUI::ComponentEvent& e) {
  // Disabled input is swallowed before m_LastButtons is touched. A button that changed in the
  // meantime therefore shows up as a change at the first mouse record after input is enabled
  // again.
  if (m_InputDisabled) return true;

  const bool key = e.Type == CET_KEY_DOWN || e.Type == CET_KEY_UP || e.Type == CET_CHAR;
  GUI::Component* focus = m_Focus;
  // Keys go to the focus first, provided that it is visible and no ancestor is disabled. Otherwise
  // they take the ordinary way through the tree at the end of this method.
  if (key && focus && !focus->IsAncestorDisabled() && !focus->IsHidden()) {
    // A focus that is itself disabled swallows the key; it isn't offered to anyone else.
    if (focus->GetFlags() & CFT_DISABLED) return true;
    if (e.Type == CET_KEY_DOWN && e.Key == kKeyTab) {
      // Without an input device the Shift state is unknown and Tab goes forwards.
      const bool backwards = m_InputDevice ? m_InputDevice->IsShiftDown() : false;
      GUI::Component* next = nullptr;
      // The focus's own parent is asked for the next stop first, the root only if the parent has
      // none. If no other component turns up, Tab is delivered to the focus like any other key.
      if (GUI::ComponentContainer* parent = focus->GetParent())
        next = parent->NextTabStop(focus, backwards);
      if (!next) next = NextTabStop(focus, backwards);
      if (next && next != focus) {
        SetFocus(next);
        return true;
      }
    }
    if (DeliverEvent(focus, e)) return true;
    // The focus may have changed or gone while it handled the key.
    focus = m_Focus;
    if (focus && e.Type == CET_CHAR &&
        (e.Key == ScanCode::Up || e.Key == ScanCode::Left || e.Key == ScanCode::Right ||
         e.Key == ScanCode::Down)) {
      // Reached only when the focused component left the event unhandled. Null or the focus itself
      // means that no neighbour was found, and the event goes on into the tree.
      GUI::Component* next = MoveFocusSpatial(this, focus, e.Key);
      if (next && next != focus) {
        SetFocus(next);
        return true;
      }
    }
  }

  if (e.Type == CET_MOUSE_MOVE) {
    const uint32_t old = m_LastButtons;
    // The new state is stored before any handler runs, so an event processed from within a handler
    // is compared with the current buttons and doesn't report the same change twice.
    m_LastButtons = e.Flags;
    // The left button first, then the right; each change as its own event.
    const struct {
      uint32_t Bit, Up, Down;
    } buttons[2] = {{1, CET_LBUTTON_UP, CET_LBUTTON_DOWN}, {2, CET_RBUTTON_UP, CET_RBUTTON_DOWN}};
    // With old buttons 1 and new buttons 2, the tree gets CET_LBUTTON_UP, then CET_RBUTTON_DOWN,
    // then the move itself, all at the same position.
    for (const auto& b : buttons) {
      const bool was = (old & b.Bit) != 0;
      const bool is = (e.Flags & b.Bit) != 0;
      if (was == is) continue;
      GUI::ComponentEvent change = e;
      change.Type = is ? b.Down : b.Up;
      // The base method is called directly, so the change skips the focus and button logic above.
      // Its answer is dropped; the caller gets the answer to the move.
      ComponentContainer::ProcessEvent(change);
    }
  }
  return ComponentContainer::ProcessEvent(e);
}

// Finds the nearest tab stop in the quarter circle that the key points to, measured from centre to
// centre. Returns null for a container without children and from when nothing suits, so callers
// must test for both.
GUI::Component* GUIComponentDisplayer::MoveFocusSpatial(GUI::ComponentContainer* container,
                                                        GUI::Component* from, uint16_t key) {
  if (!container || container->GetChildren().empty()) return nullptr;
  // Angles run counterclockwise from the right, so the right arrow keeps 0 and needs no branch.
  float direction = 0.0f;
  if (key == ScanCode::Up)
    direction = 90.0f;
  else if (key == ScanCode::Left)
    direction = 180.0f;
  else if (key == ScanCode::Down)
    direction = 270.0f;
  GUI::tRect fromRect;
  if (from) from->GetScreenRect(fromRect);
  const GUI::tPoint origin = Centre(fromRect);

  GUI::Component* best = nullptr;
  // Distances are compared squared, so this start value also limits the reach to about 316 units:
  // a candidate 300 away gives 90000 and counts, one 320 away gives 102400 and doesn't.
  float bestDistance = 100000.0f;
  for (GUI::Component* c : container->GetChildren()) {
    if (c->GetFlags() & (CFT_DELETED | CFT_HIDDEN)) continue;
    GUI::Component* candidate = nullptr;
    // A usable tab stop stands for its whole subtree and its children aren't searched. Other
    // components are only passed through, unless they or an ancestor are disabled.
    if ((c->GetFlags() & CFT_TAB_STOP) && c->IsUsable()) {
      candidate = c;
    } else if ((c->GetFlags() & CFT_DISABLED) || c->IsAncestorDisabled()) {
      continue;
    } else {
      // The subtree competes with its single best candidate. If it has none, the call returns from
      // or null, and both are sorted out below.
      candidate = MoveFocusSpatial(c, from, key);
    }
    if (!candidate || candidate == from) continue;
    GUI::tRect r;
    candidate->GetScreenRect(r);
    const GUI::tPoint centre = Centre(r);
    const int32_t dx = centre.x - origin.x;
    const int32_t dy = centre.y - origin.y;
    const float distance = static_cast<float>(dx) * static_cast<float>(dx) +
                           static_cast<float>(dy) * static_cast<float>(dy);
    // Screen y grows downwards, so dy is negated to make up 90 degrees. A candidate 100 to the
    // right and 100 above has dx 100 and dy -100, which gives 45. Negative results of atan2 are
    // then lifted into 0 to 360.
    float angle = static_cast<float>(std::atan2(static_cast<double>(-dy), static_cast<double>(dx)) *
                                     180.0 / 3.1415925);
    while (angle < 0.0f) angle += 360.0f;
    const float t = std::fabs(angle - direction);
    // The second test handles the jump from 360 to 0: for the right arrow, a candidate at 350
    // degrees differs by 350 but is only 10 away. Both limits are inclusive, so an exact diagonal
    // counts for two arrows.
    if ((t <= 45.0f || t >= 315.0f) && distance < bestDistance) {
      best = candidate;
      bestDistance = distance;
    }
  }
  return best ? best : from;
}

// --- update, resize, broadcast --------------------------------------------------------

void GUIComponentDisplayer::Update(float elapsed) {
  // The steps below keep this order: the update walk, then the queued events, and pending
  // deletions last, after both have run.
  m_Elapsed = elapsed;
  UpdateChildTrees(elapsed);
  FlushQueuedEvents();
  DeletePending();
}

void GUIComponentDisplayer::Resize(int32_t width, int32_t height) {
  int32_t w = width;
  int32_t h = height;
  // The GUI covers its virtual area wherever that stands in the target; the rest are bars.
  if (HasVirtualSize()) {
    // With a virtual size of 800 x 600 in a 1920 x 1080 window, the client rectangle spans 800 x
    // 600, while the event below still carries 1920 x 1080.
    w = m_VirtualSize.x;
    h = m_VirtualSize.y;
  }
  m_ClientRect.right = m_ClientRect.left + w;
  m_ClientRect.bottom = m_ClientRect.top + h;
  GUI::ComponentEvent e(CET_SCREEN_RESIZED);
  e.Position = GUI::tPoint{width, height};
  BroadcastEvent(e);
}

void GUIComponentDisplayer::OnWindowMessage(const Zor::tRenderFrameEvent& event) {
  // Messages with a zero width or height are ignored, so the layout keeps its last real size.
  if (event.Type == 1 && event.A != 0 && event.B != 0) Resize(event.A, event.B);
}

namespace {

// Depth first; a component that left its parent meanwhile, and its subtree, are skipped.
void BroadcastTo(GUI::ComponentContainer& parent, const GUI::ComponentEvent& e) {
  const std::vector<GUI::Component*> children = parent.GetChildren();
  for (size_t i = 0; i < children.size(); ++i) {
    GUI::Component* c = children[i];
    if (!IsListed(parent.GetChildren(), c, i)) continue;
    // The handler may remove c or its siblings, so c is looked up again before its children are
    // read; otherwise the recursion could enter a deleted component.
    GUI::ComponentContainer::DeliverEvent(c, e);
    if (!IsListed(parent.GetChildren(), c, i)) continue;
    BroadcastTo(*c, e);
  }
}

}  // namespace

// Only the components below the root get the event; the root itself doesn't.
void GUIComponentDisplayer::BroadcastEvent(const GUI::ComponentEvent& e) { BroadcastTo(*this, e); }

GUI::tPoint& GUIComponentDisplayer::ScreenToVirtual(GUI::tPoint& out, const GUI::tPoint& in) const {
  if (m_VirtualSize.x != 0 && m_TargetSize.x != 0 && m_TargetSize.y != 0) {
    // Rounded down, so that a point in a bar left of or above the picture stays outside it.
    auto back = [](int32_t p, int32_t origin, int32_t virtualSize, int32_t targetSize) {
      // The product is taken in 64 bits, as it may exceed 32. For a virtual width of 800 on a
      // target of 1600, a point one pixel left of the origin gives n = -800 and the result -1;
      // plain division would give 0 and place it on the picture.
      const int64_t n = static_cast<int64_t>(p - origin) * virtualSize;
      return static_cast<int32_t>(n >= 0 ? n / targetSize : -((-n + targetSize - 1) / targetSize));
    };
    // Both coordinates are computed before out is assigned, so out and in may be the same point.
    out = GUI::tPoint{back(in.x, m_TargetOrigin.x, m_VirtualSize.x, m_TargetSize.x),
                      back(in.y, m_TargetOrigin.y, m_VirtualSize.y, m_TargetSize.y)};
  } else {
    out = in;
  }
  return out;
}
