// ImageSet: the load result of a codec, frames of layers, each a picture and an optional mask.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/GlobalAllocator.h"

namespace Zor::Graphic {
class ImageData;
}

// The set owns its frames, the frames their layers and the layers both pictures; the
// arrays take their memory from the process heap so either module may free a set.
class ImageSet {
 public:
  class Layer {
   public:
    Zor::Graphic::ImageData* m_pImage = nullptr;  // the picture
    Zor::Graphic::ImageData* m_pMask = nullptr;   // an icon's AND mask, a PNG's alpha; or null

    Layer() = default;
    Layer(Zor::Graphic::ImageData* image, Zor::Graphic::ImageData* mask)
        : m_pImage(image), m_pMask(mask) {}
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;
    // Deletes both pictures through their virtual destructors.
    ~Layer();
  };

  class Frame {
   public:
    std::vector<Layer*, Zor::GlobalAllocator<Layer*>> m_Layers;  // layer 0 first
    uint32_t m_Delay = 0;  // milliseconds (GIF); 0 otherwise
    int32_t m_Left = 0;    // position in the animation's area (GIF); 0 otherwise
    int32_t m_Top = 0;
    uint32_t m_Reserved0 = 0;
    uint32_t m_Reserved1 = 0;

    Frame() = default;
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
    ~Frame();
  };

  std::vector<Frame*, Zor::GlobalAllocator<Frame*>> m_Frames;  // in file order

  ImageSet() = default;
  ImageSet(const ImageSet&) = delete;
  ImageSet& operator=(const ImageSet&) = delete;
  ~ImageSet();

  // Appends a frame with all fields zero and the one layer {image, mask}; the set takes
  // both pictures.
  Frame* AddFrame(Zor::Graphic::ImageData* image, Zor::Graphic::ImageData* mask);

  size_t FrameCount() const { return m_Frames.size(); }
};
