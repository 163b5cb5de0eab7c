// The tooltip: a framed box of text that shows above its target after the mouse has rested
// on the target for a moment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/GUIComponent.h"
#include "gui/GUILoader.h"

class GUIComponentDisplayer;

template <class Base>
class AbstractHottip : public Base, public GUI::ITooltip, public GUI::Component::IDestroyWatcher {
 public:
  explicit AbstractHottip(const std::string& caption);
  // The copy starts without a target: the target's listener link belongs to the original.
  AbstractHottip(const AbstractHottip& other);
  ~AbstractHottip() override;

  using Base::ProcessEvent;
  bool ProcessEvent(const GUI::ComponentEvent& e) override;
  // The target's events.
  bool ProcessEvent(const GUI::OutputEvent& e) override;
  void SetTextAlignment(uint32_t alignment) override;
  void Update(float elapsedSeconds) override;
  // Never: the tooltip does not take the mouse.
  bool IsInside(GUI::tPoint p) override;
  // "AttachTo": the ID of the target, searched under the GUI root.
  void ParseXML(const Zor::Strings::XMLElement* element, Zor::IEnvironment* environment) override;
  void SetFont(XFont* font) override;

  virtual bool IsQuery() { return false; }
  // Centred above the target, 10 pixels inside the GUI area's left, top and right edges
  // and 20 pixels above its bottom.
  virtual void Place();
  virtual void SizeToText();

  void AttachTooltip(GUI::Component* target) override;
  void OnComponentDestroyed(GUI::Component* c) override;

  GUI::Component* GetTarget() const { return m_Target; }
  int32_t GetAttachToID() const { return m_AttachToID; }
  int32_t GetHoverMilliseconds() const { return static_cast<int32_t>(m_HoverMilliseconds); }
  bool IsPending() const { return m_Pending; }

 protected:
  using Base::m_Flags;
  using Base::m_Width;
  using Base::m_Height;

  int32_t m_AttachToID = 0;
  GUI::Component* m_Target = nullptr;
  // Kept as a float: whole milliseconds per frame would never add up at high frame rates.
  float m_HoverMilliseconds = 0.0f;
  int32_t m_ShowDelay = 500;
  bool m_Pending = false;

 private:
  // Refuses (with a log line) a target that is this tooltip or whose chain of tooltip
  // targets comes back to it: the tooltip is then attached to nothing.
  void SetTarget(GUI::Component* target);
  bool LeadsBack(GUI::Component* target) const;
  void Conceal();
  void PlaceNow();

  // Tooltips whose target is this one: only then can a new target lead back to it.
  int m_TooltipsOnThis = 0;
  // Queued while an outer placement runs: a chain of tooltips is placed link after link,
  // not one stack frame deeper a link.
  bool m_PlacementQueued = false;
  static std::vector<AbstractHottip*> s_PlacementQueue;
  static bool s_Placing;
};

class GUIHottip : public AbstractHottip<GUIComponent> {
 public:
  GUIHottip();
  GUIHottip(const GUIHottip& other) = default;

  static ICloneAble* Create();
  ICloneAble* Clone() const override;

  void SetFont(XFont* font) override;
  void DisplayClient(GUIComponentDisplayer* displayer, int32_t x, int32_t y) override;

 private:
  // The caption wrapped for the client width, kept until the text, the font or the width
  // changes: a long text wrapped on every frame cost seconds a frame.
  std::vector<std::string> m_Lines;
  std::string m_WrappedText;
  XFont* m_WrappedFont = nullptr;
  int32_t m_WrappedWidth = 0;
  bool m_Wrapped = false;
};
