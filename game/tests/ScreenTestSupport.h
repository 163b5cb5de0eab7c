// Fixtures of the screen tests: a Kestrun application without window or plug-ins, fake
// input, sound and assets (a font of 10 pixels a letter, 20 high; the GUI sections), and a
// renderer that records what it draws with the section names.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "application/AppGUI.h"
#include "foundation/Environment.h"
#include "foundation/EventQueue.h"
#include "foundation/Service.h"
#include "framework/NullSound.h"
#include "GSDone.h"
#include "game/GSMenu.h"
#include "GSOptions.h"
#include "framework/AppAssets.h"
#include "game/Kestrun.h"
#include "interfaces/IAssetLoader.h"
#include "interfaces/XAsset.h"
#include "interfaces/XFont.h"
#include "testsupport/LogCapture.h"
#include "testsupport/NullInput.h"
#include "testsupport/RecordingRenderer.h"

namespace ScreenTest {

using TestSupport::CountLines;

// Keys pressed in the coming update, by code; a code in Held was down the pass before, so
// it is no new press (IsButtonReleased false).
class ScriptedInput : public TestSupport::NullInput {
 public:
  std::set<int> Pressed;
  std::set<int> Held;
  std::map<int, std::string> Names;

  int GetPressedKey() override { return Pressed.empty() ? 0 : *Pressed.begin(); }
  bool IsKeyDown(int code) override { return Pressed.count(code) || Held.count(code); }
  bool IsKeyPressed(int code) override { return Pressed.count(code) != 0; }
  bool IsButtonDown(int code) override { return code != 0 && IsKeyDown(code); }
  bool IsButtonPressed(int code) override { return code != 0 && Pressed.count(code) != 0; }
  bool IsButtonReleased(int code) override { return Held.count(code) == 0; }
  void ClearButton(int code) override { Pressed.erase(code); }
  // Controller control n has the code 500 + n.
  int GetControllerCode(int control) override { return 500 + control; }
  const char* GetKeyName(int code) override {
    auto it = Names.find(code);
    if (it != Names.end()) return it->second.c_str();
    Names[code] = "Key" + std::to_string(code);
    return Names[code].c_str();
  }
};

class FixedFont : public XFont {
 public:
  int TextLength(const char* text) override {
    return 10 * static_cast<int>(std::string(text).size());
  }
  int TextHeight(const char*) override { return 20; }
  void Reload() override {}
  void ReleaseLetters() override {}
};

class PointerAsset : public Trevane::Asset::XAsset {
 public:
  explicit PointerAsset(void* value) : m_Value(value) {}
  bool Unload() override { return true; }
  void* Get(const char*) override { return m_Value; }

 private:
  void* m_Value;
};

// Sections "GUI.*", "Title.1" and the counter icons, each 16 x 16 (the icons 12 x 10) and
// told apart by their X; fonts "GUI"; sounds by name with handles 1, 2, ...
class FakeAssets : public Zor::Service::ServiceImpl<Trevane::Asset::IAssetLoader> {
 public:
  FakeAssets() {
    for (const char* name : {"GUI.TL", "GUI.T", "GUI.TR", "GUI.L", "GUI.M", "GUI.R", "GUI.BL",
                             "GUI.B", "GUI.BR", "Title.1", "Unit.Coin", "Unit.Trinket"})
      AddSection(name, 16, 16);
    m_Sections["Unit.Coin"].Width = 12;
    m_Sections["Unit.Coin"].Height = 10;
  }
  ~FakeAssets() override {
    for (auto& entry : m_Assets) delete entry.second;
  }
  void AddSection(const std::string& name, int width, int height) {
    XTextureSection& s = m_Sections[name];
    s.Texture = reinterpret_cast<XTexture*>(&m_Texture);
    s.Width = width;
    s.Height = height;
    s.X = static_cast<int>(m_SectionNames.size());
    m_SectionNames.push_back(name);
  }
  void RemoveSection(const std::string& name) { m_Sections.erase(name); }
  std::string SectionName(const XTextureSection& s) const {
    return s.X >= 0 && s.X < static_cast<int>(m_SectionNames.size()) ? m_SectionNames[s.X] : "?";
  }
  std::string SoundName(intptr_t handle) const {
    return handle >= 1 && handle <= static_cast<intptr_t>(m_SoundNames.size())
               ? m_SoundNames[size_t(handle - 1)]
               : "?";
  }

  bool Load(const char*) override { return true; }
  void Unload() override {}
  Trevane::Asset::XAsset* GetAssetByIndex(int, int) override { return nullptr; }
  Trevane::Asset::XAsset* GetAsset(int type, const char* name) override {
    void* value = nullptr;
    if (type == Trevane::Asset::AT_FONT && HasFont && std::string(name) == "GUI") value = &Font;
    if (type == Trevane::Asset::AT_IMAGESECTION) {
      auto it = m_Sections.find(name);
      if (it != m_Sections.end()) value = &it->second;
    }
    if (type == Trevane::Asset::AT_SOUND) {
      size_t i = 0;
      while (i < m_SoundNames.size() && m_SoundNames[i] != name) ++i;
      if (i == m_SoundNames.size()) m_SoundNames.push_back(name);
      value = reinterpret_cast<void*>(static_cast<intptr_t>(i + 1));
    }
    if (!value) return nullptr;
    m_Assets.push_back({type, new PointerAsset(value)});
    return m_Assets.back().second;
  }
  int GetAssetCount(int) override { return 0; }
  Zor::Strings::XMLElement* GetXML(int, int) override { return nullptr; }
  void SetAsset(int, int, Trevane::Asset::XAsset*) override {}
  const char* GetAttribute(int, int, const char*) override { return ""; }

  FixedFont Font;
  bool HasFont = true;

 private:
  int m_Texture = 0;
  std::map<std::string, XTextureSection> m_Sections;
  std::vector<std::string> m_SectionNames;
  std::vector<std::string> m_SoundNames;
  std::vector<std::pair<int, Trevane::Asset::XAsset*>> m_Assets;
};

class FakeSound : public XNullSound {
 public:
  explicit FakeSound(const FakeAssets& assets) : m_Assets(assets) {}
  bool Play(intptr_t sound, int) override {
    Played.push_back(m_Assets.SoundName(sound));
    return true;
  }
  std::vector<std::string> Played;

 private:
  const FakeAssets& m_Assets;
};

// One drawn section: its name, place and drawn size.
struct tDrawnSection {
  std::string Name;
  int X, Y, Width, Height;
  bool operator==(const tDrawnSection& o) const {
    return Name == o.Name && X == o.X && Y == o.Y && Width == o.Width && Height == o.Height;
  }
};
inline std::ostream& operator<<(std::ostream& out, const tDrawnSection& s) {
  return out << s.Name << "@(" << s.X << "," << s.Y << ")" << s.Width << "x" << s.Height;
}

class SectionRenderer : public TestSupport::RecordingRenderer {
 public:
  explicit SectionRenderer(const FakeAssets& assets) : m_Assets(assets) {}
  void RenderSection2d(int x, int y, const XTextureSection* section, uint32_t colour, int width,
                       int height, int flags, float z) override {
    RecordingRenderer::RenderSection2d(x, y, section, colour, width, height, flags, z);
    Sections.push_back({section ? m_Assets.SectionName(*section) : "null", x, y, width, height});
  }
  std::vector<tDrawnSection> Sections;

 private:
  const FakeAssets& m_Assets;
};

// The fake services in the registry while it lives.
struct Services {
  ScriptedInput Input;
  FakeAssets Assets;
  FakeSound Sound{Assets};
  SectionRenderer Renderer{Assets};

  Services() {
    NorvikApp::ResetMissing();
    Zor::IEnvironment* env = Zor::Service::Environment::Instance();
    env->SetService("AssetLoader", &Assets);
    env->SetService("Input", static_cast<Zor::IService*>(&Input));
    env->SetService("Sound", static_cast<Zor::Service::Service*>(&Sound));
  }
  ~Services() {
    Zor::IEnvironment* env = Zor::Service::Environment::Instance();
    env->RemoveService("Sound");
    env->RemoveService("Input");
    env->RemoveService("AssetLoader");
  }
};

// A Kestrun object (no window, no plug-ins) with the unit types, the first-run bindings and
// the fake services; states are pushed on its stack and driven one pass at a time.
// The application with a renderer of the test's choice.
struct TestKestrun : Kestrun {
  void SetRenderer(XRenderer* renderer) { m_Renderer = renderer; }
};

struct App : Services {
  TestKestrun Game;

  App() {
    Game.RegisterGameTypes();
    Kestrun::SetFirstRunDefaults(Game, nullptr);
  }
  ~App() {
    Game.GetAppGUI().GetStateManager().PopAllStates();
    Game.SetRenderer(nullptr);
  }

  CAppGUI::StateManager& Stack() { return Game.GetAppGUI().GetStateManager(); }
  // The state of that class on top; null when the top is another.
  template <class S>
  S* Top() {
    auto* top = Stack().GetTopActiveState();
    return top ? dynamic_cast<S*>(top) : nullptr;
  }
  // One pass: the keys pressed, the states updated, the queue dispatched; the keys were then
  // held the pass before the next.
  void Pass(std::initializer_list<int> keys = {}, float seconds = 0.05f) {
    Input.Pressed = std::set<int>(keys);
    Stack().UpdateStates(seconds);
    Input.Held = std::set<int>(keys);
    Input.Pressed.clear();
    EventQueue::Instance()->ProcessEvents();
  }
  // The names of the states from the bottom.
  std::vector<std::string> StateClasses() {
    std::vector<std::string> out;
    for (auto* s : Stack().GetStates()) out.push_back(Class(s));
    return out;
  }
  static std::string Class(IGameState<XRenderer>* s) {
    if (dynamic_cast<CGSMenu*>(s)) return "Menu";
    if (dynamic_cast<CGSOptions*>(s)) return "Options";
    if (dynamic_cast<CGSDone*>(s)) return "Done";
    return s->GetName();
  }
};

}  // namespace ScreenTest
