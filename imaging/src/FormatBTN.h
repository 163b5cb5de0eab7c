// CFormatBTN: the codec for the engine's bare 8-bit BTN pictures with their built-in palette.
#pragma once

#include "imaging/AbstractImageFileFormat.h"

class CFormatBTN : public AbstractImageFileFormat {
 public:
  // Registers the codec as "BTN Image" with the format manager.
  CFormatBTN();

  bool IsFileOfType(const char* fileName) override;
  bool Save(const char* fileName, const Zor::Graphic::ImageData* image,
            const Zor::Graphic::ImageData* mask) override;

 protected:
  // Only names ending in BTN are read.
  ImageSet* ReadFile(const char* fileName) override;
  bool ReadsProbes() const override { return true; }
  ImageSet* ReadProbed(FileProbe& probe) override;
  ImageSet* Decode(const char* fileName, const ByteBuffer& bytes) override;
};
