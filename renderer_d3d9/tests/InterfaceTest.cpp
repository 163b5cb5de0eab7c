// The shared renderer interface: codes, record layouts, slot order, the defaults of a
// fresh renderer and calls made before any device exists.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TestRenderer.h"
#include "testsupport/LogCapture.h"

namespace {

// Pointer-to-virtual-member values on this ABI hold 1 + the byte offset into the table.
template <class F>
long Slot(F function) {
  // Two words laid over the bytes of the member pointer: the tagged table offset, then the
  // adjustment to the object pointer. Adjust is never read; it is there so that the sizes match
  // for the copy.
  struct {
    uintptr_t Pointer;
    ptrdiff_t Adjust;
  } raw;
  // Stops the build where member pointers have another size. Without it the copy would read past
  // the argument, or drop part of it, and the slot numbers would mean nothing.
  static_assert(sizeof(function) == sizeof(raw), "member-function pointer layout");
  std::memcpy(&raw, &function, sizeof raw);
  // Taking off the tag of 1 leaves a byte offset, and dividing by the pointer size turns it into a
  // slot. Slot 5 is stored as 21 with 4-byte pointers, (21 - 1) / 4 = 5, and as 41 with 8-byte
  // ones, (41 - 1) / 8 = 5. A function that stopped being virtual would hold its address here, so
  // its row would no longer match.
  return static_cast<long>((raw.Pointer - 1) / sizeof(void*));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The shared interface

TEST(RendererInterface, StateAndModeNumbersAreTheSharedOnes) {
  // The right-hand sides are plain literals on purpose: an enumerator inserted or removed further
  // up shifts the later ones, and the samples spread over each list show it.
  EXPECT_EQ(R::RS_CLEARCOLOR, 21u);
  EXPECT_EQ(R::RS_LIGHT, 25u);
  EXPECT_EQ(R::RS_COLORWRITEENABLE, 35u);
  EXPECT_EQ(R::RS_FOGVERTEXMODE, 42u);
  // True is 0 and false is 1, the reverse of C++. A bool cast straight to a state value would
  // therefore select the opposite setting.
  EXPECT_EQ(R::RSV_TRUE, 0u);
  EXPECT_EQ(R::RSV_FALSE, 1u);
  EXPECT_EQ(R::RSV_BLENDFACTORALPHA, 16u);
  EXPECT_EQ(R::RSV_ALWAYS, 24u);
  EXPECT_EQ(R::RSV_COUNT2, 29u);
  EXPECT_EQ(R::RSV_FOG_LINEAR, 41u);
  EXPECT_EQ(R::RM_TEXTURED, 1u);
  EXPECT_EQ(R::RM_COLORED_ALPHATEST, 8u);
  // Offsets are checked as well as names, because both sides of the plug-in boundary read these
  // records as raw memory. A new or reordered field ahead of these members would move them.
  EXPECT_EQ(offsetof(tLight, Position), 16u);
  EXPECT_EQ(offsetof(tLight, Phi), 64u);
  EXPECT_EQ(offsetof(tDisplayMode, FullScreen), 12u);
}

// The table order is binary: the executable calls the plug-in through these slots. Slot 0
// and 1 are the two destructor entries, so the numbers match the documented operation
// numbers from 2 on.
TEST(RendererInterface, OperationsSitInTheirSlots) {
  using VB1 = XVertexBuffer* (R::*)(uint32_t);
  using VB2 = XVertexBuffer* (R::*)(int, uint32_t);
  // Each row pairs the slot measured from the compiled class with the number it must have.
  // CreateVertexBuffer is overloaded, so a cast picks the signature for each of its two rows. The
  // last eight rows go through CDX9RenderClass and carry the count on from 106 to 113, which means
  // a virtual added before them moves them too.
  const std::pair<long, long> slots[] = {
      {Slot(&R::OnNotify), 2},
      {Slot(&R::ServiceAdded), 3},
      {Slot(&R::ServiceRemoved), 4},
      {Slot(&R::Init), 5},
      {Slot(&R::Exit), 6},
      {Slot(&R::NotifyService), 7},
      {Slot(&R::SetEnvironment), 8},
      {Slot(&R::AddTexture), 9},
      {Slot(&R::AddVertexBuffer), 10},
      {Slot(&R::AddFont), 11},
      {Slot(&R::ReleaseAllTextures), 12},
      {Slot(&R::DestroyTexture), 13},
      {Slot(&R::DestroyAllTextures), 14},
      {Slot(&R::RestoreAllTextures), 15},
      {Slot(&R::RestoreStates), 16},
      {Slot(&R::DestroyAllVertexBuffers), 17},
      {Slot(&R::ReleaseAllVertexBuffers), 18},
      {Slot(&R::RestoreAllVertexBuffers), 19},
      {Slot(&R::RestoreAllFonts), 20},
      {Slot(&R::DestroyFont), 21},
      {Slot(&R::DestroyAllFonts), 22},
      {Slot(&R::Initialize), 23},
      {Slot(&R::Release), 24},
      {Slot(&R::ReleaseAssets), 25},
      {Slot(&R::OnResize), 26},
      {Slot(&R::IsReady), 27},
      {Slot(&R::SetTransform), 28},
      {Slot(&R::BeginScene), 29},
      {Slot(&R::EndScene), 30},
      {Slot(&R::Present), 31},
      {Slot(&R::ToggleFullscreen), 32},
      {Slot(&R::SetMode), 33},
      {Slot(&R::IsFullscreen), 34},
      {Slot(&R::GetVSync), 35},
      {Slot(&R::SetVSync), 36},
      {Slot(&R::AdjustWindowForMode), 37},
      {Slot(&R::SetState), 38},
      {Slot(&R::SetViewport), 39},
      {Slot(&R::SetViewportRect), 40},
      {Slot(&R::GetViewport), 41},
      {Slot(&R::GetInitialViewport), 42},
      {Slot(&R::GetTransform), 43},
      {Slot(&R::Width), 44},
      {Slot(&R::Height), 45},
      {Slot(&R::GetBackBufferFormat), 46},
      {Slot(&R::Clear), 47},
      {Slot(&R::IsTextureFormatSupported), 48},
      {Slot(&R::CreateTextureFromImage), 49},
      {Slot(&R::CreateTexture), 50},
      {Slot(&R::LoadTexture), 51},
      {Slot(&R::SetTexture), 52},
      {Slot(&R::CopyDataToTexture), 53},
      {Slot(&R::ImageDataFromTexture), 54},
      {Slot(&R::SetLight), 55},
      {Slot(&R::SetMaterial), 56},
      {Slot(&R::CreateVertexBufferFromMesh), 57},
      {Slot(&R::CreateVertexBufferCopy), 58},
      {Slot(static_cast<VB1>(&R::CreateVertexBuffer)), 59},
      {Slot(static_cast<VB2>(&R::CreateVertexBuffer)), 60},
      {Slot(&R::DestroyVertexBuffer), 61},
      {Slot(&R::RenderVertexBuffer), 62},
      {Slot(&R::RenderMesh), 63},
      {Slot(&R::LoadFontSquare), 64},
      {Slot(&R::LoadFont), 65},
      {Slot(&R::CreateDefaultFont), 66},
      {Slot(&R::RenderTextScaled), 67},
      {Slot(&R::RenderText), 68},
      {Slot(&R::RenderText3d), 69},
      {Slot(&R::Project), 70},
      {Slot(&R::ProjectWith), 71},
      {Slot(&R::Unproject), 72},
      {Slot(&R::GetPickRay), 73},
      {Slot(&R::RenderLine2d), 74},
      {Slot(&R::RenderLine3d), 75},
      {Slot(&R::RenderRect2d), 76},
      {Slot(&R::RenderRect3d), 77},
      {Slot(&R::RenderQuadOutline3d), 78},
      {Slot(&R::RenderTriangle3dUV), 79},
      {Slot(&R::RenderTriangle3d), 80},
      {Slot(&R::RenderTriangle2dUV), 81},
      {Slot(&R::RenderTriangle2d), 82},
      {Slot(&R::RenderQuad2d), 83},
      {Slot(&R::RenderQuad2dUV), 84},
      {Slot(&R::RenderQuad2dCorners), 85},
      {Slot(&R::RenderQuad2dFloat), 86},
      {Slot(&R::RenderQuad3dUV), 87},
      {Slot(&R::RenderQuad3dSized), 88},
      {Slot(&R::RenderQuad3dSizedPlain), 89},
      {Slot(&R::RenderQuad3d), 90},
      {Slot(&R::RenderQuad3dFull), 91},
      {Slot(&R::RenderSection3d), 92},
      {Slot(&R::RenderSection2dSized), 93},
      {Slot(&R::RenderSection2d), 94},
      {Slot(&R::RenderBoxOutline), 95},
      {Slot(&R::RenderBoundingBox), 96},
      {Slot(&R::RenderBox), 97},
      {Slot(&R::SetRenderMode), 98},
      {Slot(&R::SaveScreenshot), 99},
      {Slot(&R::EmptyHook), 100},
      {Slot(&R::GetDisplayModeCount), 101},
      {Slot(&R::GetDisplayModes), 102},
      {Slot(&R::GetPixelOffset), 103},
      {Slot(&R::Set2dScale), 104},
      {Slot(&R::Set2dOrigin), 105},
      {Slot(&CDX9RenderClass::InitDeviceObjects), 106},
      {Slot(&CDX9RenderClass::InvalidateDeviceObjects), 107},
      {Slot(&CDX9RenderClass::RestoreDeviceObjects), 108},
      {Slot(&CDX9RenderClass::DeleteDeviceObjects), 109},
      {Slot(&CDX9RenderClass::ConfirmDevice), 110},
      {Slot(&CDX9RenderClass::FindDepthStencilFormat), 111},
      {Slot(&CDX9RenderClass::SelectDefaultMode), 112},
      {Slot(&CDX9RenderClass::MsgProc), 113},
  };
  // Counts along with the rows, starting after the two destructor entries, so the table is checked
  // as well as the class.
  long expected = 2;
  for (const auto& entry : slots) {
    // A skipped or repeated row fails here and points at the table; a moved virtual function fails
    // on the next check and points at the class. When adding an operation, renumber every row
    // behind it.
    EXPECT_EQ(entry.second, expected) << "table row out of order";
    EXPECT_EQ(entry.first, entry.second) << "operation " << entry.second;
    ++expected;
  }
}

// No Initialize call is made, so these values come from construction alone.
TEST(RendererInterface, FreshRendererDefaults) {
  TestRenderer r;
  tViewport v = r.GetViewport();
  tViewport initial = r.GetInitialViewport();
  // The current and the initial viewport must start out equal: an empty rectangle, but already
  // with the full depth range of 0 to 1.
  for (const tViewport& x : {v, initial}) {
    EXPECT_EQ(x.X, 0u);
    EXPECT_EQ(x.Y, 0u);
    EXPECT_EQ(x.Width, 0u);
    EXPECT_EQ(x.Height, 0u);
    EXPECT_EQ(x.MinZ, 0.0f);
    EXPECT_EQ(x.MaxZ, 1.0f);
  }
  // Opaque black, with alpha in the top byte.
  EXPECT_EQ(r.GetClearColor(), 0xFF000000u);
  tPixelOffset offset = r.GetPixelOffset();
  // Direct3D 9 puts pixel centres on whole coordinates, so moving 2-D geometry by minus half a
  // pixel makes its edges fall between pixels.
  EXPECT_EQ(offset.X, -0.5f);
  EXPECT_EQ(offset.Y, -0.5f);
  matrix4 t;
  // Each of the five transform types, 0 to 4, starts as the identity. In a 4x4 matrix stored as 16
  // floats the diagonal sits at indices 0, 5, 10 and 15, which are the multiples of 5.
  for (int type = 0; type < 5; ++type) {
    r.GetTransform(&t, type);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(t.m[i], (i % 5 == 0) ? 1.0f : 0.0f) << type;
  }
}

// Every entry point is legal before Initialize (and after Release): results are 0 or false
// and nothing touches a device.
TEST(RendererInterface, CallsWithoutDeviceAreSafe) {
  TestRenderer r;
  EXPECT_EQ(r.Width(), 0);
  EXPECT_EQ(r.Height(), 0);
  EXPECT_FALSE(r.IsFullscreen());
  EXPECT_FALSE(r.IsReady());
  EXPECT_FALSE(r.OnResize());
  EXPECT_FALSE(r.BeginScene());
  EXPECT_EQ(r.GetBackBufferFormat(), Zor::Graphic::IF_UNKNOWN);
  // A device state reports false here, while the clear colour below is kept by the renderer itself
  // and so succeeds without a device.
  EXPECT_FALSE(r.SetState(R::RS_LIGHTING, R::RSV_TRUE, 0));
  // The value parameter doubles as a raw colour for this state, hence the cast of a number that is
  // no enumerator.
  EXPECT_TRUE(r.SetState(R::RS_CLEARCOLOR, static_cast<R::eStateValue>(0xFF102030), 0));
  EXPECT_EQ(r.GetClearColor(), 0xFF102030u);
  // These calls return nothing, so the test only shows that they come back without crashing.
  r.SetRenderMode(R::RM_COLORED);
  r.SetTexture(0, nullptr);
  tViewport v{0, 0, 10, 10, 0.0f, 1.0f};
  // The rectangle itself is valid, 10 by 10, so the refusal comes from the missing device.
  EXPECT_FALSE(r.SetViewport(&v));
  r.Clear(true, true);
  r.EndScene();
  // The result is true although no picture can be taken, so callers cannot use it as proof that a
  // file exists.
  EXPECT_TRUE(r.SaveScreenshot("never_written.tga"));
  r.Present(nullptr, nullptr);
  // Looked up after Present, so a capture put off until then would be noticed as well.
  EXPECT_FALSE(FileExists("never_written.tga"));
  EXPECT_FALSE(r.ToggleFullscreen());
  // Release without a matching Initialize still counts as success.
  EXPECT_TRUE(r.Release());
  EXPECT_FALSE(r.IsReady());
}
