// Immediate drawing: text, lines, rectangles, triangles, quads, sections and boxes, each
// from a few vertices on the stack with one DrawPrimitiveUP; screen-space quads wait in
// one strip until something else is drawn or changed (FlushQuads).
#include <cmath>
#include <cstdint>

#include "foundation/BoundingBox.h"
#include "interfaces/XTextureSection.h"
#include "CDX9RenderClass.h"
#include "XBasicFont.h"

namespace {

// The four vertex layouts, in the byte order their format bits give.
struct tLine2dVertex {  // 0x44
  // With XYZRHW the position is already in screen pixels, so the world, view and projection
  // matrices do not touch it. The members must stay in this order, as DrawPrimitiveUP reads the
  // raw bytes.
  float X, Y, Z, Rhw;
  uint32_t Colour;
};
struct tLine3dVertex {  // 0x42
  float X, Y, Z;
  uint32_t Colour;
};
struct tLitVertex {  // 0x152
  float X, Y, Z;
  float NX, NY, NZ;
  uint32_t Colour;
  float U, V;
};
// Every member takes four bytes, so the counts are 5, 4, 7 and 9 members. The same sizeof is
// passed to DrawPrimitiveUP as the stride. The check catches added members or padding but not two
// members swapped.
static_assert(sizeof(tLine2dVertex) == 20 && sizeof(tLine3dVertex) == 16 &&
                  sizeof(tScreenVertex) == 28 && sizeof(tLitVertex) == 36,
              "vertex layouts follow their format bits");

constexpr DWORD kLine2dFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
constexpr DWORD kLine3dFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE;
// Describes tScreenVertex, which is declared outside this file; a change to that struct has to be
// matched here.
constexpr DWORD kScreenFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr DWORD kLitFormat = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Shared by the shapes without texture coordinates: every corner samples the same point, so a
// texture still bound gives one even colour over the shape.
const float kNoUV[2] = {0.0f, 0.0f};

// Vertices a strip of queued quads may reach before it is drawn.
constexpr size_t kMostQueuedVertices = 6 * 1024;

// A quad given one colour passes 0 for the other three corners.
void QuadColours(uint32_t c[4]) {
  // (red, 0, 0, 0) becomes four reds, while (red, 0, blue, 0) is left alone and its zero corners
  // stay transparent black. One coloured corner with three zero ones therefore cannot be asked
  // for.
  if (c[1] == 0 && c[2] == 0 && c[3] == 0) c[1] = c[2] = c[3] = c[0];
}

void TriangleColours(uint32_t c[3]) {
  // The rule of QuadColours for three corners: both others must be 0 before the first colour
  // spreads.
  if (c[1] == 0 && c[2] == 0) c[1] = c[2] = c[0];
}

// (p1 - p0) x (p2 - p0).
void FaceNormal(const float p0[3], const float p1[3], const float p2[3], float n[3],
                bool normalise) {
  // The order of the points sets the direction: swapping p1 and p2 turns the normal round. For
  // (0,0,0), (2,0,0), (0,3,0) the edges are (2,0,0) and (0,3,0) and the result is (0,0,6), or
  // (0,0,1) when normalised.
  const float a[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  const float b[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
  n[0] = a[1] * b[2] - a[2] * b[1];
  n[1] = a[2] * b[0] - a[0] * b[2];
  n[2] = a[0] * b[1] - a[1] * b[0];
  // Left as it is, the normal is as long as twice the triangle's area.
  if (!normalise) return;
  const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  // Points on one line give a zero vector, which is kept, as dividing it by its length would fill
  // the normal with NaN.
  if (length > 0.0f) {
    n[0] /= length;
    n[1] /= length;
    n[2] /= length;
  }
}

tLitVertex LitVertex(const float p[3], const float n[3], uint32_t colour, float u, float v) {
  return tLitVertex{p[0], p[1], p[2], n[0], n[1], n[2], colour, u, v};
}

// Corner texture coordinates of a section for the given flags (turns and mirrors), in the
// corner order top-left, top-right, bottom-left, bottom-right.
void SectionUV(const XTextureSection& section, uint32_t flags, float uv[4][2]) {
  // Works on a copy because the caller's section is const and must keep its own flags. Only the
  // low byte of the given flags is used.
  XTextureSection turned = section;
  turned.Flags = flags & 0xFF;
  turned.GetCornerUV(uv);
}

}  // namespace

// --------------------------------------------------------------------------------------
// Queued screen-space quads

void CDX9RenderClass::QueueQuad(const tScreenVertex (&corners)[4]) {
  // Corners arrive with their final positions and colours, but texture and render states are not
  // stored with them: the strip is drawn with whatever is set when it is flushed. Those states may
  // change only after a flush.
  if (!m_pd3dDevice) return;
  if (!m_QuadStrip.empty()) {
    // Two repeated corners join the quads with triangles of no area. Each quad starts on
    // an even vertex of the strip, so its two triangles keep the corner order they have
    // when the quad is drawn alone, and so its pixels.
    m_QuadStrip.push_back(m_QuadStrip.back());
    // For quads A and B the strip becomes A0 A1 A2 A3 A3 B0 B0 B1 B2 B3. The four triangles across
    // the join each repeat a corner and cover nothing, and B starts at index 6.
    m_QuadStrip.push_back(corners[0]);
  }
  // The first quad adds 4 vertices and each later one 6, so n quads take 6n - 2. At 1024 quads
  // that is 6142, still under the limit; the 1025th makes 6148 and the strip is drawn.
  m_QuadStrip.insert(m_QuadStrip.end(), corners, corners + 4);
  // Wireframe and point fills would draw the joins.
  if (!m_SolidFill || m_QuadStrip.size() >= kMostQueuedVertices) FlushQuads();
}

// Whatever draws directly calls this first, so that quads queued earlier land underneath it as the
// order of calls demands.
void CDX9RenderClass::FlushQuads() {
  // Also protects the triangle count below: the size is unsigned, and 0 - 2 would wrap to a huge
  // number.
  if (m_QuadStrip.empty()) return;
  if (m_pd3dDevice) {
    m_pd3dDevice->SetFVF(kScreenFormat);
    // A strip of n vertices holds n - 2 triangles: 2 for a single quad, 8 for two joined ones.
    m_pd3dDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, static_cast<UINT>(m_QuadStrip.size() - 2),
                                  m_QuadStrip.data(), sizeof(tScreenVertex));
  }
  // Runs without a device as well, so quads queued for a device that is gone are dropped rather
  // than drawn later. A vector keeps its capacity here, so the next strip reuses the memory.
  m_QuadStrip.clear();
}

// --------------------------------------------------------------------------------------
// Text

// Every font of this renderer is an XBasicFont; null fonts (missing assets) and null texts
// draw nothing.
void CDX9RenderClass::RenderTextScaled(XFont* font, int x, int y, const char* text, float scaleX,
                                       float scaleY, uint32_t c1, uint32_t c2, uint32_t c3,
                                       uint32_t c4, float z) {
  if (!m_pd3dDevice || !font || !text) return;
  // static_cast checks nothing at run time; it is valid only because of the rule above about the
  // class of every font.
  static_cast<XBasicFont*>(font)->DrawTextScaled(x, y, text, scaleX, scaleY, c1, c2, c3, c4, z);
}

void CDX9RenderClass::RenderText(XFont* font, int x, int y, const char* text, uint32_t colour,
                                 float z) {
  if (!m_pd3dDevice || !font || !text) return;
  static_cast<XBasicFont*>(font)->DrawText(x, y, text, colour, z);
}

void CDX9RenderClass::RenderText3d(XFont* font, const float position[3], const char* text,
                                   const float scale[2], uint32_t colour) {
  if (!m_pd3dDevice || !font || !text || !position || !scale) return;
  static_cast<XBasicFont*>(font)->DrawText(position, text, scale, colour);
}

// --------------------------------------------------------------------------------------
// Screen space

void CDX9RenderClass::Set2dScale(float scaleX, float scaleY) {
  // Zero, negative, infinite and NaN scales all fall back to 1, so a bad value can neither
  // collapse nor mirror the screen. Quads already queued were scaled when they were queued and do
  // not move, which is why no flush is needed.
  m_Scale2dX = std::isfinite(scaleX) && scaleX > 0.0f ? scaleX : 1.0f;
  m_Scale2dY = std::isfinite(scaleY) && scaleY > 0.0f ? scaleY : 1.0f;
}

void CDX9RenderClass::Set2dOrigin(float x, float y) {
  // Negative origins are allowed; only infinite and NaN values are replaced. As with the scale,
  // queued quads keep the origin they were given.
  m_Origin2dX = std::isfinite(x) ? x : 0.0f;
  m_Origin2dY = std::isfinite(y) ? y : 0.0f;
}

void CDX9RenderClass::RenderLine2d(const int p1[2], const int p2[2], uint32_t c1, uint32_t c2,
                                   float z) {
  if (!m_pd3dDevice) return;
  // An end colour of 0 means the start colour, so a line cannot fade to 0.
  if (c2 == 0) c2 = c1;
  // Subtracted, where quads add it: the placement the GUI's outlines are drawn for.
  const float ox = m_PixelOffset.X - m_Origin2dX, oy = m_PixelOffset.Y - m_Origin2dY;
  const float sx = m_Scale2dX, sy = m_Scale2dY;
  // Only the pixel offset changes sign; the origin is still added, since it is subtracted twice.
  // With a scale of 2, an origin of 10 and a pixel offset of 0.5, x = 100 gives 200 - (0.5 - 10) =
  // 209.5, where a quad would get 210.5.
  const tLine2dVertex v[2] = {
      {static_cast<float>(p1[0]) * sx - ox, static_cast<float>(p1[1]) * sy - oy, z, 1.0f, c1},
      {static_cast<float>(p2[0]) * sx - ox, static_cast<float>(p2[1]) * sy - oy, z, 1.0f, c2}};
  // Must come before SetFVF, because flushing sets the format of the quads and would leave the
  // wrong one for this line.
  FlushQuads();
  m_pd3dDevice->SetFVF(kLine2dFormat);
  m_pd3dDevice->DrawPrimitiveUP(D3DPT_LINELIST, 1, v, sizeof(tLine2dVertex));
}

void CDX9RenderClass::RenderRect2d(const int position[2], const int size[2], uint32_t colour,
                                   float z) {
  if (!m_pd3dDevice) return;
  const int x0 = position[0], y0 = position[1];
  // The size counts pixels and both ends are drawn on, hence the -1: x = 10 with a width of 5 runs
  // from 10 to 14. This happens before the 2D scale is applied.
  const int x1 = x0 + size[0] - 1, y1 = y0 + size[1] - 1;
  const int topLeft[2] = {x0, y0}, topRight[2] = {x1, y0};
  const int bottomLeft[2] = {x0, y1}, bottomRight[2] = {x1, y1};
  RenderLine2d(topLeft, topRight, colour, colour, z);
  RenderLine2d(topRight, bottomRight, colour, colour, z);
  RenderLine2d(topLeft, bottomLeft, colour, colour, z);
  RenderLine2d(bottomLeft, bottomRight, colour, colour, z);
}

void CDX9RenderClass::RenderQuad2dUV(int x, int y, int width, int height, const float uv1[2],
                                     const float uv2[2], const float uv3[2], const float uv4[2],
                                     uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                                     float z) {
  if (!m_pd3dDevice) return;
  uint32_t c[4] = {c1, c2, c3, c4};
  QuadColours(c);
  // Both are added after scaling, so the origin is in real screen pixels and is not itself scaled.
  const float ox = m_PixelOffset.X + m_Origin2dX, oy = m_PixelOffset.Y + m_Origin2dY;
  const float sx = m_Scale2dX, sy = m_Scale2dY;
  const float left = static_cast<float>(x) * sx + ox, top = static_cast<float>(y) * sy + oy;
  // Scales the sum rather than adding a scaled width. A quad at 10 with width 20 and its neighbour
  // at 30 both compute 30 * sx + ox, so they share the edge exactly, without a gap or overlap from
  // rounding.
  const float right = static_cast<float>(x + width) * sx + ox;
  const float bottom = static_cast<float>(y + height) * sy + oy;
  // rhw 0.9 rather than 1.0: the quads have always been drawn so.
  const tScreenVertex v[4] = {{left, top, z, 0.9f, c[0], uv1[0], uv1[1]},
                              {right, top, z, 0.9f, c[1], uv2[0], uv2[1]},
                              {left, bottom, z, 0.9f, c[2], uv3[0], uv3[1]},
                              {right, bottom, z, 0.9f, c[3], uv4[0], uv4[1]}};
  // The order top-left, top-right, bottom-left, bottom-right is what a strip needs: its triangles
  // are corners 0 1 2 and 1 2 3, meeting on the diagonal.
  QueueQuad(v);
}

void CDX9RenderClass::RenderQuad2d(int x, int y, int width, int height, uint32_t c1,
                                   uint32_t c2, uint32_t c3, uint32_t c4, float z) {
  // The bound texture is not changed here, so a caller wanting plain colours has to see to that
  // first.
  RenderQuad2dUV(x, y, width, height, kNoUV, kNoUV, kNoUV, kNoUV, c1, c2, c3, c4, z);
}

void CDX9RenderClass::RenderQuad2dFloat(float x, float y, float width, float height,
                                        const float uv1[2], const float uv2[2],
                                        const float uv3[2], const float uv4[2], uint32_t c1,
                                        uint32_t c2, uint32_t c3, uint32_t c4, float z) {
  if (!m_pd3dDevice) return;
  uint32_t c[4] = {c1, c2, c3, c4};
  QuadColours(c);
  const float sx = m_Scale2dX, sy = m_Scale2dY;
  // Unlike the integer version, m_PixelOffset is left out, so a fractional position is used as
  // given: x = 1.5 with scale 2 and origin 10 lands on 13.
  const float ox = m_Origin2dX, oy = m_Origin2dY;
  const float left = x * sx + ox, top = y * sy + oy;
  const float right = (x + width) * sx + ox, bottom = (y + height) * sy + oy;
  const tScreenVertex v[4] = {{left, top, z, 1.0f, c[0], uv1[0], uv1[1]},
                              {right, top, z, 1.0f, c[1], uv2[0], uv2[1]},
                              {left, bottom, z, 1.0f, c[2], uv3[0], uv3[1]},
                              {right, bottom, z, 1.0f, c[3], uv4[0], uv4[1]}};
  QueueQuad(v);
}

void CDX9RenderClass::RenderQuad2dCorners(const float p1[2], const float p2[2],
                                          const float p3[2], const float p4[2],
                                          const float uv1[2], const float uv2[2],
                                          const float uv3[2], const float uv4[2], uint32_t c1,
                                          uint32_t c2, uint32_t c3, uint32_t c4, float z) {
  if (!m_pd3dDevice) return;
  uint32_t c[4] = {c1, c2, c3, c4};
  QuadColours(c);
  const float sx = m_Scale2dX, sy = m_Scale2dY;
  const float ox = m_Origin2dX, oy = m_Origin2dY;
  // The points may form any four-sided shape but must come in strip order, with p2 and p3 on the
  // shared diagonal. Points listed around the edge would give two overlapping triangles instead.
  // As in RenderQuad2dFloat, no pixel offset is added.
  const tScreenVertex v[4] = {{p1[0] * sx + ox, p1[1] * sy + oy, z, 1.0f, c[0], uv1[0], uv1[1]},
                              {p2[0] * sx + ox, p2[1] * sy + oy, z, 1.0f, c[1], uv2[0], uv2[1]},
                              {p3[0] * sx + ox, p3[1] * sy + oy, z, 1.0f, c[2], uv3[0], uv3[1]},
                              {p4[0] * sx + ox, p4[1] * sy + oy, z, 1.0f, c[3], uv4[0], uv4[1]}};
  QueueQuad(v);
}

void CDX9RenderClass::RenderTriangle2dUV(const int p1[2], const int p2[2], const int p3[2],
                                         const float uv1[2], const float uv2[2],
                                         const float uv3[2], uint32_t c1, uint32_t c2,
                                         uint32_t c3, float z) {
  if (!m_pd3dDevice) return;
  uint32_t c[3] = {c1, c2, c3};
  TriangleColours(c);
  const float ox = m_PixelOffset.X + m_Origin2dX, oy = m_PixelOffset.Y + m_Origin2dY;
  const float sx = m_Scale2dX, sy = m_Scale2dY;
  auto px = [&](const int p[2]) { return static_cast<float>(p[0]) * sx + ox; };
  auto py = [&](const int p[2]) { return static_cast<float>(p[1]) * sy + oy; };
  const tScreenVertex v[3] = {{px(p1), py(p1), z, 1.0f, c[0], uv1[0], uv1[1]},
                              {px(p2), py(p2), z, 1.0f, c[1], uv2[0], uv2[1]},
                              {px(p3), py(p3), z, 1.0f, c[2], uv3[0], uv3[1]}};
  // A lone triangle does not fit the strip of quads, so it is drawn at once, after the quads
  // queued before it.
  FlushQuads();
  m_pd3dDevice->SetFVF(kScreenFormat);
  m_pd3dDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(tScreenVertex));
}

void CDX9RenderClass::RenderTriangle2d(const int p1[2], const int p2[2], const int p3[2],
                                       uint32_t c1, uint32_t c2, uint32_t c3, float z) {
  RenderTriangle2dUV(p1, p2, p3, kNoUV, kNoUV, kNoUV, c1, c2, c3, z);
}

// --------------------------------------------------------------------------------------
// World space

void CDX9RenderClass::RenderLine3d(const float p1[3], const float p2[3], uint32_t c1,
                                   uint32_t c2) {
  if (!m_pd3dDevice) return;
  if (c2 == 0) c2 = c1;
  // These positions are not yet transformed: they go through the matrices set on the device at the
  // time of the call.
  const tLine3dVertex v[2] = {{p1[0], p1[1], p1[2], c1}, {p2[0], p2[1], p2[2], c2}};
  FlushQuads();
  m_pd3dDevice->SetFVF(kLine3dFormat);
  m_pd3dDevice->DrawPrimitiveUP(D3DPT_LINELIST, 1, v, sizeof(tLine3dVertex));
}

void CDX9RenderClass::RenderRect3d(const float position[3], const float size[2],
                                   uint32_t colour) {
  if (!m_pd3dDevice) return;
  const float x0 = position[0], y0 = position[1], z = position[2];
  // No -1 here, unlike RenderRect2d: these are distances, not pixels, so x = 2 with a size of 3
  // ends at 5. The rectangle always lies in the plane of position's z.
  const float x1 = x0 + size[0], y1 = y0 + size[1];
  const float a[3] = {x0, y0, z}, b[3] = {x1, y0, z}, c[3] = {x1, y1, z}, d[3] = {x0, y1, z};
  RenderLine3d(a, b, colour, colour);
  RenderLine3d(b, c, colour, colour);
  RenderLine3d(c, d, colour, colour);
  RenderLine3d(d, a, colour, colour);
}

void CDX9RenderClass::RenderQuadOutline3d(const float p1[3], const float p2[3], const float p3[3],
                                          const float p4[3], uint32_t colour) {
  if (!m_pd3dDevice) return;
  // The points go round the edge here, while RenderQuad3d takes them in strip order. To outline
  // the same quad, a caller has to swap the last two.
  RenderLine3d(p1, p2, colour, colour);
  RenderLine3d(p2, p3, colour, colour);
  RenderLine3d(p3, p4, colour, colour);
  RenderLine3d(p4, p1, colour, colour);
}

void CDX9RenderClass::RenderTriangle3dUV(const float p1[3], const float p2[3], const float p3[3],
                                         const float uv1[2], const float uv2[2],
                                         const float uv3[2], uint32_t c1, uint32_t c2,
                                         uint32_t c3) {
  if (!m_pd3dDevice) return;
  uint32_t c[3] = {c1, c2, c3};
  TriangleColours(c);
  float n[3];
  // One normal serves all three corners, so the triangle is lit as a flat face, and its side
  // follows from the order of the points.
  FaceNormal(p1, p2, p3, n, true);
  const tLitVertex v[3] = {LitVertex(p1, n, c[0], uv1[0], uv1[1]),
                           LitVertex(p2, n, c[1], uv2[0], uv2[1]),
                           LitVertex(p3, n, c[2], uv3[0], uv3[1])};
  FlushQuads();
  m_pd3dDevice->SetFVF(kLitFormat);
  m_pd3dDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(tLitVertex));
}

void CDX9RenderClass::RenderTriangle3d(const float p1[3], const float p2[3], const float p3[3],
                                       uint32_t c1, uint32_t c2, uint32_t c3) {
  RenderTriangle3dUV(p1, p2, p3, kNoUV, kNoUV, kNoUV, c1, c2, c3);
}

void CDX9RenderClass::RenderQuad3dUV(const float p1[3], const float p2[3], const float p3[3],
                                     const float p4[3], const float uv1[2], const float uv2[2],
                                     const float uv3[2], const float uv4[2], uint32_t c1,
                                     uint32_t c2, uint32_t c3, uint32_t c4) {
  if (!m_pd3dDevice) return;
  uint32_t c[4] = {c1, c2, c3, c4};
  QuadColours(c);
  // Lighting scales with the length of this normal unless the device is set to normalise normals;
  // for a flat 2 by 3 rectangle the length is 6. p4 plays no part, so a bent quad is lit by its
  // first triangle.
  float n[3];
  // Unlike RenderQuad3d, this normal keeps its length.
  FaceNormal(p1, p2, p3, n, false);
  const tLitVertex v[4] = {LitVertex(p1, n, c[0], uv1[0], uv1[1]),
                           LitVertex(p2, n, c[1], uv2[0], uv2[1]),
                           LitVertex(p3, n, c[2], uv3[0], uv3[1]),
                           LitVertex(p4, n, c[3], uv4[0], uv4[1])};
  FlushQuads();
  m_pd3dDevice->SetFVF(kLitFormat);
  m_pd3dDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(tLitVertex));
}

void CDX9RenderClass::RenderQuad3d(const float p1[3], const float p2[3], const float p3[3],
                                   const float p4[3], float tu0, float tv0, float tu1, float tv1,
                                   uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4) {
  if (!m_pd3dDevice) return;
  uint32_t c[4] = {c1, c2, c3, c4};
  QuadColours(c);
  float n[3];
  FaceNormal(p1, p2, p3, n, true);
  // tu0 and tu1 run from p1 to p2, tv0 and tv1 from p1 to p3, so p1 is the texture's top-left
  // corner when the ranges rise.
  const tLitVertex v[4] = {LitVertex(p1, n, c[0], tu0, tv0), LitVertex(p2, n, c[1], tu1, tv0),
                           LitVertex(p3, n, c[2], tu0, tv1), LitVertex(p4, n, c[3], tu1, tv1)};
  FlushQuads();
  m_pd3dDevice->SetFVF(kLitFormat);
  m_pd3dDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(tLitVertex));
}

void CDX9RenderClass::RenderQuad3dFull(const float p1[3], const float p2[3], const float p3[3],
                                       const float p4[3], uint32_t c1, uint32_t c2, uint32_t c3,
                                       uint32_t c4) {
  RenderQuad3d(p1, p2, p3, p4, 0.0f, 0.0f, 1.0f, 1.0f, c1, c2, c3, c4);
}

void CDX9RenderClass::RenderQuad3dSized(const float position[3], const float size[2], float tu0,
                                        float tv0, float tu1, float tv1, uint32_t c1,
                                        uint32_t c2, uint32_t c3, uint32_t c4) {
  if (!m_pd3dDevice) return;
  const float x = position[0], y = position[1], z = position[2];
  // The quad grows from position towards larger x and y at a constant z, with tv0 on the edge at
  // position's y. With positive sizes the normal points along +z.
  const float p2[3] = {x + size[0], y, z};
  const float p3[3] = {x, y + size[1], z};
  const float p4[3] = {x + size[0], y + size[1], z};
  RenderQuad3d(position, p2, p3, p4, tu0, tv0, tu1, tv1, c1, c2, c3, c4);
}

void CDX9RenderClass::RenderQuad3dSizedPlain(const float position[3], const float size[2],
                                             uint32_t c1, uint32_t c2, uint32_t c3,
                                             uint32_t c4) {
  // The empty texture range puts every corner at (0, 0), as kNoUV does for the other shapes.
  RenderQuad3dSized(position, size, 0.0f, 0.0f, 0.0f, 0.0f, c1, c2, c3, c4);
}

void CDX9RenderClass::RenderBoxOutline(const float min[3], const float max[3], uint32_t colour) {
  if (!m_pd3dDevice) return;
  // Corners 0-3 on the min-z face, 4-7 above them on the max-z face.
  const float corner[8][3] = {{min[0], min[1], min[2]}, {max[0], min[1], min[2]},
                              {max[0], max[1], min[2]}, {min[0], max[1], min[2]},
                              {min[0], min[1], max[2]}, {max[0], min[1], max[2]},
                              {max[0], max[1], max[2]}, {min[0], max[1], max[2]}};
  // The first four edges go round the min-z face, the next four round the max-z face, and the last
  // four join corner i to corner i + 4.
  static const int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                    {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (const auto& edge : kEdges) RenderLine3d(corner[edge[0]], corner[edge[1]], colour, colour);
}

void CDX9RenderClass::RenderBoundingBox(const BoundingBox* box, uint32_t colour) {
  if (!m_pd3dDevice || !box) return;
  // An axis-aligned box is fully given by its two extremes; a turned one needs its eight real
  // corners.
  if (!box->IsOriented()) {
    const Vector3& lo = box->GetMin();
    const Vector3& hi = box->GetMax();
    const float min[3] = {lo.x, lo.y, lo.z};
    const float max[3] = {hi.x, hi.y, hi.z};
    RenderBoxOutline(min, max, colour);
    return;
  }
  // Relies on GetCorner numbering the corners as RenderBoxOutline does: 0-3 round one face and 4-7
  // in the same order round the opposite one. With another numbering, some lines would cut across
  // the faces.
  static const int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                    {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (const auto& edge : kEdges) {
    const Vector3 a = box->GetCorner(edge[0]);
    const Vector3 b = box->GetCorner(edge[1]);
    const float p1[3] = {a.x, a.y, a.z};
    const float p2[3] = {b.x, b.y, b.z};
    RenderLine3d(p1, p2, colour, colour);
  }
}

void CDX9RenderClass::RenderBox(const float position[3], const float size[3], uint32_t colour) {
  if (!m_pd3dDevice) return;
  const float x0 = position[0], y0 = position[1], z0 = position[2];
  const float x1 = x0 + size[0], y1 = y0 + size[1], z1 = z0 + size[2];
  const float uv[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
  // Each face lists its corners in strip order as seen from outside, so with positive sizes every
  // normal points outwards. On the front face the edges are (w,0,0) and (0,-h,0), giving
  // (0,0,-w*h). The side faces start at y1, which puts the top of the texture at the larger y.
  const float faces[6][4][3] = {
      {{x0, y1, z0}, {x1, y1, z0}, {x0, y0, z0}, {x1, y0, z0}},  // front
      {{x1, y1, z0}, {x1, y1, z1}, {x1, y0, z0}, {x1, y0, z1}},  // right
      {{x1, y1, z1}, {x0, y1, z1}, {x1, y0, z1}, {x0, y0, z1}},  // back
      {{x0, y1, z1}, {x0, y1, z0}, {x0, y0, z1}, {x0, y0, z0}},  // left
      {{x0, y1, z1}, {x1, y1, z1}, {x0, y1, z0}, {x1, y1, z0}},  // top
      {{x0, y0, z0}, {x1, y0, z0}, {x0, y0, z1}, {x1, y0, z1}},  // bottom
  };
  for (const auto& f : faces)
    RenderQuad3dUV(f[0], f[1], f[2], f[3], uv[0], uv[1], uv[2], uv[3], colour, colour, colour,
                   colour);
}

// --------------------------------------------------------------------------------------
// Sections

void CDX9RenderClass::RenderSection2dSized(int x, int y, const XTextureSection* section,
                                           uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                                           int width, int height, int flags, float z) {
  // A missing section asset arrives as null.
  if (!m_pd3dDevice || !section) return;
  // Bound before the quad is queued, since the strip is drawn with the texture set when it is
  // flushed.
  SetTexture(0, section->Texture);
  // -1 asks for the section's own size; any other value, 0 included, is taken as it is.
  if (width == -1) width = section->Width;
  if (height == -1) height = section->Height;
  // Given flags replace the section's own rather than adding to them, so passing 0 switches them
  // all off and only -1 keeps them.
  const uint32_t bits = (flags == -1 ? section->Flags : static_cast<uint32_t>(flags)) & 0xFF;
  // Bit 1 swaps the sides, so a 64 by 16 section covers 16 by 64 pixels. It also swaps sizes given
  // by the caller. This has to come before the alignment below, which works with the size as
  // drawn.
  if (bits & 1) {
    const int drawnWidth = height;
    height = width;
    width = drawnWidth;
  }
  // 0x10 centres on x and 0x80 puts the last column on x. With x = 100 and a width of 64 they give
  // 68 and 37, the latter covering columns 37 to 100. Setting both adds both shifts.
  if (bits & 0x10) x -= width / 2;
  if (bits & 0x80) x += 1 - width;
  // The vertical pair is 0x20 for the centre and 0x40 for the last row on y: y = 50 with a height
  // of 16 becomes 42 or 35.
  if (bits & 0x20) y -= height / 2;
  if (bits & 0x40) y += 1 - height;
  float uv[4][2];
  SectionUV(*section, bits, uv);
  // Alignment was worked out in unscaled units and the 2D scale comes in here, so the section
  // stays aligned to the scaled point.
  RenderQuad2dUV(x, y, width, height, uv[0], uv[1], uv[2], uv[3], c1, c2, c3, c4, z);
}

void CDX9RenderClass::RenderSection2d(int x, int y, const XTextureSection* section,
                                      uint32_t colour, int width, int height, int flags,
                                      float z) {
  RenderSection2dSized(x, y, section, colour, colour, colour, colour, width, height, flags, z);
}

void CDX9RenderClass::RenderSection3d(const float p1[3], const float p2[3], const float p3[3],
                                      const float p4[3], const XTextureSection* section,
                                      uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                                      int flags) {
  if (!m_pd3dDevice || !section) return;
  SetTexture(0, section->Texture);
  // -1 and the mask work as in RenderSection2dSized, but the flags reach only the texture
  // coordinates: the corners are the caller's, and no bit moves or resizes them.
  const uint32_t bits = (flags == -1 ? section->Flags : static_cast<uint32_t>(flags)) & 0xFF;
  float uv[4][2];
  SectionUV(*section, bits, uv);
  // The corners have to come as top-left, top-right, bottom-left, bottom-right to match the order
  // SectionUV fills in.
  RenderQuad3dUV(p1, p2, p3, p4, uv[0], uv[1], uv[2], uv[3], c1, c2, c3, c4);
}
