// The XML document and its scanner: the engine's own text rules, the exact error lines,
// includes, and hostile input (truncated, flipped, deep, wide, binary).
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <windows.h>

#include "foundation/FileStream.h"
#include "foundation/MemoryStream.h"
#include "foundation/XML.h"
#include "testsupport/LogCapture.h"

using Zor::Strings::XMLElement;

namespace {

// The span points straight at the bytes of text, so the string has to stay alive until Load
// returns; a temporary passed by a caller does, since it lives to the end of the full expression.
// The size travels with the span, so embedded zero bytes reach the scanner as data.
bool LoadText(XML& doc, const std::string& text) {
  MemoryStream stream;
  DataSpan span;
  span.Data = text.data();
  // The cast narrows to 32 bits. The largest inputs built here are a little over 4 MiB, far below
  // that limit.
  span.Size = static_cast<uint32_t>(text.size());
  stream.Open(span, 1);
  return doc.Load(stream);
}

// The pointers belong to doc and go stale with its next load, which is why the tests fetch the
// list again after each LoadText they inspect.
std::vector<XMLElement*> RootChildren(XML& doc) {
  std::vector<XMLElement*> out;
  for (XMLElement::ChildIterator it(doc.GetRoot().GetFirstChild()); it.Get(); it.Next())
    out.push_back(it.Get());
  return out;
}

// The top element joins the root after comments, declarations and included nodes, so it is the
// last child. After a failed load the last child may be a comment instead, and with an empty root
// the result is null.
XMLElement* Top(XML& doc) {
  auto children = RootChildren(doc);
  return children.empty() ? nullptr : children.back();
}

// Every node reachable from the root, counted by a walk that must end.
size_t CountNodes(XML& doc) {
  size_t count = 0;
  // Starting at the first child leaves the root itself out of the count. The iterator climbs out
  // of the subtree it started in, so the walk still covers the later root children and what lies
  // below them.
  XMLElement::TreeIterator it(doc.GetRoot().GetFirstChild());
  for (XMLElement* e = it.Get(); e; e = it.Next()) ++count;
  return count;
}

// A fresh absolute path in the temporary folder; include tests need names no other test
// of the process has used, since the set of included files lives as long as the process.
std::string TempPath(const std::string& name) {
  // The path from GetTempPathA ends in a backslash, so the file name can follow directly. The
  // process id keeps test runs that share the folder apart.
  char folder[MAX_PATH + 1] = {};
  GetTempPathA(MAX_PATH, folder);
  return std::string(folder) + "kestrun_xml_" + std::to_string(GetCurrentProcessId()) + "_" +
         name;
}

// Binary mode keeps "\r\n" and bytes above 0x7F as given. The stream's destructor flushes and
// closes the file on return, so a test can load the path at once.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Several tests depend on this exact text: it yields six nodes (the comment, Doc, Item, Group,
// Leaf and Code), and the truncation test searches it for "<Doc" and "</Doc>". Changing the markup
// means adjusting those counts and searches.
const char kSample[] =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
    "<!-- the sample -->\r\n"
    "<Doc name=\"main\" size='3'>\r\n"
    "  <Item id=\"1\" label=\"a &amp; b\"/>\r\n"
    "  <Group kind=\"x\">\r\n"
    "    <Leaf>text &lt; more</Leaf>\r\n"
    "    <Code><![CDATA[<raw>&amp;]]></Code>\r\n"
    "  </Group>\r\n"
    "  tail\r\n"
    "</Doc>\r\n";

}  // namespace

TEST(XMLParser, DeclarationAttributesAndText) {
  XML doc;
  ASSERT_TRUE(LoadText(doc, "<?xml version=\"1.0\"?><a x=\"1\" y='2'>t</a>"));
  auto children = RootChildren(doc);
  ASSERT_EQ(children.size(), 1u);
  XMLElement* a = children[0];
  EXPECT_EQ(a->GetName(), "a");
  EXPECT_EQ(a->GetAttribute("x"), "1");
  EXPECT_EQ(a->GetAttribute("y"), "2");
  EXPECT_EQ(a->GetContent(), "t");
  EXPECT_EQ(a->GetParent(), &doc.GetRoot());
  EXPECT_EQ(doc.GetDeclaration().GetName(), "xml");
  EXPECT_EQ(doc.GetDeclaration().GetAttribute("version"), "1.0");
  EXPECT_EQ(doc.FindElement("a"), a);
  // The declaration is held beside the tree, not in it, so a search from the root must not meet
  // it.
  EXPECT_EQ(doc.FindElement("xml"), nullptr);
}

TEST(XMLParser, AttributeTokenRules) {
  struct Case {
    std::string text;
    std::vector<std::pair<std::string, std::string>> attributes;
  };
  // Quotes come off in a fixed order, double before single. The value "'x'" therefore loses both
  // pairs and gives x, while '"x"' has no double quotes on the outside at first, loses the single
  // pair and keeps the double one.
  const std::vector<Case> cases = {
      // Entities decode the same in every position of the tag.
      {"<a p=\"&lt;\" q=\"&lt;\"/>", {{"p", "<"}, {"q", "<"}}},
      {"<a p=\"x\"  q=\"y\"/>", {{"p", "x"}, {"q", "y"}}},
      {"<a p=\"a b\" q='c d'/>", {{"p", "a b"}, {"q", "c d"}}},
      {"<a p=1 q=two />", {{"p", "1"}, {"q", "two"}}},
      {"<a \"p\"=\"1\"/>", {{"p", "1"}}},
      {"<a p=\"'x'\"/>", {{"p", "x"}}},
      {"<a p='\"x\"'/>", {{"p", "\"x\""}}},
      {"<a p=\"\"/>", {{"p", ""}}},
      {"<a p=\"x=y\"/>", {{"p", "x=y"}}},
      {"<a p=\"&amp;gt;\"/>", {{"p", ">"}}},
      // A repeated name replaces the first value.
      {"<a p=\"1\" p=\"2\"/>", {{"p", "2"}}},
      // Only blanks separate: a line break or a tab is part of the token.
      {"<a p=\"1\"\nq=\"2\"/>", {{"p", "1\"\nq=\"2"}}},
      {"<a p=\"1\"\tq=\"2\"/>", {{"p", "1\"\tq=\"2"}}},
  };
  for (const Case& c : cases) {
    XML doc;
    ASSERT_TRUE(LoadText(doc, c.text)) << c.text;
    XMLElement* a = Top(doc);
    ASSERT_NE(a, nullptr) << c.text;
    EXPECT_EQ(a->GetName(), "a") << c.text;
    // This loop proves that the listed attributes exist with their values; an additional attribute
    // would go unnoticed.
    for (const auto& attribute : c.attributes) {
      EXPECT_TRUE(a->HasAttribute(attribute.first)) << c.text << " " << attribute.first;
      EXPECT_EQ(a->GetAttribute(attribute.first), attribute.second) << c.text;
    }
  }
  // The table cannot show that a name is absent, so the line break case is loaded again: q must
  // have become part of the value of p, not an attribute of its own.
  XML doc;
  ASSERT_TRUE(LoadText(doc, "<a p=\"1\"\nq=\"2\"/>"));
  EXPECT_FALSE(Top(doc)->HasAttribute("q"));
}

TEST(XMLParser, TextContentRules) {
  struct Case {
    std::string text;
    std::string element;
    std::string content;
  };
  // Pieces of text are tidied and decoded separately and then appended. In "&amp;lt;<b></b>x" the
  // first piece becomes "&lt;" and x is added to it; decoding the joined text once more would
  // wrongly give "<x".
  const std::vector<Case> cases = {
      {"<a>x &amp; y</a>", "a", "x & y"},
      {"<a>  x  </a>", "a", "x"},
      {"<a>x\r\n</a>", "a", "x"},
      {"<a>\tx</a>", "a", "\tx"},
      // Text before a nested opening tag and before the closing tag both count.
      {"<a>one<b></b>two</a>", "a", "onetwo"},
      // Text right before a self-closing child is dropped.
      {"<a>gone<b/></a>", "a", ""},
      {"<a>gone<b/>kept</a>", "a", "kept"},
      // Text on both sides of a comment joins up.
      {"<a>x<!-- c -->y</a>", "a", "xy"},
      {"<a><![CDATA[<b>&amp;</b>]]></a>", "a", "<b>&amp;</b>"},
      {"<a>lost<![CDATA[kept]]>also lost</a>", "a", "kept"},
      {"<a><![CDATA[x]]]></a>", "a", "x]"},
      {"<a><![CDATA[]]></a>", "a", ""},
      // Each piece is decoded once, as it arrives.
      {"<a>AT&amp;T<b></b>x</a>", "a", "AT&Tx"},
      {"<a>&amp;lt;<b></b>x</a>", "a", "&lt;x"},
      {"<a>a & b</a>", "a", "a & b"},
      {"<a>1 &lt; 2 & 3<b></b>&amp;</a>", "a", "1 < 2 & 3&"},
  };
  for (const Case& c : cases) {
    XML doc;
    ASSERT_TRUE(LoadText(doc, c.text)) << c.text;
    // The lookup goes by name from the root, so a case may name a nested element as well as the
    // top one.
    XMLElement* e = doc.FindElement(c.element);
    ASSERT_NE(e, nullptr) << c.text;
    EXPECT_EQ(e->GetContent(), c.content) << c.text;
  }
  XML doc;
  ASSERT_TRUE(LoadText(doc, "<a><![CDATA[<b>]]></a>"));
  EXPECT_TRUE(Top(doc)->IsCDATA());
  // A nested opening tag clears the flag, without decoding the section's text.
  ASSERT_TRUE(LoadText(doc, "<a><![CDATA[&lt;]]><b></b></a>"));
  // The flag and the text are separate state: the flag is gone, yet the content is still the
  // undecoded "&lt;" and not "<".
  EXPECT_FALSE(Top(doc)->IsCDATA());
  EXPECT_EQ(Top(doc)->GetContent(), "&lt;");
}

// One document serves all the shapes, so each load also checks that nothing of the previous shape
// is left. Element pointers taken from one load must not be used after the next.
TEST(XMLParser, DocumentShapes) {
  XML doc;
  ASSERT_TRUE(LoadText(doc, "<a/>"));
  ASSERT_EQ(RootChildren(doc).size(), 1u);
  EXPECT_EQ(Top(doc)->GetName(), "a");
  EXPECT_EQ(Top(doc)->GetFirstChild(), nullptr);

  ASSERT_TRUE(LoadText(doc, "<a>text<b/></a>"));
  XMLElement* a = Top(doc);
  ASSERT_NE(a->GetFirstChild(), nullptr);
  EXPECT_EQ(a->GetFirstChild()->GetName(), "b");
  EXPECT_EQ(a->GetFirstChild()->GetParent(), a);
  // The text before a self-closing child must not turn into a sibling node, so b has no next
  // sibling.
  XMLElement::ChildIterator b(a->GetFirstChild());
  EXPECT_EQ(b.Next(), nullptr);

  // A comment becomes a nameless root node holding the text from "!" to the dashes.
  ASSERT_TRUE(LoadText(doc, "<!-- note --><a/>"));
  auto children = RootChildren(doc);
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children[0]->GetName(), "");
  EXPECT_EQ(children[0]->GetContent(), "!-- note --");
  EXPECT_EQ(children[1]->GetName(), "a");

  // Comments anywhere go to the root, before the top element.
  ASSERT_TRUE(LoadText(doc, "<a><!--in--><b/></a><!--after-->"));
  children = RootChildren(doc);
  // Both comments precede a, although one stands inside it and the other after it: they are
  // attached when they are scanned, the top element at the end.
  ASSERT_EQ(children.size(), 3u);
  EXPECT_EQ(children[0]->GetContent(), "!--in--");
  EXPECT_EQ(children[1]->GetContent(), "!--after--");
  EXPECT_EQ(children[2]->GetName(), "a");

  // Brackets nest in declarations, so a DOCTYPE subset may hold ">".
  ASSERT_TRUE(LoadText(doc, "<!DOCTYPE a [<!ENTITY x \"y\">]><a/>"));
  children = RootChildren(doc);
  ASSERT_EQ(children.size(), 2u);
  // The content runs from after the first "<" to before its matching ">". Ending at the first ">"
  // instead would cut the declaration off after the inner ENTITY.
  EXPECT_EQ(children[0]->GetContent(), "!DOCTYPE a [<!ENTITY x \"y\">]");

  // A second top-level element replaces the first; text before the top is dropped.
  ASSERT_TRUE(LoadText(doc, "junk<a/>\r\n<b>x</b>\r\n"));
  children = RootChildren(doc);
  ASSERT_EQ(children.size(), 1u);
  EXPECT_EQ(children[0]->GetName(), "b");

  // An unterminated tag at the very end is dropped without a message.
  ASSERT_TRUE(LoadText(doc, "<a/><b"));
  EXPECT_EQ(Top(doc)->GetName(), "a");
  ASSERT_TRUE(LoadText(doc, "<a/><!-- open"));
  EXPECT_EQ(RootChildren(doc).size(), 1u);

  // Empty input counts as a successful load of an empty tree, not as an error.
  ASSERT_TRUE(LoadText(doc, ""));
  EXPECT_EQ(RootChildren(doc).size(), 0u);
  EXPECT_EQ(doc.FindElement("a"), nullptr);

  // A load replaces what the previous one built, the declaration too.
  ASSERT_TRUE(LoadText(doc, "<?xml version=\"1.0\"?><a/>"));
  ASSERT_TRUE(LoadText(doc, "<b/>"));
  EXPECT_EQ(doc.GetDeclaration().GetName(), "");
  EXPECT_FALSE(doc.GetDeclaration().HasAttribute("version"));
}

TEST(XMLParser, SampleDocument) {
  XML doc;
  ASSERT_TRUE(LoadText(doc, kSample));
  auto children = RootChildren(doc);
  // The two are the comment and Doc; the declaration is not among the root's children.
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(doc.GetDeclaration().GetAttribute("encoding"), "ISO-8859-1");
  XMLElement* top = children[1];
  EXPECT_EQ(top->GetAttribute("name"), "main");
  EXPECT_EQ(top->GetAttribute("size"), "3");
  EXPECT_EQ(doc.FindElement("Item")->GetAttribute("label"), "a & b");
  EXPECT_EQ(doc.FindElement("Group")->GetAttribute("kind"), "x");
  EXPECT_EQ(doc.FindElement("Leaf")->GetContent(), "text < more");
  EXPECT_EQ(doc.FindElement("Code")->GetContent(), "<raw>&amp;");
  EXPECT_TRUE(doc.FindElement("Code")->IsCDATA());
  // Only blanks, then trailing LF and CR, are tidied, so the line break before the
  // indentation stays.
  EXPECT_EQ(top->GetContent(), "\r\n  tail");
  EXPECT_EQ(CountNodes(doc), 6u);
}

TEST(XMLParser, ErrorMessages) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  // An error within a tag gives two lines, first the cause and then "Error parsing tag" with the
  // text between the brackets. An unclosed tag, a missing closing tag and stray text give a single
  // line. The comparison is exact, down to the blank before the line break in the "kein '='"
  // message. In a mismatch the open element is named first, then the closing tag.
  const std::vector<Case> cases = {
      {"<a<b>", {"Parse Error: Tag not closed a\n"}},
      {"<a><>", {"XML::ParseTag empty tag\n", "Error parsing tag ()\n"}},
      {"<?foo?><a/>", {"XML::ParseTag no xml signature\n", "Error parsing tag (?foo?)\n"}},
      {"<a><![CDATA[x]] ></a>",
       {"XML::ParseTag CDATA not closed correctly\n", "Error parsing tag (![CDATA[x]] )\n"}},
      {"<![CDATA[x]]>",
       {"XML::ParseTag CDATA without enclosing element\n", "Error parsing tag (![CDATA[x]])\n"}},
      {"<a x/>", {"no param set (kein '=') \n", "Error parsing tag (a x/)\n"}},
      {"<a x y=1/>", {"no param set ('=' zuweit weg)\n", "Error parsing tag (a x y=1/)\n"}},
      {"<a x=\"1/>", {"Parse error - no closing '\"'\n", "Error parsing tag (a x=\"1/)\n"}},
      {"<a x='1 y=2>", {"Parse error - no closing '\"'\n", "Error parsing tag (a x='1 y=2)\n"}},
      {"<a></b>", {"mismatching closed tag! (a != b)\n", "Error parsing tag (/b)\n"}},
      {"<a><b></a>", {"mismatching closed tag! (b != a)\n", "Error parsing tag (/a)\n"}},
      {"<a>", {"Missing closing tag for a\n"}},
      {"<a><b>", {"Missing closing tag for b\n"}},
      {"<a/>word", {"TempTag Content is not empty\n"}},
      {"word", {"TempTag Content is not empty\n"}},
      // A closing tag with nothing open opens the top element instead.
      {"</a>", {"Missing closing tag for a\n"}},
  };
  for (const Case& c : cases) {
    // A new capture for each case keeps the lines of one case out of the comparison for the next.
    TestSupport::LogCapture capture;
    XML doc;
    EXPECT_FALSE(LoadText(doc, c.text)) << c.text;
    EXPECT_EQ(capture.Lines(), c.lines) << c.text;
    // Nothing of the failed tree stays.
    EXPECT_EQ(RootChildren(doc).size(), 0u) << c.text;
  }
}

// The comment is attached to the root as soon as it is scanned, while the top element is attached
// when it is complete. A failure inside a therefore drops a and its children but leaves the
// comment, until the next load clears the root.
TEST(XMLParser, FailureKeepsEarlierRootNodesAndTheDocumentStaysUsable) {
  XML doc;
  EXPECT_FALSE(LoadText(doc, "<!-- c --><a><b></a>"));
  auto children = RootChildren(doc);
  ASSERT_EQ(children.size(), 1u);
  EXPECT_EQ(children[0]->GetContent(), "!-- c --");
  EXPECT_EQ(doc.FindElement("a"), nullptr);
  ASSERT_TRUE(LoadText(doc, "<a><b/></a>"));
  EXPECT_EQ(RootChildren(doc).size(), 1u);
  EXPECT_NE(doc.FindElement("b"), nullptr);
}

TEST(XMLParser, StreamHandling) {
  TestSupport::LogCapture capture;
  XML doc;
  MemoryStream closed;
  // A stream that was never opened fails without a log line, unlike the parse errors above.
  EXPECT_FALSE(doc.Load(closed));
  EXPECT_TRUE(capture.Lines().empty());

  // The load closes the stream it read.
  std::string text = "<a/>";
  MemoryStream stream;
  stream.Open(DataSpan{text.data(), static_cast<uint32_t>(text.size())}, 1);
  ASSERT_TRUE(doc.Load(stream));
  EXPECT_FALSE(stream.IsOpen());

  // A file stream works the same way.
  const std::string path = TempPath("plain.xml");
  WriteFile(path, "<f k=\"v\"/>");
  Zor::IO::FileStream file(path.c_str(), 1);
  ASSERT_TRUE(doc.Load(file));
  EXPECT_EQ(Top(doc)->GetAttribute("k"), "v");
  // The stream object is still in scope here, so the deletion counts on the load having closed the
  // file.
  DeleteFileA(path.c_str());
}

TEST(XMLParser, Utf16WithByteOrderMarkIsConvertedToUtf8) {
  const std::u16string text = u"<a t=\"\u00E4\">\u00FC\u20AC\U0001F600</a>";
  // The bytes are FF FE, the little-endian mark, and the loop below writes the low byte of each
  // unit first. Building them by hand keeps the input independent of the byte order of the
  // machine.
  std::string bytes = "\xFF\xFE";
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  XML doc;
  ASSERT_TRUE(LoadText(doc, bytes));
  XMLElement* a = Top(doc);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetAttribute("t"), "\xC3\xA4");
  // The three characters cover UTF-8 lengths of two, three and four bytes. U+1F600 arrives as the
  // surrogate pair D83D DE00 and must be joined into the single sequence F0 9F 98 80.
  EXPECT_EQ(a->GetContent(), "\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80");

  // An odd trailing byte and a bare mark are harmless.
  ASSERT_TRUE(LoadText(doc, bytes + "\x20"));
  ASSERT_TRUE(LoadText(doc, "\xFF\xFE"));
  EXPECT_EQ(RootChildren(doc).size(), 0u);
  // Without the mark, bytes stay bytes.
  ASSERT_TRUE(LoadText(doc, "<a>\xE4</a>"));
  EXPECT_EQ(Top(doc)->GetContent(), "\xE4");
}

TEST(XMLInclude, IncludedNodesComeBeforeTheTopElementAndOnlyOnce) {
  const std::string inc = TempPath("inc_once.xml");
  WriteFile(inc, "<!-- inc --><Inc v=\"1\"><Deep/></Inc>");
  const std::string main =
      "<!-- c1 --><Main><xs:include schemaLocation=\"" + inc + "\"/><x/></Main>";
  XML first;
  ASSERT_TRUE(LoadText(first, main));
  auto children = RootChildren(first);
  // The order follows the moment of attachment: c1 when scanned, the two nodes of the included
  // file when the xs:include tag is parsed, and Main once it is closed.
  ASSERT_EQ(children.size(), 4u);
  EXPECT_EQ(children[0]->GetContent(), "!-- c1 --");
  EXPECT_EQ(children[1]->GetContent(), "!-- inc --");
  EXPECT_EQ(children[2]->GetName(), "Inc");
  EXPECT_EQ(children[2]->GetParent(), &first.GetRoot());
  EXPECT_EQ(children[3]->GetName(), "Main");
  EXPECT_EQ(first.FindElement("Deep")->GetParent(), children[2]);
  // The include tag stays in the tree as an ordinary element; the included nodes go to the root
  // and do not replace it.
  EXPECT_NE(first.FindElement("xs:include"), nullptr);

  // The set of included files is shared by the process: a second document skips it.
  XML second;
  ASSERT_TRUE(LoadText(second, main));
  children = RootChildren(second);
  // The repeated include is skipped without failing the load, which leaves the comment and Main.
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children[1]->GetName(), "Main");
  EXPECT_EQ(second.FindElement("Inc"), nullptr);
  DeleteFileA(inc.c_str());
}

TEST(XMLInclude, MissingOrBrokenFileFailsTheTag) {
  TestSupport::LogCapture capture;
  const std::string missing = TempPath("missing.xml");
  XML doc;
  EXPECT_FALSE(LoadText(doc, "<a><xs:include schemaLocation=\"" + missing + "\"/></a>"));
  EXPECT_TRUE(capture.Contains("xs::include (" + missing + ") failed\n"));

  const std::string broken = TempPath("broken.xml");
  WriteFile(broken, "<b>");
  // Clearing here makes the next two checks see just the lines of the broken file. They expect the
  // inner parser's message as well as the outer one that names the path.
  capture.Clear();
  EXPECT_FALSE(LoadText(doc, "<xs:include schemaLocation='" + broken + "'/>"));
  EXPECT_TRUE(capture.Contains("Missing closing tag for b\n"));
  EXPECT_TRUE(capture.Contains("xs::include (" + broken + ") failed\n"));
  // A file that failed is not remembered: once mended it is included.
  WriteFile(broken, "<b/>");
  // This works because a file enters the included set after it has loaded, not when it is first
  // tried.
  ASSERT_TRUE(LoadText(doc, "<xs:include schemaLocation='" + broken + "'/>"));
  EXPECT_NE(doc.FindElement("b"), nullptr);
  // An empty location is no include at all.
  ASSERT_TRUE(LoadText(doc, "<xs:include schemaLocation=\"\"/>"));
  DeleteFileA(broken.c_str());
}

TEST(XMLInclude, CyclesFailWithALogLine) {
  TestSupport::LogCapture capture;
  const std::string self = TempPath("self.xml");
  WriteFile(self, "<S><xs:include schemaLocation=\"" + self + "\"/></S>");
  XML doc;
  Zor::IO::FileStream file(self.c_str(), 1);
  EXPECT_FALSE(doc.Load(file));
  EXPECT_TRUE(capture.Contains("xs:include cycle"));
  EXPECT_EQ(doc.FindElement("S"), nullptr);

  const std::string a = TempPath("pair_a.xml");
  const std::string b = TempPath("pair_b.xml");
  WriteFile(a, "<A><xs:include schemaLocation=\"" + b + "\"/></A>");
  WriteFile(b, "<B><xs:include schemaLocation=\"" + a + "\"/></B>");
  capture.Clear();
  // The chain is Top to pair_a, pair_a to pair_b, and pair_b back to pair_a while that file is
  // still being loaded. The failure passes outward through each level, so the include of pair_a in
  // Top is reported too.
  EXPECT_FALSE(LoadText(doc, "<Top><xs:include schemaLocation=\"" + a + "\"/></Top>"));
  EXPECT_TRUE(capture.Contains("xs:include cycle"));
  EXPECT_TRUE(capture.Contains("xs::include (" + a + ") failed\n"));

  // A file reached twice without a cycle is fine.
  const std::string leaf = TempPath("diamond_leaf.xml");
  const std::string left = TempPath("diamond_left.xml");
  WriteFile(leaf, "<Leaf/>");
  WriteFile(left, "<L><xs:include schemaLocation=\"" + leaf + "\"/></L>");
  // The leaf is first reached through the left file and then directly. By then it has finished
  // loading, so the second include is skipped as already included; a file still being loaded would
  // count as a cycle.
  ASSERT_TRUE(LoadText(doc, "<T><xs:include schemaLocation=\"" + left +
                                "\"/><xs:include schemaLocation=\"" + leaf + "\"/></T>"));
  EXPECT_NE(doc.FindElement("Leaf"), nullptr);
  EXPECT_NE(doc.FindElement("L"), nullptr);
  for (const std::string& p : {self, a, b, leaf, left}) DeleteFileA(p.c_str());
}

TEST(XMLHostile, DeepNestingIsRefused) {
  TestSupport::LogCapture capture;
  auto nested = [](int depth) {
    std::string text;
    for (int k = 0; k < depth; ++k) text += "<n>";
    for (int k = 0; k < depth; ++k) text += "</n>";
    return text;
  };
  XML doc;
  // The limit is inclusive: kMaxDepth nested elements load without a log line, and one more is
  // refused.
  ASSERT_TRUE(LoadText(doc, nested(XML::kMaxDepth)));
  EXPECT_TRUE(capture.Lines().empty());
  EXPECT_EQ(CountNodes(doc), static_cast<size_t>(XML::kMaxDepth));

  EXPECT_FALSE(LoadText(doc, nested(XML::kMaxDepth + 1)));
  // The message is compared with the number written out, so a change of XML::kMaxDepth needs a
  // change here as well.
  EXPECT_TRUE(capture.Contains("XML::ParseTag elements nested deeper than 256\n"));
  EXPECT_EQ(RootChildren(doc).size(), 0u);

  capture.Clear();
  std::string selfClosing;
  for (int k = 0; k < XML::kMaxDepth; ++k) selfClosing += "<n>";
  // A self-closing tag counts towards the depth although it never encloses anything: the leaf sits
  // one level below kMaxDepth open elements.
  selfClosing += "<leaf/>";
  for (int k = 0; k < XML::kMaxDepth; ++k) selfClosing += "</n>";
  EXPECT_FALSE(LoadText(doc, selfClosing));
  EXPECT_TRUE(capture.Contains("nested deeper"));

  // Far deeper input, and unbalanced openers, end the same way.
  EXPECT_FALSE(LoadText(doc, nested(100000)));
  std::string openers;
  for (int k = 0; k < 100000; ++k) openers += "<n>";
  EXPECT_FALSE(LoadText(doc, openers));
}

TEST(XMLHostile, WideAndLongInputStaysLinear) {
  std::string wide = "<w>";
  for (int k = 0; k < 200000; ++k) wide += "<c>t&amp;</c>x<d/>";
  wide += "<last/></w>";
  XML doc;
  ASSERT_TRUE(LoadText(doc, wide));
  EXPECT_NE(doc.FindElement("last"), nullptr);
  // Each round adds two nodes, c and d, so 200000 rounds give 400000, plus w and last.
  EXPECT_EQ(CountNodes(doc), 400002u);

  std::string attributes = "<a";
  // The names repeat from k0 to k999, so 200000 attributes leave 1000 distinct names, each set 200
  // times. This exercises replacing a value as much as adding one. No time is measured; a
  // quadratic parser would show up as a very long run.
  for (int k = 0; k < 200000; ++k) attributes += " k" + std::to_string(k % 1000) + "=\"v\"";
  attributes += " end=\"1\"/>";
  ASSERT_TRUE(LoadText(doc, attributes));
  EXPECT_EQ(Top(doc)->GetAttribute("end"), "1");
  EXPECT_EQ(Top(doc)->GetAttribute("k999"), "v");

  // Text growing across many children is appended, not rebuilt each time.
  std::string text = "<a>";
  for (int k = 0; k < 200000; ++k) text += "&lt;<b></b>";
  text += "</a>";
  ASSERT_TRUE(LoadText(doc, text));
  // Each opening b hands over one "&lt;", which decodes to a single character, so the content is
  // exactly 200000 of them.
  EXPECT_EQ(Top(doc)->GetContent(), std::string(200000, '<'));

  std::string longTag = "<a v=\"" + std::string(4 << 20, 'x') + "\"/>";
  ASSERT_TRUE(LoadText(doc, longTag));
  EXPECT_EQ(Top(doc)->GetAttribute("v").size(), 4u << 20);
}

TEST(XMLHostile, TruncatedSampleFailsCleanly) {
  const std::string full = kSample;
  // The search for ">" starts at "<Doc" to pass over those ending the declaration and the comment.
  // The result is the first prefix length that holds the whole opening tag.
  const size_t topOpened = full.find('>', full.find("<Doc")) + 1;
  const size_t topClosed = full.find("</Doc>") + 6;
  TestSupport::LogCapture capture;
  for (size_t length = 0; length < full.size(); ++length) {
    capture.Clear();
    XML doc;
    bool loaded = LoadText(doc, full.substr(0, length));
    // From topOpened up to one byte short of topClosed, Doc is open and the load must fail.
    // Shorter prefixes may succeed, since an unterminated tag at the end is dropped, and longer
    // ones hold the complete element.
    if (length >= topOpened && length < topClosed) {
      EXPECT_FALSE(loaded) << "prefix " << length;
    }
    if (!loaded) {
      EXPECT_FALSE(capture.Lines().empty()) << "prefix " << length;
      EXPECT_EQ(doc.FindElement("Doc"), nullptr) << "prefix " << length;
    }
    // The count does not matter here; the call checks that the walk over whatever was left comes
    // to an end.
    CountNodes(doc);
    // The same document is used again on purpose, to show that a cut-off load leaves no state
    // behind that disturbs a complete one.
    ASSERT_TRUE(LoadText(doc, full)) << "reuse after prefix " << length;
    EXPECT_EQ(CountNodes(doc), 6u);
  }
}

TEST(XMLHostile, ByteFlippedSampleFailsCleanly) {
  const std::string full = kSample;
  const unsigned char replacements[] = {'<', '>', '"', '\'', '&', '/', '!', '[', ']', ' ', 0};
  const unsigned char masks[] = {0x01, 0x20, 0x80, 0xFF};
  TestSupport::LogCapture capture;
  size_t failures = 0;
  // Every position gets 15 variants, four by mask and eleven by replacement. Mask 0x20 switches
  // the case of a letter, which makes opening and closing names differ. A replacement equal to the
  // original byte leaves the sample intact, so not every variant can be expected to fail.
  for (size_t pos = 0; pos < full.size(); ++pos) {
    std::vector<std::string> variants;
    for (unsigned char mask : masks) {
      std::string v = full;
      v[pos] = static_cast<char>(v[pos] ^ mask);
      variants.push_back(v);
    }
    for (unsigned char r : replacements) {
      std::string v = full;
      v[pos] = static_cast<char>(r);
      variants.push_back(v);
    }
    for (const std::string& v : variants) {
      capture.Clear();
      XML doc;
      bool loaded = LoadText(doc, v);
      if (!loaded) {
        ++failures;
        EXPECT_FALSE(capture.Lines().empty()) << "flip at " << pos;
      }
      // Whatever was built is a proper tree.
      for (XMLElement* e : RootChildren(doc)) EXPECT_EQ(e->GetParent(), &doc.GetRoot());
      // The sample has six nodes and one changed byte can add only a few, so the generous bound
      // catches runaway or duplicated nodes without fixing an exact number.
      EXPECT_LT(CountNodes(doc), 64u);
    }
  }
  // Guards the test itself: if all variants loaded, the checks for a logged failure would never
  // have run.
  EXPECT_GT(failures, 0u);
}

TEST(XMLHostile, BinaryGarbageFailsCleanly) {
  // The fixed seed makes the bytes the same on every run, so a failing round can be repeated.
  uint32_t seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    // Unsigned arithmetic wraps modulo 2^32, which is well defined. The result is taken from bits
    // 16 to 23 because the low bits of such a generator repeat after short periods.
    return static_cast<unsigned char>(seed >> 16);
  };
  TestSupport::LogCapture capture;
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    // Lengths stay between 1 and 2048: round 0 gives 1, round 55 gives 2036, and round 56 wraps
    // round to 25.
    size_t length = 1 + (round * 37) % 2048;
    for (size_t k = 0; k < length; ++k) {
      unsigned char b = next();
      // Bias towards the scanner's markup characters so that tags actually occur.
      if (b < 40) b = static_cast<unsigned char>("<>/=\"' ![]&;?x"[b % 14]);
      bytes += static_cast<char>(b);
    }
    XML doc;
    // Either result is acceptable for random bytes. What counts is that the load returns and that
    // the tree it leaves can be walked to its end.
    LoadText(doc, bytes);
    CountNodes(doc);
  }
}
