// ImageFormatManager: asks the registered codecs in description order.
#include "imaging/ImageFormatManager.h"

#include "imaging/AbstractImageFileFormat.h"
#include "imaging/ImageData.h"
#include "imaging/ImageSet.h"

namespace {

// A codec that hands back a set without a picture has not loaded the file; the search
// must go on rather than give the caller a 0 x 0 picture.
bool SetHasPicture(const ImageSet* set) {
  if (!set || set->m_Frames.empty()) return false;
  for (const ImageSet::Frame* frame : set->m_Frames) {
    if (frame->m_Layers.empty()) return false;
    for (const ImageSet::Layer* layer : frame->m_Layers) {
      if (!AbstractImageFileFormat::HasPixels(layer->m_pImage)) return false;
    }
  }
  return true;
}

// The codec's type test over the probe one search shares: the file is opened once for
// all the codecs that look inside it. Codecs not made on the common base test the name
// their own way.
bool IsOfType(IAbstractFormat* codec, AbstractImageFileFormat* common,
              AbstractImageFileFormat::FileProbe& probe) {
  if (common) return common->IsProbeOfType(probe);
  return codec->IsFileOfType(probe.Name());
}

// The load from the same probe, so the codec reads what the tests opened.
Zor::Graphic::ImageData* LoadImageFrom(IAbstractFormat* codec, AbstractImageFileFormat* common,
                                       AbstractImageFileFormat::FileProbe& probe) {
  if (common) return common->LoadImageProbed(probe);
  return codec->LoadImage(probe.Name());
}
ImageSet* LoadFrom(IAbstractFormat* codec, AbstractImageFileFormat* common,
                   AbstractImageFileFormat::FileProbe& probe) {
  if (common) return common->LoadProbed(probe);
  return codec->Load(probe.Name());
}

}  // namespace

ImageFormatManager* ImageFormatManager::Instance() {
  static ImageFormatManager manager;
  return &manager;
}

ImageFormatManager::~ImageFormatManager() = default;

void ImageFormatManager::RegisterFormat(const char* description, IAbstractFormat* codec) {
  if (!description) return;
  m_Formats[description] = codec;
  m_OrderStale = true;
}

// The searches walk this by index with a copy of each entry: a codec registered during a
// load (none is, but nothing forbids it) rebuilds the list under them without harm.
const std::vector<ImageFormatManager::Entry>& ImageFormatManager::Order() {
  if (m_OrderStale) {
    m_OrderStale = false;
    m_Order.clear();
    for (auto& entry : m_Formats) {
      if (entry.second)
        m_Order.push_back(
            {&entry.first, entry.second, dynamic_cast<AbstractImageFileFormat*>(entry.second)});
    }
  }
  return m_Order;
}

IAbstractFormat* ImageFormatManager::GetFormat(const char* description) const {
  if (!description) return nullptr;
  auto it = m_Formats.find(description);
  return it == m_Formats.end() ? nullptr : it->second;
}

std::string ImageFormatManager::GetFormatName(const char* fileName) {
  AbstractImageFileFormat::FileProbe probe(fileName);
  for (size_t i = 0; i < Order().size(); ++i) {
    const Entry entry = Order()[i];
    if (IsOfType(entry.codec, entry.common, probe)) return *entry.description;
  }
  return "Unknown";
}

Zor::Graphic::ImageData* ImageFormatManager::LoadImage(const char* fileName,
                                                       IAbstractFormat** usedFormat) {
  AbstractImageFileFormat::FileProbe probe(fileName, true);
  for (size_t i = 0; i < Order().size(); ++i) {
    const Entry entry = Order()[i];
    if (!IsOfType(entry.codec, entry.common, probe)) continue;
    Zor::Graphic::ImageData* image = LoadImageFrom(entry.codec, entry.common, probe);
    if (!image) continue;
    if (!AbstractImageFileFormat::HasPixels(image)) {
      delete image;
      continue;
    }
    if (usedFormat) *usedFormat = entry.codec;
    return image;
  }
  return nullptr;
}

Zor::Graphic::ImageData* ImageFormatManager::LoadImageAs(const char* fileName, uint32_t format,
                                                         IAbstractFormat** usedFormat) {
  AbstractImageFileFormat::FileProbe probe(fileName, true);
  for (size_t i = 0; i < Order().size(); ++i) {
    const Entry entry = Order()[i];
    if (!IsOfType(entry.codec, entry.common, probe)) continue;
    Zor::Graphic::ImageData* image = nullptr;
    if (entry.common) {
      image = entry.common->LoadImageAsProbed(probe, format);
    } else {
      image = entry.codec->LoadImage(probe.Name());
      if (image && format != Zor::Graphic::IF_UNKNOWN && !image->ConvertSelfTo(format)) {
        delete image;
        image = nullptr;
      }
    }
    if (!image) continue;
    if (!AbstractImageFileFormat::HasPixels(image)) {
      delete image;
      continue;
    }
    if (usedFormat) *usedFormat = entry.codec;
    return image;
  }
  return nullptr;
}

ImageSet* ImageFormatManager::LoadSet(const char* fileName, IAbstractFormat** usedFormat) {
  AbstractImageFileFormat::FileProbe probe(fileName, true);
  for (size_t i = 0; i < Order().size(); ++i) {
    const Entry entry = Order()[i];
    if (!IsOfType(entry.codec, entry.common, probe)) continue;
    ImageSet* set = LoadFrom(entry.codec, entry.common, probe);
    if (!set) continue;
    if (!SetHasPicture(set)) {
      delete set;
      continue;
    }
    if (usedFormat) *usedFormat = entry.codec;
    return set;
  }
  return nullptr;
}

bool ImageFormatManager::SaveImage(const char* fileName, const Zor::Graphic::ImageData* image) {
  if (!image) return false;
  for (auto& entry : m_Formats) {
    IAbstractFormat* codec = entry.second;
    if (codec && codec->CanSave(image) && codec->Save(fileName, image, nullptr)) return true;
  }
  return false;
}
