// WidgetShow.exe: the widget show on the framework, with the game's skin and plug-ins. Its
// one state shows the document WidgetShow.xml (beside the program) and logs the events
// the widgets raise, so that a test can use the widgets as a player and wait for them.
#include <string>

#include "WidgetShowItems.h"
#include "application/AppGUI.h"
#include "application/GameState.h"
#include "application/NorvikApp.h"
#include "foundation/FileStream.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/XML.h"
#include "foundation/XMLElement.h"
#include "framework/CloneFactory.h"
#include "gui/GUIComponent.h"
#include "gui/GUIComponentDisplayer.h"
#include "interfaces/XRenderer.h"

namespace {

// One line per event a player causes, with the sender's caption for text changes.
class EventLogger : public EventListener<GUI::OutputEvent> {
 public:
  bool ProcessEvent(const GUI::OutputEvent& e) override {
    const char* name = nullptr;
    switch (e.Type) {
      case OET_CLICKED: name = "clicked"; break;
      case OET_PUSHED: name = "pushed"; break;
      case OET_RELEASED: name = "released"; break;
      case OET_TEXT_CHANGED: name = "text"; break;
      case OET_TEXT_RETURN: name = "return"; break;
      case OET_SCROLLED: name = "scrolled"; break;
      case OET_SLIDER_POSITION: name = "slider"; break;
      case OET_SELECTION_CHANGED: name = "selection"; break;
      case OET_COMBO_SELECTION_CHANGED: name = "combo"; break;
      case OET_DOUBLE_CLICKED: name = "double"; break;
      default: return false;
    }
    const std::string caption = e.Sender && e.Type == OET_TEXT_CHANGED ? e.Sender->GetCaption() : "";
    DebugLog("WidgetShow: event %s id %d value %d [%s]", name, static_cast<int>(e.ID),
             static_cast<int>(e.Param1), caption.c_str());
    return false;
  }
};

EventLogger g_Logger;

class WidgetState : public GUIGameState<XRenderer> {
 public:
  ICloneAble* Clone() const override { return new WidgetState(*this); }
  void Init() override {
    GUIComponent* screen = GetScreen();
    if (!screen) return;
    const std::string path = AppPath("%s", "WidgetShow.xml");
    Zor::IO::FileStream stream;
    XML xml;
    if (!stream.Open(path.c_str(), 1) || !xml.Load(stream)) {
      DebugLog("WidgetShow: cannot read %s", path.c_str());
      return;
    }
    // The document joins the asset project's GUI documents, so that the loader makes it
    // as it makes the game's: with the skin's defaults, texts and tooltips.
    GUI::Loader& loader = CNorvikApp::GetApp()->GetAppGUI().GetLoader();
    Zor::Strings::XMLElement::ChildIterator it(xml.GetRoot().GetFirstChild());
    for (Zor::Strings::XMLElement* element = it.Get(); element; element = it.Next()) {
      if (element->GetName() != "Component") continue;
      loader.GetDocuments().GetRoot().AddChild(element->Clone());
      break;
    }
    if (GUI::Component* widgets = loader.CreateComponent("Widgets")) {
      screen->Add(widgets);
      FillShowItems(widgets);
      DebugLog("WidgetShow: ready");
    } else {
      DebugLog("WidgetShow: no document Widgets in %s", path.c_str());
    }
  }
  // The widgets draw themselves; the state adds nothing.
  void Render(XRenderer*) override {}
  static ICloneAble* Make() { return new WidgetState(); }
};

CloneFactoryRegistration g_Registration(CCloneFactory::Instance(), "GSWidgets", &WidgetState::Make);

class WidgetShowApp : public CNorvikApp {
 public:
  WidgetShowApp() { Setup("Kestrun.assetproject", "Zor Games\\Plovenda V"); }
  bool InitInstance() override {
    if (!InitPlugins()) return false;
    GUIComponentDisplayer::Instance()->AddListener(&GetAppGUI().GetStateManager());
    GUIComponentDisplayer::Instance()->AddListener(&g_Logger);
    GUIGameState<XRenderer>::PushState("GSWidgets");
    return true;
  }
  void UpdateFrame(float seconds) override { GUIComponentDisplayer::Instance()->Update(seconds); }
};

WidgetShowApp g_App;

}  // namespace
