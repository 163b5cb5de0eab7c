// The image section record: a rectangle of a texture with its UVs and turn/mirror flags.
#pragma once

#include <cstdint>

class XTexture;

struct XTextureSection {
  XTexture* Texture = nullptr;
  int Width = 0;
  int Height = 0;
  int X = 0;
  int Y = 0;
  float U0 = 0, U1 = 0;  // left, right
  float V0 = 0, V1 = 0;  // top, bottom
  // Bits 0-1: quarter turns; bit 2: mirror horizontally; bit 3: mirror vertically.
  uint32_t Flags = 0;

  // Recomputes the UVs from the pixel rectangle and the texture's stored size; all four
  // are 0 without a texture.
  void UpdateUV();
  // The corner coordinates after mirroring and turning, as TL, TR, BL, BR (u, v) pairs.
  void GetCornerUV(float uv[4][2]) const;
  // The drawn size: width and height exchange at one or three quarter turns.
  int DisplayWidth() const { return (Flags & 1) ? Height : Width; }
  int DisplayHeight() const { return (Flags & 1) ? Width : Height; }
};
