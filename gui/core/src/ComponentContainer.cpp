// The component tree: adding, removing and deferred deletion, the tree-wide references,
// focus, capture and modal state, searches, hit tests, coordinates and output events.
#include "gui/ComponentContainer.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "foundation/Log.h"
#include "gui/Component.h"
#include "gui/ProbeCounters.h"
#include "ComponentIdIndex.h"

namespace GUI {

uint64_t ComponentContainer::s_TreeEdits = 0;

namespace {

// Components whose event or handler is running, innermost last; the entry of a component
// destroyed meanwhile is nulled. Never destroyed, because components die in static
// destructors too.
std::vector<Component*>& BusyStack() {
  static auto* stack = new std::vector<Component*>();
  return *stack;
}

// The containers that are not components (the GUI root, roots made by tests): the only
// ones whose tree-wide references may name a component outside their own tree. Never
// destroyed, because containers die in static destructors too.
std::vector<ComponentContainer*>& PlainContainers() {
  static auto* list = new std::vector<ComponentContainer*>();
  return *list;
}

template <class T>
bool ListHas(const std::vector<T*>& list, const T* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

template <class T>
void ListErase(std::vector<T*>& list, const T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

uint32_t NonClientCode(uint32_t type) {
  switch (type) {
    case CET_MOUSE_MOVE: return CET_NC_MOUSE_MOVE;
    case CET_LBUTTON_DOWN: return CET_NC_LBUTTON_DOWN;
    case CET_LBUTTON_UP: return CET_NC_LBUTTON_UP;
    case CET_RBUTTON_DOWN: return CET_NC_RBUTTON_DOWN;
    case CET_RBUTTON_UP: return CET_NC_RBUTTON_UP;
    default: return type;
  }
}

}  // namespace

ComponentContainer::Busy::Busy(Component* component) : m_Index(BusyStack().size()) {
  BusyStack().push_back(component);
}

ComponentContainer::Busy::~Busy() { BusyStack().resize(m_Index); }

void ComponentContainer::ForgetBusy(const Component* c) {
  for (Component*& b : BusyStack())
    if (b == c) b = nullptr;
}

ComponentContainer::ComponentContainer() { PlainContainers().push_back(this); }

ComponentContainer::ComponentContainer(const ComponentContainer& other)
    : EventProducer<OutputEvent>(other),
      EventListener<OutputEvent>(other),
      m_ClientRect(other.m_ClientRect),
      m_InputDisabled(other.m_InputDisabled) {
  PlainContainers().push_back(this);
}

ComponentContainer::~ComponentContainer() {
  DestroyChildren();
  ListErase(PlainContainers(), this);
}

void ComponentContainer::MarkAsComponent() { ListErase(PlainContainers(), this); }

void ComponentContainer::ForgetEverywhere(Component* c) {
  for (ComponentContainer* k : PlainContainers()) {
    if (IsWithin(k->m_HoverChild, c)) k->m_HoverChild = nullptr;
    if (IsWithin(k->m_Modal, c)) k->m_Modal = nullptr;
    if (IsWithin(k->m_Focus, c)) k->m_Focus = nullptr;
    if (IsWithin(k->m_Capture, c)) k->m_Capture = nullptr;
    if (IsWithin(k->m_Moving, c)) k->m_Moving = nullptr;
    if (IsWithin(k->m_DragImage, c) || IsWithin(k->m_DragSource, c)) {
      k->m_DragImage = nullptr;
      k->m_DragSource = nullptr;
    }
  }
}

// --- tree structure -------------------------------------------------------------------

bool ComponentContainer::IsChild(const Component* c) const {
  return c && c->m_Parent == this && c->m_Listed;
}

void ComponentContainer::MarkPendingBelow() {
  for (ComponentContainer* k = this; k; k = k->m_Parent) k->m_PendingBelow = true;
}

bool ComponentContainer::IsWithin(const Component* x, const Component* c) {
  if (!x || !c) return false;
  const ComponentContainer* target = c;
  for (const ComponentContainer* k = x; k; k = k->m_Parent)
    if (k == target) return true;
  return false;
}

void ComponentContainer::DetachChild(Component* c) {
  // The handlers of the focus and capture changes may have pointed the tree at c again;
  // once detached, c could no longer reach the root to clear that when it dies.
  ForgetSubtree(c, false);
  NoteTreeEdit();
  ListErase(m_Children, c);
  c->m_Listed = false;
  ListErase(m_PendingDeletions, c);
  if (m_HoverChild == c) m_HoverChild = nullptr;
  c->m_ParentComponent = nullptr;
  c->m_Parent = nullptr;
}

bool ComponentContainer::Add(Component* c) {
  if (!c) return false;
  if (c->m_Parent) {
    DebugError("Component already has parent!");
    return false;
  }
  // Adding an ancestor would close the parent chain into a loop.
  for (const ComponentContainer* k = this; k; k = k->m_Parent) {
    if (k == c) {
      DebugError("Tried to add component to itself!");
      return false;
    }
  }
  DeletePending();
  // The new child's own index would go stale unnoticed: appends to it now count as edits.
  c->m_IdIndex.reset();
  if (m_Parent) NoteTreeEdit();
  c->m_Parent = this;
  m_Children.push_back(c);
  c->m_Listed = true;
  // A subtree that still holds pending deletions brings them along.
  if (c->m_PendingBelow) MarkPendingBelow();
  return DeliverEvent(c, ComponentEvent(CET_ADDED_TO_PARENT));
}

void ComponentContainer::Remove(Component* c) {
  if (!IsChild(c)) return;
  ForgetSubtree(c, true);
  // A handler of the focus or capture change may have taken it elsewhere.
  if (!IsChild(c)) return;
  DetachChild(c);
  DeliverEvent(c, ComponentEvent(CET_REMOVED_FROM_PARENT));
}

void ComponentContainer::RemoveAll() {
  std::vector<Component*> children = m_Children;
  for (Component* c : children)
    if (IsChild(c)) ForgetSubtree(c, true);
  // The parent links go too, so that the children can be added again.
  children = m_Children;
  for (Component* c : children) DetachChild(c);
}

void ComponentContainer::Delete(Component* c) {
  if (!c || (c->m_Flags & CFT_DELETED) || c->m_Closing || !IsChild(c)) return;
  // A handler that deletes the component again while it closes changes nothing.
  c->m_Closing = true;
  c->RaiseEvent(OET_CLOSING);
  if (!(c->m_Flags & CFT_DELETED) && IsChild(c)) ForgetSubtree(c, true);
  c->m_Closing = false;
  if ((c->m_Flags & CFT_DELETED) || !IsChild(c)) return;
  c->RemoveAllListeners();
  m_PendingDeletions.push_back(c);
  c->m_Flags |= CFT_DELETED;
  MarkPendingBelow();
}

void ComponentContainer::DeleteAll(bool onlyHiddenOrDeleted) {
  std::vector<Component*> children = m_Children;
  for (Component* c : children) {
    if (!IsChild(c)) continue;
    if (!onlyHiddenOrDeleted || (c->m_Flags & (CFT_HIDDEN | CFT_DELETED))) Delete(c);
  }
  DeletePending();
}

void ComponentContainer::DeletePending() { DeletePendingImpl(false); }

void ComponentContainer::DeletePendingImpl(bool force) {
  // Every Add runs this: a subtree without pending deletions costs nothing.
  if (!force && !m_PendingBelow) return;
  // Deepest first, into the children that have something pending below them. A child's
  // pass may change this list, so each is looked up in it before (not read: it may be gone).
  std::vector<Component*> marked;
  for (Component* c : m_Children)
    if (c->m_PendingBelow) marked.push_back(c);
  for (Component* c : marked)
    if (ListHas(m_Children, c) && IsChild(c)) c->DeletePendingImpl(false);

  // Destroying one component can delete others here (closing handlers), so the list is
  // taken whole and the walk repeats until nothing new is pending.
  std::vector<Component*> kept;
  while (!m_PendingDeletions.empty()) {
    std::vector<Component*> batch;
    batch.swap(m_PendingDeletions);
    std::vector<Component*> going;
    going.reserve(batch.size());
    for (Component* c : batch) {
      bool busy = false;
      if (!force) {
        for (Component* b : BusyStack())
          if (IsWithin(b, c)) busy = true;
      }
      if (busy) {
        kept.push_back(c);
        continue;
      }
      going.push_back(c);
    }
    // Out of Children in one pass (a search per entry made deleting many children
    // quadratic), then destroyed in order.
    if (!going.empty()) NoteTreeEdit();
    for (Component* c : going) c->m_Listed = false;
    m_Children.erase(std::remove_if(m_Children.begin(), m_Children.end(),
                                    [](const Component* c) { return !c->m_Listed; }),
                     m_Children.end());
    for (Component* c : going) delete c;
  }
  m_PendingDeletions = kept;
  bool below = !m_PendingDeletions.empty();
  for (const Component* c : m_Children)
    if (c->m_PendingBelow) below = true;
  m_PendingBelow = below;
}

void ComponentContainer::DestroyChildren() {
  std::vector<Component*> children = m_Children;
  for (Component* c : children)
    if (IsChild(c)) Delete(c);
  DeletePendingImpl(true);
  // Children that closing handlers added meanwhile go without events.
  while (!m_Children.empty()) {
    Component* c = m_Children.back();
    NoteTreeEdit();
    m_Children.pop_back();
    c->m_Listed = false;
    ListErase(m_PendingDeletions, c);
    delete c;
  }
  m_PendingDeletions.clear();
}

void ComponentContainer::ForgetSubtree(Component* c, bool notify) {
  if (!c) return;
  for (ComponentContainer* k = c->m_Parent; k; k = k->m_Parent) {
    // Only the root's fields are read, so only there do the changes raise events; the
    // root is the last container of the walk.
    const bool events = notify && !k->m_Parent;
    if (IsWithin(k->m_HoverChild, c)) k->m_HoverChild = nullptr;
    if (IsWithin(k->m_Modal, c)) {
      if (events)
        k->SetModal(nullptr);
      else
        k->m_Modal = nullptr;
    }
    if (IsWithin(k->m_Focus, c)) {
      if (events)
        k->SetFocus(nullptr);
      else
        k->m_Focus = nullptr;
    }
    if (IsWithin(k->m_Moving, c)) {
      k->m_Moving->m_Flags &= ~CFT_MOVING;
      k->m_Moving = nullptr;
    }
    Component* image = k->m_DragImage;
    Component* source = k->m_DragSource;
    if (IsWithin(image, c)) {
      image->m_Flags &= ~CFT_MOVING;
      k->m_DragImage = nullptr;
      k->m_DragSource = nullptr;
    } else if (IsWithin(source, c)) {
      // The drag loses its source: it is cancelled and its image goes.
      k->m_DragSource = nullptr;
      if (image) {
        k->m_DragImage = nullptr;
        image->m_Flags &= ~CFT_MOVING;
        if (events) {
          tDragInfo info;
          info.Source = source;
          info.Image = image;
          image->RaiseGlobalEvent(OET_DRAG_CANCELLED, ToParam(&info));
        }
        if (k->IsChild(image)) k->Delete(image);
      }
    }
    if (IsWithin(k->m_Capture, c)) {
      if (events)
        k->ReleaseCapture();
      else
        k->m_Capture = nullptr;
    }
  }
}

void ComponentContainer::ToggleChildVisibility() {
  std::vector<Component*> children = m_Children;
  for (Component* c : children) {
    if (!IsChild(c)) continue;
    if (c->m_Flags & (CFT_HIDDEN | CFT_DELETED)) {
      c->m_Flags &= ~CFT_HIDDEN;
      continue;
    }
    c->m_Flags |= CFT_HIDDEN;
    ComponentContainer* root = GetRoot();
    Component* focus = root->m_Focus;
    if (focus && focus->IsRelated(c) && c->m_Parent) {
      Component* next = c->m_Parent->NextTabStop(focus, false);
      if (next && next->IsUsable() && next->m_Parent) root->SetFocus(next);
    }
  }
}

bool ComponentContainer::EnableInput(bool enable) {
  m_InputDisabled = !enable;
  return m_InputDisabled;
}

ComponentContainer* ComponentContainer::GetRoot() {
  ComponentContainer* k = this;
  while (k->m_Parent) k = k->m_Parent;
  return k;
}

void ComponentContainer::SetModal(Component* c) { m_Modal = c; }

bool ComponentContainer::IsBlockedByModal(Component* c) {
  if (!c) return false;
  Component* modal = GetRoot()->m_Modal;
  return modal && c != modal && !modal->IsRelated(c) && !c->IsRelated(modal);
}

// --- output events --------------------------------------------------------------------

namespace {

OutputEvent MakeOutputEvent(Component* sender, int32_t id, uint32_t type, intptr_t p1, intptr_t p2,
                            intptr_t p3, intptr_t p4) {
  OutputEvent e;
  e.Type = type;
  e.ID = id;
  e.Param1 = p1;
  e.Param2 = p2;
  e.Param3 = p3;
  e.Param4 = p4;
  e.Sender = sender;
  return e;
}

}  // namespace

bool ComponentContainer::RaiseEventFor(Component* sender, int32_t id, uint32_t type, intptr_t p1,
                                       intptr_t p2, intptr_t p3, intptr_t p4) {
  if (!sender) return false;
  const OutputEvent e = MakeOutputEvent(sender, id, type, p1, p2, p3, p4);
  Busy busy(sender);
  auto list = sender->m_Handlers.find(type);
  if (list != sender->m_Handlers.end()) {
    // Handlers may change the lists while they run: the walk uses a copy and skips an
    // entry that an earlier handler removed.
    std::vector<Component::Handler> handlers = list->second;
    for (const Component::Handler& handler : handlers) {
      auto live = sender->m_Handlers.find(type);
      if (live == sender->m_Handlers.end()) break;
      if (std::find(live->second.begin(), live->second.end(), handler) == live->second.end())
        continue;
      handler(e);
    }
  }
  return sender->SendEvent(e);
}

void ComponentContainer::RaiseGlobalEventFor(Component* sender, int32_t id, uint32_t type,
                                             intptr_t p1, intptr_t p2, intptr_t p3, intptr_t p4) {
  if (!sender || (sender->m_Flags & CFT_DELETED)) return;
  Busy busy(sender);
  // A detached component is its own root, so its listeners hear the event twice.
  const OutputEvent e = MakeOutputEvent(sender, id, type, p1, p2, p3, p4);
  sender->GetRoot()->SendEvent(e);
  RaiseEventFor(sender, id, type, p1, p2, p3, p4);
}

bool ComponentContainer::ProcessEvent(const OutputEvent&) { return false; }

void ComponentContainer::FlushQueuedEvents() {
  std::deque<OutputEvent> queue;
  queue.swap(m_Queue);
  for (const OutputEvent& e : queue) ProcessEvent(e);
  m_Queue.clear();
}

bool ComponentContainer::DeliverEvent(Component* c, const ComponentEvent& e) {
  if (!c) return false;
  Busy busy(c);
  return c->ProcessEvent(e);
}

// --- routing --------------------------------------------------------------------------

bool ComponentContainer::ProcessEvent(const ComponentEvent& e) {
  if (m_InputDisabled) return true;
  if (!m_Parent) {
    bool handled = false;
    if (RouteRootEvent(e, handled)) return handled;
  }
  return RouteToChild(e);
}

bool ComponentContainer::RouteRootEvent(const ComponentEvent& e, bool& handled) {
  handled = true;
  if (m_DragImage) {
    if (e.Type != CET_MOUSE_MOVE) return true;
    Component* target = ComponentAt(e.Position, true, true);
    Component* image = m_DragImage;
    if (e.Flags & 3) {
      image->SetPosition(e.Position.x, e.Position.y);
      image->m_Anchor = e.Position;
      return true;
    }
    tDragInfo info;
    info.Source = m_DragSource;
    info.Image = image;
    if (target && (target->m_Flags & CFT_DROP_TARGET)) {
      target->RaiseEvent(OET_DROPPED, ToParam(&info));
      target->RaiseGlobalEvent(OET_DROPPED, ToParam(&info));
    } else {
      image->RaiseGlobalEvent(OET_DRAG_CANCELLED, ToParam(&info));
    }
    // A handler may have ended the drag already.
    if (m_DragImage == image) Delete(image);
    if (m_DragImage == image) image->m_Flags &= ~CFT_MOVING;
    m_DragImage = nullptr;
    m_DragSource = nullptr;
    return true;
  }

  if (m_Moving) {
    if (e.Type != CET_MOUSE_MOVE) return true;
    Component* moving = m_Moving;
    if (!(e.Flags & 3)) {
      moving->EndMove();
      m_Moving = nullptr;
      return true;
    }
    const int32_t x = moving->m_X - moving->m_Anchor.x + e.Position.x;
    const int32_t y = moving->m_Y - moving->m_Anchor.y + e.Position.y;
    moving->SetPosition(x, y);
    // A widget that clamps its position keeps the mouse's offset to it.
    moving->m_Anchor = tPoint{moving->m_X - x + e.Position.x, moving->m_Y - y + e.Position.y};
    return true;
  }

  Component* capture = m_Capture;
  if (capture && static_cast<ComponentContainer*>(capture) != this) {
    switch (e.Type) {
      case CET_MOUSE_MOVE:
      case CET_MOUSE_WHEEL:
      case CET_LBUTTON_DOWN:
      case CET_LBUTTON_UP:
      case CET_RBUTTON_DOWN:
      case CET_RBUTTON_UP: {
        tPoint window = e.Position;
        ScreenToWindow(window, capture);
        const bool inside = capture->IsInside(window);
        if (inside && !(capture->m_Flags & CFT_MOUSE_INSIDE)) {
          capture->m_Flags |= CFT_MOUSE_INSIDE;
          ComponentEvent enter(CET_MOUSE_ENTER);
          enter.Flags = e.Flags;
          enter.Position = e.Position;
          ScreenToClient(enter.Position, capture);
          DeliverEvent(capture, enter);
        } else if (!inside && (capture->m_Flags & CFT_MOUSE_INSIDE)) {
          capture->m_Flags &= ~CFT_MOUSE_INSIDE;
          DeliverEvent(capture, ComponentEvent(CET_MOUSE_LEAVE));
        }
        ComponentEvent converted = e;
        converted.Position = window;
        DeliverEvent(capture, converted);
        return true;
      }
      default: break;
    }
  }
  handled = false;
  return false;
}

bool ComponentContainer::RouteToChild(const ComponentEvent& e) {
  switch (e.Type) {
    case CET_MOUSE_LEAVE: {
      Component* hover = m_HoverChild;
      if (hover) {
        m_HoverChild = nullptr;
        hover->m_Flags &= ~CFT_MOUSE_INSIDE;
        DeliverEvent(hover, ComponentEvent(CET_MOUSE_LEAVE));
      }
      return false;
    }
    case CET_MOUSE_MOVE:
    case CET_MOUSE_WHEEL:
    case CET_LBUTTON_DOWN:
    case CET_LBUTTON_UP:
    case CET_RBUTTON_DOWN:
    case CET_RBUTTON_UP: break;
    default: return false;
  }

  Component* child = ComponentAt(e.Position, false, true);
  if (IsBlockedByModal(child)) return false;
  if (child != m_HoverChild) {
    Component* old = m_HoverChild;
    m_HoverChild = child;
    if (old && (old->m_Flags & CFT_MOUSE_INSIDE)) {
      old->m_Flags &= ~CFT_MOUSE_INSIDE;
      DeliverEvent(old, ComponentEvent(CET_MOUSE_LEAVE));
    }
  }
  // The leave handler may have taken the child away.
  if (!child || !IsChild(child)) return false;

  const tPoint window{e.Position.x - child->m_X, e.Position.y - child->m_Y};
  tPoint offset;
  child->GetClientOffset(offset);
  const tPoint client{window.x - offset.x, window.y - offset.y};
  if (!child->IsInsideClient(client)) {
    if (e.Type == CET_MOUSE_WHEEL) return false;
    ComponentEvent nonClient = e;
    nonClient.Type = NonClientCode(e.Type);
    nonClient.Position = window;
    DeliverEvent(child, nonClient);
    return true;
  }
  ComponentEvent inside = e;
  inside.Position = client;
  return DeliverEvent(child, inside);
}

// --- capture and focus ----------------------------------------------------------------

void ComponentContainer::SetCapture(Component* c) {
  if (!c) return;
  ComponentContainer* root = GetRoot();
  Component* old = root->m_Capture;
  root->m_Capture = c;
  if (old && old != c) old->RaiseEvent(OET_CAPTURE_LOST, ToParam(c));
  c->RaiseEvent(OET_CAPTURE_GAINED);
}

void ComponentContainer::ReleaseCapture() {
  ComponentContainer* root = GetRoot();
  Component* old = root->m_Capture;
  // Cleared first, so that a handler may take the capture again.
  root->m_Capture = nullptr;
  if (old) old->RaiseEvent(OET_CAPTURE_LOST, 0);
}

void ComponentContainer::SetFocus(Component* c) {
  ComponentContainer* root = GetRoot();
  if (root != this) {
    root->SetFocus(c);
    return;
  }
  if (c == m_Focus) return;
  Component* old = m_Focus;
  if (old) {
    // Cleared before the old focus hears of it, so that a handler deleting it does not
    // start the same change again.
    m_Focus = nullptr;
    old->ModifyFlags(0, CFT_FOCUSED);
    DeliverEvent(old, ComponentEvent(CET_FOCUS_LOST));
    RaiseGlobalEventFor(old, old->m_ID, OET_FOCUS_LOST, ToParam(c));
  }
  if (c) {
    m_Focus = c;
    c->ModifyFlags(CFT_FOCUSED, 0);
    DeliverEvent(c, ComponentEvent(CET_FOCUS_GAINED));
    RaiseGlobalEventFor(c, c->m_ID, OET_FOCUS_GAINED, ToParam(old));
  }
}

Component* ComponentContainer::GetFocus() { return GetRoot()->m_Focus; }

// --- coordinates ----------------------------------------------------------------------

void ComponentContainer::ScreenToClient(tPoint& p, Component* c) {
  for (Component* k = c; k; k = k->m_ParentComponent) {
    p.x -= k->m_X + k->m_ClientRect.left;
    p.y -= k->m_Y + k->m_ClientRect.top;
  }
}

void ComponentContainer::ScreenToWindow(tPoint& p, Component* c) {
  if (!c) return;
  p.x -= c->m_X;
  p.y -= c->m_Y;
  for (Component* k = c->m_ParentComponent; k; k = k->m_ParentComponent) {
    p.x -= k->m_X + k->m_ClientRect.left;
    p.y -= k->m_Y + k->m_ClientRect.top;
  }
}

void ComponentContainer::ClientToScreenRect(tRect& r, Component* c) {
  for (Component* k = c; k; k = k->m_ParentComponent) {
    r.left += k->m_X;
    r.right += k->m_X;
    r.top += k->m_Y;
    r.bottom += k->m_Y;
  }
}

void ComponentContainer::ClientToScreen(tPoint& p, Component* c) {
  for (Component* k = c; k; k = k->m_ParentComponent) {
    p.x += k->m_X;
    p.y += k->m_Y;
  }
}

void ComponentContainer::GetClientRect(tRect& r) {
  r = tRect{0, 0, m_ClientRect.right - m_ClientRect.left, m_ClientRect.bottom - m_ClientRect.top};
}

void ComponentContainer::GetClientOffset(tPoint& p) { p = tPoint{m_ClientRect.left, m_ClientRect.top}; }

// --- searches -------------------------------------------------------------------------

Component* ComponentContainer::FindComponentByID(int32_t id) {
  for (Component* c : m_Children) {
    ++ProbeCounters::IdVisits;
    if (!(c->m_Flags & CFT_DELETED) && c->m_ID == id) return c;
  }
  for (Component* c : m_Children) {
    if (c->m_Flags & CFT_DELETED) continue;
    if (Component* found = c->FindChildByID(id)) return found;
  }
  return nullptr;
}

Component* ComponentContainer::FindComponentByIDIndexed(int32_t id) {
  if (!m_IdIndex) m_IdIndex = std::make_unique<ComponentIdIndex>();
  return m_IdIndex->Find(*this, id, s_TreeEdits);
}

Component* ComponentContainer::ComponentAt(tPoint point, bool recursive, bool skipNoHitTest) {
  for (size_t i = m_Children.size(); i-- > 0;) {
    Component* c = m_Children[i];
    if (c->m_Flags & (CFT_DELETED | CFT_HIDDEN)) continue;
    if (skipNoHitTest && (c->m_Flags & CFT_NO_HIT_TEST)) continue;
    tPoint local{point.x - c->m_X, point.y - c->m_Y};
    if (!c->IsInside(local)) continue;
    if (!recursive) return c;
    tPoint offset;
    c->GetClientOffset(offset);
    local.x -= offset.x;
    local.y -= offset.y;
    Component* inner = c->ComponentAt(local, true, skipNoHitTest);
    return inner ? inner : c;
  }
  return nullptr;
}

Component* ComponentContainer::NextTabStop(Component* from, bool backwards) {
  if (m_Children.empty()) return nullptr;
  std::vector<Component*> order = m_Children;
  if (backwards) std::reverse(order.begin(), order.end());
  bool passed = false;
  for (Component* c : order) {
    if (c->m_Flags & (CFT_DELETED | CFT_HIDDEN)) {
      if (c == from) passed = true;
      continue;
    }
    if (!(c->m_Flags & CFT_TAB_STOP) && c->IsUsable()) {
      // A container without usable tab stops answers from, which ends the search here.
      if (Component* inner = c->NextTabStop(from, backwards)) return inner;
      continue;
    }
    if (passed && (c->m_Flags & CFT_TAB_STOP) && c->IsUsable()) return c;
    if (c == from) passed = true;
  }
  // Wraps inside this container.
  for (Component* c : order)
    if ((c->m_Flags & CFT_TAB_STOP) && !(c->m_Flags & (CFT_DELETED | CFT_HIDDEN)) && c->IsUsable())
      return c;
  return from;
}

// --- update pass ----------------------------------------------------------------------

void ComponentContainer::UpdateComponentTree(Component* c, float elapsed) {
  if (!c) return;
  Busy busy(c);
  c->Update(elapsed);
  c->UpdateChildTrees(elapsed);
  c->EventListener<ComponentEvent>::ProcessQueuedEvents();
  c->FlushQueuedEvents();
}

void ComponentContainer::UpdateChildTrees(float elapsed) {
  // By index, re-reading the count after each child: after a removal the child that moved
  // into the place comes next, after an addition the same child is visited again. A child
  // that changes the list on every visit would hold the walk forever, so its visits in one
  // walk are capped.
  std::unordered_map<Component*, int> visits;
  size_t count = m_Children.size();
  for (size_t i = 0; i < m_Children.size();) {
    Component* c = m_Children[i];
    if (++visits[c] > kMaxUpdateVisits) {
      ++i;
      continue;
    }
    UpdateComponentTree(c, elapsed);
    if (m_Children.size() != count)
      count = m_Children.size();
    else
      ++i;
  }
}

}  // namespace GUI
