// Tests of the icon codec: icotool's icons against PIL's decode, unsupported depths, damaged
// directories, and the writer's bytes and round trips.
#include "FormatICO.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CodecTestSupport.h"
#include "imaging/ImageData.h"
#include "imaging/ImageFormatManager.h"
#include "imaging/ImageSet.h"
#include "testsupport/LogCapture.h"

using CodecTest::FileExists;
using CodecTest::ReadBytes;
using CodecTest::Scratch;
using CodecTest::WriteBytes;
using Zor::Graphic::ImageData;

namespace {

IAbstractFormat* Ico() { return ImageFormatManager::Instance()->GetFormat("Icon Image"); }

// Overwrites four bytes in place, low byte first, so the buffer must already reach at + 4;
// 0xFFFFFFF0 is stored as F0 FF FF FF.
void PutU32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = uint8_t(x >> (8 * i));
}

std::unique_ptr<ImageSet> LoadBytes(const std::vector<uint8_t>& bytes) {
  return CodecTest::LoadSetFromBytes(Ico(), bytes, "load.ico");
}

// Opaque pixels must show the reference colour; the mask must be 0 exactly where the
// reference is transparent (the colour there differs between tools).
void ExpectMatches(const ImageData& p, const ImageData& mask, const std::vector<uint8_t>& ref) {
  // The size checks come first because the loops index ref and mask by the picture's dimensions. A
  // failed ASSERT leaves only this helper, so the calling test goes on.
  ASSERT_EQ(ref.size(), size_t(p.Width()) * p.Height() * 4);
  ASSERT_EQ(mask.Width(), p.Width());
  ASSERT_EQ(mask.Height(), p.Height());
  int wrong = 0;
  for (int y = 0; y < p.Height(); ++y) {
    for (int x = 0; x < p.Width(); ++x) {
      const uint8_t* r = &ref[(size_t(y) * p.Width() + x) * 4];
      const uint8_t m = mask.GetLineData(y)[x];
      uint8_t c[3];
      if (p.GetImageFormat() == Zor::Graphic::IF_R8G8B8) {
        const uint8_t* d = p.GetLineData(y) + x * 3;
        // R8G8B8 pixels lie in memory blue first, while the reference is red first, hence the
        // swapped order. Palette entries below are already red, green, blue.
        c[0] = d[2], c[1] = d[1], c[2] = d[0];
      } else {
        const uint8_t* e = p.m_Palette.m_pEntries + p.GetLineData(y)[x] * 3;
        c[0] = e[0], c[1] = e[1], c[2] = e[2];
      }
      // An alpha other than 0 counts as opaque and demands a mask of exactly 255, so a mask value
      // in between fails either way.
      bool ok = r[3] == 0 ? m == 0 : (m == 255 && c[0] == r[0] && c[1] == r[1] && c[2] == r[2]);
      // Counts every wrong pixel but reports only the first five, which keeps a completely wrong
      // decode readable.
      if (!ok && wrong++ < 5) ADD_FAILURE() << "pixel " << x << "," << y;
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Red equals the index, so no two entries share a colour and a swapped index shows; entry 40 is
// (40, 24, 215). The expected icon files hold these colours, so the formula cannot change without
// them.
void TestPalette(ImageData& picture) {
  for (uint32_t i = 0; i < 256; ++i) {
    picture.m_Palette.SetColor(i, uint8_t(i), uint8_t((i * 7) & 255), uint8_t(255 - i));
  }
}

// Values wrap at 256: pixel (12, 6) gives 372 + 102 = 474, stored as 218. The expected icon files
// depend on this pattern too.
void PatternPixels(ImageData& picture) {
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      picture.GetLineData(y)[x] = uint8_t((x * 31 + y * 17) & 0xFF);
    }
  }
}

TEST(IcoRecognition, NameAndTypeField) {
  EXPECT_TRUE(Ico()->IsFileOfType("data/ico_odd_8.ico"));
  EXPECT_FALSE(Ico()->IsFileOfType("data/missing.ico"));
  std::vector<uint8_t> cursor = ReadBytes("data/ico_odd_8.ico");
  // Bytes 2 and 3 are the directory's type field, 1 for icons and 2 for cursors. The name still
  // ends in .ico, so only the content can cause the refusal.
  cursor[2] = 2;
  const std::string path = Scratch("x.ico");
  WriteBytes(path, cursor);
  EXPECT_FALSE(Ico()->IsFileOfType(path.c_str()));
  EXPECT_EQ(Ico()->Load(path.c_str()), nullptr);
  DeleteFileA(path.c_str());
  const std::string other = Scratch("x.bmp");
  // The reverse case: valid icon bytes under another extension are refused as well, so name and
  // type field must both fit.
  WriteBytes(other, ReadBytes("data/ico_odd_8.ico"));
  EXPECT_FALSE(Ico()->IsFileOfType(other.c_str()));
  DeleteFileA(other.c_str());
  EXPECT_STREQ(Ico()->GetDescription(), "Icon Image");
  EXPECT_STREQ(Ico()->GetFilter(), "*.ico");
}

TEST(IcoLoad, IcotoolIconsMatchTheToolsDecode) {
  struct Case {
    const char* name;
    int width, height;
    uint32_t format;
  };
  // 13 pixels wide: 4-bit rows end in half a byte and AND rows in 5 bits.
  for (const Case& c : {Case{"ico_odd_4", 13, 7, Zor::Graphic::IF_INDEXED8},
                        Case{"ico_odd_8", 13, 7, Zor::Graphic::IF_INDEXED8},
                        Case{"ico_odd_24", 13, 7, Zor::Graphic::IF_R8G8B8},
                        Case{"ico_even_4", 16, 8, Zor::Graphic::IF_INDEXED8}}) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<ImageSet> set(Ico()->Load((std::string("data/") + c.name + ".ico").c_str()));
    ASSERT_TRUE(set);
    ASSERT_EQ(set->FrameCount(), 1u);
    const ImageSet::Layer& layer = *set->m_Frames[0]->m_Layers[0];
    ASSERT_TRUE(layer.m_pImage && layer.m_pMask);
    EXPECT_EQ(layer.m_pImage->Width(), c.width);
    EXPECT_EQ(layer.m_pImage->Height(), c.height);
    EXPECT_EQ(layer.m_pImage->GetImageFormat(), c.format);
    EXPECT_EQ(layer.m_pMask->GetImageFormat(), Zor::Graphic::IF_INDEXED8);
    ExpectMatches(*layer.m_pImage, *layer.m_pMask,
                  ReadBytes(std::string("data/") + c.name + ".rgba"));
    // A 4-bit icon brings only 16 colours, but the loaded picture has a 256-entry palette; its
    // last entry is expected to be white.
    if (c.format == Zor::Graphic::IF_INDEXED8 && std::string(c.name).find("_4") != std::string::npos) {
      const uint8_t* white = layer.m_pImage->m_Palette.m_pEntries + 255 * 3;
      EXPECT_EQ(white[0], 255);
      EXPECT_EQ(white[1], 255);
      EXPECT_EQ(white[2], 255);
    }
  }
}

TEST(IcoLoad, ThirtyTwoBitIconsAreRefusedWithTheirMessage) {
  struct Case {
    const char* name;
    const char* line;
  };
  // The directory's bit count decides first; with 0 there, the bitmap header's.
  for (const Case& c : {Case{"data/ico_odd_32.ico", "Icon 32 unsupported\n"},
                        Case{"data/ico_hdr_32.ico", "Header sagt 32 bpp\n"}}) {
    SCOPED_TRACE(c.name);
    // A fresh capture for each case, so the message of one icon cannot satisfy the check for the
    // next.
    TestSupport::LogCapture log;
    EXPECT_EQ(Ico()->Load(c.name), nullptr);
    EXPECT_TRUE(log.Contains(c.line));
    // Nor does the manager take an empty picture for a result.
    EXPECT_EQ(ImageFormatManager::Instance()->LoadImage(c.name), nullptr);
  }
}

// Each case damages a fresh copy of a good icon in one respect. The directory takes 6 bytes and
// its single entry 16, so the entry's data offset is at 18 and the bitmap header starts at 22,
// with width at +4 and height at +8.
TEST(IcoLoad, DamagedDirectoriesAndDataFail) {
  const std::vector<uint8_t> good = ReadBytes("data/ico_odd_8.ico");
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  std::vector<uint8_t> b = good;
  b[4] = b[5] = 0;
  cases.push_back({"count 0", b});
  b = good;
  PutU32(b, 18, uint32_t(good.size()));
  cases.push_back({"offset at the end", b});
  b = good;
  // Adding the 40-byte header to this offset in 32 bits wraps to 24, which would seem to lie
  // inside the file.
  PutU32(b, 18, 0xFFFFFFF0u);
  cases.push_back({"offset far outside", b});
  b = good;
  PutU32(b, 22 + 4, 0);
  cases.push_back({"width 0", b});
  b = good;
  // The most negative 32-bit value, which has no positive counterpart to flip it to.
  PutU32(b, 22 + 8, 0x80000000u);
  cases.push_back({"negative height", b});
  b = good;
  // The header's height covers picture and mask rows, so 60000 means 30000 picture rows. The 900
  // million pixels still fit a signed 32-bit count, so overflow alone does not give this case
  // away.
  PutU32(b, 22 + 4, 30000);
  PutU32(b, 22 + 8, 60000);
  cases.push_back({"size beyond the data", b});
  cases.push_back({"cut in the AND rows", std::vector<uint8_t>(good.begin(), good.end() - 3)});
  cases.push_back({"directory only", std::vector<uint8_t>(good.begin(), good.begin() + 22)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LoadBytes(c.bytes), nullptr);
  }
}

TEST(IcoLoad, SixteenBySixteenFourBitRowsStayInTheirRow) {
  // A hand-made 16 x 8 four-bit icon whose row y holds the nibbles y, y+1, ... : the right
  // half of each row must land in the same row as the left half.
  std::vector<uint8_t> f = {0, 0, 1, 0, 1, 0, 16, 8, 16, 0, 1, 0, 4, 0, 0, 0, 0, 0, 22, 0, 0, 0};
  // The height field is 16 for 8 visible rows because the AND rows are counted too. Elements not
  // listed are zero.
  const uint8_t header[40] = {40, 0, 0, 0, 16, 0, 0, 0, 16, 0, 0, 0, 1, 0, 4, 0};
  f.insert(f.end(), header, header + 40);
  // Sixteen palette entries of four bytes each: blue, green, red and a reserved zero.
  for (int i = 0; i < 16; ++i) f.insert(f.end(), {uint8_t(i * 16), uint8_t(i), 0, 0});
  // Icon rows are stored bottom up, so row 7 goes first. The high nibble is the left pixel: y = 3,
  // x = 14 gives 1 and 2, the byte 0x12.
  for (int y = 7; y >= 0; --y) {
    for (int x = 0; x < 16; x += 2) {
      f.push_back(uint8_t((((y + x) & 15) << 4) | ((y + x + 1) & 15)));
    }
  }
  // Sixteen AND bits fill 2 bytes and are padded to 4 per row. All zero means opaque, which is why
  // the mask is expected to read 255 below.
  f.insert(f.end(), 8 * 4, 0);
  // The entry's size field can be filled only now that the data is complete: 40 + 64 + 64 + 32 =
  // 200 bytes.
  PutU32(f, 14, uint32_t(f.size() - 22));
  std::unique_ptr<ImageSet> set = LoadBytes(f);
  ASSERT_TRUE(set);
  const ImageData& p = *set->m_Frames[0]->m_Layers[0]->m_pImage;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) EXPECT_EQ(p.GetLineData(y)[x], (y + x) & 15) << x << "," << y;
  }
  EXPECT_EQ(set->m_Frames[0]->m_Layers[0]->m_pMask->GetLineData(3)[15], 255);
}

class IcoSave : public CodecTest::ScratchFiles {};

TEST_F(IcoSave, WithMaskBytesAndRoundTrip) {
  ImageData p, mask;
  ASSERT_TRUE(p.CreateData(13, 7, Zor::Graphic::IF_INDEXED8, 16));  // padded pitch
  ASSERT_TRUE(mask.CreateData(13, 7, Zor::Graphic::IF_INDEXED8));
  TestPalette(p);
  PatternPixels(p);
  for (int y = 0; y < 7; ++y) {
    // Diagonal stripes: row 0 is transparent at x = 0, 3, 6, 9 and 12, row 1 at 2, 5, 8 and 11.
    for (int x = 0; x < 13; ++x) mask.GetLineData(y)[x] = (x + y) % 3 == 0 ? 0 : 255;
  }
  const std::string path = Path("mask.ico");
  ASSERT_TRUE(Ico()->Save(path.c_str(), &p, &mask));
  EXPECT_EQ(ReadBytes(path), ReadBytes("data/ico_save_mask.ico"));

  std::unique_ptr<ImageSet> set(Ico()->Load(path.c_str()));
  ASSERT_TRUE(set);
  const ImageSet::Layer& layer = *set->m_Frames[0]->m_Layers[0];
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 13; ++x) {
      EXPECT_EQ(layer.m_pMask->GetLineData(y)[x], mask.GetLineData(y)[x]);
      // The colour index under a transparent pixel does not survive the trip: (3, 0) holds 93 in
      // the source and comes back as 0.
      EXPECT_EQ(layer.m_pImage->GetLineData(y)[x],
                mask.GetLineData(y)[x] ? p.GetLineData(y)[x] : 0);
    }
  }
  EXPECT_EQ(0, std::memcmp(layer.m_pImage->m_Palette.m_pEntries, p.m_Palette.m_pEntries, 768));
}

TEST_F(IcoSave, ColourKeyBecomesTheAndMask) {
  ImageData p;
  ASSERT_TRUE(p.CreateData(13, 7, Zor::Graphic::IF_INDEXED8));
  TestPalette(p);
  PatternPixels(p);
  p.m_ColorKeyUsed = 1;
  // The key is 217 + 17 = 234, a value the pattern produces at (7, 1) alone, so exactly one mask
  // pixel must be 0.
  p.m_ColorKey = p.GetLineData(1)[7];
  const std::string path = Path("key.ico");
  ASSERT_TRUE(Ico()->Save(path.c_str(), &p, nullptr));
  EXPECT_EQ(ReadBytes(path), ReadBytes("data/ico_save_key.ico"));
  std::unique_ptr<ImageSet> set(Ico()->Load(path.c_str()));
  ASSERT_TRUE(set);
  const ImageData& mask = *set->m_Frames[0]->m_Layers[0]->m_pMask;
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 13; ++x) {
      EXPECT_EQ(mask.GetLineData(y)[x], p.GetLineData(y)[x] == p.m_ColorKey ? 0 : 255);
    }
  }

  // Without a key every AND byte is 0.
  p.m_ColorKeyUsed = 0;
  const std::string plain = Path("plain.ico");
  ASSERT_TRUE(Ico()->Save(plain.c_str(), &p, nullptr));
  const std::vector<uint8_t> f = ReadBytes(plain);
  // Directory, bitmap header, 256 four-byte colours, seven 13-byte rows padded to 16, and seven
  // AND rows of 13 bits padded to 4 bytes: 1226 in total. It must hold before the loop, whose
  // start would wrap around for a file under 28 bytes.
  ASSERT_EQ(f.size(), 22u + 40 + 1024 + 16 * 7 + 4 * 7);
  for (size_t i = f.size() - 28; i < f.size(); ++i) EXPECT_EQ(f[i], 0);
}

TEST_F(IcoSave, DirectoryOfA256PixelIconAndRefusals) {
  ImageData big;
  ASSERT_TRUE(big.CreateData(256, 256, Zor::Graphic::IF_INDEXED8));
  const std::string path = Path("big.ico");
  ASSERT_TRUE(Ico()->Save(path.c_str(), &big, nullptr));
  const std::vector<uint8_t> f = ReadBytes(path);
  ASSERT_GT(f.size(), 22u);
  // The directory has one byte each for width and height, so 256 is written as 0.
  EXPECT_EQ(f[6], 0);
  EXPECT_EQ(f[7], 0);
  EXPECT_EQ(f[18], 22);  // data offset
  // Three of the four size bytes are enough here: 40 + 1024 + 65536 + 8192 = 74792, stored as 28
  // 24 01 in hex.
  EXPECT_EQ(uint32_t(f[14] | f[15] << 8 | f[16] << 16), f.size() - 22);

  ImageData rgb;
  ASSERT_TRUE(rgb.CreateData(4, 4, Zor::Graphic::IF_R8G8B8));
  EXPECT_FALSE(Ico()->CanSave(&rgb));
  const std::string refused = Path("rgb.ico");
  EXPECT_FALSE(Ico()->Save(refused.c_str(), &rgb, nullptr));
  // A refused save must not leave an empty or partial file behind.
  EXPECT_FALSE(FileExists(refused));
}

TEST(IcoManager, LoadImageDropsTheMaskLoadSetKeepsIt) {
  std::unique_ptr<ImageSet> set(ImageFormatManager::Instance()->LoadSet("data/ico_odd_8.ico"));
  ASSERT_TRUE(set);
  EXPECT_TRUE(set->m_Frames[0]->m_Layers[0]->m_pMask);
  // The single-picture path hands over a bare picture that the caller must free, without the mask
  // that the set carries in its layer.
  std::unique_ptr<ImageData> p(ImageFormatManager::Instance()->LoadImage("data/ico_odd_8.ico"));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->Width(), 13);
}

}  // namespace
