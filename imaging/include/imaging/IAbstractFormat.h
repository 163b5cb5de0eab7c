// IAbstractFormat: the interface of the image file codecs.
#pragma once

#include <string>

// Win32 maps LoadImage to LoadImageA/W; the codec operation of that name must keep it, so
// the header pulls windows.h in first (its guards keep it from redefining the macro later).
#include <windows.h>
#ifdef LoadImage
#undef LoadImage
#endif

namespace Zor::Graphic {
class ImageData;
}
class ImageSet;

// One codec per file format. The operation order is kept for every codec (the renderer
// plug-in only reaches codecs through the manager, but the layout is shared).
class IAbstractFormat {
 public:
  virtual ~IAbstractFormat() = default;
  // By signature (the file is opened and closed again) or by the name's extension; a file
  // that cannot be opened is not of a signature-tested type.
  virtual bool IsFileOfType(const char* fileName) = 0;
  virtual bool CanSaveSet(const ImageSet* set) = 0;
  // By the picture's pixel format.
  virtual bool CanSave(const Zor::Graphic::ImageData* image) = 0;
  // The registration key with the format manager.
  virtual const char* GetDescription() = 0;
  // A file-dialog pattern such as "*.bmp".
  virtual const char* GetFilter() = 0;
  // The first picture of the file, or null; the caller owns it.
  virtual Zor::Graphic::ImageData* LoadImage(const char* fileName) = 0;
  // Every frame and layer of the file, or null; the caller owns the set.
  virtual ImageSet* Load(const char* fileName) = 0;
  virtual bool SaveSet(const char* fileName, const ImageSet* set) = 0;
  // Writes one picture; mask may be null. True only when a file was written.
  virtual bool Save(const char* fileName, const Zor::Graphic::ImageData* image,
                    const Zor::Graphic::ImageData* mask) = 0;
  virtual void SetParameter(const std::string& key, const std::string& value) = 0;
  // "" when the key was never set.
  virtual std::string GetParameter(const std::string& key) = 0;
};
