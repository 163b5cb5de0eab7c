// The recording-device fixture of the drawing tests: the vertex layouts they read back
// from the device's draws, a renderer on the doubles, and a section whose corner pairs
// name their source.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "DrawingDoubles.h"

using Draw = DrawingDevice::tDraw;

namespace {

struct V2 {  // 0x44
  float X, Y, Z, Rhw;
  uint32_t C;
};
struct V3 {  // 0x42
  float X, Y, Z;
  uint32_t C;
};
struct VT {  // 0x144
  float X, Y, Z, Rhw;
  uint32_t C;
  float U, V;
};
struct VL {  // 0x152
  float X, Y, Z, NX, NY, NZ;
  uint32_t C;
  float U, V;
};

class Drawing : public ::testing::Test {
 protected:
  void SetUp() override { renderer.Attach(&device, &d3d); }
  // The one draw so far, waiting screen-space quads drawn first.
  const Draw& Only() {
    renderer.FlushQuads();
    EXPECT_EQ(device.Draws.size(), 1u);
    static Draw none{};
    return device.Draws.empty() ? none : device.Draws.back();
  }
  DrawingDevice device;
  FormatDirect3D d3d;
  DoubleRenderer renderer;
};

// L, R = 0.1, 0.9 and T, B = 0.2, 0.8, so that each corner's pair names its source.
XTextureSection Section(XTexture* texture, int w, int h, uint32_t flags = 0) {
  XTextureSection s;
  s.Texture = texture;
  s.Width = w;
  s.Height = h;
  s.U0 = 0.1f;
  s.U1 = 0.9f;
  s.V0 = 0.2f;
  s.V1 = 0.8f;
  s.Flags = flags;
  return s;
}

}  // namespace
