// CFormatBTN: the codec for the engine's bare 8-bit BTN pictures with their built-in palette.
#pragma once

#include "imaging/AbstractImageFileFormat.h"

class CFormatBTN : public AbstractImageFileFormat {
 public:
  // Registers the codec as "BTN Image" with the format manager.
  CFormatBTN();
  ~CFormatBTN() override = default;

  bool IsFileOfType(const char* fileName) override;
  bool CanSave(const Zor::Graphic::ImageData* image) override;
  const char* GetDescription() override;
  const char* GetFilter() override;
  ImageSet* Load(const char* fileName) override;
  bool Save(const char* fileName, const Zor::Graphic::ImageData* image,
            const Zor::Graphic::ImageData* mask) override;
};
