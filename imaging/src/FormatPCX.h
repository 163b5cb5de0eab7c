// CFormatPCX: the codec for ZSoft PCX files (8 bits per pixel, one palette plane or three colour planes).
#pragma once

#include "imaging/AbstractImageFileFormat.h"

class CFormatPCX : public AbstractImageFileFormat {
 public:
  // Registers the codec as "PCX Image" with the format manager.
  CFormatPCX();

  bool IsFileOfType(const char* fileName) override;
  bool IsProbeOfType(FileProbe& probe) override;
  bool Save(const char* fileName, const Zor::Graphic::ImageData* image,
            const Zor::Graphic::ImageData* mask) override;

 protected:
  ImageSet* Decode(const char* fileName, const ByteBuffer& bytes) override;
  bool ReadsProbes() const override { return true; }
  ImageSet* ReadProbed(FileProbe& probe) override { return DecodeProbed(probe); }
};
