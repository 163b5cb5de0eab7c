// GUI::Component: a visible element of the GUI tree: geometry, flags, style, edge, caption,
// ID, colours, font, output-event handlers and the default reactions to component events.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "foundation/EventHandler.h"
#include "foundation/EventListener.h"
#include "framework/ICloneAble.h"
#include "gui/ComponentContainer.h"
#include "gui/ComponentEvent.h"
#include "gui/GUIConstants.h"
#include "gui/Geometry.h"
#include "gui/OutputEvent.h"

class XFont;

namespace Zor {
class IEnvironment;
namespace Strings {
class XMLElement;
}
}  // namespace Zor

namespace GUI {

class Component : public ComponentContainer, public ICloneAble, public EventListener<ComponentEvent> {
 public:
  static constexpr int kColourCount = 34;
  // Flags only the tree sets and clears (focus, hover, a move in progress, a pending
  // deletion); a GUI document's "Flags" neither set nor clear them.
  static constexpr uint32_t kTreeStateFlags = CFT_FOCUSED | CFT_MOUSE_INSIDE | CFT_MOVING | CFT_DELETED;

  // An object and its member function, called with the output event; the result is ignored.
  using Handler = EventHandlerCallback<OutputEvent>;

  // Told of every component that is destroyed, before its children go, also of one that dies
  // without Delete (and so without OET_CLOSING): for maps keyed by components outside the
  // tree. The component is half destroyed by then: use it as a key and through Component's
  // own members only.
  class IDestroyWatcher {
   public:
    virtual void OnComponentDestroyed(Component* c) = 0;

   protected:
    ~IDestroyWatcher() = default;
  };
  static void AddDestroyWatcher(IDestroyWatcher* watcher);
  static void RemoveDestroyWatcher(IDestroyWatcher* watcher);
  // The same for one component only (a tooltip and its target): told when c is destroyed,
  // at the same moment, without costing anything when the others die.
  static void WatchDestruction(const Component* c, IDestroyWatcher* watcher);
  static void UnwatchDestruction(const Component* c, IDestroyWatcher* watcher);

  // Each constructor computes the client rectangle with this class's edge rule: with no
  // edge, 1 pixel inside the outer rectangle, until SetSize recomputes it.
  explicit Component(int32_t id = 0);
  Component(int32_t x, int32_t y, int32_t width, int32_t height, int32_t id);
  explicit Component(const std::string& caption);
  // Copies every field, the handler map and the owner included; the copy has no parent,
  // no children and no listeners (it is a new, detached node).
  Component(const Component& other);
  Component& operator=(const Component&) = delete;
  // Gives up every tree reference to this component and its children, clears the owner
  // links both ways, destroys the children and leaves the parent's lists.
  ~Component() override;

  // A detached copy named "Component".
  ICloneAble* Clone() const override;

  // The container overloads stay visible beside the overrides below.
  using ComponentContainer::ProcessEvent;

  bool Add(Component* c) override;
  // Detaches c like the container does, without sending an event.
  void Remove(Component* c) override;
  // Deletes every child (deferred), then DeletePending.
  void RemoveAll() override;
  bool ProcessEvent(const ComponentEvent& e) override;

  // Operations added by components, in this order.
  virtual Component* FindChildByID(int32_t id);
  virtual bool RaiseEvent(uint32_t type, intptr_t p1 = 0, intptr_t p2 = 0, intptr_t p3 = 0,
                          intptr_t p4 = 0);
  // Nothing when the component is deleted.
  virtual void RaiseGlobalEvent(uint32_t type, intptr_t p1 = 0, intptr_t p2 = 0, intptr_t p3 = 0,
                                intptr_t p4 = 0);
  virtual std::string GetCaption();
  // Sends CET_STYLE_CHANGED, then SetSize with the current size; returns the new style.
  virtual uint32_t ModifyStyle(uint32_t add, uint32_t remove);
  // Sends CET_FLAGS_CHANGED; returns the new flags.
  virtual uint32_t ModifyFlags(uint32_t add, uint32_t remove);
  virtual void SetTextAlignment(uint32_t alignment);
  // Grows or shrinks a size by the edges.
  virtual void AdjustRect(tPoint& size, bool grow);
  virtual void RecalcClientRect();
  // Per-frame hook; empty here.
  virtual void Update(float elapsedSeconds);
  // Point in client coordinates.
  virtual bool IsInsideClient(tPoint p);
  virtual bool IsMouseInside();
  // Point relative to the top-left corner.
  virtual bool IsInside(tPoint p);
  virtual void SetSize(int32_t width, int32_t height);
  virtual bool SetCaption(const std::string& caption);
  virtual bool SetCaption(const char* caption);
  // The piece index is ignored here; the skinned component answers with skin sizes.
  virtual int32_t GetEdgeWidth(int32_t piece);
  virtual int32_t GetEdgeHeight(int32_t piece);
  // Reads the component attributes of a GUI element; nothing for a null element.
  virtual void ParseXML(const Zor::Strings::XMLElement* element, Zor::IEnvironment* environment);
  virtual void SaveXML(Zor::Strings::XMLElement& element);
  virtual void SetFont(XFont* font);

  void SetPosition(int32_t x, int32_t y);
  void Enable(bool enable);
  // Hides the component and moves the focus out of it.
  void Hide();
  bool IsVisible() const { return !(m_Flags & (CFT_HIDDEN | CFT_DELETED)); }
  bool IsUsable() const;
  bool IsAncestorDisabled() const;
  bool IsHidden() const;
  // False when a move is already running.
  bool BeginMove();
  void EndMove();
  // True when other is this, an ancestor, or linked through the owner chain.
  bool IsRelated(Component* other);
  // Takes the root's focus unless detached, deleted, disabled or under a disabled ancestor.
  void Focus();
  uint32_t ModifyEdge(uint32_t add, uint32_t remove);
  // A colour attribute value: hexadecimal, with or without "0x" or "#".
  static uint32_t ParseColor(const std::string& text);
  // The outer rectangle in screen coordinates.
  void GetScreenRect(tRect& r);
  // Appends the pair to the list for type unless it is already there.
  void AddEventHandler(uint32_t type, const Handler& handler);
  template <class C, class B, class R>
  void AddEventHandler(uint32_t type, C* object, R (B::*function)(const OutputEvent&)) {
    AddEventHandler(type, Handler(object, function));
  }
  // Removes the pair from the OET_CLOSING list only, as the engine always did.
  void RemoveEventHandler(const Handler& handler);
  template <class C, class B, class R>
  void RemoveEventHandler(C* object, R (B::*function)(const OutputEvent&)) {
    RemoveEventHandler(Handler(object, function));
  }
  // Removes the pair from the list for type: for an object that dies before the component.
  void RemoveEventHandler(uint32_t type, const Handler& handler);
  // Equal ignoring ASCII case (the classic locale's upper-case conversion).
  static bool IsTextEqualNoCase(const std::string& a, const std::string& b);

  uint32_t GetEdge() const { return m_Edge; }
  uint32_t GetStyle() const { return m_Style; }
  int32_t GetX() const { return m_X; }
  int32_t GetY() const { return m_Y; }
  tPoint GetAnchor() const { return m_Anchor; }
  void SetAnchor(tPoint anchor) { m_Anchor = anchor; }
  int32_t GetWidth() const { return m_Width; }
  int32_t GetHeight() const { return m_Height; }
  uint32_t GetFlags() const { return m_Flags; }
  int32_t GetID() const { return m_ID; }
  // A new ID inside a tree changes what ID searches above it find.
  void SetID(int32_t id) {
    if (m_Parent && id != m_ID) NoteTreeEdit();
    m_ID = id;
  }
  int32_t GetHottipID() const { return m_HottipID; }
  void SetHottipID(int32_t id) { m_HottipID = id; }
  uint32_t GetTextAlignment() const { return m_TextAlignment; }
  // 0 for an index outside the table.
  uint32_t GetColour(int index) const;
  // fromXML marks the entry as set by the component's own document.
  void SetColour(int index, uint32_t argb, bool fromXML);
  bool IsColourSet(int index) const;
  Component* GetParentComponent() const { return m_ParentComponent; }
  Component* GetOwner() const { return m_Owner; }
  // Keeps the owner's back list, so that an owner that dies clears the link.
  void SetOwner(Component* owner);
  XFont* GetFont() const { return m_Font; }
  const std::map<uint32_t, std::vector<Handler>>& GetHandlers() const { return m_Handlers; }

 protected:
  friend class ComponentContainer;

  // The default reactions to component events.
  bool DefaultReaction(const ComponentEvent& e);
  // The drag start of the mouse-move reaction; true when a drag source query ran.
  bool TryStartDrag(const ComponentEvent& e);

  uint32_t m_Edge = 0;
  uint32_t m_Style = 0;
  int32_t m_X = 0;
  int32_t m_Y = 0;
  // The screen point where a move started; on a drag source the drag image's offset from
  // the mouse; on a drag image the last mouse position.
  tPoint m_Anchor;
  int32_t m_Width = 0;
  int32_t m_Height = 0;
  uint32_t m_Flags = 0;
  std::string m_Caption;
  int32_t m_ID = 0;
  int32_t m_HottipID = -1;
  uint32_t m_TextAlignment = TXA_HCENTER | TXA_VCENTER;
  uint32_t m_Colours[kColourCount] = {};
  bool m_ColourSet[kColourCount] = {};
  Component* m_ParentComponent = nullptr;
  // The first component this one was added to; kept when it moves elsewhere.
  Component* m_Owner = nullptr;
  std::map<uint32_t, std::vector<Handler>> m_Handlers;
  XFont* m_Font = nullptr;

 private:
  void InitClientRect();

  // The components whose owner this is, so that their links are cleared when it dies.
  std::unordered_set<Component*> m_Owned;
  // Set while Delete raises OET_CLOSING, so that a handler deleting it again is a no-op.
  bool m_Closing = false;
};

}  // namespace GUI
