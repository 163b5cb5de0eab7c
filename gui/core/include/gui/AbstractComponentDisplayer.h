// GUI::AbstractComponentDisplayer: the GUI root's bases (tree root, class registry, input
// listener, service) and its clip, offset, removal and tree-drawing operations.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/EventListener.h"
#include "foundation/Service.h"
#include "framework/CloneFactory.h"
#include "gui/Component.h"
#include "gui/ComponentContainer.h"
#include "interfaces/InputEvent.h"

namespace GUI {

// T is the skinned component class the root draws (GUIComponent). The root is a container
// without parent; it keeps the tree-wide state of the component tree.
template <class T>
class AbstractComponentDisplayer : public ComponentContainer,
                                   public CCloneFactory,
                                   public EventListener<Trevane::tInputEvent>,
                                   public Zor::Service::Service {
 public:
  using ComponentContainer::ProcessEvent;

  AbstractComponentDisplayer() = default;
  ~AbstractComponentDisplayer() override = default;

  // Operations in this order.
  // Clamps the rectangle to the render target, makes it the current clip and the viewport
  // (an empty clip leaves the viewport as it was).
  virtual void SetClipRect(int32_t x, int32_t y, int32_t w, int32_t h) = 0;
  virtual void SetOffset(int32_t x, int32_t y) = 0;
  // Saves the current clip and offset.
  virtual void PushCurrentClip() = 0;
  virtual void PushClipRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t offsetX,
                            int32_t offsetY) {
    m_ClipStack.push_back(tRect{x, y, x + w, y + h});
    m_OffsetStack.push_back(tPoint{offsetX, offsetY});
  }
  // Restores the last saved clip and offset; an empty stack changes nothing.
  virtual void PopClipRect() {
    if (!m_ClipStack.empty()) {
      const tRect r = m_ClipStack.back();
      m_ClipStack.pop_back();
      SetClipRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    if (!m_OffsetStack.empty()) {
      const tPoint p = m_OffsetStack.back();
      m_OffsetStack.pop_back();
      SetOffset(p.x, p.y);
    }
  }
  // The last saved clip and offset; an empty stack leaves the outputs unchanged.
  virtual void GetClipRect(int32_t& x, int32_t& y, int32_t& w, int32_t& h, int32_t& offsetX,
                           int32_t& offsetY) {
    if (!m_ClipStack.empty()) {
      const tRect& r = m_ClipStack.back();
      x = r.left;
      y = r.top;
      w = r.right - r.left;
      h = r.bottom - r.top;
    }
    if (!m_OffsetStack.empty()) {
      offsetX = m_OffsetStack.back().x;
      offsetY = m_OffsetStack.back().y;
    }
  }
  virtual void RemoveComponentByID(int32_t id) {
    if (Component* c = FindComponentByID(id)) RemoveComponent(c);
  }
  // Disables and hides c, then has its parent component (or the root) delete it.
  virtual void RemoveComponent(Component* c) {
    if (!c) return;
    ComponentEvent disable(CET_ENABLE);
    disable.Param = 0;
    DeliverEvent(c, disable);
    c->Hide();
    if (Component* parent = c->GetParentComponent())
      parent->Delete(c);
    else
      Delete(c);
  }
  // The component's own drawing, then its children; nothing for a null, deleted or hidden
  // component.
  virtual void DisplayComponent(Component* c) = 0;
  virtual void DisplayChild(Component* c, int32_t offsetX, int32_t offsetY, int32_t clipX,
                            int32_t clipY, int32_t clipW, int32_t clipH) = 0;
  virtual void DisplayChildren(Component* c) = 0;
  // Destroys what was deleted during the frame.
  virtual void FinishDisplay() { DeletePending(); }

  // The input records of the device, translated into component events; always handled.
  virtual bool ProcessInputEvent(const Trevane::tInputEvent& record) = 0;
  bool ProcessEvent(const Trevane::tInputEvent& record) final { return ProcessInputEvent(record); }

  size_t ClipDepth() const { return m_ClipStack.size(); }
  size_t OffsetDepth() const { return m_OffsetStack.size(); }

 protected:
  std::vector<tRect> m_ClipStack;
  std::vector<tPoint> m_OffsetStack;
};

}  // namespace GUI
