// CFormatTGA: the codec for Truevision TGA files (8 to 32 bits per pixel, raw and RLE).
#pragma once

#include "foundation/FileStream.h"
#include "imaging/AbstractImageFileFormat.h"

class CFormatTGA : public AbstractImageFileFormat {
 public:
  // Registers the codec as "TGA Image" with the format manager.
  CFormatTGA();

  bool IsFileOfType(const char* fileName) override;
  bool IsProbeOfType(FileProbe& probe) override;
  bool Save(const char* fileName, const Zor::Graphic::ImageData* image,
            const Zor::Graphic::ImageData* mask) override;

 protected:
  ImageSet* ReadFile(const char* fileName) override;
  bool ReadsProbes() const override { return true; }
  ImageSet* ReadProbed(FileProbe& probe) override;

 private:
  // Reads from the stream's first byte: the open file, or the file's bytes in memory.
  ImageSet* ReadOpen(IIOStream& file) override;
};
