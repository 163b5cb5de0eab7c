// XBasicFont: the renderer's bitmap font (letters as sections of 256 x 256 texture pages).
#pragma once

#include <windows.h>
// Win32's DrawText macro would rename the drawing operations below in sources that
// include windows.h after this header differently from those that do not.
#ifdef DrawText
#undef DrawText
#endif

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "interfaces/XFont.h"
#include "interfaces/XTextureSection.h"

class XBasicRenderer;
class XTexture;
namespace Zor {
class IEnvironment;
}
namespace Zor::Graphic {
class ImageData;
}

// Load flags of a font.
enum : uint32_t {
  FONT_FLAG_PREFER_1BIT_ALPHA = 0x02,  // glyph grid: A1R5G5B5 pages when supported
  FONT_FLAG_ALPHA_SOURCE = 0x04,       // set for grids that carry alpha
  FONT_FLAG_GLYPH_GRID = 0x10,         // built from a 16-column glyph image
  FONT_FLAG_GRID_256 = 0x20,           // 16 rows (codes 0-255) instead of 8 (32-159)
};

class XBasicFont : public XFont {
 public:
  // One letter: its page rectangle and UVs, and the empty columns left of a glyph-grid
  // cell (0 for file fonts; not used for drawing).
  struct tLetter {
    XTextureSection Section;
    int LeftBearing = 0;
  };
  using LetterMap = std::map<uint32_t, tLetter>;

  // The registry is null for the default font (it then cannot reload from a file).
  XBasicFont(XBasicRenderer* renderer, Zor::IEnvironment* registry);

  // Sum of (width + spacing) over the characters that have letters, less one spacing;
  // 0 for a null or empty text.
  int TextLength(const char* text) override;
  // Largest letter height among the text's characters; null measures "ÄÖÜßyg".
  int TextHeight(const char* text) override;
  int LetterSpacing() override { return 2; }
  // Deletes the letter records; the page textures stay in the renderer's list until the
  // renderer destroys the font (DestroyFont takes its pages along).
  ~XBasicFont() override;

  // After a device reset. The pages are restored in place by the renderer, so a font
  // with letters on usable pages keeps them; only a font without letters, or one whose
  // pages could not be restored, is rebuilt from its file (its old pages are destroyed
  // once the new ones exist).
  void Reload() override;
  void ReleaseLetters() override;

  // A font file of letter images. On failure the font keeps what it had before.
  virtual bool Load(const char* file, uint32_t flags, uint32_t colorKey);
  // A 16-column glyph-grid image through the "ImageLoader" service.
  virtual bool LoadFontSquare(const char* file, uint32_t flags, uint32_t colorKey);
  // Letters from the grid image; the texture gives the UV scale (all UVs 0 without).
  virtual void BuildFromSquare(uint32_t flags, XTexture* texture,
                               Zor::Graphic::ImageData* image);
  virtual void Nop() {}
  // Returns the drawn width (width x scaleX), 0 without a letter. Colours 2-4 of 0 take
  // the first.
  virtual float DrawLetterScaled(float x, float y, uint32_t code, float scaleX, float scaleY,
                                 uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float z);
  // Returns the letter's width, 0 without a letter.
  virtual int DrawLetter(int x, int y, uint32_t code, uint32_t colour, float z);
  // Does not reload a font without letters.
  virtual void DrawTextScaled(int x, int y, const std::string& text, float scaleX,
                              float scaleY, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                              float z);
  // Screen text; a font without letters tries one reload per call.
  virtual void DrawText(int x, int y, const std::string& text, uint32_t colour, float z);
  // Text on a quad per letter in space, growing along +x and +y by scale x size.
  virtual void DrawText(const float position[3], const std::string& text,
                        const float scale[2], uint32_t colour);

  // Replaces the letter of a code (tests, the builders).
  void SetLetter(uint32_t code, const tLetter& letter) { m_Letters[code] = letter; }
  const tLetter* FindLetter(uint32_t code) const;
  const LetterMap& Letters() const { return m_Letters; }
  const std::string& FileName() const { return m_FileName; }
  uint32_t LoadFlags() const { return m_LoadFlags; }
  uint32_t KeyColor() const { return m_KeyColor; }
  int CellWidth() const { return m_CellWidth; }
  int CellHeight() const { return m_CellHeight; }
  // The page textures this font made (all in the renderer's texture list).
  const std::vector<XTexture*>& Pages() const { return m_Pages; }

  static constexpr int kPageSize = 256;
  // Largest letter side of a font file: the cell's one-pixel border must fit a page.
  static constexpr int kMaxLetterSide = kPageSize - 2;

 protected:
  friend class CDX9RenderClass;  // the default font is built by the renderer

  // Adds the given textures to the font's pages and destroys, through the renderer, every
  // earlier page that no letter uses any more.
  void ReplacePages(const std::vector<XTexture*>& pages);

  XBasicRenderer* m_pRenderer = nullptr;
  LetterMap m_Letters;
  std::string m_FileName;
  int m_CellWidth = 0;
  int m_CellHeight = 0;
  uint32_t m_LoadFlags = 0;
  uint32_t m_KeyColor = 0;
  Zor::IEnvironment* m_pRegistry = nullptr;
  std::vector<XTexture*> m_Pages;
};
