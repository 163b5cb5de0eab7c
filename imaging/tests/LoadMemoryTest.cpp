// What one load allocates: copies of every fixture with their sizes, counts and lengths
// set to hostile values (0, all ones, large, negative, products past 2^31; PNG checksums
// repaired so the change reaches the decoder) must stay within the one bound of a load.
// Every operator new of this program is metered (testsupport/AllocationMeter.h); the codecs
// route libpng's and libjpeg's memory through it as well.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "CodecTestSupport.h"
#include "testsupport/AllocationMeter.h"
#include "testsupport/LogCapture.h"
#include "imaging/LoadBudget.h"

using namespace CodecTest;
using Zor::Graphic::LoadBudget;

namespace {

struct Field {
  size_t at;
  int bytes;  // 1, 2 or 4
  bool bigEndian;
};

uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

void PutField(std::vector<uint8_t>& b, const Field& f, uint32_t value) {
  for (int i = 0; i < f.bytes; ++i) {
    const int shift = 8 * (f.bigEndian ? f.bytes - 1 - i : i);
    b[f.at + i] = uint8_t(value >> shift);
  }
}

// Rewrites the checksum of every chunk that lies whole in the file, by its present length.
void RepairPngChecksums(std::vector<uint8_t>& b) {
  size_t pos = 8;
  while (pos + 12 <= b.size()) {
    const uint64_t length = Be32(b, pos);
    if (pos + 12 + length > b.size()) break;
    const uint32_t crc = Crc32(&b[pos + 4], size_t(length) + 4);
    PutField(b, {pos + 8 + size_t(length), 4, true}, crc);
    pos += 12 + size_t(length);
  }
}

std::string Extension(const std::string& name) {
  std::string e = name.substr(name.rfind('.') + 1);
  for (char& c : e) c = char(std::tolower(static_cast<unsigned char>(c)));
  return e;
}

// The multi-byte fields (and the one-byte counts) of a file, by its format's layout.
std::vector<Field> FieldsOf(const std::string& ext, const std::vector<uint8_t>& b) {
  std::vector<Field> f;
  auto le = [&](size_t at, int bytes) {
    if (at + bytes <= b.size()) f.push_back({at, bytes, false});
  };
  auto be = [&](size_t at, int bytes) {
    if (at + bytes <= b.size()) f.push_back({at, bytes, true});
  };
  auto bmpInfo = [&](size_t o) {
    for (size_t at : {0, 4, 8, 16, 20, 32, 36}) le(o + at, 4);
    le(o + 12, 2);
    le(o + 14, 2);
    if (b.size() >= o + 4 && CodecTest::U32At(b, o) >= 56) {
      for (size_t at : {40, 44, 48, 52}) le(o + at, 4);
    }
  };
  if (ext == "bmp") {
    le(2, 4);
    le(10, 4);
    bmpInfo(14);
  } else if (ext == "ico") {
    le(2, 2);
    le(4, 2);
    le(14, 4);
    le(18, 4);
    if (b.size() >= 22) bmpInfo(CodecTest::U32At(b, 18));
  } else if (ext == "btn") {
    le(0, 2);
    le(2, 2);
  } else if (ext == "dds") {
    for (size_t at : {4, 8, 12, 16, 20, 24, 28, 76, 80, 84, 88}) le(at, 4);
  } else if (ext == "igf") {
    le(1, 1);
    le(2, 4);
    le(6, 2);
    le(8, 2);
  } else if (ext == "pcx") {
    le(3, 1);
    for (size_t at : {4, 6, 8, 10, 66, 68}) le(at, 2);
    le(65, 1);
  } else if (ext == "tga") {
    le(0, 1);
    le(3, 2);
    le(5, 2);
    le(7, 1);
    le(12, 2);
    le(14, 2);
    le(16, 1);
  } else if (ext == "gif") {
    le(6, 2);
    le(8, 2);
    le(10, 1);
    size_t pos = 13;
    if (b.size() > 10 && (b[10] & 0x80)) pos += 3u * (2u << (b[10] & 7));
    auto skipBlocks = [&] {
      while (pos < b.size() && b[pos]) pos += 1 + b[pos];
      ++pos;
    };
    while (pos < b.size() && b[pos] != 0x3B) {
      if (b[pos] == 0x21) {
        pos += 2;
        skipBlocks();
      } else if (b[pos] == 0x2C) {
        for (size_t at : {1, 3, 5, 7}) le(pos + at, 2);
        le(pos + 9, 1);
        const uint8_t packed = pos + 9 < b.size() ? b[pos + 9] : 0;
        pos += 10;
        if (packed & 0x80) pos += 3u * (2u << (packed & 7));
        le(pos, 1);  // minimum code size
        ++pos;
        skipBlocks();
      } else {
        break;
      }
    }
  } else if (ext == "png") {
    size_t pos = 8;
    while (pos + 12 <= b.size()) {
      be(pos, 4);
      if (std::memcmp(&b[pos + 4], "IHDR", 4) == 0) {
        be(pos + 8, 4);
        be(pos + 12, 4);
        for (size_t at : {16, 17, 20}) be(pos + 8 + at - 8, 1);
      }
      pos += 12 + Be32(b, pos);
    }
  } else if (ext == "jpg") {
    size_t pos = 2;
    while (pos + 4 <= b.size() && b[pos] == 0xFF) {
      const uint8_t marker = b[pos + 1];
      if (marker == 0xD9 || marker == 0xDA) {
        if (marker == 0xDA) {
          be(pos + 2, 2);
          be(pos + 4, 1);
        }
        break;
      }
      be(pos + 2, 2);
      if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
          marker != 0xCC) {
        be(pos + 5, 2);
        be(pos + 7, 2);
        be(pos + 9, 1);
        for (size_t c = 0; c < 4; ++c) be(pos + 11 + 3 * c, 1);  // sampling factors
      }
      pos += 2 + (size_t(b[pos + 2]) << 8 | b[pos + 3]);
    }
  }
  return f;
}

std::vector<uint32_t> ValuesFor(int bytes) {
  switch (bytes) {
    case 1: return {0, 0xFF, 0x7F, 0x80};
    case 2: return {0, 0xFFFF, 0x7FFF, 0x8000, 0xB505};  // 46341^2 passes 2^31
    default:
      return {0, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFF00u, 0x0000B505u, 0x00010001u,
              0x01000000u};
  }
}

// Width and height fields set together, so their product passes 2^31 on its own.
std::vector<std::pair<Field, Field>> SizePairs(const std::string& ext,
                                               const std::vector<uint8_t>& b) {
  std::vector<std::pair<Field, Field>> p;
  if (ext == "bmp") p.push_back({{18, 4, false}, {22, 4, false}});
  if (ext == "btn") p.push_back({{0, 2, false}, {2, 2, false}});
  if (ext == "dds") p.push_back({{12, 4, false}, {16, 4, false}});
  if (ext == "igf") p.push_back({{6, 2, false}, {8, 2, false}});
  if (ext == "tga") p.push_back({{12, 2, false}, {14, 2, false}});
  if (ext == "gif") p.push_back({{6, 2, false}, {8, 2, false}});
  if (ext == "pcx") p.push_back({{8, 2, false}, {10, 2, false}});
  if (ext == "png") p.push_back({{16, 4, true}, {20, 4, true}});
  if (ext == "jpg") {
    for (size_t pos = 2; pos + 9 <= b.size(); ++pos) {
      if (b[pos] == 0xFF && (b[pos + 1] == 0xC0 || b[pos + 1] == 0xC1 || b[pos + 1] == 0xC2)) {
        p.push_back({{pos + 5, 2, true}, {pos + 7, 2, true}});
        break;
      }
    }
  }
  return p;
}

// The most the load held at once above what was held before it, in bytes.
int64_t LoadVariant(const std::string& path, const std::vector<uint8_t>& bytes) {
  WriteBytes(path, bytes);
  return TestSupport::MeasureAllocations(
             [&] { delete ImageFormatManager::Instance()->LoadSet(path.c_str()); })
      .Peak;
}

class LoadMemory : public ::testing::TestWithParam<const char*> {};

TEST_P(LoadMemory, HostileFieldValuesStayWithinTheBoundOfOneLoad) {
  const std::string name = GetParam();
  const std::string ext = Extension(name) == "jpeg" ? "jpg" : Extension(name);
  const std::vector<uint8_t> original = ReadBytes("data/" + name);
  ASSERT_FALSE(original.empty()) << name;
  const std::string path = Scratch("memory." + ext);
  QuietLog quiet;

  std::vector<std::vector<uint8_t>> variants;
  std::vector<std::string> what;
  auto add = [&](std::vector<uint8_t> v, const std::string& w) {
    if (ext == "png") RepairPngChecksums(v);
    variants.push_back(std::move(v));
    what.push_back(w);
  };
  const std::vector<Field> fields = FieldsOf(ext, original);
  ASSERT_FALSE(fields.empty()) << name;
  for (const Field& f : fields) {
    for (uint32_t value : ValuesFor(f.bytes)) {
      std::vector<uint8_t> v = original;
      PutField(v, f, value);
      add(std::move(v), "field at " + std::to_string(f.at) + " = " + std::to_string(value));
    }
  }
  for (const auto& pair : SizePairs(ext, original)) {
    for (uint32_t value : ValuesFor(pair.first.bytes)) {
      std::vector<uint8_t> v = original;
      PutField(v, pair.first, value);
      PutField(v, pair.second, value);
      add(std::move(v), "both sizes = " + std::to_string(value));
    }
  }
  if (ext == "png") {
    // An ancillary chunk before the image data claiming far more than the file holds,
    // with 4 KB of real data behind its header.
    const size_t ihdrEnd = 8 + 12 + 13;
    for (const char* kind : {"tEXt", "zTXt", "iTXt", "iCCP", "sPLT", "prVt"}) {
      for (uint32_t length : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 8000001u, 4096u}) {
        std::vector<uint8_t> v(original.begin(), original.begin() + ihdrEnd);
        std::vector<uint8_t> chunk(12 + 4096, 'x');
        PutField(chunk, {0, 4, true}, length);
        std::memcpy(&chunk[4], kind, 4);
        if (length == 4096) PutField(chunk, {8 + 4096, 4, true}, Crc32(&chunk[4], 4100));
        v.insert(v.end(), chunk.begin(), chunk.end());
        v.insert(v.end(), original.begin() + ihdrEnd, original.end());
        variants.push_back(std::move(v));
        what.push_back(std::string(kind) + " claiming " + std::to_string(length));
      }
    }
  }

  int64_t worst = 0;
  std::string worstWhat;
  for (size_t i = 0; i < variants.size(); ++i) {
    const int64_t peak = LoadVariant(path, variants[i]);
    const std::string w = name + ", " + what[i];
    EXPECT_LE(peak, LoadBudget::MaxLoadBytes) << w;
    EXPECT_LE(LoadBudget::Peak(), LoadBudget::MaxLoadBytes) << w;
    if (peak > worst) {
      worst = peak;
      worstWhat = w;
    }
  }
  // Small files can describe only small pictures: no variant of a fixture of a few KB
  // comes near the bound.
  EXPECT_LE(worst, int64_t(96) << 20) << worstWhat;
  RecordProperty("worst_bytes", std::to_string(worst));
  RecordProperty("worst_variant", worstWhat);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, LoadMemory, ::testing::ValuesIn(kFixtures), FixtureTestName);

// The one bound: pictures and raw library memory count together inside a load, nested
// loads share the outer one's account, and nothing is bounded outside a load.
TEST(LoadBudgetScope, PicturesAndLibraryMemoryShareOneBound) {
  TestSupport::LogCapture log;
  {
    LoadBudget load;
    ASSERT_TRUE(LoadBudget::Charge(LoadBudget::MaxLoadBytes - 42000, "test"));
    void* block = LoadBudget::Allocate(4096, "test");
    ASSERT_NE(block, nullptr);
    {
      LoadBudget inner;  // joins: the bytes above still count
      ImageData picture;
      EXPECT_FALSE(picture.CreateData(100, 100, Zor::Graphic::IF_A8R8G8B8));  // 40000 more
      EXPECT_TRUE(log.Contains("bound of one image load"));
    }
    LoadBudget::Release(block);  // its bytes come back
    ImageData picture;
    EXPECT_TRUE(picture.CreateData(100, 100, Zor::Graphic::IF_A8R8G8B8));
    EXPECT_EQ(LoadBudget::Allocate(size_t(1) << 40, "test"), nullptr);
  }
  EXPECT_FALSE(LoadBudget::Open());
  EXPECT_TRUE(LoadBudget::Charge(LoadBudget::MaxLoadBytes * 4, "outside"));
  ImageData picture;
  EXPECT_TRUE(picture.CreateData(100, 100, Zor::Graphic::IF_A8R8G8B8));
}

// The hook itself sees what a load allocates, and so does the budget.
TEST(LoadMemoryHook, SeesThePictureAndTheLibrariesMemory) {
  for (const char* fixture : {"jpeg_progressive.jpg", "png_rgba8.png", "tga_32.tga"}) {
    const int64_t peak = LoadVariant(Scratch(std::string("hook_") + fixture),
                                     ReadBytes(std::string("data/") + fixture));
    std::unique_ptr<ImageSet> set(
        ImageFormatManager::Instance()->LoadSet((std::string("data/") + fixture).c_str()));
    ASSERT_TRUE(set) << fixture;
    const ImageData* picture = set->m_Frames[0]->m_Layers[0]->m_pImage;
    const int64_t pictureBytes = int64_t(picture->m_BytesPerLine) * picture->Height();
    EXPECT_GE(peak, pictureBytes) << fixture;
    EXPECT_GE(LoadBudget::Peak(), pictureBytes) << fixture;
  }
}

}  // namespace
