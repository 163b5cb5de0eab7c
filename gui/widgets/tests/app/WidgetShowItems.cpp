// The widget show's list contents: thirty list items, tile pictures, level rows, a small
// tree, the combo box's choices and the progress bar's value.
#include "WidgetShowItems.h"

#include <string>

#include "foundation/Environment.h"
#include "gui/Component.h"
#include "gui/GUIComponent.h"
#include "gui/widgets/ComboBox.h"
#include "gui/widgets/ImageList.h"
#include "gui/widgets/ListBox.h"
#include "gui/widgets/ListControl.h"
#include "gui/widgets/ProgressBar.h"
#include "gui/widgets/TreeControl.h"
#include "interfaces/IAssetLoader.h"

namespace {

// Null when widgets is null, when the lookup gives null or when the child found is not a T;
// callers test the result, so a document without that widget just skips its block.
template <class T>
T* Find(GUI::Component* widgets, int id) {
  return dynamic_cast<T*>(widgets ? widgets->FindChildByID(id) : nullptr);
}

}  // namespace

// Nothing is cleared first, so a second call on the same widgets would add the items again.
void FillShowItems(GUI::Component* widgets) {
  if (auto* list = Find<GUIListBox>(widgets, 20))
    for (int i = 0; i < 30; ++i) list->AddItem("Layer " + std::to_string(i), i);
  if (auto* images = Find<GUIImageList>(widgets, 21)) {
    auto* loader = Trevane::Asset::AssetLoaderOf(Zor::Service::Environment::Instance());
    // Numbers the pictures in list order, 0 for Tile.Grass up to 7 for Tile.Brick.Wall.Window.
    int data = 0;
    for (const char* tile : {"Tile.Grass", "Tile.Earth", "Tile.Brick.Floor", "Tile.Brick.Wall", "Tile.Brick.Moss",
                             "Tile.Roof", "Tile.Water.Floor", "Tile.Brick.Wall.Window"})
      images->AddImage(GUIComponent::Section(loader, tile), data++);
  }
  if (auto* levels = Find<GUIListControl>(widgets, 22)) {
    const char* const names[] = {"climb", "harbour", "garden", "tower", "cellar", "roofs", "market"};
    // The bound must match the length of names. Column 1 gets 8 for climb, 11 for harbour and so
    // on up to 26 for market.
    for (int i = 0; i < 7; ++i) {
      levels->AddRow(names[i], i);
      levels->SetCellText(i, 1, std::to_string(8 + 3 * i));
    }
  }
  if (auto* tree = Find<GUITreeCtrl>(widgets, 23)) {
    // Rows as high as the GUI font's lines.
    GUI::ComponentEvent rows(CET_TREE_SET_ITEM_HEIGHT);
    rows.Param = 16;
    GUI::ComponentContainer::DeliverEvent(tree, rows);
    AbstractTreeCtrl::tItem* walls = tree->InsertRootItem("Walls", 1);
    tree->InsertItem(walls, "Brick", 11);
    tree->InsertItem(walls, "Hedge", 12);
    tree->InsertRootItem("Floors", 2);
    AbstractTreeCtrl::tItem* units = tree->InsertRootItem("Units", 3);
    tree->InsertItem(units, "Guard", 31);
    tree->InsertItem(units, "Trinket", 32);
    // Comes after the inserts, since expanding an item without children does nothing. Units stays
    // collapsed, so five of the seven items show: Walls, Brick, Hedge, Floors, Units.
    tree->ExpandItem(walls);
  }
  if (auto* bar = Find<GUIProgressBar>(widgets, 24)) bar->SetValue(60);
  if (auto* combo = Find<GUIComboBox>(widgets, 30)) {
    for (const char* face : {"Brick.Wall", "Hedge", "Window", "Roof", "Water"}) combo->AddItem(face, 0);
    combo->SetSelection(0);
  }
}
