// CFormatJPG: the JPEG reader ("JPEG Image"), decoding through libjpeg.
#pragma once

#include "imaging/AbstractImageFileFormat.h"

// Reads baseline and progressive JPEG files into format-5 pictures; writes nothing. Grey
// files give equal blue, green and red bytes; CMYK and YCCK files are converted to RGB.
class CFormatJPG : public AbstractImageFileFormat {
 public:
  CFormatJPG();

  // The name ends in JPG or JPEG (any letter case); the file is not opened.
  bool IsFileOfType(const char* fileName) override;
  Zor::Graphic::ImageData* LoadImage(const char* fileName) override;
  Zor::Graphic::ImageData* LoadImageProbed(FileProbe& probe) override;
  // Grey and colour files asked for format 6 or 7 are decoded straight into it; CMYK
  // files and other formats convert the format-5 picture.
  Zor::Graphic::ImageData* LoadImageAsProbed(FileProbe& probe, uint32_t format) override;
  // Always false: JPEG files are only read.
  bool Save(const char* fileName, const Zor::Graphic::ImageData* image,
            const Zor::Graphic::ImageData* mask) override;

 protected:
  // One frame, one layer, no mask; null for any library error (the library prints it).
  ImageSet* ReadFile(const char* fileName) override;
  bool ReadsProbes() const override { return true; }
  ImageSet* ReadProbed(FileProbe& probe) override;

 private:
  // The picture, of format 5 or (wide 6 or 7, grey and colour files) of format wide; null
  // when the file holds none.
  Zor::Graphic::ImageData* ReadPicture(FileProbe& probe, uint32_t wide = 0);
};
