// Doubles for the level drawing and the play state: image sections by name, a renderer
// that keeps the uploaded meshes and the 3-D sprite quads, and the state requests posted.
#pragma once

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <map>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "foundation/EventQueue.h"
#include "foundation/Matrix4.h"
#include "framework/XMesh.h"
#include "interfaces/XVertexBuffer.h"
#include "testsupport/NullRenderer.h"

namespace PlayTest {

class SectionAsset : public Trevane::Asset::XAsset {
 public:
  explicit SectionAsset(const XTextureSection& section) : m_Section(section) {}
  bool Unload() override { return true; }
  void* Get(const char*) override { return &m_Section; }

 private:
  XTextureSection m_Section;
};

// Image sections added by name; everything else from the world's loader, whose handles the
// world's sound double names.
class SectionLoader : public GameTest::FakeAssetLoader {
 public:
  explicit SectionLoader(GameTest::FakeAssetLoader& others) : m_Others(others) {}
  ~SectionLoader() override {
    for (auto& entry : m_Sections) delete entry.second;
  }
  // A section of width x height pixels with the given UVs.
  void Add(const std::string& name, int width, int height, float u0 = 0, float u1 = 1,
           float v0 = 0, float v1 = 1) {
    XTextureSection s;
    s.Width = width;
    s.Height = height;
    s.U0 = u0;
    s.U1 = u1;
    s.V0 = v0;
    s.V1 = v1;
    delete m_Sections[name];
    m_Sections[name] = new SectionAsset(s);
  }
  // A section the 2-D painters draw (they skip sections without a texture).
  void AddDrawn(const std::string& name, int width, int height) {
    Add(name, width, height);
    XTextureSection s = *static_cast<XTextureSection*>(m_Sections[name]->Get(""));
    s.Texture = reinterpret_cast<XTexture*>(&m_Texture);
    delete m_Sections[name];
    m_Sections[name] = new SectionAsset(s);
  }
  Trevane::Asset::XAsset* GetAsset(int type, const char* name) override {
    if (type == Trevane::Asset::AT_IMAGESECTION) {
      auto it = m_Sections.find(name);
      return it == m_Sections.end() ? nullptr : it->second;
    }
    return m_Others.GetAsset(type, name);
  }

 private:
  GameTest::FakeAssetLoader& m_Others;
  std::map<std::string, SectionAsset*> m_Sections;
  int m_Texture = 0;
};

// One RenderSection3d call with the world transform it was drawn under.
struct tSpriteQuad {
  float Corners[4][3];
  int Width = 0, Height = 0;  // of the section drawn
  uint32_t Colour = 0;
  matrix4 World;
};

// The level's vertex buffers in tests: 36-byte vertices (position, normal, colour, UV)
// written by SetVertex; what a test does not read does nothing.
class LevelFormatBuffer : public XVertexBuffer {
 public:
  bool Create(uint32_t) override { return true; }
  bool Create(int, uint32_t) override { return true; }
  bool CopyFrom(XVertexBuffer*) override { return false; }
  void Release() override {}
  bool Restore() override { return true; }
  void FillFromMesh(Mesh::IMesh*) override {}
  void AddVertex(const float[3], float, uint32_t, const float[2]) override {}
  void AddVertex(const float[3], uint32_t, const float[2]) override {}
  int CalcVertexSize(uint32_t) override { return 36; }
  float* GetPosition(float out[3], int) override { return out; }
  float* GetNormal(float out[3], int) override { return out; }
  float GetRHW(int) override { return 1.0f; }
  uint32_t GetDiffuse(int) override { return 0; }
  float* GetTexCoord(float out[2], int) override { return out; }
};

// A vertex buffer of the level format in memory; each Update hands what it holds, as a
// mesh of three vertices a face, to the callback.
class RecordingBuffer : public LevelFormatBuffer {
 public:
  RecordingBuffer(int primitives, uint32_t format, std::function<void(const XMesh&)> uploaded)
      : m_Format(format), m_Data(size_t(primitives > 0 ? primitives : 0) * 3 * 9, 0.0f),
        m_Uploaded(std::move(uploaded)) {}
  void SetVertex(int index, const float position[3], const float normal[3], float, uint32_t diffuse,
                 const float uv[2]) override {
    if (index < 0 || index >= GetVertexCount()) return;
    float* v = &m_Data[size_t(index) * 9];
    std::copy(position, position + 3, v);
    std::copy(normal, normal + 3, v + 3);
    std::memcpy(v + 6, &diffuse, 4);
    std::copy(uv, uv + 2, v + 7);
  }
  int GetVertexCount() override { return int(m_Data.size() / 9); }
  int GetPrimitiveCount() override { return GetVertexCount() / 3; }
  uint32_t GetFormat() override { return m_Format; }
  void Update() override {
    XMesh mesh;
    for (int f = 0; f < GetPrimitiveCount(); ++f) {
      Mesh::Face face(uint32_t(f * 3), uint32_t(f * 3 + 1), uint32_t(f * 3 + 2));
      for (int c = 0; c < 3; ++c) {
        const float* v = &m_Data[size_t(f * 3 + c) * 9];
        mesh.AddVertex(v[0], v[1], v[2]);
        face.Normal[c] = Vector3(v[3], v[4], v[5]);
        std::memcpy(&face.Colour[c], v + 6, 4);
        face.TU[c] = v[7];
        face.TV[c] = v[8];
      }
      mesh.AddFace(face);
    }
    m_Uploaded(mesh);
  }
  void* GetData() override { return m_Data.data(); }

 private:
  uint32_t m_Format;
  std::vector<float> m_Data;
  std::function<void(const XMesh&)> m_Uploaded;
};

// Keeps a copy of every mesh uploaded (made from a mesh, or written into a buffer and
// sent) and counts the buffers alive.
class MeshRenderer : public TestSupport::NullRenderer {
 public:
  XVertexBuffer* CreateVertexBuffer(int primitives, uint32_t format) override {
    Formats.push_back(format);
    m_Buffers.emplace_back(new RecordingBuffer(primitives, format,
                                               [this](const XMesh& mesh) { Meshes.push_back(mesh); }));
    Alive.push_back(m_Buffers.back().get());
    return Alive.back();
  }
  XVertexBuffer* CreateVertexBufferFromMesh(Mesh::IMesh* mesh, uint32_t format) override {
    Formats.push_back(format);
    Meshes.push_back(*static_cast<XMesh*>(mesh));
    m_Tokens.emplace_back();
    XVertexBuffer* buffer = reinterpret_cast<XVertexBuffer*>(&m_Tokens.back());
    Alive.push_back(buffer);
    return buffer;
  }
  void DestroyVertexBuffer(XVertexBuffer* buffer) override {
    ++Destroyed;
    for (auto it = Alive.begin(); it != Alive.end(); ++it)
      if (*it == buffer) {
        Alive.erase(it);
        return;
      }
    ++Unknown;
  }
  bool RenderVertexBuffer(XVertexBuffer* buffer, int start, int count) override {
    Drawn.push_back(buffer);
    DrawnRanges.push_back({start, count});
    Order.push_back("mesh");
    return true;
  }
  void SetTexture(int, XTexture*) override { Order.push_back("texture"); }
  bool SetState(eState type, eStateValue value, uint32_t) override {
    if (type == RS_CULLMODE) Order.push_back(value == RSV_CULL_NONE ? "cull none" : "cull on");
    return true;
  }
  void SetTransform(int type, const matrix4* m) override {
    if (type == TS_WORLD) m_World = *m;
    if (type == TS_VIEW) View = *m;
  }
  void RenderSection3d(const float p1[3], const float p2[3], const float p3[3],
                       const float p4[3], const XTextureSection* section, uint32_t c1, uint32_t,
                       uint32_t, uint32_t, int) override {
    tSpriteQuad q;
    const float* p[4] = {p1, p2, p3, p4};
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 3; ++j) q.Corners[i][j] = p[i][j];
    q.Width = section ? section->Width : -1;
    q.Height = section ? section->Height : -1;
    q.Colour = c1;
    q.World = m_World;
    Quads.push_back(q);
    Order.push_back("quad");
  }

  // A 2-D section drawn: the section's own size, where and how large it was drawn.
  struct tSection2d {
    int SectionWidth, SectionHeight, X, Y, Width, Height;
  };
  void RenderSection2d(int x, int y, const XTextureSection* section, uint32_t, int width,
                       int height, int, float) override {
    if (section) Sections2d.push_back({section->Width, section->Height, x, y, width, height});
  }

  std::vector<tSection2d> Sections2d;
  std::vector<XMesh> Meshes;
  std::vector<uint32_t> Formats;
  std::vector<XVertexBuffer*> Alive;
  std::vector<XVertexBuffer*> Drawn;
  std::vector<std::pair<int, int>> DrawnRanges;  // first triangle and count of each draw
  std::vector<tSpriteQuad> Quads;
  std::vector<std::string> Order;
  matrix4 View;
  int Destroyed = 0;
  int Unknown = 0;

 private:
  std::deque<char> m_Tokens;  // addresses that stand for buffers
  std::vector<std::unique_ptr<RecordingBuffer>> m_Buffers;
  matrix4 m_World;
};

// "App.ChangeState", "App.PushState" and "App.PopState" as posted, in order: the request
// name's last word and the event's text ("Change GSMenu", "Push GSOptions", "Pop").
class StateRequests : public IGlobalEventListener {
 public:
  StateRequests() {
    EventQueue* q = EventQueue::Instance();
    for (const char* name : {"App.ChangeState", "App.PushState", "App.PopState"})
      m_Ids[q->RegisterEvent(name)] = name;
    q->AddGlobalListener(this);
  }
  ~StateRequests() override {
    EventQueue* q = EventQueue::Instance();
    q->ProcessEvents();
    q->RemoveGlobalListener(this);
  }
  void OnGlobalEvent(const tGlobalEvent& e) override {
    auto it = m_Ids.find(e.Id);
    if (it == m_Ids.end()) return;
    const std::string name = it->second;
    std::string word = name == "App.ChangeState" ? "Change" : name == "App.PushState" ? "Push" : "Pop";
    Seen.push_back(e.Text.empty() ? word : word + " " + e.Text);
  }
  // Delivers what was posted and returns everything seen so far.
  const std::vector<std::string>& Take() {
    EventQueue::Instance()->ProcessEvents();
    return Seen;
  }
  std::vector<std::string> Seen;

 private:
  std::map<int, std::string> m_Ids;
};

}  // namespace PlayTest
