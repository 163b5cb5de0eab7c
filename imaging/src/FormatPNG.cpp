// CFormatPNG: drives libpng over a stdio file and builds the picture and its alpha mask.
#include "imaging/FormatPNG.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <png.h>

#include "foundation/StringUtil.h"
#include "imaging/ImageData.h"
#include "imaging/ImageSet.h"

using Zor::Graphic::ImageData;

namespace {

// The decoded rows and the row array must fit this together; the library's own width and
// height limits follow from it (a row of 16-bit RGBA samples, rows of at least one byte).
constexpr uint64_t kMaxPngBytes = static_cast<uint64_t>(ImageData::MaxBufferBytes);
constexpr uint32_t kMaxPngWidth = static_cast<uint32_t>(kMaxPngBytes / 8);
constexpr uint32_t kMaxPngHeight = static_cast<uint32_t>(kMaxPngBytes / (1 + sizeof(png_bytep)));

// One load's library state. Plain data only: libpng's errors jump straight back into
// ReadPng, past any destructor, and the caller frees what the fields hold.
struct PngRead {
  FILE* file;
  png_structp png;
  png_infop info;
  png_bytep block;   // rowBytes x height decoded bytes
  png_bytepp rows;   // height pointers into block
  png_uint_32 width;
  png_uint_32 height;
  int depth;
  int colorType;
  int channels;
  size_t rowBytes;
  int paletteCount;
  uint8_t palette[256][3];
  void* jump[5];
};

// libpng requires its error callback not to return. GCC's non-unwinding jump is used: the
// CRT's longjmp on x64 Windows unwinds through the library's frames (SEH), which is
// fragile under Wine. The message is printed as the library's default handler would.
void PngError(png_structp png, png_const_charp message) {
  std::fprintf(stderr, "libpng error: %s\n", message);
  PngRead* read = static_cast<PngRead*>(png_get_error_ptr(png));
  __builtin_longjmp(read->jump, 1);
}

// The library part of the load; false after any library error.
__attribute__((noinline)) bool ReadPng(PngRead* r) {
  if (__builtin_setjmp(r->jump)) return false;

  r->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, r, PngError, nullptr);
  if (!r->png) return false;
  r->info = png_create_info_struct(r->png);
  if (!r->info) return false;
  png_set_user_limits(r->png, kMaxPngWidth, kMaxPngHeight);
  png_init_io(r->png, r->file);
  png_set_sig_bytes(r->png, 8);
  png_read_info(r->png, r->info);
  png_get_IHDR(r->png, r->info, &r->width, &r->height, &r->depth, &r->colorType, nullptr,
               nullptr, nullptr);

  if (r->depth == 16) png_set_strip_16(r->png);
  if (png_get_valid(r->png, r->info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(r->png);
  png_set_interlace_handling(r->png);
  png_read_update_info(r->png, r->info);
  png_get_IHDR(r->png, r->info, &r->width, &r->height, &r->depth, &r->colorType, nullptr,
               nullptr, nullptr);
  r->rowBytes = png_get_rowbytes(r->png, r->info);
  r->channels = png_get_channels(r->png, r->info);

  const uint64_t total = static_cast<uint64_t>(r->rowBytes) * r->height +
                         static_cast<uint64_t>(r->height) * sizeof(png_bytep);
  if (r->rowBytes == 0 || r->height == 0 || total > kMaxPngBytes) {
    png_error(r->png, "Visual PNG: out of memory");
  }
  r->block = static_cast<png_bytep>(std::malloc(r->rowBytes * r->height));
  r->rows = static_cast<png_bytepp>(std::malloc(r->height * sizeof(png_bytep)));
  if (!r->block || !r->rows) png_error(r->png, "Visual PNG: out of memory");
  for (png_uint_32 y = 0; y < r->height; ++y) r->rows[y] = r->block + y * r->rowBytes;

  png_read_image(r->png, r->rows);
  png_read_end(r->png, r->info);

  png_colorp palette = nullptr;
  int count = 0;
  if (png_get_PLTE(r->png, r->info, &palette, &count) && palette) {
    if (count > 256) count = 256;
    for (int i = 0; i < count; ++i) {
      r->palette[i][0] = palette[i].red;
      r->palette[i][1] = palette[i].green;
      r->palette[i][2] = palette[i].blue;
    }
    r->paletteCount = count;
  }
  return true;
}

// A picture of the decoded rows by colour type; the mask receives the alpha samples.
// False when the combination has no pixel format here.
bool BuildPicture(const PngRead& r, ImageData& picture, ImageData*& mask) {
  const int width = static_cast<int>(r.width);
  const int height = static_cast<int>(r.height);
  if (r.colorType == PNG_COLOR_TYPE_GRAY || r.colorType == PNG_COLOR_TYPE_PALETTE) {
    uint32_t format;
    switch (r.depth) {
      case 1: format = Zor::Graphic::IF_INDEXED1; break;
      case 2: format = Zor::Graphic::IF_INDEXED2; break;
      case 4: format = Zor::Graphic::IF_INDEXED4; break;
      case 8: format = Zor::Graphic::IF_INDEXED8; break;
      default: return false;
    }
    if (!picture.CreateData(width, height, format)) return false;
    const uint32_t levels = 1u << r.depth;
    for (uint32_t i = 0; i < levels; ++i) {
      const uint8_t v = static_cast<uint8_t>(i * 255 / (levels - 1));
      picture.m_Palette.SetColor(i, v, v, v);
    }
    if (r.colorType == PNG_COLOR_TYPE_PALETTE) {
      for (int i = 0; i < r.paletteCount && static_cast<uint32_t>(i) < levels; ++i) {
        picture.m_Palette.SetColor(i, r.palette[i][0], r.palette[i][1], r.palette[i][2]);
      }
    }
    const size_t bytes = static_cast<size_t>(picture.LineSize()) < r.rowBytes
                             ? static_cast<size_t>(picture.LineSize())
                             : r.rowBytes;
    for (int y = 0; y < height; ++y) std::memcpy(picture.GetLineData(y), r.rows[y], bytes);
    return true;
  }
  if (r.depth != 8) return false;

  if (r.colorType == PNG_COLOR_TYPE_RGB && r.channels == 3) {
    if (!picture.CreateData(width, height, Zor::Graphic::IF_R8G8B8)) return false;
    for (int y = 0; y < height; ++y) {
      const uint8_t* s = r.rows[y];
      uint8_t* d = picture.GetLineData(y);
      for (int x = 0; x < width; ++x, s += 3, d += 3) {
        d[0] = s[2];
        d[1] = s[1];
        d[2] = s[0];
      }
    }
    return true;
  }

  const bool greyAlpha = r.colorType == PNG_COLOR_TYPE_GRAY_ALPHA && r.channels == 2;
  const bool rgba = r.colorType == PNG_COLOR_TYPE_RGB_ALPHA &&
                    (r.channels == 4 || r.channels == 3);
  if (!greyAlpha && !rgba) return false;

  mask = new (std::nothrow) ImageData;
  if (!mask || !mask->CreateData(width, height, Zor::Graphic::IF_INDEXED8)) return false;
  if (greyAlpha) {
    if (!picture.CreateData(width, height, Zor::Graphic::IF_INDEXED8)) return false;
    for (uint32_t i = 0; i < 256; ++i) {
      picture.m_Palette.SetColor(i, uint8_t(i), uint8_t(i), uint8_t(i));
    }
    for (int y = 0; y < height; ++y) {
      const uint8_t* s = r.rows[y];
      uint8_t* d = picture.GetLineData(y);
      uint8_t* a = mask->GetLineData(y);
      for (int x = 0; x < width; ++x, s += 2) {
        d[x] = s[0];
        a[x] = s[1];
      }
    }
    return true;
  }
  const int channels = r.channels;
  if (!picture.CreateData(width, height,
                          channels == 4 ? Zor::Graphic::IF_A8R8G8B8 : Zor::Graphic::IF_R8G8B8)) {
    return false;
  }
  for (int y = 0; y < height; ++y) {
    const uint8_t* s = r.rows[y];
    uint8_t* d = picture.GetLineData(y);
    uint8_t* a = mask->GetLineData(y);
    for (int x = 0; x < width; ++x, s += channels, d += channels) {
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
      if (channels == 4) {
        d[3] = s[3];
        a[x] = s[3];
      } else {
        a[x] = 255;
      }
    }
  }
  return true;
}

}  // namespace

CFormatPNG::CFormatPNG() { RegisterSelf(); }

bool CFormatPNG::IsFileOfType(const char* fileName) { return NameEndsWith(fileName, "PNG"); }

bool CFormatPNG::CanSave(const ImageData*) { return false; }

const char* CFormatPNG::GetDescription() { return "PNG Image"; }

const char* CFormatPNG::GetFilter() { return "*.png"; }

ImageSet* CFormatPNG::Load(const char* fileName) {
  if (!IsFileOfType(fileName)) return nullptr;
  FILE* file = _wfopen(Utf8ToUtf16(fileName).c_str(), L"rb");
  if (!file) return nullptr;
  png_byte signature[8];
  if (std::fread(signature, 1, 8, file) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
    std::fclose(file);
    return nullptr;
  }

  PngRead* r = new (std::nothrow) PngRead;
  if (!r) {
    std::fclose(file);
    return nullptr;
  }
  std::memset(r, 0, sizeof *r);
  r->file = file;
  const bool read = ReadPng(r);
  std::fclose(file);

  ImageSet* set = nullptr;
  if (read) {
    ImageData* picture = new (std::nothrow) ImageData;
    ImageData* mask = nullptr;
    if (picture && BuildPicture(*r, *picture, mask)) {
      set = new ImageSet;
      set->AddFrame(picture, mask);
    } else {
      delete picture;
      delete mask;
    }
  }
  if (r->png) png_destroy_read_struct(&r->png, r->info ? &r->info : nullptr, nullptr);
  std::free(r->rows);
  std::free(r->block);
  delete r;
  return set;
}

bool CFormatPNG::Save(const char*, const ImageData*, const ImageData*) { return false; }

namespace {
CFormatPNG g_FormatPNG;
}
