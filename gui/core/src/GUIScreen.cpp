// GUIScreen: construction, its XML attribute and the drawing of its picture.
#include "gui/GUIScreen.h"

#include <algorithm>

#include "foundation/Environment.h"
#include "foundation/Log.h"
#include "foundation/XMLElement.h"
#include "framework/CloneFactory.h"
#include "gui/GUIComponentDisplayer.h"
#include "interfaces/IAssetLoader.h"
#include "interfaces/XTexture.h"

namespace {

// Registers and draws the GUI class known as "Screen", which shows a picture named by its "Image"
// attribute. Parsing stores only that name; the asset lookup and the loading of the tiles wait
// until DisplayOnPage needs them. Each draw runs the base class first, so the picture lies over
// what the base drew.
const ClassRegistration<GUIScreen> kRegistration(GUIComponentDisplayer::Instance(), "Screen");

}  // namespace

GUIScreen::GUIScreen() : GUIComponent(0, 0, 0, 0, 0) {
  SetName("Screen");
  ModifyEdge(EDGE_NO_BACKGROUND, 0);
}

// The loaded picture and its file name are left out, so a clone loads its own tiles when it is
// first drawn.
GUIScreen::GUIScreen(const GUIScreen& other) : GUIComponent(other), m_Image(other.m_Image) {}

ICloneAble* GUIScreen::Clone() const { return kRegistration.Clone(*this); }

void GUIScreen::ParseXML(const Zor::Strings::XMLElement* element, Zor::IEnvironment* environment) {
  m_Image = element ? element->GetAttribute("Image") : std::string();
  GUIComponent::ParseXML(element, environment);
}

void GUIScreen::ReleasePicture() {
  m_Picture.Release();
  m_Picture.SetRenderer(nullptr, nullptr);
  // Forgetting the name is what lets the next draw load again: with the old name kept, the
  // comparison there would skip the load and leave no tiles.
  m_PictureFile.clear();
}

void GUIScreen::DisplayOnPage(GUIComponentDisplayer* displayer, int32_t x, int32_t y) {
  GUIComponent::DisplayOnPage(displayer, x, y);
  if (!displayer || m_Image.empty() || !m_Parent) return;
  // The root draws the first top-level screen's picture as the background.
  const std::vector<GUI::Component*>& top = displayer->GetChildren();
  if (!top.empty() && top.front() == this) return;
  XRenderer* renderer = displayer->GetRenderer();
  if (!renderer) return;
  if (m_Picture.Tiles().empty()) {
    Zor::IEnvironment* registry = displayer->GetEnvironment() ? displayer->GetEnvironment()
                                                              : Zor::Service::Environment::Instance();
    auto* loader = Trevane::Asset::AssetLoaderOf(registry);
    Trevane::Asset::XAsset* asset =
        loader ? loader->GetAsset(Trevane::Asset::AT_IMAGE, m_Image.c_str()) : nullptr;
    if (!asset) {
      DebugLog("GUIScreen::DisplayOnPage Image (%s) not found", m_Image.c_str());
    } else if (auto* texture = static_cast<XTexture*>(asset->Get("Texture"))) {
      if (!m_Picture.Renderer()) m_Picture.SetRenderer(renderer, displayer->GetFramework());
      // A file that gives no tiles is tried once rather than on each draw, although the asset is
      // still looked up each time.
      if (m_PictureFile != texture->FileName) {
        m_Picture.Release();
        m_PictureFile = texture->FileName;
        m_Picture.Load(texture->FileName.c_str());
      }
    }
  }
  m_Picture.Draw(renderer, x, y);
}
