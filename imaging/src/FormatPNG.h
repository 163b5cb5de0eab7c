// CFormatPNG: the PNG reader ("PNG Image"), decoding through libpng.
#pragma once

#include "imaging/AbstractImageFileFormat.h"

// Reads every PNG colour type: grey and palette files of 1 to 8 bits keep their indices
// (formats 12, 13, 11, 1), RGB gives format 5, RGBA and files with a transparency chunk
// format 7, grey with alpha format 1; the alpha channel also comes as the layer's mask.
// 16-bit samples are cut to their high byte. Writes nothing.
class CFormatPNG : public AbstractImageFileFormat {
 public:
  CFormatPNG();

  // The name ends in PNG (any letter case); the file is not opened.
  bool IsFileOfType(const char* fileName) override;
  // The same picture as Load's, without building the mask the caller would drop.
  Zor::Graphic::ImageData* LoadImage(const char* fileName) override;
  // The picture of a file held in memory (bytes at data, none read past them), and its
  // mask when mask is given; null when they hold none.
  static Zor::Graphic::ImageData* ReadMemory(const uint8_t* data, uint64_t bytes,
                                             Zor::Graphic::ImageData** mask);
  // Always false: PNG files are only read.
  bool Save(const char* fileName, const Zor::Graphic::ImageData* image,
            const Zor::Graphic::ImageData* mask) override;

 protected:
  // One frame, one layer; null for a bad signature or any library error (the library
  // prints it). The file is closed on every path.
  ImageSet* ReadFile(const char* fileName) override;

  bool ReadsProbes() const override { return true; }
  ImageSet* ReadProbed(FileProbe& probe) override;

 public:
  Zor::Graphic::ImageData* LoadImageProbed(FileProbe& probe) override;
  // RGB files asked for format 6 or 7 are decoded straight into it; the others convert.
  Zor::Graphic::ImageData* LoadImageAsProbed(FileProbe& probe, uint32_t format) override;

 private:
  // The picture, and its mask when mask is given; null when the file holds none. format
  // 6 or 7 has RGB rows written as that format (blue, green, red, 255).
  Zor::Graphic::ImageData* ReadPicture(FileProbe& probe, Zor::Graphic::ImageData** mask,
                                       uint32_t format = 0);
};
