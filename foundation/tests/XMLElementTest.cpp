// The XML element tree: escapes, attributes, content decoding, copying and the iterators.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/XMLElement.h"

using Zor::Strings::XMLElement;
using Zor::Strings::XMLEscape;
using Zor::Strings::XMLUnescape;

namespace {

// a( b( c ), d( b ), e ) with names as given; returns the top.
std::unique_ptr<XMLElement> MakeSample() {
  auto a = std::make_unique<XMLElement>("a");
  auto* b = new XMLElement("b");
  b->AddChild(new XMLElement("c"));
  a->AddChild(b);
  auto* d = new XMLElement("d");
  d->AddChild(new XMLElement("b", "second"));
  a->AddChild(d);
  a->AddChild(new XMLElement("e"));
  return a;
}

std::vector<std::string> WalkNames(XMLElement* start) {
  std::vector<std::string> names;
  XMLElement::TreeIterator it(start);
  for (XMLElement* e = it.Get(); e; e = it.Next()) names.push_back(e->GetName());
  return names;
}

}  // namespace

TEST(XMLEscapes, EscapeTable) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"plain", "plain"},
      {"x<y", "x&lt;y"},
      {"a&b", "a&amp;b"},
      {"<>'\"", "&lt;&gt;&apos;&quot;"},
      // The ampersands the later passes insert are not escaped again.
      {"&lt;", "&amp;lt;"},
      {"&<", "&amp;&lt;"},
  };
  for (const auto& c : cases) EXPECT_EQ(XMLEscape(c.first), c.second) << c.first;
}

TEST(XMLEscapes, UnescapeTable) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"&lt;&gt;&amp;&apos;&quot;", "<>&'\""},
      {"&AMP;", "&"},
      {"&LT;", "<"},
      {"&Gt;&aPoS;&QuoT;", ">'\""},
      // "&amp;" is resolved second: a following "gt;" is decoded too, "lt;" is not.
      {"&amp;lt;", "&lt;"},
      {"&amp;gt;", ">"},
      {"&amp;amp;", "&amp;"},
      {"&#65;&#x42;", "&#65;&#x42;"},
      {"&nbsp;", "&nbsp;"},
      {"a & b", "a & b"},
      {"&lt", "&lt"},
  };
  for (const auto& c : cases) EXPECT_EQ(XMLUnescape(c.first), c.second) << c.first;
}

TEST(XMLElementAttributes, StoredEscapedReadDecoded) {
  XMLElement e("a");
  EXPECT_FALSE(e.HasAttribute("x"));
  EXPECT_EQ(e.GetAttribute("x"), "");
  e.SetAttribute("x", "x<y");
  EXPECT_EQ(e.GetAttribute("x"), "x<y");
  e.SetAttribute("lt", "&lt;");
  EXPECT_EQ(e.GetAttribute("lt"), "&lt;");
  // Stored as "&amp;gt;", which the fixed unescape order turns into ">".
  e.SetAttribute("gt", "&gt;");
  EXPECT_EQ(e.GetAttribute("gt"), ">");
  e.SetAttribute("empty", "");
  EXPECT_TRUE(e.HasAttribute("empty"));
  EXPECT_EQ(e.GetAttribute("empty"), "");
  // Exact, case-sensitive names; setting again replaces in place.
  EXPECT_FALSE(e.HasAttribute("X"));
  e.SetAttribute("x", "2");
  EXPECT_EQ(e.GetAttribute("x"), "2");
}

TEST(XMLElementContent, SetContentDecoding) {
  const std::vector<std::pair<std::string, std::string>> decoded = {
      {"a &lt; b; c", "a < b; c"},
      {"AT&amp;T", "AT&T"},
      {"&amp;lt;", "&lt;"},
      {"x;y", "x;y"},
      // A further "&" belongs to the open entity.
      {"&&lt;", "&<"},
      {"&#65;", "&#65;"},
      // An "&" that no ";" closes is kept, not lost.
      {"a & b", "a & b"},
      {"x &lt", "x &lt"},
      {"&", "&"},
      {"1 &lt; 2 & 3", "1 < 2 & 3"},
  };
  XMLElement e("a", "start");
  EXPECT_EQ(e.GetContent(), "start");
  for (const auto& c : decoded) {
    e.SetContent(c.first, true);
    EXPECT_EQ(e.GetContent(), c.second) << c.first;
  }
  e.SetContent("a &lt; b", false);
  EXPECT_EQ(e.GetContent(), "a &lt; b");
  EXPECT_FALSE(e.IsCDATA());
}

TEST(XMLElementTree, FindElementIsPreOrder) {
  auto a = MakeSample();
  EXPECT_EQ(a->FindElement("a"), a.get());
  // The first b is a's own child, found before d's descendant b.
  XMLElement* b = a->FindElement("b");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetContent(), "");
  EXPECT_EQ(b->GetParent(), a.get());
  // c lies below the earlier child b, e is a later child: c is found through b.
  EXPECT_EQ(a->FindElement("c")->GetParent(), b);
  EXPECT_EQ(a->FindElement("zzz"), nullptr);
  XMLElement* d = a->FindElement("d");
  EXPECT_EQ(d->FindElement("b")->GetContent(), "second");
  // A self match comes before any descendant of the same name.
  auto outer = std::make_unique<XMLElement>("x", "outer");
  outer->AddChild(new XMLElement("x", "inner"));
  EXPECT_EQ(outer->FindElement("x")->GetContent(), "outer");
}

TEST(XMLElementTree, TreeIteratorWalksThePastSubtrees) {
  auto a = MakeSample();
  EXPECT_EQ(WalkNames(a.get()), (std::vector<std::string>{"a", "b", "c", "d", "b", "e"}));
  // From inside the first subtree the walk goes on into the rest of the tree.
  XMLElement* c = a->FindElement("c");
  EXPECT_EQ(WalkNames(c), (std::vector<std::string>{"c", "d", "b", "e"}));
  XMLElement::TreeIterator last(a->FindElement("e"));
  EXPECT_EQ(last.Next(), nullptr);
  EXPECT_EQ(last.Next(), nullptr);
  XMLElement::TreeIterator none;
  EXPECT_EQ(none.Next(), nullptr);
}

TEST(XMLElementTree, ChildIterator) {
  auto a = MakeSample();
  std::vector<std::string> names;
  XMLElement::ChildIterator end;
  for (XMLElement::ChildIterator it(a->GetFirstChild()); it != end; it.Next())
    names.push_back(it->GetName());
  EXPECT_EQ(names, (std::vector<std::string>{"b", "d", "e"}));
  XMLElement::ChildIterator one(a->GetFirstChild()), same(a->GetFirstChild());
  EXPECT_TRUE(one == same);
  one.Next();
  EXPECT_TRUE(one != same);
  EXPECT_EQ((*one).GetName(), "d");
  // An element without parent has no siblings.
  XMLElement::ChildIterator top(a.get());
  EXPECT_EQ(top.Next(), nullptr);
  EXPECT_EQ(XMLElement("leaf").GetFirstChild(), nullptr);
}

TEST(XMLElementTree, MoveChildrenTo) {
  auto a = MakeSample();
  XMLElement target("t");
  target.AddChild(new XMLElement("first"));
  a->MoveChildrenTo(nullptr);
  EXPECT_NE(a->GetFirstChild(), nullptr);
  a->MoveChildrenTo(&target);
  EXPECT_EQ(a->GetFirstChild(), nullptr);
  std::vector<std::string> names;
  for (XMLElement::ChildIterator it(target.GetFirstChild()); it.Get(); it.Next()) {
    names.push_back(it->GetName());
    EXPECT_EQ(it->GetParent(), &target);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"first", "b", "d", "e"}));

  // Moving into its own subtree or onto itself would make the tree own itself.
  XMLElement* d = target.FindElement("d");
  target.MoveChildrenTo(d->GetFirstChild());
  target.MoveChildrenTo(&target);
  EXPECT_EQ(target.GetFirstChild()->GetName(), "first");
  EXPECT_EQ(d->GetParent(), &target);
}

TEST(XMLElementCopy, CloneIsDeepWithNewParentLinks) {
  auto a = MakeSample();
  a->SetAttribute("k", "v<");
  a->SetContent("text", false);
  std::unique_ptr<XMLElement> clone(a->FindElement("d")->Clone());
  EXPECT_EQ(clone->GetParent(), nullptr);
  EXPECT_EQ(clone->GetName(), "d");
  EXPECT_EQ(clone->GetFirstChild()->GetParent(), clone.get());
  EXPECT_EQ(clone->GetFirstChild()->GetContent(), "second");

  std::unique_ptr<XMLElement> whole(a->Clone());
  EXPECT_EQ(whole->GetAttribute("k"), "v<");
  EXPECT_EQ(whole->GetContent(), "text");
  EXPECT_EQ(WalkNames(whole.get()), WalkNames(a.get()));
  XMLElement::TreeIterator it(whole.get());
  for (XMLElement* e = it.Next(); e; e = it.Next()) {
    EXPECT_NE(e->GetParent(), nullptr);
    EXPECT_EQ(a->FindElement(e->GetName()) == e, false);
  }
  // Independent of the original.
  a.reset();
  EXPECT_EQ(whole->FindElement("c")->GetParent()->GetName(), "b");
}

TEST(XMLElementCopy, AssignmentKeepsItsOwnParent) {
  auto a = MakeSample();
  auto other = MakeSample();
  other->SetAttribute("k", "1");
  XMLElement* e = a->FindElement("e");
  *e = *other->FindElement("d");
  EXPECT_EQ(e->GetName(), "d");
  EXPECT_EQ(e->GetParent(), a.get());
  EXPECT_EQ(e->GetFirstChild()->GetParent(), e);
  EXPECT_EQ(e->GetFirstChild()->GetContent(), "second");
  // The source's tree can go away; e still walks only its own tree.
  other.reset();
  EXPECT_EQ(WalkNames(a.get()), (std::vector<std::string>{"a", "b", "c", "d", "b", "d", "b"}));

  // A tree top assigned from a nested element stays a top.
  XMLElement top("top");
  top = *a->FindElement("b");
  EXPECT_EQ(top.GetParent(), nullptr);
  EXPECT_EQ(top.GetFirstChild()->GetName(), "c");
  EXPECT_EQ(top.GetFirstChild()->GetParent(), &top);
}

TEST(XMLElementCopy, AssignmentFromRelatives) {
  auto a = MakeSample();
  *a = *a;
  EXPECT_EQ(WalkNames(a.get()), (std::vector<std::string>{"a", "b", "c", "d", "b", "e"}));
  // From its own child: the source dies with the old children, so it is copied first.
  *a = *a->GetFirstChild();
  EXPECT_EQ(a->GetName(), "b");
  EXPECT_EQ(WalkNames(a.get()), (std::vector<std::string>{"b", "c"}));
  // A child assigned from its parent gets a copy of the parent's old subtree.
  auto p = MakeSample();
  XMLElement* e = p->FindElement("e");
  *e = *p;
  EXPECT_EQ(e->GetParent(), p.get());
  EXPECT_EQ(WalkNames(e), (std::vector<std::string>{"a", "b", "c", "d", "b", "e"}));
}

TEST(XMLElementCopy, ClearKeepsNameAndContent) {
  auto a = MakeSample();
  a->SetAttribute("k", "v");
  a->SetContent("t", false);
  a->Clear();
  EXPECT_EQ(a->GetFirstChild(), nullptr);
  EXPECT_FALSE(a->HasAttribute("k"));
  EXPECT_EQ(a->GetName(), "a");
  EXPECT_EQ(a->GetContent(), "t");
}

TEST(XMLElementScale, DeepChainsAndWideListsStayCheap) {
  // A chain far deeper than any stack could recurse through.
  auto top = std::make_unique<XMLElement>("n");
  XMLElement* tail = top.get();
  for (int k = 0; k < 200000; ++k) {
    auto* next = new XMLElement("n");
    tail->AddChild(next);
    tail = next;
  }
  tail->SetContent("bottom", false);
  EXPECT_EQ(top->FindElement("missing"), nullptr);
  std::unique_ptr<XMLElement> copy(top->Clone());
  XMLElement::TreeIterator it(copy.get());
  int count = 0;
  XMLElement* last = nullptr;
  for (XMLElement* e = it.Get(); e; e = it.Next()) {
    last = e;
    ++count;
  }
  EXPECT_EQ(count, 200001);
  EXPECT_EQ(last->GetContent(), "bottom");
  copy.reset();
  top.reset();

  // Sibling steps do not search the list each time.
  XMLElement wide("w");
  for (int k = 0; k < 200000; ++k) wide.AddChild(new XMLElement("c"));
  XMLElement other("o");
  wide.MoveChildrenTo(&other);
  int siblings = 0;
  for (XMLElement::ChildIterator c(other.GetFirstChild()); c.Get(); c.Next()) ++siblings;
  EXPECT_EQ(siblings, 200000);
}
