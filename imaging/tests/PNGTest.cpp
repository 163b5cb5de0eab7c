// Tests of the PNG reader: every colour type and depth against PIL's decode, the alpha
// mask, and recovery from the library's errors on damaged and oversized files.
#include "FormatPNG.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CodecTestSupport.h"
#include "imaging/ImageData.h"
#include "imaging/ImageFormatManager.h"
#include "imaging/ImageSet.h"
#include "imaging/LoadBudget.h"
#include "testsupport/LogCapture.h"
#include "testsupport/SparseFile.h"

using CodecTest::Crc32;
using CodecTest::ReadBytes;
using CodecTest::Scratch;
using CodecTest::WriteBytes;
using Zor::Graphic::ImageData;

namespace {

IAbstractFormat* Png() { return ImageFormatManager::Instance()->GetFormat("PNG Image"); }

void PutBE32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  v[at] = uint8_t(x >> 24);
  v[at + 1] = uint8_t(x >> 16);
  v[at + 2] = uint8_t(x >> 8);
  v[at + 3] = uint8_t(x);
}

// A file with other IHDR sizes and a correct checksum, so the library reaches its checks.
std::vector<uint8_t> WithSize(std::vector<uint8_t> file, uint32_t width, uint32_t height) {
  PutBE32(file, 16, width);
  PutBE32(file, 20, height);
  PutBE32(file, 29, Crc32(&file[12], 17));
  return file;
}

// Where the data of the first chunk of that kind starts.
size_t ChunkData(const std::vector<uint8_t>& file, const char* kind) {
  size_t pos = 8;
  while (pos + 8 <= file.size()) {
    const size_t length = size_t(file[pos]) << 24 | size_t(file[pos + 1]) << 16 |
                          size_t(file[pos + 2]) << 8 | file[pos + 3];
    if (std::memcmp(&file[pos + 4], kind, 4) == 0) return pos + 8;
    pos += 12 + length;
  }
  return 0;
}

// The index of pixel x in a row of a packed or byte-indexed format.
uint32_t IndexAt(const ImageData& p, int x, int y) {
  const uint8_t* row = p.GetLineData(y);
  switch (p.GetImageFormat()) {
    case Zor::Graphic::IF_INDEXED1: return (row[x / 8] >> (7 - x % 8)) & 1;
    case Zor::Graphic::IF_INDEXED2: return (row[x / 4] >> (6 - 2 * (x % 4))) & 3;
    case Zor::Graphic::IF_INDEXED4: return (row[x / 2] >> (x & 1 ? 0 : 4)) & 15;
    default: return row[x];
  }
}

// The picture and its mask as RGBA bytes, as the reference decodes hold them.
std::vector<uint8_t> PictureRgba(const ImageData& p, const ImageData* mask) {
  std::vector<uint8_t> out;
  for (int y = 0; y < p.Height(); ++y) {
    for (int x = 0; x < p.Width(); ++x) {
      uint8_t r, g, b, a = 255;
      const uint8_t* d = p.GetLineData(y);
      switch (p.GetImageFormat()) {
        case Zor::Graphic::IF_R8G8B8:
          b = d[x * 3], g = d[x * 3 + 1], r = d[x * 3 + 2];
          break;
        case Zor::Graphic::IF_A8R8G8B8:
          b = d[x * 4], g = d[x * 4 + 1], r = d[x * 4 + 2], a = d[x * 4 + 3];
          break;
        default: {
          const uint32_t i = IndexAt(p, x, y);
          r = p.m_Palette.m_pEntries[i * 3];
          g = p.m_Palette.m_pEntries[i * 3 + 1];
          b = p.m_Palette.m_pEntries[i * 3 + 2];
        }
      }
      if (mask) a = mask->GetLineData(y)[x];
      out.insert(out.end(), {r, g, b, a});
    }
  }
  return out;
}

TEST(PngRecognition, ByNameOnly) {
  EXPECT_TRUE(Png()->IsFileOfType("a.PNG"));
  EXPECT_TRUE(Png()->IsFileOfType("missing.png"));
  EXPECT_FALSE(Png()->IsFileOfType("a.pn"));
  EXPECT_FALSE(Png()->IsFileOfType(nullptr));
  EXPECT_STREQ(Png()->GetDescription(), "PNG Image");
  EXPECT_STREQ(Png()->GetFilter(), "*.png");
  EXPECT_EQ(ImageFormatManager::Instance()->GetFormatName("missing.png"), "PNG Image");
  ImageData p;
  ASSERT_TRUE(p.CreateData(2, 2, Zor::Graphic::IF_A8R8G8B8));
  EXPECT_FALSE(Png()->CanSave(&p));
  EXPECT_FALSE(Png()->Save(Scratch("never.png").c_str(), &p, nullptr));
}

TEST(PngLoad, EveryColourTypeMatchesTheToolsDecode) {
  struct Case {
    const char* name;
    uint32_t format;
    bool mask;
  };
  const Case cases[] = {
      {"png_grey1", Zor::Graphic::IF_INDEXED1, false},
      {"png_grey2", Zor::Graphic::IF_INDEXED2, false},
      {"png_grey4", Zor::Graphic::IF_INDEXED4, false},
      {"png_grey8", Zor::Graphic::IF_INDEXED8, false},
      {"png_grey16", Zor::Graphic::IF_INDEXED8, false},
      {"png_grey2_interlaced", Zor::Graphic::IF_INDEXED2, false},
      {"png_pal1", Zor::Graphic::IF_INDEXED1, false},
      {"png_pal2", Zor::Graphic::IF_INDEXED2, false},
      {"png_pal4", Zor::Graphic::IF_INDEXED4, false},
      {"png_greyalpha", Zor::Graphic::IF_INDEXED8, true},
      {"png_grey_trns", Zor::Graphic::IF_INDEXED8, true},
      {"png_rgb8", Zor::Graphic::IF_R8G8B8, false},
      {"png_rgb16", Zor::Graphic::IF_R8G8B8, false},
      {"png_rgb_interlaced", Zor::Graphic::IF_R8G8B8, false},
      {"png_rgba8", Zor::Graphic::IF_A8R8G8B8, true},
      {"png_rgba16", Zor::Graphic::IF_A8R8G8B8, true},
      {"png_pal8_trns", Zor::Graphic::IF_A8R8G8B8, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<ImageSet> set(Png()->Load((std::string("data/") + c.name + ".png").c_str()));
    ASSERT_TRUE(set);
    ASSERT_EQ(set->FrameCount(), 1u);
    const ImageSet::Layer& layer = *set->m_Frames[0]->m_Layers[0];
    ASSERT_TRUE(layer.m_pImage);
    const ImageData& p = *layer.m_pImage;
    EXPECT_EQ(p.GetImageFormat(), c.format);
    EXPECT_EQ(p.Width(), 13);
    EXPECT_EQ(p.Height(), 7);
    ASSERT_EQ(layer.m_pMask != nullptr, c.mask);
    if (c.mask) {
      EXPECT_EQ(layer.m_pMask->GetImageFormat(), Zor::Graphic::IF_INDEXED8);
    }
    const std::vector<uint8_t> ref = ReadBytes(std::string("data/") + c.name + ".rgba");
    const std::vector<uint8_t> got = PictureRgba(p, layer.m_pMask);
    ASSERT_EQ(got.size(), ref.size());
    int wrong = 0;
    for (size_t i = 0; i < ref.size(); i += 4) {
      if (!std::equal(ref.begin() + i, ref.begin() + i + 4, got.begin() + i) && wrong++ < 5) {
        ADD_FAILURE() << "pixel " << i / 4 << ": " << int(got[i]) << " " << int(got[i + 1])
                      << " " << int(got[i + 2]) << " " << int(got[i + 3]);
      }
    }
    EXPECT_EQ(wrong, 0);
    if (c.format == Zor::Graphic::IF_A8R8G8B8) {
      // The picture's own alpha and the mask agree.
      EXPECT_EQ(PictureRgba(p, nullptr), got);
    }
  }
}

void PutChunk(std::vector<uint8_t>& file, const char* kind, const std::vector<uint8_t>& data) {
  const size_t at = file.size();
  file.resize(at + 12 + data.size());
  PutBE32(file, at, uint32_t(data.size()));
  std::memcpy(&file[at + 4], kind, 4);
  if (!data.empty()) std::memcpy(&file[at + 8], data.data(), data.size());
  PutBE32(file, at + 8 + data.size(), Crc32(&file[at + 4], data.size() + 4));
}

// A zlib stream of stored deflate blocks: any data without a compressor.
std::vector<uint8_t> StoredZlib(const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> z = {0x78, 0x01};
  for (size_t at = 0; at < raw.size(); at += 65535) {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    z.push_back(at + n == raw.size() ? 1 : 0);
    z.insert(z.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(~n), uint8_t(~n >> 8)});
    z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
  }
  uint32_t a = 1, b = 0;
  for (uint8_t v : raw) a = (a + v) % 65521, b = (b + a) % 65521;
  z.insert(z.end(), {uint8_t(b >> 8), uint8_t(b), uint8_t(a >> 8), uint8_t(a)});
  return z;
}

// An 8-bit RGB (colour type 2) or RGBA (6) file of unfiltered rows in stored deflate
// blocks: any size of picture without a compressor.
std::vector<uint8_t> StoredPng(int width, int height, int colorType,
                               const std::vector<uint8_t>& samples) {
  const size_t rowBytes = size_t(width) * (colorType == 6 ? 4 : 3);
  std::vector<uint8_t> raw;
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // filter: none
    raw.insert(raw.end(), samples.begin() + y * rowBytes, samples.begin() + (y + 1) * rowBytes);
  }
  const std::vector<uint8_t> z = StoredZlib(raw);
  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr(13, 0);
  PutBE32(ihdr, 0, uint32_t(width));
  PutBE32(ihdr, 4, uint32_t(height));
  ihdr[8] = 8;
  ihdr[9] = uint8_t(colorType);
  PutChunk(file, "IHDR", ihdr);
  PutChunk(file, "IDAT", z);
  PutChunk(file, "IEND", {});
  return file;
}

TEST(PngLoad, WideRowsComeOutInThePicturesByteOrder) {
  // Rows long enough for the bulk loops (several groups of 16 pixels) and a tail: every
  // pixel must have its blue and red in place, and the mask the alpha.
  for (int width : {37, 64, 101}) {
    for (int colorType : {2, 6}) {
      SCOPED_TRACE(testing::Message() << width << " pixels, colour type " << colorType);
      const int channels = colorType == 6 ? 4 : 3, height = 3;
      std::vector<uint8_t> samples(size_t(width) * height * channels);
      for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint8_t(i * 7 + i / 3);
      const std::string path = Scratch("wide.png");
      WriteBytes(path, StoredPng(width, height, colorType, samples));
      std::unique_ptr<ImageSet> set(Png()->Load(path.c_str()));
      ASSERT_TRUE(set);
      const ImageSet::Layer& layer = *set->m_Frames[0]->m_Layers[0];
      ASSERT_EQ(layer.m_pImage->Width(), width);
      ASSERT_EQ(layer.m_pMask != nullptr, colorType == 6);
      const std::vector<uint8_t> got = PictureRgba(*layer.m_pImage, layer.m_pMask);
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          const uint8_t* want = &samples[(size_t(y) * width + x) * channels];
          const uint8_t* have = &got[(size_t(y) * width + x) * 4];
          ASSERT_TRUE(std::equal(want, want + channels, have)) << "pixel " << x << "," << y;
        }
      }
    }
  }
}

TEST(PngLoad, GreyPalettesSpreadOverTheFullRange) {
  std::unique_ptr<ImageSet> set(Png()->Load("data/png_grey2.png"));
  ASSERT_TRUE(set);
  const Palette& pal = set->m_Frames[0]->m_Layers[0]->m_pImage->m_Palette;
  ASSERT_EQ(pal.Count(), 4u);
  const uint8_t expected[4] = {0, 85, 170, 255};
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(pal.m_pEntries[i * 3], expected[i]);
    EXPECT_EQ(pal.m_pEntries[i * 3 + 2], expected[i]);
  }
}

TEST(PngLoad, ManagerDropsTheMaskOnlyForSinglePictures) {
  IAbstractFormat* used = nullptr;
  std::unique_ptr<ImageSet> set(
      ImageFormatManager::Instance()->LoadSet("data/png_rgba8.png", &used));
  ASSERT_TRUE(set);
  EXPECT_EQ(used, Png());
  EXPECT_TRUE(set->m_Frames[0]->m_Layers[0]->m_pMask);
  std::unique_ptr<ImageData> p(ImageFormatManager::Instance()->LoadImage("data/png_rgba8.png"));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->GetImageFormat(), Zor::Graphic::IF_A8R8G8B8);
}

TEST(PngLoad, DamagedFilesReturnNullAndReleaseEverything) {
  const std::vector<uint8_t> good = ReadBytes("data/png_rgba8.png");
  ASSERT_GT(good.size(), 60u);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  std::vector<uint8_t> sig = good;
  sig[1] = 'Q';
  cases.push_back({"wrong signature", sig});
  cases.push_back({"signature only", std::vector<uint8_t>(good.begin(), good.begin() + 8)});
  std::vector<uint8_t> crc = good;
  crc[20] ^= 0x40;  // inside IHDR: its checksum no longer matches
  cases.push_back({"IHDR checksum", crc});
  const size_t idat = ChunkData(good, "IDAT");
  ASSERT_GT(idat, 0u);
  cases.push_back({"cut inside the image data",
                   std::vector<uint8_t>(good.begin(), good.begin() + idat + 10)});
  std::vector<uint8_t> data = good;
  data[idat + 6] ^= 0xFF;  // its checksum no longer matches
  cases.push_back({"damaged image data", data});
  // Past the library's width limit, and within it but past the buffer cap.
  cases.push_back({"width beyond the limit", WithSize(good, 0x7FFFFFF0u, 1)});
  cases.push_back({"rows beyond the cap", WithSize(good, 20000, 20000)});

  const std::string path = Scratch("bad.png");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(path, c.bytes);
    // Repeated: a faulty jump back from the library's error handler would show here.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Png()->Load(path.c_str()), nullptr);
    EXPECT_TRUE(DeleteFileA(path.c_str())) << "the file is still open";
  }
  EXPECT_EQ(Png()->Load("data/missing.png"), nullptr);
  EXPECT_EQ(Png()->Load("data/png_rgb8.rgba"), nullptr);  // not a PNG name
  std::unique_ptr<ImageSet> set(Png()->Load("data/png_rgb8.png"));
  EXPECT_TRUE(set);
}

// The bytes of a picture's rows, its format, size and palette, for comparing two loads.
std::vector<uint8_t> PictureBytes(const ImageData& p) {
  std::vector<uint8_t> out = {uint8_t(p.GetImageFormat()), uint8_t(p.Width()),
                              uint8_t(p.Height())};
  for (int y = 0; y < p.Height(); ++y)
    out.insert(out.end(), p.GetLineData(y), p.GetLineData(y) + p.LineSize());
  out.insert(out.end(), p.m_Palette.m_pEntries, p.m_Palette.m_pEntries + 3 * p.m_Palette.Count());
  return out;
}

TEST(PngLoad, LoadImageGivesLoadsPictureWithoutBuildingTheMask) {
  // Every colour type, interlaced and wide files among them: the one-picture load is the
  // set's picture to the byte, and where the set has a mask, that load never made one.
  std::vector<std::string> files;
  for (const char* name :
       {"png_grey1", "png_grey2", "png_grey4", "png_grey8", "png_grey16", "png_grey2_interlaced",
        "png_pal1", "png_pal2", "png_pal4", "png_greyalpha", "png_grey_trns", "png_rgb8",
        "png_rgb16", "png_rgb_interlaced", "png_rgba8", "png_rgba16", "png_pal8_trns"})
    files.push_back(std::string("data/") + name + ".png");
  const int width = 64, height = 48;
  std::vector<uint8_t> samples(size_t(width) * height * 4);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint8_t(i * 13 + i / 7);
  files.push_back(Scratch("wide_rgba.png"));
  WriteBytes(files.back(), StoredPng(width, height, 6, samples));

  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    std::unique_ptr<ImageSet> set(Png()->Load(file.c_str()));
    const int64_t setPeak = Zor::Graphic::LoadBudget::Peak();
    ASSERT_TRUE(set);
    std::unique_ptr<ImageData> picture(Png()->LoadImage(file.c_str()));
    const int64_t picturePeak = Zor::Graphic::LoadBudget::Peak();
    ASSERT_TRUE(picture);
    const ImageSet::Layer& layer = *set->m_Frames[0]->m_Layers[0];
    EXPECT_EQ(PictureBytes(*picture), PictureBytes(*layer.m_pImage));
    if (layer.m_pMask) {
      const ImageData& mask = *layer.m_pMask;
      EXPECT_GE(setPeak - picturePeak, int64_t(mask.m_BytesPerLine) * mask.Height());
    } else {
      EXPECT_EQ(setPeak, picturePeak);
    }
    // Through the manager, as the renderer loads its textures.
    std::unique_ptr<ImageData> managed(ImageFormatManager::Instance()->LoadImage(file.c_str()));
    ASSERT_TRUE(managed);
    EXPECT_EQ(PictureBytes(*managed), PictureBytes(*picture));
  }
}

// A palette file with a full palette and transparency whose header claims width x height
// pixels, followed by the rows given.
std::vector<uint8_t> PalettePng(uint32_t width, uint32_t height, const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr(13, 0);
  PutBE32(ihdr, 0, width);
  PutBE32(ihdr, 4, height);
  ihdr[8] = 8;
  ihdr[9] = 3;
  PutChunk(file, "IHDR", ihdr);
  std::vector<uint8_t> palette(768), alpha(256);
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = uint8_t(i * 5);
  for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = uint8_t(255 - i);
  PutChunk(file, "PLTE", palette);
  PutChunk(file, "tRNS", alpha);
  PutChunk(file, "IDAT", StoredZlib(raw));
  PutChunk(file, "IEND", {});
  return file;
}

TEST(PngLoad, RowsTheFileCannotHoldAreRefusedBeforeAnythingIsAllocated) {
  // 13 x 1,048,576 palette pixels with transparency become 65 MB of picture and mask, yet
  // the file holds four rows in about a kilobyte, and no deflate stream that short holds
  // the 14 MB of rows its header claims.
  TestSupport::LogCapture log;
  const std::vector<uint8_t> rows(4 * 14, 0);
  const std::vector<uint8_t> claim = PalettePng(13, 1u << 20, rows);
  ASSERT_LT(claim.size(), 1200u);
  const std::string path = Scratch("tall_palette.png");
  WriteBytes(path, claim);
  EXPECT_EQ(Png()->Load(path.c_str()), nullptr);
  EXPECT_LT(Zor::Graphic::LoadBudget::Peak(), int64_t(1) << 20);
  EXPECT_TRUE(log.Contains("CFormatPNG::Load  13 x 1048576 pixels need 14680064 bytes of rows, "
                           "more than a file of"));
  EXPECT_EQ(Png()->LoadImage(path.c_str()), nullptr);
  EXPECT_LT(Zor::Graphic::LoadBudget::Peak(), int64_t(1) << 20);
  EXPECT_TRUE(DeleteFileA(path.c_str())) << "the file is still open";

  // The same file with the four rows it holds loads, as a picture with its mask.
  WriteBytes(path, PalettePng(13, 4, rows));
  std::unique_ptr<ImageSet> set(Png()->Load(path.c_str()));
  ASSERT_TRUE(set);
  const ImageSet::Layer& layer = *set->m_Frames[0]->m_Layers[0];
  EXPECT_EQ(layer.m_pImage->GetImageFormat(), Zor::Graphic::IF_A8R8G8B8);
  EXPECT_EQ(layer.m_pImage->Height(), 4);
  ASSERT_TRUE(layer.m_pMask);
  EXPECT_EQ(layer.m_pMask->GetLineData(3)[12], 255);  // index 0's alpha
}

}  // namespace

// Large pictures of flat shapes and gradients as ImageMagick deflates them (long matches,
// the inflater's fast paths), against the CRC-32 of the tools' own RGBA decode: the
// inflater under libpng must not change a pixel. Loaded by the codec and through the
// manager.
TEST(PngLoad, LargeFixturesMatchTheToolsDecode) {
  const char* names[] = {"png_bench",
                         "png_shapes_rgb_37x23",     "png_shapes_rgba_37x23",
                         "png_shapes_rgb_64x64",     "png_shapes_rgba_64x64",
                         "png_shapes_rgb_1024x1024", "png_shapes_rgba_1024x1024"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const std::string base = std::string("data/") + name;
    unsigned width = 0, height = 0, crc = 0;
    FILE* f = std::fopen((base + ".crc").c_str(), "r");
    ASSERT_NE(f, nullptr);
    const int fields = std::fscanf(f, "%u %u %x", &width, &height, &crc);
    std::fclose(f);
    ASSERT_EQ(fields, 3);
    for (bool manager : {false, true}) {
      std::unique_ptr<ImageSet> set(
          manager ? ImageFormatManager::Instance()->LoadSet((base + ".png").c_str())
                  : Png()->Load((base + ".png").c_str()));
      ASSERT_TRUE(set);
      const ImageSet::Layer& layer = *set->m_Frames[0]->m_Layers[0];
      ASSERT_TRUE(layer.m_pImage);
      EXPECT_EQ(unsigned(layer.m_pImage->Width()), width);
      EXPECT_EQ(unsigned(layer.m_pImage->Height()), height);
      const std::vector<uint8_t> got = PictureRgba(*layer.m_pImage, layer.m_pMask);
      ASSERT_EQ(got.size(), size_t(width) * height * 4);
      EXPECT_EQ(Crc32(got.data(), got.size()), uint32_t(crc)) << (manager ? "manager" : "codec");
    }
  }
}

namespace {

// A file in memory is read up to its last byte and never past it, wherever it is cut: at
// every boundary of the library's reads (chunk heads, data, checksums, the 64 KB pieces of
// the image data) and a byte either side. Each cut ends right before a page the process
// may not touch, so one byte read too far faults; the same bytes also go through an
// allocation of exactly their size.
TEST(PngLoad, FilesInMemoryCutAtAReadBoundaryAreReadWithinTheirBytes) {
  const int width = 160, height = 120;  // image data of more than one 64 KB piece
  std::vector<uint8_t> samples(size_t(width) * height * 3);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint8_t(i * 13 + i / 7);
  const std::vector<uint8_t> file = StoredPng(width, height, 2, samples);
  std::set<size_t> cuts;
  for (size_t pos = 8; pos + 12 <= file.size();) {
    const size_t length = size_t(file[pos]) << 24 | size_t(file[pos + 1]) << 16 |
                          size_t(file[pos + 2]) << 8 | file[pos + 3];
    for (size_t at = pos + 8; at < pos + 8 + length; at += size_t(64) << 10) cuts.insert(at);
    cuts.insert({pos, pos + 4, pos + 8 + length, pos + 12 + length});
    pos += 12 + length;
  }
  std::vector<size_t> sizes;
  for (size_t cut : cuts)
    for (size_t size : {cut - 1, cut, cut + 1})
      if (size >= 8 && size <= file.size()) sizes.push_back(size);
  ASSERT_GT(sizes.size(), 20u);

  SYSTEM_INFO system;
  GetSystemInfo(&system);
  const size_t page = system.dwPageSize;
  const size_t room = (file.size() + page - 1) / page * page;
  uint8_t* block = static_cast<uint8_t*>(
      VirtualAlloc(nullptr, room + page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  ASSERT_NE(block, nullptr);
  DWORD old = 0;
  ASSERT_TRUE(VirtualProtect(block + room, page, PAGE_NOACCESS, &old));
  CodecTest::QuietLog quiet;
  for (size_t size : sizes) {
    SCOPED_TRACE(size);
    const bool whole = size == file.size();
    uint8_t* guarded = block + room - size;
    std::memcpy(guarded, file.data(), size);
    for (bool withMask : {false, true}) {
      ImageData* mask = nullptr;
      std::unique_ptr<ImageData> picture(
          CFormatPNG::ReadMemory(guarded, size, withMask ? &mask : nullptr));
      EXPECT_EQ(picture != nullptr, whole);
      EXPECT_EQ(mask, nullptr);  // RGB files have none
    }
    std::unique_ptr<uint8_t[]> exact(new uint8_t[size]);
    std::memcpy(exact.get(), file.data(), size);
    std::unique_ptr<ImageData> picture(CFormatPNG::ReadMemory(exact.get(), size, nullptr));
    EXPECT_EQ(picture != nullptr, whole);
    if (whole) {
      ASSERT_TRUE(picture);
      EXPECT_EQ(picture->GetLineData(height - 1)[3 * width - 1], samples[samples.size() - 3]);
    }
  }
  VirtualFree(block, 0, MEM_RELEASE);
}

// The file with a private ancillary chunk, which the reader skips, after its header:
// exactly size bytes.
std::vector<uint8_t> PaddedPng(const std::vector<uint8_t>& file, size_t size) {
  const size_t header = 8 + 25;  // the signature and IHDR
  std::vector<uint8_t> out(file.begin(), file.begin() + header);
  std::vector<uint8_t> pad(size - file.size() - 12);
  for (size_t i = 0; i < pad.size(); ++i) pad[i] = uint8_t(i * 7 + 3);
  PutChunk(out, "spAd", pad);
  out.insert(out.end(), file.begin() + header, file.end());
  return out;
}

}  // namespace

// Small files are read whole and decoded in memory, larger ones stream: on both sides of
// that size and right at it, the pictures are the same, every file cut short or damaged
// fails and is let go, and a large file is never held whole in the load's memory.
TEST(PngLoad, FilesEitherSideOfTheWholeReadSizeLoadAlike) {
  const int width = 40, height = 30;
  std::vector<uint8_t> samples(size_t(width) * height * 4);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint8_t(i * 29 + i / 11);
  const std::vector<uint8_t> plain = StoredPng(width, height, 6, samples);
  const std::string path = Scratch("padded.png");
  WriteBytes(path, plain);
  std::unique_ptr<ImageSet> reference(Png()->Load(path.c_str()));
  ASSERT_TRUE(reference);
  const ImageSet::Layer& want = *reference->m_Frames[0]->m_Layers[0];
  ASSERT_TRUE(want.m_pMask);
  const std::vector<uint8_t> wantPicture = PictureBytes(*want.m_pImage);
  const std::vector<uint8_t> wantMask = PictureBytes(*want.m_pMask);

  const size_t limit = AbstractImageFileFormat::FileProbe::SmallFileBytes;
  for (size_t size : {limit - 1, limit, limit + 1, size_t(1) << 20}) {
    SCOPED_TRACE(size);
    const std::vector<uint8_t> file = PaddedPng(plain, size);
    ASSERT_EQ(file.size(), size);
    WriteBytes(path, file);
    std::unique_ptr<ImageSet> set(Png()->Load(path.c_str()));
    ASSERT_TRUE(set);
    const ImageSet::Layer& got = *set->m_Frames[0]->m_Layers[0];
    ASSERT_TRUE(got.m_pMask);
    EXPECT_EQ(PictureBytes(*got.m_pImage), wantPicture);
    EXPECT_EQ(PictureBytes(*got.m_pMask), wantMask);
    if (size > limit) {
      EXPECT_LT(Zor::Graphic::LoadBudget::Peak(), int64_t(size)) << "the file was held whole";
    }
    std::unique_ptr<ImageData> picture(Png()->LoadImage(path.c_str()));
    ASSERT_TRUE(picture);
    EXPECT_EQ(PictureBytes(*picture), wantPicture);
    IAbstractFormat* used = nullptr;
    std::unique_ptr<ImageData> managed(
        ImageFormatManager::Instance()->LoadImage(path.c_str(), &used));
    ASSERT_TRUE(managed);
    EXPECT_EQ(used, Png());
    EXPECT_EQ(PictureBytes(*managed), wantPicture);
    std::unique_ptr<ImageSet> managedSet(ImageFormatManager::Instance()->LoadSet(path.c_str()));
    ASSERT_TRUE(managedSet);
    EXPECT_EQ(PictureBytes(*managedSet->m_Frames[0]->m_Layers[0]->m_pMask), wantMask);

    // Cut inside the padding, inside the image data, before the end chunk and inside it;
    // and a byte of the image data changed, so that its checksum fails.
    std::vector<std::vector<uint8_t>> bad;
    for (size_t cut : {size_t(200), size - 12 - 1000, size - 12, size - 1})
      bad.emplace_back(file.begin(), file.begin() + long(cut));
    bad.push_back(file);
    bad.back()[size - 12 - 100] ^= 0x10;  // IEND is the last 12 bytes
    for (size_t i = 0; i < bad.size(); ++i) {
      SCOPED_TRACE(i);
      WriteBytes(path, bad[i]);
      EXPECT_EQ(Png()->Load(path.c_str()), nullptr);
      EXPECT_EQ(Png()->LoadImage(path.c_str()), nullptr);
      EXPECT_EQ(ImageFormatManager::Instance()->LoadImage(path.c_str()), nullptr);
      EXPECT_TRUE(DeleteFileA(path.c_str())) << "the file is still open";
    }
  }
  DeleteFileA(path.c_str());
}

// The largest image file is judged by its size before the library sees a byte, held in
// memory as on disk: one byte more is refused with nothing decoded (no memory taken for the
// library), at the limit itself the picture loads. The bytes past the picture's own are
// never written: reserved only in memory, a hole in the file.
TEST(PngLoad, OneByteOverTheFileSizeLimitIsRefusedBeforeDecoding) {
  TestSupport::LogCapture log;
  const std::vector<uint8_t> samples(4 * 3 * 3, 0x6C);
  const std::vector<uint8_t> png = StoredPng(4, 3, 2, samples);
  const size_t limit = AbstractImageFileFormat::MaxFileBytes;
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  uint8_t* block =
      static_cast<uint8_t*>(VirtualAlloc(nullptr, limit + 1, MEM_RESERVE, PAGE_READWRITE));
  ASSERT_NE(block, nullptr);
  ASSERT_NE(VirtualAlloc(block, system.dwPageSize, MEM_COMMIT, PAGE_READWRITE), nullptr);
  std::memcpy(block, png.data(), png.size());
  const std::string path = Scratch("limit.png");
  for (size_t size : {limit, limit + 1}) {
    const bool over = size > limit;
    SCOPED_TRACE(over ? "one byte over the limit" : "at the limit");
    for (bool withMask : {false, true}) {
      ImageData* mask = nullptr;
      std::unique_ptr<ImageData> picture(
          CFormatPNG::ReadMemory(block, size, withMask ? &mask : nullptr));
      EXPECT_EQ(picture != nullptr, !over) << "in memory";
      EXPECT_EQ(Zor::Graphic::LoadBudget::Peak() == 0, over) << "in memory";
      EXPECT_EQ(log.Contains("a file of 268435457 bytes is larger than an image file may be"),
                over);
      log.Clear();
      if (picture) {
        EXPECT_EQ(picture->GetLineData(2)[11], 0x6C);
      }
    }

    ASSERT_TRUE(TestSupport::WriteSparseFile(path, png, size));
    std::unique_ptr<ImageData> picture(Png()->LoadImage(path.c_str()));
    EXPECT_EQ(picture != nullptr, !over) << "from the file";
    EXPECT_EQ(Zor::Graphic::LoadBudget::Peak() == 0, over) << "from the file";
    EXPECT_EQ(log.Contains("a file of 268435457 bytes is larger than an image file may be"),
              over);
    std::unique_ptr<ImageSet> set(Png()->Load(path.c_str()));
    EXPECT_EQ(set != nullptr, !over) << "from the file";
    EXPECT_TRUE(DeleteFileA(path.c_str())) << "the file is still open";
  }
  VirtualFree(block, 0, MEM_RELEASE);
}

// Every colour type, interlaced and 16-bit files, decoded in memory and (padded past the
// whole-read size) streamed: asked for in 32 bits (RGB rows then come out of the library
// widened) the picture is the one a conversion afterwards makes.
TEST(PngLoad, PicturesAskedForInThirtyTwoBitsAreTheConvertedOnes) {
  const char* names[] = {"png_grey1",     "png_grey8",          "png_grey16",
                         "png_pal4",      "png_greyalpha",      "png_grey_trns",
                         "png_rgb8",      "png_rgb16",          "png_rgb_interlaced",
                         "png_rgba8",     "png_rgba16",         "png_pal8_trns",
                         "png_bench",     "png_shapes_rgb_1024x1024", "png_shapes_rgba_1024x1024"};
  for (const char* name : names) {
    const std::string file = std::string("data/") + name + ".png";
    CodecTest::ExpectLoadAsMatchesConversion(Png(), file);
    const std::string streamed = Scratch(std::string(name) + "_padded.png");
    WriteBytes(streamed, PaddedPng(ReadBytes(file), size_t(1) << 18));
    CodecTest::ExpectLoadAsMatchesConversion(Png(), streamed);
    DeleteFileA(streamed.c_str());
  }
}
