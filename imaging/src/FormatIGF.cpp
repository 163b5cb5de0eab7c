// CFormatIGF: reads IGF types 1, 5, 6 and 7, writes types 1 and 6 and, for sets, type 8.
#include "FormatIGF.h"

#include "foundation/FileStream.h"
#include "imaging/Animation.h"
#include "imaging/Image.h"
#include "imaging/ImageData.h"
#include "imaging/ImageSet.h"

using Zor::Graphic::ImageData;

namespace {

uint32_t FormatOfDepth(int depth) {
  switch (depth) {
    case 8: return Zor::Graphic::IF_INDEXED8;
    case 15: return Zor::Graphic::IF_X1R5G5B5;
    case 16: return Zor::Graphic::IF_R5G6B5;
    case 24: return Zor::Graphic::IF_R8G8B8;
    case 32: return Zor::Graphic::IF_X8R8G8B8;
    default: return Zor::Graphic::IF_UNKNOWN;
  }
}

int DepthOfFormat(uint32_t format) {
  switch (format) {
    case Zor::Graphic::IF_INDEXED8: return 8;
    case Zor::Graphic::IF_X1R5G5B5: return 15;
    case Zor::Graphic::IF_R5G6B5: return 16;
    case Zor::Graphic::IF_R8G8B8: return 24;
    case Zor::Graphic::IF_X8R8G8B8:
    case Zor::Graphic::IF_A8R8G8B8: return 32;
    default: return 0;
  }
}

const ImageData* FramePicture(const ImageSet::Frame* frame) {
  if (!frame || frame->m_Layers.empty() || !frame->m_Layers[0]) return nullptr;
  return frame->m_Layers[0]->m_pImage;
}

}  // namespace

CFormatIGF::CFormatIGF()
    : AbstractImageFileFormat("IGF Image", "*.igf", FormatSet(Zor::Graphic::IF_INDEXED8,
                              Zor::Graphic::IF_X1R5G5B5, Zor::Graphic::IF_R5G6B5,
                              Zor::Graphic::IF_R8G8B8, Zor::Graphic::IF_X8R8G8B8,
                              Zor::Graphic::IF_A8R8G8B8)) {}

bool CFormatIGF::IsFileOfType(const char* fileName) {
  FileProbe probe(fileName);
  return IsProbeOfType(probe);
}

bool CFormatIGF::IsProbeOfType(FileProbe& probe) {
  const uint8_t* head = probe.Head(1);
  return head && (head[0] == 1 || head[0] == 5 || head[0] == 6 || head[0] == 7);
}

bool CFormatIGF::CanSaveSet(const ImageSet* set) { return set != nullptr; }

ImageSet* CFormatIGF::ReadFile(const char* fileName) {
  if (!NameEndsWith(fileName, "IGF")) return nullptr;
  FileProbe probe(fileName, true);
  return ReadProbed(probe);
}

ImageSet* CFormatIGF::ReadProbed(FileProbe& probe) {
  if (!NameEndsWith(probe.Name(), "IGF")) return nullptr;
  return StreamProbed(probe);
}

// The file stands at its first byte and stays open. Files larger than any image file may
// be are refused before their first byte is read, from the disk as in memory.
ImageSet* CFormatIGF::ReadOpen(IIOStream& file) {
  const uint64_t fileBytes = file.GetSize();
  if (!FileFitsTheLimit("CFormatIGF", fileBytes)) return nullptr;
  const uint8_t type = file.ReadU8();
  if (file.IsEOF() || (type != 1 && type != 5 && type != 6 && type != 7)) {
    return nullptr;
  }
  const uint8_t depth = file.ReadU8();
  file.ReadU32();  // picture count, always 1
  const uint16_t width = file.ReadU16();
  const uint16_t height = file.ReadU16();
  file.ReadU32();  // colour key: not taken over
  const uint32_t format = FormatOfDepth(depth);
  // Depths 1, 2 and 4 (the legacy Image writes them) have no pixel format here; an empty
  // picture would pass for a loaded one.
  if (file.IsEOF() || format == Zor::Graphic::IF_UNKNOWN) {
    return nullptr;
  }
  // The rows follow the header raw, so the file's size bounds the picture.
  const int64_t pixelBytes = int64_t(ImageData::LineSizeFor(format, width)) * height;
  if (!SizeFitsFile("CFormatIGF", pixelBytes, fileBytes, RawExpansion)) {
    return nullptr;
  }
  ImageData* picture = new ImageData;
  if (!picture->CreateData(width, height, format)) {
    delete picture;
    return nullptr;
  }
  file.ReadBlock(picture->m_pData, uint32_t(picture->m_BytesPerLine) * picture->Height());

  if (type == 5 || type == 7) {
    const uint32_t extra = file.ReadU32();
    // A file's reads past its end come up short; bytes in memory refuse the seek, and
    // stand at their end instead.
    if (file.Seek(extra, 0, 1) < 0) file.Seek(0, 0, 2);
  }
  if (type == 6 || type == 7) {
    file.ReadU8();  // marker
    picture->m_Palette.LoadAt(file);
  } else {
    picture->m_Palette.Create(256);
  }

  ImageSet* set = new ImageSet;
  set->AddFrame(picture, nullptr);
  return set;
}

bool CFormatIGF::Save(const char* fileName, const ImageData* image, const ImageData*) {
  // The format is checked before the file exists, so a refused picture leaves no file.
  if (!fileName || !image) return false;
  const int depth = DepthOfFormat(image->GetImageFormat());
  if (depth == 0 || !image->m_pData || image->Width() <= 0 || image->Height() <= 0 ||
      image->Width() > 0xFFFF || image->Height() > 0xFFFF) {
    return false;
  }
  Zor::IO::FileStream file;
  if (!file.Open(fileName, 2)) return false;
  const uint8_t type = image->m_Palette.Count() > 0 ? 6 : 1;
  bool ok = file.WriteU8(type) == 1;
  ok = file.WriteU8(uint8_t(depth)) == 1 && ok;
  ok = file.WriteU32(1) == 4 && ok;
  ok = file.WriteU16(uint16_t(image->Width())) == 2 && ok;
  ok = file.WriteU16(uint16_t(image->Height())) == 2 && ok;
  ok = file.WriteU32(0) == 4 && ok;
  // Rows without padding, whatever the picture's pitch: readers take the line size.
  const uint32_t line = uint32_t(image->LineSize());
  for (int y = 0; ok && y < image->Height(); ++y) {
    ok = file.WriteBlock(image->GetLineData(y), line) == line;
  }
  if (ok && type == 6) {
    uint8_t table[1 + 768];
    table[0] = 0;
    for (uint32_t i = 0; i < 256; ++i) {
      table[1 + i * 3] = image->m_Palette.Red(i);
      table[2 + i * 3] = image->m_Palette.Green(i);
      table[3 + i * 3] = image->m_Palette.Blue(i);
    }
    ok = file.WriteBlock(table, sizeof table) == sizeof table;
  }
  file.Close();
  return ok;
}

bool CFormatIGF::SaveSet(const char* fileName, const ImageSet* set) {
  if (!fileName || !set) return false;
  if (set->m_Frames.size() == 1) return Save(fileName, FramePicture(set->m_Frames[0]), nullptr);
  for (const ImageSet::Frame* frame : set->m_Frames) {
    if (!FramePicture(frame)) return false;
  }
  Animation animation;
  for (const ImageSet::Frame* frame : set->m_Frames) {
    animation.AddFrame(new Image(*FramePicture(frame)), float(frame->m_Delay) * 0.001f);
  }
  const bool ok = animation.Save(fileName);
  animation.Clear();
  return ok;
}

namespace {
CFormatIGF g_FormatIGF;
}
