// The items of the widget show's lists, combo box, tree and progress bar: GUI documents
// carry none, so the show fills them from code once the document is built.
#pragma once

namespace GUI {
class Component;
}

// Fills the widgets of the show's ID range 20-39 found under widgets; the others stay.
void FillShowItems(GUI::Component* widgets);
