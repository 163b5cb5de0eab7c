// XHugeTexture: tiling, uploads, drawing, the quitting event, reloads and the producer link.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <memory>
#include <vector>

#include "foundation/EventProducer.h"
#include "framework/XHugeTexture.h"
#include "imaging/ImageData.h"
#include "imaging/ImageFormatManager.h"
#include "TextureRecorder.h"

// While not negative, the allocations through new (std::nothrow) that the picture buffers
// and tile pages are made with count down, and the one that finds it 0 fails.
int g_FailNothrowIn = -1;

void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  if (g_FailNothrowIn >= 0 && g_FailNothrowIn-- == 0) return nullptr;
  return std::malloc(size ? size : 1);
}

namespace {

using TestRenderer::TextureRecorder;
using Zor::Gamebase::tNorvikEvent;

// A 32-bit picture whose pixel at (x, y) is x + 1000 y, so every copied pixel tells where
// it came from.
Zor::Graphic::ImageData* Picture(int width, int height) {
  auto* picture = new Zor::Graphic::ImageData;
  EXPECT_TRUE(picture->CreateData(width, height, Zor::Graphic::IF_X8R8G8B8));
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(picture->GetLineData(y));
    for (int x = 0; x < width; ++x) row[x] = static_cast<uint32_t>(x + 1000 * y);
  }
  return picture;
}

// Records the listener calls, so that joining and leaving can be checked.
class RecordingProducer : public EventProducer<tNorvikEvent> {
 public:
  void AddListener(IEventListener<tNorvikEvent>* listener) override {
    Added.push_back(listener);
    EventProducer<tNorvikEvent>::AddListener(listener);
  }
  void RemoveListener(IEventListener<tNorvikEvent>* listener) override {
    Removed.push_back(listener);
    EventProducer<tNorvikEvent>::RemoveListener(listener);
  }
  std::vector<IEventListener<tNorvikEvent>*> Added, Removed;
};

TEST(HugeTextureTiles, EightHundredBySixHundred) {
  TextureRecorder renderer;
  XHugeTexture huge;
  huge.SetRenderer(&renderer, nullptr);
  std::unique_ptr<Zor::Graphic::ImageData> picture(Picture(800, 600));
  ASSERT_TRUE(huge.Create(picture.get()));
  EXPECT_EQ(huge.Columns(), 4);
  EXPECT_EQ(huge.Rows(), 3);
  const auto& tiles = huge.Tiles();
  ASSERT_EQ(tiles.size(), 12u);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) {
      const XTextureSection& tile = tiles[static_cast<size_t>(i * 3 + j)];
      EXPECT_EQ(tile.Width, i == 3 ? 32 : 256) << i << "," << j;
      EXPECT_EQ(tile.Height, j == 2 ? 88 : 256) << i << "," << j;
      EXPECT_EQ(tile.X, 0);
      EXPECT_EQ(tile.Y, 0);
      EXPECT_EQ(tile.Flags, 0u);
      EXPECT_EQ(tile.U0, 0.0f);
      EXPECT_EQ(tile.V0, 0.0f);
      EXPECT_FLOAT_EQ(tile.U1, 1.0f) << i;  // 32 of a 32-wide texture, else 256 of 256
      EXPECT_FLOAT_EQ(tile.V1, j == 2 ? 0.6875f : 1.0f) << j;  // 88 of 128
      EXPECT_EQ(tile.Texture->RequestedWidth, tile.Width);
      EXPECT_EQ(tile.Texture->Format, Zor::Graphic::IF_X8R8G8B8);
    }

  // Each tile's upload covers its whole texture: the picture's area, zeros around it.
  ASSERT_EQ(renderer.Uploads.size(), 12u);
  const TestRenderer::tUpload& corner = renderer.Uploads[11];  // column 3, row 2
  EXPECT_EQ(corner.Texture, tiles[11].Texture);
  EXPECT_EQ(corner.Width, 32);
  EXPECT_EQ(corner.Height, 128);
  auto pixel = [&](const TestRenderer::tUpload& upload, int x, int y) {
    uint32_t value;
    std::memcpy(&value, &upload.Pixels[static_cast<size_t>((y * upload.Width + x) * 4)], 4);
    return value;
  };
  EXPECT_EQ(pixel(corner, 0, 0), 768u + 1000u * 512u);
  EXPECT_EQ(pixel(corner, 31, 87), 799u + 1000u * 599u);
  EXPECT_EQ(pixel(corner, 5, 88), 0u);
  EXPECT_EQ(pixel(corner, 31, 127), 0u);
  const TestRenderer::tUpload& second = renderer.Uploads[1];  // column 0, row 1
  EXPECT_EQ(pixel(second, 10, 0), 10u + 1000u * 256u);

  // Drawn column by column at their full size, untinted, with the sections' own flags.
  huge.Draw(&renderer, 0, 0);
  ASSERT_EQ(renderer.Sections.size(), 12u);
  const TestRenderer::tSectionCall& last = renderer.Sections[11];
  EXPECT_EQ(last.X, 768);
  EXPECT_EQ(last.Y, 512);
  EXPECT_EQ(last.Section.Texture, tiles[11].Texture);
  EXPECT_EQ(last.Colour, 0xFFFFFFFFu);
  EXPECT_EQ(last.Width, -1);
  EXPECT_EQ(last.Height, -1);
  EXPECT_EQ(last.Flags, -1);
  EXPECT_EQ(last.Z, 0.0f);
  EXPECT_EQ(renderer.Sections[1].X, 0);
  EXPECT_EQ(renderer.Sections[1].Y, 256);
  EXPECT_EQ(renderer.Sections[3].X, 256);
  renderer.Sections.clear();
  huge.Draw(&renderer, -10, 20);
  EXPECT_EQ(renderer.Sections[4].X, 246);
  EXPECT_EQ(renderer.Sections[4].Y, 276);
}

TEST(HugeTextureTiles, OneTileAndExactSizes) {
  TextureRecorder renderer;
  renderer.PowerOfTwo = false;
  XHugeTexture huge;
  huge.SetRenderer(&renderer, nullptr);
  struct Case {
    int width, height;
    size_t tiles;
  };
  for (const Case& c : {Case{256, 256, 1}, Case{257, 256, 2}, Case{1, 1, 1}, Case{512, 513, 6}}) {
    std::unique_ptr<Zor::Graphic::ImageData> picture(Picture(c.width, c.height));
    ASSERT_TRUE(huge.Create(picture.get())) << c.width;
    EXPECT_EQ(huge.Tiles().size(), c.tiles) << c.width << "x" << c.height;
    EXPECT_FLOAT_EQ(huge.Tiles()[0].U1, 1.0f);
    EXPECT_FLOAT_EQ(huge.Tiles()[0].V1, 1.0f);
  }
}

TEST(HugeTextureTiles, AnotherPictureFreesTheOldTiles) {
  TextureRecorder renderer;
  XHugeTexture huge;
  huge.SetRenderer(&renderer, nullptr);
  std::unique_ptr<Zor::Graphic::ImageData> big(Picture(600, 300)), small(Picture(100, 100));
  ASSERT_TRUE(huge.Create(big.get()));
  ASSERT_EQ(renderer.Live.size(), 6u);
  const std::vector<XTexture*> old = renderer.Live;
  ASSERT_TRUE(huge.Create(small.get()));
  EXPECT_EQ(renderer.Live.size(), 1u);
  EXPECT_EQ(renderer.Destroyed, old);
  renderer.Sections.clear();
  huge.Draw(&renderer, 0, 0);
  ASSERT_EQ(renderer.Sections.size(), 1u);
  EXPECT_EQ(renderer.Sections[0].Section.Texture, renderer.Live[0]);
}

TEST(HugeTextureTiles, UploadAgainCopiesOnlyWhatThePictureHolds) {
  TextureRecorder renderer;
  renderer.PowerOfTwo = false;
  XHugeTexture huge;
  huge.SetRenderer(&renderer, nullptr);
  std::unique_ptr<Zor::Graphic::ImageData> picture(Picture(300, 300));
  ASSERT_TRUE(huge.Create(picture.get()));
  renderer.Uploads.clear();
  // A smaller picture over the same tiles: its area is copied, the rest of every tile is 0,
  // and nothing past the picture is read.
  std::unique_ptr<Zor::Graphic::ImageData> small(Picture(10, 270));
  ASSERT_TRUE(huge.Upload(small.get()));
  ASSERT_EQ(renderer.Uploads.size(), 4u);
  auto pixel = [&](const TestRenderer::tUpload& upload, int x, int y) {
    uint32_t value;
    std::memcpy(&value, &upload.Pixels[static_cast<size_t>((y * upload.Width + x) * 4)], 4);
    return value;
  };
  EXPECT_EQ(pixel(renderer.Uploads[0], 9, 255), 9u + 1000u * 255u);
  EXPECT_EQ(pixel(renderer.Uploads[0], 10, 0), 0u);
  EXPECT_EQ(pixel(renderer.Uploads[1], 3, 13), 3u + 1000u * 269u);  // column 0, row 1
  EXPECT_EQ(pixel(renderer.Uploads[1], 3, 14), 0u);
  EXPECT_EQ(pixel(renderer.Uploads[2], 0, 0), 0u);  // column 1 lies outside the picture
  EXPECT_FALSE(huge.Upload(nullptr));
}

TEST(HugeTextureTiles, FailuresUndoTheTiles) {
  TextureRecorder renderer;
  std::unique_ptr<Zor::Graphic::ImageData> picture(Picture(800, 600));
  XHugeTexture huge;
  // Without a renderer nothing is made.
  EXPECT_FALSE(huge.Create(picture.get()));
  EXPECT_FALSE(huge.Upload(picture.get()));
  EXPECT_FALSE(huge.Load("anything.bmp"));
  huge.Release();

  huge.SetRenderer(&renderer, nullptr);
  renderer.FailAfter = 5;
  EXPECT_FALSE(huge.Create(picture.get()));
  EXPECT_TRUE(huge.Tiles().empty());
  EXPECT_TRUE(renderer.Live.empty());
  EXPECT_EQ(renderer.Destroyed.size(), 5u);
  EXPECT_TRUE(renderer.Uploads.empty());
  renderer.Sections.clear();
  huge.Draw(&renderer, 0, 0);
  EXPECT_TRUE(renderer.Sections.empty());

  renderer.FailAfter = -1;
  Zor::Graphic::ImageData empty;
  EXPECT_FALSE(huge.Create(&empty));
  EXPECT_FALSE(huge.Create(nullptr));
  EXPECT_TRUE(renderer.Live.empty());
}

// Tiles whose pages cannot be made are no picture: Create fails and gives every texture
// back, whether the first page or a later one fails.
TEST(HugeTextureTiles, TilesWhosePagesCannotBeMadeFailTheCreate) {
  std::unique_ptr<Zor::Graphic::ImageData> picture(Picture(800, 600));
  // The first page, or the sixth once five tiles were filled.
  for (int failFrom : {0, 5}) {
    TextureRecorder renderer;
    XHugeTexture huge;
    huge.SetRenderer(&renderer, nullptr);
    g_FailNothrowIn = failFrom;
    const bool created = huge.Create(picture.get());
    g_FailNothrowIn = -1;
    EXPECT_FALSE(created) << failFrom;
    EXPECT_TRUE(huge.Tiles().empty()) << failFrom;
    EXPECT_EQ(huge.Columns(), 0) << failFrom;
    EXPECT_TRUE(renderer.Live.empty()) << failFrom;
    EXPECT_EQ(renderer.Destroyed.size(), 12u) << failFrom;
    EXPECT_EQ(renderer.Uploads.size(), static_cast<size_t>(failFrom)) << failFrom;
  }
}

// A buffer whose memory could not be had keeps no size: nothing may walk its rows.
TEST(HugeTextureTiles, PictureWithoutMemoryHasNoSize) {
  Zor::Graphic::ImageData picture;
  g_FailNothrowIn = 0;
  const bool created = picture.CreateData(640, 480, Zor::Graphic::IF_X8R8G8B8);
  g_FailNothrowIn = -1;
  EXPECT_FALSE(created);
  EXPECT_EQ(picture.m_pData, nullptr);
  EXPECT_EQ(picture.Width(), 0);
  EXPECT_EQ(picture.Height(), 0);
  EXPECT_EQ(picture.m_BytesPerLine, 0);
  EXPECT_EQ(picture.GetLineData(0), nullptr);
  TextureRecorder renderer;
  XHugeTexture huge;
  huge.SetRenderer(&renderer, nullptr);
  EXPECT_FALSE(huge.Create(&picture));
  EXPECT_TRUE(renderer.Live.empty());
}

TEST(HugeTextureLoad, FromAFileThroughTheImageLoader) {
  std::unique_ptr<Zor::Graphic::ImageData> picture(Picture(300, 20));
  ASSERT_TRUE(ImageFormatManager::Instance()->SaveImage("fwassets_huge.bmp", picture.get()));
  TextureRecorder renderer;
  XHugeTexture huge;
  huge.SetRenderer(&renderer, nullptr);
  ASSERT_TRUE(huge.Load("fwassets_huge.bmp"));
  EXPECT_EQ(huge.Tiles().size(), 2u);
  EXPECT_EQ(huge.Tiles()[1].Width, 44);
  EXPECT_EQ(huge.Tiles()[1].Height, 20);
  EXPECT_FALSE(huge.Load("fwassets_no_such_picture.bmp"));
  EXPECT_EQ(huge.Tiles().size(), 2u);  // a failed load keeps what was shown
}

TEST(HugeTextureEvents, QuittingReleasesAndLeavesTheProducer) {
  TextureRecorder renderer;
  RecordingProducer producer;
  std::unique_ptr<Zor::Graphic::ImageData> picture(Picture(800, 600));
  {
    XHugeTexture huge;
    huge.SetRenderer(&renderer, &producer);
    EXPECT_EQ(producer.Added, (std::vector<IEventListener<tNorvikEvent>*>{&huge}));
    ASSERT_TRUE(huge.Create(picture.get()));

    EXPECT_TRUE(huge.ProcessEvent(tNorvikEvent(Zor::Gamebase::NE_DISPLAY_CHANGED)));
    EXPECT_EQ(huge.Tiles().size(), 12u);

    // Delivered by the producer itself: the removal waits for the delivery to end.
    producer.SendEvent(tNorvikEvent(Zor::Gamebase::NE_SHUTDOWN));
    EXPECT_TRUE(huge.Tiles().empty());
    EXPECT_TRUE(renderer.Live.empty());
    EXPECT_EQ(huge.Renderer(), nullptr);
    EXPECT_EQ(producer.Removed, (std::vector<IEventListener<tNorvikEvent>*>{&huge}));

    renderer.Sections.clear();
    huge.Draw(&renderer, 0, 0);
    EXPECT_TRUE(renderer.Sections.empty());
    renderer.Destroyed.clear();
  }
  // Destruction after quitting touches neither the renderer nor the producer.
  EXPECT_TRUE(renderer.Destroyed.empty());
  EXPECT_EQ(producer.Removed.size(), 1u);
  // The producer no longer holds the object: sending again reaches nobody.
  producer.SendEvent(tNorvikEvent(Zor::Gamebase::NE_SHUTDOWN));
}

TEST(HugeTextureEvents, DestructionAndRenderersChange) {
  TextureRecorder renderer;
  RecordingProducer first, second;
  std::unique_ptr<Zor::Graphic::ImageData> picture(Picture(300, 300));
  {
    XHugeTexture huge;
    huge.SetRenderer(&renderer, &first);
    huge.SetRenderer(&renderer, &first);  // the same producer: joined once
    EXPECT_EQ(first.Added.size(), 1u);
    EXPECT_TRUE(first.Removed.empty());
    huge.SetRenderer(&renderer, &second);
    EXPECT_EQ(first.Removed.size(), 1u);
    EXPECT_EQ(second.Added.size(), 1u);
    ASSERT_TRUE(huge.Create(picture.get()));
    EXPECT_EQ(renderer.Live.size(), 4u);
  }
  // With a renderer set, destruction destroys the tiles and leaves the producer.
  EXPECT_TRUE(renderer.Live.empty());
  EXPECT_EQ(renderer.Destroyed.size(), 4u);
  EXPECT_EQ(second.Removed.size(), 1u);
  second.SendEvent(tNorvikEvent(Zor::Gamebase::NE_SHUTDOWN));

  XHugeTexture detached;
  detached.SetRenderer(&renderer, &second);
  detached.SetRenderer(nullptr, nullptr);
  EXPECT_EQ(second.Removed.size(), 2u);
}

TEST(HugeTextureEvents, ARendererChangeDropsTheTilesWithoutTouchingTheOldRenderer) {
  // The application releases the old renderer (and its textures) before it says so.
  RecordingProducer producer;
  std::unique_ptr<Zor::Graphic::ImageData> picture(Picture(300, 300));
  auto old = std::make_unique<TextureRecorder>();
  TextureRecorder next;
  XHugeTexture huge;
  huge.SetRenderer(old.get(), &producer);
  ASSERT_TRUE(huge.Create(picture.get()));
  old->Destroyed.clear();
  EXPECT_FALSE(huge.ProcessEvent(tNorvikEvent(Zor::Gamebase::NE_RENDERER_CHANGED)));
  EXPECT_TRUE(old->Destroyed.empty());
  EXPECT_TRUE(huge.Tiles().empty());
  EXPECT_EQ(huge.Renderer(), nullptr);
  old.reset();
  // Still listening; the next renderer builds the tiles anew.
  EXPECT_TRUE(producer.Removed.empty());
  huge.SetRenderer(&next, &producer);
  ASSERT_TRUE(huge.Create(picture.get()));
  EXPECT_EQ(next.Live.size(), 4u);
}

}  // namespace
