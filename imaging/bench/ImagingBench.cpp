// The imaging benchmark: codec decode times beside reference decoders (stb_image, bare
// libpng and libjpeg) on the same files. The conversions have their own benchmark,
// ConvertBench.cpp.
#include <windows.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

// The reference decoders and the writer of their inputs, for this program only.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_MINGW_ENABLE_SSE2
#define STBI_WINDOWS_UTF8
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include "foundation/Clock.h"
#include "stb_image.h"
#include "stb_image_write.h"
#pragma GCC diagnostic pop

#include "imaging/IAbstractFormat.h"
#include "imaging/ImageData.h"
#include "imaging/ImageFormatManager.h"

using Zor::Graphic::ImageData;
namespace G = Zor::Graphic;

namespace {

constexpr int kRepeats = 11;  // the best of these runs counts (the machine may be busy)
constexpr int kDecodeRepeats = 25;  // decodes are short, so a busy moment weighs more

// Seconds of the engine's high-resolution clock.
double Now() { return GetTime(4); }

// The best time of each function, run in turn so that a busy moment of the machine
// hits them alike.
std::vector<double> BestOfEach(const std::vector<std::function<void()>>& fns,
                               int repeats = kRepeats) {
  std::vector<double> best(fns.size(), 1e30);
  for (int i = 0; i < repeats; ++i) {
    for (size_t k = 0; k < fns.size(); ++k) {
      const double start = Now();
      fns[k]();
      best[k] = std::min(best[k], Now() - start);
    }
  }
  return best;
}

// Codec decode timings, each beside a reference decoder run on the same file in the same
// run: stb_image where it reads the format, bare libpng and libjpeg decoding into one
// buffer for PNG and JPEG, and memcpy of the decoded bytes for every codec.
enum class Source { Saver, StbPng, StbJpeg, StbTga, Dds, Fixture };

struct DecodeBench {
  const char* description;  // the codec's registration key
  const char* label;
  Source source;
  uint32_t format;  // the picture saved, or the channels written by stb_image_write
  bool flat;        // one colour (the best case for run-length and deflate coders)
  const char* fixture;
  bool photo = false;  // noisy smooth colours, as a photograph has (PNG only)
};

const DecodeBench kDecoders[] = {
    {"BMP Image", "24-bit", Source::Saver, G::IF_R8G8B8, false, nullptr},
    {"BMP Image", "8-bit", Source::Saver, G::IF_INDEXED8, false, nullptr},
    {"BTN Image", "8-bit", Source::Saver, G::IF_INDEXED8, false, nullptr},
    {"DDS Image", "32-bit", Source::Dds, G::IF_A8R8G8B8, false, nullptr},
    {"GIF Image", "8-bit art", Source::Saver, G::IF_INDEXED8, false, nullptr},
    {"GIF Image", "8-bit flat", Source::Saver, G::IF_INDEXED8, true, nullptr},
    {"Icon Image", "8-bit 256", Source::Saver, G::IF_INDEXED8, false, nullptr},
    {"IGF Image", "24-bit", Source::Saver, G::IF_R8G8B8, false, nullptr},
    {"JPEG Image", "art q90", Source::StbJpeg, 3, false, nullptr},
    {"JPEG Image", "fixture 512", Source::Fixture, 0, false, "jpeg_bench.jpg"},
    {"PCX Image", "24-bit", Source::Saver, G::IF_R8G8B8, false, nullptr},
    {"PCX Image", "8-bit", Source::Saver, G::IF_INDEXED8, false, nullptr},
    {"PNG Image", "RGB flat", Source::StbPng, 3, true, nullptr},
    {"PNG Image", "RGBA flat", Source::StbPng, 4, true, nullptr},
    {"PNG Image", "RGB art", Source::StbPng, 3, false, nullptr},
    {"PNG Image", "RGBA art", Source::StbPng, 4, false, nullptr},
    {"PNG Image", "RGB photo", Source::StbPng, 3, false, nullptr, true},
    {"PNG Image", "RGBA photo", Source::StbPng, 4, false, nullptr, true},
    {"TGA Image", "32-bit", Source::Saver, G::IF_A8R8G8B8, false, nullptr},
    {"TGA Image", "24-bit", Source::Saver, G::IF_R8G8B8, false, nullptr},
    {"TGA Image", "32-bit RLE art", Source::StbTga, 4, false, nullptr},
    {"TGA Image", "32-bit RLE flat", Source::StbTga, 4, true, nullptr},
};

constexpr int kDecodeSize = 1024;

// A picture with smooth areas and edges, as drawn art has, so the run-length and LZW
// coders see realistic input; flat pictures are one colour.
bool MakeArt(ImageData& image, uint32_t format, int width, int height, bool flat) {
  if (!image.CreateData(width, height, format)) return false;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t band = flat ? 2 : uint32_t((x / 24 + y / 16) % 5);
      const uint32_t r = flat ? 90 : uint32_t(x * 255 / width);
      const uint32_t g = flat ? 140 : uint32_t(y * 255 / height), b = band * 60;
      uint8_t* p = image.GetPixelData(x, y);
      switch (format) {
        case G::IF_INDEXED8: *p = uint8_t(band * 50 + (flat ? 0 : (x / 64) % 50)); break;
        case G::IF_R8G8B8: p[0] = uint8_t(b), p[1] = uint8_t(g), p[2] = uint8_t(r); break;
        case G::IF_X8R8G8B8:
        case G::IF_A8R8G8B8: {
          const uint32_t v = (flat ? 0xC0000000u : 0xFF000000u - (uint32_t(x & 3) << 30)) |
                             r << 16 | g << 8 | b;
          std::memcpy(p, &v, 4);
          break;
        }
        default: break;
      }
    }
  }
  for (uint32_t i = 0; i < image.m_Palette.Count(); ++i)
    image.m_Palette.SetColor(i, uint8_t(i), uint8_t(255 - i), uint8_t(i * 5));
  return true;
}

// Smooth shading with the grain of a photograph: every pixel differs from its neighbours
// a little, so the filters see every row and deflate finds few long matches.
std::vector<uint8_t> PhotoBytes(int channels) {
  std::vector<uint8_t> out;
  out.reserve(size_t(kDecodeSize) * kDecodeSize * channels);
  uint32_t seed = 0x2545F491u;
  for (int y = 0; y < kDecodeSize; ++y) {
    for (int x = 0; x < kDecodeSize; ++x) {
      const int base[4] = {40 + x * 160 / kDecodeSize + (y / 128) * 6,
                           60 + y * 150 / kDecodeSize,
                           120 + ((x + y) % 512 < 256 ? (x + y) % 256 : 255 - (x + y) % 256) / 3,
                           255 - (x * y) / (kDecodeSize * 8)};
      for (int c = 0; c < channels; ++c) {
        seed = seed * 1664525u + 1013904223u;
        const int grain = c < 3 ? int(seed >> 29) - 4 : 0;  // -4 .. 3
        out.push_back(uint8_t(std::clamp(base[c] + grain, 0, 255)));
      }
    }
  }
  return out;
}

// The same art as RGB or RGBA bytes for stb_image_write.
std::vector<uint8_t> ArtBytes(int channels, bool flat) {
  ImageData art;
  MakeArt(art, G::IF_A8R8G8B8, kDecodeSize, kDecodeSize, flat);
  std::vector<uint8_t> out;
  out.reserve(size_t(kDecodeSize) * kDecodeSize * channels);
  for (int y = 0; y < kDecodeSize; ++y) {
    const uint8_t* p = art.GetLineData(y);
    for (int x = 0; x < kDecodeSize; ++x, p += 4) {
      out.push_back(p[2]);
      out.push_back(p[1]);
      out.push_back(p[0]);
      if (channels == 4) out.push_back(p[3]);
    }
  }
  return out;
}

// Uncompressed A8R8G8B8 DDS: the 128-byte header and the rows, top row first.
bool WriteDDS(const std::string& file, const ImageData& image) {
  uint32_t header[32] = {};
  header[0] = 0x20534444;  // "DDS "
  header[1] = 124;
  header[2] = 0x100F;  // caps, height, width, pitch, pixel format
  header[3] = uint32_t(image.m_Height);
  header[4] = uint32_t(image.m_Width);
  header[5] = uint32_t(image.m_Width) * 4;
  header[19] = 32;    // pixel-format size
  header[20] = 0x41;  // RGB with alpha
  header[22] = 32;
  header[23] = 0x00FF0000, header[24] = 0x0000FF00, header[25] = 0x000000FF;
  header[26] = 0xFF000000;
  header[27] = 0x1000;  // a texture
  FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(header, sizeof header, 1, f) == 1;
  for (int y = 0; ok && y < image.m_Height; ++y)
    ok = std::fwrite(image.GetLineData(y), size_t(image.m_Width) * 4, 1, f) == 1;
  return std::fclose(f) == 0 && ok;
}

std::string TempFile(const char* description, const char* filter, int index) {
  char folder[MAX_PATH];
  if (!GetTempPathA(MAX_PATH, folder)) folder[0] = 0;
  std::string name = std::string(folder) + "kestrun_bench_" + std::to_string(index) + "_";
  for (const char* c = description; *c && *c != ' '; ++c) name += *c;
  // The filter's first pattern gives the extension ("*.jpg;*.jpeg" gives ".jpg").
  const char* dot = std::strchr(filter, '.');
  for (const char* c = dot; c && *c && *c != ';'; ++c) name += *c;
  return name;
}

bool MakeInput(const DecodeBench& d, IAbstractFormat* codec, const std::string& file) {
  ImageData art;
  switch (d.source) {
    case Source::Saver:
      return MakeArt(art, d.format, d.description[0] == 'I' && d.description[1] == 'c' ? 256
                                                                                        : kDecodeSize,
                     d.description[0] == 'I' && d.description[1] == 'c' ? 256 : kDecodeSize,
                     d.flat) &&
             codec->Save(file.c_str(), &art, nullptr);
    case Source::Dds:
      return MakeArt(art, d.format, kDecodeSize, kDecodeSize, d.flat) && WriteDDS(file, art);
    case Source::StbPng: {
      const std::vector<uint8_t> rgb =
          d.photo ? PhotoBytes(int(d.format)) : ArtBytes(int(d.format), d.flat);
      stbi_write_png_compression_level = 6;
      return stbi_write_png(file.c_str(), kDecodeSize, kDecodeSize, int(d.format), rgb.data(),
                            kDecodeSize * int(d.format)) != 0;
    }
    case Source::StbJpeg: {
      const std::vector<uint8_t> rgb = ArtBytes(3, d.flat);
      return stbi_write_jpg(file.c_str(), kDecodeSize, kDecodeSize, 3, rgb.data(), 90) != 0;
    }
    case Source::StbTga: {
      const std::vector<uint8_t> rgba = ArtBytes(4, d.flat);
      stbi_write_tga_with_rle = 1;
      return stbi_write_tga(file.c_str(), kDecodeSize, kDecodeSize, 4, rgba.data()) != 0;
    }
    case Source::Fixture: return false;
  }
  return false;
}

// stb_image's decode of the file in its own channel order; false when it cannot read it.
bool StbDecode(const std::string& file) {
  int w = 0, h = 0, n = 0;
  stbi_uc* pixels = stbi_load(file.c_str(), &w, &h, &n, 0);
  stbi_image_free(pixels);
  return pixels != nullptr;
}

bool StbReads(const char* description) {
  return !std::strcmp(description, "BMP Image") || !std::strcmp(description, "GIF Image") ||
         !std::strcmp(description, "JPEG Image") || !std::strcmp(description, "PNG Image") ||
         !std::strcmp(description, "TGA Image");
}

// Bare libpng: every row into one buffer, 16-bit samples stripped, palettes expanded.
struct BareJump {
  jmp_buf jump;
};
void BarePngError(png_structp png, png_const_charp) {
  longjmp(static_cast<BareJump*>(png_get_error_ptr(png))->jump, 1);
}
bool BarePng(const std::string& file) {
  FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return false;
  BareJump jump;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &jump, BarePngError, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<uint8_t> pixels;
  std::vector<png_bytep> rows;
  if (setjmp(jump.jump)) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  png_set_strip_16(png);
  png_set_expand(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  const uint32_t height = png_get_image_height(png, info);
  pixels.resize(rowBytes * height);
  rows.resize(height);
  for (uint32_t y = 0; y < height; ++y) rows[y] = pixels.data() + y * rowBytes;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return true;
}

// Bare libjpeg: RGB rows into one buffer with the library's default settings.
struct BareJpegError {
  jpeg_error_mgr pub;
  jmp_buf jump;
};
void BareJpegExit(j_common_ptr cinfo) { longjmp(reinterpret_cast<BareJpegError*>(cinfo->err)->jump, 1); }
bool BareJpeg(const std::string& file) {
  FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return false;
  jpeg_decompress_struct cinfo;
  BareJpegError err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = BareJpegExit;
  std::vector<uint8_t> pixels;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, f);
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  const size_t rowBytes = size_t(cinfo.output_width) * cinfo.output_components;
  pixels.resize(rowBytes * cinfo.output_height);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = pixels.data() + rowBytes * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::fclose(f);
  return true;
}

// Only the decoders whose description starts with filter; every one for null.
void BenchDecoders(const char* filter) {
  ImageFormatManager* manager = ImageFormatManager::Instance();
  std::printf("\nDecoding (best of %d runs); each ratio is this codec's time over the reference's\n"
              "on the same file in the same run (below 1: faster). memcpy copies the decoded\n"
              "picture's bytes.\n%-11s %-16s %9s %11s %8s %8s %8s %8s\n",
              kDecodeRepeats, "codec", "input", "ms", "picture", "/memcpy", "/stb", "/bare", "");
  int index = 0;
  for (const DecodeBench& d : kDecoders) {
    if (filter && _strnicmp(d.description, filter, std::strlen(filter)) != 0) continue;
    IAbstractFormat* codec = manager->GetFormat(d.description);
    if (!codec) {
      std::printf("%-11s not registered\n", d.description);
      continue;
    }
    std::string file;
    bool temporary = false;
    if (d.source == Source::Fixture) {
      file = std::string("data/") + d.fixture;
    } else {
      file = TempFile(d.description, codec->GetFilter(), index++);
      temporary = MakeInput(d, codec, file);
      if (!temporary) {
        std::printf("%-11s %-16s could not write %s\n", d.description, d.label, file.c_str());
        continue;
      }
    }
    int width = 0, height = 0;
    size_t bytes = 0;
    bool ok = true;
    auto ours = [&] {
      ImageData* image = codec->LoadImage(file.c_str());
      ok = ok && image;
      if (image) {
        width = image->m_Width;
        height = image->m_Height;
        bytes = size_t(image->m_BytesPerLine) * size_t(image->m_Height);
      }
      delete image;
    };
    ours();
    if (!ok) {
      std::printf("%-11s %-16s FAILED to load %s\n", d.description, d.label, file.c_str());
      if (temporary) DeleteFileA(file.c_str());
      continue;
    }
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    const bool png = !std::strcmp(d.description, "PNG Image");
    const bool jpeg = !std::strcmp(d.description, "JPEG Image");
    const bool withStb = StbReads(d.description);
    bool stbRead = true, bareRead = true;
    std::vector<std::function<void()>> fns = {
        ours, [&] { std::memcpy(to.data(), from.data(), bytes); }};
    if (withStb) fns.push_back([&] { stbRead = StbDecode(file) && stbRead; });
    if (png || jpeg) fns.push_back([&] { bareRead = (png ? BarePng(file) : BareJpeg(file)) && bareRead; });
    const std::vector<double> times = BestOfEach(fns, kDecodeRepeats);
    const double t = times[0], memcopy = times[1];
    char stb[16] = "-", bare[16] = "-";
    if (withStb) std::snprintf(stb, sizeof stb, stbRead ? "%.2f" : "n/a", t / times[2]);
    if ((png || jpeg) && bareRead) std::snprintf(bare, sizeof bare, "%.2f", t / times.back());
    if (temporary) DeleteFileA(file.c_str());
    char size[32];
    std::snprintf(size, sizeof size, "%d x %d", width, height);
    std::printf("%-11s %-16s %9.3f %11s %8.2f %8s %8s\n", d.description, d.label, t * 1000.0,
                size, t / memcopy, stb, bare);
  }
}

}  // namespace

// With an argument (a codec's description, "PNG" for instance), only those decoders run.
int main(int argc, char** argv) {
  BenchDecoders(argc < 2 ? nullptr : argv[1]);
  return 0;
}
