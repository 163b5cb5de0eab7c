// Tests of the GIF codec: tool-made files against the tools' decodes, the LZW edge cases,
// hand-built damaged streams, and the writers' bytes, round trips and refusals.
#include "FormatGIF.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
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

IAbstractFormat* Gif() { return ImageFormatManager::Instance()->GetFormat("GIF Image"); }

struct Bytes {
  std::vector<uint8_t> v;
  Bytes& u8(uint32_t x) {
    v.push_back(static_cast<uint8_t>(x));
    return *this;
  }
  Bytes& u16(uint32_t x) { return u8(x).u8(x >> 8); }
  Bytes& raw(const std::vector<uint8_t>& b) {
    v.insert(v.end(), b.begin(), b.end());
    return *this;
  }
};

// LZW data that uses only root codes, with a clear before the table would make the codes
// grow: a stream any decoder reads as exactly these pixels. Sub-blocks and terminator
// included, after the minimum-code-size byte.
std::vector<uint8_t> RootCodes(const std::vector<uint8_t>& pixels, int minimum) {
  const uint32_t clear = 1u << minimum;
  const int size = minimum + 1;
  std::vector<uint8_t> packed;
  uint32_t acc = 0;
  int bits = 0;
  auto put = [&](uint32_t code) {
    acc |= code << bits;
    bits += size;
    while (bits >= 8) {
      packed.push_back(uint8_t(acc));
      acc >>= 8;
      bits -= 8;
    }
  };
  put(clear);
  uint32_t run = 0;
  for (uint8_t p : pixels) {
    if (run == clear - 2) {
      put(clear);
      run = 0;
    }
    put(p);
    ++run;
  }
  put(clear + 1);
  if (bits) packed.push_back(uint8_t(acc));
  std::vector<uint8_t> out{uint8_t(minimum)};
  for (size_t i = 0; i < packed.size(); i += 255) {
    const size_t n = std::min<size_t>(255, packed.size() - i);
    out.push_back(uint8_t(n));
    out.insert(out.end(), packed.begin() + i, packed.begin() + i + n);
  }
  out.push_back(0);
  return out;
}

// A GIF89a with a 4-entry global table (black, red, green, blue).
Bytes Header(int width, int height, bool globalTable = true) {
  Bytes b;
  for (char c : std::string("GIF89a")) b.u8(c);
  b.u16(width).u16(height).u8(globalTable ? 0x81 : 0x00).u8(0).u8(0);
  if (globalTable) b.u8(0).u8(0).u8(0).u8(255).u8(0).u8(0).u8(0).u8(255).u8(0).u8(0).u8(0).u8(255);
  return b;
}

Bytes& Descriptor(Bytes& b, int left, int top, int width, int height, uint8_t packed = 0) {
  return b.u8(0x2C).u16(left).u16(top).u16(width).u16(height).u8(packed);
}

std::unique_ptr<ImageSet> LoadBytes(const std::vector<uint8_t>& bytes, const char* name) {
  return CodecTest::LoadSetFromBytes(Gif(), bytes, name);
}

const ImageData& Picture(const ImageSet& set, size_t frame) {
  return *set.m_Frames[frame]->m_Layers[0]->m_pImage;
}

// The generators the fixture script uses for the writers' expected files.
void TestPalette(ImageData& picture) {
  for (uint32_t i = 0; i < 256; ++i) {
    picture.m_Palette.SetColor(i, uint8_t(i), uint8_t((i * 7) & 255), uint8_t(255 - i));
  }
}

void PatternPixels(ImageData& picture, int salt) {
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      picture.GetLineData(y)[x] = uint8_t((x * 31 + y * 17 + salt * 50) & 0xFF);
    }
  }
}

void NoisePixels(ImageData& picture, uint32_t seed) {
  uint32_t s = seed;
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      s = (s * 1103515245u + 12345u) & 0x7FFFFFFFu;
      picture.GetLineData(y)[x] = uint8_t((s >> 16) & 0xFF);
    }
  }
}

struct FrameInfo {
  int left, top, width, height, delay, interlaced, gcb, transparent;
};

std::vector<FrameInfo> ReadInfo(const std::string& name) {
  std::vector<FrameInfo> frames;
  FILE* f = std::fopen(("data/" + name + ".txt").c_str(), "r");
  if (!f) return frames;
  FrameInfo i;
  while (std::fscanf(f, "%d %d %d %d %d %d %d %d", &i.left, &i.top, &i.width, &i.height,
                     &i.delay, &i.interlaced, &i.gcb, &i.transparent) == 8) {
    frames.push_back(i);
  }
  std::fclose(f);
  return frames;
}

// Every frame of a tool-made file against ImageMagick's decode of it: where the reference
// is opaque the palette colour must match, where it is transparent (the frame's own
// transparent pixels and everything outside the frame) the canvas keeps its fill.
void ExpectMatchesReference(const std::string& name) {
  SCOPED_TRACE(name);
  const std::vector<FrameInfo> info = ReadInfo(name);
  ASSERT_FALSE(info.empty());
  std::unique_ptr<ImageSet> set(Gif()->Load(("data/" + name + ".gif").c_str()));
  ASSERT_TRUE(set);
  ASSERT_EQ(set->FrameCount(), info.size());
  for (size_t f = 0; f < info.size(); ++f) {
    SCOPED_TRACE("frame " + std::to_string(f));
    const ImageSet::Frame& frame = *set->m_Frames[f];
    ASSERT_EQ(frame.m_Layers.size(), 1u);
    EXPECT_EQ(frame.m_Layers[0]->m_pMask, nullptr);
    EXPECT_EQ(frame.m_Left, info[f].left);
    EXPECT_EQ(frame.m_Top, info[f].top);
    EXPECT_EQ(frame.m_Delay, uint32_t(info[f].delay) * 10);
    const ImageData& p = Picture(*set, f);
    ASSERT_EQ(p.GetImageFormat(), Zor::Graphic::IF_INDEXED8);
    const std::vector<uint8_t> ref = ReadBytes("data/" + name + "." + std::to_string(f) + ".rgba");
    ASSERT_EQ(ref.size(), size_t(p.Width()) * p.Height() * 4);
    EXPECT_EQ(p.HasColorKey(), info[f].gcb != 0);
    if (info[f].gcb) {
      EXPECT_EQ(p.m_ColorKey, info[f].transparent < 0 ? 0xFFFFFFFFu : uint32_t(info[f].transparent));
    }
    const int fill = !info[f].gcb ? 0 : info[f].transparent < 0 ? 0xFF : info[f].transparent;
    int wrong = 0;
    for (int y = 0; y < p.Height(); ++y) {
      for (int x = 0; x < p.Width(); ++x) {
        const uint8_t* r = &ref[(size_t(y) * p.Width() + x) * 4];
        const uint8_t index = p.GetLineData(y)[x];
        const uint8_t* e = p.m_Palette.m_pEntries + index * 3;
        const bool ok = r[3] == 0 ? index == fill
                                  : (e[0] == r[0] && e[1] == r[1] && e[2] == r[2]);
        if (!ok && wrong++ < 5) ADD_FAILURE() << "pixel " << x << "," << y << " index " << int(index);
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(GifRecognition, ByNameOnly) {
  EXPECT_TRUE(Gif()->IsFileOfType("missing.gif"));
  EXPECT_TRUE(Gif()->IsFileOfType("X.GiF"));
  EXPECT_FALSE(Gif()->IsFileOfType("data/gif_anim.gif.bak"));
  EXPECT_FALSE(Gif()->IsFileOfType("if"));
  EXPECT_STREQ(Gif()->GetDescription(), "GIF Image");
  EXPECT_STREQ(Gif()->GetFilter(), "*.gif");
}

TEST(GifLoad, ToolFilesMatchTheToolsDecode) {
  for (const char* name : {"gif_global", "gif_transparent", "gif_localonly", "gif_interlaced",
                           "gif_anim", "gif_fullcode"}) {
    ExpectMatchesReference(name);
  }
}

TEST(GifLoad, AnimationFramesSitOnScreenSizedCanvases) {
  std::unique_ptr<ImageSet> set(Gif()->Load("data/gif_anim.gif"));
  ASSERT_TRUE(set);
  ASSERT_EQ(set->FrameCount(), 3u);
  // The 10 x 10 frame at (5, 5) of the 20 x 20 screen: outside it the transparent index.
  const ImageData& second = Picture(*set, 1);
  EXPECT_EQ(second.Width(), 20);
  EXPECT_EQ(second.Height(), 20);
  EXPECT_EQ(set->m_Frames[1]->m_Delay, 120u);
  EXPECT_EQ(second.GetLineData(0)[0], second.m_ColorKey);
  EXPECT_EQ(second.GetLineData(19)[19], second.m_ColorKey);
  // A control block without the transparency flag: key 0xFFFFFFFF, canvas filled with 0xFF.
  const ImageData& third = Picture(*set, 2);
  EXPECT_TRUE(third.HasColorKey());
  EXPECT_EQ(third.m_ColorKey, 0xFFFFFFFFu);
  EXPECT_EQ(third.GetLineData(0)[0], 0xFF);
}

TEST(GifLoad, FullTableKeepsDecodingUntilTheDeferredClear) {
  TestSupport::LogCapture log;
  std::unique_ptr<ImageSet> set(Gif()->Load("data/gif_fullcode.gif"));
  ASSERT_TRUE(set);
  EXPECT_FALSE(log.Contains("GIF File Corrupt"));
  // The last rows come after the clear that followed the full table.
  const std::vector<uint8_t> ref = ReadBytes("data/gif_fullcode.0.rgba");
  const ImageData& p = Picture(*set, 0);
  const size_t last = (size_t(p.Height()) * p.Width() - 1) * 4;
  const uint8_t index = p.GetLineData(p.Height() - 1)[p.Width() - 1];
  EXPECT_EQ(p.m_Palette.m_pEntries[index * 3], ref[last]);
}

TEST(GifLoad, InterlacePassesRestartForEveryImage) {
  // Rows of a 1 x 10 interlaced image arrive as 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
  const std::vector<uint8_t> stored = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
  Bytes b = Header(1, 10);
  for (int image = 0; image < 2; ++image) Descriptor(b, 0, 0, 1, 10, 0x40).raw(RootCodes(stored, 8));
  b.u8(0x3B);
  std::unique_ptr<ImageSet> set = LoadBytes(b.v, "interlace.gif");
  ASSERT_TRUE(set);
  ASSERT_EQ(set->FrameCount(), 2u);
  for (size_t f = 0; f < 2; ++f) {
    for (int y = 0; y < 10; ++y) EXPECT_EQ(Picture(*set, f).GetLineData(y)[0], y) << f;
  }
}

TEST(GifLoad, ControlBlockFields) {
  // Delay 7, transparent index 2; the block states a size of 6, and its two extra bytes
  // must not be taken for the next block.
  Bytes b = Header(2, 2);
  b.u8(0x21).u8(0xF9).u8(6).u8(0x01).u16(7).u8(2).u8(0x2C).u8(0x2C).u8(0);
  Descriptor(b, 0, 0, 2, 2).raw(RootCodes({1, 2, 3, 2}, 2));
  b.u8(0x3B);
  std::unique_ptr<ImageSet> set = LoadBytes(b.v, "control.gif");
  ASSERT_TRUE(set);
  ASSERT_EQ(set->FrameCount(), 1u);
  EXPECT_EQ(set->m_Frames[0]->m_Delay, 70u);
  const ImageData& p = Picture(*set, 0);
  EXPECT_TRUE(p.HasColorKey());
  EXPECT_EQ(p.m_ColorKey, 2u);
  EXPECT_EQ(p.GetLineData(0)[0], 1);
  EXPECT_EQ(p.GetLineData(0)[1], 2);  // transparent: the canvas fill, the same index
  EXPECT_EQ(p.GetLineData(1)[0], 3);
}

TEST(GifLoad, WithoutAnyTableTheColoursAreAGreyRamp) {
  Bytes b = Header(3, 1, false);
  Descriptor(b, 0, 0, 3, 1).raw(RootCodes({0, 1, 3}, 2));
  b.u8(0x3B);
  std::unique_ptr<ImageSet> set = LoadBytes(b.v, "grey.gif");
  ASSERT_TRUE(set);
  const ImageData& p = Picture(*set, 0);
  EXPECT_FALSE(p.HasColorKey());
  // The screen's table size field (0: two entries) decides how much of the ramp is copied.
  EXPECT_EQ(p.m_Palette.m_pEntries[1 * 3], 1);
  EXPECT_EQ(p.m_Palette.m_pEntries[3 * 3], 0);
  EXPECT_EQ(p.GetLineData(0)[2], 3);
}

TEST(GifLoad, FramesReachingPastTheScreenAreClipped) {
  // A 4 x 4 frame at (2, 2) and one at (60000, 0) on a 4 x 4 screen.
  Bytes b = Header(4, 4);
  Descriptor(b, 2, 2, 4, 4).raw(RootCodes(std::vector<uint8_t>(16, 3), 2));
  Descriptor(b, 60000, 0, 4, 4).raw(RootCodes(std::vector<uint8_t>(16, 2), 2));
  b.u8(0x3B);
  std::unique_ptr<ImageSet> set = LoadBytes(b.v, "clip.gif");
  ASSERT_TRUE(set);
  ASSERT_EQ(set->FrameCount(), 2u);
  const ImageData& p = Picture(*set, 0);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(p.GetLineData(y)[x], x >= 2 && y >= 2 ? 3 : 0);
  }
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Picture(*set, 1).GetLineData(y)[x], 0);
  }
}

TEST(GifLoad, CorruptCodeStreamsLogAndKeepWhatWasDecoded) {
  struct Case {
    const char* what;
    std::vector<uint8_t> lzw;  // minimum code size byte, sub-blocks, terminator
    uint8_t firstPixel;        // what (0, 0) holds afterwards
  };
  const std::vector<Case> cases = {
      // Minimum code size 9 would make the roots pass a byte.
      {"code size 9", {9, 2, 0x00, 0x02, 0}, 0},
      // Clear (4), then code 6: a table entry with no previous string.
      {"string code right after clear", {2, 1, 0x34, 0}, 0},
      // Clear, root 1, then code 7, beyond the next free code 6.
      {"code past the next free one", {2, 2, 0xCC, 0x01, 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestSupport::LogCapture log;
    Bytes b = Header(2, 2);
    Descriptor(b, 0, 0, 2, 2).raw(c.lzw);
    // A second image after the damaged one is still read.
    Descriptor(b, 0, 0, 2, 2).raw(RootCodes({2, 2, 2, 2}, 2));
    b.u8(0x3B);
    std::unique_ptr<ImageSet> set = LoadBytes(b.v, "corrupt.gif");
    ASSERT_TRUE(set);
    ASSERT_EQ(set->FrameCount(), 2u);
    EXPECT_TRUE(log.Contains("GIF File Corrupt\n"));
    EXPECT_EQ(Picture(*set, 0).GetLineData(0)[0], c.firstPixel);
    EXPECT_EQ(Picture(*set, 1).GetLineData(1)[1], 2);
  }
}

TEST(GifLoad, FailsWithoutSignatureOrImages) {
  EXPECT_EQ(Gif()->Load("data/missing.gif"), nullptr);
  Bytes notGif;
  for (char c : std::string("GXF89a")) notGif.u8(c);
  notGif.u16(1).u16(1).u8(0).u8(0).u8(0).u8(0x3B);
  EXPECT_EQ(LoadBytes(notGif.v, "sig.gif"), nullptr);
  Bytes empty = Header(2, 2);
  empty.u8(0x3B);
  EXPECT_EQ(LoadBytes(empty.v, "empty.gif"), nullptr);
  // A zero-sized screen gives no canvas to draw on.
  Bytes zero = Header(0, 0);
  Descriptor(zero, 0, 0, 1, 1).raw(RootCodes({1}, 2));
  zero.u8(0x3B);
  EXPECT_EQ(LoadBytes(zero.v, "zero.gif"), nullptr);
}

TEST(GifLoad, DecodingStopsWhenTheFrameIsFull) {
  // A 1 x 1 frame whose data goes on after its one pixel with a code no table holds yet
  // (7 where 6 is the next free one): the codes after a full frame are never read.
  Bytes b = Header(1, 1);
  Descriptor(b, 0, 0, 1, 1).raw({2, 2, 0xCC, 0x0B, 0});  // clear, 1, 7, end in 3 bits
  b.u8(0x3B);
  TestSupport::LogCapture log;
  std::unique_ptr<ImageSet> set = LoadBytes(b.v, "full.gif");
  ASSERT_TRUE(set);
  EXPECT_EQ(Picture(*set, 0).GetLineData(0)[0], 1);
  EXPECT_FALSE(log.Contains("Corrupt"));
}

TEST(GifLoad, CanvasesAreBoundByTheFileSizeAndTheCap) {
  // Six frames of one pixel each on an 8192 x 8192 screen: every frame would get a 64 MiB
  // canvas. A file of a few dozen bytes cannot stand for even one of them.
  Bytes tiny = Header(8192, 8192);
  for (int i = 0; i < 6; ++i) Descriptor(tiny, 0, 0, 1, 1).raw(RootCodes({1}, 2));
  tiny.u8(0x3B);
  {
    TestSupport::LogCapture log;
    EXPECT_EQ(LoadBytes(tiny.v, "tiny.gif"), nullptr);
    EXPECT_TRUE(log.Contains("cannot come from a file"));
  }

  // With 100 KB of comment before the frames the file could describe them, and the cap
  // on all canvases of one file decides how many are delivered.
  Bytes padded = Header(8192, 8192);
  padded.u8(0x21).u8(0xFE);
  for (int i = 0; i < 400; ++i) {
    padded.u8(255);
    for (int k = 0; k < 255; ++k) padded.u8('c');
  }
  padded.u8(0);
  for (int i = 0; i < 6; ++i) Descriptor(padded, 0, 0, 1, 1).raw(RootCodes({1}, 2));
  padded.u8(0x3B);
  TestSupport::LogCapture log;
  std::unique_ptr<ImageSet> set = LoadBytes(padded.v, "many.gif");
  ASSERT_TRUE(set);
  EXPECT_EQ(int64_t(set->FrameCount()) * 8192 * 8192, CFormatGIF::MaxCanvasBytes);
  EXPECT_TRUE(log.Contains("too many"));
}

class GifSave : public CodecTest::ScratchFiles {};

TEST_F(GifSave, WritesTheExpectedBytesFromPaddedRows) {
  // A pitch of 16 for a 13-pixel row: the writer must take each row from its row pointer.
  ImageData key;
  ASSERT_TRUE(key.CreateData(13, 7, Zor::Graphic::IF_INDEXED8, 16));
  TestPalette(key);
  PatternPixels(key, 0);
  key.m_ColorKeyUsed = 1;
  key.m_ColorKey = 5;
  const std::string a = Path("key.gif");
  ASSERT_TRUE(Gif()->Save(a.c_str(), &key, nullptr));
  EXPECT_EQ(ReadBytes(a), ReadBytes("data/gif_save_key.gif"));

  // Large enough to fill the table: the clear code at 12 bits and the restart.
  ImageData noise;
  ASSERT_TRUE(noise.CreateData(64, 80, Zor::Graphic::IF_INDEXED8));
  TestPalette(noise);
  NoisePixels(noise, 7);
  const std::string b = Path("noise.gif");
  ASSERT_TRUE(Gif()->Save(b.c_str(), &noise, nullptr));
  EXPECT_EQ(ReadBytes(b), ReadBytes("data/gif_save_noise.gif"));

  // Round trip through the loader.
  for (const ImageData* source : {&key, &noise}) {
    const std::string& path = source == &key ? a : b;
    std::unique_ptr<ImageSet> set(Gif()->Load(path.c_str()));
    ASSERT_TRUE(set);
    const ImageData& p = Picture(*set, 0);
    ASSERT_EQ(p.Width(), source->Width());
    ASSERT_EQ(p.Height(), source->Height());
    EXPECT_EQ(p.HasColorKey(), source->HasColorKey());
    for (int y = 0; y < p.Height(); ++y) {
      // Transparent pixels keep the canvas fill, which is the key itself.
      EXPECT_EQ(0, std::memcmp(p.GetLineData(y), source->GetLineData(y), p.Width())) << y;
    }
    EXPECT_EQ(0, std::memcmp(p.m_Palette.m_pEntries, source->m_Palette.m_pEntries, 768));
  }
}

TEST_F(GifSave, OnePixelFileLayout) {
  ImageData p;
  ASSERT_TRUE(p.CreateData(1, 1, Zor::Graphic::IF_INDEXED8));
  const std::string path = Path("one.gif");
  ASSERT_TRUE(Gif()->Save(path.c_str(), &p, nullptr));
  const std::vector<uint8_t> f = ReadBytes(path);
  const std::vector<uint8_t> head = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0xF7, 0, 0};
  ASSERT_GT(f.size(), head.size() + 768 + 2);
  EXPECT_TRUE(std::equal(head.begin(), head.end(), f.begin()));
  EXPECT_EQ(f[f.size() - 2], 0x00);
  EXPECT_EQ(f[f.size() - 1], 0x3B);
  // Without a colour key no control block: the descriptor follows the table.
  EXPECT_EQ(f[13 + 768], 0x2C);
}

TEST_F(GifSave, RefusesOtherFormats) {
  ImageData rgb;
  ASSERT_TRUE(rgb.CreateData(4, 4, Zor::Graphic::IF_R8G8B8));
  const std::string path = Path("rgb.gif");
  EXPECT_FALSE(Gif()->CanSave(&rgb));
  EXPECT_FALSE(Gif()->CanSave(nullptr));
  EXPECT_FALSE(Gif()->Save(path.c_str(), &rgb, nullptr));
  EXPECT_FALSE(FileExists(path));
}

std::unique_ptr<ImageSet> ThreeFrames() {
  std::unique_ptr<ImageSet> set(new ImageSet);
  const uint32_t delays[3] = {70, 120, 0};
  for (int f = 0; f < 3; ++f) {
    ImageData* p = new ImageData;
    p->CreateData(13, 7, Zor::Graphic::IF_INDEXED8, f == 1 ? 20 : 0);
    for (uint32_t i = 0; i < 256; ++i) {
      p->m_Palette.SetColor(i, uint8_t((i + f * 40) & 255), uint8_t((i * 7) & 255),
                            uint8_t(255 - i));
    }
    PatternPixels(*p, f);
    if (f == 1) {
      p->m_ColorKeyUsed = 1;
      p->m_ColorKey = 3;
    }
    set->AddFrame(p, nullptr)->m_Delay = delays[f];
  }
  return set;
}

TEST_F(GifSave, AnimationBytesAndRoundTrip) {
  std::unique_ptr<ImageSet> set = ThreeFrames();
  ASSERT_TRUE(Gif()->CanSaveSet(set.get()));
  const std::string path = Path("set.gif");
  ASSERT_TRUE(Gif()->SaveSet(path.c_str(), set.get()));
  EXPECT_EQ(ReadBytes(path), ReadBytes("data/gif_saveset.gif"));

  std::unique_ptr<ImageSet> back(Gif()->Load(path.c_str()));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->FrameCount(), 3u);
  for (size_t f = 0; f < 3; ++f) {
    const ImageData& a = Picture(*set, f);
    const ImageData& b = Picture(*back, f);
    EXPECT_EQ(back->m_Frames[f]->m_Delay, set->m_Frames[f]->m_Delay);
    EXPECT_TRUE(b.HasColorKey());
    EXPECT_EQ(b.m_ColorKey, f == 1 ? 3u : 0xFFFFFFFFu);
    for (int y = 0; y < 7; ++y) EXPECT_EQ(0, std::memcmp(a.GetLineData(y), b.GetLineData(y), 13));
    EXPECT_EQ(0, std::memcmp(a.m_Palette.m_pEntries, b.m_Palette.m_pEntries, 768));
  }
}

TEST_F(GifSave, AnimationRefusesFramesUnlikeTheFirst) {
  struct Case {
    const char* what;
    int width, height;
    uint32_t format;
  };
  for (const Case& c : {Case{"narrower", 12, 7, Zor::Graphic::IF_INDEXED8},
                        Case{"taller", 13, 8, Zor::Graphic::IF_INDEXED8},
                        Case{"other format", 13, 7, Zor::Graphic::IF_R8G8B8}}) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<ImageSet> set = ThreeFrames();
    ImageData* odd = new ImageData;
    odd->CreateData(c.width, c.height, c.format);
    set->AddFrame(odd, nullptr);
    const std::string path = Path("odd.gif");
    EXPECT_FALSE(Gif()->SaveSet(path.c_str(), set.get()));
    EXPECT_FALSE(FileExists(path));
  }
  std::unique_ptr<ImageSet> rgbFirst(new ImageSet);
  ImageData* rgb = new ImageData;
  rgb->CreateData(2, 2, Zor::Graphic::IF_R8G8B8);
  rgbFirst->AddFrame(rgb, nullptr);
  EXPECT_FALSE(Gif()->CanSaveSet(rgbFirst.get()));
  EXPECT_FALSE(Gif()->CanSaveSet(nullptr));
  ImageSet empty;
  EXPECT_FALSE(Gif()->CanSaveSet(&empty));
}

TEST(GifManager, SaveImageOfAGifNameWritesBmp) {
  // The pixel format alone picks the codec, and "BMP Image" comes first for format 1.
  ImageData p;
  ASSERT_TRUE(p.CreateData(3, 3, Zor::Graphic::IF_INDEXED8));
  const std::string path = Scratch("a.gif");
  ASSERT_TRUE(ImageFormatManager::Instance()->SaveImage(path.c_str(), &p));
  const std::vector<uint8_t> f = ReadBytes(path);
  DeleteFileA(path.c_str());
  ASSERT_GE(f.size(), 2u);
  EXPECT_EQ(f[0], 'B');
  EXPECT_EQ(f[1], 'M');
}

}  // namespace
