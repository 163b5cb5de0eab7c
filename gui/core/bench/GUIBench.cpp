// The GUI building benchmark: one document of N labels in one dialog, each with a tooltip,
// built by the loader and added to the root (text table, tooltips and default colours and
// custom sections), then drawn once and destroyed. Run under Wine; the figures per component
// should stay flat from 1,000 to 10,000.
//
//   gui_bench [N ...] [--limit seconds]
//
// Without sizes it runs 1000 2000 5000 10000; a size whose load takes longer than the limit
// (default 60 s) ends the run, so that a slow build does not hold it for hours.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/Environment.h"
#include "foundation/KeyTable.h"
#include "foundation/LocalRegistry.h"
#include "foundation/MemoryStream.h"
#include "foundation/Service.h"
#include "foundation/XML.h"
#include "foundation/XMLElement.h"
#include "gui/GUIComponentDisplayer.h"
#include "gui/GUILoader.h"
#include "gui/widgets/Hottip.h"
#include "interfaces/IAssetLoader.h"
#include "interfaces/XAsset.h"
#include "interfaces/XFont.h"
#include "interfaces/XTexture.h"
#include "interfaces/XTextureSection.h"
#include "testsupport/FixedFont.h"
#include "testsupport/NullRenderer.h"

namespace {

using BenchFont = TestSupport::FixedFont;

// Draws nothing but has a size, so that the GUI's clipping lets the calls through.
class CountingRenderer : public TestSupport::NullRenderer {
 public:
  int Width() override { return 800; }
  int Height() override { return 600; }
  void RenderText(XFont*, int, int, const char*, uint32_t, float) override { ++calls; }
  void RenderQuad2d(int, int, int, int, uint32_t, uint32_t, uint32_t, uint32_t, float) override { ++calls; }
  void RenderSection2d(int, int, const XTextureSection*, uint32_t, int, int, int, float) override { ++calls; }
  long calls = 0;
};

class SectionAsset : public Trevane::Asset::XAsset {
 public:
  explicit SectionAsset(const XTextureSection& s) : m_Section(s) {}
  bool Unload() override { return false; }
  void* Get(const char* key) override { return key && _stricmp(key, "Section") == 0 ? &m_Section : nullptr; }

 private:
  XTextureSection m_Section;
};

// The image sections the defaults name, registered as "AssetLoader" while it lives.
class BenchAssets : public Zor::Service::ServiceImpl<Trevane::Asset::IAssetLoader> {
 public:
  BenchAssets() {
    m_Texture.Width = 64;
    m_Texture.Height = 64;
    const char* names[] = {"Skin.Button", "Skin.ButtonMouseOver", "Skin.ButtonPushed", "Skin.Arrow"};
    int y = 0;
    for (const char* name : names) {
      XTextureSection s;
      s.Texture = &m_Texture;
      s.Y = y;
      s.Width = 32;
      s.Height = 16;
      s.UpdateUV();
      y += 16;
      m_Assets[name] = std::make_unique<SectionAsset>(s);
    }
    Zor::Service::Environment::Instance()->SetService("AssetLoader", static_cast<Zor::IService*>(this));
  }
  ~BenchAssets() override { Zor::Service::Environment::Instance()->RemoveService("AssetLoader"); }

  bool Load(const char*) override { return false; }
  void Unload() override {}
  Trevane::Asset::XAsset* GetAssetByIndex(int, int) override { return nullptr; }
  Trevane::Asset::XAsset* GetAsset(int type, const char* name) override {
    if (type != Trevane::Asset::AT_IMAGESECTION || !name) return nullptr;
    auto it = m_Assets.find(name);
    return it == m_Assets.end() ? nullptr : it->second.get();
  }
  int GetAssetCount(int) override { return 0; }
  Zor::Strings::XMLElement* GetXML(int, int) override { return nullptr; }
  void SetAsset(int, int, Trevane::Asset::XAsset*) override {}
  const char* GetAttribute(int, int, const char*) override { return ""; }

 private:
  XTexture m_Texture;
  std::map<std::string, std::unique_ptr<SectionAsset>> m_Assets;
};

// The GUI group: default colours and custom sections, one dialog of n labels in a grid.
// Even labels take their tooltip from the text table, odd ones from their own text.
std::string MakeGroup(int n) {
  std::string xml =
      "<AssetGroup Type=\"GUIComponent\" TextTable=\"GUI\" Color.BTNFACE=\"FF102030\" "
      "Color.WINDOWTEXT=\"FF010203\" CustomSection.Button=\"Skin.Button\" "
      "CustomSection.ButtonMouseOver=\"Skin.ButtonMouseOver\" CustomSection.ButtonPushed=\"Skin.ButtonPushed\" "
      "CustomSection.ArrowUp=\"Skin.Arrow\" CustomSection.ArrowDown=\"Skin.Missing\">\n"
      "<Component Name=\"Big\" Class=\"GUI.Component\" X=\"0\" Y=\"0\" W=\"800\" H=\"600\" Edge=\"4\" "
      "Flags=\"0\" TextAlignment=\"15\" Caption=\"Big\">\n";
  xml.reserve(xml.size() + static_cast<size_t>(n) * 160);
  for (int i = 0; i < n; ++i) {
    const int id = 1000 + i;
    const std::string x = std::to_string((i % 20) * 40), y = std::to_string((i / 20) % 30 * 20);
    xml += "<Component Class=\"Label\" ID=\"" + std::to_string(id) + "\" X=\"" + x + "\" Y=\"" + y +
           "\" W=\"38\" H=\"18\" Edge=\"0\" Flags=\"0\" TextAlignment=\"13\" Caption=\"L" +
           std::to_string(i) + "\" ";
    if (i % 2 == 0)
      xml += "HottipID=\"" + std::to_string(id) + "\"/>\n";
    else
      xml += "HotTipText=\"Tip " + std::to_string(i) + "\"/>\n";
  }
  xml += "</Component>\n</AssetGroup>\n";
  return xml;
}

std::unique_ptr<Zor::Strings::XMLElement> ParseXml(const std::string& text) {
  XML xml;
  MemoryStream stream;
  stream.Open(DataSpan{text.data(), static_cast<uint32_t>(text.size())}, 1);
  if (!xml.Load(stream)) return nullptr;
  Zor::Strings::XMLElement::ChildIterator it(xml.GetRoot().GetFirstChild());
  for (Zor::Strings::XMLElement* e = it.Get(); e; e = it.Next())
    if (!e->GetName().empty()) return std::unique_ptr<Zor::Strings::XMLElement>(e->Clone());
  return nullptr;
}

double Seconds() { return GetTime(4); }

// Returns the load time in seconds (building plus adding), or a negative value on failure.
double Run(int n, GUIComponentDisplayer* root, CountingRenderer& renderer) {
  std::unique_ptr<Zor::Strings::XMLElement> group = ParseXml(MakeGroup(n));
  if (!group) {
    std::printf("%6d: the document does not parse\n", n);
    return -1.0;
  }
  Zor::Database::KeyTable table;
  for (int i = 0; i < n; i += 2) table.SetByKey(std::to_string(1000 + i), "Table tip " + std::to_string(i), 1);
  table.SetCurrentColumn(1);
  LocalRegistry registry;
  double build = 0, add = 0, draw = 0, teardown = 0;
  size_t tips = 0, total = 0;
  long calls = 0;
  {
    GUI::Loader loader(root);
    loader.Init(*group, &table, &registry);

    const double t0 = Seconds();
    GUI::Component* tree = loader.CreateComponent("Big");
    const double t1 = Seconds();
    if (!tree) {
      std::printf("%6d: no tree\n", n);
      return -1.0;
    }
    root->Add(tree);
    const double t2 = Seconds();
    tips = loader.GetTooltips().size();
    total = tree->GetChildren().size() + 1 + root->GetChildren().size() - 1;

    renderer.calls = 0;
    root->Update(0.016f);
    root->Display();
    const double t3 = Seconds();
    calls = renderer.calls;

    root->DeleteAll(false);
    const double t4 = Seconds();
    build = t1 - t0;
    add = t2 - t1;
    draw = t3 - t2;
    teardown = t4 - t3;
  }
  const double load = build + add;
  std::printf("%6d labels, %6zu tooltips, %6zu components: build %8.3f s, add %8.3f s, load %8.3f s "
              "(%6.2f us each); frame %7.3f s (%ld calls); destroy %7.3f s\n",
              n, tips, total, build, add, load, load * 1e6 / static_cast<double>(total), draw, calls,
              teardown);
  std::fflush(stdout);
  return load;
}

// A tooltip with a long text of words: its first draw wraps the text, later ones reuse it.
void RunTooltip(int characters, GUIComponentDisplayer* root, CountingRenderer& renderer, XFont* font) {
  auto* target = new GUIComponent(300, 300, 100, 20, 1);
  root->Add(target);
  auto* tip = dynamic_cast<GUIHottip*>(dynamic_cast<GUI::Component*>(root->Create("Hottip")));
  if (!tip) return;
  std::string text;
  while (static_cast<int>(text.size()) < characters) text += "word" + std::to_string(text.size() % 97) + " ";
  tip->SetCaption(text);
  tip->AttachTooltip(target);
  root->Add(tip);
  tip->SetFont(font);
  root->SetClipRect(0, 0, 800, 600);
  renderer.calls = 0;
  const double t0 = Seconds();
  tip->DisplayClient(root, 0, 0);
  const double t1 = Seconds();
  const long calls = renderer.calls;
  const int frames = t1 - t0 > 0.5 ? 2 : 20;
  for (int i = 0; i < frames; ++i) tip->DisplayClient(root, 0, 0);
  const double t2 = Seconds();
  std::printf("tooltip of %7d characters (%d x %d): first draw %8.3f ms, later draws %8.3f ms (%ld calls)\n",
              characters, tip->GetWidth(), tip->GetHeight(), (t1 - t0) * 1e3, (t2 - t1) * 1e3 / frames, calls);
  std::fflush(stdout);
  root->DeleteAll(false);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  double limit = 60.0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--limit") == 0 && i + 1 < argc)
      limit = std::atof(argv[++i]);
    else if (std::atoi(argv[i]) > 0)
      sizes.push_back(std::atoi(argv[i]));
  }
  if (sizes.empty()) sizes = {1000, 2000, 5000, 10000};

  GUIComponentDisplayer* root = GUIComponentDisplayer::Instance();
  CountingRenderer renderer;
  BenchFont font;
  BenchAssets assets;
  root->SetRenderer(&renderer);
  root->SetDefaultFont(&font);
  root->Resize(800, 600);
  for (int n : sizes) {
    const double load = Run(n, root, renderer);
    if (load < 0.0) return 1;
    if (load > limit) {
      std::printf("stopped: %d labels took more than %.0f s\n", n, limit);
      break;
    }
  }
  for (int characters : {1000, 10000, 100000}) RunTooltip(characters, root, renderer, &font);
  root->SetRenderer(nullptr);
  root->SetDefaultFont(nullptr);
  return 0;
}
