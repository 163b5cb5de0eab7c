// The imaging benchmark: pixel-format conversion speed beside memcpy, and codec decode times.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/IAbstractFormat.h"
#include "imaging/ImageData.h"
#include "imaging/ImageFormatManager.h"

using Zor::Graphic::ImageData;
namespace G = Zor::Graphic;

namespace {

constexpr int kSize = 2048;  // pictures are kSize x kSize
constexpr int kRepeats = 7;  // the best of these runs counts

double Now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return double(t.QuadPart) / double(frequency.QuadPart);
}

template <class Fn>
double Best(Fn fn) {
  double best = 1e30;
  for (int i = 0; i < kRepeats; ++i) {
    const double start = Now();
    fn();
    best = std::min(best, Now() - start);
  }
  return best;
}

// Noise-like pixels, so that no branch or key test is predictable.
void Fill(ImageData& image) {
  uint32_t seed = 0x12345678u;
  for (int y = 0; y < image.m_Height; ++y) {
    uint8_t* row = image.GetLineData(y);
    for (int i = 0; i < image.m_LineSize; ++i) {
      seed = seed * 1664525u + 1013904223u;
      row[i] = uint8_t(seed >> 24);
    }
  }
  for (uint32_t i = 0; i < image.m_Palette.Count(); ++i)
    image.m_Palette.SetColor(i, uint8_t(i), uint8_t(i * 3), uint8_t(i * 7));
}

struct Pair {
  uint32_t from, to;
  uint8_t useKey;
  const char* note;
};

// The pairs the renderer's texture upload and the codecs use most.
const Pair kPairs[] = {
    {G::IF_A8R8G8B8, G::IF_A8R8G8B8, 0, "raw rows"},
    {G::IF_X1R5G5B5, G::IF_A8R8G8B8, 0, ""},
    {G::IF_X1R5G5B5, G::IF_A8R8G8B8, 1, "key"},
    {G::IF_A1R5G5B5, G::IF_A8R8G8B8, 0, ""},
    {G::IF_X1R5G5B5, G::IF_X8R8G8B8, 0, ""},
    {G::IF_X8R8G8B8, G::IF_R5G6B5, 0, ""},
    {G::IF_A8R8G8B8, G::IF_X1R5G5B5, 0, ""},
    {G::IF_A8R8G8B8, G::IF_A1R5G5B5, 1, "key"},
    {G::IF_A8R8G8B8, G::IF_A4R4G4B4, 0, ""},
    {G::IF_X8R8G8B8, G::IF_A8R8G8B8, 1, "key"},
    {G::IF_A8R8G8B8, G::IF_A8R8G8B8, 1, "key"},
    {G::IF_R5G6B5, G::IF_A1R5G5B5, 1, "key"},
    {G::IF_X1R5G5B5, G::IF_R5G6B5, 0, ""},
    {G::IF_R8G8B8, G::IF_A8R8G8B8, 0, ""},
    {G::IF_R8G8B8, G::IF_R5G6B5, 0, ""},
    {G::IF_A8R8G8B8, G::IF_R8G8B8, 0, ""},
    {G::IF_INDEXED8, G::IF_A8R8G8B8, 1, "key"},
    {G::IF_A8, G::IF_A8R8G8B8, 0, ""},
};

void BenchConversions() {
  std::printf(
      "Conversions of %d x %d pictures, best of %d runs. MB/s counts the bytes of the larger\n"
      "picture of each pair; memcpy copies as many bytes in the same run.\n",
      kSize, kSize, kRepeats);
  std::printf("%-8s %-4s %8s %10s %12s %7s\n", "pair", "", "ms", "MB/s", "memcpy MB/s", "ratio");
  for (const Pair& p : kPairs) {
    ImageData source;
    ImageData target;
    if (!source.CreateData(kSize, kSize, p.from) || !target.CreateData(kSize, kSize, p.to)) {
      std::printf("%u -> %u: no memory\n", p.from, p.to);
      continue;
    }
    Fill(source);
    // memcpy moves as many bytes as the larger of the two pictures holds.
    const size_t bytes = std::max(size_t(source.m_BytesPerLine) * source.m_Height,
                                  size_t(target.m_BytesPerLine) * target.m_Height);
    std::vector<uint8_t> from(bytes, 1), copy(bytes);
    bool ok = true;
    const double convert =
        Best([&] { ok = source.ConvertInto(&target, p.useKey, 0x00FF00FF) && ok; });
    const double memcopy = Best([&] { std::memcpy(copy.data(), from.data(), bytes); });
    const double mb = double(bytes) / (1024.0 * 1024.0);
    char name[16];
    std::snprintf(name, sizeof name, "%u -> %u", p.from, p.to);
    std::printf("%-8s %-4s %8.2f %10.0f %12.0f %7.2f%s\n", name, p.note, convert * 1000.0,
                mb / convert, mb / memcopy, memcopy / convert, ok ? "" : "  FAILED");
  }
}

// Codec decode timings.
//
// One row per codec. A codec with a saver decodes a picture of the given size and format
// that its own saver wrote to a temporary file; DDS, which has no saver, decodes a file
// this program writes itself; JPEG and PNG decode the larger committed fixtures (data/
// beside this program, copied there by the build).
struct DecodeBench {
  const char* description;  // the codec's registration key
  uint32_t saveFormat;      // 0: no saver, decode the fixture
  int width, height;
  const char* fixture;  // under data/, used when saveFormat is 0 or the save fails
};

const DecodeBench kDecoders[] = {
    {"BMP Image", G::IF_R8G8B8, 1024, 1024, "bmp_24.bmp"},
    {"BMP Image", G::IF_INDEXED8, 1024, 1024, "bmp_8.bmp"},
    {"BTN Image", G::IF_INDEXED8, 1024, 1024, "btn_13x7.btn"},
    {"DDS Image", G::IF_A8R8G8B8, 1024, 1024, "dds_argb.dds"},
    {"GIF Image", G::IF_INDEXED8, 1024, 1024, "gif_global.gif"},
    {"Icon Image", G::IF_INDEXED8, 256, 256, "ico_odd_8.ico"},
    {"IGF Image", G::IF_R8G8B8, 1024, 1024, "igf_t1_d24.igf"},
    {"JPEG Image", 0, 0, 0, "jpeg_bench.jpg"},  // 512 x 512
    {"PCX Image", G::IF_R8G8B8, 1024, 1024, "pcx_24.pcx"},
    {"PCX Image", G::IF_INDEXED8, 1024, 1024, "pcx_8.pcx"},
    {"PNG Image", 0, 0, 0, "png_bench.png"},    // 512 x 512 RGBA
    {"TGA Image", G::IF_A8R8G8B8, 1024, 1024, "tga_32.tga"},
};

// A picture with smooth areas and edges, as drawn art has, so the run-length and LZW
// coders see realistic input.
bool MakeArt(ImageData& image, uint32_t format, int width, int height) {
  if (!image.CreateData(width, height, format)) return false;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t band = uint32_t((x / 24 + y / 16) % 5);
      const uint32_t r = uint32_t(x * 255 / width), g = uint32_t(y * 255 / height), b = band * 60;
      uint8_t* p = image.GetPixelData(x, y);
      switch (format) {
        case G::IF_INDEXED8: *p = uint8_t(band * 50 + (x / 64) % 50); break;
        case G::IF_R8G8B8: p[0] = uint8_t(b), p[1] = uint8_t(g), p[2] = uint8_t(r); break;
        case G::IF_X8R8G8B8:
        case G::IF_A8R8G8B8: {
          const uint32_t v = 0xFF000000u | r << 16 | g << 8 | b;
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

std::string TempFile(const char* description, const char* filter) {
  char folder[MAX_PATH];
  if (!GetTempPathA(MAX_PATH, folder)) folder[0] = 0;
  std::string name = std::string(folder) + "kestrun_bench_";
  for (const char* c = description; *c && *c != ' '; ++c) name += *c;
  // The filter's first pattern gives the extension ("*.jpg;*.jpeg" gives ".jpg").
  const char* dot = std::strchr(filter, '.');
  for (const char* c = dot; c && *c && *c != ';'; ++c) name += *c;
  return name;
}

void BenchDecoders() {
  ImageFormatManager* manager = ImageFormatManager::Instance();
  std::printf("\nDecoding (best of %d); MB/s counts the decoded picture's bytes, memcpy copies\n"
              "as many bytes in the same run.\n%-11s %-26s %10s %12s %9s %12s %7s\n",
              kRepeats, "codec", "input", "ms", "picture", "MB/s", "memcpy MB/s", "ratio");
  for (const DecodeBench& d : kDecoders) {
    IAbstractFormat* codec = manager->GetFormat(d.description);
    if (!codec) {
      std::printf("%-11s not registered\n", d.description);
      continue;
    }
    std::string file;
    std::string input;
    bool temporary = false;
    if (d.saveFormat) {
      ImageData art;
      file = TempFile(d.description, codec->GetFilter());
      const bool dds = std::strcmp(d.description, "DDS Image") == 0;
      if (MakeArt(art, d.saveFormat, d.width, d.height) &&
          (dds ? WriteDDS(file, art) : codec->Save(file.c_str(), &art, nullptr))) {
        temporary = true;
        char text[64];
        std::snprintf(text, sizeof text, "saved, format %u", d.saveFormat);
        input = text;
      }
    }
    if (!temporary) {
      file = std::string("data/") + d.fixture;
      input = d.fixture;
    }
    int width = 0, height = 0;
    size_t bytes = 0;
    bool ok = true;
    const double t = Best([&] {
      ImageData* image = codec->LoadImage(file.c_str());
      ok = ok && image;
      if (image) {
        width = image->m_Width;
        height = image->m_Height;
        bytes = size_t(image->m_BytesPerLine) * size_t(image->m_Height);
      }
      delete image;
    });
    if (temporary) DeleteFileA(file.c_str());
    if (!ok) {
      std::printf("%-11s %-26s FAILED to load %s\n", d.description, input.c_str(), file.c_str());
      continue;
    }
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    const double memcopy = Best([&] { std::memcpy(to.data(), from.data(), bytes); });
    const double mbs = double(bytes) / t / 1e6, memcpyMbs = double(bytes) / memcopy / 1e6;
    char size[32];
    std::snprintf(size, sizeof size, "%d x %d", width, height);
    std::printf("%-11s %-26s %10.3f %12s %9.1f %12.0f %7.3f\n", d.description, input.c_str(),
                t * 1000.0, size, mbs, memcpyMbs, mbs / memcpyMbs);
  }
}

}  // namespace

int main() {
  BenchConversions();
  BenchDecoders();
  return 0;
}
