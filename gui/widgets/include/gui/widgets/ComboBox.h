// The combo box: a read-only field with a drop-down button and a list that opens over
// everything (a top-level child of the GUI root, owned by the combo box) while choosing.
#pragma once

#include <cstdint>
#include <string>

#include "gui/GUIComponent.h"
#include "gui/widgets/ListBox.h"

class GUIButton;
class GUIEdit;
class GUIListBox;

class AbstractComboBox : public GUIComponent {
 public:
  AbstractComboBox();
  // The copy builds its own field, button and list, with the original's items.
  AbstractComboBox(const AbstractComboBox& other);
  // Closes an open list first, so that no list is left in the root owned by nothing.
  ~AbstractComboBox() override;

  using GUIComponent::ProcessEvent;
  bool ProcessEvent(const GUI::ComponentEvent& e) override;
  // Listens to the field, the button and the list.
  bool ProcessEvent(const GUI::OutputEvent& e) override;
  // An open list closes when the combo box is hidden.
  void Update(float elapsedSeconds) override;

  // Operations added here, in this order.
  virtual void OpenDropDown();
  virtual void CloseDropDown();
  virtual int32_t AddItem(const std::string& text, AbstractListBox::ItemData data);
  // Empties list and field without an event.
  virtual void ResetContent();
  virtual std::string GetItemText(int32_t index);
  virtual std::string GetSelectedText();
  // Raises OET_COMBO_SELECTION_CHANGED (index or -1, data); twice when the list's
  // selection changes (once through the list's event).
  virtual void SetSelection(int32_t index);

  int32_t GetSelection();
  bool IsDropDownOpen() const { return m_DropDownOpen; }
  bool IsDropDownArmed() const { return m_DropDownArmed; }
  GUIButton* GetDropButton() const { return m_DropButton; }
  GUIEdit* GetEditField() const { return m_EditField; }

  uint32_t UserData = 0;
  // The list, for callers that search it; null only after someone else deleted it.
  GUIListBox* DropDownList = nullptr;

 protected:
  void BuildParts();
  void OnOwnEvent(const GUI::OutputEvent& e);
  void CloseUnlessRelated(intptr_t other);
  // refocus false: the focus went elsewhere and stays there.
  void Close(bool refocus);

  GUIButton* m_DropButton = nullptr;
  GUIEdit* m_EditField = nullptr;
  bool m_DropDownOpen = false;
  bool m_DropDownArmed = true;
  // While SetSelection changes the closed list's selection: a detached list is its own
  // root, so its listeners hear each of its events twice; the second is not news.
  bool m_SettingList = false;
  bool m_ListEventSeen = false;
};

class GUIComboBox : public AbstractComboBox {
 public:
  GUIComboBox();
  GUIComboBox(const GUIComboBox& other);

  static ICloneAble* Create();
  ICloneAble* Clone() const override;

  // The skinned component's behaviour, and the same piece to the list, which is no child.
  void SetSection(int32_t index, const XTextureSection& section) override;

  // The font for the combo box and its parts; rows and field 20 pixels high.
  virtual void ApplyFont(XFont* font);

 private:
  void Arrange();
};
