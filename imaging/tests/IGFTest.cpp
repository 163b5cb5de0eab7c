// Tests of the IGF codec: the file types and depths against their bytes, the writer's
// layout, refusals and the type-8 animation.
#include "FormatIGF.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CodecTestSupport.h"
#include "imaging/Image.h"
#include "imaging/ImageData.h"
#include "imaging/ImageFormatManager.h"
#include "imaging/ImageSet.h"
#include "imaging/Palette.h"

using CodecTest::FileExists;
using CodecTest::ReadBytes;
using CodecTest::Scratch;
using CodecTest::U32At;
using CodecTest::WriteBytes;
using Zor::Graphic::ImageData;

namespace {

// Looks the codec up in the shared manager by its description, the same string that GetDescription
// is checked against below. The pointer belongs to the manager, so no test deletes it.
IAbstractFormat* Igf() { return ImageFormatManager::Instance()->GetFormat("IGF Image"); }

// Copies the four bytes' bit pattern into a float instead of converting the integer's value:
// 0x3E800000 becomes 0.25. Going through memcpy avoids reading a uint32_t through a float pointer,
// which the language leaves undefined.
float F32(const std::vector<uint8_t>& f, size_t at) {
  const uint32_t bits = U32At(f, at);
  float v;
  std::memcpy(&v, &bits, 4);
  return v;
}

// The reference points into the set and dies with it. Nothing is checked here, so callers first
// assert that the load gave a set.
const ImageData& First(const ImageSet& set) { return *set.m_Frames[0]->m_Layers[0]->m_pImage; }

// Tests on this fixture name their files with Path and delete none themselves. The plain TESTs use
// Scratch and delete what they write.
class IgfTest : public CodecTest::ScratchFiles {};

TEST(IgfRecognition, ByTheFirstByte) {
  EXPECT_TRUE(Igf()->IsFileOfType("data/igf_t1_d8.igf"));
  EXPECT_TRUE(Igf()->IsFileOfType("data/igf_t7_d8.igf"));
  EXPECT_FALSE(Igf()->IsFileOfType("data/igf_t3.igf"));
  EXPECT_FALSE(Igf()->IsFileOfType("data/missing.igf"));
  EXPECT_STREQ(Igf()->GetDescription(), "IGF Image");
  EXPECT_STREQ(Igf()->GetFilter(), "*.igf");
}

TEST(IgfLoad, TypesAndDepthsFromTheirBytes) {
  struct Case {
    const char* name;
    uint32_t format;
    int bytesPerPixel;
    // True where the file ends in its own 768 palette bytes; false where the loader has to supply
    // 256 black entries.
    bool filePalette;
  };
  const Case cases[] = {
      {"igf_t1_d8", Zor::Graphic::IF_INDEXED8, 1, false},
      {"igf_t5_d16", Zor::Graphic::IF_R5G6B5, 2, false},
      {"igf_t6_d32", Zor::Graphic::IF_X8R8G8B8, 4, true},
      {"igf_t7_d8", Zor::Graphic::IF_INDEXED8, 1, true},
      {"igf_t1_d24", Zor::Graphic::IF_R8G8B8, 3, false},
      {"igf_t6_d15", Zor::Graphic::IF_X1R5G5B5, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = std::string("data/") + c.name + ".igf";
    const std::vector<uint8_t> f = ReadBytes(path);
    std::unique_ptr<ImageSet> set(Igf()->Load(path.c_str()));
    // ASSERT, not EXPECT, because the next lines dereference the set.
    ASSERT_TRUE(set);
    ASSERT_EQ(set->FrameCount(), 1u);
    EXPECT_EQ(set->m_Frames[0]->m_Layers[0]->m_pMask, nullptr);
    const ImageData& p = First(*set);
    EXPECT_EQ(p.GetImageFormat(), c.format);
    ASSERT_EQ(p.Width(), 13);
    ASSERT_EQ(p.Height(), 7);
    EXPECT_FALSE(p.HasColorKey());  // the file's key is not taken over
    // File rows are packed without padding. At 24 bits a row is 13 * 3 = 39 bytes, so row 2 starts
    // at 14 + 78 = 92.
    const size_t line = size_t(13) * c.bytesPerPixel;
    // Keeps the row comparison inside the vector. The file may be longer, since a palette can
    // follow the rows.
    ASSERT_GE(f.size(), 14 + line * 7);
    for (int y = 0; y < 7; ++y) {
      // Compared row by row through GetLineData, so the check does not depend on the image's pitch
      // matching the packed rows of the file.
      EXPECT_EQ(0, std::memcmp(p.GetLineData(y), &f[14 + line * y], line)) << y;
    }
    ASSERT_EQ(p.m_Palette.Count(), 256u);
    std::vector<uint8_t> expected(768, 0);
    if (c.filePalette) {
      // The palette is located from the end of the file, which works for both type 6 and type 7,
      // whatever lies between rows and palette.
      expected.assign(f.end() - 768, f.end());
      EXPECT_EQ(f[f.size() - 769], 0);  // the marker
    }
    EXPECT_EQ(0, std::memcmp(p.m_Palette.m_pEntries, expected.data(), 768));
  }
}

TEST(IgfLoad, RefusesWhatItCannotRepresent) {
  // Depth 4 (the legacy writer's 4-bit pictures) and an unknown type give no picture.
  EXPECT_EQ(Igf()->Load("data/igf_t1_d4.igf"), nullptr);
  EXPECT_EQ(ImageFormatManager::Instance()->LoadImage("data/igf_t1_d4.igf"), nullptr);
  EXPECT_EQ(Igf()->Load("data/igf_t3.igf"), nullptr);
  EXPECT_EQ(Igf()->Load("data/missing.igf"), nullptr);
  // A header cut short, and a zero width.
  const std::vector<uint8_t> good = ReadBytes("data/igf_t1_d8.igf");
  const std::string cut = Scratch("cut.igf");
  // Nine bytes end in the middle of the height, which takes bytes 8 and 9 of the 14-byte header.
  WriteBytes(cut, std::vector<uint8_t>(good.begin(), good.begin() + 9));
  EXPECT_EQ(Igf()->Load(cut.c_str()), nullptr);
  std::vector<uint8_t> zero = good;
  // Bytes 6 and 7 are the width, low byte first. The rest stays valid, so the width alone causes
  // the refusal.
  zero[6] = zero[7] = 0;
  WriteBytes(cut, zero);
  EXPECT_EQ(Igf()->Load(cut.c_str()), nullptr);
  DeleteFileA(cut.c_str());
}

TEST(IgfLoad, OnlyNamesEndingInIgfAreRead) {
  const std::vector<uint8_t> bytes = ReadBytes("data/igf_t1_d8.igf");
  const std::string upper = Scratch("pic.IGF");
  const std::string other = Scratch("pic.dat");
  WriteBytes(upper, bytes);
  WriteBytes(other, bytes);
  // The extension is matched without regard to case, so .IGF loads like .igf.
  std::unique_ptr<ImageSet> set(Igf()->Load(upper.c_str()));
  EXPECT_TRUE(set);
  // Recognition looks at the content and accepts any name, while Load also wants the extension. A
  // yes from IsFileOfType therefore does not promise that Load succeeds.
  EXPECT_TRUE(Igf()->IsFileOfType(other.c_str()));
  EXPECT_EQ(Igf()->Load(other.c_str()), nullptr);
  DeleteFileA(upper.c_str());
  DeleteFileA(other.c_str());
}

TEST(IgfLoad, ShortPixelDataLeavesZeros) {
  std::vector<uint8_t> f = ReadBytes("data/igf_t1_d8.igf");
  // 14 + 39 + 5 = 58 bytes: the header, three full rows and the first five pixels of row 3.
  f.resize(14 + 13 * 3 + 5);
  const std::string path = Scratch("short.igf");
  WriteBytes(path, f);
  std::unique_ptr<ImageSet> set(Igf()->Load(path.c_str()));
  // Deleted ahead of the assertions, because a failed ASSERT leaves the test at once and would
  // skip the cleanup.
  DeleteFileA(path.c_str());
  ASSERT_TRUE(set);
  const ImageData& p = First(*set);
  // Pixel 4 of row 3 is the last byte in the file. Pixel 5 and everything after it must be zero,
  // not leftover memory, and the load still counts as a success.
  EXPECT_EQ(p.GetLineData(3)[4], f[14 + 13 * 3 + 4]);
  EXPECT_EQ(p.GetLineData(3)[5], 0);
  EXPECT_EQ(p.GetLineData(6)[12], 0);
}

TEST_F(IgfTest, Type7FromTheLegacyWriterLoadsItsPalette) {
  ImageData source;
  ASSERT_TRUE(source.CreateData(5, 3, Zor::Graphic::IF_INDEXED8));
  for (int y = 0; y < 3; ++y) {
    // Gives the fifteen pixels the distinct values 0 to 14, so a shifted or swapped byte shows.
    for (int x = 0; x < 5; ++x) source.GetLineData(y)[x] = uint8_t(x * 3 + y);
  }
  Image image(source);
  // In a type-7 file the extra block lies between the rows and the palette. A loader that did not
  // step over these ten bytes would take 0xA0 and its successors for colours.
  image.m_pExtraData = new uint8_t[10];
  for (int i = 0; i < 10; ++i) image.m_pExtraData[i] = uint8_t(0xA0 + i);
  image.m_ExtraSize = 10;
  Palette palette;
  // The three channels run differently, entry 200 being 200, 100, 55, so a swapped channel order
  // fails the comparison.
  for (uint32_t i = 0; i < 256; ++i) palette.SetColor(i, uint8_t(i), uint8_t(i / 2), uint8_t(~i));
  const std::string path = Path("legacy.igf");
  ASSERT_TRUE(image.Save(path.c_str(), true, &palette));
  ASSERT_EQ(ReadBytes(path)[0], 7);

  std::unique_ptr<ImageSet> set(Igf()->Load(path.c_str()));
  ASSERT_TRUE(set);
  const ImageData& p = First(*set);
  EXPECT_EQ(0, std::memcmp(p.m_Palette.m_pEntries, palette.m_pEntries, 768));
  for (int y = 0; y < 3; ++y) EXPECT_EQ(0, std::memcmp(p.GetLineData(y), source.GetLineData(y), 5));
}

TEST_F(IgfTest, SaveWritesTheLayoutFromPaddedRows) {
  // Pitch 16 for a 13-byte row: the file holds 13 bytes a row.
  ImageData p;
  ASSERT_TRUE(p.CreateData(13, 7, Zor::Graphic::IF_INDEXED8, 16));
  for (int y = 0; y < 7; ++y) {
    // The pixel values stay at or below 12 * 19 + 6 = 234, and the padding is 0xEE = 238. A
    // padding byte that reached the file could not pass for a pixel.
    for (int x = 0; x < 16; ++x) p.GetLineData(y)[x] = uint8_t(x < 13 ? x * 19 + y : 0xEE);
  }
  // Palette entries are what turn an 8-bit picture into type 6; without them it is written as type
  // 1, see SaveByFormat.
  for (uint32_t i = 0; i < 256; ++i) p.m_Palette.SetColor(i, uint8_t(i), 1, 2);
  // A key is set on purpose, so that the zero expected in the header proves it was dropped and not
  // merely absent.
  p.m_ColorKeyUsed = 1;
  p.m_ColorKey = 9;
  const std::string path = Path("save.igf");
  ASSERT_TRUE(Igf()->Save(path.c_str(), &p, nullptr));
  const std::vector<uint8_t> f = ReadBytes(path);
  // Header, 91 pixel bytes, one marker byte and 256 colours of three bytes: 874 in total.
  ASSERT_EQ(f.size(), 14u + 13 * 7 + 1 + 768);
  EXPECT_EQ(f[0], 6);
  EXPECT_EQ(f[1], 8);
  EXPECT_EQ(U32At(f, 2), 1u);
  // The shift binds tighter than the or, so this reads the width as low byte plus high byte * 256.
  EXPECT_EQ(f[6] | f[7] << 8, 13);
  EXPECT_EQ(f[8] | f[9] << 8, 7);
  EXPECT_EQ(U32At(f, 10), 0u);  // the key is written as 0
  for (int y = 0; y < 7; ++y) EXPECT_EQ(0, std::memcmp(&f[14 + 13 * y], p.GetLineData(y), 13));
  EXPECT_EQ(f[14 + 91], 0);
  // The palette starts at 14 + 91 + 1 = 106. Entry 200 lies 600 bytes further on, and its first
  // byte is the red value, set to 200 above.
  EXPECT_EQ(f[14 + 91 + 1 + 3 * 200], 200);

  std::unique_ptr<ImageSet> set(Igf()->Load(path.c_str()));
  ASSERT_TRUE(set);
  for (int y = 0; y < 7; ++y) EXPECT_EQ(0, std::memcmp(First(*set).GetLineData(y), p.GetLineData(y), 13));
}

TEST_F(IgfTest, SaveByFormat) {
  struct Case {
    uint32_t format;
    uint8_t type, depth;
    // Differs from format in the last case alone: both 32-bit formats are written with depth 32,
    // and the loader turns that depth into IF_X8R8G8B8.
    uint32_t readBack;
  };
  // Format 1 without palette entries is type 1; format 7 goes out as 32 bits, alpha kept.
  for (const Case& c : {Case{Zor::Graphic::IF_INDEXED8, 1, 8, Zor::Graphic::IF_INDEXED8},
                        Case{Zor::Graphic::IF_X1R5G5B5, 1, 15, Zor::Graphic::IF_X1R5G5B5},
                        Case{Zor::Graphic::IF_R5G6B5, 1, 16, Zor::Graphic::IF_R5G6B5},
                        Case{Zor::Graphic::IF_R8G8B8, 1, 24, Zor::Graphic::IF_R8G8B8},
                        Case{Zor::Graphic::IF_X8R8G8B8, 1, 32, Zor::Graphic::IF_X8R8G8B8},
                        Case{Zor::Graphic::IF_A8R8G8B8, 1, 32, Zor::Graphic::IF_X8R8G8B8}}) {
    SCOPED_TRACE(c.format);
    ImageData p;
    ASSERT_TRUE(p.CreateData(3, 2, c.format));
    // CreateData gives an indexed image 256 entries, which would make the file type 6 and add a
    // palette.
    p.m_Palette.Empty();
    for (int y = 0; y < 2; ++y) {
      // Row 0 starts at 0x80 and row 1 at 0x90. With rows of at most 12 bytes the ranges do not
      // meet, and the fourth byte of a 32-bit pixel is never zero.
      for (int x = 0; x < p.LineSize(); ++x) p.GetLineData(y)[x] = uint8_t(0x80 + x + y * 16);
    }
    ASSERT_TRUE(Igf()->CanSave(&p));
    const std::string path = Path("fmt.igf");
    ASSERT_TRUE(Igf()->Save(path.c_str(), &p, nullptr));
    const std::vector<uint8_t> f = ReadBytes(path);
    // Neither marker nor palette follows the rows. For 24 bits that is 14 + 9 * 2 = 32 bytes.
    ASSERT_EQ(f.size(), 14u + size_t(p.LineSize()) * 2);
    EXPECT_EQ(f[0], c.type);
    EXPECT_EQ(f[1], c.depth);
    std::unique_ptr<ImageSet> set(Igf()->Load(path.c_str()));
    ASSERT_TRUE(set);
    const ImageData& back = First(*set);
    EXPECT_EQ(back.GetImageFormat(), c.readBack);
    // Compares whole rows, fourth bytes included, so the alpha values survive in memory although
    // the format read back does not name them.
    EXPECT_EQ(0, std::memcmp(back.GetLineData(1), p.GetLineData(1), p.LineSize()));
    // No palette in the file: 256 black entries.
    ASSERT_EQ(back.m_Palette.Count(), 256u);
    EXPECT_EQ(back.m_Palette.m_pEntries[3 * 17], 0);
  }
}

TEST_F(IgfTest, UnsupportedFormatsFailWithoutAFile) {
  for (uint32_t format : {Zor::Graphic::IF_A1R5G5B5, Zor::Graphic::IF_A8, Zor::Graphic::IF_A4R4G4B4,
                          Zor::Graphic::IF_INDEXED4, Zor::Graphic::IF_INDEXED1}) {
    SCOPED_TRACE(format);
    ImageData p;
    // The image itself is valid, which leaves the refusal to the codec.
    ASSERT_TRUE(p.CreateData(4, 4, format));
    EXPECT_FALSE(Igf()->CanSave(&p));
    const std::string path = Path("refused.igf");
    EXPECT_FALSE(Igf()->Save(path.c_str(), &p, nullptr));
    // The format has to be checked before the file is created, or a refused save would leave an
    // empty file behind.
    EXPECT_FALSE(FileExists(path));
  }
  EXPECT_FALSE(Igf()->Save(Path("null.igf").c_str(), nullptr, nullptr));
}

TEST_F(IgfTest, SetsOfSeveralFramesBecomeType8) {
  ImageSet set;
  // Delays are thousandths of a second in memory and float seconds in the file: 250 becomes 0.25.
  const uint32_t delays[3] = {100, 100, 250};
  for (int f = 0; f < 3; ++f) {
    ImageData* p = new ImageData;
    ASSERT_TRUE(p->CreateData(3, 2, Zor::Graphic::IF_R5G6B5));
    // Twelve bytes are two rows of three 16-bit pixels. The frames start with 0, 16 and 32, which
    // tells them apart in the file.
    for (int i = 0; i < 12; ++i) p->m_pData[i] = uint8_t(f * 16 + i);
    set.AddFrame(p, nullptr)->m_Delay = delays[f];
  }
  ASSERT_TRUE(Igf()->CanSaveSet(&set));
  EXPECT_FALSE(Igf()->CanSaveSet(nullptr));
  const std::string path = Path("anim.igf");
  ASSERT_TRUE(Igf()->SaveSet(path.c_str(), &set));
  const std::vector<uint8_t> f = ReadBytes(path);
  // Ten bytes for the file, then 28 a frame: time and a zero word, eight bytes that begin with
  // width and height, and twelve of pixels. Three frames give 94.
  ASSERT_EQ(f.size(), 10u + 3 * (8 + 8 + 12));
  EXPECT_EQ(f[0], 8);
  EXPECT_EQ(f[1], 16);
  EXPECT_EQ(U32At(f, 2), 3u);
  EXPECT_EQ(U32At(f, 6), 3u);  // flags
  const float seconds[3] = {0.1f, 0.1f, 0.25f};
  for (int i = 0; i < 3; ++i) {
    const size_t at = 10 + size_t(i) * 28;
    EXPECT_FLOAT_EQ(F32(f, at), seconds[i]);
    EXPECT_EQ(U32At(f, at + 4), 0u);
    EXPECT_EQ(f[at + 8], 3);   // width
    EXPECT_EQ(f[at + 10], 2);  // height
    EXPECT_EQ(f[at + 16], i * 16);
  }
  // The codec cannot read its animations back.
  EXPECT_FALSE(Igf()->IsFileOfType(path.c_str()));
  EXPECT_EQ(Igf()->Load(path.c_str()), nullptr);

  // One frame is written as a plain picture.
  ImageSet one;
  ImageData* p = new ImageData;
  ASSERT_TRUE(p->CreateData(3, 2, Zor::Graphic::IF_R8G8B8));
  one.AddFrame(p, nullptr);
  const std::string single = Path("single.igf");
  // A single frame takes the ordinary picture path: type 1, a 14-byte header and 2 * 9 bytes of
  // pixels.
  ASSERT_TRUE(Igf()->SaveSet(single.c_str(), &one));
  EXPECT_EQ(ReadBytes(single).size(), 14u + 18);
  EXPECT_EQ(ReadBytes(single)[0], 1);
}

}  // namespace

namespace {

// A type-7 file of 8-bit rows: the header, the rows, an extra block that claims extra
// bytes (of which the file holds ten), the marker and a palette.
std::vector<uint8_t> Type7(int width, int height, uint32_t extra) {
  std::vector<uint8_t> f = {7, 8, 1, 0, 0, 0, uint8_t(width), uint8_t(width >> 8),
                            uint8_t(height), uint8_t(height >> 8), 0, 0, 0, 0};
  // The i / 5 term keeps the pattern from repeating after 256 pixels. At width 300 a row differs
  // from the one above by 300 * 7 + 60 = 2160, which is 112 in a byte, so a row read from the
  // wrong place is noticed.
  for (int i = 0; i < width * height; ++i) f.push_back(uint8_t(i * 7 + i / 5));
  f.insert(f.end(), {uint8_t(extra), uint8_t(extra >> 8), uint8_t(extra >> 16),
                     uint8_t(extra >> 24)});
  f.insert(f.end(), 10, 0xA5);
  f.push_back(0);  // marker
  // Entry n is a grey of 255 - n. The first entries are far from black, which separates a loaded
  // palette from an empty one.
  for (int i = 0; i < 768; ++i) f.push_back(uint8_t(255 - i / 3));
  return f;
}

}  // namespace

// Small files are read whole and decoded from memory, larger ones stream from the file:
// on both sides the rows and the palette are the file's, and an extra block claiming more
// than the file holds leaves the palette empty instead of reading it from elsewhere.
TEST_F(IgfTest, FilesEitherSideOfTheWholeReadSizeLoadAlike) {
  const size_t limit = AbstractImageFileFormat::FileProbe::SmallFileBytes;
  // The files come to 966 and 90797 bytes.
  for (int side : {13, 300}) {
    // Taken as a signed 32-bit number, 0xFFFFFF00 is -256. Skipping by that amount would move
    // backwards inside the file instead of running off its end.
    for (uint32_t extra : {10u, 0xFFFFFF00u}) {
      SCOPED_TRACE(std::to_string(side) + " x " + std::to_string(side) + ", extra " +
                   std::to_string(extra));
      const std::vector<uint8_t> f = Type7(side, side, extra);
      // Guards the test itself: if the limit moves so that both sizes fall on one side, this fails
      // instead of quietly covering one path twice.
      EXPECT_EQ(f.size() > limit, side == 300);
      const std::string path = Path("sides.igf");
      WriteBytes(path, f);
      for (bool manager : {false, true}) {
        std::unique_ptr<ImageSet> set(manager
                                          ? ImageFormatManager::Instance()->LoadSet(path.c_str())
                                          : Igf()->Load(path.c_str()));
        ASSERT_TRUE(set);
        const ImageData& p = First(*set);
        ASSERT_EQ(p.Width(), side);
        ASSERT_EQ(p.Height(), side);
        for (int y = 0; y < side; ++y) {
          EXPECT_EQ(0, std::memcmp(p.GetLineData(y), &f[14 + size_t(side) * y], size_t(side)));
        }
        ASSERT_EQ(p.m_Palette.Count(), 256u);
        // The palette keeps its 256 entries in both cases. The sized vector is zero-filled, so
        // "empty" means black here.
        const std::vector<uint8_t> palette =
            extra == 10 ? std::vector<uint8_t>(f.end() - 768, f.end()) : std::vector<uint8_t>(768);
        EXPECT_EQ(0, std::memcmp(p.m_Palette.m_pEntries, palette.data(), 768));
      }
    }
  }
}
