// XBasicFont: loading (font files and glyph grids), reloading, measuring and drawing.
#include "XBasicFont.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "foundation/FileStream.h"
#include "foundation/IEnvironment.h"
#include "foundation/Log.h"
#include "imaging/ContextDescriptor.h"
#include "imaging/ImageData.h"
#include "imaging/ImageFormatManager.h"
#include "FontFile.h"
#include "FontPacker.h"
#include "XBasicRenderer.h"

using Zor::Graphic::ContextDescriptor;
using Zor::Graphic::ImageData;
using Zor::Graphic::ImageFormat;

namespace {

// "ÄÖÜßyg" in the 8-bit text of the system: capitals with marks and descenders.
const char kHeightSample[] = "\xC4\xD6\xDC\xDFyg";

// Turns the section's pixel rectangle into fractions of its texture, so Texture, X, Y, Width and
// Height must be filled in first. On a 256-wide page, X 25 and Width 10 give U0 = 25/256 and U1 =
// 35/256. A missing or zero-sized texture gets zeros instead of a division by zero.
void SetUV(XTextureSection& s) {
  const XTexture* texture = s.Texture;
  if (!texture || texture->Width <= 0 || texture->Height <= 0) {
    s.U0 = s.U1 = s.V0 = s.V1 = 0.0f;
    return;
  }
  const float w = static_cast<float>(texture->Width);
  const float h = static_cast<float>(texture->Height);
  s.U0 = static_cast<float>(s.X) / w;
  s.V0 = static_cast<float>(s.Y) / h;
  s.U1 = static_cast<float>(s.X + s.Width) / w;
  s.V1 = static_cast<float>(s.Y + s.Height) / h;
}

// Null without a registry, which LoadFontSquare checks before it uses the result. Only the grid
// path needs this service; Load reads its file directly.
IImageFormatManager* ImageLoaderOf(Zor::IEnvironment* registry) {
  if (!registry) return nullptr;
  // The executable's format manager derives from Zor::IService along a single line.
  return static_cast<IImageFormatManager*>(registry->GetService("ImageLoader"));
}

// The nearest whole pixel of a letter's edge; 0 for an edge no window holds (a scale that is
// no number, say), so that the quad's sums stay inside int.
int NearestPixel(float v) {
  // The comparison is false for NaN and infinity alike, so both end up as 0 without reaching
  // lround. Two accepted edges differ by at most about 2e7, which an int holds easily.
  return std::fabs(v) < 1.0e7f ? static_cast<int>(std::lround(v)) : 0;
}

// While a line of screen-space text is drawn, letters that come out smaller than their
// pixels (the 800 x 600 picture in a smaller window) are sampled linearly: point sampling
// drops whole rows and columns of the one-pixel strokes. At their own size or larger the
// magnification filter draws them, and it stays the caller's; so does the minification
// filter once the line is drawn.
class LinearMinification {
 public:
  // The old value is read from the state cache before SetState, as the destructor needs what was
  // set before the linear filter. Stage 0 is the stage the letters' texture is bound to.
  explicit LinearMinification(XBasicRenderer* renderer) : m_Renderer(renderer) {
    if (!m_Renderer) return;
    const XBasicRenderer::StateCache& states = m_Renderer->GetStateCache();
    const auto it = states.find({XRenderer::RS_MINFILTER, 0});
    // Never set: the device's own default, point sampling.
    if (it != states.end()) m_Kept = static_cast<XRenderer::eStateValue>(it->second);
    m_Renderer->SetState(XRenderer::RS_MINFILTER, XRenderer::RSV_LINEAR, 0);
  }
  // Runs when the drawing method returns, after its last letter, so the caller's filter is back on
  // every way out.
  ~LinearMinification() {
    if (m_Renderer) m_Renderer->SetState(XRenderer::RS_MINFILTER, m_Kept, 0);
  }
  // A copy would put the filter back a second time, and possibly too early, so copying is ruled
  // out.
  LinearMinification(const LinearMinification&) = delete;
  LinearMinification& operator=(const LinearMinification&) = delete;

 private:
  XBasicRenderer* m_Renderer;
  XRenderer::eStateValue m_Kept = XRenderer::RSV_POINT;
};

}  // namespace

XBasicFont::XBasicFont(XBasicRenderer* renderer, Zor::IEnvironment* registry)
    : m_pRenderer(renderer), m_pRegistry(registry) {}

XBasicFont::~XBasicFont() { ReleaseLetters(); }

// The pointer refers to the map's own entry: it stays valid while other codes are added, but not
// after ReleaseLetters. Null means that the code has no letter, and every caller tests for it.
const XBasicFont::tLetter* XBasicFont::FindLetter(uint32_t code) const {
  auto it = m_Letters.find(code);
  return it == m_Letters.end() ? nullptr : &it->second;
}

int XBasicFont::TextLength(const char* text) {
  if (!text || !*text) return 0;
  int sum = 0;
  // Read as unsigned char, because a signed char would turn 0xC4 into -60 and then into a huge
  // code that no letter has.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (const tLetter* letter = FindLetter(*p)) sum += letter->Section.Width + LetterSpacing();
  }
  // Each letter found added one spacing, and the last has no neighbour to its right: widths 7 and
  // 5 give 7 + 2 + 5 + 2 - 2 = 14. A sum of 0 means no character had a letter, and subtracting
  // there would return -2.
  return sum != 0 ? sum - LetterSpacing() : 0;
}

// An empty text, or one whose characters have no letters, measures 0; only a null pointer selects
// the sample.
int XBasicFont::TextHeight(const char* text) {
  if (!text) text = kHeightSample;
  int height = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (const tLetter* letter = FindLetter(*p)) height = std::max(height, letter->Section.Height);
  }
  return height;
}

void XBasicFont::ReleaseLetters() { m_Letters.clear(); }

void XBasicFont::Reload() {
  if (!m_pRenderer) return;
  // The renderer restores every page in place after a reset (from its kept image or its
  // file), so building new pages here would only pile up textures on every reset.
  bool pagesUsable = !m_Letters.empty();
  // One page that still needs restoring is enough to rebuild the whole font, since both loaders
  // work on the complete file.
  for (const auto& entry : m_Letters) {
    XTexture* page = entry.second.Section.Texture;
    if (page && page->NeedsRestore()) pagesUsable = false;
  }
  if (pagesUsable) return;
  // The recorded flags choose the loader that built the font. LoadFontSquare sets the grid flag
  // itself, so a grid font comes back here even if its first caller left that flag out.
  if (m_LoadFlags & FONT_FLAG_GLYPH_GRID)
    LoadFontSquare(m_FileName.c_str(), m_LoadFlags, m_KeyColor);
  else
    Load(m_FileName.c_str(), m_LoadFlags, m_KeyColor);
}

// Call this after m_Letters holds the new records: a page counts as used only if a letter points
// to it. Earlier pages still in use are kept, unused ones are destroyed unless they are also in
// the new list, and the new ones are then added without duplicates.
void XBasicFont::ReplacePages(const std::vector<XTexture*>& pages) {
  std::set<XTexture*> used;
  for (const auto& entry : m_Letters) used.insert(entry.second.Section.Texture);
  std::vector<XTexture*> kept;
  for (XTexture* page : m_Pages) {
    if (used.count(page)) kept.push_back(page);
    else if (m_pRenderer && std::find(pages.begin(), pages.end(), page) == pages.end())
      m_pRenderer->DestroyTexture(page);
  }
  for (XTexture* page : pages) {
    if (std::find(kept.begin(), kept.end(), page) == kept.end()) kept.push_back(page);
  }
  m_Pages = kept;
}

bool XBasicFont::Load(const char* file, uint32_t flags, uint32_t colorKey) {
  if (!m_pRenderer || !file) return false;
  Zor::IO::FileStream stream;
  if (!stream.Open(file, 1)) {
    DebugLog("XBasicFont::Load - cannot open %s", file);
    return false;
  }
  FontFile font;
  const bool read = font.Read(stream, colorKey);
  stream.Close();
  // File name and flags are recorded once the version is accepted, whatever the result of the
  // read; Reload works from these two.
  if (font.VersionAccepted) {
    m_FileName = file;
    m_LoadFlags = flags;
  }
  if (!read) {
    DebugLog("XBasicFont::Load - %s is not a usable font file", file);
    return false;
  }

  // Layout in ascending code order; each cell keeps a one-pixel border of the key colour
  // so that filtering never pulls in a neighbour's pixels.
  struct tPlacement {
    // Borrowed from font.Letters, which owns the image; font therefore has to outlive the
    // placements until the pages are filled.
    const Image* Letter;
    size_t Page;
    FontPacker::Rect Cell;
  };
  std::vector<std::unique_ptr<FontPacker>> layout;
  std::map<uint32_t, tPlacement> placements;
  for (const auto& entry : font.Letters) {
    const Image* letter = entry.second.get();
    // Two extra pixels per direction make the border, one on each side: a 10 x 12 letter takes a
    // 12 x 14 cell. The largest letter allowed, 254 pixels, fills a page's full 256.
    const int w = letter->m_Width + 2, h = letter->m_Height + 2;
    if (letter->m_Width > kMaxLetterSide || letter->m_Height > kMaxLetterSide) {
      DebugLog("XBasicFont::Load - Letter too big!");
      return false;
    }
    tPlacement placement{letter, 0, {}};
    bool placed = false;
    // First fit: the pages are tried from the oldest on, so a small letter can still fill a gap on
    // an earlier page. Only when all of them refuse is a new page opened.
    for (size_t i = 0; i < layout.size() && !placed; ++i) {
      if (layout[i]->Insert(w, h, letter, &placement.Cell)) {
        placement.Page = i;
        placed = true;
      }
    }
    if (!placed) {
      layout.push_back(std::make_unique<FontPacker>(kPageSize));
      if (!layout.back()->Insert(w, h, letter, &placement.Cell)) {
        DebugLog("XBasicFont::Load - Section Layout Insert failed!");
        return false;
      }
      placement.Page = layout.size() - 1;
    }
    placements[entry.first] = placement;
  }

  // The font's own pixel format is the fallback when the device supports neither of the two alpha
  // formats below.
  ImageFormat textureFormat = static_cast<ImageFormat>(font.Format);
  if (m_pRenderer->IsTextureFormatSupported(Zor::Graphic::IF_A8R8G8B8, false))
    textureFormat = Zor::Graphic::IF_A8R8G8B8;
  else if (m_pRenderer->IsTextureFormatSupported(Zor::Graphic::IF_A4R4G4B4, false))
    textureFormat = Zor::Graphic::IF_A4R4G4B4;

  // Every page is made and filled before a letter changes: a failure half-way must not
  // leave letters on textures that are destroyed again.
  std::vector<XTexture*> pages;
  LetterMap built;
  // Destroys the pages made so far and returns false, so that a failing step can leave with a
  // single return. m_Letters and m_Pages are still untouched at that point.
  auto fail = [&](const char* message) {
    DebugLog("%s", message);
    for (XTexture* page : pages) m_pRenderer->DestroyTexture(page);
    return false;
  };
  for (size_t i = 0; i < layout.size(); ++i) {
    XTexture* page = m_pRenderer->CreateTexture(kPageSize, kPageSize, textureFormat, 0, false);
    if (!page) return fail("XBasicFont::Load - CreateTexture failed");
    pages.push_back(page);
    ContextDescriptor image;
    // The page image has the font's own format, the same as the letter images copied into it; the
    // change to the texture format comes once per page, after its letters are in.
    if (!image.CreateData(kPageSize, kPageSize, font.Format))
      return fail("XBasicFont::Load - no page image");
    // Filling the whole page first is what gives the borders and the unused areas the key colour.
    image.Box(0, 0, kPageSize, kPageSize, colorKey);
    for (const auto& entry : placements) {
      const tPlacement& placement = entry.second;
      // The placements of all pages share one map in code order, so each pass picks out those of
      // its own page.
      if (placement.Page != i) continue;
      const Image* letter = placement.Letter;
      tLetter record;
      record.Section.Texture = page;
      record.Section.Width = letter->m_Width;
      record.Section.Height = letter->m_Height;
      // Steps over the border: a cell at Left 24, Top 0 puts the letter at X 25, Y 1.
      record.Section.X = placement.Cell.Left + 1;
      record.Section.Y = placement.Cell.Top + 1;
      record.Section.Flags = 0;
      SetUV(record.Section);
      // A letter without pixels skips the copy but still gets its record, so its width counts in
      // measuring and drawing.
      if (letter->m_pData && letter->m_Width && letter->m_Height) {
        ContextDescriptor source;
        source.SetData(letter->m_Width, letter->m_Height, static_cast<int>(letter->LineSize()),
                       font.Format, letter->m_pData);
        source.CopyArea(0, 0, letter->m_Width, letter->m_Height, record.Section.X,
                        record.Section.Y, &image);
      }
      built[entry.first] = record;
    }
    if (!image.ConvertSelfTo(textureFormat, 0, 1, colorKey))
      return fail("XBasicFont::Load - page conversion failed");
    if (!m_pRenderer->CopyDataToTexture(page, &image, 0, 0))
      return fail("XBasicFont::Load - page upload failed");
  }

  // Merges instead of replacing: codes that the file lacks keep their earlier letters.
  // ReplacePages comes afterwards and sees from the merged map which old pages those letters still
  // need.
  for (const auto& entry : built) m_Letters[entry.first] = entry.second;
  ReplacePages(pages);
  m_KeyColor = colorKey;
  DebugLog("XBasicFont::Load - %s: %u letters on %u pages", file,
           static_cast<unsigned>(built.size()), static_cast<unsigned>(pages.size()));
  return true;
}

bool XBasicFont::LoadFontSquare(const char* file, uint32_t flags, uint32_t colorKey) {
  IImageFormatManager* loader = ImageLoaderOf(m_pRegistry);
  if (!loader || !m_pRenderer || !file) return false;
  // The file is loaded twice: this image is for measuring the letters' columns on the CPU, the
  // texture further down is for drawing.
  ImageData* image = loader->LoadImage(file, nullptr);
  if (!image) {
    DebugLog("XBasicFont::LoadFontSquare File %s not found", file);
    return false;
  }
  m_FileName = file;
  m_LoadFlags = flags | FONT_FLAG_GLYPH_GRID;
  // Must be set before BuildFromSquare, which compares the pixels with m_KeyColor to find the
  // empty columns.
  m_KeyColor = colorKey;
  m_CellWidth = image->Width() / 16;
  m_CellHeight = image->Height() / 16;
  // An image format with alpha sets the flag only in the local copy, after m_LoadFlags was stored;
  // a reload works it out again from the image.
  const uint32_t format = image->GetImageFormat();
  if (format == Zor::Graphic::IF_A1R5G5B5 || format == Zor::Graphic::IF_A8R8G8B8)
    flags |= FONT_FLAG_ALPHA_SOURCE;

  ImageFormat textureFormat = Zor::Graphic::IF_A8R8G8B8;
  if ((flags & FONT_FLAG_PREFER_1BIT_ALPHA) &&
      m_pRenderer->IsTextureFormatSupported(Zor::Graphic::IF_A1R5G5B5, false))
    textureFormat = Zor::Graphic::IF_A1R5G5B5;
  // Alpha in the source outranks the 1-bit preference: A8R8G8B8 if supported, then A4R4G4B4, and
  // only without both does the choice made above stand.
  if (flags & FONT_FLAG_ALPHA_SOURCE) {
    if (m_pRenderer->IsTextureFormatSupported(Zor::Graphic::IF_A8R8G8B8, false))
      textureFormat = Zor::Graphic::IF_A8R8G8B8;
    else if (m_pRenderer->IsTextureFormatSupported(Zor::Graphic::IF_A4R4G4B4, false))
      textureFormat = Zor::Graphic::IF_A4R4G4B4;
  }

  XTexture* texture = m_pRenderer->LoadTexture(file, textureFormat, colorKey, 0);
  if (!texture) {
    delete image;
    return false;
  }
  BuildFromSquare(flags, texture, image);
  // Deleted through its virtual destructor: the executable made it.
  delete image;
  // Runs after the letters point to the new texture, so the previous grid page is no longer in use
  // unless letters outside the rebuilt codes still need it.
  ReplacePages({texture});
  return true;
}

// Cuts the image into cells and trims each to its used columns, which makes the font proportional.
// Rectangles are measured in image pixels but divided by the texture's size in SetUV, so both must
// have the same dimensions for the UVs to fit.
void XBasicFont::BuildFromSquare(uint32_t flags, XTexture* texture, ImageData* image) {
  if (!image) return;
  const int cellWidth = image->Width() / 16;
  // A sixteenth of the height in both modes, so with 8 rows only the upper half of the image is
  // read.
  const int cellHeight = image->Height() / 16;
  const bool allCodes = (flags & FONT_FLAG_GRID_256) != 0;
  const int rows = allCodes ? 16 : 8;
  const bool hasPixels = image->m_pData != nullptr;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < 16; ++c) {
      // Row 2, column 1 is code 33 in a 256-code grid; in the short grid, which starts at the
      // space, it is 32 + 1 + 32 = 65, the capital A.
      const uint32_t code = static_cast<uint32_t>(16 * r + c + (allCodes ? 0 : 32));
      const int cellX = c * cellWidth, cellY = r * cellHeight;
      // A column is used when at least one of its pixels differs from the key colour. Without
      // pixel data every column counts as empty.
      auto columnUsed = [&](int column) {
        if (!hasPixels) return false;
        for (int y = 0; y < cellHeight; ++y) {
          if (image->GetPixelARGB(cellX + column, cellY + y) != m_KeyColor) return true;
        }
        return false;
      };
      // The starting values, left = cellWidth and right = 0, survive only if no column is used,
      // and so mark an empty cell. With columns 3 to 9 used in a 16-wide cell, left is 3, right is
      // 9 and the width 7.
      int left = cellWidth;
      for (int x = 0; x < cellWidth; ++x) {
        if (columnUsed(x)) {
          left = x;
          break;
        }
      }
      int right = 0;
      for (int x = cellWidth - 1; x >= 0; --x) {
        if (columnUsed(x)) {
          right = x;
          break;
        }
      }
      // An empty cell gets about half the cell's width, as a width of nothing would make its
      // character vanish from the line: 16 columns give 0 to 7, so 8 pixels.
      if (left > right) {
        left = 0;
        right = (cellWidth - 1) / 2;
      }
      tLetter letter;
      letter.Section.Texture = texture;
      letter.Section.Width = right - left + 1;
      letter.Section.Height = cellHeight;
      letter.Section.X = cellX + left;
      letter.Section.Y = cellY;
      letter.Section.Flags = 0;
      SetUV(letter.Section);
      letter.LeftBearing = left;
      m_Letters[code] = letter;
    }
  }
  // The space has no strokes to measure, so it takes the width of the capital I (code 73) instead
  // of the half cell. This has to wait until the loop has measured both.
  auto space = m_Letters.find(32);
  auto capitalI = m_Letters.find(73);
  if (space != m_Letters.end() && capitalI != m_Letters.end())
    space->second.Section.Width = capitalI->second.Section.Width;
}

float XBasicFont::DrawLetterScaled(float x, float y, uint32_t code, float scaleX, float scaleY,
                                   uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                                   float z) {
  const tLetter* letter = FindLetter(code);
  if (!letter || !m_pRenderer) return 0.0f;
  const XTextureSection& s = letter->Section;
  const float uv[4][2] = {{s.U0, s.V0}, {s.U1, s.V0}, {s.U0, s.V1}, {s.U1, s.V1}};
  // Both edges go to the nearest whole pixel: cutting the position and the size apart would
  // narrow every letter by up to a pixel and leave that much more gap after it, so that a
  // scaled line falls apart into uneven pieces ("Nam e").
  const int left = NearestPixel(x), top = NearestPixel(y);
  // With x = 10.4, width 7 and scale 0.8 the right edge is 16.0, so the quad runs from 10 to 16
  // and is 6 wide; cutting 10.4 and 5.6 separately would leave 5.
  const int right = NearestPixel(x + s.Width * scaleX);
  const int bottom = NearestPixel(y + s.Height * scaleY);
  m_pRenderer->SetTexture(0, s.Texture);
  m_pRenderer->RenderQuad2dUV(left, top, right - left, bottom - top, uv[0], uv[1], uv[2], uv[3],
                              c1, c2, c3, c4, z);
  // The unrounded width, so that DrawTextScaled can add up exact positions and the rounding of one
  // letter never shifts the next.
  return s.Width * scaleX;
}

int XBasicFont::DrawLetter(int x, int y, uint32_t code, uint32_t colour, float z) {
  const tLetter* letter = FindLetter(code);
  if (!letter || !m_pRenderer) return 0;
  const XTextureSection& s = letter->Section;
  const float uv[4][2] = {{s.U0, s.V0}, {s.U1, s.V0}, {s.U0, s.V1}, {s.U1, s.V1}};
  m_pRenderer->SetTexture(0, s.Texture);
  m_pRenderer->RenderQuad2dUV(x, y, s.Width, s.Height, uv[0], uv[1], uv[2], uv[3], colour,
                              colour, colour, colour, z);
  return s.Width;
}

void XBasicFont::DrawTextScaled(int x, int y, const std::string& text, float scaleX,
                                float scaleY, uint32_t c1, uint32_t c2, uint32_t c3,
                                uint32_t c4, float z) {
  LinearMinification filter(m_pRenderer);
  // Kept as a float along the line: at scale 0.5 a letter 7 wide advances by 3.5 + 1 = 4.5 pixels,
  // and only the drawn edges are rounded.
  float position = static_cast<float>(x);
  for (unsigned char code : text) {
    position += DrawLetterScaled(position, static_cast<float>(y), code, scaleX, scaleY, c1, c2,
                                 c3, c4, z) +
                LetterSpacing() * scaleX;
  }
}

void XBasicFont::DrawText(int x, int y, const std::string& text, uint32_t colour, float z) {
  if (m_Letters.empty()) Reload();
  // Tested again because the reload can fail, for instance when the file cannot be opened.
  if (m_Letters.empty()) {
    DebugLog("CBasicFont::DrawText no letters");
    return;
  }
  // The 2-D scale may draw the letters smaller than their pixels too.
  LinearMinification filter(m_pRenderer);
  for (unsigned char code : text) x += DrawLetter(x, y, code, colour, z) + LetterSpacing();
}

void XBasicFont::DrawText(const float position[3], const std::string& text,
                          const float scale[2], uint32_t colour) {
  if (!position || !scale) return;
  if (m_Letters.empty()) Reload();
  if (m_Letters.empty()) {
    DebugLog("CBasicFont::DrawText no letters");
    return;
  }
  if (!m_pRenderer) return;
  float x = position[0];
  const float y = position[1], z = position[2];
  for (unsigned char code : text) {
    const tLetter* letter = FindLetter(code);
    // A character without a letter takes no room here, just as in TextLength.
    if (!letter) continue;
    const XTextureSection& s = letter->Section;
    const float right = x + scale[0] * s.Width;
    const float bottom = y + scale[1] * s.Height;
    const float p1[3] = {x, y, z}, p2[3] = {right, y, z};
    const float p3[3] = {x, bottom, z}, p4[3] = {right, bottom, z};
    m_pRenderer->SetTexture(0, s.Texture);
    m_pRenderer->RenderQuad3d(p1, p2, p3, p4, s.U0, s.V0, s.U1, s.V1, colour, 0, 0, 0);
    // The spacing is scaled along with the letter, since x is in units of space, not pixels: width
    // 7 at scale 0.1 advances by (2 + 7) x 0.1 = 0.9.
    x += (LetterSpacing() + s.Width) * scale[0];
  }
}
