// CFormatPCX: the codec for ZSoft PCX files (8 bits per pixel, one palette plane or three colour planes).
#pragma once

#include "imaging/AbstractImageFileFormat.h"

class CFormatPCX : public AbstractImageFileFormat {
 public:
  // Registers the codec as "PCX Image" with the format manager.
  CFormatPCX();
  ~CFormatPCX() override = default;

  bool IsFileOfType(const char* fileName) override;
  bool CanSave(const Zor::Graphic::ImageData* image) override;
  const char* GetDescription() override;
  const char* GetFilter() override;
  ImageSet* Load(const char* fileName) override;
  bool Save(const char* fileName, const Zor::Graphic::ImageData* image,
            const Zor::Graphic::ImageData* mask) override;
};
