// Screenshots: the TGA encoding per back-buffer format and the capture path through a
// system-memory surface, with every surface released on every path.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DllHarness.h"
#include "TestRenderer.h"
#include "testsupport/LogCapture.h"

// ---------------------------------------------------------------------------------------
// Screenshots

namespace {

// Writes each pixel low byte first, as 16-bit surfaces store them: 0xF800 becomes 00 F8.
std::vector<uint8_t> Pixels16(std::initializer_list<uint16_t> values) {
  std::vector<uint8_t> out;
  for (uint16_t v : values) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
  }
  return out;
}

}  // namespace

TEST(Screenshot, HeaderOfSixHundredFortyByFourHundredEighty) {
  std::vector<uint8_t> bits(640 * 4 * 480, 0x7F);
  std::vector<uint8_t> out;
  ASSERT_TRUE(
      CDX9RenderClass::EncodeScreenshot(bits.data(), 640 * 4, 640, 480, D3DFMT_X8R8G8B8, out));
  // The sizes are stored low byte first: 640 is 0x0280, so 80 02, and 480 is 0x01E0, so E0 01. The
  // final 0x18 is 24 bits per pixel, whatever the format of the back buffer.
  const std::vector<uint8_t> header = {0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                       0x00, 0xE0, 0x01, 0x80, 0x02, 0xE0, 0x01, 0x18, 0x00};
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 18), header);
  // 18 header bytes plus 640 * 480 * 3 = 921600 pixel bytes.
  EXPECT_EQ(out.size(), 921618u);
}

TEST(Screenshot, PixelConversionPerFormat) {
  // The expected bytes are listed as blue, green, red, the order in which the TGA stores them.
  struct Row {
    D3DFORMAT Format;
    std::vector<uint8_t> Pixel;
    uint8_t B, G, R;
  };
  const Row rows[] = {
      {D3DFMT_X8R8G8B8, {0x11, 0x22, 0x33, 0x44}, 0x11, 0x22, 0x33},
      {D3DFMT_A8R8G8B8, {0x01, 0x80, 0xFE, 0x00}, 0x01, 0x80, 0xFE},
      {D3DFMT_R5G6B5, Pixels16({0xFFFF}), 255, 255, 255},
      {D3DFMT_R5G6B5, Pixels16({0xF800}), 0, 0, 255},
      {D3DFMT_R5G6B5, Pixels16({0x07E0}), 0, 255, 0},
      {D3DFMT_R5G6B5, Pixels16({0x0821}), 8, 4, 8},  // 1 of 31 -> 8, 1 of 63 -> 4
      {D3DFMT_X1R5G5B5, Pixels16({0x7C00}), 0, 0, 255},
      {D3DFMT_X1R5G5B5, Pixels16({0x83E0}), 0, 255, 0},
      {D3DFMT_A1R5G5B5, Pixels16({0x801F}), 255, 0, 0},
      {D3DFMT_A1R5G5B5, Pixels16({0x4210}), 131, 131, 131},  // 16 of 31 -> 131
      {D3DFMT_A2R10G10B10, {0xFF, 0x03, 0x00, 0xC0}, 0xFF, 0x00, 0x00},
      {D3DFMT_A2R10G10B10, {0x00, 0x00, 0xF0, 0x3F}, 0x00, 0x00, 0xFF},
  };
  // Alpha bits must not leak into the colours, so some 16-bit pixels have bit 15 set. The ten-bit
  // pixel FF 03 00 C0 reads as 0xC00003FF: the top two bits are dropped, and blue 1023 narrows to
  // 255.
  for (const Row& row : rows) {
    std::vector<uint8_t> out;
    ASSERT_TRUE(CDX9RenderClass::EncodeScreenshot(row.Pixel.data(), int(row.Pixel.size()), 1, 1,
                                                  row.Format, out))
        << row.Format;
    // One pixel: 18 header bytes and 3 colour bytes, so the pixel starts at index 18.
    ASSERT_EQ(out.size(), 21u);
    EXPECT_EQ(out[18], row.B) << row.Format;
    EXPECT_EQ(out[19], row.G) << row.Format;
    EXPECT_EQ(out[20], row.R) << row.Format;
  }
}

TEST(Screenshot, RowsRunBottomUpAndPitchPaddingIsSkipped) {
  // Two rows of two R5G6B5 pixels, each row padded to 8 bytes.
  std::vector<uint8_t> bits =
      Pixels16({0xFFFF, 0xF800, 0xDEAD, 0xBEEF, 0x07E0, 0x001F, 0xDEAD, 0xBEEF});
  std::vector<uint8_t> out;
  // The pitch is 8 although two pixels fill only 4 bytes. The 0xDEAD and 0xBEEF words are padding,
  // and reading them would disturb the expected bytes.
  ASSERT_TRUE(CDX9RenderClass::EncodeScreenshot(bits.data(), 8, 2, 2, D3DFMT_R5G6B5, out));
  std::vector<uint8_t> expected = DllHarness::ScreenshotHeader(2, 2);
  // The lower source row comes first, green then blue, followed by white and red. The output rows
  // have no padding: 4 pixels make 12 bytes.
  for (uint8_t b : {0, 255, 0, 255, 0, 0, 255, 255, 255, 0, 0, 255}) expected.push_back(b);
  EXPECT_EQ(out, expected);
}

// Every bad input must return false without reading pixels past what the pitch allows.
TEST(Screenshot, UnsupportedFormatOrShortPitchGivesNoPixels) {
  std::vector<uint8_t> bits(64, 0);
  std::vector<uint8_t> out;
  EXPECT_FALSE(CDX9RenderClass::EncodeScreenshot(bits.data(), 16, 2, 2, D3DFMT_A2B10G10R10, out));
  // The header is already written when the format is refused, so callers must go by the return
  // value and not by whether the output is empty.
  EXPECT_EQ(out.size(), 18u);
  // Two pixels of 4 bytes need a pitch of at least 8.
  EXPECT_FALSE(CDX9RenderClass::EncodeScreenshot(bits.data(), 7, 2, 2, D3DFMT_X8R8G8B8, out));
  EXPECT_FALSE(CDX9RenderClass::EncodeScreenshot(nullptr, 8, 2, 2, D3DFMT_X8R8G8B8, out));
  EXPECT_FALSE(CDX9RenderClass::EncodeScreenshot(bits.data(), 8, 0, 2, D3DFMT_X8R8G8B8, out));
  // A width of 70000 does not fit the 16-bit size field of a TGA header; a pitch of 8 would be too
  // short for it as well.
  EXPECT_FALSE(CDX9RenderClass::EncodeScreenshot(bits.data(), 8, 70000, 1, D3DFMT_X8R8G8B8, out));
}

// Wires a 2 by 2 back buffer and a system-memory copy into a recording device. The copy already
// holds the pixels, so the tests check the order of capture and release rather than a real
// transfer.
class ScreenshotPath : public ::testing::Test {
 protected:
  void SetUp() override {
    backBuffer.Desc.Format = D3DFMT_R5G6B5;
    backBuffer.Desc.Width = 2;
    backBuffer.Desc.Height = 2;
    backBuffer.Desc.Pool = D3DPOOL_DEFAULT;
    copy.Bits = Pixels16({0xFFFF, 0xF800, 0x07E0, 0x001F});
    // Two pixels of 2 bytes, without padding.
    copy.Pitch = 4;
    device.BackBuffer = &backBuffer;
    device.Offscreen = &copy;
    renderer.Attach(&device, 2, 2);
    // Removes leftovers of an earlier run, since the tests judge by whether these files exist.
    for (const char* f : {"unit_shot_a.tga", "unit_shot_b.tga"}) DeleteFileA(f);
  }
  void TearDown() override {
    for (const char* f : {"unit_shot_a.tga", "unit_shot_b.tga"}) DeleteFileA(f);
  }
  // The surfaces are declared before the device and the renderer that point to them, so they are
  // destroyed after both.
  FakeSurface backBuffer;
  FakeSurface copy;
  RecordingDevice device;
  TestRenderer renderer;
};

TEST_F(ScreenshotPath, PresentWritesTheBackBufferThroughSystemMemory) {
  EXPECT_TRUE(renderer.SaveScreenshot("unit_shot_a.tga"));
  // SaveScreenshot only notes the name; the capture happens in the next Present.
  renderer.Present(nullptr, nullptr);
  std::vector<uint8_t> expected = DllHarness::ScreenshotHeader(2, 2);
  for (uint8_t b : {0, 255, 0, 255, 0, 0, 255, 255, 255, 0, 0, 255}) expected.push_back(b);
  EXPECT_EQ(ReadFile("unit_shot_a.tga"), expected);
  EXPECT_EQ(device.OffscreenPool, D3DPOOL_SYSTEMMEM);
  EXPECT_EQ(device.Calls, (Strings{"GETRENDERTARGETDATA"}));
  EXPECT_EQ(backBuffer.Refs, 1u);  // our reference only: nothing held
  // The renderer owns the offscreen copy it asked for, so its last reference must be gone.
  EXPECT_EQ(copy.Refs, 0u);
  EXPECT_EQ(copy.Locks, 1);
  EXPECT_EQ(copy.Unlocks, 1);
}

TEST_F(ScreenshotPath, OnlyTheLastNameIsWrittenAndOnlyOnce) {
  renderer.SaveScreenshot("unit_shot_a.tga");
  renderer.SaveScreenshot("unit_shot_b.tga");
  // A null name is refused and must not cancel the pending one.
  EXPECT_FALSE(renderer.SaveScreenshot(nullptr));
  renderer.Present(nullptr, nullptr);
  EXPECT_FALSE(FileExists("unit_shot_a.tga"));
  EXPECT_TRUE(FileExists("unit_shot_b.tga"));
  // With the calls and the file cleared, a second Present shows that the name was used up by the
  // first.
  device.Forget();
  DeleteFileA("unit_shot_b.tga");
  renderer.Present(nullptr, nullptr);
  EXPECT_FALSE(FileExists("unit_shot_b.tga"));
  EXPECT_TRUE(device.Calls.empty());
}

TEST_F(ScreenshotPath, EveryFailureReleasesEverySurfaceAndWritesNothing) {
  enum Fault { NoBackBuffer, NoCopy, ReadBackFails, LockFails, UnsupportedFormat };
  for (Fault fault : {NoBackBuffer, NoCopy, ReadBackFails, LockFails, UnsupportedFormat}) {
    // Each fault works on its own copies of the surfaces, so the reference and lock counts start
    // afresh.
    FakeSurface bb = backBuffer;
    FakeSurface cp = copy;
    RecordingDevice d;
    d.BackBuffer = fault == NoBackBuffer ? nullptr : &bb;
    d.Offscreen = fault == NoCopy ? nullptr : &cp;
    if (fault == ReadBackFails) d.RenderTargetDataResult = D3DERR_INVALIDCALL;
    if (fault == LockFails) cp.LockResult = D3DERR_INVALIDCALL;
    if (fault == UnsupportedFormat) bb.Desc.Format = D3DFMT_A2B10G10R10;
    TestRenderer r;
    r.Attach(&d, 2, 2);
    r.SaveScreenshot("unit_shot_a.tga");
    r.Present(nullptr, nullptr);
    EXPECT_FALSE(FileExists("unit_shot_a.tga")) << fault;
    EXPECT_EQ(bb.Refs, 1u) << fault;
    // With these two faults the renderer never receives the copy, so there is no reference for it
    // to release.
    if (fault != NoCopy && fault != NoBackBuffer) {
      EXPECT_EQ(cp.Refs, 0u) << fault;
    }
    EXPECT_EQ(cp.Locks, cp.Unlocks) << fault;
    // The name is dropped: the next present writes nothing either.
    d.BackBuffer = &bb;
    // Clears the device, read-back and lock faults, so a name still pending after one of them
    // would now produce a file.
    d.Offscreen = &cp;
    d.RenderTargetDataResult = D3D_OK;
    cp.LockResult = D3D_OK;
    r.Present(nullptr, nullptr);
    EXPECT_FALSE(FileExists("unit_shot_a.tga")) << fault;
  }
}

// A screenshot that cannot be created (no such folder, or a folder where the file should
// be) is logged with its name, and leaves nothing behind.
TEST_F(ScreenshotPath, AFileThatCannotBeCreatedIsLoggedByName) {
  struct Case {
    const char* File;
    const char* Folder;  // made first, when set
  } cases[] = {
      {"unit_no_folder\\unit_shot_a.tga", nullptr},
      {"unit_shot_folder.tga", "unit_shot_folder.tga"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    // A folder with the very name of the screenshot makes creating the file fail.
    if (c.Folder) CreateDirectoryA(c.Folder, nullptr);
    TestSupport::LogCapture log;
    // Returns true even for a path that cannot be written, because nothing is opened until
    // Present.
    EXPECT_TRUE(renderer.SaveScreenshot(c.File));
    renderer.Present(nullptr, nullptr);
    EXPECT_TRUE(log.Contains("WriteScreenshot: cannot create")) << "nothing said";
    EXPECT_TRUE(log.Contains(c.File)) << "the file is not named";
    if (c.Folder) {
      // The cleanup after a failure must not touch what was there before, so the folder has to
      // survive.
      const DWORD attributes = GetFileAttributesA(c.Folder);
      EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES &&
                  (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
      // TearDown deletes only the two unit_shot files, so the folder is removed here.
      RemoveDirectoryA(c.Folder);
    } else {
      EXPECT_FALSE(FileExists(c.File));
    }
  }
  // A file that can be written says nothing of the kind.
  TestSupport::LogCapture log;
  // The same renderer has just failed twice; a later screenshot must still work.
  renderer.SaveScreenshot("unit_shot_a.tga");
  renderer.Present(nullptr, nullptr);
  EXPECT_TRUE(FileExists("unit_shot_a.tga"));
  EXPECT_FALSE(log.Contains("WriteScreenshot:"));
}
