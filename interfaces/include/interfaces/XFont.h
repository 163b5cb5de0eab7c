// Fonts as the executable sees them: measuring only; the renderer draws the text.
#pragma once

namespace Interface {

class IFont {
 public:
  // Width in pixels of the text drawn with this font.
  virtual int TextLength(const char* text) { return 0; }
  // Height of the text; null asks for the font's line height.
  virtual int TextHeight(const char* text) { return 0; }
  // Pixels between letters.
  virtual int LetterSpacing() { return 0; }
  virtual ~IFont() = default;
};

}  // namespace Interface

// A renderer-made bitmap font. The renderer owns it (its font list); the letters' pages
// belong to the renderer's texture list.
class XFont : public Interface::IFont {
 public:
  // Rebuilds the letter pages after a device reset.
  virtual void Reload() = 0;
  // Drops the letter records (the pages stay with the renderer).
  virtual void ReleaseLetters() = 0;
};
