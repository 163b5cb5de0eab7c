// CFormatBTN: the engine's BTN pictures: u16 width, u16 height, one palette index a pixel.
#include "FormatBTN.h"

#include <cstdint>
#include <vector>

#include "imaging/ImageData.h"
#include "imaging/ImageSet.h"

using Zor::Graphic::ImageData;

namespace {

// The files carry no palette: every BTN picture is shown through this fixed one, stored
// as 6-bit values (0 to 63) that are scaled by 4 on loading.
const uint8_t kPalette[256][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}, {59, 59, 59}, {55, 55, 55},
    {52, 52, 52}, {48, 48, 48}, {45, 45, 45}, {42, 42, 42}, {38, 38, 38}, {35, 35, 35},
    {31, 31, 31}, {28, 28, 28}, {25, 25, 25}, {21, 21, 21}, {18, 18, 18}, {14, 14, 14},
    {11, 11, 11}, {8, 8, 8},    {63, 0, 0},   {59, 0, 0},   {56, 0, 0},   {53, 0, 0},
    {50, 0, 0},   {47, 0, 0},   {44, 0, 0},   {41, 0, 0},   {38, 0, 0},   {34, 0, 0},
    {31, 0, 0},   {28, 0, 0},   {25, 0, 0},   {22, 0, 0},   {19, 0, 0},   {16, 0, 0},
    {63, 54, 54}, {63, 46, 46}, {63, 39, 39}, {63, 31, 31}, {63, 23, 23}, {63, 16, 16},
    {63, 8, 8},   {63, 0, 0},   {63, 42, 23}, {63, 38, 16}, {63, 34, 8},  {63, 30, 0},
    {57, 27, 0},  {51, 24, 0},  {45, 21, 0},  {39, 19, 0},  {63, 63, 54}, {63, 63, 46},
    {63, 63, 39}, {63, 63, 31}, {63, 62, 23}, {63, 61, 16}, {63, 61, 8},  {63, 61, 0},
    {57, 54, 0},  {51, 49, 0},  {45, 43, 0},  {39, 39, 0},  {33, 33, 0},  {28, 27, 0},
    {22, 21, 0},  {16, 16, 0},  {52, 63, 23}, {49, 63, 16}, {45, 63, 8},  {40, 63, 0},
    {36, 57, 0},  {32, 51, 0},  {29, 45, 0},  {24, 39, 0},  {54, 63, 54}, {47, 63, 46},
    {39, 63, 39}, {32, 63, 31}, {24, 63, 23}, {16, 63, 16}, {8, 63, 8},   {0, 63, 0},
    {0, 63, 0},   {0, 59, 0},   {0, 56, 0},   {0, 53, 0},   {1, 50, 0},   {1, 47, 0},
    {1, 44, 0},   {1, 41, 0},   {1, 38, 0},   {1, 34, 0},   {1, 31, 0},   {1, 28, 0},
    {1, 25, 0},   {1, 22, 0},   {1, 19, 0},   {1, 16, 0},   {54, 63, 63}, {46, 63, 63},
    {39, 63, 63}, {31, 63, 62}, {23, 63, 63}, {16, 63, 63}, {8, 63, 63},  {0, 63, 63},
    {0, 57, 57},  {0, 51, 51},  {0, 45, 45},  {0, 39, 39},  {0, 33, 33},  {0, 28, 28},
    {0, 22, 22},  {0, 16, 16},  {23, 47, 63}, {16, 44, 63}, {8, 42, 63},  {0, 39, 63},
    {0, 35, 57},  {0, 31, 51},  {0, 27, 45},  {0, 23, 39},  {54, 54, 63}, {46, 47, 63},
    {39, 39, 63}, {31, 32, 63}, {23, 24, 63}, {16, 16, 63}, {8, 9, 63},   {0, 1, 63},
    {0, 0, 63},   {0, 0, 59},   {0, 0, 56},   {0, 0, 53},   {0, 0, 50},   {0, 0, 47},
    {0, 0, 44},   {0, 0, 41},   {0, 0, 38},   {0, 0, 34},   {0, 0, 31},   {0, 0, 28},
    {0, 0, 25},   {0, 0, 22},   {0, 0, 19},   {0, 0, 16},   {60, 54, 63}, {57, 46, 63},
    {54, 39, 63}, {52, 31, 63}, {50, 23, 63}, {47, 16, 63}, {45, 8, 63},  {42, 0, 63},
    {38, 0, 57},  {32, 0, 51},  {29, 0, 45},  {24, 0, 39},  {20, 0, 33},  {17, 0, 28},
    {13, 0, 22},  {10, 0, 16},  {63, 54, 63}, {63, 46, 63}, {63, 39, 63}, {63, 31, 63},
    {63, 23, 63}, {63, 16, 63}, {63, 8, 63},  {63, 0, 63},  {56, 0, 57},  {50, 0, 51},
    {45, 0, 45},  {39, 0, 39},  {33, 0, 33},  {27, 0, 28},  {22, 0, 22},  {16, 0, 16},
    {63, 58, 55}, {63, 56, 52}, {63, 54, 49}, {63, 53, 47}, {63, 51, 44}, {63, 49, 41},
    {63, 47, 39}, {63, 46, 36}, {63, 44, 32}, {63, 41, 28}, {63, 39, 24}, {60, 37, 23},
    {58, 35, 22}, {55, 34, 21}, {52, 32, 20}, {50, 31, 19}, {47, 30, 18}, {45, 28, 17},
    {42, 26, 16}, {40, 25, 15}, {39, 24, 14}, {36, 23, 13}, {34, 22, 12}, {32, 20, 11},
    {29, 19, 10}, {27, 18, 9},  {23, 16, 8},  {21, 15, 7},  {18, 14, 6},  {16, 12, 6},
    {14, 11, 5},  {10, 8, 3},   {38, 38, 47}, {33, 33, 41}, {28, 28, 36}, {23, 23, 31},
    {19, 19, 25}, {14, 14, 20}, {9, 9, 15},   {5, 5, 10},   {63, 59, 9},  {63, 55, 7},
    {63, 52, 6},  {63, 48, 5},  {63, 45, 3},  {63, 41, 2},  {63, 38, 1},  {63, 35, 0},
    {57, 31, 0},  {52, 27, 0},  {46, 23, 0},  {41, 20, 0},  {36, 16, 0},  {30, 12, 0},
    {25, 8, 0},   {20, 5, 0},   {63, 35, 0},  {63, 29, 0},  {63, 23, 0},  {63, 17, 0},
    {63, 11, 0},  {63, 5, 0},   {63, 0, 0},   {0, 0, 0},
};

// Constructing this one instance at static initialisation runs the base class constructor with the
// codec's name, pattern and formats. kPalette holds only constants, so it is ready before any
// constructor runs.
CFormatBTN s_FormatBTN;

}  // namespace

// IF_INDEXED8 is the sole format listed because the file stores exactly one byte a pixel: Decode
// creates that format and Save copies rows on the same assumption.
CFormatBTN::CFormatBTN()
    : AbstractImageFileFormat("BTN Image", "*.btn", FormatSet(Zor::Graphic::IF_INDEXED8)) {}

// The file begins directly with its width and has no signature bytes to test, so the name alone
// decides.
bool CFormatBTN::IsFileOfType(const char* fileName) { return NameEndsWith(fileName, "BTN"); }

ImageSet* CFormatBTN::ReadFile(const char* fileName) {
  // The name is tested again before any decoding, because nearly any four leading bytes would pass
  // as a width and height. A file with another ending gives nullptr instead of a meaningless
  // picture.
  return NameEndsWith(fileName, "BTN") ? AbstractImageFileFormat::ReadFile(fileName) : nullptr;
}

ImageSet* CFormatBTN::ReadProbed(FileProbe& probe) {
  // Same name rule as ReadFile, for a file that has already been opened as a probe.
  return NameEndsWith(probe.Name(), "BTN") ? DecodeProbed(probe) : nullptr;
}

// Turns the four header bytes and the indices after them into a set of one frame, or returns
// nullptr if the size is refused or the pixels can't be created.
ImageSet* CFormatBTN::Decode(const char*, const ByteBuffer& bytes) {
  Reader in(bytes);
  uint16_t width = in.U16();
  uint16_t height = in.U16();
  // The product is taken in 64 bits because two 16-bit sizes can overflow an int: 65535 x 65535 is
  // 4294836225. The test comes before CreateData so that a tiny file with a huge header is turned
  // away before pixels are allocated.
  if (!SizeFitsFile("CFormatBTN", int64_t(width) * height, bytes.Size, RawExpansion))
    return nullptr;

  ImageData* image = new ImageData;
  if (!image->CreateData(width, height, Zor::Graphic::IF_INDEXED8)) {
    // No set holds the image yet, so it has to be freed here.
    delete image;
    return nullptr;
  }
  // Rows are stored top row first and without padding. Each is read to its own line address, since
  // the picture's pitch may be larger than width.
  for (int y = 0; y < height; ++y) in.Read(image->GetLineData(y), width);
  for (uint32_t i = 0; i < 256; ++i) {
    // The largest entry, 63, becomes 252, so the product always fits a byte and the brightest
    // white is 252, 252, 252 rather than 255. Likewise 42 becomes 168 and 21 becomes 84.
    image->m_Palette.SetColor(i, uint8_t(kPalette[i][0] * 4), uint8_t(kPalette[i][1] * 4),
                              uint8_t(kPalette[i][2] * 4));
  }
  ImageSet* set = new ImageSet;
  set->AddFrame(image, nullptr);
  return set;
}

// Writes the header and the indices only. The picture's own palette is not stored, so a saved file
// is shown in the kPalette colours when loaded again, whatever colours it had before.
bool CFormatBTN::Save(const char* fileName, const ImageData* image, const ImageData*) {
  // Direct callers skip the manager's CanSave, and a sub-byte picture has rows shorter
  // than its width; sizes beyond 16 bits cannot be stored.
  if (!CanSave(image) || !HasPixels(image) || image->Width() > 0xFFFF ||
      image->Height() > 0xFFFF)
    return false;
  const int width = image->Width();
  const int height = image->Height();
  std::vector<uint8_t> out;
  // Four header bytes plus one byte a pixel, multiplied as size_t so that large pictures don't
  // overflow int.
  out.reserve(4 + size_t(width) * size_t(height));
  // Both sizes go out low byte first: a width of 300 (0x012C) becomes 2C 01. The limit of 0xFFFF
  // tested above ensures that the two bytes hold the whole value.
  out.push_back(uint8_t(width));
  out.push_back(uint8_t(width >> 8));
  out.push_back(uint8_t(height));
  out.push_back(uint8_t(height >> 8));
  // The header gives the width, so each row is width bytes whatever the picture's pitch.
  for (int y = 0; y < height; ++y) {
    // Rows are found through the pitch and written from the top down, the order in which Decode
    // reads them.
    const uint8_t* row = image->m_pData + size_t(y) * size_t(image->m_BytesPerLine);
    out.insert(out.end(), row, row + width);
  }
  return WriteWholeFile(fileName, out);
}
