// Textures: sizes, format mapping and fall-backs, uploads into levels, kept level images,
// loading through an "ImageLoader", re-creation after a reset; then a real device drawing a
// 2x2 four-colour texture before and after a reset.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "DllHarness.h"
#include "DrawingDoubles.h"
#include "imaging/ImageFormatManager.h"
#include "CDX9Texture.h"
#include "testsupport/LogCapture.h"

using Zor::Graphic::ImageData;
using Zor::Graphic::ImageFormat;
using namespace Zor::Graphic;
using Strings = std::vector<std::string>;

namespace {

// An image whose pixel (x, y) is value(x, y), written in the format's own byte layout.
ImageData* MakeImage(int w, int h, uint32_t format, const std::function<uint32_t(int, int)>& value) {
  // The caller owns the image made here: the tests wrap it in a unique_ptr or let a loader entry
  // return it.
  ImageData* image = new ImageData;
  if (!image->CreateData(w, h, format)) return image;
  const int bytes = image->BytesPerPixel();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t v = value(x, y);
      // Copies the low bytes of v, which on a little-endian machine is the pixel in memory order:
      // a 16-bit format takes the low half. Going through memcpy also avoids misaligned writes for
      // three-byte pixels.
      std::memcpy(image->GetLineData(y) + x * bytes, &v, bytes);
    }
  return image;
}

// Alpha is full, red grows with x and green with y; (2, 1) gives 0xFF302000. Values stay unique
// for x and y up to 14, since 0x10 * 16 would carry out of the byte. Blue is 0 throughout that
// range.
uint32_t Distinct(int x, int y) { return 0xFF000000u | uint32_t(0x10 * (x + 1)) << 16 | uint32_t(0x10 * (y + 1)); }

// Answers the renderer's service lookup: the name "ImageLoader" gives the loader set by the test,
// and any other name gives null.
class LoaderEnvironment : public RecordingEnvironment {
 public:
  FakeImageLoader* Loader = nullptr;
  Zor::IService* GetService(const char* name) override {
    return std::string(name) == "ImageLoader" ? Loader : nullptr;
  }
};

class Textures : public ::testing::Test {
 protected:
  void SetUp() override { renderer.Attach(&device, &d3d); }
  CDX9Texture* Create(int w, int h, ImageFormat f, int mips = 0, bool rt = false) {
    return static_cast<CDX9Texture*>(renderer.CreateTexture(w, h, f, mips, rt));
  }
  // Usable only while the texture has a device texture made by the double; after a release the
  // result is null.
  FakeTexture9* Fake(XTexture* t) {
    return static_cast<FakeTexture9*>(static_cast<CDX9Texture*>(t)->D3DTexture);
  }
  DrawingDevice device;
  FormatDirect3D d3d;
  DoubleRenderer renderer;  // destroyed first: its textures release into the doubles
};

}  // namespace

TEST_F(Textures, SizesRoundUpToPowersOfTwoAndKeepTheRequest) {
  struct Row {
    int W, H, Mips;
    bool Target;
    int RealW, RealH, Levels;
    const char* Call;
  };
  // The call text lists width, height, levels, usage, format and pool. In the first row usage is
  // 0, 21 is D3DFMT_A8R8G8B8 and pool 1 is the managed one. Each side goes up to the next power of
  // two by itself, 65 to 128 and 129 to 256, while exact powers stay. Level counts of 0 and -3
  // both give one level.
  const Row rows[] = {
      {100, 30, 0, false, 128, 32, 1, "CREATETEXTURE 128 32 1 0 21 1"},
      {256, 256, 0, false, 256, 256, 1, "CREATETEXTURE 256 256 1 0 21 1"},
      {1, 1, 0, false, 1, 1, 1, "CREATETEXTURE 1 1 1 0 21 1"},
      {3, 5, 2, false, 4, 8, 2, "CREATETEXTURE 4 8 2 0 21 1"},
      {65, 129, -3, false, 128, 256, 1, "CREATETEXTURE 128 256 1 0 21 1"},
      // Render targets live in the default pool with their usage.
      {100, 30, 0, true, 128, 32, 1, "CREATETEXTURE 128 32 1 1 21 0"},
  };
  for (const Row& row : rows) {
    device.Forget();
    CDX9Texture* t = Create(row.W, row.H, IF_A8R8G8B8, row.Mips, row.Target);
    ASSERT_NE(t, nullptr) << row.W << "x" << row.H;
    EXPECT_EQ(device.Calls, Strings{row.Call});
    EXPECT_EQ(t->Width, row.RealW);
    EXPECT_EQ(t->Height, row.RealH);
    EXPECT_EQ(t->RequestedWidth, row.W);
    EXPECT_EQ(t->RequestedHeight, row.H);
    EXPECT_EQ(t->MipLevels, row.Levels);
    EXPECT_EQ(t->RenderTarget, row.Target ? 1 : 0);
    EXPECT_EQ(t->Format, IF_A8R8G8B8);
    EXPECT_EQ(t->DeviceFormat, 21u);
    EXPECT_TRUE(t->FileName.empty());
    // New textures go to the end of the renderer's list, which is also the order in which a reset
    // creates them again.
    EXPECT_EQ(renderer.Textures().back(), t);
  }
  EXPECT_EQ(renderer.Textures().size(), std::size(rows));

  device.Forget();
  // Zero and negative sides are refused, and so is a width of 1 << 20. The refusal comes before
  // the device is asked, as the empty call list shows, and nothing is added to the texture list.
  for (auto size : {std::pair<int, int>{0, 10}, {10, 0}, {-4, 4}, {4, -1}, {1 << 20, 4}})
    EXPECT_EQ(Create(size.first, size.second, IF_A8R8G8B8), nullptr) << size.first;
  EXPECT_TRUE(device.Calls.empty());
  EXPECT_EQ(renderer.Textures().size(), std::size(rows));
}

TEST_F(Textures, EngineFormatsMapToDeviceFormatsWithTheTwoFallBacks) {
  struct Row {
    ImageFormat Asked;
    std::set<D3DFORMAT> Unsupported;
    ImageFormat Made;  // IF_UNKNOWN: no texture
    uint32_t Device;
  };
  // The set in each row holds what the device refuses. R8G8B8 falls back to X8R8G8B8 and X1R5G5B5
  // to R5G6B5; if the substitute is refused as well, there is no texture. A8 and A1R5G5B5 have no
  // substitute. The last two rows fail although nothing is refused.
  const Row rows[] = {
      {IF_INDEXED8, {}, IF_INDEXED8, 41},     {IF_A1R5G5B5, {}, IF_A1R5G5B5, 25},
      {IF_X1R5G5B5, {}, IF_X1R5G5B5, 24},     {IF_R5G6B5, {}, IF_R5G6B5, 23},
      {IF_R8G8B8, {}, IF_R8G8B8, 20},         {IF_X8R8G8B8, {}, IF_X8R8G8B8, 22},
      {IF_A8R8G8B8, {}, IF_A8R8G8B8, 21},     {IF_A8, {}, IF_A8, 28},
      {IF_A4R4G4B4, {}, IF_A4R4G4B4, 26},
      {IF_R8G8B8, {D3DFMT_R8G8B8}, IF_X8R8G8B8, 22},
      {IF_X1R5G5B5, {D3DFMT_X1R5G5B5}, IF_R5G6B5, 23},
      {IF_R8G8B8, {D3DFMT_R8G8B8, D3DFMT_X8R8G8B8}, IF_UNKNOWN, 0},
      {IF_X1R5G5B5, {D3DFMT_X1R5G5B5, D3DFMT_R5G6B5}, IF_UNKNOWN, 0},
      {IF_A8, {D3DFMT_A8}, IF_UNKNOWN, 0},
      {IF_A1R5G5B5, {D3DFMT_A1R5G5B5}, IF_UNKNOWN, 0},
      {IF_INDEXED4, {}, IF_UNKNOWN, 0},
      {IF_A2R10G10B10, {}, IF_UNKNOWN, 0},
  };
  for (const Row& row : rows) {
    d3d.Unsupported = row.Unsupported;
    d3d.Checks.clear();
    CDX9Texture* t = Create(256, 256, row.Asked);
    if (row.Made == IF_UNKNOWN) {
      EXPECT_EQ(t, nullptr) << row.Asked;
      continue;
    }
    ASSERT_NE(t, nullptr) << row.Asked;
    EXPECT_EQ(t->Format, row.Made) << row.Asked;
    EXPECT_EQ(t->DeviceFormat, row.Device) << row.Asked;
    EXPECT_EQ(Fake(t)->Format, static_cast<D3DFORMAT>(row.Device));
    // Mapping the device format back has to give the engine format that was made, so both
    // directions of the mapping agree.
    EXPECT_EQ(CDX9RenderClass::MapFormat(static_cast<D3DFORMAT>(t->DeviceFormat)), row.Made);
    ASSERT_FALSE(d3d.Checks.empty());
    EXPECT_EQ(d3d.Checks[0].Format, CDX9RenderClass::MapFormat(row.Asked));
  }
}

TEST_F(Textures, FormatCheckUsesTheDevicesAdapterTypeAndDisplayFormat) {
  EXPECT_TRUE(renderer.IsTextureFormatSupported(IF_A8R8G8B8, false));
  ASSERT_EQ(d3d.Checks.size(), 1u);
  // A copy, because the next check may grow the vector and move its elements; c is also reused
  // below.
  FormatDirect3D::tCheck c = d3d.Checks[0];
  EXPECT_EQ(c.Adapter, 3u);
  EXPECT_EQ(c.Type, D3DDEVTYPE_HAL);
  EXPECT_EQ(c.AdapterFormat, D3DFMT_X8R8G8B8);  // windowed: the desktop's format
  EXPECT_EQ(c.Usage, 0u);
  EXPECT_EQ(c.Resource, D3DRTYPE_TEXTURE);
  EXPECT_EQ(c.Format, D3DFMT_A8R8G8B8);

  renderer.SetFullScreenMode(IF_R5G6B5);
  renderer.SetDeviceType(D3DDEVTYPE_REF);
  EXPECT_TRUE(renderer.IsTextureFormatSupported(IF_A1R5G5B5, true));
  c = d3d.Checks.back();
  EXPECT_EQ(c.AdapterFormat, D3DFMT_R5G6B5);  // full screen: the mode's format
  EXPECT_EQ(c.Type, D3DDEVTYPE_REF);
  EXPECT_EQ(c.Usage, static_cast<DWORD>(D3DUSAGE_RENDERTARGET));
  EXPECT_EQ(c.Format, D3DFMT_A1R5G5B5);

  d3d.Unsupported = {D3DFMT_A8};
  EXPECT_FALSE(renderer.IsTextureFormatSupported(IF_A8, false));
  // Remembers the count to prove that a format without a device equivalent is rejected without a
  // question to Direct3D.
  const size_t asked = d3d.Checks.size();
  EXPECT_FALSE(renderer.IsTextureFormatSupported(IF_INDEXED2, false));  // no device format
  EXPECT_EQ(d3d.Checks.size(), asked);
}

TEST_F(Textures, FailedDeviceCreationGivesNullWithItsLine) {
  device.CreateTextureResult = E_OUTOFMEMORY;
  TestSupport::LogCapture log;
  EXPECT_EQ(Create(16, 16, IF_A8R8G8B8), nullptr);
  EXPECT_EQ(log.Lines(), Strings{"CreateTexture: CreateTexture failed\n"});
  EXPECT_TRUE(renderer.Textures().empty());
}

TEST_F(Textures, UploadLandsTopLeftThroughThePitchAndKeepsTheRest) {
  CDX9Texture* t = Create(3, 3, IF_A8R8G8B8);  // 4 x 4
  ASSERT_NE(t, nullptr);
  std::unique_ptr<ImageData> image(MakeImage(3, 2, IF_A8R8G8B8, Distinct));
  ASSERT_TRUE(renderer.CopyDataToTexture(t, image.get(), 0, 0));
  FakeTexture9* fake = Fake(t);
  EXPECT_EQ(fake->Locks, 1);
  EXPECT_EQ(fake->Unlocks, 1);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      // Just the 3 x 2 block is written; 0xCD is the byte the double's memory holds before an
      // upload, so a surviving pattern shows texels that were left alone.
      const uint32_t expected = (x < 3 && y < 2) ? Distinct(x, y) : 0xCDCDCDCDu;
      EXPECT_EQ(fake->Pixel32(0, x, y), expected) << x << "," << y;
    }
  // The padding after each row is the device's.
  EXPECT_EQ(fake->Levels[0].Bits[16], 0xCD);
  // The kept picture has the uploaded width of 3, not the texture's rounded 4, and is what a reset
  // uploads again.
  ASSERT_EQ(t->LevelImages.size(), 1u);
  EXPECT_EQ(t->LevelImages[0].Width(), 3);
  EXPECT_EQ(t->LevelImages[0].GetPixel(2, 1), Distinct(2, 1));
}

TEST_F(Textures, UploadConvertsIntoTheFallBackFormat) {
  d3d.Unsupported = {D3DFMT_R8G8B8};
  // The factor adds 0x10, 0x20 and 0x30 per step to the three bytes without a carry: at (1, 1) the
  // step is 3 and the value 0x3A6B9C. A swapped or shifted channel would thus show.
  std::unique_ptr<ImageData> image(
      MakeImage(2, 2, IF_R8G8B8, [](int x, int y) { return (x + 2 * y) * 0x102030u + 0x0A0B0C; }));
  XTexture* t = renderer.CreateTextureFromImage(image.get(), 0, 0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Format, IF_X8R8G8B8);
  // The comparison masks the top byte, which X8R8G8B8 doesn't define.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x)
      EXPECT_EQ(Fake(t)->Pixel32(0, x, y) & 0xFFFFFF, (x + 2 * y) * 0x102030u + 0x0A0B0C);
  // The kept copy is the picture as given, not as converted.
  ImageData back;
  ASSERT_TRUE(renderer.ImageDataFromTexture(t, &back, 0));
  EXPECT_EQ(back.GetImageFormat(), static_cast<uint32_t>(IF_R8G8B8));
}

TEST_F(Textures, UploadFailuresAreReportedEachWithItsLine) {
  CDX9Texture* t = Create(100, 30, IF_A8R8G8B8, 2);  // 128 x 32, level 1 is 64 x 16
  ASSERT_NE(t, nullptr);
  std::unique_ptr<ImageData> big(MakeImage(100, 30, IF_A8R8G8B8, Distinct));
  ImageData odd;  // no conversion exists from this format
  static uint8_t bits[16];
  odd.SetData(2, 2, 8, IF_A2R10G10B10, bits);
  TestSupport::LogCapture log;
  EXPECT_FALSE(renderer.CopyDataToTexture(nullptr, big.get(), 0, 0));
  EXPECT_FALSE(renderer.CopyDataToTexture(t, big.get(), 0, 2));
  EXPECT_FALSE(renderer.CopyDataToTexture(t, big.get(), 0, -1));
  // A 100 x 30 picture is too big for the 64 x 16 of level 1; for level 0 it passes the size
  // check, as the lock failure below shows.
  EXPECT_FALSE(renderer.CopyDataToTexture(t, big.get(), 0, 1));
  EXPECT_FALSE(renderer.CopyDataToTexture(t, &odd, 0, 0));
  EXPECT_FALSE(renderer.CopyDataToTexture(t, nullptr, 0, 0));
  // Six calls give seven lines, because the failed conversion is reported by ImageData and again
  // by the renderer. The order of the list is the order of the calls.
  EXPECT_EQ(log.Lines(), (Strings{"[Error]CopyDataToTexture: Texture was NULL\n",
                                  "[Error]CopyDataToTexture: MipMapLevel out of bounds 2 >= 2\n",
                                  "[Error]CopyDataToTexture: MipMapLevel out of bounds -1 >= 2\n",
                                  "[Error]CopyDataToTexture: Sizes mismatching 100x30 != 64x16\n",
                                  "ImageData::ConvertInto missing conversion code from 15 to 7\n",
                                  "[Error]CopyDataToTexture ConvertInto failed\n",
                                  "[Error]CopyDataToTexture: Image was NULL\n"}));
  // Every lock was given back.
  EXPECT_EQ(Fake(t)->Locks, Fake(t)->Unlocks);
  // A failed upload keeps no picture, so a reset can't bring back something that never reached the
  // device.
  EXPECT_TRUE(t->LevelImages.empty());

  Fake(t)->LockResult = D3DERR_INVALIDCALL;
  log.Clear();
  EXPECT_FALSE(renderer.CopyDataToTexture(t, big.get(), 0, 0));
  EXPECT_EQ(log.Lines(), Strings{"CopyDataToTexture LockRect failed\n"});
  // A released texture has nothing to lock.
  t->Release();
  log.Clear();
  EXPECT_FALSE(renderer.CopyDataToTexture(t, big.get(), 0, 0));
  EXPECT_EQ(log.Lines(), Strings{"CopyDataToTexture LockRect failed\n"});
}

TEST_F(Textures, EachLevelKeepsItsLastImage) {
  CDX9Texture* t = Create(4, 4, IF_A8R8G8B8, 3);
  ASSERT_NE(t, nullptr);
  std::unique_ptr<ImageData> first(MakeImage(4, 4, IF_A8R8G8B8, [](int, int) { return 0xFF111111u; }));
  std::unique_ptr<ImageData> second(MakeImage(2, 2, IF_A8R8G8B8, [](int, int) { return 0xFF222222u; }));
  ASSERT_TRUE(renderer.CopyDataToTexture(t, first.get(), 0, 0));
  ASSERT_TRUE(renderer.CopyDataToTexture(t, second.get(), 0, 1));
  EXPECT_EQ(Fake(t)->Pixel32(1, 1, 1), 0xFF222222u);

  ImageData out;
  ASSERT_TRUE(renderer.ImageDataFromTexture(t, &out, 1));
  EXPECT_EQ(out.Width(), 2);
  EXPECT_EQ(out.GetPixel(1, 1), 0xFF222222u);
  ASSERT_TRUE(renderer.ImageDataFromTexture(t, &out, 0));
  EXPECT_EQ(out.Width(), 4);
  EXPECT_EQ(out.GetPixel(3, 3), 0xFF111111u);

  TestSupport::LogCapture log;
  EXPECT_FALSE(renderer.ImageDataFromTexture(t, &out, 2));
  EXPECT_FALSE(renderer.ImageDataFromTexture(t, &out, -1));
  EXPECT_FALSE(renderer.ImageDataFromTexture(nullptr, &out, 0));
  EXPECT_EQ(log.Lines(), (Strings{"[Error]ImageDataFromTexture: MipMapLevel out of bounds 2 >= 3\n",
                                  "[Error]ImageDataFromTexture: MipMapLevel out of bounds -1 >= 3\n",
                                  "[Error]ImageDataFromTexture: Texture was NULL\n"}));
  EXPECT_FALSE(renderer.ImageDataFromTexture(t, nullptr, 0));

  // A level filled before the ones below it leaves empty entries in between.
  CDX9Texture* u = Create(4, 4, IF_A8R8G8B8, 3);
  ASSERT_TRUE(renderer.CopyDataToTexture(u, second.get(), 0, 1));
  // The list grows up to the level that was filled: level 1 of three gives two entries, not three.
  ASSERT_EQ(u->LevelImages.size(), 2u);
  EXPECT_EQ(u->LevelImages[0].m_pData, nullptr);
  // Asking for an empty entry succeeds and empties the output, which held a 4 x 4 picture from
  // before.
  ASSERT_TRUE(renderer.ImageDataFromTexture(u, &out, 0));
  EXPECT_EQ(out.Width(), 0);
}

TEST_F(Textures, ImageWhoseCopyFailsGivesNoTexture) {
  // Makes the textures that the device creates from now on refuse to lock, so creation succeeds
  // and the copy fails.
  device.NewTextureLockResult = D3DERR_INVALIDCALL;
  std::unique_ptr<ImageData> image(MakeImage(8, 8, IF_A8R8G8B8, Distinct));
  EXPECT_EQ(renderer.CreateTextureFromImage(image.get(), 0, 0), nullptr);
  EXPECT_TRUE(renderer.Textures().empty());
  ASSERT_EQ(device.Textures.size(), 1u);
  EXPECT_EQ(device.Textures[0]->Refs, 0u);  // the device texture was let go
  EXPECT_EQ(renderer.CreateTextureFromImage(nullptr, 0, 0), nullptr);
}

TEST_F(Textures, BindingPassesTheDeviceTextureOrNull) {
  CDX9Texture* t = Create(2, 2, IF_A8R8G8B8);
  device.Forget();
  renderer.SetTexture(0, t);
  renderer.SetTexture(1, nullptr);
  // A negative stage is dropped without a device call, hence two lines for three calls.
  renderer.SetTexture(-1, t);
  EXPECT_EQ(device.Calls, (Strings{"TEXTURE 0 set", "TEXTURE 1 null"}));
  EXPECT_EQ(device.Bound, t->D3DTexture);
}

TEST_F(Textures, WithoutDeviceEveryOperationIsANoOp) {
  std::unique_ptr<ImageData> image(MakeImage(2, 2, IF_A8R8G8B8, Distinct));
  // Comes from the renderer that has a device, so a refused copy below is due to the missing
  // device and not to a bad texture.
  CDX9Texture* t = Create(2, 2, IF_A8R8G8B8);
  ASSERT_NE(t, nullptr);
  DoubleRenderer bare;
  LoaderEnvironment registry;
  FakeImageLoader loader;
  // The file exists for the loader, which leaves the device as the one missing thing; the empty
  // load list shows that the file isn't even read without it.
  loader.Files["a.img"] = [] { return MakeImage(2, 2, IF_A8R8G8B8, Distinct); };
  registry.Loader = &loader;
  bare.SetRegistry(&registry);
  EXPECT_FALSE(bare.IsTextureFormatSupported(IF_A8R8G8B8, false));
  EXPECT_EQ(bare.CreateTexture(2, 2, IF_A8R8G8B8, 0, false), nullptr);
  EXPECT_EQ(bare.CreateTextureFromImage(image.get(), 0, 0), nullptr);
  EXPECT_EQ(bare.LoadTexture("a.img", IF_UNKNOWN, 0, 0), nullptr);
  EXPECT_FALSE(bare.CopyDataToTexture(t, image.get(), 0, 0));
  bare.SetTexture(0, t);
  bare.RestoreAllTextures();
  EXPECT_TRUE(bare.Textures().empty());
  EXPECT_TRUE(loader.Loads.empty());
}

// --------------------------------------------------------------------------------------
// Loading through the "ImageLoader"

class LoadedTextures : public Textures {
 protected:
  void SetUp() override {
    Textures::SetUp();
    registry.Loader = &loader;
    renderer.SetRegistry(&registry);
    // Column 0 is pure blue and the rest pure red, so a blue key hits exactly one column. Entries
    // are functions, so each load makes a new image.
    loader.Files["red16.img"] = [] {
      return MakeImage(4, 4, IF_R5G6B5, [](int x, int) { return x == 0 ? 0x001Fu : 0xF800u; });
    };
    // The same picture with five green bits: red sits one bit lower than in R5G6B5, at 0x7C00
    // instead of 0xF800.
    loader.Files["red15.img"] = [] {
      return MakeImage(4, 4, IF_X1R5G5B5, [](int x, int) { return x == 0 ? 0x001Fu : 0x7C00u; });
    };
    loader.Files["grid.img"] = [] { return MakeImage(4, 4, IF_A8R8G8B8, Distinct); };
    loader.Files["mip1.img"] = [] {
      return MakeImage(2, 2, IF_A8R8G8B8, [](int, int) { return 0xFF00FF00u; });
    };
  }
  FakeImageLoader loader;
  LoaderEnvironment registry;
};

TEST_F(LoadedTextures, FileBecomesATextureThatRemembersItsNameAndKey) {
  XTexture* t = renderer.LoadTexture("grid.img", IF_UNKNOWN, 0, 0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->FileName, "grid.img");
  EXPECT_EQ(t->ColorKey, 0u);
  EXPECT_EQ(t->Format, IF_A8R8G8B8);
  EXPECT_EQ(Fake(t)->Pixel32(0, 3, 2), Distinct(3, 2));

  // A forced format converts before the upload.
  XTexture* forced = renderer.LoadTexture("grid.img", IF_R5G6B5, 0, 0);
  ASSERT_NE(forced, nullptr);
  EXPECT_EQ(forced->Format, IF_R5G6B5);
  EXPECT_EQ(forced->DeviceFormat, 23u);

  EXPECT_EQ(renderer.LoadTexture("missing.img", IF_UNKNOWN, 0, 0), nullptr);
  EXPECT_EQ(renderer.LoadTexture(nullptr, IF_UNKNOWN, 0, 0), nullptr);
  EXPECT_EQ(renderer.Textures().size(), 2u);

  renderer.SetRegistry(nullptr);
  EXPECT_EQ(renderer.LoadTexture("grid.img", IF_UNKNOWN, 0, 0), nullptr);
}

TEST_F(LoadedTextures, ColourKeyGivesSixteenBitPicturesOneBitAlphaElseEightBit) {
  XTexture* t = renderer.LoadTexture("red16.img", IF_UNKNOWN, 0x0000FF, 0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Format, IF_A1R5G5B5);
  EXPECT_EQ(t->ColorKey, 0x0000FFu);
  // The level's bytes are read directly since pixels are 16 bits wide here: pixel 0 is at byte 0,
  // pixel 1 at byte 2, and bit 0x8000 is the alpha bit of A1R5G5B5.
  uint16_t keyed, kept;
  std::memcpy(&keyed, &Fake(t)->Levels[0].Bits[0], 2);
  std::memcpy(&kept, &Fake(t)->Levels[0].Bits[2], 2);
  EXPECT_EQ(keyed & 0x8000, 0);       // the blue key pixel is transparent
  EXPECT_EQ(kept & 0x8000, 0x8000);   // red stays opaque

  // With one-bit alpha refused, the keyed 16-bit picture widens to A8R8G8B8, and the key is still
  // applied.
  d3d.Unsupported = {D3DFMT_A1R5G5B5};
  XTexture* wide = renderer.LoadTexture("red15.img", IF_UNKNOWN, 0x0000FF, 0);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(wide->Format, IF_A8R8G8B8);
  EXPECT_EQ(Fake(wide)->Pixel32(0, 0, 0) >> 24, 0u);
  EXPECT_EQ(Fake(wide)->Pixel32(0, 1, 0) >> 24, 0xFFu);

  // 32-bit pictures take eight-bit alpha straight away.
  d3d.Unsupported.clear();
  // The key has blue in it and the grid has none, so nothing matches it; just the choice of format
  // is tested.
  XTexture* deep = renderer.LoadTexture("grid.img", IF_UNKNOWN, 0x100010, 0);
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(deep->Format, IF_A8R8G8B8);
}

// --------------------------------------------------------------------------------------
// Reset

TEST_F(LoadedTextures, ResetRebuildsEveryTextureInPlace) {
  std::unique_ptr<ImageData> level0(MakeImage(4, 4, IF_A8R8G8B8, Distinct));
  std::unique_ptr<ImageData> level1(MakeImage(2, 2, IF_A8R8G8B8, [](int, int) { return 0xFF0000FFu; }));
  CDX9Texture* plain = Create(4, 4, IF_A8R8G8B8, 2);
  ASSERT_TRUE(renderer.CopyDataToTexture(plain, level0.get(), 0, 0));
  ASSERT_TRUE(renderer.CopyDataToTexture(plain, level1.get(), 0, 1));
  CDX9Texture* file = static_cast<CDX9Texture*>(renderer.LoadTexture("grid.img", IF_UNKNOWN, 0, 3));
  ASSERT_NE(file, nullptr);
  // Entry 0 names the file for level 1 and entry 1 the one for level 2. The second doesn't exist,
  // to show that a lost mip level costs a log line but not the texture.
  file->MipFileNames = {"mip1.img", "missing.img"};
  CDX9Texture* target = Create(8, 8, IF_A8R8G8B8, 0, true);
  ASSERT_NE(target, nullptr);
  EXPECT_FALSE(target->NeedsRestore());
  const size_t count = renderer.Textures().size();
  // Saved because the release clears the texture's pointer, while the double itself lives on and
  // can still be inspected.
  FakeTexture9* oldPlain = Fake(plain);

  renderer.ReleaseAllTextures();
  EXPECT_EQ(plain->D3DTexture, nullptr);
  EXPECT_EQ(oldPlain->Refs, 0u);
  // Of the two textures checked here, both without a device object, just the render target asks
  // for a restore: it has neither a kept picture nor a file to refill it from.
  EXPECT_TRUE(target->NeedsRestore());
  EXPECT_FALSE(plain->NeedsRestore());

  device.Forget();
  TestSupport::LogCapture log;
  renderer.RestoreAllTextures();
  EXPECT_EQ(renderer.Textures().size(), count);
  // One creation per texture in list order, with the original sizes, levels, usage and pool. A
  // reload that made a second texture for the file would add a line here.
  EXPECT_EQ(device.Calls, (Strings{"CREATETEXTURE 4 4 2 0 21 1", "CREATETEXTURE 4 4 3 0 21 1",
                                   "CREATETEXTURE 8 8 1 1 21 0"}));
  ASSERT_NE(plain->D3DTexture, nullptr);
  // The old double is still alive, so its address can't be reused and a different pointer proves a
  // new texture.
  EXPECT_NE(Fake(plain), oldPlain);
  EXPECT_EQ(Fake(plain)->Pixel32(0, 2, 3), Distinct(2, 3));
  EXPECT_EQ(Fake(plain)->Pixel32(1, 1, 1), 0xFF0000FFu);
  // The file texture was read again, its first mip file too.
  EXPECT_EQ(loader.Loads["grid.img"], 2);
  EXPECT_EQ(Fake(file)->Pixel32(0, 3, 3), Distinct(3, 3));
  EXPECT_EQ(Fake(file)->Pixel32(1, 1, 0), 0xFF00FF00u);
  EXPECT_EQ(log.Lines(), Strings{"[Error]Pentarch:: RestoreAllTextures failed to load MipMap (missing.img)\n"});
  EXPECT_FALSE(target->NeedsRestore());

  // A second reset changes nothing in the lists either.
  renderer.ReleaseAllTextures();
  renderer.RestoreAllTextures();
  EXPECT_EQ(renderer.Textures().size(), count);
  EXPECT_EQ(Fake(plain)->Pixel32(0, 1, 1), Distinct(1, 1));
}

TEST_F(LoadedTextures, FileThatCannotBeReadAgainStaysWithoutDeviceTexture) {
  CDX9Texture* file = static_cast<CDX9Texture*>(renderer.LoadTexture("grid.img", IF_UNKNOWN, 0, 0));
  ASSERT_NE(file, nullptr);
  renderer.ReleaseAllTextures();
  loader.Files.erase("grid.img");
  renderer.RestoreAllTextures();
  EXPECT_EQ(file->D3DTexture, nullptr);
  // The texture object stays valid for its holder and binds as null.
  renderer.SetTexture(0, file);
  EXPECT_EQ(device.Bound, nullptr);

  CDX9Texture* plain = Create(2, 2, IF_A8R8G8B8);
  ASSERT_NE(plain, nullptr);
  renderer.ReleaseAllTextures();
  device.CreateTextureResult = E_OUTOFMEMORY;
  TestSupport::LogCapture log;
  renderer.RestoreAllTextures();
  EXPECT_EQ(plain->D3DTexture, nullptr);
  EXPECT_TRUE(log.Contains("CreateTexture failed"));
}

// --------------------------------------------------------------------------------------
// On a real device

namespace {

using DllHarness::Rgb;

constexpr uint32_t kTexels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};  // TL TR BL BR

class TextureDevice : public DllHarness::PentarchDevice {
 protected:
  XTexture* FourColours() {
    XTexture* t = renderer->CreateTexture(2, 2, IF_X8R8G8B8, 0, false);
    // EXPECT with an explicit return, as gtest's ASSERT macros need a function returning void.
    EXPECT_NE(t, nullptr);
    if (!t) return nullptr;
    std::unique_ptr<ImageData> image(
        MakeImage(2, 2, IF_X8R8G8B8, [](int x, int y) { return kTexels[y * 2 + x]; }));
    EXPECT_TRUE(renderer->CopyDataToTexture(t, image.get(), 0, 0));
    return t;
  }
  void DrawTextured(XTexture* t) {
    Textured();
    renderer->SetTexture(0, t);
    // The pairs run top-left, top-right, bottom-left, bottom-right and span the whole texture, so
    // each texel covers a 32 x 24 quarter of the quad.
    const float a[2] = {0, 0}, b[2] = {1, 0}, c[2] = {0, 1}, d[2] = {1, 1};
    renderer->RenderQuad2dUV(40, 20, 64, 48, a, b, c, d, 0xFFFFFFFF, 0, 0, 0, 0.0f);
  }
  // Quadrants of the quad at (40, 20), 64 x 48, sampled away from their borders.
  void ExpectQuadrants(const DllHarness::Tga& tga) {
    ASSERT_EQ(tga.Width, kWidth);
    for (int y = 20; y < 68; y += 3)
      for (int x = 40; x < 104; x += 3) {
        if (x == 70 || x == 73 || y == 44 || y == 41) continue;  // near the texel border
        // The quad's middle is at x 40 + 32 = 72 and y 20 + 24 = 44. A sample at (76, 47) gives 2
        // + 1 = 3, the yellow texel.
        const int q = (y >= 44 ? 2 : 0) + (x >= 72 ? 1 : 0);
        ASSERT_EQ(tga.Pixel(x, y), Rgb(kTexels[q])) << x << "," << y;
      }
    // The quad covers x 40 to 103 and y 20 to 67; the four pixels one step outside its edges must
    // still be background, which catches a quad that is shifted or too large.
    EXPECT_EQ(tga.Pixel(39, 30), 0u);
    EXPECT_EQ(tga.Pixel(104, 30), 0u);
    EXPECT_EQ(tga.Pixel(50, 19), 0u);
    EXPECT_EQ(tga.Pixel(50, 68), 0u);
  }
};

}  // namespace

TEST_F(TextureDevice, TwoByTwoTextureFillsItsFourQuadrants) {
  XTexture* t = FourColours();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Width, 2);
  ExpectQuadrants(Frame("tex_quadrants.tga", [&] { DrawTextured(t); }));
}

TEST_F(TextureDevice, TextureComesBackAfterAReset) {
  XTexture* t = FourColours();
  ASSERT_NE(t, nullptr);
  ExpectQuadrants(Frame("tex_before_reset.tga", [&] { DrawTextured(t); }));
  // The height changes so that the resize is a real one and the device has to be reset with a new
  // back buffer size.
  DllHarness::SetClientSize(window, kWidth, kHeight + 16);
  DllHarness::Pump();
  ASSERT_TRUE(renderer->OnResize());
  ASSERT_EQ(renderer->Height(), kHeight + 16);
  DllHarness::Tga after = Frame("tex_after_reset.tga", [&] { DrawTextured(t); }, kWidth, kHeight + 16);
  ASSERT_EQ(after.Width, kWidth);
  // Samples the centre of each quarter; q = 3 gives (40 + 16 + 32, 20 + 12 + 24) = (88, 56).
  for (int q = 0; q < 4; ++q)
    EXPECT_EQ(after.Pixel(40 + 16 + (q & 1) * 32, 20 + 12 + (q >> 1) * 24), Rgb(kTexels[q])) << q;
  // The kept picture must survive the reset as well; the mask drops the top byte that X8R8G8B8
  // leaves open.
  ImageData back;
  ASSERT_TRUE(renderer->ImageDataFromTexture(t, &back, 0));
  EXPECT_EQ(back.GetPixel(1, 1) & 0xFFFFFF, Rgb(kTexels[3]));
}
