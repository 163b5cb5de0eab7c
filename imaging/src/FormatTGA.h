// CFormatTGA: the codec for Truevision TGA files (8 to 32 bits per pixel, raw and RLE).
#pragma once

#include "imaging/AbstractImageFileFormat.h"

class CFormatTGA : public AbstractImageFileFormat {
 public:
  // Registers the codec as "TGA Image" with the format manager.
  CFormatTGA();
  ~CFormatTGA() override = default;

  bool IsFileOfType(const char* fileName) override;
  bool CanSave(const Zor::Graphic::ImageData* image) override;
  const char* GetDescription() override;
  const char* GetFilter() override;
  ImageSet* Load(const char* fileName) override;
  bool Save(const char* fileName, const Zor::Graphic::ImageData* image,
            const Zor::Graphic::ImageData* mask) override;
};
