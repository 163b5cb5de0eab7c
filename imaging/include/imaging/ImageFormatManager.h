// ImageFormatManager: the "ImageLoader" service that loads and saves pictures through the codecs.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "foundation/GlobalAllocator.h"
#include "foundation/Service.h"
#include "imaging/IAbstractFormat.h"

class AbstractImageFileFormat;
class ImageSet;
namespace Zor::Graphic {
class ImageData;
}

// The interface the renderer plug-in calls through this slot order: destructor, the seven
// Zor::IService operations, then the four below.
class IImageFormatManager : public Zor::Service::Service {
 public:
  ~IImageFormatManager() override = default;
  // The description of the first codec, in key order, that recognises the file; "Unknown".
  virtual std::string GetFormatName(const char* fileName) = 0;
  // The first picture any recognising codec loads, asked in key order; null when none
  // succeeds. usedFormat, when given, receives that codec. The caller owns the picture.
  virtual Zor::Graphic::ImageData* LoadImage(const char* fileName,
                                             IAbstractFormat** usedFormat = nullptr) = 0;
  // As LoadImage, for the whole set; the caller owns it.
  virtual ImageSet* LoadSet(const char* fileName, IAbstractFormat** usedFormat = nullptr) = 0;
  // The first codec, in key order, that accepts the picture's format and writes it. The
  // name's extension is not consulted: the pixel format alone picks the codec.
  virtual bool SaveImage(const char* fileName, const Zor::Graphic::ImageData* image) = 0;
};

class ImageFormatManager : public IImageFormatManager {
 public:
  // Keys compare byte by byte, so "IGF Image" sorts before "Icon Image".
  using FormatMap =
      std::map<std::string, IAbstractFormat*, std::less<std::string>,
               Zor::GlobalAllocator<std::pair<const std::string, IAbstractFormat*>>>;

  // The one manager, created on first use (codecs register from static constructors).
  static ImageFormatManager* Instance();

  ~ImageFormatManager() override;

  // A second registration under the same description replaces the first. The manager
  // does not own the codecs.
  void RegisterFormat(const char* description, IAbstractFormat* codec);
  // The codec registered under description, or null.
  IAbstractFormat* GetFormat(const char* description) const;
  // Every registered codec in the order they are asked (for file-dialog filters).
  const FormatMap& GetFormats() const { return m_Formats; }

  std::string GetFormatName(const char* fileName) override;
  Zor::Graphic::ImageData* LoadImage(const char* fileName,
                                     IAbstractFormat** usedFormat = nullptr) override;
  ImageSet* LoadSet(const char* fileName, IAbstractFormat** usedFormat = nullptr) override;
  bool SaveImage(const char* fileName, const Zor::Graphic::ImageData* image) override;
  // As LoadImage, the picture in the pixel format asked (AbstractImageFileFormat::
  // LoadImageAs): the codecs that can decode straight into it do.
  Zor::Graphic::ImageData* LoadImageAs(const char* fileName, uint32_t format,
                                       IAbstractFormat** usedFormat = nullptr);

 private:
  ImageFormatManager() = default;
  ImageFormatManager(const ImageFormatManager&) = delete;
  ImageFormatManager& operator=(const ImageFormatManager&) = delete;

  // The codecs in key order, each with its common base or null: the casts are made once
  // after a registration rather than for every codec at every load.
  struct Entry {
    const std::string* description;  // the key, in m_Formats
    IAbstractFormat* codec;
    AbstractImageFileFormat* common;
  };
  const std::vector<Entry>& Order();

  FormatMap m_Formats;
  std::vector<Entry> m_Order;
  bool m_OrderStale = true;
};
