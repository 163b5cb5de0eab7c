// CFormatDDS: the codec for uncompressed 32-bit DirectDraw Surface files (read only).
#pragma once

#include "imaging/AbstractImageFileFormat.h"

class CFormatDDS : public AbstractImageFileFormat {
 public:
  // Registers the codec as "DDS Image" with the format manager.
  CFormatDDS();

  bool IsFileOfType(const char* fileName) override;
  bool IsProbeOfType(FileProbe& probe) override;
  bool Save(const char* fileName, const Zor::Graphic::ImageData* image,
            const Zor::Graphic::ImageData* mask) override;

 protected:
  ImageSet* Decode(const char* fileName, const ByteBuffer& bytes) override;
  bool ReadsProbes() const override { return true; }
  ImageSet* ReadProbed(FileProbe& probe) override { return DecodeProbed(probe); }
};
