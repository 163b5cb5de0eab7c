// The XML element tree, its iterators and the entity escapes.
#include "foundation/XMLElement.h"

#include <algorithm>

#include "foundation/StringUtil.h"

namespace Zor::Strings {

namespace {

// Resolves every "&...;" sequence of text through XMLUnescape. A further "&" inside an open
// sequence belongs to it; a sequence that never closes is kept as it stands rather than
// lost.
std::string DecodeEntities(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  std::string entity;
  bool open = false;
  for (char c : text) {
    if (open) {
      entity += c;
      if (c == ';') {
        out += XMLUnescape(entity);
        entity.clear();
        open = false;
      }
    } else if (c == '&') {
      open = true;
      entity = "&";
    } else {
      out += c;
    }
  }
  if (open) out += entity;
  return out;
}

}  // namespace

XMLElement* XMLElement::TreeIterator::Next() {
  if (!current_) return nullptr;
  if (!current_->children_.empty()) {
    current_ = current_->children_.front();
    return current_;
  }
  for (XMLElement* node = current_; node; node = node->parent_) {
    if (XMLElement* sibling = node->NextSibling()) {
      current_ = sibling;
      return current_;
    }
  }
  current_ = nullptr;
  return nullptr;
}

XMLElement* XMLElement::ChildIterator::Next() {
  current_ = current_ ? current_->NextSibling() : nullptr;
  return current_;
}

XMLElement::XMLElement(const std::string& name, const std::string& content) : name_(name) {
  SetContent(content, false);
}

XMLElement::~XMLElement() { DeleteChildren(); }

XMLElement& XMLElement::operator=(const XMLElement& source) {
  if (&source == this) return *this;
  // Everything is taken from the source before the old children go, since the source may
  // be one of them or lie below one.
  std::vector<XMLElement*> clones;
  clones.reserve(source.children_.size());
  for (const XMLElement* child : source.children_) clones.push_back(child->Clone());
  std::string name = source.name_;
  std::string content = source.content_;
  bool cdata = source.cdata_;
  std::vector<tAttribute> attributes = source.attributes_;

  DeleteChildren();
  name_ = std::move(name);
  content_ = std::move(content);
  cdata_ = cdata;
  attributes_ = std::move(attributes);
  for (XMLElement* clone : clones) AddChild(clone);
  return *this;
}

XMLElement* XMLElement::Clone() const {
  // Iterative, so a tree of any depth clones without exhausting the stack.
  XMLElement* top = nullptr;
  std::vector<std::pair<const XMLElement*, XMLElement*>> work;  // (source, new parent)
  work.emplace_back(this, nullptr);
  while (!work.empty()) {
    auto [source, parent] = work.back();
    work.pop_back();
    XMLElement* copy = new XMLElement(source->name_);
    copy->content_ = source->content_;
    copy->cdata_ = source->cdata_;
    copy->attributes_ = source->attributes_;
    if (parent)
      parent->AddChild(copy);
    else
      top = copy;
    for (auto it = source->children_.rbegin(); it != source->children_.rend(); ++it)
      work.emplace_back(*it, copy);
  }
  return top;
}

void XMLElement::Clear() {
  DeleteChildren();
  attributes_.clear();
}

void XMLElement::DeleteChildren() {
  // Children are detached before they are deleted, so no destructor recurses: deep trees
  // free without exhausting the stack.
  std::vector<XMLElement*> pending;
  pending.swap(children_);
  while (!pending.empty()) {
    XMLElement* element = pending.back();
    pending.pop_back();
    pending.insert(pending.end(), element->children_.begin(), element->children_.end());
    element->children_.clear();
    delete element;
  }
}

void XMLElement::SetContent(const std::string& text, bool decode) {
  cdata_ = false;
  content_ = decode ? DecodeEntities(text) : text;
}

void XMLElement::AppendContent(const std::string& text, bool decode) {
  cdata_ = false;
  content_ += decode ? DecodeEntities(text) : text;
}

bool XMLElement::HasAttribute(const std::string& name) const {
  for (const tAttribute& a : attributes_)
    if (a.first == name) return true;
  return false;
}

std::string XMLElement::GetAttribute(const std::string& name) const {
  for (const tAttribute& a : attributes_)
    if (a.first == name) return XMLUnescape(a.second);
  return std::string();
}

void XMLElement::SetAttribute(const std::string& name, const std::string& value) {
  for (tAttribute& a : attributes_) {
    if (a.first == name) {
      a.second = XMLEscape(value);
      return;
    }
  }
  attributes_.emplace_back(name, XMLEscape(value));
}

void XMLElement::AddChild(XMLElement* child) {
  if (!child || child == this) return;
  child->parent_ = this;
  child->indexInParent_ = children_.size();
  children_.push_back(child);
}

void XMLElement::MoveChildrenTo(XMLElement* target) {
  if (!target || target == this) return;
  // Moving into one's own subtree would make the tree own itself.
  for (XMLElement* up = target->parent_; up; up = up->parent_)
    if (up == this) return;
  std::vector<XMLElement*> moving;
  moving.swap(children_);
  for (XMLElement* child : moving) target->AddChild(child);
}

XMLElement* XMLElement::FindElement(const std::string& name) {
  std::vector<XMLElement*> work{this};
  while (!work.empty()) {
    XMLElement* element = work.back();
    work.pop_back();
    if (element->name_ == name) return element;
    for (auto it = element->children_.rbegin(); it != element->children_.rend(); ++it)
      work.push_back(*it);
  }
  return nullptr;
}

XMLElement* XMLElement::NextSibling() const {
  if (!parent_) return nullptr;
  const std::vector<XMLElement*>& list = parent_->children_;
  size_t index = indexInParent_;
  if (index >= list.size() || list[index] != this) {
    auto found = std::find(list.begin(), list.end(), this);
    if (found == list.end()) return nullptr;
    index = static_cast<size_t>(found - list.begin());
  }
  return index + 1 < list.size() ? list[index + 1] : nullptr;
}

std::string XMLEscape(const std::string& text) {
  std::string out = ReplaceAll(text, "&", "&amp;");
  out = ReplaceAll(out, "<", "&lt;");
  out = ReplaceAll(out, ">", "&gt;");
  out = ReplaceAll(out, "'", "&apos;");
  return ReplaceAll(out, "\"", "&quot;");
}

std::string XMLUnescape(const std::string& text) {
  // The order is part of the format: "&amp;" is resolved second, so "&amp;gt;" becomes ">"
  // while "&amp;lt;" stays "&lt;". Documents written for the engine rely on it.
  std::string out = ReplaceAllNoCase(text, "&lt;", "<");
  out = ReplaceAllNoCase(out, "&amp;", "&");
  out = ReplaceAllNoCase(out, "&gt;", ">");
  out = ReplaceAllNoCase(out, "&apos;", "'");
  return ReplaceAllNoCase(out, "&quot;", "\"");
}

}  // namespace Zor::Strings
