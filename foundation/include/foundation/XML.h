// XML: the document object and the engine's own hand-written XML scanner.
#pragma once

#include <cstddef>
#include <string>

#include "foundation/XMLElement.h"

class IIOStream;

// Reads a whole stream and builds an element tree under a nameless root. The scanner has
// rules of its own that the engine's documents are written for: only blanks (character 32)
// separate attributes, text right before a self-closing child is dropped, declarations and
// comments become nameless root nodes, a second top-level element replaces the first, and
// "xs:include" pulls other files in once per process. Every failure logs a line and makes
// the load return false; the document stays usable for the next load.
class XML {
 public:
  // Elements may nest this deep; deeper documents are refused, so that code walking the
  // tree recursively (the GUI loader) cannot exhaust the stack.
  static const int kMaxDepth = 256;

  XML();
  ~XML();
  XML(const XML&) = delete;
  XML& operator=(const XML&) = delete;

  // Deletes every node under the root and empties the declaration element.
  void Clear();
  // Clears, reads the whole stream, closes it and parses it. A UTF-16LE text with a
  // byte-order mark is converted to UTF-8 first; any other text is taken as bytes. False,
  // without a log line, when the stream is not open.
  bool Load(IIOStream& stream);
  // Scans one text; Load calls it.
  bool Parse(const char* data, size_t length);
  // Handles the text between one "<" and its ">".
  bool ParseTag(const std::string& tagText);
  // Moves the top-level nodes of another file to the end of the root's children. A file
  // already included by any document of the process is skipped (true); a file that is being
  // included further up the chain is a cycle and fails.
  bool Include(const std::string& path);
  // The first element of that name in document order below the root; null when none.
  Zor::Strings::XMLElement* FindElement(const std::string& name);

  // The document root; its children are the document's top-level nodes.
  Zor::Strings::XMLElement& GetRoot() { return root_; }
  // Built from the last "<?xml ...?>" met: name "xml", the pseudo-attributes as attributes.
  const Zor::Strings::XMLElement& GetDeclaration() const { return declaration_; }
  // Folder base for "xs:include" locations; empty by default, so that locations resolve
  // against the process's current folder.
  void SetBasePath(const std::string& path) { basePath_ = path; }
  const std::string& GetBasePath() const { return basePath_; }

 private:
  Zor::Strings::XMLElement* ReadElementTag(const std::string& text);
  void TidyPending();
  void DiscardTop();

  std::string basePath_;
  Zor::Strings::XMLElement root_;
  Zor::Strings::XMLElement* current_ = nullptr;  // innermost open element during a parse
  Zor::Strings::XMLElement* top_ = nullptr;      // owned until a successful load adds it
  Zor::Strings::XMLElement declaration_;
  std::string pending_;
  int depth_ = 0;  // elements open
};
