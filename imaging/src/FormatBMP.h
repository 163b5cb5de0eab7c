// CFormatBMP: the codec for Windows bitmap files (1 to 32 bits per pixel, RLE4 and RLE8).
#pragma once

#include "imaging/AbstractImageFileFormat.h"

class CFormatBMP : public AbstractImageFileFormat {
 public:
  // Registers the codec as "BMP Image" with the format manager.
  CFormatBMP();

  bool IsFileOfType(const char* fileName) override;
  bool IsProbeOfType(FileProbe& probe) override;
  bool Save(const char* fileName, const Zor::Graphic::ImageData* image,
            const Zor::Graphic::ImageData* mask) override;

 protected:
  ImageSet* Decode(const char* fileName, const ByteBuffer& bytes) override;
  bool ReadsProbes() const override { return true; }
  ImageSet* ReadProbed(FileProbe& probe) override { return DecodeProbed(probe); }
};
