// XTextureSection's UV computations, compiled into both the executable and the renderer plug-in.
#include "interfaces/XTextureSection.h"

#include <utility>

#include "interfaces/XTexture.h"

void XTextureSection::UpdateUV() {
  if (!Texture || Texture->Width == 0 || Texture->Height == 0) {
    U0 = U1 = V0 = V1 = 0.0f;
    return;
  }
  const float width = static_cast<float>(Texture->Width);
  const float height = static_cast<float>(Texture->Height);
  U0 = static_cast<float>(X) / width;
  V0 = static_cast<float>(Y) / height;
  U1 = static_cast<float>(X + Width) / width;
  V1 = static_cast<float>(Y + Height) / height;
}

void XTextureSection::GetCornerUV(float uv[4][2]) const {
  enum { TL, TR, BL, BR };
  float c[4][2] = {{U0, V0}, {U1, V0}, {U0, V1}, {U1, V1}};
  if (Flags & 0x4) {
    std::swap(c[TL][0], c[TR][0]);
    std::swap(c[BL][0], c[BR][0]);
  }
  if (Flags & 0x8) {
    std::swap(c[TL][1], c[BL][1]);
    std::swap(c[TR][1], c[BR][1]);
  }
  // Each quarter turn moves every corner's coordinates one corner on, counter-clockwise.
  static const int kFrom[4][4] = {
      {TL, TR, BL, BR},  // no turn
      {TR, BR, TL, BL},  // TL <- TR, TR <- BR, BL <- TL, BR <- BL
      {BR, BL, TR, TL},
      {BL, TL, BR, TR},  // TL <- BL, TR <- TL, BL <- BR, BR <- TR
  };
  const int* from = kFrom[Flags & 0x3];
  for (int corner = 0; corner < 4; ++corner) {
    uv[corner][0] = c[from[corner]][0];
    uv[corner][1] = c[from[corner]][1];
  }
}
