// The texture record both modules see: the executable reads its sizes (section UVs) but
// only the renderer creates, fills and destroys textures.
#pragma once

#include <cstdint>
#include <string>

#include "imaging/ImageData.h"

class XTexture {
 public:
  // Frees the device data and keeps the record (for a later restore); true on success.
  virtual bool Release() { return true; }
  // True when the device data is gone and must be rebuilt before use.
  virtual bool NeedsRestore() { return false; }
  virtual ~XTexture() = default;

  Zor::Graphic::ImageFormat Format{};  // after any format fall-back
  std::string FileName;                // empty unless loaded from a file
  int RequestedWidth = 0;
  int RequestedHeight = 0;
  int Width = 0;  // level 0, a power of two
  int Height = 0;
  uint32_t ColorKey = 0;
  uint32_t DeviceFormat = 0;  // D3DFORMAT of level 0
};
