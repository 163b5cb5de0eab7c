// The XML document and its hand-written scanner.
#include "foundation/XML.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <unordered_map>

#include "foundation/FileStream.h"
#include "foundation/IIOStream.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/StringUtil.h"

using Zor::Strings::XMLElement;

namespace {

// Files included by any document of the process; never emptied, so a file shared by
// several documents lands only in the first one.
std::set<std::string>& IncludedFiles() {
  // The set is allocated with new and not deleted, so it stays usable even while other static
  // objects are being destroyed at process exit.
  static std::set<std::string>* files = new std::set<std::string>;
  return *files;
}

// Files whose include is under way further up the call chain.
std::set<std::string>& ActiveIncludes() {
  static std::set<std::string>* files = new std::set<std::string>;
  return *files;
}

// Only the space character counts as a blank: tabs and line breaks stop the trimming and stay.
// Text made of spaces alone gives an empty string.
std::string TrimBlanks(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// Takes off one pair at most. The size test keeps a lone quote from matching as both its own front
// and back.
void StripEnclosing(std::string& text, char quote) {
  if (text.size() >= 2 && text.front() == quote && text.back() == quote)
    text = text.substr(1, text.size() - 2);
}

// Finds the end of the token at start: the first blank outside a quoted run, or the end of
// the text. False when a quoted run is still open at the end.
bool ScanToken(const std::string& text, size_t start, size_t& end) {
  // Holds the character that opened the run, so the other kind of quote is plain text inside it:
  // a="it's" is one token.
  char quote = 0;
  size_t i = start;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ' ') {
      break;
    }
  }
  end = i;
  return quote == 0;
}

}  // namespace

XML::XML() = default;

XML::~XML() { Clear(); }

// top_ needs its own delete because it is not a child of root_ until Load has parsed the whole
// text.
void XML::Clear() {
  root_.DeleteChildren();
  declaration_ = XMLElement();
  DiscardTop();
}

// current_ points into the tree below top_, so it has to be reset together with it.
void XML::DiscardTop() {
  delete top_;
  top_ = nullptr;
  current_ = nullptr;
  depth_ = 0;
}

// The old document is dropped first, even if the stream turns out not to be open. An open stream
// is closed on each way out.
bool XML::Load(IIOStream& stream) {
  Clear();
  if (!stream.IsOpen()) return false;

  uint64_t size = stream.GetSize();
  // ReadBlock is given a 32-bit count, so a larger size would be cut by the cast below.
  if (size > UINT32_MAX) {
    DebugLog("XML::Load stream too large (%llu bytes)", static_cast<unsigned long long>(size));
    stream.Close();
    return false;
  }
  std::string buffer;
  try {
    buffer.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    DebugLog("XML::Load out of memory for %llu bytes", static_cast<unsigned long long>(size));
    stream.Close();
    return false;
  }
  uint32_t read = size ? stream.ReadBlock(&buffer[0], static_cast<uint32_t>(size)) : 0;
  // After a short read this drops the zero tail left by the first resize, which Parse would
  // otherwise take for text.
  buffer.resize(read);
  stream.Close();

  // FF FE marks little-endian UTF-16. Each unit is built low byte first: 3C 00 gives 0x003C, a
  // "<". The division drops an odd last byte, and the unsigned casts keep bytes from 0x80 up from
  // turning negative.
  if (buffer.size() >= 2 && static_cast<unsigned char>(buffer[0]) == 0xFF &&
      static_cast<unsigned char>(buffer[1]) == 0xFE) {
    size_t units = (buffer.size() - 2) / 2;
    std::wstring wide(units, L'\0');
    for (size_t k = 0; k < units; ++k) {
      unsigned lo = static_cast<unsigned char>(buffer[2 + 2 * k]);
      unsigned hi = static_cast<unsigned char>(buffer[3 + 2 * k]);
      wide[k] = static_cast<wchar_t>(lo | (hi << 8));
    }
    buffer = Utf16ToUtf8(wide);
  }

  if (Parse(buffer.data(), buffer.size())) {
    // root_ owns the tree from here on. The pointers are cleared without a delete, or the next
    // DiscardTop would free the tree a second time.
    if (top_) root_.AddChild(top_);
    top_ = nullptr;
    current_ = nullptr;
    depth_ = 0;
    return true;
  }
  DiscardTop();
  return false;
}

// Outside a tag, characters gather in pending_; inside one they gather in tag until ">" hands it
// to ParseTag. That call reads pending_ as the text in front of the tag, so pending_ may be
// emptied only afterwards.
bool XML::Parse(const char* data, size_t length) {
  pending_.clear();
  std::string tag;
  bool inTag = false;
  bool inCDATA = false;
  size_t i = 0;
  while (i < length) {
    const char c = data[i];
    if (!inTag) {
      if (c != '<') {
        pending_ += c;
        ++i;
        continue;
      }
      if (i + 1 < length && data[i + 1] == '!') {
        // i + 2 is at most length here, so the unsigned subtraction cannot wrap.
        if (length - (i + 2) >= 7 && std::memcmp(data + i + 2, "[CDATA[", 7) == 0) {
          inTag = true;
          inCDATA = true;
          tag.assign("![CDATA[");
          i += 9;
          continue;
        }
        // Declarations and comments are taken whole; brackets nest so that a DOCTYPE's
        // internal subset may hold ">".
        int64_t brackets = 0;
        size_t end = i + 1;
        for (; end < length; ++end) {
          char d = data[end];
          if (d == '[')
            ++brackets;
          else if (d == ']')
            --brackets;
          else if (d == '>' && brackets == 0)
            break;
        }
        if (end >= length) break;  // unterminated at the end: dropped
        // The node goes to root_ even when it stands deep inside an element; "<!-- x -->" is kept
        // nameless with the content "!-- x --". pending_ is left alone, so the text in "a<!-- x
        // -->b" joins to "ab".
        root_.AddChild(new XMLElement("", std::string(data + i + 1, end - (i + 1))));
        i = end + 1;
        continue;
      }
      inTag = true;
      tag.clear();
      ++i;
      continue;
    }

    if (inCDATA) {
      // Inside the section "<" and ">" are ordinary text. The 10 is the 8 characters of "![CDATA["
      // plus the two brackets.
      tag += c;
      // Two "]" of the body end the section; the tag itself ends at the next ">".
      if (c == ']' && tag.size() >= 10 && tag[tag.size() - 2] == ']') inCDATA = false;
      ++i;
      continue;
    }
    // Quotes are not tracked here, so a "<" inside an attribute value fails as well and has to be
    // written as "&lt;".
    if (c == '<') {
      DebugLog("Parse Error: Tag not closed %s", tag.c_str());
      return false;
    }
    if (c == '>') {
      inTag = false;
      if (!ParseTag(tag)) {
        DebugLog("Error parsing tag (%s)", tag.c_str());
        return false;
      }
      pending_.clear();
      ++i;
      continue;
    }
    tag += c;
    ++i;
  }

  if (current_) {
    DebugLog("Missing closing tag for %s", current_->name_.c_str());
    return false;
  }
  // What follows the last tag must trim down to nothing, so stray text after the top element fails
  // the parse.
  std::string rest = TrimRight(pending_, std::string("\r\n"));
  rest = TrimRight(rest, '\n');
  rest = TrimRight(rest, '\r');
  if (!TrimBlanks(rest).empty()) {
    DebugLog("TempTag Content is not empty");
    return false;
  }
  return true;
}

void XML::TidyPending() {
  pending_ = TrimBlanks(pending_);
  pending_ = TrimRight(pending_, '\n');
  pending_ = TrimRight(pending_, '\r');
}

// Takes the tag without its brackets and slashes. The caller owns the result; on a null return the
// partly filled element has already been freed.
XMLElement* XML::ReadElementTag(const std::string& text) {
  size_t end = 0;
  if (!ScanToken(text, 0, end)) {
    DebugLog("Parse error - no closing '\"'");
    return nullptr;
  }
  std::unique_ptr<XMLElement> element(new XMLElement(text.substr(0, end)));
  // Wide tags would make the first-match lookup of SetAttribute quadratic.
  std::unordered_map<std::string, size_t> seen;
  size_t pos = end;
  while (pos < text.size()) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    if (pos >= text.size()) break;
    const size_t start = pos;
    if (!ScanToken(text, start, end)) {
      DebugLog("Parse error - no closing '\"'");
      return nullptr;
    }
    // For a x="1 2" the token runs from 2 to 9 with "=" at 3, which gives the name x and the value
    // 1 2 once the quotes are off. Later "=" signs belong to the value.
    size_t equals = text.find('=', start);
    if (equals == std::string::npos) {
      DebugLog("no param set (kein '=') ");
      return nullptr;
    }
    // The search ran over the whole text and may have hit a later token: in a b c="1" the token b
    // ends at 3 but "=" is at 5. Blanks around "=" are refused for the same reason.
    if (equals >= end) {
      DebugLog("no param set ('=' zuweit weg)");
      return nullptr;
    }
    std::string name = text.substr(start, equals - start);
    std::string value = text.substr(equals + 1, end - equals - 1);
    StripEnclosing(name, '"');
    StripEnclosing(name, '\'');
    StripEnclosing(value, '"');
    StripEnclosing(value, '\'');
    // Same effect as SetAttribute(name, XMLUnescape(value)).
    std::string stored = Zor::Strings::XMLEscape(Zor::Strings::XMLUnescape(value));
    auto found = seen.find(name);
    if (found != seen.end()) {
      // A repeated name keeps its first position but takes the last value.
      element->attributes_[found->second].second = std::move(stored);
    } else {
      // The size is read before the append, so it is the index of the new entry; name is copied
      // here before the next line moves it away.
      seen.emplace(name, element->attributes_.size());
      element->attributes_.emplace_back(std::move(name), std::move(stored));
    }
    pos = end;
  }
  return element.release();
}

bool XML::ParseTag(const std::string& tagText) {
  if (tagText.empty()) {
    DebugLog("XML::ParseTag empty tag");
    return false;
  }
  // Must come before the branches, since both opening and closing tags append pending_ to an
  // element.
  TidyPending();

  std::string text = tagText;
  if (text[0] == '?') {
    text.erase(0, 1);
    if (!text.empty()) text.pop_back();
    if (text.compare(0, 3, "xml") != 0) {
      DebugLog("XML::ParseTag no xml signature");
      return false;
    }
    std::unique_ptr<XMLElement> declaration(ReadElementTag(text));
    if (!declaration) return false;
    declaration_ = *declaration;
    return true;
  }

  bool closing = false;
  bool selfClosing = false;
  if (text[0] == '/') {
    closing = true;
    text.erase(0, 1);
  }
  if (!text.empty() && text.back() == '/') {
    selfClosing = true;
    text.pop_back();
  }

  if (text.compare(0, 8, "![CDATA[") == 0) {
    if (text.size() < 10 || text.compare(text.size() - 2, 2, "]]") != 0) {
      DebugLog("XML::ParseTag CDATA not closed correctly");
      return false;
    }
    if (!current_) {
      DebugLog("XML::ParseTag CDATA without enclosing element");
      return false;
    }
    // The body replaces earlier content and is not decoded: "![CDATA[a<b]]" has 13 characters, of
    // which 3 from position 8 are kept. The flag then makes the closing tag skip pending_, whose
    // append would reset it.
    current_->content_ = text.substr(8, text.size() - 10);
    current_->cdata_ = true;
    return true;
  }

  std::unique_ptr<XMLElement> element(ReadElementTag(text));
  if (!element) return false;

  if (!current_) {
    delete top_;
    top_ = element.release();
    if (!selfClosing) {
      current_ = top_;
      depth_ = 1;
    }
  } else if (selfClosing || !closing) {
    // A self-closing child lies one level below current_ without raising depth_, so it is tested
    // too. On failure the element is not linked yet and its unique_ptr frees it.
    if (depth_ >= kMaxDepth) {
      DebugLog("XML::ParseTag elements nested deeper than %d", kMaxDepth);
      return false;
    }
    XMLElement* parent = current_;
    if (!selfClosing) {
      // Only the new text is decoded: the content already holds decoded text, and
      // decoding it again would turn "&amp;lt;" into "<" or swallow a lone "&".
      parent->AppendContent(pending_, true);
      current_ = element.get();
      ++depth_;
    }
    parent->AddChild(element.get());
  } else {
    // The element read from a closing tag serves only for its name and is freed on return.
    if (element->name_ != current_->name_) {
      DebugLog("mismatching closed tag! (%s != %s)", current_->name_.c_str(),
               element->name_.c_str());
      return false;
    }
    if (!current_->cdata_ && !pending_.empty()) current_->AppendContent(pending_, true);
    // top_ has no parent before Load links it, so closing it leaves current_ null, which Parse
    // takes as a complete tree.
    current_ = current_->parent_;
    --depth_;
    return true;
  }

  XMLElement* placed = element.release();
  // A top element was already released into top_, so the release above gave null.
  if (!placed) placed = top_;
  if (!closing && placed->name_ == "xs:include") {
    std::string location = placed->GetAttribute("schemaLocation");
    if (!location.empty()) {
      std::string path = PathJoin(PathDirectory(basePath_, "\\/"), location, "\\/");
      if (!Include(path)) {
        DebugLog("xs::include (%s) failed", location.c_str());
        return false;
      }
    }
  }
  return true;
}

bool XML::Include(const std::string& path) {
  // Paths are compared as text, so two spellings of one file count as two files.
  if (IncludedFiles().count(path)) return true;
  // A file that includes itself, directly or through others, would otherwise recurse until
  // the stack runs out.
  if (ActiveIncludes().count(path)) {
    DebugLog("xs:include cycle: %s is already being included", path.c_str());
    return false;
  }
  // Has to be set before Load, whose nested includes test it, and is erased whatever the outcome
  // so that a failed file can be tried again.
  ActiveIncludes().insert(path);
  XML included;
  Zor::IO::FileStream file;
  file.Open(path, 1);
  bool loaded = included.Load(file);
  ActiveIncludes().erase(path);
  if (loaded) {
    IncludedFiles().insert(path);
    // Without the move the nodes would die with the local document. They land in root_ ahead of
    // the including file's top element, which Load adds after parsing.
    included.root_.MoveChildrenTo(&root_);
  }
  return loaded;
}

XMLElement* XML::FindElement(const std::string& name) {
  // Each top-level subtree is searched in turn, which gives the first match in document
  // order over the whole document without the root itself.
  for (XMLElement* node : root_.children_)
    if (XMLElement* found = node->FindElement(name)) return found;
  return nullptr;
}
