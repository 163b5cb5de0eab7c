// GUIComponentDisplayer: the one GUI root: the "GUI" service, the class registry, input
// routing and focus, and the drawing context of every component.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/EventProducer.h"
#include "foundation/MemberCallback.h"
#include "framework/NorvikEvent.h"
#include "framework/RenderFrame.h"
#include "framework/XHugeTexture.h"
#include "gui/AbstractComponentDisplayer.h"
#include "gui/GUIComponent.h"
#include "interfaces/XTextureSection.h"

// winuser.h maps DrawText to DrawTextA; the root's text operation keeps its own name.
#ifdef DrawText
#undef DrawText
#endif

class XFont;
class XInputDevice;
class XRenderer;

namespace Zor::Strings {
class XMLElement;
}

class GUIComponentDisplayer : public GUI::AbstractComponentDisplayer<GUIComponent> {
 public:
  // Called for every component ComponentFromXML creates, with its element.
  using CreationCallback =
      Zor::MemberCallback<void(const Zor::Strings::XMLElement*, GUI::Component*)>;
  using FrameworkProducer = IEventProducer<Zor::Gamebase::tNorvikEvent>;

  // The single root, created on first call and destroyed at process exit. Its constructor
  // registers it as the "GUI" service.
  static GUIComponentDisplayer* Instance();

  GUIComponentDisplayer(const GUIComponentDisplayer&) = delete;
  GUIComponentDisplayer& operator=(const GUIComponentDisplayer&) = delete;
  // Leaves the registry, then deletes the remaining top-level components.
  ~GUIComponentDisplayer() override;

  using GUI::AbstractComponentDisplayer<GUIComponent>::ProcessEvent;
  // Keyboard to the focus (Tab, arrow characters), button changes synthesised from the
  // button bits, then the container routing.
  bool ProcessEvent(const GUI::ComponentEvent& e) override;

  // Clip and offset, and the tree drawing.
  void SetClipRect(int32_t x, int32_t y, int32_t w, int32_t h) override;
  void SetOffset(int32_t x, int32_t y) override;
  void PushCurrentClip() override;
  void DisplayComponent(GUI::Component* c) override;
  void DisplayChild(GUI::Component* c, int32_t offsetX, int32_t offsetY, int32_t clipX,
                    int32_t clipY, int32_t clipW, int32_t clipH) override;
  void DisplayChildren(GUI::Component* c) override;

  bool ProcessInputEvent(const Trevane::tInputEvent& record) override;

  // Service part: "AssetLoader.AssetsLoaded" takes the "GUI.Default" font; the loader's
  // "AssetsUnloaded" runs ForgetRendererAssets. "WindowFrame" and "Input" are attached while
  // they are registered.
  bool OnNotify(const char* text, Zor::IService* sender) override;
  void ServiceAdded(const char* name, Zor::IService* service) override;
  void ServiceRemoved(const char* name, Zor::IService* service) override;
  void Init() override;
  void Exit() override;

  // Operations added here, in this order.
  // The first top-level component's picture over the whole target, when it is a "Screen"
  // with an image.
  virtual void DisplayBackground();
  // The whole tree, clipped to the render target.
  virtual void Display();
  // A 3-D edge from the root's colours, a thin frame, or the skin's pieces (skin true).
  virtual void DrawEdge(GUIComponent* c, uint32_t edge, GUI::tRect r, bool skin);
  // area null: the root's client area at the origin. Nothing without a font.
  virtual void DrawText(XFont* font, int32_t x, int32_t y, const char* text, uint32_t flags,
                        uint32_t colour, const GUI::tRect* area);
  virtual void DrawTextScaled(XFont* font, int32_t x, int32_t y, const char* text, uint32_t flags,
                              uint32_t colour, const GUI::tRect* area, float scale);
  // A one-pixel frame of r (relative to (x, y)) in c's background colour.
  virtual void DrawFrame(GUIComponent* c, int32_t x, int32_t y, GUI::tRect r);
  // w, h and flags of -1 take the section's own.
  virtual void DrawSection(int32_t x, int32_t y, const XTextureSection& section, uint32_t colour,
                           int32_t w = -1, int32_t h = -1, int32_t flags = -1);

  // Every top-level component, then the clip and offset as they were.
  void DisplayComponents();
  // One top-level component, clipped only by the render target.
  void DisplayTopLevelComponent(GUI::Component* c);
  // Tiles and strips draw only the pieces that reach into VisibleArea.
  void DrawSectionTiled(int32_t x, int32_t y, const GUI::tRect& area, uint32_t colour,
                        const XTextureSection& section);
  void DrawSectionStripH(int32_t x, int32_t y, int32_t length, const XTextureSection& section,
                         uint32_t colour);
  void DrawSectionStripV(int32_t x, int32_t y, int32_t length, const XTextureSection& section,
                         uint32_t colour);
  // Colours 2 to 4 of 0 take colour 1.
  void DrawBox(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t c1, uint32_t c2 = 0,
               uint32_t c3 = 0, uint32_t c4 = 0);
  void DrawRectScaled(GUI::tPoint position, GUI::tPoint size, uint32_t colour);
  void DrawLineScaled(GUI::tPoint p1, GUI::tPoint p2, uint32_t colour);
  // Virtual GUI coordinates to target pixels and back; identities without a virtual size.
  GUI::tPoint& VirtualToScreen(GUI::tPoint& out, const GUI::tPoint& in) const;
  void VirtualToScreenRect(int32_t& x, int32_t& y, int32_t& w, int32_t& h) const;
  void ScreenToVirtualRect(int32_t& x, int32_t& y, int32_t& w, int32_t& h) const;
  GUI::tPoint& ScreenToVirtual(GUI::tPoint& out, const GUI::tPoint& in) const;

  // The update pass: every top-level subtree, the root's queue, then the pending deletions.
  void Update(float elapsed);
  // The client area becomes the size (with a virtual size: the virtual size, the part of
  // the target the GUI covers); every component hears CET_SCREEN_RESIZED.
  void Resize(int32_t width, int32_t height);
  // The handler at "WindowFrame": a size change (type 1, non-zero size) resizes.
  void OnWindowMessage(const Zor::tRenderFrameEvent& event);
  // To every top-level component and each subtree, depth first in child order.
  void BroadcastEvent(const GUI::ComponentEvent& e);
  // The nearest usable tab stop whose centre lies in the 90-degree cone around the arrow's
  // direction (key 200 up, 203 left, 208 down, otherwise right); from when there is none.
  GUI::Component* MoveFocusSpatial(GUI::ComponentContainer* container, GUI::Component* from,
                                   uint16_t key);

  // Creates the class named by the element's "Class", reads the element into it, calls the
  // creation callbacks and adds the children built the same way; null for a null element,
  // an empty or unregistered class.
  GUI::Component* ComponentFromXML(const Zor::Strings::XMLElement* element);
  void AddCreationCallback(const CreationCallback& callback);
  void RemoveCreationCallback(const CreationCallback& callback);

  // The table's default from the Windows system colours (alpha 0xFF). Index 33 is the
  // window-text colour in the root's first table and the highlight-text colour in the
  // loader's defaults.
  static uint32_t DefaultColor(int32_t index, bool loaderDefaults);
  // Stores a default colour when index < 34.
  void SetColor(int32_t index, uint32_t argb);
  // 0 outside the table.
  uint32_t GetColor(int32_t index) const;
  // Grows the default pieces with empty sections up to index, then stores the section.
  void SetDefaultEdgeSection(int32_t index, const XTextureSection& section);
  const std::vector<XTextureSection>& GetDefaultEdgeSections() const { return m_DefaultEdgeSections; }
  void SetDefaultCustomSection(int32_t index, const XTextureSection& section);
  const std::map<int32_t, XTextureSection>& GetDefaultCustomSections() const {
    return m_DefaultCustomSections;
  }
  // Each default setter also hands the new default to every component of the tree that
  // lacks one (GUIComponent::TakeMissingDefaults).
  void SetDefaultFont(XFont* font);
  XFont* GetDefaultFont() const { return m_DefaultFont; }

  // The renderer the application stores before drawing; null while none is loaded.
  void SetRenderer(XRenderer* renderer) { m_Renderer = renderer; }
  XRenderer* GetRenderer() const { return m_Renderer; }
  // The framework whose quitting event makes the pictures give back their tiles.
  void SetFramework(FrameworkProducer* framework) { m_Framework = framework; }
  FrameworkProducer* GetFramework() const { return m_Framework; }
  // The renderer deleted the fonts and sections it made: the default font, edge and custom
  // sections, and the font and sections of every component in the tree are dropped.
  void ForgetRendererAssets();
  // The background picture's tiles go back to the renderer; the picture forgets renderer
  // and framework (before either goes away).
  void ReleaseBackground();
  const XHugeTexture& GetBackground() const { return m_Background; }

  XInputDevice* GetInputDevice() const { return m_InputDevice; }
  float GetElapsed() const { return m_Elapsed; }
  GUI::tPoint GetOffset() const { return m_Offset; }
  const GUI::tRect& GetCurrentClip() const { return m_ClipRect; }
  bool IsClipEmpty() const { return m_ClipEmpty; }
  // Where drawing can show now: the clip, or the whole target while no clip is set.
  GUI::tRect VisibleArea() const;
  // Render-target and virtual GUI sizes; 0 for unset (the application sets them for its
  // fixed layout).
  void SetTargetSize(int32_t width, int32_t height) { m_TargetSize = GUI::tPoint{width, height}; }
  // Where the virtual area's top-left corner lies in the render target (with a virtual
  // size): a picture of another shape than the target's stands centred between bars.
  void SetTargetOrigin(int32_t x, int32_t y) { m_TargetOrigin = GUI::tPoint{x, y}; }
  GUI::tPoint GetTargetOrigin() const { return m_TargetOrigin; }
  // Where the GUI's area is drawn in the render target, in target pixels: the picture
  // between the bars with a virtual size, else the whole target.
  GUI::tRect GetPictureRect() const;
  void SetVirtualSize(int32_t width, int32_t height) { m_VirtualSize = GUI::tPoint{width, height}; }
  GUI::tPoint GetVirtualSize() const { return m_VirtualSize; }
  // The render target's size: the target size when set, else the renderer's.
  int32_t TargetWidth() const;
  int32_t TargetHeight() const;

 private:
  GUIComponentDisplayer();

  void AttachWindowFrame(Zor::IService* service);
  void DetachWindowFrame();
  void AttachInput(Zor::IService* service);
  void DetachInput();
  void DisplayTopLevelParts(GUI::Component* c, int32_t ox, int32_t oy);
  void RenderLine(XFont* font, int32_t x, int32_t y, const std::string& line, uint32_t colour,
                  bool shadow);
  bool HasVirtualSize() const;
  static GUI::tRect ClientAtOrigin(const GUI::ComponentContainer& c);

  std::vector<CreationCallback> m_CreationCallbacks;
  float m_Elapsed = 0.0f;
  XFont* m_DefaultFont = nullptr;
  XInputDevice* m_InputDevice = nullptr;
  bool m_ClipEmpty = false;
  uint32_t m_Colours[GUI::Component::kColourCount] = {};
  GUI::tPoint m_TargetSize;
  GUI::tPoint m_TargetOrigin;
  GUI::tPoint m_VirtualSize;
  GUI::tRect m_ClipRect;
  std::vector<XTextureSection> m_DefaultEdgeSections;
  std::map<int32_t, XTextureSection> m_DefaultCustomSections;
  GUI::tPoint m_Offset;
  XRenderer* m_Renderer = nullptr;
  XHugeTexture m_Background;
  // The file the background picture was last loaded from.
  std::string m_BackgroundFile;
  FrameworkProducer* m_Framework = nullptr;
  Zor::IRenderFrame* m_WindowFrame = nullptr;
};
