// GUI::ComponentContainer: a node of the component tree (children, parent link, client
// rectangle), the tree-wide state kept in the root, and the routing of mouse events.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/EventListener.h"
#include "foundation/EventProducer.h"
#include "gui/ComponentEvent.h"
#include "gui/GUIConstants.h"
#include "gui/Geometry.h"
#include "gui/OutputEvent.h"

namespace GUI {

class Component;
class ComponentIdIndex;

// The tree is touched only from the frame loop's thread.
//
// Ownership runs only through the children: a container owns its children and destroys
// them. Every other pointer (focus, capture, modal, hover child, moving component, drag
// image and source, owner) is a plain reference that is cleared before the component it
// points at leaves the tree or dies, for that component and everything inside it.
//
// The tree-wide fields (focus, capture, modal, moving, drag, last buttons) exist in every
// container but are read and written on the root, which GetRoot finds.
class ComponentContainer : public EventProducer<OutputEvent>, public EventListener<OutputEvent> {
 public:
  // Marks a component as busy while one of its events or handlers runs: DeletePending
  // leaves a pending component that is busy, or holds a busy one, for a later pass, so
  // that a component may delete itself or its parents from its own event.
  class Busy {
   public:
    explicit Busy(Component* component);
    ~Busy();
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

   private:
    size_t m_Index;
  };

  ComponentContainer();
  // A copy takes the client rectangle and the input switch only: no children, no parent,
  // no tree-wide references, no listeners.
  ComponentContainer(const ComponentContainer& other);
  ComponentContainer& operator=(const ComponentContainer&) = delete;

  // Deletes the remaining children (each raises OET_CLOSING) and destroys them.
  ~ComponentContainer() override;

  // The six EventProducer<OutputEvent> operations come from the base: a container's
  // listeners receive the output events it raises.

  // Appends c and sends it CET_ADDED_TO_PARENT; returns that event's result. A null c,
  // a c with a parent, this container itself or one of its ancestors is refused (logged).
  virtual bool Add(Component* c);
  // Detaches a child without destroying it; focus, capture, modal, hover and drag
  // references into it are given up first. Sends CET_REMOVED_FROM_PARENT.
  virtual void Remove(Component* c);
  // Detaches every child as Remove does, without events; the children can be added again.
  virtual void RemoveAll();
  // Deferred deletion: the child raises OET_CLOSING, loses every tree reference and its
  // listeners, is marked CFT_DELETED and is destroyed by a later DeletePending.
  virtual void Delete(Component* c);
  // Delete on every child (only the hidden or deleted ones when asked), then DeletePending.
  virtual void DeleteAll(bool onlyHiddenOrDeleted);
  // Shows the hidden and deleted children and hides the others; moves the focus out of a
  // child that gets hidden.
  virtual void ToggleChildVisibility();
  // Returns the new disabled state; while disabled, ProcessEvent swallows everything.
  virtual bool EnableInput(bool enable);
  // The top of the parent chain: the GUI root, or this container when it has no parent.
  virtual ComponentContainer* GetRoot();
  // Stores c as this container's modal component (callers call it on the root).
  virtual void SetModal(Component* c);
  // True when the root has a modal component unrelated to c.
  virtual bool IsBlockedByModal(Component* c);
  // The sender's handlers for type, then the sender's listeners; true when a listener
  // handled it. Nothing (false) without a sender.
  virtual bool RaiseEventFor(Component* sender, int32_t id, uint32_t type, intptr_t p1 = 0,
                             intptr_t p2 = 0, intptr_t p3 = 0, intptr_t p4 = 0);
  // The root's listeners first, then RaiseEventFor; nothing for a null or deleted sender.
  virtual void RaiseGlobalEventFor(Component* sender, int32_t id, uint32_t type, intptr_t p1 = 0,
                                   intptr_t p2 = 0, intptr_t p3 = 0, intptr_t p4 = 0);
  // The routing of mouse events: on the root the drag, the move and the capture, then in
  // every container the hover child, modal blocking and the hit test.
  virtual bool ProcessEvent(const ComponentEvent& e);
  // The root's capture becomes c (non-null); the old one raises OET_CAPTURE_LOST.
  virtual void SetCapture(Component* c);
  virtual void ReleaseCapture();
  // Screen point to c's client coordinates.
  virtual void ScreenToClient(tPoint& p, Component* c);
  // Screen point relative to c's top-left corner.
  virtual void ScreenToWindow(tPoint& p, Component* c);
  // Adds c's and its ancestors' positions, not their client offsets (the inverse of
  // ScreenToWindow only where no ancestor has a client offset).
  virtual void ClientToScreenRect(tRect& r, Component* c);
  virtual void ClientToScreen(tPoint& p, Component* c);
  // (0, 0, client width, client height).
  virtual void GetClientRect(tRect& r);
  // The client rectangle's left and top.
  virtual void GetClientOffset(tPoint& p);
  // Works on the root (a call on another container goes there). Nothing when c already
  // has the focus.
  virtual void SetFocus(Component* c);
  virtual Component* GetFocus();

  // The container's own output-event queue answers nothing.
  bool ProcessEvent(const OutputEvent& e) override;

  // Destroys the children marked deleted, deepest first. A busy one stays pending.
  void DeletePending();
  // Hands every queued output event to ProcessEvent, then empties the queue.
  void FlushQueuedEvents();
  // Direct children first, then each child's subtree; deleted components are skipped.
  Component* FindComponentByID(int32_t id);
  // FindComponentByID's answer from an index this container keeps of its subtree: a tooltip
  // of a document finds its target without walking the tree built so far. The index is read
  // again after a change of the tree; appending to a container without a parent (a document
  // being built, the GUI root) only adds the new children to it.
  Component* FindComponentByIDIndexed(int32_t id);
  // The topmost child containing the point (this container's client coordinates); with
  // recursive, the deepest component inside it.
  Component* ComponentAt(tPoint point, bool recursive, bool skipNoHitTest);
  // The next usable tab stop after from; wraps inside this container; from when none.
  Component* NextTabStop(Component* from, bool backwards);

  // Visits of one child in one update walk: the walk goes back to a child whose pass
  // changed the number of children, but not without end.
  static constexpr int kMaxUpdateVisits = 4;

  // The per-frame update pass of one subtree: Update, the children (by index; a child whose
  // pass changed the number of children is visited again, up to kMaxUpdateVisits times),
  // the component's queued component events and its queued output events.
  static void UpdateComponentTree(Component* c, float elapsed);
  // UpdateComponentTree for every child, with the same rule for a changing list.
  void UpdateChildTrees(float elapsed);
  // Sends e to c's ProcessEvent while c counts as busy; false for a null c.
  static bool DeliverEvent(Component* c, const ComponentEvent& e);

  ComponentContainer* GetParent() const { return m_Parent; }
  const std::vector<Component*>& GetChildren() const { return m_Children; }
  const std::vector<Component*>& GetPendingDeletions() const { return m_PendingDeletions; }
  Component* GetHoverChild() const { return m_HoverChild; }
  bool IsInputDisabled() const { return m_InputDisabled; }
  // The client rectangle as stored: relative to the node's own top-left corner.
  const tRect& GetClientArea() const { return m_ClientRect; }
  // The tree-wide fields, read on the root.
  Component* GetCapture() { return GetRoot()->m_Capture; }
  Component* GetModal() { return GetRoot()->m_Modal; }
  Component* GetMoving() { return GetRoot()->m_Moving; }
  Component* GetDragImage() { return GetRoot()->m_DragImage; }
  Component* GetDragSource() { return GetRoot()->m_DragSource; }
  uint32_t GetLastButtons() { return GetRoot()->m_LastButtons; }
  void SetLastButtons(uint32_t buttons) { GetRoot()->m_LastButtons = buttons; }

 protected:
  friend class Component;

  // Every change that can alter what an ID search below some container finds, other than an
  // append to a container without a parent, makes the ID indexes stale.
  static void NoteTreeEdit() { ++s_TreeEdits; }

  bool IsChild(const Component* c) const;
  // Erases c from Children (and from the pending list: whoever detaches a component owns
  // it again) and clears its parent links.
  void DetachChild(Component* c);
  // Clears every reference that the containers from c's parent up to the root hold to c or
  // to a component inside c. With notify, focus and capture are given up the usual way and
  // a drag whose source goes is cancelled with OET_DRAG_CANCELLED; without, the pointers are
  // only cleared (c is being destroyed and must not be called back).
  static void ForgetSubtree(Component* c, bool notify);
  // Clears what any container that is not a component (the GUI root) holds of c or of a
  // component inside it, also when c was never in that container's tree (a focus, capture
  // or modal component set from outside). Only clears: c is being destroyed.
  static void ForgetEverywhere(Component* c);
  // Called by the component constructors: a component is not a plain container.
  void MarkAsComponent();
  // True when x is c or lies inside c.
  static bool IsWithin(const Component* x, const Component* c);
  // Nulls the busy entries of a component that dies while its event runs.
  static void ForgetBusy(const Component* c);
  // DeletePending; with force, busy components are destroyed too (the owner is dying).
  void DeletePendingImpl(bool force);
  // Marks this container and its ancestors as holding pending deletions somewhere below.
  void MarkPendingBelow();
  // Deletes and destroys every child, also those added meanwhile (destructors).
  void DestroyChildren();

  Component* m_HoverChild = nullptr;
  ComponentContainer* m_Parent = nullptr;
  Component* m_Capture = nullptr;
  Component* m_Modal = nullptr;
  Component* m_Focus = nullptr;
  tRect m_ClientRect;
  bool m_InputDisabled = false;
  uint32_t m_LastButtons = 0;
  Component* m_Moving = nullptr;
  Component* m_DragImage = nullptr;
  Component* m_DragSource = nullptr;
  std::vector<Component*> m_Children;  // insertion order: drawn first to last
  std::vector<Component*> m_PendingDeletions;
  // Set while this container or one inside it may hold pending deletions, so that
  // DeletePending (run on every Add) skips the subtrees that have none.
  bool m_PendingBelow = false;
  // Set exactly while the node is in its parent's Children: IsChild without a search.
  bool m_Listed = false;
  // Made by the first FindComponentByIDIndexed; dropped when the container gets a parent.
  std::unique_ptr<ComponentIdIndex> m_IdIndex;
  static uint64_t s_TreeEdits;

 private:
  bool RouteRootEvent(const ComponentEvent& e, bool& handled);
  bool RouteToChild(const ComponentEvent& e);
};

}  // namespace GUI
