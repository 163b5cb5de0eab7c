// RecordingRenderer: a renderer double for GUI tests that records every call it receives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interfaces/XRenderer.h"
#include "testsupport/NullRenderer.h"

namespace TestSupport {

// One call: the operation's name, its integer and float arguments in order, the text of a
// text call, and the texture, section, font or buffer pointer it got (if any).
struct tRecordedCall {
  // The literal each method passes to Rec, equal to the method's own name. Overloads share it:
  // both CreateVertexBuffer forms log the same name and are told apart by one or two entries in
  // Ints.
  std::string Name;
  // Sixty-four bits hold both signed coordinates and unsigned colours without change: -5 stays -5
  // and 0xFFFFFFFF reads as 4294967295, not -1. Booleans are stored as 0 or 1.
  std::vector<int64_t> Ints;
  std::vector<float> Floats;
  // A copy, so it outlives the caller's buffer. A null string is logged as empty and can't be told
  // from one that was empty.
  std::string Text;
  // Good for comparing addresses only: the object isn't copied or kept alive, and may be changed
  // or gone when the test looks at the log.
  const void* Pointer = nullptr;
};

// Draws nothing. Width, height and viewport are settable; SetViewport stores the viewport
// it gets, so GetViewport answers the last one set. Creation calls return null. What a GUI,
// a widget or a game state can call is recorded; the resource-list and window operations
// are the null renderer's.
class RecordingRenderer : public NullRenderer {
 public:
  RecordingRenderer(int width = 800, int height = 600) : m_Width(width), m_Height(height) {
    // The viewport starts out covering the full size with depth 0 to 1, so a default instance
    // answers 0, 0, 800, 600 before any SetViewport.
    m_Viewport = tViewport{0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height), 0.0f, 1.0f};
  }

  // Refers to the live log. Another recorded call can reallocate the vector, so a reference to one
  // entry must not be held across calls to the renderer.
  const std::vector<tRecordedCall>& Calls() const { return m_Calls; }
  // Empties the log and leaves size, viewport and scene result alone. Don't mix it up with the
  // two-argument Clear, which is the rendering operation and adds an entry.
  void Clear() { m_Calls.clear(); }
  // Calls of one operation, in order.
  std::vector<tRecordedCall> CallsOf(const std::string& name) const {
    std::vector<tRecordedCall> out;
    for (const tRecordedCall& c : m_Calls)
      if (c.Name == name) out.push_back(c);
    return out;
  }
  // Names are compared exactly; one that no method logs gives 0, just like an operation that
  // wasn't called.
  size_t Count(const std::string& name) const { return CallsOf(name).size(); }
  // Names in call order, for sequence checks.
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const tRecordedCall& c : m_Calls) out.push_back(c.Name);
    return out;
  }
  void SetSize(int width, int height) {
    // The current viewport keeps its old value. After SetSize(1024, 768) on a default instance,
    // Width and GetInitialViewport give the new size while GetViewport still says 800 by 600.
    m_Width = width;
    m_Height = height;
  }
  // False makes BeginScene report a lost device.
  void SetSceneResult(bool ok) { m_SceneResult = ok; }

  void DestroyTexture(XTexture* t) override { Rec("DestroyTexture", {}, {}, "", t); }
  void DestroyFont(XFont* f) override { Rec("DestroyFont", {}, {}, "", f); }

  bool Initialize(int width, int height, int depthBits, HWND, bool fullScreen,
                  Zor::IEnvironment*) override {
    // The requested size goes into the log but isn't adopted: Width and Height keep answering the
    // values from the constructor or SetSize. The window and environment are left out of the
    // entry.
    Rec("Initialize", {width, height, depthBits, fullScreen});
    return true;
  }
  // Rec returns void, so the comma runs it first and then yields the result.
  bool Release() override { return Rec("Release"), true; }
  void ReleaseAssets() override { Rec("ReleaseAssets"); }
  bool OnResize() override { return Rec("OnResize"), true; }
  // Plain queries like this one, the size and viewport getters and the format check leave no
  // entry, so polling them doesn't disturb a sequence check.
  bool IsReady() override { return true; }
  // Logs the matrix's address, not its values: two calls that reuse one matrix with different
  // contents look alike.
  void SetTransform(int type, const matrix4* m) override { Rec("SetTransform", {type}, {}, "", m); }
  // The attempt is logged before the result is given, so a refused scene still leaves a BeginScene
  // entry, and its count can exceed that of EndScene.
  bool BeginScene() override { return Rec("BeginScene"), m_SceneResult; }
  void EndScene() override { Rec("EndScene"); }
  void Present(const RECT*, const RECT*) override { Rec("Present"); }
  bool ToggleFullscreen() override { return Rec("ToggleFullscreen"), true; }
  bool SetMode(const tDisplayMode* mode) override { return Rec("SetMode", {}, {}, "", mode), true; }
  bool IsFullscreen() override { return false; }
  bool SetState(eState type, eStateValue value, uint32_t stage) override {
    Rec("SetState", {type, value, stage});
    return true;
  }
  bool SetViewport(const tViewport* v) override {
    // Null leaves the stored viewport as it was and logs an entry with empty Ints and Floats,
    // which is how a test can tell it from a real one.
    if (v) {
      m_Viewport = *v;
      Rec("SetViewport", {v->X, v->Y, v->Width, v->Height}, {v->MinZ, v->MaxZ});
    } else {
      Rec("SetViewport");
    }
    return true;
  }
  bool SetViewportRect(const tViewport* v) override {
    // Logged like SetViewport but not stored, so GetViewport doesn't change.
    if (v)
      Rec("SetViewportRect", {v->X, v->Y, v->Width, v->Height}, {v->MinZ, v->MaxZ});
    else
      Rec("SetViewportRect");
    return true;
  }
  tViewport GetViewport() override { return m_Viewport; }
  tViewport GetInitialViewport() override {
    return tViewport{0, 0, static_cast<uint32_t>(m_Width), static_cast<uint32_t>(m_Height), 0.0f, 1.0f};
  }
  matrix4* GetTransform(matrix4* out, int type) override {
    // The caller's matrix comes back unwritten; it has to hold usable values beforehand, and a
    // null out gives null.
    Rec("GetTransform", {type});
    return out;
  }
  int Width() override { return m_Width; }
  int Height() override { return m_Height; }
  Zor::Graphic::ImageFormat GetBackBufferFormat() override { return Zor::Graphic::ImageFormat{}; }
  void Clear(bool target, bool zBuffer) override { Rec("Clear", {target, zBuffer}); }

  // Every format passes, so a caller goes on to the creation call, which is logged and still gives
  // null.
  bool IsTextureFormatSupported(Zor::Graphic::ImageFormat, bool) override { return true; }
  XTexture* CreateTextureFromImage(Zor::Graphic::ImageData* image, int mipLevels, uint32_t) override {
    Rec("CreateTextureFromImage", {mipLevels}, {}, "", image);
    return nullptr;
  }
  XTexture* CreateTexture(int width, int height, Zor::Graphic::ImageFormat, int mipLevels,
                          bool renderTarget) override {
    Rec("CreateTexture", {width, height, mipLevels, renderTarget});
    return nullptr;
  }
  XTexture* LoadTexture(const char* file, Zor::Graphic::ImageFormat, uint32_t colorKey,
                        int mipLevels) override {
    // Building a std::string from a null pointer is undefined, hence the swap to an empty text;
    // the font, text and screenshot methods guard theirs the same way.
    Rec("LoadTexture", {colorKey, mipLevels}, {}, file ? file : "");
    return nullptr;
  }
  void SetTexture(int stage, XTexture* t) override { Rec("SetTexture", {stage}, {}, "", t); }
  bool CopyDataToTexture(XTexture* t, Zor::Graphic::ImageData*, uint32_t, int level) override {
    Rec("CopyDataToTexture", {level}, {}, "", t);
    return false;
  }
  bool ImageDataFromTexture(XTexture* t, Zor::Graphic::ImageData*, int level) override {
    Rec("ImageDataFromTexture", {level}, {}, "", t);
    return false;
  }
  bool SetLight(int index, const tLight* light) override {
    Rec("SetLight", {index}, {}, "", light);
    return true;
  }
  bool SetMaterial(const tMaterial* material) override {
    Rec("SetMaterial", {}, {}, "", material);
    return true;
  }

  XVertexBuffer* CreateVertexBufferFromMesh(Mesh::IMesh* mesh, uint32_t format) override {
    Rec("CreateVertexBufferFromMesh", {format}, {}, "", mesh);
    return nullptr;
  }
  XVertexBuffer* CreateVertexBufferCopy(XVertexBuffer* source) override {
    Rec("CreateVertexBufferCopy", {}, {}, "", source);
    return nullptr;
  }
  XVertexBuffer* CreateVertexBuffer(uint32_t format) override {
    Rec("CreateVertexBuffer", {format});
    return nullptr;
  }
  XVertexBuffer* CreateVertexBuffer(int primitiveCount, uint32_t format) override {
    Rec("CreateVertexBuffer", {primitiveCount, format});
    return nullptr;
  }
  void DestroyVertexBuffer(XVertexBuffer* b) override { Rec("DestroyVertexBuffer", {}, {}, "", b); }
  bool RenderVertexBuffer(XVertexBuffer* b, int start, int count) override {
    Rec("RenderVertexBuffer", {start, count}, {}, "", b);
    return true;
  }
  bool RenderMesh(Mesh::IMesh* mesh) override {
    Rec("RenderMesh", {}, {}, "", mesh);
    return true;
  }

  XFont* LoadFontSquare(const char* file, uint32_t flags, uint32_t colorKey) override {
    Rec("LoadFontSquare", {flags, colorKey}, {}, file ? file : "");
    return nullptr;
  }
  XFont* LoadFont(const char* file, uint32_t colorKey) override {
    Rec("LoadFont", {colorKey}, {}, file ? file : "");
    return nullptr;
  }
  XFont* CreateDefaultFont() override {
    Rec("CreateDefaultFont");
    return nullptr;
  }
  void RenderTextScaled(XFont* font, int x, int y, const char* text, float scaleX, float scaleY,
                        uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float z) override {
    Rec("RenderTextScaled", {x, y, c1, c2, c3, c4}, {scaleX, scaleY, z}, text ? text : "", font);
  }
  void RenderText(XFont* font, int x, int y, const char* text, uint32_t colour, float z) override {
    // Ints takes the colour after the coordinates. A call at 10, 20 with text "Hi", colour 0xFF
    // and depth 0.5 logs Ints 10, 20, 255, Floats 0.5 and Text "Hi".
    Rec("RenderText", {x, y, colour}, {z}, text ? text : "", font);
  }
  void RenderText3d(XFont* font, const float position[3], const char* text, const float scale[2],
                    uint32_t colour) override {
    // Both arrays are read here, so they must not be null. Floats holds the position at 0 to 2 and
    // the scale at 3 and 4.
    Rec("RenderText3d", {colour}, {position[0], position[1], position[2], scale[0], scale[1]},
        text ? text : "", font);
  }

  float* Project(float point[3]) override {
    // The point is returned without any projection: (1, 2, 3) in gives (1, 2, 3) out, so a
    // position that a caller takes from the result is its own input. ProjectWith and Unproject do
    // likewise.
    Rec("Project", {}, {point[0], point[1], point[2]});
    return point;
  }
  float* ProjectWith(float point[3], const tViewport*, const matrix4*, const matrix4*,
                     const matrix4*) override {
    Rec("ProjectWith", {}, {point[0], point[1], point[2]});
    return point;
  }
  float* Unproject(float point[3], const tViewport*, const matrix4*, const matrix4*,
                   const matrix4*) override {
    Rec("Unproject", {}, {point[0], point[1], point[2]});
    return point;
  }
  void GetPickRay(int x, int y, float[3], float[3], float nearZ) override {
    // The two unnamed arrays receive nothing, so the caller sees whatever they held before.
    Rec("GetPickRay", {x, y}, {nearZ});
  }

  void RenderLine2d(const int p1[2], const int p2[2], uint32_t c1, uint32_t c2, float z) override {
    Rec("RenderLine2d", {p1[0], p1[1], p2[0], p2[1], c1, c2}, {z});
  }
  void RenderLine3d(const float p1[3], const float p2[3], uint32_t c1, uint32_t c2) override {
    Rec("RenderLine3d", {c1, c2}, {p1[0], p1[1], p1[2], p2[0], p2[1], p2[2]});
  }
  void RenderRect2d(const int position[2], const int size[2], uint32_t colour, float z) override {
    Rec("RenderRect2d", {position[0], position[1], size[0], size[1], colour}, {z});
  }
  void RenderRect3d(const float position[3], const float size[2], uint32_t colour) override {
    Rec("RenderRect3d", {colour}, {position[0], position[1], position[2], size[0], size[1]});
  }
  void RenderQuadOutline3d(const float[3], const float[3], const float[3], const float[3],
                           uint32_t colour) override {
    // Corners aren't logged, so a test can check that the outline was drawn and in which colour,
    // but not where.
    Rec("RenderQuadOutline3d", {colour});
  }
  void RenderTriangle3dUV(const float[3], const float[3], const float[3], const float[2],
                          const float[2], const float[2], uint32_t c1, uint32_t c2,
                          uint32_t c3) override {
    Rec("RenderTriangle3dUV", {c1, c2, c3});
  }
  void RenderTriangle3d(const float[3], const float[3], const float[3], uint32_t c1, uint32_t c2,
                        uint32_t c3) override {
    Rec("RenderTriangle3d", {c1, c2, c3});
  }
  void RenderTriangle2dUV(const int p1[2], const int p2[2], const int p3[2], const float[2],
                          const float[2], const float[2], uint32_t c1, uint32_t c2, uint32_t c3,
                          float z) override {
    Rec("RenderTriangle2dUV", {p1[0], p1[1], p2[0], p2[1], p3[0], p3[1], c1, c2, c3}, {z});
  }
  void RenderTriangle2d(const int p1[2], const int p2[2], const int p3[2], uint32_t c1, uint32_t c2,
                        uint32_t c3, float z) override {
    Rec("RenderTriangle2d", {p1[0], p1[1], p2[0], p2[1], p3[0], p3[1], c1, c2, c3}, {z});
  }
  void RenderQuad2d(int x, int y, int width, int height, uint32_t c1, uint32_t c2, uint32_t c3,
                    uint32_t c4, float z) override {
    Rec("RenderQuad2d", {x, y, width, height, c1, c2, c3, c4}, {z});
  }
  void RenderQuad2dUV(int x, int y, int width, int height, const float uv1[2], const float uv2[2],
                      const float uv3[2], const float uv4[2], uint32_t c1, uint32_t c2, uint32_t c3,
                      uint32_t c4, float z) override {
    // Floats carries u and v of the four corners at 0 to 7 and the depth at 8.
    Rec("RenderQuad2dUV", {x, y, width, height, c1, c2, c3, c4},
        {uv1[0], uv1[1], uv2[0], uv2[1], uv3[0], uv3[1], uv4[0], uv4[1], z});
  }
  void RenderQuad2dCorners(const float p1[2], const float p2[2], const float p3[2],
                           const float p4[2], const float[2], const float[2], const float[2],
                           const float[2], uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                           float z) override {
    // Nine floats again, but here 0 to 7 are the corner positions; the texture coordinates aren't
    // logged.
    Rec("RenderQuad2dCorners", {c1, c2, c3, c4},
        {p1[0], p1[1], p2[0], p2[1], p3[0], p3[1], p4[0], p4[1], z});
  }
  void RenderQuad2dFloat(float x, float y, float width, float height, const float[2],
                         const float[2], const float[2], const float[2], uint32_t c1, uint32_t c2,
                         uint32_t c3, uint32_t c4, float z) override {
    // Fractional positions would not fit Ints, so they lead Floats, and Ints starts with c1.
    Rec("RenderQuad2dFloat", {c1, c2, c3, c4}, {x, y, width, height, z});
  }
  void RenderQuad3dUV(const float[3], const float[3], const float[3], const float[3],
                      const float[2], const float[2], const float[2], const float[2], uint32_t c1,
                      uint32_t c2, uint32_t c3, uint32_t c4) override {
    Rec("RenderQuad3dUV", {c1, c2, c3, c4});
  }
  void RenderQuad3dSized(const float position[3], const float size[2], float tu0, float tv0,
                         float tu1, float tv1, uint32_t c1, uint32_t c2, uint32_t c3,
                         uint32_t c4) override {
    // Floats order: position at 0 to 2, size at 3 and 4, texture bounds at 5 to 8.
    Rec("RenderQuad3dSized", {c1, c2, c3, c4},
        {position[0], position[1], position[2], size[0], size[1], tu0, tv0, tu1, tv1});
  }
  void RenderQuad3dSizedPlain(const float position[3], const float size[2], uint32_t c1,
                              uint32_t c2, uint32_t c3, uint32_t c4) override {
    Rec("RenderQuad3dSizedPlain", {c1, c2, c3, c4},
        {position[0], position[1], position[2], size[0], size[1]});
  }
  void RenderQuad3d(const float[3], const float[3], const float[3], const float[3], float tu0,
                    float tv0, float tu1, float tv1, uint32_t c1, uint32_t c2, uint32_t c3,
                    uint32_t c4) override {
    Rec("RenderQuad3d", {c1, c2, c3, c4}, {tu0, tv0, tu1, tv1});
  }
  void RenderQuad3dFull(const float[3], const float[3], const float[3], const float[3], uint32_t c1,
                        uint32_t c2, uint32_t c3, uint32_t c4) override {
    Rec("RenderQuad3dFull", {c1, c2, c3, c4});
  }
  void RenderSection3d(const float[3], const float[3], const float[3], const float[3],
                       const XTextureSection* section, uint32_t c1, uint32_t c2, uint32_t c3,
                       uint32_t c4, int flags) override {
    Rec("RenderSection3d", {c1, c2, c3, c4, flags}, {}, "", section);
  }
  void RenderSection2dSized(int x, int y, const XTextureSection* section, uint32_t c1, uint32_t c2,
                            uint32_t c3, uint32_t c4, int width, int height, int flags,
                            float z) override {
    // Signature order is kept, so the colours come before the size: width is Ints[6] and flags
    // Ints[8]. In RenderSection2d, with its single colour, they are Ints[3] and Ints[5].
    Rec("RenderSection2dSized", {x, y, c1, c2, c3, c4, width, height, flags}, {z}, "", section);
  }
  void RenderSection2d(int x, int y, const XTextureSection* section, uint32_t colour, int width,
                       int height, int flags, float z) override {
    Rec("RenderSection2d", {x, y, colour, width, height, flags}, {z}, "", section);
  }
  void RenderBoxOutline(const float[3], const float[3], uint32_t colour) override {
    Rec("RenderBoxOutline", {colour});
  }
  void RenderBoundingBox(const BoundingBox* box, uint32_t colour) override {
    Rec("RenderBoundingBox", {colour}, {}, "", box);
  }
  void RenderBox(const float[3], const float[3], uint32_t colour) override { Rec("RenderBox", {colour}); }
  void SetRenderMode(eRenderMode mode) override { Rec("SetRenderMode", {mode}); }
  bool SaveScreenshot(const char* file) override {
    // Reports success without writing a file, so a test can check the requested name but can't
    // open the result.
    Rec("SaveScreenshot", {}, {}, file ? file : "");
    return true;
  }
  bool GetDisplayModes(tDisplayMode*, int capacityBytes) override {
    // The buffer isn't filled despite the true result, and GetDisplayModeCount keeps the base's 0.
    Rec("GetDisplayModes", {capacityBytes});
    return true;
  }

 private:
  // A braced list is taken as elements, not as a length: {3} gives one entry, 3. Arguments that
  // don't apply are passed as {} or "" to reach a later parameter.
  void Rec(const char* name, std::vector<int64_t> ints = {}, std::vector<float> floats = {},
           const std::string& text = "", const void* pointer = nullptr) {
    tRecordedCall call;
    call.Name = name;
    call.Ints = std::move(ints);
    call.Floats = std::move(floats);
    call.Text = text;
    call.Pointer = pointer;
    m_Calls.push_back(std::move(call));
  }

  // Grows by one entry per logged call until Clear() empties it, so a test over many frames may
  // want to clear between them.
  std::vector<tRecordedCall> m_Calls;
  int m_Width;
  int m_Height;
  tViewport m_Viewport;
  bool m_SceneResult = true;
};

}  // namespace TestSupport
