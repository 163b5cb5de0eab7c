// The GDI drawing page: sizes and pitches per depth, the DIB section shared with GDI,
// PutPixel and HLine at every depth with clipping and offsets, palettes, destruction.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <vector>

#include "imaging/ContextDescriptor.h"
#include "imaging/Palette.h"
#include "WinGPage.h"
#include "testsupport/LogCapture.h"

using Zor::Graphic::WinGPage;

namespace {

// A page whose offset a test can set.
class OffsetPage : public WinGPage {
 public:
  // Writes the page's own offset fields directly. Drawing calls add them only when their last
  // argument is false.
  void SetOffset(int x, int y) {
    m_OffsetX = x;
    m_OffsetY = y;
  }
  // All four bounds are inclusive: a right bound of 5 still lets column 5 be drawn.
  void SetClip(int l, int t, int r, int b) {
    m_ClipLeft = l;
    m_ClipTop = t;
    m_ClipRight = r;
    m_ClipBottom = b;
  }
};

// Copies the whole pitch, padding bytes included, so comparing two rows also notices a write past
// the last pixel. The page must have bits, and y is not checked.
std::vector<uint8_t> Row(const WinGPage& page, int y) {
  const uint8_t* p = page.GetBits() + size_t(y) * page.GetPitch();
  return std::vector<uint8_t>(p, p + page.GetPitch());
}

bool AllZero(const WinGPage& page) {
  for (int y = 0; y < page.GetHeight(); ++y)
    for (uint8_t b : Row(page, y))
      if (b) return false;
  return true;
}

}  // namespace

TEST(WinGPage, SizesDepthsAndPitches) {
  // Rows are padded to whole 32-bit words: 33 pixels at 1 bit need 33 bits, so two words and a
  // pitch of 8; 5 pixels at 24 bits need 120 bits, so four words and 16. A size of 0 becomes 1,
  // and a request for 16 bits is stored as 15 while each pixel still takes two bytes.
  struct Case {
    int W, H, Depth;
    int Width, Height, StoredDepth, Pitch;
  } cases[] = {
      {0, 0, 16, 1, 1, 15, 4},    {256, 256, 16, 256, 256, 15, 512}, {3, 2, 1, 3, 2, 1, 4},
      {33, 1, 1, 33, 1, 1, 8},    {5, 3, 4, 5, 3, 4, 4},             {9, 2, 4, 9, 2, 4, 8},
      {6, 2, 8, 6, 2, 8, 8},      {3, 3, 15, 3, 3, 15, 8},           {5, 1, 24, 5, 1, 24, 16},
      {3, 4, 32, 3, 4, 32, 12},
  };
  for (const Case& c : cases) {
    WinGPage page;
    ASSERT_TRUE(page.Create(nullptr, c.W, c.H, c.Depth)) << c.W << "x" << c.H << "@" << c.Depth;
    EXPECT_EQ(page.GetWidth(), c.Width);
    EXPECT_EQ(page.GetHeight(), c.Height);
    EXPECT_EQ(page.GetDepth(), c.StoredDepth);
    EXPECT_EQ(page.GetPitch(), c.Pitch) << c.W << "@" << c.Depth;
    EXPECT_EQ(page.GetColorFormat(), c.StoredDepth == 15 ? 0x40000000u : 0u);
    // The initial clip covers the whole page, and its bounds name the last column and row, hence
    // the minus one.
    EXPECT_EQ(page.GetClipRight(), c.Width - 1);
    EXPECT_EQ(page.GetClipBottom(), c.Height - 1);
    ASSERT_NE(page.GetBits(), nullptr);
    EXPECT_NE(page.GetHDC(), nullptr);
    EXPECT_TRUE(AllZero(page));
  }
}

TEST(WinGPage, UnsupportedDepthFailsWithALogLine) {
  TestSupport::LogCapture log;
  WinGPage page;
  EXPECT_FALSE(page.Create(nullptr, 8, 8, 12));
  EXPECT_TRUE(log.Contains("WinGPage::Create Unsupported Bit Depth 12."));
  // A failed Create leaves no bits and depth 0, which is the depth the drawing calls below report.
  EXPECT_EQ(page.GetBits(), nullptr);
  EXPECT_EQ(page.GetDepth(), 0);
  // Emptied so that the messages checked next can only come from the two drawing calls.
  log.Clear();
  page.PutPixel(0, 0, 1, true);
  page.HLine(0, 0, 3, 3, 1, true);
  EXPECT_TRUE(log.Contains("GFXPage::PutPixel unsupported depth 0"));
  EXPECT_TRUE(log.Contains("GFXPage::HLine unsupported depth 0"));
  // A negative width fails even at a supported depth, whereas a width of 0 is raised to 1.
  EXPECT_FALSE(page.Create(nullptr, -4, 4, 8));
}

TEST(WinGPage, GdiDrawsIntoTheSameBits) {
  WinGPage page;
  ASSERT_TRUE(page.Create(nullptr, 16, 8, 32));
  // GDI excludes the right and bottom edges, so this covers columns 2 to 4 and rows 1 to 2.
  RECT rc{2, 1, 5, 3};
  HBRUSH brush = CreateSolidBrush(RGB(0x10, 0x20, 0x30));
  FillRect(page.GetHDC(), &rc, brush);
  DeleteObject(brush);
  // GDI may batch its drawing, so the bits are only sure to hold the rectangle after the flush.
  GdiFlush();
  uint32_t v;
  std::memcpy(&v, page.GetBits() + 1 * page.GetPitch() + 2 * 4, 4);
  // The mask drops the fourth byte, which carries no colour here.
  EXPECT_EQ(v & 0xFFFFFF, 0x102030u);  // top-down rows, B, G, R bytes
  std::memcpy(&v, page.GetBits() + 3 * page.GetPitch() + 2 * 4, 4);
  EXPECT_EQ(v & 0xFFFFFF, 0u);  // the rectangle's bottom edge is exclusive
  // And the engine's pixels reach GDI.
  page.PutPixel(7, 6, 0x00FF0000u, true);
  // COLORREF keeps red in the low byte while the page's pixel keeps it in the third, so 0x00FF0000
  // reads back as 0x000000FF.
  EXPECT_EQ(GetPixel(page.GetHDC(), 7, 6), RGB(0xFF, 0, 0));
}

TEST(WinGPage, PutPixelAtEveryDepth) {
  // Below 8 bits the leftmost pixel sits in the high bits: x 9 at 1 bit is byte 1, mask 0x40, and
  // x 3 at 4 bits is the low half of byte 1. Colours are cut to the depth, so 0x1F leaves 0x0F and
  // 0x1AB leaves 0xAB.
  struct Case {
    int Depth;
    int X;
    uint32_t Colour;
    std::vector<uint8_t> Row0;  // the first bytes of row 0 afterwards
  } cases[] = {
      {1, 0, 1, {0x80}},          {1, 9, 1, {0x00, 0x40}},         {4, 0, 5, {0x50}},
      {4, 1, 5, {0x05}},          {4, 3, 0x1F, {0x00, 0x0F}},      {8, 2, 0x1AB, {0, 0, 0xAB}},
      {16, 1, 0x7C1F, {0, 0, 0x1F, 0x7C}}, {24, 1, 0x123456, {0, 0, 0, 0x56, 0x34, 0x12}},
      {32, 1, 0x89ABCDEF, {0, 0, 0, 0, 0xEF, 0xCD, 0xAB, 0x89}},
  };
  for (const Case& c : cases) {
    WinGPage page;
    ASSERT_TRUE(page.Create(nullptr, 16, 2, c.Depth));
    page.PutPixel(c.X, 0, c.Colour, false);
    std::vector<uint8_t> row = Row(page, 0);
    for (size_t i = 0; i < c.Row0.size(); ++i)
      EXPECT_EQ(row[i], c.Row0[i]) << "depth " << c.Depth << " x " << c.X << " byte " << i;
    // A set bit is cleared again by colour 0 at 1 bit.
    if (c.Depth == 1) {
      page.PutPixel(c.X, 0, 0, false);
      EXPECT_TRUE(AllZero(page));
    }
    // (width, 0) is outside the page: nothing changes.
    const std::vector<uint8_t> before = Row(page, 0);
    // All bits set makes a stray write visible at each depth. At 32 bits the pitch is 64, so an
    // unclipped x of 16 would land on the first pixel of row 1, which is why that row is checked
    // too.
    page.PutPixel(16, 0, 0xFFFFFFFFu, true);
    page.PutPixel(-1, 0, 0xFFFFFFFFu, true);
    page.PutPixel(0, 2, 0xFFFFFFFFu, true);
    EXPECT_EQ(Row(page, 0), before);
    EXPECT_EQ(Row(page, 1), std::vector<uint8_t>(page.GetPitch(), 0));
  }
}

TEST(WinGPage, HLineFillsTheRectangleInsideTheClip) {
  for (int depth : {1, 4, 8, 16, 24, 32}) {
    OffsetPage page;
    ASSERT_TRUE(page.Create(nullptr, 20, 10, depth));
    // The colour has to fit the depth, since it is compared unmasked with the pixel read back.
    const uint32_t colour = depth == 1 ? 1 : depth == 4 ? 9 : 0xC3;
    page.HLine(5, 5, 2, 2, colour, true);  // corners in either order
    page.HLine(17, 8, 25, 8, colour, true);  // clipped at the right edge
    page.HLine(9, 0, 9, 0, colour, true);  // a single pixel
    page.HLine(-5, -5, -1, -1, colour, true);  // wholly outside
    // Read pixels back through GDI-independent arithmetic.
    auto pixel = [&](int x, int y) -> uint32_t {
      const uint8_t* row = page.GetBits() + size_t(y) * page.GetPitch();
      switch (depth) {
        // For x 9 this takes byte 1 and shifts by 6, the bit PutPixel sets for that column.
        case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
        case 4: return x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4;
        case 8: return row[x];
        case 16: return uint32_t(row[2 * x]) | uint32_t(row[2 * x + 1]) << 8;
        case 24: return uint32_t(row[3 * x]) | uint32_t(row[3 * x + 1]) << 8 | uint32_t(row[3 * x + 2]) << 16;
        default: {
          uint32_t v;
          std::memcpy(&v, row + 4 * x, 4);
          return v;
        }
      }
    };
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 20; ++x) {
        // The 4 x 4 square, columns 17 to 19 of row 8 and the single pixel. Checking the entire
        // page also catches fills that spill over.
        const bool in = (x >= 2 && x <= 5 && y >= 2 && y <= 5) || (y == 8 && x >= 17) ||
                        (x == 9 && y == 0);
        EXPECT_EQ(pixel(x, y), in ? colour : 0u) << "depth " << depth << " (" << x << "," << y << ")";
      }
  }
}

TEST(WinGPage, WholeBytesOfSubBytePages) {
  WinGPage mono;
  ASSERT_TRUE(mono.Create(nullptr, 32, 1, 1));
  // Columns 3 to 28 start and end inside a byte: the first keeps its top three bits clear (0x1F),
  // the last its low three (0xF8), and the two between are filled whole.
  mono.HLine(3, 0, 28, 0, 1, true);
  EXPECT_EQ(Row(mono, 0), (std::vector<uint8_t>{0x1F, 0xFF, 0xFF, 0xF8}));
  WinGPage nibbles;
  ASSERT_TRUE(nibbles.Create(nullptr, 8, 1, 4));
  // Columns 1 to 6 leave the first and last half byte at 0.
  nibbles.HLine(1, 0, 6, 0, 0xA, true);
  EXPECT_EQ(Row(nibbles, 0), (std::vector<uint8_t>{0x0A, 0xAA, 0xAA, 0xA0}));
}

TEST(WinGPage, OffsetAndClipApplyUnlessAbsolute) {
  OffsetPage page;
  ASSERT_TRUE(page.Create(nullptr, 8, 8, 8));
  page.SetOffset(2, 3);
  page.PutPixel(1, 1, 7, false);
  // The offset (2, 3) moves (1, 1) to column 3 of row 4.
  EXPECT_EQ(Row(page, 4)[3], 7);
  page.PutPixel(1, 1, 9, true);
  EXPECT_EQ(Row(page, 1)[1], 9);
  page.SetClip(2, 2, 5, 5);
  page.HLine(0, 0, 7, 7, 1, true);
  EXPECT_EQ(Row(page, 1)[1], 9);  // outside the clip: untouched
  EXPECT_EQ(Row(page, 2)[2], 1);
  EXPECT_EQ(Row(page, 5)[5], 1);
  EXPECT_EQ(Row(page, 5)[6], 0);
  EXPECT_EQ(Row(page, 6)[4], 0);
}

TEST(WinGPage, PalettesOfIndexedPages) {
  Palette colours;
  // Red rises while green falls, so a swapped channel or a shifted index shows: entry 5 is (5,
  // 250, 2).
  for (uint32_t i = 0; i < 256; ++i) colours.SetColor(i, uint8_t(i), uint8_t(255 - i), uint8_t(i / 2));
  WinGPage page;
  ASSERT_TRUE(page.Create(nullptr, 4, 4, 4));
  page.SetPalette(&colours);
  Palette back(256);
  page.GetPalette(&back);
  for (uint32_t i = 0; i < 16; ++i) {
    EXPECT_EQ(back.Red(i), i);
    EXPECT_EQ(back.Green(i), 255 - i);
  }
  // The source has red 16 here, so 0 shows the entry was left alone.
  EXPECT_EQ(back.Red(16), 0);  // only 2^depth entries are copied
  EXPECT_EQ(page.GetPaletteEntry(3).peFlags, PC_NOCOLLAPSE);
  // The DIB colour table follows: index 5 shows as palette colour 5 through GDI.
  page.PutPixel(1, 1, 5, true);
  EXPECT_EQ(GetPixel(page.GetHDC(), 1, 1), RGB(5, 250, 2));

  WinGPage eight;
  ASSERT_TRUE(eight.Create(nullptr, 4, 4, 8));
  // No palette was set on this page, so these flags come from Create: the first and last entries
  // differ from those between.
  EXPECT_EQ(eight.GetPaletteEntry(10).peFlags, PC_NOCOLLAPSE);
  EXPECT_EQ(eight.GetPaletteEntry(0).peFlags, 0);
  EXPECT_EQ(eight.GetPaletteEntry(255).peFlags, 0);

  WinGPage deep;
  ASSERT_TRUE(deep.Create(nullptr, 4, 4, 32));
  Palette untouched(256);
  deep.GetPalette(&untouched);
  // A 32-bit page has no colour table to hand out, so the target stays as it was.
  EXPECT_EQ(untouched.Red(1), 0);
}

TEST(WinGPage, DestroyAndRecreate) {
  WinGPage page;
  ASSERT_TRUE(page.Create(nullptr, 8, 8, 32));
  // No Destroy comes first: Create must drop the old 32-byte rows itself, and the pitch of 4 shows
  // the new size is in force.
  ASSERT_TRUE(page.Create(nullptr, 4, 2, 8));  // replaces the objects
  EXPECT_EQ(page.GetPitch(), 4);
  EXPECT_TRUE(AllZero(page));
  page.Destroy();
  EXPECT_EQ(page.GetBits(), nullptr);
  EXPECT_EQ(page.GetHDC(), nullptr);
  EXPECT_EQ(page.GetWidth(), 0);
  page.PutPixel(0, 0, 1, true);  // no pixels: nothing happens
  // Destroying an already empty page must be harmless.
  page.Destroy();
}

TEST(WinGPage, SoftwareDrawingAttachesToThePagesValues) {
  // ContextDescriptor::AttachPage hands on the page's bits, size, depth, pitch, clip
  // rectangle and offset. A 15-bit page with a horizontal offset once started a byte early.
  struct Case {
    int Depth, OffsetX, OffsetY;
  } cases[] = {{15, 0, 2}, {15, 1, 2}, {32, 1, 2}};
  for (const Case& c : cases) {
    const int depth = c.Depth;
    OffsetPage page;
    ASSERT_TRUE(page.Create(nullptr, 10, 6, depth == 15 ? 16 : 32));
    page.SetOffset(c.OffsetX, c.OffsetY);
    Zor::Graphic::ContextDescriptor context;
    ASSERT_TRUE(context.AttachPage(&page, nullptr));
    context.PutPixel(2, 1, 0xFF0000u);
    const int x = 2 + c.OffsetX, y = 1 + c.OffsetY;
    // With offset (1, 2), the point (2, 1) lands on (3, 3): at two bytes a pixel and a pitch of 20
    // that is byte 66.
    const uint8_t* p = page.GetBits() + y * page.GetPitch() + x * (depth == 15 ? 2 : 4);
    // Full red in 15 bits is 31 shifted left by 10, or 0x7C00, stored low byte first.
    if (depth == 15) EXPECT_EQ(uint32_t(p[0]) | uint32_t(p[1]) << 8, 0x7C00u);
    else EXPECT_EQ(uint32_t(p[2]), 0xFFu);
    GdiFlush();
    EXPECT_EQ(GetPixel(page.GetHDC(), x, y), RGB(255, 0, 0)) << depth;
  }
}
