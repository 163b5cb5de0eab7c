// Tests of the JPEG reader: tool-made files against PIL's decode with the same library,
// CMYK conversion, names, and recovery from the library's fatal errors.
#include "FormatJPEG.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "CodecTestSupport.h"
#include "imaging/ImageData.h"
#include "imaging/ImageFormatManager.h"
#include "imaging/ImageSet.h"
#include "imaging/LoadBudget.h"

using CodecTest::FileExists;
using CodecTest::ReadBytes;
using CodecTest::Scratch;
using CodecTest::WriteBytes;
using Zor::Graphic::ImageData;

namespace {

IAbstractFormat* Jpeg() { return ImageFormatManager::Instance()->GetFormat("JPEG Image"); }

// Compares a format-5 picture with an RGBA reference, every pixel exactly: our build of
// the library and PIL's are the same release with the same default (integer) IDCT and
// upsampling, so no tolerance is needed.
void ExpectPixels(const ImageData& p, const std::vector<uint8_t>& ref) {
  ASSERT_EQ(p.GetImageFormat(), Zor::Graphic::IF_R8G8B8);
  ASSERT_EQ(ref.size(), size_t(p.Width()) * p.Height() * 4);
  int wrong = 0;
  for (int y = 0; y < p.Height(); ++y) {
    for (int x = 0; x < p.Width(); ++x) {
      const uint8_t* d = p.GetLineData(y) + x * 3;
      const uint8_t* r = &ref[(size_t(y) * p.Width() + x) * 4];
      if ((d[0] != r[2] || d[1] != r[1] || d[2] != r[0]) && wrong++ < 5) {
        ADD_FAILURE() << x << "," << y << ": " << int(d[2]) << " " << int(d[1]) << " "
                      << int(d[0]) << " expected " << int(r[0]) << " " << int(r[1]) << " "
                      << int(r[2]);
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(JpegRecognition, NamesAndSaving) {
  EXPECT_TRUE(Jpeg()->IsFileOfType("photo.JPEG"));
  EXPECT_TRUE(Jpeg()->IsFileOfType("photo.jpg"));
  EXPECT_TRUE(Jpeg()->IsFileOfType("x.Jpg"));
  EXPECT_FALSE(Jpeg()->IsFileOfType("a.jp"));
  EXPECT_FALSE(Jpeg()->IsFileOfType("jpg"));  // three characters: too short
  EXPECT_FALSE(Jpeg()->IsFileOfType("a.png"));
  EXPECT_STREQ(Jpeg()->GetDescription(), "JPEG Image");
  EXPECT_STREQ(Jpeg()->GetFilter(), "*.jpg;*.jpeg");

  ImageData rgb, grey;
  ASSERT_TRUE(rgb.CreateData(2, 2, Zor::Graphic::IF_R8G8B8));
  ASSERT_TRUE(grey.CreateData(2, 2, Zor::Graphic::IF_INDEXED8));
  EXPECT_TRUE(Jpeg()->CanSave(&rgb));
  EXPECT_FALSE(Jpeg()->CanSave(&grey));
  const std::string path = Scratch("save.jpg");
  EXPECT_FALSE(Jpeg()->Save(path.c_str(), &rgb, nullptr));
  EXPECT_FALSE(FileExists(path));
}

TEST(JpegLoad, ToolFilesMatchTheToolsDecode) {
  // Grey files give equal blue, green and red; CMYK (Adobe, inverted) is converted with
  // red = (255 - C) x (255 - K) / 255 as the fixture script computes from PIL's samples.
  for (const char* name : {"jpeg_colour", "jpeg_progressive", "jpeg_grey", "jpeg_cmyk"}) {
    SCOPED_TRACE(name);
    std::unique_ptr<ImageSet> set(Jpeg()->Load((std::string("data/") + name + ".jpg").c_str()));
    ASSERT_TRUE(set);
    ASSERT_EQ(set->FrameCount(), 1u);
    ASSERT_EQ(set->m_Frames[0]->m_Layers.size(), 1u);
    EXPECT_EQ(set->m_Frames[0]->m_Layers[0]->m_pMask, nullptr);
    const ImageData& p = *set->m_Frames[0]->m_Layers[0]->m_pImage;
    EXPECT_EQ(p.Width(), 13);
    EXPECT_EQ(p.Height(), 7);
    ExpectPixels(p, ReadBytes(std::string("data/") + name + ".rgba"));
  }
}

TEST(JpegLoad, Utf8FileName) {
  // A name with an a-umlaut and a euro sign: it reaches the wide open call as UTF-16.
  const std::wstring wide = L"bild_\u00E4\u20AC.jpg";
  CopyFileW(L"data\\jpeg_colour.jpg", wide.c_str(), FALSE);
  std::unique_ptr<ImageSet> set(Jpeg()->Load("bild_\xC3\xA4\xE2\x82\xAC.jpg"));
  DeleteFileW(wide.c_str());
  ASSERT_TRUE(set);
  ExpectPixels(*set->m_Frames[0]->m_Layers[0]->m_pImage, ReadBytes("data/jpeg_colour.rgba"));
}

TEST(JpegLoad, LibraryErrorsReturnNullAndReleaseTheFile) {
  const std::vector<uint8_t> good = ReadBytes("data/jpeg_colour.jpg");
  ASSERT_GT(good.size(), 200u);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases = {
      {"empty file", {}},
      {"not a JPEG", {'G', 'I', 'F', '8', '9', 'a', 0, 0}},
      {"cut inside the headers", std::vector<uint8_t>(good.begin(), good.begin() + 60)},
  };
  // A frame header with 0 lines.
  std::vector<uint8_t> zeroHeight = good;
  for (size_t i = 2; i + 9 < zeroHeight.size(); ++i) {
    if (zeroHeight[i] == 0xFF && zeroHeight[i + 1] == 0xC0) {
      zeroHeight[i + 5] = 0;
      zeroHeight[i + 6] = 0;
      break;
    }
  }
  cases.push_back({"zero height", zeroHeight});
  const std::string path = Scratch("bad.jpg");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(path, c.bytes);
    // Repeated, so a jump that corrupts the stack or leaks the file would show.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Jpeg()->Load(path.c_str()), nullptr);
    EXPECT_TRUE(DeleteFileA(path.c_str())) << "the file is still open";
  }
  EXPECT_EQ(Jpeg()->Load("data/missing.jpg"), nullptr);
  // After all of it the codec still decodes.
  std::unique_ptr<ImageSet> set(Jpeg()->Load("data/jpeg_grey.jpg"));
  EXPECT_TRUE(set);
}

TEST(JpegLoad, DataCutShortStillGivesAWholePicture) {
  // The library pads a file that ends inside the scan data (with a warning) instead of
  // failing; the picture keeps its full size and nothing runs past it.
  const std::vector<uint8_t> good = ReadBytes("data/jpeg_colour.jpg");
  size_t scan = 0;
  for (size_t i = 2; i + 4 < good.size() && !scan; ++i) {
    if (good[i] == 0xFF && good[i + 1] == 0xDA) scan = i + 2 + (good[i + 2] << 8 | good[i + 3]);
  }
  ASSERT_GT(scan, 0u);
  const std::string path = Scratch("cut.jpg");
  WriteBytes(path, std::vector<uint8_t>(good.begin(), good.begin() + scan + 6));
  std::unique_ptr<ImageSet> set(Jpeg()->Load(path.c_str()));
  DeleteFileA(path.c_str());
  ASSERT_TRUE(set);
  EXPECT_EQ(set->m_Frames[0]->m_Layers[0]->m_pImage->Width(), 13);
  EXPECT_EQ(set->m_Frames[0]->m_Layers[0]->m_pImage->Height(), 7);
}

TEST(JpegManager, LoadImageTakesThePicture) {
  IAbstractFormat* used = nullptr;
  std::unique_ptr<ImageData> p(
      ImageFormatManager::Instance()->LoadImage("data/jpeg_grey.jpg", &used));
  ASSERT_TRUE(p);
  EXPECT_EQ(used, Jpeg());
  EXPECT_EQ(ImageFormatManager::Instance()->GetFormatName("data/jpeg_grey.jpg"), "JPEG Image");
}

}  // namespace

namespace {

// The file with comment segments, which the reader skips, after its start marker: exactly
// size bytes.
std::vector<uint8_t> PaddedJpeg(const std::vector<uint8_t>& file, size_t size) {
  std::vector<uint8_t> out(file.begin(), file.begin() + 2);
  size_t left = size - file.size();
  while (left) {
    // A segment is its marker, its length and up to 65533 bytes; none may be left shorter
    // than the four bytes of an empty one.
    size_t segment = std::min<size_t>(left, 65537);
    if (left - segment > 0 && left - segment < 4) segment -= 4;
    out.insert(out.end(), {0xFF, 0xFE, uint8_t((segment - 2) >> 8), uint8_t(segment - 2)});
    out.insert(out.end(), segment - 4, uint8_t('k'));
    left -= segment;
  }
  out.insert(out.end(), file.begin() + 2, file.end());
  return out;
}

}  // namespace

// Small files are read whole and decoded in memory, larger ones stream: on both sides of
// that size and right at it, the picture is the tools' decode; cut inside the headers the
// file fails and is let go, cut inside the scan it still gives the whole picture; and a
// large file is never held whole in the load's memory.
TEST(JpegLoad, FilesEitherSideOfTheWholeReadSizeLoadAlike) {
  const std::vector<uint8_t> good = ReadBytes("data/jpeg_colour.jpg");
  const std::vector<uint8_t> ref = ReadBytes("data/jpeg_colour.rgba");
  ASSERT_GT(good.size(), 200u);
  const std::string path = Scratch("padded.jpg");
  const size_t limit = AbstractImageFileFormat::FileProbe::SmallFileBytes;
  for (size_t size : {limit - 1, limit, limit + 1, size_t(1) << 20}) {
    SCOPED_TRACE(size);
    const std::vector<uint8_t> file = PaddedJpeg(good, size);
    ASSERT_EQ(file.size(), size);
    WriteBytes(path, file);
    std::unique_ptr<ImageSet> set(Jpeg()->Load(path.c_str()));
    ASSERT_TRUE(set);
    ExpectPixels(*set->m_Frames[0]->m_Layers[0]->m_pImage, ref);
    if (size > limit) {
      EXPECT_LT(Zor::Graphic::LoadBudget::Peak(), int64_t(size)) << "the file was held whole";
    }
    std::unique_ptr<ImageData> picture(Jpeg()->LoadImage(path.c_str()));
    ASSERT_TRUE(picture);
    ExpectPixels(*picture, ref);
    IAbstractFormat* used = nullptr;
    std::unique_ptr<ImageData> managed(
        ImageFormatManager::Instance()->LoadImage(path.c_str(), &used));
    ASSERT_TRUE(managed);
    EXPECT_EQ(used, Jpeg());
    ExpectPixels(*managed, ref);

    const std::vector<uint8_t> inHeaders(file.begin(), file.begin() + 1000);
    WriteBytes(path, inHeaders);
    EXPECT_EQ(Jpeg()->Load(path.c_str()), nullptr);
    EXPECT_EQ(ImageFormatManager::Instance()->LoadImage(path.c_str()), nullptr);
    EXPECT_TRUE(DeleteFileA(path.c_str())) << "the file is still open";
    const std::vector<uint8_t> inScan(file.begin(), file.end() - 20);
    WriteBytes(path, inScan);
    std::unique_ptr<ImageData> cut(ImageFormatManager::Instance()->LoadImage(path.c_str()));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->Width(), 13);
    EXPECT_EQ(cut->Height(), 7);
    EXPECT_TRUE(DeleteFileA(path.c_str())) << "the file is still open";
  }
}

// Colour, grey, progressive and CMYK files, in memory and streamed: asked for in 32 bits
// (grey and colour then come out of the library in that layout) the picture is the one a
// conversion afterwards makes.
TEST(JpegLoad, PicturesAskedForInThirtyTwoBitsAreTheConvertedOnes) {
  for (const char* name : {"jpeg_colour", "jpeg_grey", "jpeg_progressive", "jpeg_cmyk",
                           "jpeg_bench"}) {
    const std::string file = std::string("data/") + name + ".jpg";
    CodecTest::ExpectLoadAsMatchesConversion(Jpeg(), file);
    const std::string streamed = Scratch(std::string(name) + "_padded.jpg");
    WriteBytes(streamed, PaddedJpeg(ReadBytes(file), size_t(1) << 18));
    CodecTest::ExpectLoadAsMatchesConversion(Jpeg(), streamed);
    DeleteFileA(streamed.c_str());
  }
}
