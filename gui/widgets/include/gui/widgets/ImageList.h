// GUIImageList: a multi-column list box whose cells show image sections, each item owning
// its copy of the section it was given.
#pragma once

#include <cstdint>

#include "gui/widgets/ListBox.h"

class GUIImageList : public AbstractListBox {
 public:
  GUIImageList();
  GUIImageList(const GUIImageList& other) = default;

  static ICloneAble* Create();
  ICloneAble* Clone() const override;

  using AbstractListBox::ProcessEvent;
  // A custom-section change re-skins the scroll bar's arrows, then the list's handling.
  bool ProcessEvent(const GUI::ComponentEvent& e) override;
  void DisplayClient(GUIComponentDisplayer* displayer, int32_t x, int32_t y) override;

  // Appends an item that keeps its own copy of the section.
  virtual void AddImage(const XTextureSection& section, ItemData data);
  // The indices after it move down; selection and hover keep their numbers.
  virtual void RemoveItem(int32_t index);

 protected:
  bool ReskinsArrows() const override { return true; }
};
