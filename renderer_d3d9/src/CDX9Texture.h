// CDX9Texture: a texture of the Direct3D 9 renderer with what it needs to come back after
// a device reset (mip file names, or copies of the uploaded level images).
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <string>
#include <vector>

#include "imaging/ImageData.h"
#include "interfaces/XTexture.h"

class CDX9Texture : public XTexture {
 public:
  // mipLevels below 1 count as 1.
  CDX9Texture(int mipLevels, bool renderTarget);
  CDX9Texture(const CDX9Texture&) = delete;
  CDX9Texture& operator=(const CDX9Texture&) = delete;

  // Lets go of the Direct3D texture; the record and its kept images stay. True.
  bool Release() override;
  // A render target has no copy to rebuild from, so it alone reports a missing texture.
  bool NeedsRestore() override;
  ~CDX9Texture() override;

  IDirect3DTexture9* D3DTexture = nullptr;  // null while released
  int MipLevels = 1;
  // File names of levels 1, 2, ... (level 0 is FileName); appended by the asset builder.
  std::vector<std::string> MipFileNames;
  // Entry i copies the image last uploaded into level i; empty for levels never filled.
  std::vector<Zor::Graphic::ImageData> LevelImages;
  uint8_t RenderTarget = 0;
};
