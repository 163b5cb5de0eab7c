// Doubles for the level drawing and the play state: image sections by name, a renderer
// that keeps the uploaded meshes and the 3-D sprite quads, and the state requests posted.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "foundation/EventQueue.h"
#include "foundation/Matrix4.h"
#include "framework/XMesh.h"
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

// Keeps a copy of every mesh uploaded and counts the buffers alive.
class MeshRenderer : public TestSupport::NullRenderer {
 public:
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
  bool RenderVertexBuffer(XVertexBuffer* buffer, int, int) override {
    Drawn.push_back(buffer);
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
  std::vector<tSpriteQuad> Quads;
  std::vector<std::string> Order;
  matrix4 View;
  int Destroyed = 0;
  int Unknown = 0;

 private:
  std::deque<char> m_Tokens;  // addresses that stand for buffers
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
