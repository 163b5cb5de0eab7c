// CFormatJPG: drives libjpeg over a file in memory or a stdio stream and repacks its rows
// as blue, green, red.
#include "FormatJPEG.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include <jpeglib.h>
#include <jerror.h>

#include "foundation/Log.h"
#include "foundation/StringUtil.h"
#include "imaging/AbstractImageFileFormat.h"
#include "imaging/LoadBudget.h"
#include "imaging/ImageData.h"
#include "imaging/ImageSet.h"

using Zor::Graphic::ImageData;

namespace {

// libjpeg reports fatal errors by calling error_exit, which must not return. The jump back
// uses GCC's non-unwinding builtins: the CRT's longjmp on x64 Windows unwinds through the
// library's frames (SEH), which is fragile under Wine; the builtins only restore registers.
struct JpegErrorManager {
  jpeg_error_mgr pub;
  void* jump[5];
};

void JpegErrorExit(j_common_ptr cinfo) {
  (*cinfo->err->output_message)(cinfo);
  JpegErrorManager* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  __builtin_longjmp(err->jump, 1);
}

uint8_t Ink(unsigned value, unsigned black) {
  return static_cast<uint8_t>((value * black + 127) / 255);
}

// A block of 64 coefficients of two bytes, as the library keeps them for a whole
// progressive image.
constexpr int64_t kCoefficientBlockBytes = 128;
// Entropy-coded data cannot stand for more than about one byte of output for each of its
// bits in a bit-per-block stream; a file's size bounds what it can describe by this much.
constexpr uint32_t kJpegExpansion = 2048;
// Rows handed to the library in one call.
constexpr int kRowsPerCall = 16;

// The picture and the coefficients the library will hold must be what a file of this
// size could describe, and fit the load's bound together, before either is allocated.
bool SizesFit(jpeg_decompress_struct& cinfo, uint64_t fileBytes, int pixelBytes) {
  const int64_t pictureBytes = int64_t(cinfo.image_width) * cinfo.image_height * pixelBytes;
  int64_t coefficientBytes = 0;
  if (cinfo.progressive_mode || cinfo.buffered_image) {
    for (int c = 0; c < cinfo.num_components; ++c) {
      const jpeg_component_info& comp = cinfo.comp_info[c];
      coefficientBytes += int64_t(comp.width_in_blocks) * comp.height_in_blocks *
                          kCoefficientBlockBytes;
    }
  }
  if (!AbstractImageFileFormat::SizeFitsFile("CFormatJPG", pictureBytes, fileBytes,
                                             kJpegExpansion) ||
      !AbstractImageFileFormat::SizeFitsFile("CFormatJPG", coefficientBytes, fileBytes,
                                             kJpegExpansion))
    return false;
  const int64_t left = Zor::Graphic::LoadBudget::MaxLoadBytes - Zor::Graphic::LoadBudget::Used();
  if (pictureBytes + coefficientBytes > left) {
    DebugLog("CFormatJPG::Load  %d x %d pixels need %lld bytes, more than one load may use.",
             int(cinfo.image_width), int(cinfo.image_height),
             static_cast<long long>(pictureBytes + coefficientBytes));
    return false;
  }
  // Whole-image arrays beyond what is left fail in the library instead of being made.
  // (0 would mean no limit to the library.)
  cinfo.mem->max_memory_to_use = static_cast<long>(std::max<int64_t>(1, left - pictureBytes));
  return true;
}

// Everything between the set-up of the recovery point and the last library call lives in
// plain C objects or behind raw pointers: the jump skips destructors. The picture is
// created inside and handed out only on success. The file is the stream, or null for the
// fileBytes at bytes. wide 6 or 7 has grey and colour files decoded as that format.
// Files larger than any image file may be never reach the library, streamed or in memory.
__attribute__((noinline)) ImageData* DecodeJpeg(FILE* file, const uint8_t* bytes,
                                                uint64_t fileBytes, uint32_t wide) {
  if (!AbstractImageFileFormat::FileFitsTheLimit("CFormatJPG", fileBytes)) return nullptr;
  jpeg_decompress_struct cinfo;
  JpegErrorManager jerr;
  ImageData* volatile picture = nullptr;

  std::memset(&cinfo, 0, sizeof cinfo);
  cinfo.err = jpeg_std_error(&jerr.pub);
  jerr.pub.error_exit = JpegErrorExit;
  if (__builtin_setjmp(jerr.jump)) {
    jpeg_destroy_decompress(&cinfo);
    delete picture;
    return nullptr;
  }

  jpeg_create_decompress(&cinfo);
  if (file) {
    jpeg_stdio_src(&cinfo, file);
  } else {
    jpeg_mem_src(&cinfo, bytes, static_cast<unsigned long>(fileBytes));
  }
  jpeg_read_header(&cinfo, TRUE);
  // Grey and colour come out as blue, green, red (and 255 when 32 bits are asked for),
  // straight into the picture's rows. Four-channel files (CMYK, and YCCK, which the
  // library turns into CMYK) come out as CMYK and are converted row by row into 24 bits,
  // so a row never holds more than width pixels.
  const bool ink = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  if (ink) wide = 0;
  if (!SizesFit(cinfo, fileBytes, wide ? 4 : 3)) {
    jpeg_destroy_decompress(&cinfo);
    return nullptr;
  }
  const J_COLOR_SPACE layout = wide ? JCS_EXT_BGRA : JCS_EXT_BGR;
  if (ink) {
    cinfo.out_color_space = JCS_CMYK;
  } else if (cinfo.jpeg_color_space == JCS_YCbCr || cinfo.jpeg_color_space == JCS_RGB ||
             cinfo.jpeg_color_space == JCS_GRAYSCALE) {
    cinfo.out_color_space = layout;
  }
  jpeg_start_decompress(&cinfo);

  const int components = cinfo.output_components;
  if (!(components == (wide ? 4 : 3) && cinfo.out_color_space == layout) &&
      !(components == 4 && ink)) {
    DebugLog("JPEG: %d colour components are not supported", components);
    jpeg_destroy_decompress(&cinfo);
    return nullptr;
  }

  picture = new (std::nothrow) ImageData;
  if (!picture || !picture->CreateData(static_cast<uint16_t>(cinfo.output_width),
                                       static_cast<uint16_t>(cinfo.output_height),
                                       wide ? wide : Zor::Graphic::IF_R8G8B8) ||
      picture->Width() != int(cinfo.output_width) ||
      picture->Height() != int(cinfo.output_height)) {
    jpeg_destroy_decompress(&cinfo);
    delete picture;
    return nullptr;
  }
  const uint32_t width = cinfo.output_width;
  JSAMPARRAY inkRow = nullptr;
  if (ink) {
    inkRow = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                        width * 4, 1);
  }
  // Adobe files store CMYK inverted (255 = no ink), which is what the product below wants.
  const bool inverted = cinfo.saw_Adobe_marker;

  bool complete = true;
  while (cinfo.output_scanline < cinfo.output_height) {
    const int y = static_cast<int>(cinfo.output_scanline);
    if (!ink) {
      JSAMPROW rows[kRowsPerCall];
      const int count = std::min(kRowsPerCall, picture->Height() - y);
      for (int i = 0; i < count; ++i) rows[i] = picture->GetLineData(y + i);
      if (jpeg_read_scanlines(&cinfo, rows, JDIMENSION(count)) == 0) {
        complete = false;
        break;
      }
      continue;
    }
    if (jpeg_read_scanlines(&cinfo, inkRow, 1) != 1) {
      complete = false;
      break;
    }
    const uint8_t* s = inkRow[0];
    uint8_t* d = picture->GetLineData(y);
    for (uint32_t x = 0; x < width; ++x, s += 4, d += 3) {
      const unsigned c = inverted ? s[0] : 255u - s[0];
      const unsigned m = inverted ? s[1] : 255u - s[1];
      const unsigned ye = inverted ? s[2] : 255u - s[2];
      const unsigned k = inverted ? s[3] : 255u - s[3];
      d[0] = Ink(ye, k);
      d[1] = Ink(m, k);
      d[2] = Ink(c, k);
    }
  }
  if (complete) {
    jpeg_finish_decompress(&cinfo);
  } else {
    jpeg_abort_decompress(&cinfo);
  }
  jpeg_destroy_decompress(&cinfo);
  return picture;
}

}  // namespace

CFormatJPG::CFormatJPG()
    : AbstractImageFileFormat("JPEG Image", "*.jpg;*.jpeg", FormatSet(Zor::Graphic::IF_R8G8B8)) {}

bool CFormatJPG::IsFileOfType(const char* fileName) {
  if (!fileName || std::strlen(fileName) < 4) return false;
  return NameEndsWith(fileName, "JPG") || NameEndsWith(fileName, "JPEG");
}

ImageSet* CFormatJPG::ReadFile(const char* fileName) {
  if (!fileName) return nullptr;
  FileProbe probe(fileName, true);
  return ReadProbed(probe);
}

ImageSet* CFormatJPG::ReadProbed(FileProbe& probe) {
  ImageData* picture = ReadPicture(probe);
  if (!picture) return nullptr;
  ImageSet* set = new ImageSet;
  set->AddFrame(picture, nullptr);
  return set;
}

// The one picture without the set Load would wrap it in.
ImageData* CFormatJPG::LoadImage(const char* fileName) {
  if (!fileName) return nullptr;
  FileProbe probe(fileName, true);
  return LoadImageProbed(probe);
}

ImageData* CFormatJPG::LoadImageProbed(FileProbe& probe) {
  Zor::Graphic::LoadBudget budget;
  return ReadPicture(probe);
}

ImageData* CFormatJPG::LoadImageAsProbed(FileProbe& probe, uint32_t format) {
  const bool wide = format == Zor::Graphic::IF_X8R8G8B8 || format == Zor::Graphic::IF_A8R8G8B8;
  ImageData* picture = nullptr;
  {
    // The decode is the load; a conversion afterwards, as everywhere else, is not.
    Zor::Graphic::LoadBudget budget;
    picture = ReadPicture(probe, wide ? format : 0);
  }
  if (picture && format != Zor::Graphic::IF_UNKNOWN && !picture->ConvertSelfTo(format)) {
    delete picture;
    return nullptr;
  }
  return picture;
}

// A small file, read whole at the opening, is decoded in memory; a larger one streams.
ImageData* CFormatJPG::ReadPicture(FileProbe& probe, uint32_t wide) {
  if (probe.HoldsWholeFile()) {
    ByteBuffer unused;
    const ByteBuffer* bytes = probe.ReadAll(unused);
    return bytes ? DecodeJpeg(nullptr, bytes->Data, bytes->Size, wide) : nullptr;
  }
  FILE* file = probe.TakeCrtFile();
  // The probe does not share the file with a writer; the run time's own opening does.
  if (!file) file = _wfopen(Utf8ToUtf16(probe.Name()).c_str(), L"rb");
  if (!file) return nullptr;
  ImageData* picture = DecodeJpeg(file, nullptr, SizeOfOpenFile(file), wide);
  std::fclose(file);
  return picture;
}

bool CFormatJPG::Save(const char*, const ImageData*, const ImageData*) { return false; }

namespace {
CFormatJPG g_FormatJPG;
}

// The library's system-dependent memory module, in place of its malloc-based one: every
// block it asks for is the load's memory, and there is no backing store, so whole-image
// arrays beyond the bound set in SizesFit fail instead of being made.
struct backing_store_struct;
extern "C" {
void* jpeg_get_small(j_common_ptr, size_t bytes) {
  return Zor::Graphic::LoadBudget::Allocate(bytes, "CFormatJPG");
}
void jpeg_free_small(j_common_ptr, void* object, size_t) {
  Zor::Graphic::LoadBudget::Release(object);
}
void* jpeg_get_large(j_common_ptr, size_t bytes) {
  return Zor::Graphic::LoadBudget::Allocate(bytes, "CFormatJPG");
}
void jpeg_free_large(j_common_ptr, void* object, size_t) {
  Zor::Graphic::LoadBudget::Release(object);
}
size_t jpeg_mem_available(j_common_ptr cinfo, size_t, size_t maxBytesNeeded,
                          size_t alreadyAllocated) {
  const long limit = cinfo->mem->max_memory_to_use;
  if (!limit) return maxBytesNeeded;
  return size_t(limit) > alreadyAllocated ? size_t(limit) - alreadyAllocated : 0;
}
void jpeg_open_backing_store(j_common_ptr cinfo, backing_store_struct*, long) {
  cinfo->err->msg_code = JERR_NO_BACKING_STORE;
  (*cinfo->err->error_exit)(cinfo);
}
long jpeg_mem_init(j_common_ptr) { return 0; }
void jpeg_mem_term(j_common_ptr) {}
}
