// GUI::Component: construction and teardown, the component's tree operations, its setters,
// edges, visibility, focus, handlers and the default reactions to component events.
#include "gui/Component.h"

#include <algorithm>
#include <locale>
#include <unordered_map>

#include "foundation/Log.h"
#include "framework/CloneFactory.h"
#include "gui/ProbeCounters.h"

namespace GUI {

namespace {

// Not in the GUI root's registry: only the key that names its copies.
const ClassRegistration<Component> kRegistration(nullptr, "Component");

// The mouse and key codes that a disabled component does not handle.
bool IsInputCode(uint32_t type) {
  // Both tests are ranges over the numeric order of the CET_ codes, so a code inserted between two
  // ends becomes an input code, and ProcessEvent then withholds it from a disabled component.
  return (type >= CET_MOUSE_ENTER && type <= CET_NC_RBUTTON_UP) ||
         (type >= CET_KEY_DOWN && type <= CET_CHAR);
}

// Never destroyed, because components die in static destructors too.
std::vector<Component::IDestroyWatcher*>& DestroyWatchers() {
  static auto* watchers = new std::vector<Component::IDestroyWatcher*>();
  return *watchers;
}

// The watchers of single components. Never destroyed, like the list above.
std::unordered_map<const Component*, std::vector<Component::IDestroyWatcher*>>& SingleWatchers() {
  static auto* map = new std::unordered_map<const Component*, std::vector<Component::IDestroyWatcher*>>();
  return *map;
}

// Bumped whenever a watcher leaves the list, so that telling the others needs no search
// while none does.
uint64_t g_WatcherRemovals = 0;

}  // namespace

// Watches one component, keyed by its address. A null argument is ignored and a watcher given
// twice is told once.
void Component::WatchDestruction(const Component* c, IDestroyWatcher* watcher) {
  if (!c || !watcher) return;
  std::vector<IDestroyWatcher*>& list = SingleWatchers()[c];
  if (std::find(list.begin(), list.end(), watcher) == list.end()) list.push_back(watcher);
}

void Component::UnwatchDestruction(const Component* c, IDestroyWatcher* watcher) {
  auto& map = SingleWatchers();
  auto it = map.find(c);
  if (it == map.end()) return;
  it->second.erase(std::remove(it->second.begin(), it->second.end(), watcher), it->second.end());
  // An entry without watchers goes at once, so the destructor must look its own entry up again
  // after each watcher it tells.
  if (it->second.empty()) map.erase(it);
}

void Component::AddDestroyWatcher(IDestroyWatcher* watcher) {
  std::vector<IDestroyWatcher*>& list = DestroyWatchers();
  if (watcher && std::find(list.begin(), list.end(), watcher) == list.end()) list.push_back(watcher);
}

void Component::RemoveDestroyWatcher(IDestroyWatcher* watcher) {
  std::vector<IDestroyWatcher*>& list = DestroyWatchers();
  list.erase(std::remove(list.begin(), list.end(), watcher), list.end());
  // Counts even when the watcher was not in the list; that costs a running destructor some
  // searches but never a missed watcher.
  ++g_WatcherRemovals;
}

Component::Component(int32_t id) : m_ID(id) { InitClientRect(); }

Component::Component(int32_t x, int32_t y, int32_t width, int32_t height, int32_t id)
    : m_X(x), m_Y(y), m_Width(width), m_Height(height), m_ID(id) {
  InitClientRect();
}

Component::Component(const std::string& caption) : m_Caption(caption) { InitClientRect(); }

// The copy starts without parent or children: the base copy takes only the client rectangle and
// the input switch from the container's state. The rectangle is therefore not recalculated here.
Component::Component(const Component& other)
    : ComponentContainer(other),
      ICloneAble(other),
      EventListener<ComponentEvent>(other),
      m_Edge(other.m_Edge),
      m_Style(other.m_Style),
      m_X(other.m_X),
      m_Y(other.m_Y),
      m_Anchor(other.m_Anchor),
      m_Width(other.m_Width),
      m_Height(other.m_Height),
      m_Flags(other.m_Flags),
      m_Caption(other.m_Caption),
      m_ID(other.m_ID),
      m_HottipID(other.m_HottipID),
      m_TextAlignment(other.m_TextAlignment),
      m_Handlers(other.m_Handlers),
      m_Font(other.m_Font) {
  std::copy(std::begin(other.m_Colours), std::end(other.m_Colours), std::begin(m_Colours));
  std::copy(std::begin(other.m_ColourSet), std::end(other.m_ColourSet), std::begin(m_ColourSet));
  // Enters the copy in the owner's m_Owned, so that the owner's destructor resets the link. A
  // plain copy of the pointer would outlive the owner.
  SetOwner(other.m_Owner);
  // The base constructor has listed this object among the plain containers; taking it out keeps
  // the walk in ForgetEverywhere down to containers that are not components.
  MarkAsComponent();
  ++ProbeCounters::LiveComponents;
}

void Component::InitClientRect() {
  ++ProbeCounters::LiveComponents;
  MarkAsComponent();
  m_Name = "Component";
  // During construction the edge rule is this class's, whatever class is being built.
  Component::RecalcClientRect();
}

// The order matters: watchers hear first, while parent, children and owner are still in place;
// then references from outside are cleared, the children go, and the owner and parent links are
// cut last.
Component::~Component() {
  --ProbeCounters::LiveComponents;
  // A watcher may leave the list while it is told.
  const std::vector<IDestroyWatcher*> watchers = DestroyWatchers();
  // The walk runs over a copy, so a watcher added meanwhile does not hear of this component. Once
  // the counter differs from this value, each remaining watcher is searched in the live list, and
  // one that has left is not called.
  const uint64_t removals = g_WatcherRemovals;
  for (IDestroyWatcher* watcher : watchers) {
    const std::vector<IDestroyWatcher*>& live = DestroyWatchers();
    if (removals == g_WatcherRemovals || std::find(live.begin(), live.end(), watcher) != live.end())
      watcher->OnComponentDestroyed(this);
  }
  auto& single = SingleWatchers();
  auto mine = single.find(this);
  if (mine != single.end()) {
    const std::vector<IDestroyWatcher*> told = mine->second;
    for (IDestroyWatcher* watcher : told) {
      // Looked up anew each time: a watcher may end its watch, which can erase the entry, or watch
      // another component, which can rehash the map and invalidate the iterator.
      auto live = single.find(this);
      if (live == single.end()) break;
      if (std::find(live->second.begin(), live->second.end(), watcher) == live->second.end()) continue;
      watcher->OnComponentDestroyed(this);
    }
    // Without this, a later component allocated at the same address would inherit these watchers.
    single.erase(this);
  }
  // Nothing above may keep pointing into this subtree, and nothing may call back into it.
  ForgetSubtree(this, false);
  // ForgetSubtree only climbs this component's own parents; a plain container may refer to it from
  // outside that chain.
  ForgetEverywhere(this);
  // Nulls the entries on the busy stack, so that a later DeletePendingImpl does not follow the
  // parent links of a destroyed component.
  ForgetBusy(this);
  // The children go while this component is still whole and still hangs in its tree.
  DestroyChildren();
  // Closing handlers of the children may have pointed the tree at this component again.
  ForgetSubtree(this, false);
  ForgetEverywhere(this);
  // Owned components are not destroyed with their owner, they only lose the link.
  // SetOwner(nullptr) is not used on them because it would erase from m_Owned during this loop.
  for (Component* owned : m_Owned)
    if (owned->m_Owner == this) owned->m_Owner = nullptr;
  m_Owned.clear();
  SetOwner(nullptr);
  // A component destroyed directly, not through DeletePending, leaves its parent's lists.
  if (m_Parent) {
    auto& siblings = m_Parent->m_Children;
    // DeletePendingImpl and DestroyChildren take a child out of the list and clear m_Listed before
    // they delete it, so the search is needed only for a direct delete.
    if (m_Listed) {
      NoteTreeEdit();
      siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    m_Listed = false;
    // A component deleted directly while it was already pending would otherwise be destroyed a
    // second time by the parent's next pass.
    auto& pending = m_Parent->m_PendingDeletions;
    pending.erase(std::remove(pending.begin(), pending.end(), this), pending.end());
    if (m_Parent->m_HoverChild == this) m_Parent->m_HoverChild = nullptr;
  }
  m_Parent = nullptr;
  m_ParentComponent = nullptr;
}

ICloneAble* Component::Clone() const { return kRegistration.Clone(*this); }

// Keeps both ends in step: m_Owner here and the m_Owned set of the owner. Null means no owner.
void Component::SetOwner(Component* owner) {
  if (m_Owner == owner) return;
  if (m_Owner) m_Owner->m_Owned.erase(this);
  m_Owner = owner;
  if (owner) owner->m_Owned.insert(this);
}

// --- tree operations ------------------------------------------------------------------

bool Component::Add(Component* c) {
  if (!c || IsChild(c)) return false;
  if (c == this) {
    DebugError("Tried to add component to itself!");
    return false;
  }
  // The result is the child's answer to CET_ADDED_TO_PARENT, not success: a plain Component that
  // was added normally answers false. Whether it was taken shows in m_Parent. The added handlers
  // run inside this call, before m_ParentComponent is set below.
  const bool result = ComponentContainer::Add(c);
  // Refused, or taken elsewhere by its own added handler.
  if (c->m_Parent != this) return result;
  c->m_ParentComponent = this;
  // Only a component without an owner gets this one, so a component moved to another parent keeps
  // its first owner.
  if (!c->m_Owner) c->SetOwner(this);
  return result;
}

// Gives the child back to the caller alive, with its owner unchanged. Unlike the container's
// version it sends no CET_REMOVED_FROM_PARENT. The second IsChild test is for focus and capture
// handlers that moved the child themselves.
void Component::Remove(Component* c) {
  if (!IsChild(c)) return;
  ForgetSubtree(c, true);
  if (!IsChild(c)) return;
  DetachChild(c);
}

void Component::RemoveAll() {
  // Through the deferred path, so that a child already pending is not destroyed twice and
  // every child raises OET_CLOSING.
  std::vector<Component*> children = m_Children;
  for (Component* c : children)
    if (IsChild(c)) Delete(c);
  // Unlike the container's RemoveAll, which detaches the children alive, this destroys them. A
  // child whose event is still running stays pending until a later pass.
  DeletePending();
}

Component* Component::FindChildByID(int32_t id) { return FindComponentByID(id); }

// --- output events --------------------------------------------------------------------

bool Component::RaiseEvent(uint32_t type, intptr_t p1, intptr_t p2, intptr_t p3, intptr_t p4) {
  return RaiseEventFor(this, m_ID, type, p1, p2, p3, p4);
}

void Component::RaiseGlobalEvent(uint32_t type, intptr_t p1, intptr_t p2, intptr_t p3,
                                 intptr_t p4) {
  // RaiseEvent has no such test. The global form also reaches the listeners of the root, and they
  // hear the event before this component's own handlers do.
  if (m_Flags & CFT_DELETED) return;
  RaiseGlobalEventFor(this, m_ID, type, p1, p2, p3, p4);
}

// Handlers of one code run in the order they were added; an equal handler added again is dropped
// and keeps its first place.
void Component::AddEventHandler(uint32_t type, const Handler& handler) {
  std::vector<Handler>& list = m_Handlers[type];
  if (std::find(list.begin(), list.end(), handler) == list.end()) list.push_back(handler);
}

void Component::RemoveEventHandler(uint32_t type, const Handler& handler) {
  auto list = m_Handlers.find(type);
  if (list == m_Handlers.end()) return;
  list->second.erase(std::remove(list->second.begin(), list->second.end(), handler),
                     list->second.end());
}

// Works on the OET_CLOSING list only; the same handler added for another code stays and needs the
// form with a type.
void Component::RemoveEventHandler(const Handler& handler) {
  auto list = m_Handlers.find(OET_CLOSING);
  if (list == m_Handlers.end()) return;
  list->second.erase(std::remove(list->second.begin(), list->second.end(), handler),
                     list->second.end());
}

// --- properties -----------------------------------------------------------------------

std::string Component::GetCaption() { return m_Caption; }

uint32_t Component::ModifyStyle(uint32_t add, uint32_t remove) {
  // A bit in both masks ends up set. With style 5, add 2 and remove 3: 5 without 3 leaves 4, and
  // adding 2 gives 6. ModifyFlags and ModifyEdge follow the same rule.
  m_Style = add | (m_Style & ~remove);
  DeliverEvent(this, ComponentEvent(CET_STYLE_CHANGED, ToParam(this)));
  SetSize(m_Width, m_Height);
  return m_Style;
}

uint32_t Component::ModifyFlags(uint32_t add, uint32_t remove) {
  m_Flags = add | (m_Flags & ~remove);
  DeliverEvent(this, ComponentEvent(CET_FLAGS_CHANGED, ToParam(this)));
  // Read after the event, so the returned value includes what a reaction to CET_FLAGS_CHANGED
  // changed.
  return m_Flags;
}

uint32_t Component::ModifyEdge(uint32_t add, uint32_t remove) {
  m_Edge = add | (m_Edge & ~remove);
  DeliverEvent(this, ComponentEvent(CET_EDGE_CHANGED, ToParam(this)));
  // The size stays the same; the call is there because CET_SET_SIZE recalculates the client
  // rectangle, which would otherwise keep the old border. A deleted component refuses the event,
  // so its rectangle stays as it was.
  SetSize(m_Width, m_Height);
  return m_Edge;
}

void Component::SetTextAlignment(uint32_t alignment) { m_TextAlignment = alignment; }

void Component::SetFont(XFont* font) { m_Font = font; }

// EDGE_THIN wins over sunken and raised, and no edge bit at all still gives 1. The side passed in
// is ignored here. GetEdgeHeight follows the same rule.
int32_t Component::GetEdgeWidth(int32_t) {
  if (m_Edge & EDGE_THIN) return 1;
  if (m_Edge & (EDGE_SUNKEN | EDGE_RAISED)) return 2;
  return 1;
}

int32_t Component::GetEdgeHeight(int32_t) {
  if (m_Edge & EDGE_THIN) return 1;
  if (m_Edge & (EDGE_SUNKEN | EDGE_RAISED)) return 2;
  return 1;
}

// The rectangle is relative to the component's own corner. A sunken edge without EDGE_THIN on a
// 100 by 50 component gives left 2, top 2, right 98, bottom 48, so a client area of 96 by 46.
void Component::RecalcClientRect() {
  m_ClientRect = tRect{GetEdgeWidth(3), GetEdgeHeight(1), m_Width - GetEdgeWidth(4),
                       m_Height - GetEdgeHeight(6)};
}

// Converts between client size and full size, and must use the same edges as RecalcClientRect:
// with borders of 2, growing 96 by 46 gives 100 by 50.
void Component::AdjustRect(tPoint& size, bool grow) {
  const int32_t horizontal = GetEdgeWidth(4) + GetEdgeWidth(3);
  const int32_t vertical = GetEdgeHeight(6) + GetEdgeHeight(1);
  if (grow) {
    size.x += horizontal;
    size.y += vertical;
  } else {
    size.x -= horizontal;
    size.y -= vertical;
  }
}

void Component::Update(float) {}

// Takes a point relative to the client corner, while IsInside takes one relative to the
// component's corner. RouteToChild sends the non-client codes when this fails. A component smaller
// than its borders has no point inside.
bool Component::IsInsideClient(tPoint p) {
  return p.x >= 0 && p.x < m_ClientRect.right - m_ClientRect.left && p.y >= 0 &&
         p.y < m_ClientRect.bottom - m_ClientRect.top;
}

bool Component::IsMouseInside() { return (m_Flags & CFT_MOUSE_INSIDE) != 0; }

bool Component::IsInside(tPoint p) { return p.x >= 0 && p.x < m_Width && p.y >= 0 && p.y < m_Height; }

// Goes through ProcessEvent rather than writing the fields, so a deleted component keeps its size.
// The numbers are not checked here; a negative size would be stored.
void Component::SetSize(int32_t width, int32_t height) {
  ComponentEvent e(CET_SET_SIZE);
  e.Position = tPoint{width, height};
  DeliverEvent(this, e);
}

bool Component::SetCaption(const std::string& caption) {
  ComponentEvent e(CET_SET_CAPTION);
  // Points at the caller's string, which is valid only during the delivery; the default reaction
  // copies the text.
  e.Param = ToParam(&caption);
  return DeliverEvent(this, e);
}

bool Component::SetCaption(const char* caption) { return SetCaption(std::string(caption ? caption : "")); }

void Component::SetPosition(int32_t x, int32_t y) {
  ComponentEvent e(CET_SET_POSITION);
  e.Position = tPoint{x, y};
  DeliverEvent(this, e);
}

void Component::Enable(bool enable) {
  ComponentEvent e(CET_ENABLE);
  e.Param = enable ? 1 : 0;
  DeliverEvent(this, e);
}

uint32_t Component::GetColour(int index) const {
  return index >= 0 && index < kColourCount ? m_Colours[index] : 0;
}

void Component::SetColour(int index, uint32_t argb, bool fromXML) {
  if (index < 0 || index >= kColourCount) return;
  m_Colours[index] = argb;
  // This mark is what IsColourSet reports. A call without fromXML changes the colour and leaves
  // the mark as it is.
  if (fromXML) m_ColourSet[index] = true;
}

bool Component::IsColourSet(int index) const {
  return index >= 0 && index < kColourCount && m_ColourSet[index];
}

// Each ancestor adds its position and its border. A component at 10, 20 of size 30 by 40, in a
// parent at 100, 100 with borders of 2, gives 112, 122, 142, 162.
void Component::GetScreenRect(tRect& r) {
  r = tRect{m_X, m_Y, m_X + m_Width, m_Y + m_Height};
  for (Component* k = m_ParentComponent; k; k = k->m_ParentComponent) {
    const int32_t dx = k->m_ClientRect.left + k->m_X;
    const int32_t dy = k->m_ClientRect.top + k->m_Y;
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
  }
}

bool Component::IsTextEqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  // The classic locale keeps the result independent of the user's settings. The comparison goes
  // byte by byte and folds only ASCII letters, so other characters must match exactly.
  const std::locale& classic = std::locale::classic();
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(a[i], classic) != std::toupper(b[i], classic)) return false;
  return true;
}

// --- visibility, usability, relations -------------------------------------------------

void Component::Hide() {
  // Set before the search, because NextTabStop passes over hidden components and so cannot choose
  // this one or anything inside it. If the parent has no usable tab stop, the search answers the
  // focused component itself and the focus stays.
  m_Flags |= CFT_HIDDEN;
  Component* focus = GetRoot()->m_Focus;
  if (focus && focus->IsRelated(this) && m_Parent) {
    if (Component* next = m_Parent->NextTabStop(focus, false)) next->Focus();
  }
}

// Says nothing about visibility: a hidden component can be usable, so NextTabStop tests CFT_HIDDEN
// separately.
bool Component::IsUsable() const {
  return !(m_Flags & (CFT_DELETED | CFT_DISABLED)) && !IsAncestorDisabled();
}

bool Component::IsAncestorDisabled() const {
  for (const Component* k = m_ParentComponent; k; k = k->m_ParentComponent)
    if (k->m_Flags & (CFT_DISABLED | CFT_DELETED)) return true;
  return false;
}

bool Component::IsHidden() const {
  for (const Component* k = this; k; k = k->m_ParentComponent)
    if (k->m_Flags & (CFT_HIDDEN | CFT_DELETED)) return true;
  return false;
}

// Works as a lock: the second caller gets false until EndMove. While the flag is set,
// DefaultReaction ignores mouse moves, the wheel and the buttons.
bool Component::BeginMove() {
  if (m_Flags & CFT_MOVING) return false;
  m_Flags |= CFT_MOVING;
  return true;
}

void Component::EndMove() { m_Flags &= ~CFT_MOVING; }

// Asks whether other stands above this component, as itself, a parent or an owner along the chain.
// It has a direction: a popup owned by a field is related to the field, but not the field to the
// popup, so IsBlockedByModal asks both ways.
bool Component::IsRelated(Component* other) {
  if (!other) return false;
  if (other == this) return true;
  for (Component* k = m_ParentComponent; k; k = k->m_ParentComponent)
    if (k == other) return true;
  // Owners are never reset when a node moves, so the chain can close into a loop; a
  // component met twice ends the walk.
  std::vector<Component*> seen;
  Component* a = this;
  // other is not null here, so a missing owner does not end the loop as a match; it makes a null
  // below and the answer is false.
  while (a->m_Owner != other) {
    if (a->m_ParentComponent && a->m_ParentComponent->m_Owner == other) return true;
    seen.push_back(a);
    a = a->m_Owner;
    if (!a || std::find(seen.begin(), seen.end(), a) != seen.end()) return false;
  }
  return true;
}

void Component::Focus() {
  // SetFocus does not test usability itself, so this is where a disabled or deleted component is
  // refused. A component without a parent cannot take the focus this way.
  if (!m_Parent || (m_Flags & (CFT_DELETED | CFT_DISABLED)) || IsAncestorDisabled()) return;
  GetRoot()->SetFocus(this);
}

// --- event processing -----------------------------------------------------------------

bool Component::ProcessEvent(const ComponentEvent& e) {
  if (m_Flags & CFT_DELETED) return false;
  // While this entry is on the stack, DeletePending leaves the component and its ancestors
  // pending, so handlers may delete it and the code below can still use its members.
  Busy busy(this);
  // Stops before the container's routing, so the children of a disabled component get no mouse
  // events through it either.
  if (((m_Flags & CFT_DISABLED) || IsAncestorDisabled()) && IsInputCode(e.Type)) return false;
  switch (e.Type) {
    case CET_ADDED_TO_PARENT: RaiseEvent(OET_ADDED); break;
    case CET_REMOVED_FROM_PARENT: RaiseEvent(OET_REMOVED); break;
    case CET_CLOSE_REQUEST:
      if (m_Parent) {
        RaiseGlobalEvent(OET_CLOSE_REQUESTED, e.Param);
        // Tested again because a handler of the request may have removed this component. Delete
        // only marks it, as it is busy; the destruction comes in a later pass.
        if (m_Parent) m_Parent->Delete(this);
      }
      break;
    default: break;
  }
  // True means the event is used up, by a child, by the root's drag, move or capture handling, or
  // because input is switched off. DefaultReaction sees only what is left.
  if (ComponentContainer::ProcessEvent(e)) return true;
  return DefaultReaction(e);
}

bool Component::DefaultReaction(const ComponentEvent& e) {
  const bool moving = (m_Flags & CFT_MOVING) != 0;
  const intptr_t x = e.Position.x;
  const intptr_t y = e.Position.y;
  const intptr_t buttons = e.Flags;
  switch (e.Type) {
    case CET_MOUSE_ENTER: RaiseGlobalEvent(OET_MOUSE_ENTER); return false;
    case CET_MOUSE_LEAVE: RaiseGlobalEvent(OET_MOUSE_LEAVE); return false;
    case CET_MOUSE_MOVE:
      if (moving) return false;
      if (!(m_Flags & CFT_MOUSE_INSIDE) && IsInside(e.Position)) {
        // Set before the delivery, so a further move during the enter event does not raise it
        // again.
        m_Flags |= CFT_MOUSE_INSIDE;
        ComponentEvent enter(CET_MOUSE_ENTER);
        enter.Flags = e.Flags;
        enter.Position = e.Position;
        DeliverEvent(this, enter);
      }
      RaiseGlobalEvent(OET_MOUSE_MOVE, x, y, buttons, e.Param);
      return TryStartDrag(e);
    case CET_MOUSE_WHEEL:
      if (!moving) RaiseGlobalEvent(OET_MOUSE_WHEEL, x, y, buttons, e.Param);
      return false;
    case CET_LBUTTON_DOWN:
      if (moving) return false;
      RaiseGlobalEvent(OET_LBUTTON_DOWN, x, y, buttons, e.Param);
      // With a direct child under the mouse the focus is left to that child. Children with
      // CFT_NO_HIT_TEST count here too.
      if (ComponentAt(e.Position, false, false)) return false;
      if (!(m_Flags & CFT_NO_FOCUS_ON_CLICK)) Focus();
      return true;
    case CET_LBUTTON_UP:
      if (!moving) RaiseGlobalEvent(OET_LBUTTON_UP, x, y, buttons, e.Param);
      return false;
    case CET_NC_MOUSE_MOVE:
      if (moving) return false;
      if (!(m_Flags & CFT_MOUSE_INSIDE)) {
        m_Flags |= CFT_MOUSE_INSIDE;
        ComponentEvent enter(CET_MOUSE_ENTER);
        enter.Flags = e.Flags;
        enter.Position = e.Position;
        DeliverEvent(this, enter);
      }
      if ((e.Flags & 3) && !(m_Flags & CFT_NO_FOCUS_ON_CLICK)) Focus();
      // BeginMove stands last, so the moving flag is set only when the other conditions hold.
      if ((e.Flags & 1) && (m_Flags & CFT_MOVABLE) && BeginMove()) {
        tPoint screen = e.Position;
        ClientToScreen(screen, this);
        // The reference point for RouteRootEvent, which moves the component by the mouse's
        // distance from it: at x 50 with anchor 60, a mouse at 75 gives 50 - 60 + 75 = 65, and the
        // anchor becomes 75.
        m_Anchor = screen;
        GetRoot()->m_Moving = this;
        return true;
      }
      return false;
    case CET_RBUTTON_DOWN:
      if (moving) return false;
      RaiseGlobalEvent(OET_RBUTTON_DOWN, x, y, buttons, e.Param);
      if (!ComponentAt(e.Position, false, false) && !(m_Flags & CFT_NO_FOCUS_ON_CLICK)) Focus();
      return false;
    case CET_RBUTTON_UP:
      if (!moving) RaiseGlobalEvent(OET_RBUTTON_UP, x, y, buttons, e.Param);
      return false;
    case CET_KEY_DOWN: RaiseGlobalEvent(OET_KEY_DOWN, e.Key); return false;
    case CET_KEY_UP: RaiseGlobalEvent(OET_KEY_UP, e.Key); return false;
    case CET_CHAR: RaiseGlobalEvent(OET_CHAR, e.Key); return false;
    case CET_FOCUS_LOST: RaiseEventFor(this, m_ID, OET_FOCUS_LOST); return false;
    case CET_SET_SIZE:
      m_Width = e.Position.x;
      m_Height = e.Position.y;
      RecalcClientRect();
      return true;
    case CET_SET_POSITION:
      m_X = e.Position.x;
      m_Y = e.Position.y;
      RaiseEvent(OET_MOVED, m_X, m_Y);
      return true;
    case CET_CLOSE: {
      ComponentContainer* root = GetRoot();
      // Released before OET_CLOSING, so that a closing handler can make another component modal
      // without losing it here.
      if (root->m_Modal == this) root->SetModal(nullptr);
      RaiseGlobalEvent(OET_CLOSING);
      return false;
    }
    case CET_ENABLE:
      if (e.Param)
        m_Flags &= ~CFT_DISABLED;
      else
        m_Flags |= CFT_DISABLED;
      return false;
    case CET_SET_CLIENT_SIZE: {
      // The event carries the wanted client size; the border is added to get the full size.
      tPoint size = e.Position;
      AdjustRect(size, true);
      m_Width = size.x;
      m_Height = size.y;
      RecalcClientRect();
      return true;
    }
    case CET_SET_CAPTION: {
      const std::string* text = FromParam<const std::string>(e.Param);
      m_Caption = text ? *text : std::string();
      return true;
    }
    default: return false;
  }
}

// False means that no drag was due; true uses up the mouse move, even when nobody supplied an
// image and no drag began.
bool Component::TryStartDrag(const ComponentEvent& e) {
  if (!(e.Flags & 1) || !(m_Flags & CFT_DRAG_SOURCE)) return false;
  if (GetRoot()->m_DragImage) return false;
  tDragInfo info;
  ComponentEvent query(CET_DRAG_QUERY, ToParam(this));
  query.Param = ToParam(&info);
  const bool answered = DeliverEvent(this, query);
  if (!answered || !info.Image) {
    // The component is asked first, then the handlers. For them Point carries the mouse position
    // in; it is zeroed afterwards, so an image from a handler is placed exactly at the mouse.
    info.Point = e.Position;
    RaiseGlobalEvent(OET_DRAG_QUERY, ToParam(&info));
    info.Point = tPoint{};
    if (!info.Image) return true;
  }
  Component* image = info.Image;
  image->BeginMove();
  // Lets the hit test at the drop find the component beneath the image instead of the image, which
  // sits under the mouse.
  image->m_Flags |= CFT_NO_HIT_TEST;
  info.Source = this;
  ComponentContainer* root = GetRoot();
  root->m_DragImage = image;
  // Add refuses an image that already has a parent, but the drag still goes on if that parent is
  // in this tree; only the root test below decides.
  root->Add(image);
  // An image that could not join the root's tree (it belongs to another) would be out of
  // reach of the references cleared when it dies: no drag then.
  if (image->GetRoot() != root) {
    if (root->m_DragImage == image) root->m_DragImage = nullptr;
    image->EndMove();
    return true;
  }
  // From here on ForgetSubtree cancels the drag when this component leaves the tree or dies.
  root->m_DragSource = this;
  tPoint screen = e.Position;
  ClientToScreen(screen, this);
  m_Anchor = info.Point;
  image->SetPosition(m_Anchor.x + screen.x, m_Anchor.y + screen.y);
  RaiseGlobalEvent(OET_DRAG_STARTED, ToParam(&info));
  return true;
}

}  // namespace GUI
