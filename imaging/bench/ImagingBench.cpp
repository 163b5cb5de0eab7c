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

#include "imaging/AbstractImageFileFormat.h"
#include "imaging/IAbstractFormat.h"
#include "imaging/ImageData.h"
#include "imaging/ImageFormatManager.h"

using Zor::Graphic::ImageData;
namespace G = Zor::Graphic;

namespace {

// Seconds of the engine's high-resolution clock.
double Now() { return GetTime(4); }

// Codec decode timings, each beside reference decoders run on the same file in the same
// round: stb_image where it reads the format, bare libpng and libjpeg decoding into one
// buffer for PNG and JPEG, and memcpy of the decoded bytes for every codec. Every codec is
// timed twice, called directly and through the format manager (which runs the type tests
// of the codecs before it), at three sizes: the small ones show what a load costs beside
// the decode itself.
enum class Source { Saver, StbPng, StbJpeg, StbTga, Dds, Fixture };

struct DecodeBench {
  const char* description;  // the codec's registration key
  const char* label;
  Source source;
  uint32_t format;  // the picture saved, or the channels written by stb_image_write
  bool flat;        // one colour (the best case for run-length and deflate coders)
  // A file in data/ (beside the tests' fixtures); with "%dx%d" in it, one for each size,
  // else one file of its own size, timed once.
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
    {"Icon Image", "8-bit", Source::Saver, G::IF_INDEXED8, false, nullptr},
    {"IGF Image", "24-bit", Source::Saver, G::IF_R8G8B8, false, nullptr},
    {"JPEG Image", "art q90", Source::StbJpeg, 3, false, nullptr},
    {"JPEG Image", "fixture", Source::Fixture, 0, false, "jpeg_bench.jpg"},
    {"PCX Image", "24-bit", Source::Saver, G::IF_R8G8B8, false, nullptr},
    {"PCX Image", "8-bit", Source::Saver, G::IF_INDEXED8, false, nullptr},
    {"PNG Image", "RGB flat", Source::StbPng, 3, true, nullptr},
    {"PNG Image", "RGBA flat", Source::StbPng, 4, true, nullptr},
    {"PNG Image", "RGB art", Source::StbPng, 3, false, nullptr},
    {"PNG Image", "RGBA art", Source::StbPng, 4, false, nullptr},
    {"PNG Image", "RGB photo", Source::StbPng, 3, false, nullptr, true},
    {"PNG Image", "RGBA photo", Source::StbPng, 4, false, nullptr, true},
    // Flat shapes as ImageMagick writes them (adaptive filters, zlib's own deflate).
    {"PNG Image", "RGB shapes", Source::Fixture, 0, false, "png_shapes_rgb_%dx%d.png"},
    {"PNG Image", "RGBA shapes", Source::Fixture, 0, false, "png_shapes_rgba_%dx%d.png"},
    {"PNG Image", "fixture", Source::Fixture, 0, false, "png_bench.png"},
    {"TGA Image", "32-bit", Source::Saver, G::IF_A8R8G8B8, false, nullptr},
    {"TGA Image", "24-bit", Source::Saver, G::IF_R8G8B8, false, nullptr},
    {"TGA Image", "32-bit RLE art", Source::StbTga, 4, false, nullptr},
    {"TGA Image", "32-bit RLE flat", Source::StbTga, 4, true, nullptr},
};

struct PictureSize {
  int width, height;
};
// An odd size (rows of no round length), a small texture and a large picture.
const PictureSize kDecodeSizes[] = {{37, 23}, {64, 64}, {1024, 1024}};
constexpr int kLargest = 1024;  // the size at which single-size fixtures are timed
constexpr int kRounds = 5;  // ratios are reported as min / median / max over the rounds
// Each round times every decoder this long at least (the best call counts), so that small
// pictures are called often enough for a stable best.
constexpr double kRoundSeconds = 0.03;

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
std::vector<uint8_t> PhotoBytes(int channels, int width, int height) {
  std::vector<uint8_t> out;
  out.reserve(size_t(width) * height * channels);
  uint32_t seed = 0x2545F491u;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int base[4] = {40 + x * 160 / width + (y * 8 / height) * 6, 60 + y * 150 / height,
                           120 + ((x + y) % 512 < 256 ? (x + y) % 256 : 255 - (x + y) % 256) / 3,
                           255 - (x * y) / (width * 8)};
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
std::vector<uint8_t> ArtBytes(int channels, int width, int height, bool flat) {
  ImageData art;
  MakeArt(art, G::IF_A8R8G8B8, width, height, flat);
  std::vector<uint8_t> out;
  out.reserve(size_t(width) * height * channels);
  for (int y = 0; y < height; ++y) {
    const uint8_t* p = art.GetLineData(y);
    for (int x = 0; x < width; ++x, p += 4) {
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

bool MakeInput(const DecodeBench& d, IAbstractFormat* codec, const std::string& file,
               int width, int height) {
  ImageData art;
  switch (d.source) {
    case Source::Saver: {
      // Icons hold at most 256 x 256 pixels.
      const bool icon = !std::strcmp(d.description, "Icon Image");
      return MakeArt(art, d.format, icon ? std::min(width, 256) : width,
                     icon ? std::min(height, 256) : height, d.flat) &&
             codec->Save(file.c_str(), &art, nullptr);
    }
    case Source::Dds:
      return MakeArt(art, d.format, width, height, d.flat) && WriteDDS(file, art);
    case Source::StbPng: {
      const int channels = int(d.format);
      const std::vector<uint8_t> rgb = d.photo ? PhotoBytes(channels, width, height)
                                               : ArtBytes(channels, width, height, d.flat);
      stbi_write_png_compression_level = 6;
      return stbi_write_png(file.c_str(), width, height, channels, rgb.data(),
                            width * channels) != 0;
    }
    case Source::StbJpeg: {
      const std::vector<uint8_t> rgb = ArtBytes(3, width, height, d.flat);
      return stbi_write_jpg(file.c_str(), width, height, 3, rgb.data(), 90) != 0;
    }
    case Source::StbTga: {
      const std::vector<uint8_t> rgba = ArtBytes(4, width, height, d.flat);
      stbi_write_tga_with_rle = 1;
      return stbi_write_tga(file.c_str(), width, height, 4, rgba.data()) != 0;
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

// Bare libpng: every row into one buffer, 16-bit samples stripped, palettes expanded; with
// bgra, 32-bit rows in the pictures' byte order (blue, green, red, alpha or 255): grey
// widened to colour, the filler and the byte swap.
struct BareJump {
  jmp_buf jump;
};
void BarePngError(png_structp png, png_const_charp) {
  longjmp(static_cast<BareJump*>(png_get_error_ptr(png))->jump, 1);
}
bool BarePng(const std::string& file, bool bgra = false) {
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
  if (bgra) {
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
  }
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

// Bare libjpeg: RGB rows into one buffer with the library's default settings, or with
// bgra the pictures' 32-bit byte order (blue, green, red, 255) by libjpeg-turbo's own
// extended colour space.
struct BareJpegError {
  jpeg_error_mgr pub;
  jmp_buf jump;
};
void BareJpegExit(j_common_ptr cinfo) { longjmp(reinterpret_cast<BareJpegError*>(cinfo->err)->jump, 1); }
bool BareJpeg(const std::string& file, bool bgra = false) {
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
  cinfo.out_color_space = bgra ? JCS_EXT_BGRA : JCS_RGB;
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

// The host's load average as Wine shows it ("-" where there is none), so a table can be
// judged by how busy the machine was.
std::string LoadAverage() {
  FILE* f = std::fopen("Z:\\proc\\loadavg", "r");
  if (!f) return "-";
  char line[128] = {};
  const bool got = std::fgets(line, sizeof line, f) != nullptr;
  std::fclose(f);
  if (!got) return "-";
  double one = 0, five = 0, fifteen = 0;
  if (std::sscanf(line, "%lf %lf %lf", &one, &five, &fifteen) != 3) return "-";
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %.2f %.2f", one, five, fifteen);
  return text;
}

// The best time of each function within one round: they run in turn, so that a busy
// moment of the machine hits them alike.
std::vector<double> BestInRound(const std::vector<std::function<void()>>& fns, int calls) {
  std::vector<double> best(fns.size(), 1e30);
  for (int i = 0; i < calls; ++i) {
    for (size_t k = 0; k < fns.size(); ++k) {
      const double start = Now();
      fns[k]();
      best[k] = std::min(best[k], Now() - start);
    }
  }
  return best;
}

struct Spread {
  double min = 0, median = 0, max = 0;
  bool valid = false;
};
Spread SpreadOf(std::vector<double> values) {
  Spread s;
  if (values.empty()) return s;
  std::sort(values.begin(), values.end());
  s.min = values.front();
  s.max = values.back();
  const size_t n = values.size();
  s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  s.valid = true;
  return s;
}
// "min med max", or "-" for a comparison that does not apply.
std::string Show(const Spread& s) {
  if (!s.valid) return "-";
  char text[48];
  std::snprintf(text, sizeof text, "%.2f %.2f %.2f", s.min, s.median, s.max);
  return text;
}

// One file decoded by the codec, the manager and the references; prints one row.
// wide: PNG and JPEG are decoded to 32 bits as well (at the large size).
void BenchFile(const DecodeBench& d, IAbstractFormat* codec, const std::string& file, bool wide) {
  ImageFormatManager* manager = ImageFormatManager::Instance();
  int width = 0, height = 0;
  size_t bytes = 0;
  bool ok = true, managerOk = true;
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
  IAbstractFormat* used = nullptr;
  auto throughManager = [&] {
    ImageData* image = manager->LoadImage(file.c_str(), &used);
    managerOk = managerOk && image && used == codec;
    delete image;
  };
  ours();
  throughManager();
  char size[32];
  std::snprintf(size, sizeof size, "%d x %d", width, height);
  if (!ok || !managerOk) {
    std::printf("%-11s %-16s %-11s FAILED to load %s%s%s\n", d.description, d.label, size,
                file.c_str(), ok ? " through the manager, which chose " : "",
                ok ? (used ? used->GetDescription() : "none") : "");
    return;
  }
  std::vector<uint8_t> from(bytes, 1), to(bytes);
  const bool png = !std::strcmp(d.description, "PNG Image");
  const bool jpeg = !std::strcmp(d.description, "JPEG Image");
  const bool withStb = StbReads(d.description);
  const bool withBare = png || jpeg;
  bool stbRead = true, bareRead = true;
  std::vector<std::function<void()>> fns = {
      ours, throughManager, [&] { std::memcpy(to.data(), from.data(), bytes); }};
  if (withStb) fns.push_back([&] { stbRead = StbDecode(file) && stbRead; });
  if (withBare) fns.push_back([&] { bareRead = (png ? BarePng(file) : BareJpeg(file)) && bareRead; });
  const size_t stb = 3, bare = withStb ? 4 : 3;
  // At the large size (and for the fixtures), PNG and JPEG also decode to 32 bits: the codec asked for the
  // format the renderer widens pictures to, beside the bare library writing that layout.
  AbstractImageFileFormat* common = dynamic_cast<AbstractImageFileFormat*>(codec);
  const bool with32 = withBare && common && wide;
  bool ok32 = true, bare32Read = true;
  const size_t codec32 = fns.size(), bare32 = fns.size() + 1, twoPass = fns.size() + 2;
  if (with32) {
    fns.push_back([&] {
      ImageData* image = common->LoadImageAs(file.c_str(), G::IF_A8R8G8B8);
      ok32 = ok32 && image && image->GetImageFormat() == G::IF_A8R8G8B8;
      delete image;
    });
    fns.push_back(
        [&] { bare32Read = (png ? BarePng(file, true) : BareJpeg(file, true)) && bare32Read; });
    // How a 32-bit picture was had before the codecs could decode into it: the file's own
    // format, widened in a second pass.
    fns.push_back([&] {
      ImageData* image = codec->LoadImage(file.c_str());
      ok32 = ok32 && image && image->ConvertSelfTo(G::IF_A8R8G8B8);
      delete image;
    });
  }

  // Calls per round: enough for kRoundSeconds of the codec's decodes.
  const double once = BestInRound({ours}, 3)[0];
  const int calls = std::clamp(int(kRoundSeconds / std::max(once, 1e-7)), 5, 2000);
  std::vector<double> codecTime, perMemcpy, codecStb, managerStb, codecBare, managerBare,
      managerCodec, time32, codec32Bare32, twoPassBare32;
  for (int round = 0; round < kRounds; ++round) {
    const std::vector<double> t = BestInRound(fns, calls);
    if (with32) {
      time32.push_back(t[codec32]);
      codec32Bare32.push_back(t[codec32] / t[bare32]);
      twoPassBare32.push_back(t[twoPass] / t[bare32]);
    }
    codecTime.push_back(t[0]);
    managerCodec.push_back(t[1] / t[0]);
    perMemcpy.push_back(t[0] / t[2]);
    if (withStb) codecStb.push_back(t[0] / t[stb]), managerStb.push_back(t[1] / t[stb]);
    if (withBare) codecBare.push_back(t[0] / t[bare]), managerBare.push_back(t[1] / t[bare]);
  }
  if (!ok || !managerOk) {
    std::printf("%-11s %-16s %-11s FAILED on a repeated load\n", d.description, d.label, size);
    return;
  }
  if (!stbRead) codecStb.clear(), managerStb.clear();
  if (!bareRead) codecBare.clear(), managerBare.clear();
  if (!ok32 || !bare32Read) time32.clear(), codec32Bare32.clear(), twoPassBare32.clear();
  char ms32[16] = "-";
  if (!time32.empty()) std::snprintf(ms32, sizeof ms32, "%.4f", SpreadOf(time32).median * 1000.0);
  std::printf("%-11s %-16s %-11s %9.4f %8.1f %15s %15s %15s %15s %15s %9s %15s %15s%s\n",
              d.description, d.label, size, SpreadOf(codecTime).median * 1000.0,
              SpreadOf(perMemcpy).median, Show(SpreadOf(codecStb)).c_str(),
              Show(SpreadOf(managerStb)).c_str(), Show(SpreadOf(codecBare)).c_str(),
              Show(SpreadOf(managerBare)).c_str(), Show(SpreadOf(managerCodec)).c_str(), ms32,
              Show(SpreadOf(codec32Bare32)).c_str(), Show(SpreadOf(twoPassBare32)).c_str(),
              with32 && !ok32 ? " 32-bit FAILED" : "");
  std::fflush(stdout);
}

// Only the decoders whose description starts with filter; every one for null.
void BenchDecoders(const char* filter) {
  ImageFormatManager* manager = ImageFormatManager::Instance();
  std::printf(
      "\nDecoding: %d rounds, each the best of enough calls for %.0f ms of decodes. Ratios\n"
      "are min / median / max over the rounds of one time over another on the same file\n"
      "(below 1: faster): the codec called directly and through the format manager, over\n"
      "stb_image and over the bare library (libpng, libjpeg); manager/codec is the\n"
      "manager's cost beside the codec's own. ms is the codec's median best; /memcpy the\n"
      "codec's time over a copy of the decoded bytes. At %d x %d (and for the fixtures), PNG\n"
      "and JPEG are also decoded to 32 bits: ms32 is the codec asked for format 7 (LoadImageAs), 32/bare32 its\n"
      "time over the bare library's own decode to blue, green, red, alpha, 2pass/bare32\n"
      "the same for LoadImage's picture widened by ConvertSelfTo afterwards.\n"
      "Load average at the start: %s\n",
      kRounds, kRoundSeconds * 1000.0, kLargest, kLargest, LoadAverage().c_str());
  std::printf("%-11s %-16s %-11s %9s %8s %15s %15s %15s %15s %15s %9s %15s %15s\n", "codec",
              "input", "picture", "ms", "/memcpy", "codec/stb", "manager/stb", "codec/bare",
              "manager/bare", "manager/codec", "ms32", "32/bare32", "2pass/bare32");
  int index = 0;
  for (const PictureSize& size : kDecodeSizes) {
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
        const bool perSize = std::strstr(d.fixture, "%d") != nullptr;
        if (!perSize && size.width != kLargest) continue;
        char name[MAX_PATH];
        std::snprintf(name, sizeof name, d.fixture, size.width, size.height);
        file = std::string("data/") + name;
      } else {
        file = TempFile(d.description, codec->GetFilter(), index++);
        temporary = MakeInput(d, codec, file, size.width, size.height);
        if (!temporary) {
          std::printf("%-11s %-16s could not write %s\n", d.description, d.label, file.c_str());
          continue;
        }
      }
      BenchFile(d, codec, file, size.width == kLargest);
      if (temporary) DeleteFileA(file.c_str());
    }
  }
  std::printf("Load average at the end: %s\n", LoadAverage().c_str());
}

}  // namespace

// With an argument (a codec's description, "PNG" for instance), only those decoders run.
int main(int argc, char** argv) {
  BenchDecoders(argc < 2 ? nullptr : argv[1]);
  return 0;
}
