// Bitmap fonts: the font file reader and its malformed-input sweep, the page packer, the
// glyph-grid builder, measuring and drawing, loading onto pages (with failures half-way),
// reloads after a reset, the default GDI font; then Pentarch.dll drawing text on a real
// device and keeping its texture count across a reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DllHarness.h"
#include "testsupport/GuiFontLine.h"
#include "DrawingDoubles.h"
#include "FontFixtures.h"
#include "foundation/MemoryStream.h"
#include "imaging/ImageFormatManager.h"
#include "CDX9Texture.h"
#include "FontFile.h"
#include "FontPacker.h"
#include "XBasicFont.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Skip.h"

using namespace FontFixtures;
using Zor::Graphic::ImageData;

namespace {

bool ReadBytes(const std::vector<uint8_t>& bytes, FontFile& font) {
  MemoryStream stream;
  stream.Open(const_cast<uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()), 1);
  return font.Read(stream, 0);
}

// An A8R8G8B8 picture of 16 x 16 cells, all 0x00000000 except what paint sets.
ImageData* GridImage(int cellW, int cellH, const std::function<void(ImageData&)>& paint) {
  ImageData* image = new ImageData;
  image->CreateData(16 * cellW, 16 * cellH, Zor::Graphic::IF_A8R8G8B8);
  if (paint) paint(*image);
  return image;
}

void SetArgb(ImageData& image, int x, int y, uint32_t argb) {
  std::memcpy(image.GetPixelData(x, y), &argb, 4);
}

// Paints columns [from, to] of cell (c, r) opaque white.
void PaintColumns(ImageData& image, int cellW, int cellH, int c, int r, int from, int to) {
  for (int x = from; x <= to; ++x)
    for (int y = 0; y < cellH; ++y) SetArgb(image, c * cellW + x, r * cellH + y, 0xFFFFFFFFu);
}

class ImageEnvironment : public RecordingEnvironment {
 public:
  FakeImageLoader Loader;
  Zor::IService* GetService(const char* name) override {
    return std::string(name) == "ImageLoader" ? &Loader : nullptr;
  }
};

// A drawing device whose texture creation fails once a budget is spent.
class BudgetDevice : public DrawingDevice {
 public:
  int TexturesLeft = 1 << 30;
  HRESULT STDMETHODCALLTYPE CreateTexture(UINT w, UINT h, UINT levels, DWORD usage, D3DFORMAT f,
                                          D3DPOOL pool, IDirect3DTexture9** out,
                                          HANDLE* shared) override {
    if (TexturesLeft <= 0) {
      *out = nullptr;
      return D3DERR_OUTOFVIDEOMEMORY;
    }
    --TexturesLeft;
    return DrawingDevice::CreateTexture(w, h, levels, usage, f, pool, out, shared);
  }
};

// A renderer on the doubles that can forget every state set, as a new one has none.
class FontRenderer : public DoubleRenderer {
 public:
  void ForgetStates() { m_StateCache.clear(); }
};
using R = XRenderer;

class Fonts : public ::testing::Test {
 protected:
  void SetUp() override {
    renderer.Attach(&device, &d3d);
    renderer.SetRegistry(&environment);
  }
  XBasicFont* LoadFile(const std::vector<uint8_t>& bytes, const char* name = "font_test.fnt") {
    TempFile file(name, bytes);
    return static_cast<XBasicFont*>(renderer.LoadFont(file.Name(), 0));
  }
  // The 32-bit texel (x, y) of a page.
  static uint32_t Texel(XTexture* page, int x, int y) {
    auto* fake = static_cast<FakeTexture9*>(static_cast<CDX9Texture*>(page)->D3DTexture);
    return fake->Pixel32(0, x, y);
  }

  BudgetDevice device;
  FormatDirect3D d3d;
  ImageEnvironment environment;
  FontRenderer renderer;  // destroyed first: its textures release into the doubles
};

}  // namespace

// --------------------------------------------------------------------------------------
// Font file reader

TEST(FontFileReader, ReadsLettersPixelsAndReplacesRepeatedCodes) {
  std::vector<Letter> letters{AlphaLetter('A', 3, 2, [](int x, int y) { return uint8_t(10 * y + x); }),
                              SolidLetter('B', 1, 1, 7), SolidLetter('A', 2, 2, 9)};
  FontFile font;
  ASSERT_TRUE(ReadBytes(FontBytes(letters), font));
  EXPECT_EQ(font.Format, Zor::Graphic::IF_A8);
  ASSERT_EQ(font.Letters.size(), 2u);
  const Image& a = *font.Letters.at('A');
  EXPECT_EQ(a.m_Width, 2);  // the later 'A' replaced the first
  EXPECT_EQ(a.m_Height, 2);
  EXPECT_EQ(a.m_pData[3], 9);
  EXPECT_EQ(font.Letters.at('B')->m_pData[0], 7);
}

TEST(FontFileReader, FormatsAndChunkListVariants) {
  // Format 1 is read as 8; 32-bit letters keep four bytes a pixel.
  FontFile indexed;
  ASSERT_TRUE(ReadBytes(FontBytes({SolidLetter('x', 2, 2)}, 1), indexed));
  EXPECT_EQ(indexed.Format, Zor::Graphic::IF_A8);

  Letter wide{'w', 2, 1, {1, 2, 3, 4, 5, 6, 7, 8}};
  FontFile argb;
  ASSERT_TRUE(ReadBytes(FontBytes({wide}, 7), argb));
  EXPECT_EQ(argb.Letters.at('w')->DataSize(), 8u);
  EXPECT_EQ(argb.Letters.at('w')->m_pData[7], 8);

  // The end of the data closes the list like a 0 id.
  FontFile open;
  EXPECT_TRUE(ReadBytes(FontBytes({SolidLetter('a', 1, 1)}, 8, 3, false), open));
  EXPECT_EQ(open.Letters.size(), 1u);

  // Unknown ids carry no payload; the letters chunk may follow them.
  std::vector<uint8_t> bytes{3, 8};
  PutU32(bytes, 1);
  PutU32(bytes, 7);
  PutU32(bytes, 0x12345678);
  PutU32(bytes, 1);
  PutU32(bytes, 'q');
  PutU32(bytes, 1);
  PutU32(bytes, 1);
  bytes.push_back(0x80);
  FontFile skipped;
  ASSERT_TRUE(ReadBytes(bytes, skipped));
  EXPECT_EQ(skipped.Letters.at('q')->m_pData[0], 0x80);

  // A count of 0 reads no letters even from a letters chunk.
  FontFile empty;
  EXPECT_TRUE(ReadBytes(FontBytes({}, 8, 3, true, 0), empty));
  EXPECT_TRUE(empty.Letters.empty());
}

TEST(FontFileReader, MalformedFilesFailWithALogLine) {
  TestSupport::LogCapture log;
  std::vector<uint8_t> huge{3, 8};
  PutU32(huge, 1);
  PutU32(huge, 1);
  PutU32(huge, 'A');
  PutU32(huge, 0xFFFFFFFFu);
  PutU32(huge, 0xFFFFFFFFu);
  struct Case {
    const char* What;
    std::vector<uint8_t> Bytes;
    const char* Line;
  } cases[] = {
      {"version 2", FontBytes({SolidLetter('a', 1, 1)}, 8, 2), "wrong version"},
      {"empty file", {}, "wrong version"},
      {"format 0", FontBytes({SolidLetter('a', 1, 1)}, 0), "unsupported pixel format"},
      {"format 10", FontBytes({SolidLetter('a', 1, 1)}, 10), "unsupported pixel format"},
      {"format 11 (needs a palette)", FontBytes({SolidLetter('a', 1, 1)}, 11),
       "unsupported pixel format"},
      {"format 14", FontBytes({SolidLetter('a', 1, 1)}, 14), "unsupported pixel format"},
      {"header cut", {3, 8, 1, 0}, "header truncated"},
      {"width 255", FontBytes({SolidLetter('a', 255, 10)}), "Letter too big!"},
      {"height 255", FontBytes({SolidLetter('a', 10, 255)}), "Letter too big!"},
      {"width and height 2^32-1", huge, "Letter too big!"},
      {"count beyond the letters", FontBytes({SolidLetter('a', 1, 1)}, 8, 3, false, 0xFFFFFFFF),
       "truncated"},
      {"pixels cut", [] {
         auto b = FontBytes({SolidLetter('a', 20, 20)}, 8, 3, false);
         b.resize(b.size() - 1);
         return b;
       }(),
       "the file ends first"},
  };
  for (const Case& c : cases) {
    log.Clear();
    FontFile font;
    EXPECT_FALSE(ReadBytes(c.Bytes, font)) << c.What;
    EXPECT_TRUE(log.Contains(c.Line)) << c.What;
  }
}

TEST(FontFileReader, TruncatedAndFlippedFilesNeverReadPastTheData) {
  std::vector<Letter> letters{AlphaLetter('A', 5, 4, [](int x, int y) { return uint8_t(x * y); }),
                              SolidLetter('B', 3, 3), SolidLetter(0xC4, 2, 6)};
  const std::vector<uint8_t> valid = FontBytes(letters, 8, 3, false);
  // Every cut inside the header or a letter fails; the end of the data in place of a
  // chunk id is a valid end.
  for (size_t n = 0; n < valid.size(); ++n) {
    std::vector<uint8_t> cut(valid.begin(), valid.begin() + n);
    FontFile font;
    // Only cuts before the first letter read: the data ends where a chunk id would be.
    EXPECT_EQ(ReadBytes(cut, font), n >= 6 && n < 10) << n;
  }
  for (size_t i = 0; i < valid.size(); ++i) {
    for (uint8_t flip : {uint8_t(0x01), uint8_t(0x80), uint8_t(0xFF)}) {
      std::vector<uint8_t> bad = valid;
      bad[i] ^= flip;
      FontFile font;
      if (ReadBytes(bad, font)) {
        for (const auto& entry : font.Letters) {
          EXPECT_LE(entry.second->m_Width, 254);
          EXPECT_LE(entry.second->m_Height, 254);
        }
      }
    }
  }
}

// --------------------------------------------------------------------------------------
// Page packer

TEST(FontPage, PackerFillsAPageAndRefusesWhatDoesNotFit) {
  int payload = 0;
  FontPacker whole(256);
  FontPacker::Rect r;
  EXPECT_TRUE(whole.Insert(256, 256, &payload, &r));
  EXPECT_EQ(r.Left, 0);
  EXPECT_EQ(r.Right, 256);
  EXPECT_FALSE(whole.Insert(1, 1, &payload));

  FontPacker page(256);
  EXPECT_FALSE(page.Insert(257, 1, &payload));
  EXPECT_FALSE(page.Insert(1, 257, &payload));
  std::set<std::pair<int, int>> corners;
  for (int i = 0; i < 64; ++i) {
    ASSERT_TRUE(page.Insert(32, 32, &payload, &r)) << i;
    EXPECT_EQ(r.Width(), 32);
    EXPECT_EQ(r.Height(), 32);
    EXPECT_EQ(r.Left % 32, 0);
    EXPECT_EQ(r.Top % 32, 0);
    corners.insert({r.Left, r.Top});
  }
  EXPECT_EQ(corners.size(), 64u);  // no two cells overlap
  EXPECT_FALSE(page.Insert(32, 32, &payload));
  EXPECT_FALSE(page.Insert(1, 1, &payload));
}

TEST(FontPage, SplitsAlongTheLongerLeftover) {
  int payload = 0;
  FontPacker page(256);
  FontPacker::Rect r;
  // Leftover height 236 is below leftover width 246: a column of width 10 is cut first.
  ASSERT_TRUE(page.Insert(10, 20, &payload, &r));
  EXPECT_EQ(r.Left, 0);
  EXPECT_EQ(r.Top, 0);
  EXPECT_EQ(r.Right, 10);
  EXPECT_EQ(r.Bottom, 20);
  ASSERT_TRUE(page.Insert(10, 20, &payload, &r));
  EXPECT_EQ(r.Left, 0);
  EXPECT_EQ(r.Top, 20);
  // A wider cell does not fit the column and goes right of it.
  ASSERT_TRUE(page.Insert(30, 5, &payload, &r));
  EXPECT_EQ(r.Left, 10);
  EXPECT_EQ(r.Top, 0);
}

// --------------------------------------------------------------------------------------
// Glyph grids

TEST(GlyphGrid, RowsCodesCellSizesAndBearings) {
  XTexture texture;
  texture.Width = 512;
  texture.Height = 256;
  std::unique_ptr<ImageData> image(GridImage(20, 10, [](ImageData& im) {
    PaintColumns(im, 20, 10, 1, 0, 5, 5);   // cell (1, 0): one column at 5
    PaintColumns(im, 20, 10, 9, 2, 2, 13);  // cell (9, 2): columns 2-13
  }));
  XBasicFont all(nullptr, nullptr);
  all.BuildFromSquare(FONT_FLAG_GRID_256, &texture, image.get());
  EXPECT_EQ(all.Letters().size(), 256u);
  const XBasicFont::tLetter* one = all.FindLetter(1);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->Section.Width, 1);
  EXPECT_EQ(one->Section.Height, 10);
  EXPECT_EQ(one->LeftBearing, 5);
  EXPECT_EQ(one->Section.X, 25);
  EXPECT_EQ(one->Section.Y, 0);
  EXPECT_FLOAT_EQ(one->Section.U0, 25.0f / 512);
  EXPECT_FLOAT_EQ(one->Section.U1, 26.0f / 512);
  EXPECT_FLOAT_EQ(one->Section.V1, 10.0f / 256);
  const XBasicFont::tLetter* wide = all.FindLetter(2 * 16 + 9);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(wide->Section.Width, 12);
  EXPECT_EQ(wide->Section.X, 9 * 20 + 2);
  EXPECT_EQ(wide->Section.Y, 20);
  // An empty 20-pixel cell: columns 0 to (20 - 1) / 2.
  EXPECT_EQ(all.FindLetter(200)->Section.Width, 10);
  EXPECT_EQ(all.FindLetter(200)->LeftBearing, 0);

  // Without flag 0x20 eight rows, row 0 holding code 32.
  XBasicFont half(nullptr, nullptr);
  half.BuildFromSquare(0, &texture, image.get());
  EXPECT_EQ(half.Letters().size(), 128u);
  EXPECT_EQ(half.Letters().begin()->first, 32u);
  EXPECT_EQ(half.Letters().rbegin()->first, 159u);
  EXPECT_EQ(half.FindLetter(33)->Section.Width, 1);
  EXPECT_EQ(half.FindLetter(33)->LeftBearing, 5);
  EXPECT_EQ(half.FindLetter(160), nullptr);
}

TEST(GlyphGrid, SpaceTakesTheWidthOfCapitalIAndUVsNeedATexture) {
  std::unique_ptr<ImageData> image(GridImage(16, 16, [](ImageData& im) {
    PaintColumns(im, 16, 16, 73 % 16, 73 / 16, 6, 8);  // 'I': 3 columns
    SetArgb(im, 32 % 16 * 16 + 4, 32 / 16 * 16 + 3, 0x01000000u);  // a faint dot in ' '
  }));
  XBasicFont font(nullptr, nullptr);
  font.BuildFromSquare(FONT_FLAG_GRID_256, nullptr, image.get());
  EXPECT_EQ(font.FindLetter('I')->Section.Width, 3);
  EXPECT_EQ(font.FindLetter(' ')->Section.Width, 3);
  EXPECT_EQ(font.FindLetter(' ')->LeftBearing, 4);  // the dot is not the key colour
  EXPECT_EQ(font.FindLetter('A')->Section.Width, 8);  // empty 16-pixel cell
  EXPECT_EQ(font.FindLetter('A')->Section.U1, 0.0f);
  EXPECT_EQ(font.FindLetter('A')->Section.V1, 0.0f);
}

TEST(GlyphGrid, OnlyPixelsEqualToTheKeyColourAreEmpty) {
  // A 24-bit grid reads with alpha 0xFF, so a 0x00RRGGBB key never matches: every cell is
  // full width. Grids are authored as 32-bit pictures with a background of 0.
  ImageData rgb;
  rgb.CreateData(256, 256, Zor::Graphic::IF_R8G8B8);
  XBasicFont font(nullptr, nullptr);
  font.BuildFromSquare(FONT_FLAG_GRID_256, nullptr, &rgb);
  EXPECT_EQ(font.FindLetter('A')->Section.Width, 16);
}

// --------------------------------------------------------------------------------------
// Measuring and drawing

TEST(FontMeasure, LengthAndHeight) {
  XBasicFont font(nullptr, nullptr);
  XBasicFont::tLetter a, b, umlaut, y;
  a.Section.Width = 5;
  a.Section.Height = 10;
  b.Section.Width = 6;
  b.Section.Height = 11;
  umlaut.Section.Width = 7;
  umlaut.Section.Height = 14;
  y.Section.Width = 4;
  y.Section.Height = 12;
  font.SetLetter('A', a);
  font.SetLetter('B', b);
  font.SetLetter(0xC4, umlaut);
  font.SetLetter('y', y);
  EXPECT_EQ(font.TextLength("AB"), 13);
  EXPECT_EQ(font.TextLength("A"), 5);
  EXPECT_EQ(font.TextLength("A?B"), 13);  // unknown characters count nothing
  EXPECT_EQ(font.TextLength("??"), 0);
  EXPECT_EQ(font.TextLength(""), 0);
  EXPECT_EQ(font.TextLength(nullptr), 0);
  EXPECT_EQ(font.TextLength("\xC4"), 7);  // bytes above 0x7F are codes, not negatives
  EXPECT_EQ(font.TextHeight("AB"), 11);
  EXPECT_EQ(font.TextHeight(nullptr), 14);  // the sample "ÄÖÜßyg"
  EXPECT_EQ(font.TextHeight(""), 0);
  EXPECT_EQ(font.LetterSpacing(), 2);
}

TEST_F(Fonts, DrawTextPlacesOneQuadPerLetterAndAdvancesBySpacing) {
  XBasicFont* font = LoadFile(FontBytes({SolidLetter('A', 5, 7), SolidLetter(0xE9, 3, 4)}));
  ASSERT_NE(font, nullptr);
  device.Draws.clear();
  renderer.RenderText(font, 10, 20, "A?\xE9", 0xFF00FF00u, 0.5f);
  renderer.FlushQuads();
  const std::vector<DrawingDevice::tQuad> quads = device.Quads();
  ASSERT_EQ(quads.size(), 2u);
  struct V {
    float X, Y, Z, Rhw;
    uint32_t Colour;
    float U, Vv;
  };
  const V a0 = quads[0].Vertex<V>(0), a3 = quads[0].Vertex<V>(3);
  const V e0 = quads[1].Vertex<V>(0);
  EXPECT_FLOAT_EQ(a0.X, 9.5f);
  EXPECT_FLOAT_EQ(a0.Y, 19.5f);
  EXPECT_FLOAT_EQ(a3.X - a0.X, 5.0f);
  EXPECT_FLOAT_EQ(a3.Y - a0.Y, 7.0f);
  EXPECT_FLOAT_EQ(a0.Z, 0.5f);
  EXPECT_EQ(a0.Colour, 0xFF00FF00u);
  EXPECT_EQ(quads[0].Vertex<V>(2).Colour, 0xFF00FF00u);
  // 'A' (5) + 2, then '?' without a letter: 2 more.
  EXPECT_FLOAT_EQ(e0.X - a0.X, 9.0f);
  const XBasicFont::tLetter* letter = font->FindLetter(0xE9);
  EXPECT_FLOAT_EQ(e0.U, letter->Section.U0);
  EXPECT_FLOAT_EQ(quads[1].Vertex<V>(3).Vv, letter->Section.V1);
  EXPECT_EQ(quads[1].Draw->Texture,
            static_cast<CDX9Texture*>(letter->Section.Texture)->D3DTexture);
}

TEST_F(Fonts, ScaledAnd3dTextAdvanceByScaledWidths) {
  XBasicFont* font = LoadFile(FontBytes({SolidLetter('A', 5, 7), SolidLetter('B', 3, 4)}));
  ASSERT_NE(font, nullptr);
  struct V {
    float X, Y, Z, Rhw;
    uint32_t Colour;
    float U, Vv;
  };
  device.Draws.clear();
  renderer.RenderTextScaled(font, 0, 0, "AB", 2.0f, 3.0f, 1, 2, 3, 4, 0.0f);
  renderer.FlushQuads();
  const std::vector<DrawingDevice::tQuad> quads = device.Quads();
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_FLOAT_EQ(quads[0].Vertex<V>(3).X - quads[0].Vertex<V>(0).X, 10.0f);
  EXPECT_FLOAT_EQ(quads[0].Vertex<V>(3).Y - quads[0].Vertex<V>(0).Y, 21.0f);
  EXPECT_EQ(quads[0].Vertex<V>(3).Colour, 4u);
  // (5 + 2) x 2.
  EXPECT_FLOAT_EQ(quads[1].Vertex<V>(0).X - quads[0].Vertex<V>(0).X, 14.0f);

  struct L {
    float X, Y, Z, NX, NY, NZ;
    uint32_t Colour;
    float U, Vv;
  };
  device.Draws.clear();
  const float at[3] = {1.0f, 2.0f, 3.0f}, scale[2] = {0.5f, 0.25f};
  renderer.RenderText3d(font, at, "A?B", scale, 0xFF112233u);
  ASSERT_EQ(device.Draws.size(), 2u);
  EXPECT_FLOAT_EQ(device.Draws[0].Vertex<L>(3).X, 3.5f);
  EXPECT_FLOAT_EQ(device.Draws[0].Vertex<L>(3).Y, 3.75f);
  EXPECT_FLOAT_EQ(device.Draws[0].Vertex<L>(0).Z, 3.0f);
  EXPECT_EQ(device.Draws[0].Vertex<L>(2).Colour, 0xFF112233u);
  // Unknown characters do not advance in space: (2 + 5) x 0.5 after 'A' only.
  EXPECT_FLOAT_EQ(device.Draws[1].Vertex<L>(0).X, 4.5f);
}

// The 800 x 600 picture in a 700-pixel window: each letter's edges go to the nearest whole
// pixel, so that no letter loses a column to the cut and no gap grows by it.
TEST_F(Fonts, ScaledLettersTakeTheNearestWholePixelsAtBothEdges) {
  XBasicFont* font = LoadFile(FontBytes({SolidLetter('m', 9, 16), SolidLetter('l', 2, 16),
                                         SolidLetter('e', 7, 16)}));
  ASSERT_NE(font, nullptr);
  struct V {
    float X, Y, Z, Rhw;
    uint32_t Colour;
    float U, Vv;
  };
  device.Draws.clear();
  renderer.RenderTextScaled(font, 3, 10, "mle", 0.875f, 0.8f, 0xFF000000u, 0, 0, 0, 0.0f);
  renderer.FlushQuads();
  const std::vector<DrawingDevice::tQuad> quads = device.Quads();
  ASSERT_EQ(quads.size(), 3u);
  // Left edges at 3, 12.625 and 16.125 (each after the one before by its width and the
  // spacing of 2, times 0.875), right edges at 10.875, 14.375 and 22.25; 12.8 high from 10.
  const struct {
    float Left, Right;
  } edges[] = {{3, 11}, {13, 14}, {16, 22}};
  for (size_t i = 0; i < quads.size(); ++i) {
    EXPECT_FLOAT_EQ(quads[i].Vertex<V>(0).X, edges[i].Left - 0.5f) << i;
    EXPECT_FLOAT_EQ(quads[i].Vertex<V>(3).X, edges[i].Right - 0.5f) << i;
    EXPECT_FLOAT_EQ(quads[i].Vertex<V>(0).Y, 9.5f) << i;
    EXPECT_FLOAT_EQ(quads[i].Vertex<V>(3).Y, 22.5f) << i;
  }
  // The letter still spans its whole section.
  const XBasicFont::tLetter* m = font->FindLetter('m');
  EXPECT_FLOAT_EQ(quads[0].Vertex<V>(0).U, m->Section.U0);
  EXPECT_FLOAT_EQ(quads[0].Vertex<V>(3).U, m->Section.U1);

  // A scale that is no number draws nothing that reaches beyond the target.
  device.Draws.clear();
  renderer.RenderTextScaled(font, 3, 10, "m", std::nanf(""), 1.0f, 0xFF000000u, 0, 0, 0, 0.0f);
  renderer.FlushQuads();
  for (const DrawingDevice::tQuad& quad : device.Quads())
    EXPECT_LE(std::fabs(quad.Vertex<V>(3).X), 1.0e7f);
}

// Letters drawn smaller than their pixels are sampled linearly while the line is drawn:
// point sampling would drop whole rows and columns of their strokes. The caller's filter,
// or the device's point sampling when none was set, is in force again after the line.
TEST_F(Fonts, ScreenTextSamplesMinifiedLettersLinearlyAndGivesTheFilterBack) {
  XBasicFont* font = LoadFile(FontBytes({SolidLetter('A', 5, 7)}));
  ASSERT_NE(font, nullptr);
  const std::string linear = "SAMP 0 " + std::to_string(D3DSAMP_MINFILTER) + " " +
                             std::to_string(D3DTEXF_LINEAR);
  const std::string point = "SAMP 0 " + std::to_string(D3DSAMP_MINFILTER) + " " +
                            std::to_string(D3DTEXF_POINT);
  const std::string magnify = "SAMP 0 " + std::to_string(D3DSAMP_MAGFILTER);
  // The last minification filter the device was given before call number end.
  auto filterAt = [&](size_t end) {
    std::string last = "none";
    for (size_t i = 0; i < end && i < device.Calls.size(); ++i)
      if (device.Calls[i] == linear || device.Calls[i] == point) last = device.Calls[i];
    return last;
  };
  const struct {
    const char* What;
    bool Scaled;
    int CallerFilter;  // 0: none set
  } cases[] = {{"text, filter never set", false, 0},
               {"text after point", false, XRenderer::RSV_POINT},
               {"text after linear", false, XRenderer::RSV_LINEAR},
               {"scaled text, filter never set", true, 0},
               {"scaled text after point", true, XRenderer::RSV_POINT},
               {"scaled text after linear", true, XRenderer::RSV_LINEAR}};
  for (const auto& c : cases) {
    renderer.ForgetStates();
    if (c.CallerFilter)
      renderer.SetState(XRenderer::RS_MINFILTER, XRenderer::eStateValue(c.CallerFilter), 0);
    renderer.FlushQuads();
    device.Draws.clear();
    device.Forget();
    if (c.Scaled)
      renderer.RenderTextScaled(font, 0, 0, "AA", 0.875f, 0.875f, 0xFF000000u, 0, 0, 0, 0.0f);
    else
      renderer.RenderText(font, 0, 0, "AA", 0xFF000000u, 0.0f);
    renderer.FlushQuads();
    ASSERT_EQ(device.Quads().size(), 2u) << c.What;
    const bool wasLinear = c.CallerFilter == XRenderer::RSV_LINEAR;
    // Already linear: nothing to set; otherwise linear for the letters and back after them.
    EXPECT_EQ(filterAt(device.Draws[0].CallsBefore), wasLinear ? "none" : linear) << c.What;
    EXPECT_EQ(filterAt(device.Calls.size()), wasLinear ? "none" : point) << c.What;
    for (const std::string& call : device.Calls)
      EXPECT_NE(call.compare(0, magnify.size(), magnify), 0) << c.What << ": " << call;
    const auto kept = renderer.GetStateCache().find({XRenderer::RS_MINFILTER, 0});
    ASSERT_NE(kept, renderer.GetStateCache().end()) << c.What;
    EXPECT_EQ(kept->second, uint32_t(wasLinear ? XRenderer::RSV_LINEAR : XRenderer::RSV_POINT))
        << c.What;
  }
}

TEST_F(Fonts, DrawingWithoutLettersTriesOneReloadAndLogs) {
  TestSupport::LogCapture log;
  XBasicFont* font = static_cast<XBasicFont*>(renderer.LoadFontSquare("missing.tga", 0x20, 0));
  ASSERT_NE(font, nullptr);  // a missing grid still gives a font
  EXPECT_TRUE(log.Contains("XBasicFont::LoadFontSquare File missing.tga not found"));
  EXPECT_TRUE(font->Letters().empty());
  log.Clear();
  renderer.RenderText(font, 0, 0, "abc", 0xFFFFFFFF, 0);
  EXPECT_TRUE(log.Contains("CBasicFont::DrawText no letters"));
  EXPECT_TRUE(device.Draws.empty());
}

// --------------------------------------------------------------------------------------
// Loading onto pages

TEST_F(Fonts, LettersLandOnPagesWithAKeyBorder) {
  auto ramp = [](int x, int y) { return uint8_t(0x20 + 16 * y + x); };
  XBasicFont* font = LoadFile(FontBytes({AlphaLetter('A', 4, 3, ramp), SolidLetter('B', 2, 2)}));
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(renderer.Fonts().size(), 1u);
  EXPECT_EQ(font->Pages().size(), 1u);
  const XBasicFont::tLetter* a = font->FindLetter('A');
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Section.X, 1);
  EXPECT_EQ(a->Section.Y, 1);
  EXPECT_EQ(a->Section.Width, 4);
  EXPECT_FLOAT_EQ(a->Section.U0, 1.0f / 256);
  EXPECT_FLOAT_EQ(a->Section.U1, 5.0f / 256);
  EXPECT_FLOAT_EQ(a->Section.V1, 4.0f / 256);
  XTexture* page = a->Section.Texture;
  EXPECT_EQ(page->Format, Zor::Graphic::IF_A8R8G8B8);
  // Alpha letters become white with their alpha; the border keeps the key (alpha 0).
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(Texel(page, 1 + x, 1 + y), uint32_t(ramp(x, y)) << 24 | 0x00FFFFFFu) << x << y;
  EXPECT_EQ(Texel(page, 0, 0) >> 24, 0u);
  EXPECT_EQ(Texel(page, 5, 1) >> 24, 0u);
  EXPECT_EQ(Texel(page, 1, 4) >> 24, 0u);
  const XBasicFont::tLetter* b = font->FindLetter('B');
  EXPECT_EQ(Texel(page, b->Section.X, b->Section.Y), 0xFFFFFFFFu);
}

TEST_F(Fonts, ManyLettersSpreadOverSeveralPages) {
  std::vector<Letter> letters;
  for (uint32_t code = 0; code < 300; ++code) letters.push_back(SolidLetter(code, 30, 30));
  XBasicFont* font = LoadFile(FontBytes(letters));
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->Letters().size(), 300u);
  // 32 x 32 cells: 64 a page.
  EXPECT_EQ(font->Pages().size(), 5u);
  EXPECT_EQ(renderer.Textures().size(), 5u);
  EXPECT_EQ(font->FindLetter(0)->Section.Texture, font->Pages()[0]);
  EXPECT_EQ(font->FindLetter(299)->Section.Texture, font->Pages()[4]);
}

TEST_F(Fonts, TooBigOrMalformedFontFilesGiveNoFont) {
  TestSupport::LogCapture log;
  EXPECT_EQ(LoadFile(FontBytes({SolidLetter('a', 255, 10)})), nullptr);
  EXPECT_TRUE(log.Contains("XBasicFont::Load - Letter too big!"));
  EXPECT_EQ(LoadFile(FontBytes({SolidLetter('a', 2, 2)}, 8, 4)), nullptr);
  EXPECT_EQ(renderer.LoadFont("no_such_font.fnt", 0), nullptr);
  EXPECT_TRUE(renderer.Fonts().empty());
  EXPECT_TRUE(renderer.Textures().empty());
}

// A letter of 254 pixels and its border fill a page edge to edge; one pixel more is refused,
// by the reader and by the load, along either axis.
TEST_F(Fonts, TheLargestLetterLoadsAndOnePixelMoreIsRefused) {
  TestSupport::LogCapture log;
  const struct {
    uint32_t Width, Height;
    bool Loads;
  } cases[] = {{254, 3, true},  {3, 254, true},  {254, 254, true},
               {255, 3, false}, {3, 255, false}, {255, 255, false}};
  for (const auto& c : cases) {
    const std::string what = std::to_string(c.Width) + " x " + std::to_string(c.Height);
    const std::vector<uint8_t> bytes = FontBytes({SolidLetter('W', c.Width, c.Height)});
    log.Clear();
    FontFile file;
    EXPECT_EQ(ReadBytes(bytes, file), c.Loads) << what;
    EXPECT_EQ(log.Contains("Letter too big!"), !c.Loads) << what;

    log.Clear();
    XBasicFont* font = LoadFile(bytes);
    EXPECT_EQ(font != nullptr, c.Loads) << what;
    EXPECT_EQ(log.Contains("XBasicFont::Load - Letter too big!"), !c.Loads) << what;
    if (!font) continue;
    const XBasicFont::tLetter* letter = font->FindLetter('W');
    ASSERT_NE(letter, nullptr) << what;
    EXPECT_EQ(font->Pages().size(), 1u) << what;
    EXPECT_EQ(letter->Section.X, 1) << what;
    EXPECT_EQ(letter->Section.Y, 1) << what;
    EXPECT_EQ(letter->Section.Width, int(c.Width)) << what;
    EXPECT_EQ(letter->Section.Height, int(c.Height)) << what;
    EXPECT_FLOAT_EQ(letter->Section.U1, (1.0f + c.Width) / 256) << what;
    EXPECT_FLOAT_EQ(letter->Section.V1, (1.0f + c.Height) / 256) << what;
    // The last pixels of the letter and the border after them, on the page's last column
    // or row for a side of 254.
    XTexture* page = letter->Section.Texture;
    EXPECT_EQ(Texel(page, int(c.Width), int(c.Height)), 0xFFFFFFFFu) << what;
    EXPECT_EQ(Texel(page, int(c.Width) + 1, int(c.Height)) >> 24, 0u) << what;
    EXPECT_EQ(Texel(page, int(c.Width), int(c.Height) + 1) >> 24, 0u) << what;
    renderer.DestroyFont(font);
  }
}

TEST_F(Fonts, FailedPageLeavesTheOldLettersOnLivePages) {
  XBasicFont* font = LoadFile(FontBytes({SolidLetter('A', 4, 4), SolidLetter('B', 4, 4)}));
  ASSERT_NE(font, nullptr);
  XTexture* page = font->FindLetter('A')->Section.Texture;
  const XBasicFont::tLetter before = *font->FindLetter('A');

  // A second load whose third page cannot be made: 'A' is in the new file too.
  std::vector<Letter> letters;
  for (uint32_t code = 'A'; code < 'A' + 150; ++code) letters.push_back(SolidLetter(code, 30, 30));
  TempFile file("font_test_big.fnt", FontBytes(letters));
  device.TexturesLeft = 2;
  EXPECT_FALSE(font->Load(file.Name(), 0, 0));
  EXPECT_EQ(renderer.Textures().size(), 1u);  // the two new pages are gone again
  EXPECT_EQ(renderer.Textures()[0], page);
  EXPECT_EQ(font->FindLetter('A')->Section.Texture, page);
  EXPECT_EQ(font->FindLetter('A')->Section.Width, before.Section.Width);
  EXPECT_EQ(font->FindLetter('C'), nullptr);
  for (const auto& entry : font->Letters()) EXPECT_EQ(entry.second.Section.Texture, page);
}

TEST_F(Fonts, ReadsTheFontToolsFile) {
  // Written at build time by tools/fonttool from DejaVu Sans at 12 pixels.
  if (GetFileAttributesA("fonttool_dejavu.fnt") == INVALID_FILE_ATTRIBUTES)
    SKIP_MISSING("fonttool_dejavu.fnt was not built (no Pillow)");
  XBasicFont* font = static_cast<XBasicFont*>(renderer.LoadFont("fonttool_dejavu.fnt", 0));
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->Letters().size(), 95u + 96u);  // codes 32-126 and 160-255
  EXPECT_EQ(font->FindLetter(31), nullptr);
  EXPECT_EQ(font->FindLetter(127), nullptr);
  const int height = font->TextHeight("A");
  EXPECT_GE(height, 12);
  EXPECT_LE(height, 18);
  EXPECT_EQ(font->TextHeight(nullptr), height);  // every letter has the line's height
  EXPECT_GT(font->TextLength("W"), font->TextLength("i"));
  EXPECT_GT(font->TextLength(" "), 0);
  // 'A' has ink, the space none.
  auto inked = [&](uint32_t code) {
    const XBasicFont::tLetter* l = font->FindLetter(code);
    int ink = 0;
    for (int y = 0; y < l->Section.Height; ++y)
      for (int x = 0; x < l->Section.Width; ++x)
        ink += (Texel(l->Section.Texture, l->Section.X + x, l->Section.Y + y) >> 24) != 0;
    return ink;
  };
  EXPECT_GT(inked('A'), 10);
  EXPECT_EQ(inked(' '), 0);
  EXPECT_GT(inked(0xC4), inked('A'));  // the umlaut's dots
}

// --------------------------------------------------------------------------------------
// Reloads after a device reset

TEST_F(Fonts, ResetsRestorePagesInPlaceWithoutNewTextures) {
  XBasicFont* file = LoadFile(FontBytes({SolidLetter('A', 4, 4)}));
  ASSERT_NE(file, nullptr);
  environment.Loader.Files["grid.tga"] = [] {
    return GridImage(16, 16, [](ImageData& im) { PaintColumns(im, 16, 16, 1, 4, 2, 9); });
  };
  XBasicFont* grid = static_cast<XBasicFont*>(renderer.LoadFontSquare("grid.tga", 0x20, 0));
  ASSERT_EQ(grid->Letters().size(), 256u);
  EXPECT_EQ(grid->LoadFlags(), 0x30u);
  EXPECT_EQ(grid->FindLetter('A')->Section.Width, 8);
  const size_t textures = renderer.Textures().size();
  const XBasicFont::tLetter a = *grid->FindLetter('A');
  const int gridLoads = environment.Loader.Loads["grid.tga"];
  for (int i = 0; i < 3; ++i) {
    renderer.ReleaseAllTextures();
    renderer.RestoreDeviceObjects();
  }
  EXPECT_EQ(renderer.Textures().size(), textures);
  EXPECT_EQ(grid->FindLetter('A')->Section.Texture, a.Section.Texture);
  // The grid's page comes back from its file through the texture list, once a reset.
  EXPECT_EQ(environment.Loader.Loads["grid.tga"], gridLoads + 3);
  EXPECT_NE(static_cast<CDX9Texture*>(a.Section.Texture)->D3DTexture, nullptr);
  EXPECT_NE(file->FindLetter('A'), nullptr);
}

TEST_F(Fonts, ReloadWithoutLettersRebuildsAndDropsTheOldPages) {
  XBasicFont* font = LoadFile(FontBytes({SolidLetter('A', 4, 4)}), "font_test_reload.fnt");
  ASSERT_NE(font, nullptr);
  TempFile file("font_test_reload.fnt", FontBytes({SolidLetter('A', 4, 4)}));
  font->ReleaseLetters();
  renderer.RestoreAllFonts();
  ASSERT_NE(font->FindLetter('A'), nullptr);
  EXPECT_EQ(renderer.Textures().size(), 1u);
  EXPECT_EQ(font->Pages().size(), 1u);
  EXPECT_EQ(font->FindLetter('A')->Section.Texture, renderer.Textures()[0]);
  // Drawing reloads a font that lost its letters, too.
  font->ReleaseLetters();
  device.Draws.clear();
  renderer.RenderText(font, 0, 0, "AA", 0xFFFFFFFF, 0);
  renderer.FlushQuads();
  EXPECT_EQ(device.Quads().size(), 2u);
  EXPECT_EQ(renderer.Textures().size(), 1u);
}

TEST_F(Fonts, GlyphGridTextureFormatFollowsFlagsAndSource) {
  environment.Loader.Files["rgb.tga"] = [] {
    ImageData* im = new ImageData;
    im->CreateData(256, 256, Zor::Graphic::IF_R8G8B8);
    return im;
  };
  environment.Loader.Files["argb.tga"] = [] { return GridImage(16, 16, nullptr); };
  struct Row {
    const char* File;
    uint32_t Flags;
    std::set<D3DFORMAT> Unsupported;
    Zor::Graphic::ImageFormat Expected;
  } rows[] = {
      {"rgb.tga", 0x20, {}, Zor::Graphic::IF_A8R8G8B8},
      {"rgb.tga", 0x22, {}, Zor::Graphic::IF_A1R5G5B5},
      {"rgb.tga", 0x22, {D3DFMT_A1R5G5B5}, Zor::Graphic::IF_A8R8G8B8},
      // An alpha source overrides flag 0x2.
      {"argb.tga", 0x22, {}, Zor::Graphic::IF_A8R8G8B8},
      {"argb.tga", 0x20, {D3DFMT_A8R8G8B8}, Zor::Graphic::IF_A4R4G4B4},
  };
  for (const Row& row : rows) {
    d3d.Unsupported = row.Unsupported;
    XBasicFont* font = static_cast<XBasicFont*>(renderer.LoadFontSquare(row.File, row.Flags, 0));
    ASSERT_FALSE(font->Pages().empty()) << row.File << row.Flags;
    EXPECT_EQ(font->Pages()[0]->Format, row.Expected) << row.File << " " << row.Flags;
    EXPECT_EQ(font->CellWidth(), 16);
  }
}

// --------------------------------------------------------------------------------------
// Default font

TEST_F(Fonts, DefaultFontIsTheGuiFontOnOneKeyedPage) {
  XBasicFont* font = static_cast<XBasicFont*>(renderer.CreateDefaultFont());
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(renderer.Fonts().size(), 1u);
  EXPECT_EQ(renderer.Textures().size(), 1u);
  EXPECT_EQ(font->Letters().size(), 256u);
  EXPECT_TRUE(font->FileName().empty());
  XTexture* page = font->FindLetter('A')->Section.Texture;
  EXPECT_EQ(page->Format, Zor::Graphic::IF_A1R5G5B5);
  EXPECT_EQ(font->FindLetter('A')->Section.Height, 16);
  EXPECT_GT(font->FindLetter('W')->Section.Width, font->FindLetter('.')->Section.Width);
  EXPECT_GT(font->TextLength("Hello"), 10);
  EXPECT_EQ(font->FindLetter(' ')->Section.Width, font->FindLetter('I')->Section.Width);
  // Survives a reset: the page is rebuilt from its kept image, no reload happens.
  const XBasicFont::tLetter a = *font->FindLetter('A');
  renderer.ReleaseAllTextures();
  renderer.RestoreDeviceObjects();
  EXPECT_EQ(renderer.Textures().size(), 1u);
  EXPECT_EQ(font->FindLetter('A')->Section.Texture, a.Section.Texture);
  EXPECT_EQ(font->FindLetter('A')->Section.Width, a.Section.Width);
}

TEST_F(Fonts, DefaultFontNeedsADevice) {
  renderer.Detach();
  EXPECT_EQ(renderer.CreateDefaultFont(), nullptr);
  renderer.Attach(&device, &d3d);
  device.TexturesLeft = 0;
  EXPECT_EQ(renderer.CreateDefaultFont(), nullptr);
  EXPECT_TRUE(renderer.Fonts().empty());
}

// --------------------------------------------------------------------------------------
// Pentarch.dll on a real device

namespace {

class FontDll : public DllHarness::PentarchDevice {
 protected:
  // The renderer object is a CDX9RenderClass built from the same headers with the same
  // compiler, so its lists can be read through the generic layer's inline accessors.
  size_t TextureCount() { return static_cast<XBasicRenderer*>(renderer)->Textures().size(); }
};

// 'A': solid 6 x 8; 'B': 4 x 8 with only its left two columns set.
std::vector<uint8_t> DllFontBytes() {
  return FontBytes({SolidLetter('A', 6, 8),
                    AlphaLetter('B', 4, 8, [](int x, int) { return uint8_t(x < 2 ? 0xFF : 0); })});
}

}  // namespace

TEST_F(FontDll, RenderTextDrawsTheLettersPixels) {
  TempFile file("font_dll_test.fnt", DllFontBytes());
  XFont* font = renderer->LoadFont(file.Name(), 0);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->TextLength("AB"), 12);
  EXPECT_EQ(font->TextHeight("AB"), 8);
  auto tga = Frame("font_dll_text.tga", [&] {
    Textured();
    renderer->SetRenderMode(R::RM_ALPHABLEND_ALPHATEST);
    renderer->SetState(R::RS_MINFILTER, R::RSV_POINT, 0);
    renderer->SetState(R::RS_MAGFILTER, R::RSV_POINT, 0);
    renderer->RenderText(font, 10, 20, "AB", 0xFFFF0000u, 0.0f);
  });
  ASSERT_GT(tga.Width, 0);
  for (int y = 20; y < 28; ++y) {
    for (int x = 10; x < 16; ++x) EXPECT_EQ(tga.Pixel(x, y), 0xFF0000u) << x << "," << y;
    EXPECT_EQ(tga.Pixel(16, y), 0u) << y;  // the spacing
    EXPECT_EQ(tga.Pixel(17, y), 0u) << y;
    EXPECT_EQ(tga.Pixel(18, y), 0xFF0000u) << y;  // 'B' starts at 10 + 6 + 2
    EXPECT_EQ(tga.Pixel(19, y), 0xFF0000u) << y;
    EXPECT_EQ(tga.Pixel(20, y), 0u) << y;  // its transparent columns
    EXPECT_EQ(tga.Pixel(21, y), 0u) << y;
  }
  EXPECT_EQ(tga.Pixel(12, 19), 0u);
  EXPECT_EQ(tga.Pixel(12, 28), 0u);
}

// Letters of 16 pixels drawn 14 high or wide, as the 800 x 600 picture is in a 700-pixel
// window, through the GUI's scaled text and through the 2-D scale of the game's screens,
// after the caller chose point sampling: a one-pixel row or column of a letter (the bar
// of a T, the dot of an i) still leaves its ink, where point sampling skips it.
TEST_F(FontDll, OnePixelStrokesSurviveLettersDrawnSmaller) {
  TempFile file("font_dll_small.fnt",
                FontBytes({AlphaLetter('-', 8, 16, [](int, int y) { return uint8_t(y == 3 ? 0xFF : 0); }),
                           AlphaLetter('|', 16, 8, [](int x, int) { return uint8_t(x == 3 ? 0xFF : 0); })}));
  XFont* font = renderer->LoadFont(file.Name(), 0);
  ASSERT_NE(font, nullptr);
  auto tga = Frame("font_dll_small.tga", [&] {
    Textured();
    renderer->SetRenderMode(R::RM_ALPHABLEND_ALPHATEST);
    renderer->SetState(R::RS_MINFILTER, R::RSV_POINT, 0);
    renderer->SetState(R::RS_MAGFILTER, R::RSV_POINT, 0);
    renderer->RenderTextScaled(font, 16, 16, "-", 0.875f, 0.875f, 0xFFFF0000u, 0, 0, 0, 0.0f);
    renderer->RenderTextScaled(font, 48, 16, "|", 0.875f, 0.875f, 0xFFFF0000u, 0, 0, 0, 0.0f);
    renderer->Set2dScale(0.875f, 0.875f);
    renderer->RenderText(font, 16, 64, "-", 0xFFFF0000u, 0.0f);  // at 14, 56
    renderer->RenderText(font, 64, 64, "|", 0xFFFF0000u, 0.0f);  // at 56, 56
    renderer->Set2dScale(1.0f, 1.0f);
  });
  ASSERT_GT(tga.Width, 0);
  // The reddest pixel of a letter's place, one pixel round it included.
  auto reddest = [&](int x, int y, int w, int h) {
    uint32_t red = 0;
    for (int v = y - 1; v <= y + h; ++v)
      for (int u = x - 1; u <= x + w; ++u) red = std::max(red, tga.Pixel(u, v) >> 16 & 0xFF);
    return red;
  };
  const struct {
    const char* What;
    int X, Y, W, H;
  } places[] = {{"scaled row", 16, 16, 7, 14},
                {"scaled column", 48, 16, 14, 7},
                {"row under the 2-D scale", 14, 56, 7, 14},
                {"column under the 2-D scale", 56, 56, 14, 7}};
  for (const auto& p : places) EXPECT_GE(reddest(p.X, p.Y, p.W, p.H), 0x60u) << p.What;
  // Nothing beyond the letters' places.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 80; x < kWidth; ++x) ASSERT_EQ(tga.Pixel(x, y), 0u) << x << "," << y;
}

TEST_F(FontDll, DefaultFontAndResetsKeepTheTextureCount) {
  XFont* gui = renderer->CreateDefaultFont();
  ASSERT_NE(gui, nullptr);
  EXPECT_GT(gui->TextLength("Kestrun"), 14);
  EXPECT_GT(gui->TextHeight(nullptr), 0);
  EXPECT_LE(gui->TextHeight(nullptr), 16);
  TempFile file("font_dll_reset.fnt", DllFontBytes());
  XFont* font = renderer->LoadFont(file.Name(), 0);
  ASSERT_NE(font, nullptr);
  const size_t textures = TextureCount();
  EXPECT_EQ(textures, 2u);
  // Default-font text shows up somewhere in its line.
  auto drawn = Frame("font_dll_gui.tga", [&] {
    Textured();
    renderer->SetRenderMode(R::RM_ALPHABLEND_ALPHATEST);
    renderer->RenderText(gui, 4, 4, "WWWW", 0xFFFFFFFFu, 0.0f);
  });
  ASSERT_GT(drawn.Width, 0);
  int lit = 0;
  for (int y = 4; y < 20; ++y)
    for (int x = 4; x < 60; ++x) lit += drawn.Pixel(x, y) != 0;
  EXPECT_GT(lit, 10);

  for (int size : {300, 256}) {
    DllHarness::SetClientSize(window, size, 200);
    DllHarness::Pump();
    EXPECT_TRUE(renderer->OnResize());
    EXPECT_EQ(TextureCount(), textures) << size;
  }
  DllHarness::SetClientSize(window, kWidth, kHeight);
  DllHarness::Pump();
  renderer->OnResize();
  auto after = Frame("font_dll_after_reset.tga", [&] {
    Textured();
    renderer->SetRenderMode(R::RM_ALPHABLEND_ALPHATEST);
    renderer->SetState(R::RS_MINFILTER, R::RSV_POINT, 0);
    renderer->SetState(R::RS_MAGFILTER, R::RSV_POINT, 0);
    renderer->RenderText(font, 10, 20, "AB", 0xFF00FF00u, 0.0f);
  });
  ASSERT_GT(after.Width, 0);
  EXPECT_EQ(after.Pixel(12, 24), 0x00FF00u);
  EXPECT_EQ(after.Pixel(18, 24), 0x00FF00u);
  EXPECT_EQ(after.Pixel(20, 24), 0u);
  EXPECT_EQ(TextureCount(), textures);
}

// The console's font cycle: made on demand, destroyed at every size change. Its page goes
// with it, so the texture list (and each reset's work) stays the same however often.
TEST_F(FontDll, DestroyedFontsTakeTheirPagesAlong) {
  TempFile file("font_dll_destroy.fnt", DllFontBytes());
  XFont* kept = renderer->LoadFont(file.Name(), 0);
  ASSERT_NE(kept, nullptr);
  const size_t textures = TextureCount();
  for (int i = 0; i < 12; ++i) {
    XFont* console = renderer->CreateDefaultFont();
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(TextureCount(), textures + 1);
    DllHarness::SetClientSize(window, i % 2 ? kWidth : kWidth - 40, kHeight);
    DllHarness::Pump();
    EXPECT_TRUE(renderer->OnResize());
    renderer->DestroyFont(console);
    EXPECT_EQ(TextureCount(), textures) << i;
  }
  XFont* other = renderer->LoadFont(file.Name(), 0);
  ASSERT_NE(other, nullptr);
  renderer->DestroyFont(other);
  EXPECT_EQ(TextureCount(), textures);
  // An unlisted font destroys nothing.
  renderer->DestroyFont(other);
  EXPECT_EQ(TextureCount(), textures);
  // The font that stays still draws after all this.
  DllHarness::SetClientSize(window, kWidth, kHeight);
  DllHarness::Pump();
  renderer->OnResize();
  auto after = Frame("font_dll_destroy.tga", [&] {
    Textured();
    renderer->SetRenderMode(R::RM_ALPHABLEND_ALPHATEST);
    renderer->SetState(R::RS_MINFILTER, R::RSV_POINT, 0);
    renderer->SetState(R::RS_MAGFILTER, R::RSV_POINT, 0);
    renderer->RenderText(kept, 10, 20, "AB", 0xFF00FF00u, 0.0f);
  });
  ASSERT_GT(after.Width, 0);
  EXPECT_EQ(after.Pixel(12, 24), 0x00FF00u);
}

// The console's line in the default font, pixel by pixel: every letter is exactly the ink of
// its character, the letters two pixels apart. A glyph that reaches into the cell before
// it ('j' into 'i', 'J' into 'I') must not widen that letter or leave a stray pixel.
TEST_F(FontDll, DefaultFontLineShowsEachLettersInkTwoPixelsApart) {
  XFont* gui = renderer->CreateDefaultFont();
  ASSERT_NE(gui, nullptr);
  for (const char* text : {"NorvikApp Trevane 1.0", "iIjJ fix"}) {
    auto drawn = Frame("font_dll_line.tga", [&] {
      Textured();
      renderer->SetRenderMode(R::RM_TEXTURED_ALPHATEST);
      renderer->SetState(R::RS_MINFILTER, R::RSV_POINT, 0);
      renderer->SetState(R::RS_MAGFILTER, R::RSV_POINT, 0);
      renderer->RenderText(gui, 4, 4, text, 0xFFFFFFFFu, 0.0f);
    });
    ASSERT_GT(drawn.Width, 0);
    const TestSupport::GuiFontLine line(text);
    EXPECT_EQ(gui->TextLength(text), line.Width) << text;
    const std::vector<std::string> wrong =
        line.Differences([&](int x, int y) { return drawn.Pixel(x, y); }, 4, 4);
    EXPECT_TRUE(wrong.empty()) << text << ": " << wrong.size() << " pixels differ, first "
                               << (wrong.empty() ? "" : wrong.front());
  }
}
