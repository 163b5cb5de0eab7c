// The combo box: its parts, opening and closing the drop-down list, and the selection.
#include "gui/widgets/ComboBox.h"

#include <algorithm>

#include "framework/CloneFactory.h"
#include "gui/GUIComponentDisplayer.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Edit.h"
#include "gui/widgets/ListBox.h"

namespace {

// Joins an edit field, a button and a list box into one control and keeps them in step. The edit
// and the button are children, but the list has no parent while closed: OpenDropDown adds it to
// the root and Close takes it out again. The parts report to the combo box as their listener, and
// a choice in the list passes through SetSelection, which updates the text and raises the combo
// box's own event. Handlers may delete parts or the combo box itself, so part pointers are tested
// again after events and Busy guards are held around them.
const ClassRegistration<GUIComboBox> kRegistration(GUIComponentDisplayer::Instance(), "Combobox");

constexpr int32_t kButtonWidth = 20;
constexpr int32_t kRowHeight = 20;
// Index of the combo box's own custom section whose picture, if there is one, replaces the
// button's "V".
constexpr int32_t kButtonImageSection = 13;

}  // namespace

AbstractComboBox::AbstractComboBox() : GUIComponent(0, 0, 0, 0, 0) {
  SetName("ComboBox");
  RecalcClientRect();
  m_Flags |= CFT_TAB_STOP;
  BuildParts();
}

AbstractComboBox::AbstractComboBox(const AbstractComboBox& other)
    : GUIComponent(other), UserData(other.UserData) {
  // The handlers copied from the original point at the original.
  m_Handlers.erase(OET_CLOSING);
  m_Handlers.erase(OET_FOCUS_LOST);
  m_Handlers.erase(OET_CAPTURE_LOST);
  // Must come after the erases, as it registers handlers for the same three events on this object.
  // The parts are made anew, not shared with the original.
  BuildParts();
  // Only the text and data of the items are taken over, not the selection.
  if (other.DropDownList && DropDownList)
    for (const AbstractListBox::tItem& item : other.DropDownList->GetItems()) DropDownList->AddItem(item.Text, item.Data);
}

// Called by both constructors. The list is deliberately not added here: without a parent it
// belongs to the combo box, and the destructor deletes it.
void AbstractComboBox::BuildParts() {
  m_EditField = new GUIEdit(-kButtonWidth, EDIT_STYLE_KEEP_CARET);
  m_DropButton = new GUIButton(-kButtonWidth, 0, kButtonWidth, 0, 0);
  DropDownList = new GUIListBox();
  for (GUIComponent* part : {static_cast<GUIComponent*>(m_EditField), static_cast<GUIComponent*>(m_DropButton),
                             static_cast<GUIComponent*>(DropDownList)})
    part->ModifyFlags(CFT_SUB_CONTROL, 0);
  DropDownList->Hide();
  DropDownList->SetCaption("ComboLBox");
  DropDownList->SetKeepSelectionOnMiss(true);
  m_DropButton->SetCaption("V");
  m_EditField->ModifyStyle(EDIT_STYLE_READONLY, EDIT_STYLE_KEEP_CARET);
  DropDownList->ModifyEdge(EDGE_THIN, EDGE_SUNKEN | EDGE_RAISED);
  Add(m_EditField);
  Add(m_DropButton);
  m_EditField->AddListener(this);
  m_DropButton->AddListener(this);
  DropDownList->AddListener(this);
  // Deleting the combo box closes its list at once, not only when it is destroyed.
  AddEventHandler(OET_CLOSING, this, &AbstractComboBox::OnOwnEvent);
  AddEventHandler(OET_FOCUS_LOST, this, &AbstractComboBox::OnOwnEvent);
  AddEventHandler(OET_CAPTURE_LOST, this, &AbstractComboBox::OnOwnEvent);
}

// Closing comes first because it takes the list out of the root; a list without a parent is then
// deleted here, while one that still has a parent is left to it. The edit and the button are
// children and only lose their listener.
AbstractComboBox::~AbstractComboBox() {
  CloseDropDown();
  if (m_EditField) m_EditField->RemoveListener(this);
  if (m_DropButton) m_DropButton->RemoveListener(this);
  if (DropDownList) {
    DropDownList->RemoveListener(this);
    GUIListBox* list = DropDownList;
    // Cleared before the delete, so nothing reached during it finds a list half destroyed.
    DropDownList = nullptr;
    if (!list->GetParent()) delete list;
  }
}

int32_t AbstractComboBox::GetSelection() { return DropDownList ? DropDownList->GetSelection() : -1; }

// --- opening and closing --------------------------------------------------------------

void AbstractComboBox::OpenDropDown() {
  // Opening needs the armed flag, which only a mouse move without the button held sets again.
  // Otherwise the press or focus change that closed the list could open it at once.
  if (m_DropDownOpen || !m_DropDownArmed || !DropDownList) return;
  // A combo box outside any tree has no root to open its list in.
  GUI::ComponentContainer* root = GetRoot();
  if (!m_Parent || root == static_cast<GUI::ComponentContainer*>(this)) return;
  // Set before the list joins the root and takes the focus: events from those steps may call back
  // here and must find it open.
  m_DropDownOpen = true;
  m_DropDownArmed = false;
  GUI::tRect screen;
  GetScreenRect(screen);
  root->Add(DropDownList);
  DropDownList->SetOwner(this);
  const int32_t y = screen.top + m_ClientRect.top + (m_EditField ? m_EditField->GetHeight() : 0);
  const int32_t rowHeight = DropDownList->GetItemHeight();
  // Computed in 64 bits, so that many items cannot overflow the product.
  int64_t height = static_cast<int64_t>(rowHeight) * DropDownList->GetItemCount();
  const int32_t available = root->GetClientArea().bottom - y;
  // Cut to whole rows: ten rows of 20 need 200, and with 150 available the list gets 7 rows, 140.
  // A combo box below the root's bottom edge gives a negative value, which the next step turns
  // into 0.
  if (height > available) height = rowHeight > 0 ? static_cast<int64_t>(available / rowHeight) * rowHeight : 0;
  if (height < 0) height = 0;
  DropDownList->ModifyFlags(0, CFT_HIDDEN);
  DropDownList->Enable(true);
  DropDownList->SetPosition(screen.left, y);
  // Sets the client size, not the outer one, so the list's edge takes nothing from the rows.
  GUI::ComponentEvent size(CET_SET_CLIENT_SIZE);
  size.Position = GUI::tPoint{m_ClientRect.right - m_ClientRect.left, static_cast<int32_t>(height)};
  DeliverEvent(DropDownList, size);
  // The events above may have run handlers that removed, deleted or disabled the list.
  if (DropDownList && DropDownList->GetParent() && DropDownList->IsUsable()) root->SetFocus(DropDownList);
}

void AbstractComboBox::CloseDropDown() { Close(true); }

// With refocus the combo box takes the focus back, provided it is still in a tree and usable.
void AbstractComboBox::Close(bool refocus) {
  if (!m_DropDownOpen) return;
  // Cleared first: removing the list and moving the focus can raise events that lead back here,
  // and those calls then return at once.
  m_DropDownOpen = false;
  if (!DropDownList) return;
  // Fetched before the removal, after which the list no longer leads to this root.
  GUI::ComponentContainer* root = DropDownList->GetRoot();
  root->SetModal(nullptr);
  if (GUI::ComponentContainer* parent = DropDownList->GetParent()) parent->Remove(DropDownList);
  DropDownList->Hide();
  if (refocus && m_Parent && IsUsable()) GetRoot()->SetFocus(this);
}

// The parameter is the component named by a focus or capture event. With none given the list stays
// open.
void AbstractComboBox::CloseUnlessRelated(intptr_t other) {
  GUI::Component* taker = GUI::FromParam<GUI::Component>(other);
  // Giving the focus back would take it from the component the user just chose.
  if (taker && !taker->IsRelated(this)) Close(false);
}

void AbstractComboBox::OnOwnEvent(const GUI::OutputEvent& e) {
  if (e.Type == OET_CLOSING)
    CloseDropDown();
  else
    CloseUnlessRelated(e.Param1);
}

// --- items and selection --------------------------------------------------------------

int32_t AbstractComboBox::AddItem(const std::string& text, AbstractListBox::ItemData data) {
  return DropDownList ? DropDownList->AddItem(text, data) : -1;
}

// Raises no OET_COMBO_SELECTION_CHANGED itself.
void AbstractComboBox::ResetContent() {
  if (DropDownList) DropDownList->RemoveAll();
  if (m_EditField) m_EditField->SetCaption("");
}

std::string AbstractComboBox::GetItemText(int32_t index) {
  return DropDownList ? DropDownList->GetItemText(index) : std::string();
}

std::string AbstractComboBox::GetSelectedText() {
  return DropDownList ? DropDownList->GetItemText(DropDownList->GetSelection()) : std::string();
}

void AbstractComboBox::SetSelection(int32_t index) {
  if (!DropDownList) return;
  // The handlers of the events below may delete the combo box.
  GUI::ComponentContainer::Busy busy(this);
  if (index != DropDownList->GetSelection()) {
    // The list reports its change back to ProcessEvent while this flag is set. The first report is
    // handled, with a nested SetSelection that skips this block if the list already holds the
    // index; further ones are dropped.
    m_SettingList = true;
    m_ListEventSeen = false;
    DropDownList->SetSelection(index);
    m_SettingList = false;
  }
  // A handler may have deleted the list meanwhile.
  if (!DropDownList) return;
  // Read back from the list, so the text and the event follow what it really holds, not the index
  // asked for.
  const int32_t selection = DropDownList->GetSelection();
  if (selection == -1) {
    if (m_EditField) m_EditField->SetCaption("");
    RaiseGlobalEvent(OET_COMBO_SELECTION_CHANGED, -1, 0);
    return;
  }
  // The text is set first, so handlers of the event already read the new one.
  if (m_EditField) m_EditField->SetCaption(DropDownList->GetItemText(selection));
  RaiseGlobalEvent(OET_COMBO_SELECTION_CHANGED, selection, DropDownList->GetItemData(selection));
}

// --- events ---------------------------------------------------------------------------

bool AbstractComboBox::ProcessEvent(const GUI::OutputEvent& e) {
  GUI::Component* sender = e.Sender;
  if (!sender) return false;
  const bool fromList = DropDownList && sender == static_cast<GUI::Component*>(DropDownList);
  if (fromList && e.Type == OET_CLOSING) {
    // Someone else deletes the list (the root's own clean-up): it is no longer ours.
    DropDownList->RemoveListener(this);
    DropDownList = nullptr;
    // Set directly, because Close would work on the list that is being deleted.
    m_DropDownOpen = false;
    return false;
  }
  if (e.Type == OET_CLOSING) {
    // A part deleted by someone else is no longer ours to call.
    if (sender == static_cast<GUI::Component*>(m_DropButton)) m_DropButton = nullptr;
    if (sender == static_cast<GUI::Component*>(m_EditField)) m_EditField = nullptr;
    return false;
  }
  if (m_DropButton && sender == static_cast<GUI::Component*>(m_DropButton) && e.Type == OET_CLICKED) {
    OpenDropDown();
    return false;
  }
  if (m_EditField && sender == static_cast<GUI::Component*>(m_EditField) && e.Type == OET_FOCUS_GAINED) {
    OpenDropDown();
    return true;
  }
  if (fromList && (e.Type == OET_FOCUS_LOST || e.Type == OET_CAPTURE_LOST)) {
    CloseUnlessRelated(e.Param1);
    return false;
  }
  if (fromList && e.Type == OET_SELECTION_CHANGED) {
    if (m_SettingList) {
      if (m_ListEventSeen) return false;
      m_ListEventSeen = true;
    }
    // Held past SetSelection, whose handlers may delete the combo box, as CloseDropDown and the
    // flag still need it.
    GUI::ComponentContainer::Busy busy(this);
    SetSelection(static_cast<int32_t>(e.Param1));
    CloseDropDown();
    // The mouse may have armed it again while the list was open; disarmed, the click that chose an
    // item cannot reopen it.
    m_DropDownArmed = false;
  }
  return false;
}

bool AbstractComboBox::ProcessEvent(const GUI::ComponentEvent& e) {
  switch (e.Type) {
    case CET_MOUSE_MOVE:
      if (!(e.Flags & 1)) m_DropDownArmed = true;
      break;
    case CET_MOUSE_WHEEL: {
      // An open list gets the wheel for itself, and the selection is not stepped here.
      if (m_DropDownOpen && DropDownList) return DeliverEvent(DropDownList, e);
      const int32_t selection = GetSelection();
      // Steps by one item and stops at the ends: with three items and selection 2, a positive
      // Param changes nothing. With no selection the wheel does not make one.
      if (selection >= 0 && DropDownList) {
        if (e.Param < 0 && selection > 0)
          SetSelection(selection - 1);
        else if (e.Param > 0 && selection + 1 < DropDownList->GetItemCount())
          SetSelection(selection + 1);
      }
      break;
    }
    case CET_LBUTTON_DOWN:
      // A press outside the client area closes the list; one inside leaves it open.
      if (m_DropDownOpen && IsUsable() && !IsInsideClient(e.Position)) CloseDropDown();
      if (m_DropDownOpen) break;
      if (m_EditField && ComponentAt(e.Position, true, false) == static_cast<GUI::Component*>(m_EditField)) {
        OpenDropDown();
        return true;
      }
      break;
    case CET_SET_SIZE:
    case CET_SET_CLIENT_SIZE: {
      // The base handler runs first because the parts are laid out from the new client area, and
      // the direct return keeps it from running twice. A client of 120 by 20 with a button of 20
      // gives an edit 100 wide and the button at 100. If the button is gone, the edit takes the
      // full width.
      GUIComponent::ProcessEvent(e);
      GUI::tRect client;
      GetClientRect(client);
      const int32_t buttonWidth = m_DropButton ? m_DropButton->GetWidth() : 0;
      if (m_EditField) m_EditField->SetSize(client.right - buttonWidth, client.bottom);
      if (m_DropButton) {
        m_DropButton->SetPosition(client.right - buttonWidth, 0);
        m_DropButton->SetSize(buttonWidth, client.bottom);
      }
      return true;
    }
    case CET_REMOVED_FROM_PARENT:
      // Out of the tree the combo box has no root for its list.
      CloseDropDown();
      break;
    case CET_ENABLE: {
      const bool enable = e.Param != 0;
      // The closed list is in no tree, so it has to be told separately.
      if (DropDownList) DropDownList->Enable(enable);
      if (m_EditField) m_EditField->Enable(enable);
      if (m_DropButton) m_DropButton->Enable(enable);
      break;
    }
    default: break;
  }
  return GUIComponent::ProcessEvent(e);
}

void AbstractComboBox::Update(float elapsedSeconds) {
  GUIComponent::Update(elapsedSeconds);
  // The open list hangs on the root, not on the combo box, so hiding the combo box does not hide
  // it. This check closes it at the next update.
  if (m_DropDownOpen && IsHidden()) CloseDropDown();
}

// --- GUIComboBox ----------------------------------------------------------------------

GUIComboBox::GUIComboBox() { Arrange(); }

GUIComboBox::GUIComboBox(const GUIComboBox& other) : AbstractComboBox(other) { Arrange(); }

// Runs in both constructors, since a copy has new parts too. It uses the parts without null tests,
// so it must follow BuildParts before anything could delete them.
void GUIComboBox::Arrange() {
  GUI::tRect client;
  GetClientRect(client);
  m_EditField->SetPosition(0, 0);
  m_EditField->SetSize(client.right - kButtonWidth, kRowHeight);
  // Presses over the edit are handled by the combo box itself, in CET_LBUTTON_DOWN.
  m_EditField->Enable(false);
  m_DropButton->SetPosition(client.right - kButtonWidth, 0);
  m_DropButton->SetSize(kButtonWidth, kRowHeight);
  for (int32_t i = 0; i < 8; ++i) DropDownList->SetSection(i, XTextureSection{});
  const XTextureSection image = GetCustomSection(kButtonImageSection);
  if (image.Texture) {
    m_DropButton->SetCustomSection(CUSTOM_SECTION_BUTTON_IMAGE, image);
    m_DropButton->SetCaption("");
  }
  SetSize(m_Width, m_EditField->GetHeight());
  // Hands the font the combo box already has to the newly built parts.
  ApplyFont(m_Font);
  RecalcClientRect();
}

ICloneAble* GUIComboBox::Create() { return kRegistration.Create(); }

ICloneAble* GUIComboBox::Clone() const { return kRegistration.Clone(*this); }

void GUIComboBox::SetSection(int32_t index, const XTextureSection& section) {
  GUIComponent::SetSection(index, section);
  // The list shares the combo box's sections from here on; Arrange cleared its first eight.
  if (DropDownList) DropDownList->SetSection(index, section);
}

// Gives the font to all parts but keeps the edit, the button and the list's rows at kRowHeight,
// whatever the font's size. Parts that were deleted are skipped, and without an edit the height
// falls back to kRowHeight.
void GUIComboBox::ApplyFont(XFont* font) {
  m_Font = font;
  if (m_EditField) m_EditField->SetSize(m_EditField->GetWidth(), kRowHeight);
  if (DropDownList) {
    DropDownList->SetFont(font);
    DropDownList->SetItemSize(kRowHeight, 0);
  }
  if (m_EditField) m_EditField->SetFont(font);
  if (m_DropButton) {
    m_DropButton->SetFont(font);
    m_DropButton->SetSize(m_DropButton->GetWidth(), kRowHeight);
  }
  SetSize(m_Width, m_EditField ? m_EditField->GetHeight() : kRowHeight);
  RecalcClientRect();
}
