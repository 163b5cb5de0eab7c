// Test doubles for the widget tests: a fixture over the GUI root with a fixed-width font, a
// log of output events, input records fed the way the input plug-in sends them, and a
// clipboard held in memory.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/GUIComponentDisplayer.h"
#include "gui/widgets/Clipboard.h"
#include "interfaces/InputEvent.h"
#include "testsupport/GUIRootTestSupport.h"
#include "testsupport/GUITestSupport.h"

namespace WidgetTest {

using GUIRootTest::FixedFont;
using GUIRootTest::RecordingRenderer;
using GUITest::OutputLog;

// (type, id, param1) of one output event, for comparing sequences.
struct tSeen {
  uint32_t Type;
  int32_t ID;
  intptr_t Param1;
  bool operator==(const tSeen& o) const { return Type == o.Type && ID == o.ID && Param1 == o.Param1; }
};
inline std::ostream& operator<<(std::ostream& os, const tSeen& s) {
  return os << "{0x" << std::hex << s.Type << std::dec << ", " << s.ID << ", " << s.Param1 << "}";
}

// Keeps a copy of every section drawn: the displayer passes sections that live only
// during the call.
class SectionRenderer : public RecordingRenderer {
 public:
  void RenderSection2d(int x, int y, const XTextureSection* section, uint32_t colour, int width, int height,
                       int flags, float z) override {
    RecordingRenderer::RenderSection2d(x, y, section, colour, width, height, flags, z);
    if (section) drawn.push_back(*section);
  }
  using RecordingRenderer::Clear;
  void Clear() {
    RecordingRenderer::Clear();
    drawn.clear();
  }
  std::vector<XTextureSection> drawn;
};

class MemoryClipboard : public WidgetClipboard::IClipboard {
 public:
  bool SetText(const std::string& text) override {
    ++writes;
    if (failWrites) return false;
    contents = text;
    hasText = true;
    return true;
  }
  bool GetText(std::string& out) override {
    if (!hasText) return false;
    out = contents;
    return true;
  }
  std::string contents;
  bool hasText = false;
  bool failWrites = false;
  int writes = 0;
};

// The root's listeners see every globally raised event; the widget's own listeners also
// the events raised only for it.
class WidgetFixture : public GUIRootTest::RootFixture {
 protected:
  void SetUp() override {
    RootFixture::SetUp();
    Root()->SetDefaultFont(&font);
    Root()->AddListener(&log);
    WidgetClipboard::Set(&clipboard);
  }
  void TearDown() override {
    WidgetClipboard::Set(nullptr);
    Root()->RemoveListener(&log);
    RootFixture::TearDown();
  }

  // A widget of the registered class, added to the root at (x, y) with that size.
  template <class T>
  T* Make(const std::string& key, int x, int y, int w, int h, int id = 1) {
    ICloneAble* object = Root()->Create(key);
    T* widget = dynamic_cast<T*>(object);
    EXPECT_NE(widget, nullptr) << key;
    if (!widget) {
      delete object;
      return nullptr;
    }
    widget->SetID(id);
    widget->SetFont(&font);
    Root()->Add(widget);
    widget->SetPosition(x, y);
    widget->SetSize(w, h);
    return widget;
  }

  void Mouse(int x, int y, int buttons = 0) {
    Root()->ProcessInputEvent(Trevane::tInputEvent(Trevane::IET_MOUSE, static_cast<int16_t>(y),
                                                   static_cast<int16_t>(x), buttons));
  }
  // Move there, press, release: whole records, as the plug-in sends them.
  void Click(int x, int y) {
    Mouse(x, y, 0);
    Mouse(x, y, Trevane::IEB_LEFT);
    Mouse(x, y, 0);
  }
  void Wheel(int x, int y, bool down) {
    Root()->ProcessInputEvent(Trevane::tInputEvent(down ? Trevane::IET_WHEEL_DOWN : Trevane::IET_WHEEL_UP,
                                                   static_cast<int16_t>(y), static_cast<int16_t>(x), 0));
  }
  void KeyDown(int scan, int modifiers = 0) {
    Root()->ProcessInputEvent(Trevane::tInputEvent(Trevane::IET_KEY_DOWN, static_cast<int16_t>(scan), 0, modifiers));
  }
  void KeyUp(int scan, int modifiers = 0) {
    Root()->ProcessInputEvent(Trevane::tInputEvent(Trevane::IET_KEY_UP, static_cast<int16_t>(scan), 0, modifiers));
  }
  void Key(int scan, int modifiers = 0) {
    KeyDown(scan, modifiers);
    KeyUp(scan, modifiers);
  }
  void Type(const std::string& text) {
    for (unsigned char c : text) Root()->ProcessInputEvent(Trevane::tInputEvent(Trevane::IET_CHAR, 0, 0, c));
  }

  // The events seen since the last call, without the mouse, focus and capture codes.
  std::vector<tSeen> Seen(bool all = false) {
    std::vector<tSeen> out;
    for (const GUI::OutputEvent& e : log.events) {
      if (!all && (e.Type < OET_CLICKED || e.Type == OET_CLOSING || e.Type == OET_MOVED)) continue;
      out.push_back(tSeen{e.Type, e.ID, e.Param1});
    }
    log.events.clear();
    return out;
  }

  FixedFont font;
  OutputLog log{"root"};
  MemoryClipboard clipboard;
};

}  // namespace WidgetTest
