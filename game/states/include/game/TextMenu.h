// TextMenu: centred lines of text in a GUI frame, one of them selected with the up and down
// keys, the selection's highlight fading in and the others' fading out.
#pragma once

#include <string>
#include <vector>

class XRenderer;

struct tMenuItem {
  std::string Text;
  float Highlight = 0.0f;  // 0..1
};

class TextMenu {
 public:
  // Items are appended by the owner.
  void Add(const std::string& text) { Items.push_back(tMenuItem{text, 0.0f}); }
  // Selects item 0 when nothing is, fades the highlights, and moves the selection with Up
  // and Down (the arrows or the bindings of Move Up and Move Down), wrapping at both ends.
  void Update(float seconds);
  // The frame over the rectangle and the lines, vertically centred, in the font "GUI".
  void Draw(XRenderer* renderer) const;

  std::vector<tMenuItem> Items;
  int Selected = -1;  // -1 = none
  int Left = 40;
  int Top = 40;
  int Right = 760;
  int Bottom = 560;
};
