// Font test fixtures: font files written byte by byte, glyph-grid pictures, temporary files.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace FontFixtures {

struct Letter {
  uint32_t Code;
  uint32_t Width;
  uint32_t Height;
  std::vector<uint8_t> Pixels;  // height rows of packed pixels, as the file holds them
};

inline void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// An alpha letter (format 8) whose pixel (x, y) is value(x, y).
inline Letter AlphaLetter(uint32_t code, uint32_t w, uint32_t h,
                          const std::function<uint8_t(int, int)>& value) {
  Letter l{code, w, h, {}};
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) l.Pixels.push_back(value(int(x), int(y)));
  return l;
}

inline Letter SolidLetter(uint32_t code, uint32_t w, uint32_t h, uint8_t alpha = 0xFF) {
  return AlphaLetter(code, w, h, [alpha](int, int) { return alpha; });
}

// Version, format, count N (the letters' number unless given), chunk 1 with the letters,
// then the terminating chunk id 0 unless left out.
inline std::vector<uint8_t> FontBytes(const std::vector<Letter>& letters, uint8_t format = 8,
                                      uint8_t version = 3, bool terminator = true,
                                      int64_t count = -1) {
  std::vector<uint8_t> out{version, format};
  PutU32(out, count < 0 ? static_cast<uint32_t>(letters.size()) : static_cast<uint32_t>(count));
  PutU32(out, 1);
  for (const Letter& l : letters) {
    PutU32(out, l.Code);
    PutU32(out, l.Width);
    PutU32(out, l.Height);
    out.insert(out.end(), l.Pixels.begin(), l.Pixels.end());
  }
  if (terminator) PutU32(out, 0);
  return out;
}

// A file in the test's folder, deleted again by the owner.
class TempFile {
 public:
  TempFile(const std::string& name, const std::vector<uint8_t>& bytes) : m_Name(name) {
    FILE* f = std::fopen(name.c_str(), "wb");
    if (f) {
      if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
  }
  ~TempFile() { DeleteFileA(m_Name.c_str()); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const char* Name() const { return m_Name.c_str(); }

 private:
  std::string m_Name;
};

}  // namespace FontFixtures
