// TextureRecorder: a renderer double for framework tests whose textures are plain records;
// the uploads and section draws the huge texture makes are recorded.
#pragma once

#include <vector>

#include "testsupport/NullRenderer.h"

namespace TestRenderer {

struct tSectionCall {
  int X, Y;
  XTextureSection Section;
  uint32_t Colour;
  int Width, Height, Flags;
  float Z;
};

struct tUpload {
  XTexture* Texture;
  int Width, Height;
  uint32_t Format;
  std::vector<uint8_t> Pixels;  // the context's rows, tightly packed
};

// Textures grow to powers of two when PowerOfTwo is set, as a real device may ask.
class TextureRecorder : public TestSupport::NullRenderer {
 public:
  ~TextureRecorder() override {
    for (XTexture* texture : Live) delete texture;
  }

  bool PowerOfTwo = true;
  int FailAfter = -1;  // CreateTexture fails once this many textures were made
  int Created = 0;
  std::vector<XTexture*> Live;       // made and not destroyed
  std::vector<XTexture*> Destroyed;  // in destruction order (records deleted)
  std::vector<tSectionCall> Sections;
  std::vector<tUpload> Uploads;

  static int Grow(int size) {
    int result = 1;
    while (result < size) result <<= 1;
    return result;
  }

  XTexture* CreateTexture(int width, int height, Zor::Graphic::ImageFormat format, int mipLevels,
                          bool renderTarget) override {
    if (FailAfter >= 0 && Created >= FailAfter) return nullptr;
    ++Created;
    auto* texture = new XTexture;
    texture->Format = format;
    texture->RequestedWidth = width;
    texture->RequestedHeight = height;
    texture->Width = PowerOfTwo ? Grow(width) : width;
    texture->Height = PowerOfTwo ? Grow(height) : height;
    Live.push_back(texture);
    return texture;
  }

  void DestroyTexture(XTexture* texture) override {
    for (size_t i = 0; i < Live.size(); ++i)
      if (Live[i] == texture) {
        Live.erase(Live.begin() + static_cast<std::ptrdiff_t>(i));
        Destroyed.push_back(texture);
        delete texture;
        return;
      }
  }

  bool CopyDataToTexture(XTexture* texture, Zor::Graphic::ImageData* image, uint32_t colorKey,
                         int level) override {
    tUpload upload{texture, image->Width(), image->Height(), image->GetImageFormat(), {}};
    for (int y = 0; y < image->Height(); ++y) {
      const uint8_t* row = image->GetLineData(y);
      upload.Pixels.insert(upload.Pixels.end(), row, row + image->LineSize());
    }
    Uploads.push_back(upload);
    return true;
  }

  void RenderSection2d(int x, int y, const XTextureSection* section, uint32_t colour, int width,
                       int height, int flags, float z) override {
    Sections.push_back({x, y, *section, colour, width, height, flags, z});
  }
};

}  // namespace TestRenderer
