// GUI::Loader: component trees from the asset project's GUI documents, the GUI defaults,
// text-table captions, caption placeholders bound to the registry, and tooltips.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/Service.h"
#include "foundation/XML.h"
#include "foundation/XMLElement.h"
#include "gui/Component.h"
#include "gui/OutputEvent.h"

class GUIComponentDisplayer;
class LocalRegistry;

namespace Zor::Database {
class Table;
}

namespace GUI {

// Implemented by tooltip classes: the loader hands them the component they describe. Such a
// tooltip owns its listener link: it leaves the target when it dies, and forgets a target
// that raises OET_CLOSING.
class ITooltip {
 public:
  virtual ~ITooltip() = default;
  // The tooltip listens to target's output events from now on (leaving an earlier target)
  // and applies its font again. A null target only leaves the earlier one: the loader
  // passes it before it deletes the tooltip, also when the target is being destroyed.
  virtual void AttachTooltip(Component* target) = 0;
};

// Not registered as a service; the service slots keep their defaults. Lives as long as the
// application; the trees it made may outlive it (it lets go of them when it dies).
class Loader : public Zor::Service::Service, public Component::IDestroyWatcher {
 public:
  // A registry value that names its own placeholder would be substituted forever.
  static constexpr int kMaxSubstitutions = 64;

  explicit Loader(GUIComponentDisplayer* root);
  Loader(const Loader&) = delete;
  Loader& operator=(const Loader&) = delete;
  // Removes its handlers from the components it still knows (the trees under the root, the
  // trees not added yet, tooltips and bound components) and its creation callback. The
  // registry keeps no removal for listeners: it must not outlive the loader.
  ~Loader() override;

  // The service's own Init (from the environment) stays callable beside the one below.
  using Zor::Service::Service::Init;
  // Copies the defaults element and deep copies of its children (the GUI documents), keeps
  // the table (may be null) and the registry (may be null), reads the defaults and listens
  // to the registry. Always true.
  bool Init(const Zor::Strings::XMLElement& defaults, Zor::Database::Table* textTable,
            LocalRegistry* registry);
  // The default colours (also written into the root) and custom-section names.
  void ReadDefaults();
  // Colours the component did not set itself, and the named custom sections.
  void ApplyDefaultValues(Component* c);
  // The tree of the named definition (the first "Component" with that "Caption" in the first
  // "GUIDocument", or without any "GUIDocument" the document with that "Name"), with its
  // captions applied; null when there is none. The caller adds it to a parent, which gives
  // it the text table, its tooltips and the defaults.
  Component* CreateComponent(const std::string& name);
  void FinishComponent(Component* treeRoot);
  // The caption from the text table by the component's ID.
  void ApplyText(Component* c, bool bind);
  // The caption from a template with "[name]" placeholders.
  void ApplyCaptionTemplate(Component* c, const std::string& captionTemplate, bool bind);
  void ApplyTextToTree(Component* c);
  void ApplyTextToAll(ComponentContainer* root);
  // A registry value changed: "GUI.Language" switches the table's column and refreshes
  // every caption; the captions bound to the name are applied again.
  void OnVariableChanged(const std::string& name);

  void OnTreeAdded(const OutputEvent& e);
  void OnComponentClosing(const OutputEvent& e);
  // A component destroyed without closing (never added, or destroyed directly) leaves the
  // maps as a closing one does.
  void OnComponentDestroyed(Component* c) override;
  void CollectCreated(const Zor::Strings::XMLElement* element, Component* component);

  const std::map<std::string, std::map<Component*, std::string>>& GetTemplateBindings() const {
    return m_TemplateBindings;
  }
  const std::map<std::string, std::vector<Component*>>& GetTableBindings() const {
    return m_TableBindings;
  }
  const std::map<int32_t, std::string>& GetDefaultCustomSectionNames() const {
    return m_DefaultCustomSectionNames;
  }
  // Components of trees not yet added, per tree root.
  size_t PendingCount(Component* treeRoot) const;
  bool HasPendingTree(Component* treeRoot) const { return m_PendingTrees.count(treeRoot) != 0; }
  const std::map<Component*, Component*>& GetTooltips() const { return m_Tooltips; }
  XML& GetDocuments() { return m_Documents; }
  const Zor::Strings::XMLElement& GetDefaults() const { return m_Defaults; }
  Zor::Database::Table* GetTextTable() const { return m_TextTable; }
  LocalRegistry* GetRegistry() const { return m_Registry; }
  uint32_t GetColor(int32_t index) const;

 private:
  // A created component and what its element says about its tooltip; the element itself
  // is not kept, since the documents are replaced by the next Init.
  struct tCreated {
    Component* C = nullptr;
    bool HasHottipID = false;
    std::string HottipID;
    std::string HotTipText;
  };

  void OnRegistryChanged(int existed, const std::string& key);
  // Replaces the placeholders of text; table selects the text-table form (the text before
  // the bracket kept whole) over the template form (its last character dropped).
  std::string Substitute(Component* c, const std::string& text, const std::string& captionTemplate,
                         bool table, bool bind);
  void WatchClosing(Component* c);
  // Deletes the component's tooltip, if it has one.
  void DropTooltip(Component* c);
  void Forget(Component* c);
  const Zor::Strings::XMLElement* FindDefinition(const std::string& name);

  std::map<std::string, std::map<Component*, std::string>> m_TemplateBindings;
  std::map<std::string, std::vector<Component*>> m_TableBindings;
  std::map<int32_t, std::string> m_DefaultCustomSectionNames;
  std::map<Component*, std::vector<tCreated>> m_PendingTrees;
  std::map<Component*, Component*> m_Tooltips;
  // m_Tooltips the other way round (tooltip -> component), so that closing one needs no walk.
  std::map<Component*, Component*> m_TooltipTargets;
  // Bumped at every change of m_PendingTrees, so that a tree being finished knows when its
  // list of still pending components must be read again.
  uint64_t m_PendingChanges = 0;
  XML m_Documents;
  Zor::Strings::XMLElement m_Defaults;
  Zor::Database::Table* m_TextTable = nullptr;
  LocalRegistry* m_Registry = nullptr;
  uint32_t m_Colours[Component::kColourCount] = {};
  GUIComponentDisplayer* m_Root = nullptr;
};

}  // namespace GUI
