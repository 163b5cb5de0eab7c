// GUI::Loader: the GUI defaults, documents and trees, text-table and template captions with
// registry placeholders, tooltips, and the root's creation of components from XML.
#include "gui/GUILoader.h"

#include <algorithm>
#include <unordered_set>

#include "foundation/Environment.h"
#include "foundation/LocalRegistry.h"
#include "foundation/Log.h"
#include "foundation/StringUtil.h"
#include "foundation/Table.h"
#include "gui/GUIComponent.h"
#include "gui/GUIComponentDisplayer.h"
#include "interfaces/IAssetLoader.h"

using Zor::Strings::XMLElement;

namespace {

// GUI-defaults keys of the 34 colours, by index.
const char* const kDefaultColourKeys[GUI::Component::kColourCount] = {
    "Color.SCROLLBAR",        "Color.BACKGROUND",       "Color.ACTIVECAPTION",
    "Color.INACTIVECAPTION",  "Color.MENU",             "Color.WINDOW",
    "Color.WINDOWFRAME",      "Color.MENUTEXT",         "Color.WINDOWTEXT",
    "Color.CAPTIONTEXT",      "Color.ACTIVEBORDER",     "Color.INACTIVEBORDER",
    "Color.APPWORKSPACE",     "Color.HIGHLIGHT",        "Color.HIGHLIGHTTEXT",
    "Color.BTNFACE",          "Color.BTNSHADOW",        "Color.GRAYTEXT",
    "Color.BTNTEXT",          "Color.INACTIVECAPTIONTEXT", "Color.BTNHIGHLIGHT",
    "Color.THREEDDKSHADOW",   "Color.THREEDDLIGHT",     "Color.INFOTEXT",
    "Color.INFOBK",           "Color.HOTLIGHT",         "Color.GRADIENTACTIVECAPTION",
    "Color.GRADIENTINACTIVECAPTION", "Color.MENUHILIGHT", "Color.MENUBAR",
    "Color.NC_AREA",          "Color.THIN_BORDER",      "Color.CURSOR",
    "Color.HOTLIGHTTEXT",
};

template <class F>
void ForEachChild(const XMLElement& parent, F f) {
  XMLElement::ChildIterator it(parent.GetFirstChild());
  for (XMLElement* child = it.Get(); child; child = it.Next()) f(*child);
}

// Every component of the subtree, parents first.
template <class F>
void ForEachInTree(GUI::ComponentContainer& parent, F f) {
  // The list is copied, but no check is made that a component is still there, so f must not delete
  // components. The destructor's unhook fits, as it only takes handlers off.
  const std::vector<GUI::Component*> children = parent.GetChildren();
  for (GUI::Component* c : children) {
    f(c);
    ForEachInTree(*c, f);
  }
}

bool SameSection(const XTextureSection& a, const XTextureSection& b) {
  // One differing field is enough to make two sections different.
  return a.Texture == b.Texture && a.Width == b.Width && a.Height == b.Height && a.X == b.X && a.Y == b.Y &&
         a.U0 == b.U0 && a.U1 == b.U1 && a.V0 == b.V0 && a.V1 == b.V1 && a.Flags == b.Flags;
}

bool SameDefault(const std::map<int32_t, XTextureSection>& defaults, int32_t index, const XTextureSection& s) {
  auto it = defaults.find(index);
  // An index without a default counts as different, so the first section for it does get set.
  return it != defaults.end() && SameSection(it->second, s);
}

}  // namespace

// --- the root's part ------------------------------------------------------------------

GUI::Component* GUIComponentDisplayer::ComponentFromXML(const XMLElement* element) {
  // Builds one element and its subtree: create the object, parse its attributes, run the creation
  // callbacks, then do the same for each child element. Callbacks thus see a parent before its
  // children, which gives the loader's list its order.
  if (!element) return nullptr;
  const std::string className = element->GetAttribute("Class");
  if (className.empty()) return nullptr;
  ICloneAble* object = Create(className);
  GUI::Component* component = dynamic_cast<GUI::Component*>(object);
  // The cast fails both when Create returned null and when the class isn't a component. Deleting
  // null is harmless, so one branch serves both cases.
  if (!component) {
    delete object;
    DebugLog("ComponentFromXML: Unregistered class %s", className.c_str());
    return nullptr;
  }
  component->ParseXML(element, Zor::Service::Environment::Instance());
  // The callbacks run from a copy, so that one of them may add or remove callbacks without
  // upsetting the loop.
  const std::vector<CreationCallback> callbacks = m_CreationCallbacks;
  for (const CreationCallback& callback : callbacks) callback(element, component);
  ForEachChild(*element, [&](XMLElement& child) {
    // An element without a usable class yields null and is skipped with everything below it. The
    // others are complete with their own children by the time they are added.
    if (GUI::Component* built = ComponentFromXML(&child)) component->Add(built);
  });
  return component;
}

namespace GUI {

Loader::Loader(GUIComponentDisplayer* root) : m_Root(root) {
  // The constructor gives the loader a full palette before Init is called. Passing true makes
  // index 33 differ from the colour the root chose for itself.
  for (int i = 0; i < Component::kColourCount; ++i)
    m_Colours[i] = GUIComponentDisplayer::DefaultColor(i, true);
  Component::AddDestroyWatcher(this);
}

Loader::~Loader() {
  // From here on destroyed components are no longer reported, so the maps walked below must not
  // lose a component before the walk is over.
  Component::RemoveDestroyWatcher(this);
  const Component::Handler closing(this, &Loader::OnComponentClosing);
  const Component::Handler added(this, &Loader::OnTreeAdded);
  // The tree root under collection may be a null key, hence the test.
  auto unhook = [&](Component* c) {
    if (!c) return;
    c->RemoveEventHandler(closing);
    c->RemoveEventHandler(OET_ADDED, added);
  };
  // Every component the maps name is alive: the destroyed ones left them.
  for (const auto& tree : m_PendingTrees) {
    unhook(tree.first);
    for (const tCreated& entry : tree.second) unhook(entry.C);
  }
  for (const auto& tip : m_Tooltips) {
    unhook(tip.first);
    unhook(tip.second);
  }
  for (const auto& binding : m_TableBindings)
    for (Component* c : binding.second) unhook(c);
  for (const auto& binding : m_TemplateBindings)
    for (const auto& entry : binding.second) unhook(entry.first);
  // Without a root, only the components named in the maps can be unhooked.
  if (!m_Root) return;
  m_Root->RemoveCreationCallback(GUIComponentDisplayer::CreationCallback(this, &Loader::CollectCreated));
  // The maps don't know every component that has a handler: FinishComponent erases its list but
  // leaves the handlers on. This walk finds those that hang in the GUI.
  ForEachInTree(*m_Root, unhook);
}

uint32_t Loader::GetColor(int32_t index) const {
  return index >= 0 && index < Component::kColourCount ? m_Colours[index] : 0;
}

size_t Loader::PendingCount(Component* treeRoot) const {
  // A plain find is used because operator[] would create an entry, and FinishComponent takes the
  // mere presence of one as a sign of work to do.
  auto it = m_PendingTrees.find(treeRoot);
  return it == m_PendingTrees.end() ? 0 : it->second.size();
}

bool Loader::Init(const XMLElement& defaults, Zor::Database::Table* textTable, LocalRegistry* registry) {
  // A repeated Init starts from an empty document set. The defaults' children are cloned into it,
  // so m_Defaults and m_Documents each have their own copy.
  m_Documents.Clear();
  m_Defaults = defaults;
  ForEachChild(defaults, [&](XMLElement& child) { m_Documents.GetRoot().AddChild(child.Clone()); });
  // Both pointers are borrowed and may be null. Without a table no text is looked up; without a
  // registry placeholders stay in the captions as written.
  m_TextTable = textTable;
  m_Registry = registry;
  ReadDefaults();
  if (m_Registry) m_Registry->AddListener(RegistryCallback(this, &Loader::OnRegistryChanged));
  return true;
}

void Loader::ReadDefaults() {
  for (int i = 0; i < Component::kColourCount; ++i) {
    // Each colour falls back to the system value first, so a key missing from new defaults doesn't
    // keep a colour from earlier ones. Values are hexadecimal in the order alpha, red, green,
    // blue: FF0000FF is opaque blue.
    m_Colours[i] = GUIComponentDisplayer::DefaultColor(i, true);
    if (m_Defaults.HasAttribute(kDefaultColourKeys[i]))
      m_Colours[i] = static_cast<uint32_t>(StringToIntBase(m_Defaults.GetAttribute(kDefaultColourKeys[i]), 16));
  }
  m_DefaultCustomSectionNames.clear();
  for (int i = 0; i < GUIComponent::kCustomSectionCount; ++i) {
    const char* key = GUIComponent::CustomSectionKey(i);
    // Only the section's name is stored. The asset is looked up in ApplyDefaultValues, as it may
    // not be loaded yet.
    if (key && m_Defaults.HasAttribute(key)) m_DefaultCustomSectionNames[i] = m_Defaults.GetAttribute(key);
  }
  if (m_Root)
    for (int i = 0; i < Component::kColourCount; ++i) m_Root->SetColor(i, m_Colours[i]);
}

void Loader::ApplyDefaultValues(Component* c) {
  if (!c) return;
  // Colours that the component already has set are left alone. This step needs no asset loader, so
  // it comes before the lookup that may end the method.
  for (int i = 0; i < Component::kColourCount; ++i)
    if (!c->IsColourSet(i)) c->SetColour(i, m_Colours[i], false);
  auto* loader = Trevane::Asset::AssetLoaderOf(Zor::Service::Environment::Instance());
  if (!loader) {
    DebugLog("Loader::ApplyDefaultValues called, but no AssetLoader service found");
    return;
  }
  // For a component that is no GUIComponent the root still receives the defaults below; only the
  // component's own step is left out.
  auto* skinned = dynamic_cast<GUIComponent*>(c);
  for (const auto& entry : m_DefaultCustomSectionNames) {
    Trevane::Asset::XAsset* asset =
        loader->GetAsset(Trevane::Asset::AT_IMAGESECTION, entry.second.c_str());
    const auto* section = asset ? static_cast<const XTextureSection*>(asset->Get("Section")) : nullptr;
    // A section whose asset is missing is passed over and the others are still applied.
    if (!section) continue;
    // Giving the root a default walks the whole GUI; the same section again changes nothing.
    if (m_Root && !SameDefault(m_Root->GetDefaultCustomSections(), entry.first, *section))
      m_Root->SetDefaultCustomSection(entry.first, *section);
    if (skinned) skinned->SetCustomSection(entry.first, *section);
  }
}

// --- trees ----------------------------------------------------------------------------

const XMLElement* Loader::FindDefinition(const std::string& name) {
  // The first document with a GUIDocument element decides. If there is one, only its Component
  // children are searched, by Caption, and a miss returns null without trying the Name search
  // below. The result points into m_Documents and is good until the next Init.
  XMLElement* document = nullptr;
  ForEachChild(m_Documents.GetRoot(), [&](XMLElement& d) {
    if (!document) document = d.FindElement("GUIDocument");
  });
  const XMLElement* found = nullptr;
  if (document) {
    ForEachChild(*document, [&](XMLElement& c) {
      // Testing found first makes the earliest of several equal captions win.
      if (!found && c.GetName() == "Component" && c.GetAttribute("Caption") == name) found = &c;
    });
    return found;
  }
  ForEachChild(m_Documents.GetRoot(), [&](XMLElement& d) {
    if (!found && d.GetAttribute("Name") == name) found = &d;
  });
  return found;
}

Component* Loader::CreateComponent(const std::string& name) {
  // Builds the tree and its captions at once. Tooltips and default values wait until the tree is
  // added somewhere, when OET_ADDED leads to FinishComponent; the returned component has no parent
  // yet.
  if (!m_Root) return nullptr;
  const XMLElement* definition = FindDefinition(name);
  if (!definition) return nullptr;
  // Child elements without a class may be a widget's data; a definition without one is
  // a damaged document.
  if (definition->GetAttribute("Class").empty()) {
    DebugLog("Loader::CreateComponent %s has no Class", name.c_str());
    return nullptr;
  }
  // The null key holds the list of the tree being built, whose root isn't known yet. Leftovers
  // under it are cleared so that they don't join the new tree.
  m_PendingTrees.erase(nullptr);
  ++m_PendingChanges;
  const GUIComponentDisplayer::CreationCallback collect(this, &Loader::CollectCreated);
  m_Root->AddCreationCallback(collect);
  Component* component = m_Root->ComponentFromXML(definition);
  // The list still stands under the null key while captions are set, so a component that closes in
  // a handler is taken out of it by Forget.
  if (component) ApplyTextToTree(component);
  m_Root->RemoveCreationCallback(collect);
  // The list is moved out and the null key erased before the failure test, so a failed build
  // leaves nothing behind.
  std::vector<tCreated> created = std::move(m_PendingTrees[nullptr]);
  m_PendingTrees.erase(nullptr);
  if (!component) return nullptr;
  component->AddEventHandler(OET_ADDED, this, &Loader::OnTreeAdded);
  // Each created component tells the loader when it closes, so that no entry outlives it.
  for (const tCreated& entry : created) WatchClosing(entry.C);
  // A new tree replaces whatever an earlier one at the same address left.
  m_PendingTrees[component] = std::move(created);
  ++m_PendingChanges;
  return component;
}

void Loader::CollectCreated(const XMLElement* element, Component* component) {
  // The attributes are copied, so the XML isn't needed when the tree is finished later.
  // HasHottipID is kept beside the string because the presence of the attribute alone rules out
  // HotTipText, even if the id turns out unusable.
  tCreated entry;
  entry.C = component;
  if (element) {
    entry.HasHottipID = element->HasAttribute("HottipID");
    entry.HottipID = element->GetAttribute("HottipID");
    entry.HotTipText = element->GetAttribute("HotTipText");
  }
  m_PendingTrees[nullptr].push_back(entry);
  ++m_PendingChanges;
}

// A tree that is taken out and added again fires this once more; its list is gone by then and
// FinishComponent returns at once.
void Loader::OnTreeAdded(const OutputEvent& e) { FinishComponent(e.Sender); }

void Loader::FinishComponent(Component* treeRoot) {
  if (m_PendingTrees.find(treeRoot) == m_PendingTrees.end()) return;
  // Handlers run below may close components of the tree; those leave the list. It is read
  // into a set again only after it changed: a search per component made big trees quadratic.
  std::unordered_set<Component*> pending;
  // One less than the counter never equals it, not even when zero wraps around, so the first
  // question always reads the list.
  uint64_t read = m_PendingChanges - 1;
  // Answers whether c is still in the tree's list. The set is rebuilt only when m_PendingChanges
  // has moved, which is why each change to m_PendingTrees has to raise that counter.
  auto stillPending = [&](Component* c) {
    if (read != m_PendingChanges) {
      read = m_PendingChanges;
      pending.clear();
      // If the tree root itself closed, its entry is gone and the set stays empty, so all
      // remaining components are skipped.
      auto it = m_PendingTrees.find(treeRoot);
      if (it != m_PendingTrees.end())
        for (const tCreated& x : it->second) pending.insert(x.C);
    }
    return pending.count(c) != 0;
  };
  // The loop needs its own copy, since Forget may shorten or erase the stored list while handlers
  // run.
  const std::vector<tCreated> created = m_PendingTrees[treeRoot];
  for (const tCreated& entry : created) {
    Component* c = entry.C;
    if (!stillPending(c)) continue;
    ComponentEvent table(CET_SET_TEXT_TABLE, ToParam(c));
    table.Param = ToParam(m_TextTable);
    ComponentContainer::DeliverEvent(c, table);
    // The event's handler may have closed c, so it is asked for again before it is used.
    if (!stillPending(c)) continue;

    bool fromTable = false;
    bool make = false;
    uint32_t id = 0;
    if (entry.HasHottipID) {
      const int64_t value = StringToIntBase(entry.HottipID, 10);
      // An id of -1 means no tooltip. Any other value is taken as a row of the text table, so
      // "120" asks for text 120.
      if (value != -1) {
        make = fromTable = true;
        id = static_cast<uint32_t>(value);
      }
    } else if (!entry.HotTipText.empty()) {
      make = true;
    }
    if (make && m_Root) {
      ICloneAble* object = m_Root->Create("Hottip");
      Component* tip = dynamic_cast<Component*>(object);
      if (!tip) {
        delete object;
        DebugLog("Loader::FinishComponent no Hottip for component %d", c->GetID());
      } else {
        // A component has at most one tooltip, so an earlier one goes first. The two maps mirror
        // each other and are both filled before the tooltip is linked, so that Forget finds the
        // pair from either side.
        DropTooltip(c);
        m_Tooltips[c] = tip;
        m_TooltipTargets[tip] = c;
        // An ITooltip makes its own link to the target; any other class simply listens to the
        // target's output events. DropTooltip undoes the link by the same distinction.
        if (auto* tooltip = dynamic_cast<ITooltip*>(tip)) {
          tooltip->AttachTooltip(c);
        } else {
          c->AddListener(static_cast<IEventListener<OutputEvent>*>(tip));
          tip->SetFont(tip->GetFont());
        }
        // With an id but no text table the tooltip keeps the caption it was created with.
        if (!fromTable) {
          tip->SetCaption(entry.HotTipText);
        } else if (m_TextTable) {
          std::string text;
          m_TextTable->Get(text, id, 0);
          tip->SetCaption(text);
        }
        m_Root->Add(tip);
        WatchClosing(c);
        WatchClosing(tip);
      }
    }
    // Linking and adding the tooltip can run handlers as well, hence one more check before the
    // defaults are applied.
    if (!stillPending(c)) continue;
    ApplyDefaultValues(c);
  }
  m_PendingTrees.erase(treeRoot);
  ++m_PendingChanges;
}

void Loader::WatchClosing(Component* c) {
  if (!c) return;
  // Removing the handler first keeps it single, however often a component is watched: creation,
  // tooltips and each bound placeholder all call this.
  c->RemoveEventHandler(this, &Loader::OnComponentClosing);
  c->AddEventHandler(OET_CLOSING, this, &Loader::OnComponentClosing);
}

void Loader::OnComponentClosing(const OutputEvent& e) { Forget(e.Sender); }

// A component may be reported twice, on closing and on destruction. The second Forget finds no
// entries left and does no harm.
void Loader::OnComponentDestroyed(Component* c) { Forget(c); }

void Loader::DropTooltip(Component* c) {
  auto own = m_Tooltips.find(c);
  if (own == m_Tooltips.end()) return;
  Component* tip = own->second;
  // Both entries go before the tooltip is deleted. Its destruction leads back into Forget, which
  // must not find this pair again.
  m_Tooltips.erase(own);
  m_TooltipTargets.erase(tip);
  // A tooltip class leaves the target through its own link; a plain listener is unlinked
  // here.
  if (auto* tooltip = dynamic_cast<ITooltip*>(tip))
    tooltip->AttachTooltip(nullptr);
  else
    c->RemoveListener(static_cast<IEventListener<OutputEvent>*>(tip));
  // A tooltip that hangs in a container has to go through its parent, so that the parent's list is
  // kept right; one without a parent is deleted directly.
  if (ComponentContainer* parent = tip->GetParent())
    parent->Delete(tip);
  else
    delete tip;
}

// Removes s from every map, whichever role it plays: target of a tooltip, tooltip itself, bound
// caption, pending component or root of a pending tree.
void Loader::Forget(Component* s) {
  if (!s) return;
  // Raised before anything is removed, so that a FinishComponent in progress reads its list again.
  ++m_PendingChanges;
  DropTooltip(s);
  auto target = m_TooltipTargets.find(s);
  if (target != m_TooltipTargets.end()) {
    Component* owner = target->second;
    m_TooltipTargets.erase(target);
    auto own = m_Tooltips.find(owner);
    // The owner may have a different tooltip by now; its entry is cleared only if it still names
    // s.
    if (own != m_Tooltips.end() && own->second == s) {
      if (!dynamic_cast<ITooltip*>(s)) owner->RemoveListener(static_cast<IEventListener<OutputEvent>*>(s));
      m_Tooltips.erase(own);
    }
  }
  for (auto it = m_TableBindings.begin(); it != m_TableBindings.end();) {
    auto& list = it->second;
    list.erase(std::remove(list.begin(), list.end(), s), list.end());
    // A name without components is erased as well. erase returns the following element, so the
    // iterator stays good.
    it = list.empty() ? m_TableBindings.erase(it) : std::next(it);
  }
  for (auto it = m_TemplateBindings.begin(); it != m_TemplateBindings.end();) {
    it->second.erase(s);
    it = it->second.empty() ? m_TemplateBindings.erase(it) : std::next(it);
  }
  // If s is a tree root, its whole list goes; the loop after it takes s out of the lists of other
  // trees.
  m_PendingTrees.erase(s);
  for (auto& tree : m_PendingTrees) {
    auto& list = tree.second;
    list.erase(std::remove_if(list.begin(), list.end(), [s](const tCreated& x) { return x.C == s; }),
               list.end());
  }
}

// --- captions -------------------------------------------------------------------------

std::string Loader::Substitute(Component* c, const std::string& input, const std::string& captionTemplate,
                               bool table, bool bind) {
  std::string text = input;
  // Without a registry the text comes back with its brackets, and nothing is bound.
  if (!m_Registry) return text;
  int substitutions = 0;
  size_t open = text.find('[');
  while (open != std::string::npos) {
    const size_t close = text.find(']', open + 1);
    if (close == std::string::npos) break;
    // The search starts again from the beginning after each replacement, so placeholders inside a
    // value are expanded too. This limit ends the loop when a value names itself; the text is then
    // returned as far as it got.
    if (++substitutions > kMaxSubstitutions) break;
    const std::string name = text.substr(open + 1, close - open - 1);
    // Binding happens before the lookup, so a name that has no value yet still refreshes the
    // caption once it changes.
    if (bind && c) {
      WatchClosing(c);
      if (table) {
        std::vector<Component*>& list = m_TableBindings[name];
        // Erasing before appending keeps a component in the list once, even if its text uses the
        // name twice.
        list.erase(std::remove(list.begin(), list.end(), c), list.end());
        list.push_back(c);
      } else {
        // The unexpanded template is stored, since the finished caption no longer shows where the
        // value belongs.
        m_TemplateBindings[name][c] = captionTemplate;
      }
    }
    const std::string value = m_Registry->Get(name);
    // The template form drops the character before the bracket, as captions always did.
    const std::string before = table ? text.substr(0, open) : (open > 0 ? text.substr(0, open - 1) : "");
    // With "Gold: $[Money]" and the value 50, the table form gives "Gold: $50" and the template
    // form "Gold: 50", as the $ before the bracket is dropped.
    text = before + value + text.substr(close + 1);
    open = text.find('[');
  }
  return text;
}

void Loader::ApplyText(Component* c, bool bind) {
  // Without a text table the caption is left alone, not emptied.
  if (!c || !m_TextTable) return;
  std::string text;
  m_TextTable->Get(text, static_cast<uint32_t>(c->GetID()), 0);
  c->SetCaption(Substitute(c, text, std::string(), true, bind));
}

void Loader::ApplyCaptionTemplate(Component* c, const std::string& captionTemplate, bool bind) {
  if (!c) return;
  // The template is passed twice: as the text to expand and as the form to store with the binding.
  c->SetCaption(Substitute(c, captionTemplate, captionTemplate, false, bind));
}

void Loader::ApplyTextToTree(Component* c) {
  if (!c || !m_TextTable) return;
  // The flag chooses between the table text for the component's ID and its present caption as
  // template. A caption that is already expanded has no brackets left, so a second pass binds
  // nothing and the template stored by the first one survives.
  if (c->GetFlags() & CFT_TEXT_FROM_TABLE)
    ApplyText(c, true);
  else
    ApplyCaptionTemplate(c, c->GetCaption(), true);
  const std::vector<Component*> children = c->GetChildren();
  for (size_t i = 0; i < children.size(); ++i) {
    Component* child = children[i];
    // Still a child: where it was (the usual case), else anywhere in the list.
    const std::vector<Component*>& live = c->GetChildren();
    // SetCaption may run handlers that remove children, so each one is confirmed before the
    // recursion touches it.
    if (!(i < live.size() && live[i] == child) && std::find(live.begin(), live.end(), child) == live.end())
      continue;
    ApplyTextToTree(child);
  }
}

void Loader::ApplyTextToAll(ComponentContainer* root) {
  if (!root || !m_TextTable) return;
  const std::vector<Component*> top = root->GetChildren();
  for (Component* c : top) {
    if (std::find(root->GetChildren().begin(), root->GetChildren().end(), c) == root->GetChildren().end())
      continue;
    // Top-level components marked as deleted are passed over together with their subtrees.
    if (!(c->GetFlags() & CFT_DELETED)) ApplyTextToTree(c);
  }
}

void Loader::OnRegistryChanged(int, const std::string& key) { OnVariableChanged(key); }

void Loader::OnVariableChanged(const std::string& name) {
  if (name == "GUI.Language" && m_TextTable && m_Registry) {
    // The column has to change before the texts are read again, or the tree would get the old
    // language once more. Afterwards captions bound to this name are refreshed like those of any
    // other variable.
    m_TextTable->SetCurrentColumn(m_Registry->GetInt("GUI.Language"));
    ApplyTextToAll(m_Root);
  }
  auto table = m_TableBindings.find(name);
  if (table != m_TableBindings.end()) {
    // A copy is walked and the map searched anew in each round, because setting a caption may
    // close components: Forget then shortens the list or erases the entry, and an iterator kept
    // from before would be invalid.
    const std::vector<Component*> bound = table->second;
    for (Component* c : bound) {
      auto live = m_TableBindings.find(name);
      if (live == m_TableBindings.end()) break;
      if (std::find(live->second.begin(), live->second.end(), c) == live->second.end()) continue;
      // bind is false because the binding already exists; making it again would reorder the stored
      // list.
      ApplyText(c, false);
    }
  }
  auto templates = m_TemplateBindings.find(name);
  if (templates != m_TemplateBindings.end()) {
    // The same pattern as above; the copy also keeps the template string alive if its entry is
    // erased while the caption is set.
    const std::map<Component*, std::string> bound = templates->second;
    for (const auto& entry : bound) {
      auto live = m_TemplateBindings.find(name);
      if (live == m_TemplateBindings.end()) break;
      if (live->second.count(entry.first) == 0) continue;
      ApplyCaptionTemplate(entry.first, entry.second, false);
    }
  }
}

}  // namespace GUI
