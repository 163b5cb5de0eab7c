// PixelConverter: ImageData::ConvertInto's work over one table of row loops.
#pragma once

#include <cstdint>

#include "ConvertRows.h"

namespace Zor::Graphic {

class ImageData;

// The conversions of ImageData::ConvertInto with the row loops of one processor level.
// ImageData converts through the one made for the processor it runs on; tests make one for
// each narrower level, as every level must give the same bytes.
class PixelConverter {
 public:
  // The loops the features allow, which must be the processor's or fewer.
  explicit PixelConverter(const ConvertRows::CpuFeatures& features)
      : m_Rows(ConvertRows::MakeTable(features)) {}

  // The converter of the processor this runs on, made at its first use.
  static const PixelConverter& ForThisProcessor();

  // ImageData::ConvertInto of source.
  bool ConvertInto(const ImageData& source, ImageData* target, uint8_t useColorKey,
                   uint32_t colorKey, int x, int y, int w, int h) const;

  const ConvertRows::RowTable& Rows() const { return m_Rows; }

 private:
  ConvertRows::RowTable m_Rows;
};

}  // namespace Zor::Graphic
