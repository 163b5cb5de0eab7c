// CFormatIcon: the Windows icon codec ("Icon Image"): first picture and its AND mask.
#pragma once

#include "imaging/AbstractImageFileFormat.h"

// Reads the first picture of an icon file (4, 8 or 24 bits per pixel) with its AND mask as
// a second picture (format 1, 255 where opaque, 0 where the AND bit is set), and writes an
// 8-bit picture with a mask as a one-picture icon.
class CFormatIcon : public AbstractImageFileFormat {
 public:
  // Registers the codec as "Icon Image" with the format manager.
  CFormatIcon();

  // The name ends in ICO, the file opens and its type field is 1.
  bool IsFileOfType(const char* fileName) override;
  bool IsProbeOfType(FileProbe& probe) override;
  // mask may be null: then the picture's colour key, when it has one, marks the
  // transparent pixels.
  bool Save(const char* fileName, const Zor::Graphic::ImageData* image,
            const Zor::Graphic::ImageData* mask) override;

 protected:
  // One frame with the layer {picture, mask}; null for unsupported depths (logged) and
  // damaged files.
  ImageSet* Decode(const char* fileName, const ByteBuffer& bytes) override;
  bool ReadsProbes() const override { return true; }
  ImageSet* ReadProbed(FileProbe& probe) override { return DecodeProbed(probe); }
};
