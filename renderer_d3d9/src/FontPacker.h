// FontPacker: the binary-tree layout of letter cells on one square font page.
#pragma once

#include <memory>

class FontPacker {
 public:
  // Right and bottom are exclusive.
  struct Rect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
  };

  // One free node covering (0, 0, size, size).
  explicit FontPacker(int size);
  ~FontPacker();
  FontPacker(const FontPacker&) = delete;
  FontPacker& operator=(const FontPacker&) = delete;

  // Places a w x h cell holding payload (not null); false when no free leaf takes it.
  // The cell's rectangle goes to where when given.
  bool Insert(int w, int h, const void* payload, Rect* where = nullptr);

 private:
  struct Node {
    std::unique_ptr<Node> Child[2];
    Rect Area;
    const void* Payload = nullptr;
  };
  static Node* Insert(Node* node, int w, int h, const void* payload);

  Node m_Root;
};
