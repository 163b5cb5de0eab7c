// Zor::Strings::XMLElement, the in-memory XML element tree, its iterators and the escapes.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class XML;

namespace Zor::Strings {

// One element: name, text content, attributes and owned children. The parser's declaration
// and comment nodes are elements with an empty name. The parent is a plain back link.
class XMLElement {
 public:
  typedef std::pair<std::string, std::string> tAttribute;

  // Walks the whole tree in document (pre-order) order; it does not stop at the end of the
  // subtree it started in.
  class TreeIterator {
   public:
    explicit TreeIterator(XMLElement* element = nullptr) : current_(element) {}
    XMLElement* Get() const { return current_; }
    // Moves on and returns the new current element; null past the tree's last element.
    XMLElement* Next();

   private:
    XMLElement* current_;
  };

  // Walks one child list; the end position is a null element.
  class ChildIterator {
   public:
    explicit ChildIterator(XMLElement* element = nullptr) : current_(element) {}
    XMLElement* Get() const { return current_; }
    XMLElement* operator->() const { return current_; }
    XMLElement& operator*() const { return *current_; }
    bool operator==(const ChildIterator& other) const { return current_ == other.current_; }
    bool operator!=(const ChildIterator& other) const { return current_ != other.current_; }
    // Moves to the next sibling and returns it; null after the last child or without parent.
    XMLElement* Next();

   private:
    XMLElement* current_;
  };

  explicit XMLElement(const std::string& name = "", const std::string& content = "");
  virtual ~XMLElement();

  // Copies name, content, CDATA flag and attributes and deep-clones the children. This
  // element keeps its own place in its tree: the source's parent link is not taken over.
  XMLElement& operator=(const XMLElement& source);
  XMLElement(const XMLElement&) = delete;

  // A deep copy without parent; the caller owns it.
  XMLElement* Clone() const;
  // Deletes the children and the attributes; name and content stay.
  void Clear();

  std::string GetName() const { return name_; }
  std::string GetContent() const { return content_; }
  bool IsCDATA() const { return cdata_; }
  // With decode, entities ("&...;") are resolved through XMLUnescape; an "&" that no ";"
  // closes is kept as it stands. Always clears the CDATA flag.
  void SetContent(const std::string& text, bool decode);

  bool HasAttribute(const std::string& name) const;
  // The decoded value of the first attribute of that name, "" when there is none.
  std::string GetAttribute(const std::string& name) const;
  // Stores the escaped value into the first attribute of that name, or appends one.
  void SetAttribute(const std::string& name, const std::string& value);

  XMLElement* GetFirstChild() const { return children_.empty() ? nullptr : children_.front(); }
  XMLElement* GetParent() const { return parent_; }
  // Takes ownership of the child.
  void AddChild(XMLElement* child);
  // Appends every child, in order, to target; this element is left without children.
  void MoveChildrenTo(XMLElement* target);
  // This element when its name matches, else the first match in pre-order below it.
  XMLElement* FindElement(const std::string& name);

 private:
  friend class ::XML;

  XMLElement* NextSibling() const;
  void DeleteChildren();
  // Appends text, decoded when asked, without decoding what the content already holds.
  void AppendContent(const std::string& text, bool decode);

  std::string content_;
  bool cdata_ = false;
  XMLElement* parent_ = nullptr;
  std::vector<tAttribute> attributes_;  // values stored escaped
  std::vector<XMLElement*> children_;   // owned, document order
  std::string name_;
  // Where this element stands in its parent's list: keeps sibling steps constant-time on
  // wide documents. Checked before use, so a stale value only costs a search.
  size_t indexInParent_ = 0;
};

// "&" first, then "<", ">", apostrophe and double quote; inserted text is never rescanned.
std::string XMLEscape(const std::string& text);
// The five named entities only, in any letter case, in the order &lt; &amp; &gt; &apos;
// &quot; (so "&amp;gt;" ends as ">" while "&amp;lt;" stays "&lt;").
std::string XMLUnescape(const std::string& text);

}  // namespace Zor::Strings
