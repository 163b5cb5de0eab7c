// The conversion benchmark: every (source format, target format, key flag) that
// ImageData::ConvertInto accepts, timed beside memcpy of the larger picture's bytes in the
// same run, at 2048 x 2048 (from memory) and 512 x 512 (from cache).
//
//   imaging_convert_bench.exe [runs] [from]
//
// Each run takes the best of several repeats of every pair and of memcpy, alternating, so
// a busy moment of the machine hits both alike (after one untimed round of each, which
// touches the target's pages; small pictures get more repeats); the ratio (memcpy time /
// conversion time, higher is faster) is shown as the minimum, median and maximum over the
// runs. With a source format as second argument only the pairs from that format are timed.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/Clock.h"
#include "imaging/ImageData.h"

using Zor::Graphic::ImageData;

namespace {

constexpr uint32_t kKey = 0x00FF00FF;
const uint32_t kFormats[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13};

struct Size {
  int side;
  int repeats;  // per run, the best counts
};
const Size kSizes[] = {{2048, 5}, {512, 40}};
// At least kBytesPerRun bytes (of the larger picture) a run, up to kMaxRepeats repeats.
constexpr size_t kBytesPerRun = size_t(80) << 20;
constexpr int kMaxRepeats = 200;

double Now() { return GetTime(4); }

// Noise, with about one pixel in eight in the source format's form of the key colour, so
// that neither the key test nor any branch on the pixel value is predictable.
void Fill(ImageData& image) {
  uint32_t seed = 0x9E3779B9u ^ image.m_ImageFormat;
  auto next = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return seed;
  };
  const int bytes = image.BytesPerPixel();
  for (int y = 0; y < image.m_Height; ++y) {
    uint8_t* row = image.GetLineData(y);
    for (int i = 0; i < image.m_LineSize; ++i) row[i] = uint8_t(next() >> 24);
    if (bytes == 0) continue;
    for (int x = 0; x < image.m_Width; ++x) {
      if (next() & 7) continue;
      uint8_t* p = row + ptrdiff_t(x) * bytes;
      switch (image.m_ImageFormat) {
        case Zor::Graphic::IF_INDEXED8: *p = 7; break;
        case Zor::Graphic::IF_A1R5G5B5:
        case Zor::Graphic::IF_X1R5G5B5: p[0] = 0x1F, p[1] = (x & 1) ? 0xFC : 0x7C; break;
        case Zor::Graphic::IF_R5G6B5: p[0] = 0x1F, p[1] = 0xF8; break;
        case Zor::Graphic::IF_R8G8B8:
        case Zor::Graphic::IF_X8R8G8B8:
        case Zor::Graphic::IF_A8R8G8B8: p[0] = 0xFF, p[1] = 0x00, p[2] = 0xFF; break;
        default: break;
      }
    }
  }
  for (uint32_t i = 0; i < image.m_Palette.Count(); ++i)
    image.m_Palette.SetColor(i, uint8_t(i * 5), uint8_t(i * 3), uint8_t(255 - i));
  if (image.m_Palette.Count() > 7) image.m_Palette.SetColor(7, 0xFF, 0x00, 0xFF);
}

struct Pair {
  uint32_t from, to;
  uint8_t useKey;
};

// Every pair the converter accepts, found by asking it on a small picture.
std::vector<Pair> AcceptedPairs(uint32_t onlyFrom) {
  std::vector<Pair> pairs;
  for (uint32_t from : kFormats) {
    if (onlyFrom && from != onlyFrom) continue;
    for (uint32_t to : kFormats) {
      for (uint8_t key : {0, 1}) {
        ImageData source, target;
        if (!source.CreateData(4, 2, from) || !target.CreateData(4, 2, to)) continue;
        if (source.ConvertInto(&target, key, kKey)) pairs.push_back({from, to, key});
      }
    }
  }
  return pairs;
}

struct Result {
  double convertMs = 1e30;  // best of every run
  double memcpyMs = 1e30;
  std::vector<double> ratios;  // one a run
  bool ok = true;
};

Result Time(const Pair& p, const Size& size, int runs) {
  Result r;
  ImageData source, target;
  if (!source.CreateData(size.side, size.side, p.from) ||
      !target.CreateData(size.side, size.side, p.to)) {
    r.ok = false;
    return r;
  }
  Fill(source);
  const size_t bytes = std::max(size_t(source.m_BytesPerLine) * source.m_Height,
                                size_t(target.m_BytesPerLine) * target.m_Height);
  std::vector<uint8_t> from(bytes, 1), copy(bytes);
  // One untimed round: the target's pages are first touched there, not in a timed repeat.
  r.ok = source.ConvertInto(&target, p.useKey, kKey);
  std::memcpy(copy.data(), from.data(), bytes);
  // Small pictures take more repeats, so that the best of a run is not one short sample.
  const int repeats =
      std::max(size.repeats, int(std::min<size_t>(kMaxRepeats, kBytesPerRun / bytes)));
  for (int run = 0; run < runs; ++run) {
    double convert = 1e30, memcopy = 1e30;
    for (int i = 0; i < repeats; ++i) {
      double start = Now();
      r.ok = source.ConvertInto(&target, p.useKey, kKey) && r.ok;
      convert = std::min(convert, Now() - start);
      start = Now();
      std::memcpy(copy.data(), from.data(), bytes);
      memcopy = std::min(memcopy, Now() - start);
    }
    r.convertMs = std::min(r.convertMs, convert * 1000.0);
    r.memcpyMs = std::min(r.memcpyMs, memcopy * 1000.0);
    r.ratios.push_back(memcopy / convert);
  }
  std::sort(r.ratios.begin(), r.ratios.end());
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const uint32_t onlyFrom = argc > 2 ? uint32_t(std::atoi(argv[2])) : 0;
  const std::vector<Pair> pairs = AcceptedPairs(onlyFrom);
  std::printf(
      "Every accepted conversion (%zu pairs) beside memcpy of the larger picture's bytes.\n"
      "ratio = memcpy time / conversion time (higher is faster), min / median / max of %d\n"
      "runs, each the best of %d (%d x %d) or %d (%d x %d) repeats, or more for small\n"
      "pictures (%d MB a run, up to %d); ms: the best of all.\n\n",
      pairs.size(), runs, kSizes[0].repeats, kSizes[0].side, kSizes[0].side, kSizes[1].repeats,
      kSizes[1].side, kSizes[1].side, int(kBytesPerRun >> 20), kMaxRepeats);
  std::printf("%-9s %-3s | %8s %8s %17s | %7s %7s %17s\n", "pair", "key", "ms 2048", "memcpy",
              "ratio 2048", "ms 512", "memcpy", "ratio 512");
  int atLeast[2] = {0, 0};
  for (const Pair& p : pairs) {
    char name[16];
    std::snprintf(name, sizeof name, "%u -> %u", p.from, p.to);
    std::printf("%-9s %-3s", name, p.useKey ? "key" : "");
    for (int s = 0; s < 2; ++s) {
      const Result r = Time(p, kSizes[s], runs);
      const double median = r.ratios.empty() ? 0 : r.ratios[r.ratios.size() / 2];
      if (median >= 0.9) ++atLeast[s];
      std::printf(s == 0 ? " | %8.3f %8.3f %5.2f %5.2f %5.2f" : " | %7.3f %7.3f %5.2f %5.2f %5.2f",
                  r.convertMs, r.memcpyMs, r.ratios.empty() ? 0 : r.ratios.front(), median,
                  r.ratios.empty() ? 0 : r.ratios.back());
      if (!r.ok) std::printf(" FAILED");
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  std::printf("\nmedian ratio at least 0.90: %d of %zu at %d x %d, %d of %zu at %d x %d\n",
              atLeast[0], pairs.size(), kSizes[0].side, kSizes[0].side, atLeast[1], pairs.size(),
              kSizes[1].side, kSizes[1].side);
  return 0;
}
