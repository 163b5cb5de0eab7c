// CFormatPNG: drives libpng over a file in memory or a stdio stream and builds the picture
// and its alpha mask.
#include "FormatPNG.h"

#include <cstdio>
#include <utility>
#include <cstdlib>
#include <cstring>
#include <new>

#include <png.h>

#include "PixelConverter.h"
#include "foundation/Log.h"
#include "foundation/StringUtil.h"
#include "imaging/AbstractImageFileFormat.h"
#include "imaging/LoadBudget.h"
#include "imaging/ImageData.h"
#include "imaging/ImageSet.h"

using Zor::Graphic::ImageData;

namespace {

// The library's own limits: a row of 16-bit RGBA samples within one picture's bound, and
// ancillary chunks (which this codec never reads) skipped rather than held in memory.
constexpr uint32_t kMaxPngWidth = static_cast<uint32_t>(ImageData::MaxBufferBytes / 8);
constexpr uint32_t kMaxPngHeight = static_cast<uint32_t>(ImageData::MaxBufferBytes);
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t(8) << 20;
constexpr png_uint_32 kMaxCachedChunks = 64;
// Deflate cannot expand one byte to more than 1032, so the rows a file can hold follow
// from its size.
constexpr uint32_t kDeflateExpansion = 1032;
constexpr size_t kImageDataRead = size_t(64) << 10;

const png_byte kIgnoredChunks[] = {
    'b', 'K', 'G', 'D', '\0', 'c', 'H', 'R', 'M', '\0', 'e', 'X', 'I', 'f', '\0',
    'g', 'A', 'M', 'A', '\0', 'h', 'I', 'S', 'T', '\0', 'i', 'C', 'C', 'P', '\0',
    'i', 'T', 'X', 't', '\0', 'o', 'F', 'F', 's', '\0', 'p', 'C', 'A', 'L', '\0',
    'p', 'H', 'Y', 's', '\0', 's', 'B', 'I', 'T', '\0', 's', 'C', 'A', 'L', '\0',
    's', 'P', 'L', 'T', '\0', 's', 'R', 'G', 'B', '\0', 't', 'E', 'X', 't', '\0',
    't', 'I', 'M', 'E', '\0', 'z', 'T', 'X', 't', '\0',
};

// One load's state. Plain data only: libpng's errors jump straight back into ReadPng,
// past any destructor, and Load frees what the fields hold.
struct PngRead {
  FILE* file;            // the stream, or null for a file in memory:
  const uint8_t* bytes;  // its bytes (fileBytes of them),
  uint32_t position;     // the next one to read
  uint64_t fileBytes;
  png_structp png;
  png_infop info;
  ImageData* picture;
  ImageData* mask;
  png_bytep block;  // grey-and-alpha rows only: the samples before they are split
  bool withMask;    // false when the caller keeps the picture alone (LoadImage)
  uint32_t wide;    // 0, or format 6 or 7 for RGB rows widened by the library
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

// The library's memory is the load's memory.
png_voidp PngMalloc(png_structp, png_alloc_size_t bytes) {
  return Zor::Graphic::LoadBudget::Allocate(bytes, "CFormatPNG");
}
void PngFree(png_structp, png_voidp memory) { Zor::Graphic::LoadBudget::Release(memory); }

// Reads of a file in memory; a file cut short fails as the library's own stdio reads do.
void PngReadMemory(png_structp png, png_bytep out, size_t count) {
  PngRead* r = static_cast<PngRead*>(png_get_io_ptr(png));
  if (count > r->fileBytes - r->position) png_error(png, "Read Error");
  std::memcpy(out, r->bytes + r->position, count);
  r->position += uint32_t(count);
}

// Makes a picture of the decoded size; its rows take the library's output directly.
// Unfilled pictures are for rows of whole bytes that the decode writes completely.
ImageData* NewPicture(PngRead* r, uint32_t format, bool unfilled = false) {
  ImageData* picture = new (std::nothrow) ImageData;
  const int w = int(png_get_image_width(r->png, r->info));
  const int h = int(png_get_image_height(r->png, r->info));
  if (picture && (unfilled ? picture->CreateDataUnfilled(w, h, format)
                           : picture->CreateData(w, h, format))) {
    return picture;
  }
  delete picture;
  png_error(r->png, "Visual PNG: out of memory");
  return nullptr;
}

// Decodes every pass into rows(y), then finish(y) turns each row into the picture's own
// byte order: right after its decode while it is in the cache, or after the last pass of
// an interlaced file.
template <class Rows, class Finish>
void ReadRows(PngRead* r, int passes, int height, Rows rows, Finish finish) {
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < height; ++y) {
      png_read_row(r->png, rows(y), nullptr);
      if (passes == 1) finish(y);
    }
  }
  if (passes > 1) {
    for (int y = 0; y < height; ++y) finish(y);
  }
}
template <class Rows>
void ReadRows(PngRead* r, int passes, int height, Rows rows) {
  ReadRows(r, passes, height, rows, [](int) {});
}

// The processor's row loops for the swaps below.
const Zor::Graphic::ConvertRows::RowTable& Rows() {
  return Zor::Graphic::PixelConverter::ForThisProcessor().Rows();
}

// Red, green, blue (and alpha) samples in place as blue, green, red (and alpha), the
// alpha bytes also into alpha[] when it is given.
void SwapRedBlue24(uint8_t* p, int n) {
  for (int x = Rows().SwapRedBlue24(p, n); x < n; ++x) {
    std::swap(p[3 * x], p[3 * x + 2]);
  }
}
void SwapRedBlue32(uint8_t* p, uint8_t* alpha, int n) {
  if (!alpha) {
    for (int x = Rows().SwapRedBlue32(p, n); x < n; ++x) {
      std::swap(p[4 * x], p[4 * x + 2]);
    }
    return;
  }
  for (int x = Rows().SwapRedBlue32SplitAlpha(p, alpha, n); x < n; ++x) {
    std::swap(p[4 * x], p[4 * x + 2]);
    alpha[x] = p[4 * x + 3];
  }
}

// A file too short for the rows its header claims is refused before anything is allocated
// for them: a file of a thousand bytes could otherwise claim tens of megabytes of picture
// and mask, to fail only at its first missing row.
bool RowsFitFile(uint32_t width, uint32_t height, uint64_t rawBytes, uint64_t fileBytes) {
  if (rawBytes <= fileBytes * kDeflateExpansion) return true;
  DebugLog("CFormatPNG::Load  %u x %u pixels need %llu bytes of rows, more than a file of "
           "%llu bytes can hold.",
           width, height, static_cast<unsigned long long>(rawBytes),
           static_cast<unsigned long long>(fileBytes));
  return false;
}

// The library part of the load, building the picture and the mask; false after any
// library error or refusal.
__attribute__((noinline)) bool ReadPng(PngRead* r) {
  if (__builtin_setjmp(r->jump)) return false;

  r->png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, r, PngError, nullptr, nullptr,
                                    PngMalloc, PngFree);
  if (!r->png) return false;
  r->info = png_create_info_struct(r->png);
  if (!r->info) return false;
  png_set_user_limits(r->png, kMaxPngWidth, kMaxPngHeight);
  png_set_chunk_malloc_max(r->png, kMaxChunkBytes);
  png_set_chunk_cache_max(r->png, kMaxCachedChunks);
  png_set_keep_unknown_chunks(r->png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
  png_set_keep_unknown_chunks(r->png, PNG_HANDLE_CHUNK_NEVER, kIgnoredChunks,
                              int(sizeof kIgnoredChunks / 5));
  // Adler-32 guards the same bytes as the chunks' CRCs, which the library still checks.
  png_set_option(r->png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
  // Image data in reads of 64 KB rather than the library's 8 KB: a tenth of the file reads.
  png_set_compression_buffer_size(r->png, kImageDataRead);
  if (r->file) {
    png_init_io(r->png, r->file);
  } else {
    png_set_read_fn(r->png, r, PngReadMemory);
  }
  png_set_sig_bytes(r->png, 8);
  png_read_info(r->png, r->info);

  png_uint_32 width = 0, height = 0;
  int depth = 0, colorType = 0;
  png_get_IHDR(r->png, r->info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);
  // The size is judged before the library sets up its rows: what the file's compressed
  // data could hold (interlaced rows only need more), and the picture and mask this codec
  // makes of it.
  const bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 ||
                     png_get_valid(r->png, r->info, PNG_INFO_tRNS);
  const uint64_t pixels = uint64_t(width) * height;
  const uint64_t rawBytes =
      (uint64_t(width) * depth * png_get_channels(r->png, r->info) + 7) / 8 * height + height;
  // RGB rows asked for in 32 bits get the library's filler byte: one pass, no widening
  // afterwards. Palettes, grey and transparency keep their own paths.
  const bool filled = r->wide && colorType == PNG_COLOR_TYPE_RGB && !alpha;
  uint64_t pictureBytes;
  if (filled) {
    pictureBytes = pixels * 4;
  } else if (colorType & PNG_COLOR_MASK_COLOR) {
    pictureBytes = pixels * (alpha ? (r->withMask ? 5 : 4) : 3);  // format 7 (and mask), or 5
  } else if (alpha) {
    pictureBytes = pixels * (r->withMask ? 3 : 2);  // the samples, grey (and its mask)
  } else {
    pictureBytes = (uint64_t(width) * (depth > 8 ? 8 : depth) + 7) / 8 * height;
  }
  if (!RowsFitFile(width, height, rawBytes, r->fileBytes) ||
      pictureBytes > uint64_t(Zor::Graphic::LoadBudget::MaxLoadBytes)) {
    png_error(r->png, "Visual PNG: out of memory");
  }

  if (depth == 16) png_set_strip_16(r->png);
  if (png_get_valid(r->png, r->info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(r->png);
  if (filled) png_set_filler(r->png, 0xFF, PNG_FILLER_AFTER);
  const int passes = png_set_interlace_handling(r->png);
  png_read_update_info(r->png, r->info);
  png_get_IHDR(r->png, r->info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);
  const size_t rowBytes = png_get_rowbytes(r->png, r->info);
  const int outChannels = png_get_channels(r->png, r->info);
  const int h = int(height);

  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_PALETTE) {
    uint32_t format;
    switch (depth) {
      case 1: format = Zor::Graphic::IF_INDEXED1; break;
      case 2: format = Zor::Graphic::IF_INDEXED2; break;
      case 4: format = Zor::Graphic::IF_INDEXED4; break;
      case 8: format = Zor::Graphic::IF_INDEXED8; break;
      default: return false;
    }
    ImageData* picture = r->picture = NewPicture(r, format);
    if (size_t(picture->LineSize()) != rowBytes) png_error(r->png, "Visual PNG: row size");
    ReadRows(r, passes, h, [&](int y) { return picture->GetLineData(y); });
    const uint32_t levels = 1u << depth;
    for (uint32_t i = 0; i < levels; ++i) {
      const uint8_t v = static_cast<uint8_t>(i * 255 / (levels - 1));
      picture->m_Palette.SetColor(i, v, v, v);
    }
    png_colorp palette = nullptr;
    int count = 0;
    if (colorType == PNG_COLOR_TYPE_PALETTE &&
        png_get_PLTE(r->png, r->info, &palette, &count) && palette) {
      for (int i = 0; i < count && uint32_t(i) < levels; ++i) {
        picture->m_Palette.SetColor(i, palette[i].red, palette[i].green, palette[i].blue);
      }
    }
  } else if (depth != 8) {
    return false;
  } else if (filled && colorType == PNG_COLOR_TYPE_RGB && outChannels == 4) {
    ImageData* picture = r->picture = NewPicture(r, r->wide, true);
    const int w = int(width);
    ReadRows(r, passes, h, [&](int y) { return picture->GetLineData(y); },
             [&](int y) { SwapRedBlue32(picture->GetLineData(y), nullptr, w); });
  } else if (colorType == PNG_COLOR_TYPE_RGB && outChannels == 3) {
    ImageData* picture = r->picture = NewPicture(r, Zor::Graphic::IF_R8G8B8, true);
    const int w = int(width);
    ReadRows(r, passes, h, [&](int y) { return picture->GetLineData(y); },
             [&](int y) { SwapRedBlue24(picture->GetLineData(y), w); });
  } else if (colorType == PNG_COLOR_TYPE_RGB_ALPHA && outChannels == 4) {
    ImageData* picture = r->picture = NewPicture(r, Zor::Graphic::IF_A8R8G8B8, true);
    ImageData* mask = r->mask =
        r->withMask ? NewPicture(r, Zor::Graphic::IF_INDEXED8, true) : nullptr;
    const int w = int(width);
    ReadRows(r, passes, h, [&](int y) { return picture->GetLineData(y); }, [&](int y) {
      SwapRedBlue32(picture->GetLineData(y), mask ? mask->GetLineData(y) : nullptr, w);
    });
  } else if (colorType == PNG_COLOR_TYPE_GRAY_ALPHA && outChannels == 2) {
    // Two samples a pixel go to two pictures, so the rows are decoded into a block first
    // (interlaced files need every row kept between passes).
    r->block = static_cast<png_bytep>(png_malloc(r->png, rowBytes * height));
    ImageData* picture = r->picture = NewPicture(r, Zor::Graphic::IF_INDEXED8);
    ImageData* mask = r->mask = r->withMask ? NewPicture(r, Zor::Graphic::IF_INDEXED8) : nullptr;
    ReadRows(r, passes, h, [&](int y) { return r->block + size_t(y) * rowBytes; });
    for (uint32_t i = 0; i < 256; ++i) {
      picture->m_Palette.SetColor(i, uint8_t(i), uint8_t(i), uint8_t(i));
    }
    const int w = int(width);
    for (int y = 0; y < h; ++y) {
      const uint8_t* s = r->block + size_t(y) * rowBytes;
      uint8_t* d = picture->GetLineData(y);
      if (!mask) {
        for (int x = 0; x < w; ++x, s += 2) d[x] = s[0];
        continue;
      }
      uint8_t* a = mask->GetLineData(y);
      for (int x = 0; x < w; ++x, s += 2) {
        d[x] = s[0];
        a[x] = s[1];
      }
    }
  } else {
    return false;
  }
  png_read_end(r->png, nullptr);
  return true;
}

// The load after the signature, from the stream or the bytes r holds: the picture, and its
// mask when r asks for one; null after any failure.
ImageData* ReadAfterSignature(PngRead& r, ImageData** mask) {
  ImageData* picture = nullptr;
  if (ReadPng(&r) && r.picture) {
    picture = r.picture;
    if (mask) *mask = r.mask;
  } else {
    delete r.picture;
    delete r.mask;
  }
  if (r.png) {
    png_free(r.png, r.block);
    png_destroy_read_struct(&r.png, r.info ? &r.info : nullptr, nullptr);
  }
  return picture;
}

// Reads from the file's first byte and closes it. Files larger than any image file may be
// are refused before a byte is read, on disk as in memory.
ImageData* ReadStream(FILE* file, ImageData** mask, uint32_t wide) {
  const uint64_t fileBytes = AbstractImageFileFormat::SizeOfOpenFile(file);
  png_byte signature[8];
  if (!AbstractImageFileFormat::FileFitsTheLimit("CFormatPNG", fileBytes) ||
      std::fread(signature, 1, 8, file) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
    std::fclose(file);
    return nullptr;
  }
  PngRead r;
  std::memset(&r, 0, sizeof r);
  r.file = file;
  // The library goes on from the signature, as the stream stands: a seek would only
  // throw away what the run time has read ahead.
  r.fileBytes = fileBytes;
  r.withMask = mask != nullptr;
  r.wide = wide;
  ImageData* picture = ReadAfterSignature(r, mask);
  std::fclose(file);
  return picture;
}

ImageData* DecodeMemory(const uint8_t* data, uint64_t bytes, ImageData** mask, uint32_t wide) {
  if (!data || bytes < 8 || !AbstractImageFileFormat::FileFitsTheLimit("CFormatPNG", bytes) ||
      png_sig_cmp(data, 0, 8) != 0) {
    return nullptr;
  }
  PngRead r;
  std::memset(&r, 0, sizeof r);
  r.bytes = data;
  r.position = 8;
  r.fileBytes = bytes;
  r.withMask = mask != nullptr;
  r.wide = wide;
  return ReadAfterSignature(r, mask);
}

}  // namespace

CFormatPNG::CFormatPNG()
    : AbstractImageFileFormat("PNG Image", "*.png", FormatSet()) {}

bool CFormatPNG::IsFileOfType(const char* fileName) { return NameEndsWith(fileName, "PNG"); }

ImageSet* CFormatPNG::ReadFile(const char* fileName) {
  FileProbe probe(fileName, true);
  return ReadProbed(probe);
}

ImageData* CFormatPNG::LoadImage(const char* fileName) {
  FileProbe probe(fileName, true);
  return LoadImageProbed(probe);
}

ImageSet* CFormatPNG::ReadProbed(FileProbe& probe) {
  ImageData* mask = nullptr;
  ImageData* picture = ReadPicture(probe, &mask);
  if (!picture) return nullptr;
  ImageSet* set = new ImageSet;
  set->AddFrame(picture, mask);
  return set;
}

// The one picture is all the caller keeps: no mask is built for it, and no set.
ImageData* CFormatPNG::LoadImageProbed(FileProbe& probe) { return ReadPicture(probe, nullptr); }

ImageData* CFormatPNG::LoadImageAsProbed(FileProbe& probe, uint32_t format) {
  const bool wide = format == Zor::Graphic::IF_X8R8G8B8 || format == Zor::Graphic::IF_A8R8G8B8;
  ImageData* picture = ReadPicture(probe, nullptr, wide ? format : 0);
  if (picture && format != Zor::Graphic::IF_UNKNOWN && !picture->ConvertSelfTo(format)) {
    delete picture;
    return nullptr;
  }
  return picture;
}

ImageData* CFormatPNG::ReadMemory(const uint8_t* data, uint64_t bytes, ImageData** mask) {
  Zor::Graphic::LoadBudget budget;
  return DecodeMemory(data, bytes, mask, 0);
}

// A small file, read whole at the opening, is decoded in memory; a larger one streams.
ImageData* CFormatPNG::ReadPicture(FileProbe& probe, ImageData** mask, uint32_t format) {
  if (!IsFileOfType(probe.Name())) return nullptr;
  Zor::Graphic::LoadBudget budget;
  if (probe.HoldsWholeFile()) {
    ByteBuffer unused;
    const ByteBuffer* bytes = probe.ReadAll(unused);
    return bytes ? DecodeMemory(bytes->Data, bytes->Size, mask, format) : nullptr;
  }
  FILE* file = probe.TakeCrtFile();
  // The probe does not share the file with a writer; the run time's own opening does.
  if (!file) file = _wfopen(Utf8ToUtf16(probe.Name()).c_str(), L"rb");
  return file ? ReadStream(file, mask, format) : nullptr;
}

bool CFormatPNG::Save(const char*, const ImageData*, const ImageData*) { return false; }

namespace {
CFormatPNG g_FormatPNG;
}
