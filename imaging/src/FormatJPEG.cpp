// CFormatJPG: drives libjpeg over a stdio file and repacks its rows as blue, green, red.
#include "imaging/FormatJPEG.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include <jpeglib.h>

#include "foundation/Log.h"
#include "foundation/StringUtil.h"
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

// Everything between the set-up of the recovery point and the last library call lives in
// plain C objects or behind raw pointers: the jump skips destructors. The picture is
// created inside and handed out only on success.
__attribute__((noinline)) ImageData* DecodeJpeg(FILE* file) {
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
  // Without backing store the library would otherwise try to hold a progressive file's
  // whole coefficient image however large the header says it is.
  cinfo.mem->max_memory_to_use = static_cast<long>(ImageData::MaxBufferBytes);
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);

  // Four-channel files (CMYK, and YCCK, which the library turns into CMYK) come out as
  // CMYK and are converted below, so a row never holds more than width pixels.
  const bool ink = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  if (ink) {
    cinfo.out_color_space = JCS_CMYK;
  } else if (cinfo.jpeg_color_space == JCS_YCbCr || cinfo.jpeg_color_space == JCS_RGB) {
    cinfo.out_color_space = JCS_RGB;
  }
  jpeg_start_decompress(&cinfo);

  const int components = cinfo.output_components;
  if (!(components == 1 && cinfo.out_color_space == JCS_GRAYSCALE) &&
      !(components == 3 && cinfo.out_color_space == JCS_RGB) &&
      !(components == 4 && ink)) {
    DebugLog("JPEG: %d colour components are not supported", components);
    jpeg_destroy_decompress(&cinfo);
    return nullptr;
  }

  const uint32_t width = cinfo.output_width;
  JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo),
                                              JPOOL_IMAGE, width * components, 1);
  picture = new (std::nothrow) ImageData;
  if (!picture || !picture->CreateData(static_cast<uint16_t>(cinfo.output_width),
                                       static_cast<uint16_t>(cinfo.output_height),
                                       Zor::Graphic::IF_R8G8B8)) {
    jpeg_destroy_decompress(&cinfo);
    delete picture;
    return nullptr;
  }
  const uint32_t pixels = static_cast<uint32_t>(picture->Width()) < width
                              ? static_cast<uint32_t>(picture->Width())
                              : width;
  // Adobe files store CMYK inverted (255 = no ink), which is what the product below wants.
  const bool inverted = cinfo.saw_Adobe_marker;

  bool complete = true;
  while (cinfo.output_scanline < cinfo.output_height) {
    const int y = static_cast<int>(cinfo.output_scanline);
    if (jpeg_read_scanlines(&cinfo, row, 1) != 1) {
      complete = false;
      break;
    }
    if (y >= picture->Height()) continue;
    const uint8_t* s = row[0];
    uint8_t* d = picture->GetLineData(y);
    if (components == 1) {
      for (uint32_t x = 0; x < pixels; ++x, ++s, d += 3) d[0] = d[1] = d[2] = *s;
    } else if (components == 3) {
      for (uint32_t x = 0; x < pixels; ++x, s += 3, d += 3) {
        d[0] = s[2];
        d[1] = s[1];
        d[2] = s[0];
      }
    } else {
      for (uint32_t x = 0; x < pixels; ++x, s += 4, d += 3) {
        const unsigned c = inverted ? s[0] : 255u - s[0];
        const unsigned m = inverted ? s[1] : 255u - s[1];
        const unsigned ye = inverted ? s[2] : 255u - s[2];
        const unsigned k = inverted ? s[3] : 255u - s[3];
        d[0] = Ink(ye, k);
        d[1] = Ink(m, k);
        d[2] = Ink(c, k);
      }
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

CFormatJPG::CFormatJPG() { RegisterSelf(); }

bool CFormatJPG::IsFileOfType(const char* fileName) {
  if (!fileName || std::strlen(fileName) < 4) return false;
  return NameEndsWith(fileName, "JPG") || NameEndsWith(fileName, "JPEG");
}

bool CFormatJPG::CanSave(const ImageData* image) {
  return image && image->GetImageFormat() == Zor::Graphic::IF_R8G8B8;
}

const char* CFormatJPG::GetDescription() { return "JPEG Image"; }

const char* CFormatJPG::GetFilter() { return "*.jpg;*.jpeg"; }

ImageSet* CFormatJPG::Load(const char* fileName) {
  if (!fileName) return nullptr;
  FILE* file = _wfopen(Utf8ToUtf16(fileName).c_str(), L"rb");
  if (!file) return nullptr;
  ImageData* picture = DecodeJpeg(file);
  std::fclose(file);
  if (!picture) return nullptr;
  ImageSet* set = new ImageSet;
  set->AddFrame(picture, nullptr);
  return set;
}

bool CFormatJPG::Save(const char*, const ImageData*, const ImageData*) { return false; }

namespace {
CFormatJPG g_FormatJPG;
}
