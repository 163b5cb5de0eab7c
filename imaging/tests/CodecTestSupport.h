// Helpers of the codec tests: fixture files, reference decodes and written-file output.
#pragma once

#include "foundation/Log.h"
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "imaging/AbstractImageFileFormat.h"
#include "imaging/ImageData.h"
#include "imaging/ImageFormatManager.h"
#include "imaging/ImageSet.h"

namespace CodecTest {

// Silences the log helpers while a sweep feeds thousands of bad files: every refused
// variant logs, and each line looks the debug window up across the Wine desktop.
class QuietLog {
 public:
  QuietLog() : saved_(DebugSettings().Flags) { DebugSettings().Flags = 0; }
  ~QuietLog() { DebugSettings().Flags = saved_; }
  QuietLog(const QuietLog&) = delete;
  QuietLog& operator=(const QuietLog&) = delete;

 private:
  uint32_t saved_;
};


using Zor::Graphic::ImageData;

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return bytes;
  uint8_t buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  return bytes;
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

inline bool FileExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A scratch folder beside the test executable, one for each test program (they run side
// by side in the same folder and use some of the same names), emptied of the named file.
inline std::string Scratch(const std::string& name) {
  static const std::string folder = [] {
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string stem = exe;
    stem = stem.substr(stem.find_last_of("\\/") + 1);
    stem = stem.substr(0, stem.rfind('.'));
    // Shards of one program run side by side: each writes its own files.
    if (const char* shard = std::getenv("GTEST_SHARD_INDEX")) stem += std::string("_") + shard;
    CreateDirectoryA("scratch", nullptr);
    const std::string own = "scratch/" + stem;
    CreateDirectoryA(own.c_str(), nullptr);
    return own;
  }();
  std::string path = folder + "/" + name;
  DeleteFileA(path.c_str());
  return path;
}

// A fixture for tests that write files: each name asked for is a fresh scratch path, and
// every such file is deleted after the test.
class ScratchFiles : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const std::string& p : paths_) DeleteFileA(p.c_str());
  }
  std::string Path(const std::string& name) {
    paths_.push_back(Scratch(name));
    return paths_.back();
  }
  std::vector<std::string> paths_;
};

// Loads the bytes through the codec from a scratch file, which is deleted again.
inline std::unique_ptr<ImageSet> LoadSetFromBytes(IAbstractFormat* codec,
                                                  const std::vector<uint8_t>& bytes,
                                                  const char* name) {
  const std::string path = Scratch(name);
  WriteBytes(path, bytes);
  std::unique_ptr<ImageSet> set(codec->Load(path.c_str()));
  DeleteFileA(path.c_str());
  return set;
}

inline IAbstractFormat* Codec(const char* description) {
  return ImageFormatManager::Instance()->GetFormat(description);
}

inline std::unique_ptr<ImageData> LoadWith(const char* description, const std::string& path) {
  IAbstractFormat* codec = Codec(description);
  return std::unique_ptr<ImageData>(codec ? codec->LoadImage(path.c_str()) : nullptr);
}

// The file asked for in 32 bits and in its own format, from the codec and through the
// manager, against LoadImage's picture converted afterwards: the same format, size and
// rows byte for byte, or no picture from either where that conversion does not exist.
inline void ExpectLoadAsMatchesConversion(IAbstractFormat* codec, const std::string& path) {
  SCOPED_TRACE(path);
  auto* common = dynamic_cast<AbstractImageFileFormat*>(codec);
  ASSERT_NE(common, nullptr);
  for (uint32_t format : {uint32_t(Zor::Graphic::IF_UNKNOWN), uint32_t(Zor::Graphic::IF_X8R8G8B8),
                          uint32_t(Zor::Graphic::IF_A8R8G8B8), uint32_t(Zor::Graphic::IF_R8G8B8)}) {
    SCOPED_TRACE(format);
    std::unique_ptr<ImageData> want(codec->LoadImage(path.c_str()));
    ASSERT_TRUE(want);
    const bool converts = format == Zor::Graphic::IF_UNKNOWN || want->ConvertSelfTo(format);
    for (bool manager : {false, true}) {
      IAbstractFormat* used = nullptr;
      std::unique_ptr<ImageData> got(
          manager ? ImageFormatManager::Instance()->LoadImageAs(path.c_str(), format, &used)
                  : common->LoadImageAs(path.c_str(), format));
      if (!converts) {
        EXPECT_FALSE(got) << (manager ? "manager" : "codec");
        continue;
      }
      ASSERT_TRUE(got) << (manager ? "manager" : "codec");
      if (manager) {
        EXPECT_EQ(used, codec);
      }
      ASSERT_EQ(got->GetImageFormat(), want->GetImageFormat());
      ASSERT_EQ(got->Width(), want->Width());
      ASSERT_EQ(got->Height(), want->Height());
      int wrongRows = 0;
      for (int y = 0; y < want->Height(); ++y) {
        if (!std::equal(want->GetLineData(y), want->GetLineData(y) + want->LineSize(),
                        got->GetLineData(y)) &&
            wrongRows++ < 3) {
          ADD_FAILURE() << (manager ? "manager" : "codec") << ": row " << y << " differs";
        }
      }
      EXPECT_EQ(wrongRows, 0);
    }
  }
}

// How a decoded pixel is compared with the tools' 8-bit reference.
enum class Compare {
  Exact,    // red, green, blue and alpha
  Rgb,      // red, green, blue (the picture's fourth byte is not alpha)
  FiveBit,  // the top five bits of red, green and blue (15- and 16-bit pictures)
};

// The pixel at (x, y) as 8-bit red, green, blue, alpha; 5-bit channels are shifted up.
inline void PixelRGBA(const ImageData& image, int x, int y, uint8_t rgba[4]) {
  const uint8_t* row = image.m_pData + size_t(y) * size_t(image.m_BytesPerLine);
  uint32_t index = 0;
  rgba[3] = 255;
  switch (image.GetImageFormat()) {
    case Zor::Graphic::IF_INDEXED8: index = row[x]; break;
    case Zor::Graphic::IF_INDEXED4: index = (x & 1) ? (row[x / 2] & 15) : (row[x / 2] >> 4); break;
    case Zor::Graphic::IF_INDEXED1: index = (row[x / 8] >> (7 - x % 8)) & 1; break;
    case Zor::Graphic::IF_X1R5G5B5:
    case Zor::Graphic::IF_A1R5G5B5: {
      uint32_t v = row[2 * x] | (row[2 * x + 1] << 8);
      rgba[0] = uint8_t(((v >> 10) & 31) << 3);
      rgba[1] = uint8_t(((v >> 5) & 31) << 3);
      rgba[2] = uint8_t((v & 31) << 3);
      return;
    }
    case Zor::Graphic::IF_R8G8B8:
      rgba[0] = row[3 * x + 2];
      rgba[1] = row[3 * x + 1];
      rgba[2] = row[3 * x];
      return;
    case Zor::Graphic::IF_X8R8G8B8:
    case Zor::Graphic::IF_A8R8G8B8:
      rgba[0] = row[4 * x + 2];
      rgba[1] = row[4 * x + 1];
      rgba[2] = row[4 * x];
      rgba[3] = row[4 * x + 3];
      return;
    default: rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0; return;
  }
  const Palette& p = image.m_Palette;
  if (index < p.m_Count) {
    rgba[0] = p.m_pEntries[3 * index];
    rgba[1] = p.m_pEntries[3 * index + 1];
    rgba[2] = p.m_pEntries[3 * index + 2];
  } else {
    rgba[0] = rgba[1] = rgba[2] = 0;
  }
}

// Every pixel against the reference bytes (width x height RGBA, top row first).
inline void ExpectPixels(const ImageData& image, const std::vector<uint8_t>& reference,
                         Compare mode, const std::string& what) {
  ASSERT_EQ(reference.size(), size_t(image.Width()) * image.Height() * 4) << what;
  int bad = 0;
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      uint8_t got[4];
      PixelRGBA(image, x, y, got);
      const uint8_t* want = &reference[(size_t(y) * image.Width() + x) * 4];
      bool same = true;
      for (int c = 0; c < 4; ++c) {
        if (c == 3 && mode != Compare::Exact) continue;
        same = same && (mode == Compare::FiveBit ? (got[c] >> 3) == (want[c] >> 3) : got[c] == want[c]);
      }
      if (!same && ++bad <= 5) {
        ADD_FAILURE() << what << " pixel (" << x << ", " << y << "): got " << int(got[0]) << ","
                      << int(got[1]) << "," << int(got[2]) << "," << int(got[3]) << " want "
                      << int(want[0]) << "," << int(want[1]) << "," << int(want[2]) << ","
                      << int(want[3]);
      }
    }
  }
  EXPECT_EQ(bad, 0) << what;
}

inline std::vector<uint8_t> RGBAOf(const ImageData& image) {
  std::vector<uint8_t> out(size_t(image.Width()) * image.Height() * 4);
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) PixelRGBA(image, x, y, &out[(size_t(y) * image.Width() + x) * 4]);
  return out;
}

// Keeps a file one of our writers made, with the RGBA picture it was saved from, for the
// host-side check (make_fixtures.py --check-written written).
inline void KeepWritten(const std::string& savedPath, const std::string& name,
                        const std::vector<uint8_t>& rgba) {
  CreateDirectoryA("written", nullptr);
  std::string dot = name.substr(0, name.rfind('.'));
  WriteBytes("written/" + name, ReadBytes(savedPath));
  WriteBytes("written/" + dot + ".rgba", rgba);
}

// A picture of the test size with distinct pixel values; indexed formats get a palette.
inline std::unique_ptr<ImageData> Pattern(uint32_t format, int width = 13, int height = 7,
                                          int pitch = 0) {
  auto image = std::make_unique<ImageData>();
  EXPECT_TRUE(image->CreateData(width, height, format, pitch));
  for (int y = 0; y < height; ++y) {
    uint8_t* row = image->GetLineData(y);
    for (int i = 0; i < image->LineSize(); ++i) row[i] = uint8_t(i * 29 + y * 71 + 5);
  }
  for (uint32_t i = 0; i < image->m_Palette.Count(); ++i)
    image->m_Palette.SetColor(i, uint8_t(i * 3), uint8_t(255 - i), uint8_t(i * 7 + 1));
  return image;
}

inline uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) |
         (uint32_t(b[at + 3]) << 24);
}

inline uint16_t U16At(const std::vector<uint8_t>& b, size_t at) {
  return uint16_t(b[at] | (b[at + 1] << 8));
}

// One row per fixture in data/ that the sweeps over damaged copies start from. Each codec adds the rows of its own fixtures.
inline const char* const kFixtures[] = {
    // BMP
    "bmp_1.bmp", "bmp_4.bmp", "bmp_4_rle.bmp", "bmp_8.bmp", "bmp_8_rle.bmp",
    "bmp_8_rle_delta.bmp", "bmp_8_used16.bmp", "bmp_16_565.bmp", "bmp_16_565_v5.bmp",
    "bmp_16_555_v5.bmp", "bmp_16_plain.bmp", "bmp_24.bmp", "bmp_24_topdown.bmp", "bmp_32.bmp",
    "bmp_32_bitfields.bmp", "bmp_v4_24.bmp", "bmp_v4_8_rle.bmp", "bmp_v5_24.bmp",
    "bmp_v5_32.bmp", "bmp_v5_8_rle.bmp",
    // BTN
    "btn_13x7.btn",
    // DDS
    "dds_argb.dds", "dds_argb_mip.dds",
    // PCX
    "pcx_8.pcx", "pcx_8_netpbm.pcx", "pcx_8_nopal.pcx", "pcx_24.pcx", "pcx_24_magick.pcx",
    // TGA
    "tga_8_map.tga", "tga_8_map_rle.tga", "tga_8_map_id.tga", "tga_8_map16.tga",
    "tga_8_grey.tga", "tga_8_grey_rle.tga", "tga_15.tga", "tga_16.tga", "tga_16_rle.tga",
    "tga_24.tga", "tga_24_id.tga", "tga_24_id_rle.tga", "tga_24_rle.tga",
    "tga_24_topdown.tga", "tga_24_cmap.tga", "tga_32.tga", "tga_32_rle_topdown.tga",
    // GIF
    "gif_global.gif", "gif_transparent.gif", "gif_localonly.gif", "gif_interlaced.gif",
    "gif_anim.gif", "gif_fullcode.gif", "gif_save_key.gif", "gif_saveset.gif",
    // ICO
    "ico_odd_4.ico", "ico_odd_8.ico", "ico_odd_24.ico", "ico_even_4.ico", "ico_save_mask.ico",
    // IGF
    "igf_t1_d8.igf", "igf_t5_d16.igf", "igf_t6_d32.igf", "igf_t7_d8.igf", "igf_t1_d24.igf",
    "igf_t6_d15.igf",
    // JPEG
    "jpeg_colour.jpg", "jpeg_progressive.jpg", "jpeg_grey.jpg", "jpeg_cmyk.jpg",
    // PNG
    "png_grey1.png", "png_grey2.png", "png_grey4.png", "png_grey8.png", "png_grey16.png",
    "png_grey2_interlaced.png", "png_pal1.png", "png_pal2.png", "png_pal4.png",
    "png_pal8_trns.png", "png_greyalpha.png", "png_grey_trns.png", "png_rgb8.png",
    "png_rgb16.png", "png_rgb_interlaced.png", "png_rgba8.png", "png_rgba16.png",
};

// No variant of a small fixture may produce more pixel memory than this in one set.
inline constexpr int64_t kMaxSetBytes = int64_t(64) << 20;

// Every picture of a loaded set is fully built and its sizes agree with each other.
inline void ExpectConsistent(const ImageSet& set, const std::string& what) {
  ASSERT_GT(set.FrameCount(), 0u) << what;
  int64_t total = 0;
  for (const ImageSet::Frame* frame : set.m_Frames) {
    ASSERT_FALSE(frame->m_Layers.empty()) << what;
    for (const ImageSet::Layer* layer : frame->m_Layers) {
      for (const ImageData* image : {layer->m_pImage, layer->m_pMask}) {
        if (!image) continue;
        ASSERT_TRUE(AbstractImageFileFormat::HasPixels(image)) << what;
        ASSERT_EQ(image->m_LineSize, ImageData::LineSizeFor(image->GetImageFormat(), image->Width())) << what;
        ASSERT_GE(image->m_BytesPerLine, image->m_LineSize) << what;
        total += int64_t(image->m_BytesPerLine) * image->Height();
      }
      ASSERT_NE(layer->m_pImage, nullptr) << what;
    }
  }
  ASSERT_LE(total, kMaxSetBytes) << what;
}

// The CRC-32 of PNG chunks (over the chunk type and data).
inline uint32_t Crc32(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

// Test names of the sweeps over kFixtures: the file name with '_' for other characters.
inline std::string FixtureTestName(const ::testing::TestParamInfo<const char*>& info) {
  std::string n = info.param;
  for (char& c : n)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
}

}  // namespace CodecTest
