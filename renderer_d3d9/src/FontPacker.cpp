// Binary-tree packing of letter cells into a font page.
#include "FontPacker.h"

FontPacker::FontPacker(int size) { m_Root.Area = Rect{0, 0, size, size}; }

FontPacker::~FontPacker() = default;

bool FontPacker::Insert(int w, int h, const void* payload, Rect* where) {
  if (w <= 0 || h <= 0 || !payload) return false;
  Node* node = Insert(&m_Root, w, h, payload);
  if (!node) return false;
  if (where) *where = node->Area;
  return true;
}

FontPacker::Node* FontPacker::Insert(Node* node, int w, int h, const void* payload) {
  if (node->Child[0]) {
    if (Node* placed = Insert(node->Child[0].get(), w, h, payload)) return placed;
    return Insert(node->Child[1].get(), w, h, payload);
  }
  const int width = node->Area.Width(), height = node->Area.Height();
  if (node->Payload || width < w || height < h) return nullptr;
  if (width == w && height == h) {
    node->Payload = payload;
    return node;
  }
  node->Child[0] = std::make_unique<Node>();
  node->Child[1] = std::make_unique<Node>();
  const Rect& a = node->Area;
  // Cut along the longer leftover so the first child is exactly as wide or as high as
  // the cell; it then takes the cell after at most one further split.
  if (height - h < width - w) {
    node->Child[0]->Area = Rect{a.Left, a.Top, a.Left + w, a.Bottom};
    node->Child[1]->Area = Rect{a.Left + w, a.Top, a.Right, a.Bottom};
  } else {
    node->Child[0]->Area = Rect{a.Left, a.Top, a.Right, a.Top + h};
    node->Child[1]->Area = Rect{a.Left, a.Top + h, a.Right, a.Bottom};
  }
  return Insert(node->Child[0].get(), w, h, payload);
}
