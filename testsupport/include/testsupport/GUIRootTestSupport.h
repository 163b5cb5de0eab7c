// Test doubles for the GUI root tests: a fixed-width font, textures the recording renderer
// can hand out, a stand-in asset loader with hand-made assets, and a fixture that leaves the
// single GUI root as it found it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Environment.h"
#include "foundation/MemoryStream.h"
#include "foundation/Service.h"
#include "foundation/XML.h"
#include "foundation/XMLElement.h"
#include "gui/GUIComponent.h"
#include "gui/GUIComponentDisplayer.h"
#include "interfaces/IAssetLoader.h"
#include "interfaces/XAsset.h"
#include "interfaces/XFont.h"
#include "interfaces/XTexture.h"
#include "testsupport/FixedFont.h"
#include "testsupport/RecordingRenderer.h"

namespace GUIRootTest {

using TestSupport::RecordingRenderer;
using TestSupport::tRecordedCall;

using TestSupport::FixedFont;

// A renderer that makes textures (records of the requested size rounded up to powers of
// two) and destroys them again, so that pictures can be tiled.
class TextureRenderer : public RecordingRenderer {
 public:
  using RecordingRenderer::RecordingRenderer;
  ~TextureRenderer() override {
    for (XTexture* t : Live) delete t;
  }
  XTexture* CreateTexture(int width, int height, Zor::Graphic::ImageFormat format, int mipLevels,
                          bool renderTarget) override {
    RecordingRenderer::CreateTexture(width, height, format, mipLevels, renderTarget);
    auto* t = new XTexture;
    t->Width = PowerOfTwo(width);
    t->Height = PowerOfTwo(height);
    Live.push_back(t);
    return t;
  }
  void DestroyTexture(XTexture* t) override {
    RecordingRenderer::DestroyTexture(t);
    for (size_t i = 0; i < Live.size(); ++i)
      if (Live[i] == t) {
        delete t;
        Live.erase(Live.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
    ++UnknownDestroys;
  }
  static int PowerOfTwo(int n) {
    int p = 1;
    while (p < n) p <<= 1;
    return p;
  }
  std::vector<XTexture*> Live;
  int UnknownDestroys = 0;
};

// An asset answering one key with one pointer.
class FakeAsset : public Trevane::Asset::XAsset {
 public:
  FakeAsset(std::string key, void* value) : m_Key(std::move(key)), m_Value(value) {}
  bool Unload() override { return false; }
  void* Get(const char* key) override {
    return key && _stricmp(key, m_Key.c_str()) == 0 ? m_Value : nullptr;
  }

 private:
  std::string m_Key;
  void* m_Value;
};

// Assets by type and name, made by the test. Registered as "AssetLoader" while it lives.
class FakeAssetLoader : public Zor::Service::ServiceImpl<Trevane::Asset::IAssetLoader> {
 public:
  FakeAssetLoader() {
    Zor::Service::Environment::Instance()->SetService("AssetLoader", static_cast<Zor::IService*>(this));
  }
  ~FakeAssetLoader() override {
    auto* registry = Zor::Service::Environment::Instance();
    if (registry->GetService("AssetLoader") == static_cast<Zor::IService*>(this))
      registry->RemoveService("AssetLoader");
  }

  // The section is kept by the loader; the returned one may be changed by the test.
  XTextureSection& AddSection(const std::string& name, XTexture* texture, int x, int y, int w, int h,
                              uint32_t flags = 0) {
    auto section = std::make_unique<XTextureSection>();
    section->Texture = texture;
    section->X = x;
    section->Y = y;
    section->Width = w;
    section->Height = h;
    section->Flags = flags;
    section->UpdateUV();
    XTextureSection& ref = *section;
    Add(Trevane::Asset::AT_IMAGESECTION, name, "Section", section.get());
    m_Sections.push_back(std::move(section));
    return ref;
  }
  void AddFont(const std::string& name, XFont* font) { Add(Trevane::Asset::AT_FONT, name, "Font", font); }
  // An image asset whose texture names the file it was loaded from.
  XTexture& AddImage(const std::string& name, const std::string& file) {
    auto texture = std::make_unique<XTexture>();
    texture->FileName = file;
    XTexture& ref = *texture;
    Add(Trevane::Asset::AT_IMAGE, name, "Texture", texture.get());
    m_Textures.push_back(std::move(texture));
    return ref;
  }
  void Add(int type, const std::string& name, const std::string& key, void* value) {
    m_Assets[{type, name}] = std::make_unique<FakeAsset>(key, value);
  }

  bool Load(const char*) override { return false; }
  void Unload() override {}
  Trevane::Asset::XAsset* GetAssetByIndex(int, int) override { return nullptr; }
  Trevane::Asset::XAsset* GetAsset(int type, const char* name) override {
    auto it = m_Assets.find({type, name ? name : ""});
    return it == m_Assets.end() ? nullptr : it->second.get();
  }
  int GetAssetCount(int) override { return 0; }
  Zor::Strings::XMLElement* GetXML(int, int) override { return nullptr; }
  void SetAsset(int, int, Trevane::Asset::XAsset*) override {}
  const char* GetAttribute(int, int, const char*) override { return ""; }

 private:
  std::map<std::pair<int, std::string>, std::unique_ptr<FakeAsset>> m_Assets;
  std::vector<std::unique_ptr<XTextureSection>> m_Sections;
  std::vector<std::unique_ptr<XTexture>> m_Textures;
};

// The document's first element (a copy); null when the text does not parse.
inline std::unique_ptr<Zor::Strings::XMLElement> ParseXml(const std::string& text) {
  XML xml;
  MemoryStream stream;
  stream.Open(DataSpan{text.data(), static_cast<uint32_t>(text.size())}, 1);
  if (!xml.Load(stream)) return nullptr;
  Zor::Strings::XMLElement::ChildIterator it(xml.GetRoot().GetFirstChild());
  for (Zor::Strings::XMLElement* e = it.Get(); e; e = it.Next())
    if (!e->GetName().empty()) return std::unique_ptr<Zor::Strings::XMLElement>(e->Clone());
  return nullptr;
}

// A texture of a given stored size, for sections.
inline XTexture* MakeTexture(std::vector<std::unique_ptr<XTexture>>& keep, int w, int h) {
  keep.push_back(std::make_unique<XTexture>());
  keep.back()->Width = w;
  keep.back()->Height = h;
  return keep.back().get();
}

inline XTextureSection Section(XTexture* texture, int x, int y, int w, int h, uint32_t flags = 0) {
  XTextureSection s;
  s.Texture = texture;
  s.X = x;
  s.Y = y;
  s.Width = w;
  s.Height = h;
  s.Flags = flags;
  s.UpdateUV();
  return s;
}

// The root is one object for the whole process: each test starts and ends with it empty,
// without renderer, font or skin, with its first colour table and unscaled.
class RootFixture : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  void Reset() {
    GUIComponentDisplayer* root = Root();
    root->DeleteAll(false);
    root->EnableInput(true);
    root->SetFocus(nullptr);
    root->SetModal(nullptr);
    root->SetRenderer(nullptr);
    root->SetDefaultFont(nullptr);
    root->ReleaseBackground();
    root->SetTargetSize(0, 0);
    root->SetTargetOrigin(0, 0);
    root->SetVirtualSize(0, 0);
    root->SetLastButtons(0);
    root->SetOffset(0, 0);
    root->SetClipRect(0, 0, 0, 0);
    for (size_t i = 0; i < root->GetDefaultEdgeSections().size(); ++i)
      root->SetDefaultEdgeSection(static_cast<int>(i), XTextureSection{});
    for (const auto& entry : std::map<int32_t, XTextureSection>(root->GetDefaultCustomSections()))
      root->SetDefaultCustomSection(entry.first, XTextureSection{});
    for (int i = 0; i < GUI::Component::kColourCount; ++i)
      root->SetColor(i, GUIComponentDisplayer::DefaultColor(i, false));
    root->Resize(800, 600);
  }
  static GUIComponentDisplayer* Root() { return GUIComponentDisplayer::Instance(); }
};

// Calls of one name whose integer arguments start with the given values.
inline size_t CountCalls(const RecordingRenderer& r, const std::string& name, std::vector<int64_t> prefix) {
  size_t n = 0;
  for (const tRecordedCall& c : r.CallsOf(name)) {
    if (c.Ints.size() < prefix.size()) continue;
    if (std::equal(prefix.begin(), prefix.end(), c.Ints.begin())) ++n;
  }
  return n;
}

}  // namespace GUIRootTest
