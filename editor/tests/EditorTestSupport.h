// The editor's test fixture over the game's own "Editor" document, and the doubles the
// editor's tests share: a renderer that unprojects, keys and mouse, files, posted requests.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "EditorProjection.h"
#include "editor/GSEdit.h"
#include "foundation/Environment.h"
#include "foundation/EventQueue.h"
#include "foundation/FileStream.h"
#include "foundation/XML.h"
#include "framework/XAssetLoader.h"
#include "game/GameObject.h"
#include "game/KestrunRules.h"
#include "gui/GUILoader.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/ComboBox.h"
#include "gui/widgets/Edit.h"
#include "gui/widgets/ListBox.h"
#include "MatrixMath.h"
#include "interfaces/ScanCodes.h"
#include "testsupport/LogCapture.h"
#include "testsupport/NullInput.h"
#include "testsupport/WidgetTestSupport.h"

namespace EditorTesting {

using Zor::Strings::XMLElement;

// The build's application folder, seen from this test's folder.
inline const std::string kDist = "..\\dist\\";

// Unprojects as the renderer plug-in does; Project is its inverse, for placing the mouse.
class PickRenderer : public WidgetTest::RecordingRenderer {
 public:
  tViewport GetViewport() override { return tViewport{0, 0, 800, 600, 0.0f, 1.0f}; }
  float* Unproject(float point[3], const tViewport* v, const matrix4* projection, const matrix4* view,
                   const matrix4* world) override {
    float n[3] = {(point[0] - float(v->X)) * 2.0f / float(v->Width) - 1.0f,
                  1.0f - (point[1] - float(v->Y)) * 2.0f / float(v->Height), point[2] * 2.0f - 1.0f};
    const matrix4 m = MatrixMath::Multiply(MatrixMath::Multiply(*world, *view), *projection);
    matrix4 inverse;
    EXPECT_TRUE(MatrixMath::GetInverse(m, inverse));
    MatrixMath::TransformCoord(n, inverse);
    std::copy(n, n + 3, point);
    return point;
  }
};

// Mouse pixel of a ground point seen through the level's camera.
inline void ScreenOf(const Level& level, float wx, float wy, int& mx, int& my) {
  EditorCamera::ScreenOf(level.CameraEye, level.CameraTarget, level.UpVector, wx, wy, mx, my);
}

class KeyInput : public TestSupport::NullInput {
 public:
  bool IsKeyDown(int code) override { return down.count(code) != 0; }
  bool IsKeyPressed(int code) override { return pressed.count(code) != 0; }
  bool IsShiftDown() override { return shift; }
  bool IsCtrlDown() override { return ctrl; }
  int GetPressedKey() override { return pressed.empty() ? 0 : *pressed.begin(); }
  int GetMouseX() override { return mouseX; }
  int GetMouseY() override { return mouseY; }
  std::set<int> down, pressed;
  bool shift = false, ctrl = false;
  int mouseX = 100, mouseY = 100;
};

class EditorTest : public WidgetTest::WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    rules.RegisterGameTypes();
    Zor::IO::FileStream file((kDist + "Kestrun.assetproject").c_str(), 1);
    ASSERT_TRUE(project.Load(file)) << "the content target builds dist/Kestrun.assetproject";
    XMLElement* gui = nullptr;
    XMLElement::TreeIterator it(&project.GetRoot());
    for (XMLElement* e = it.Get(); e && !gui; e = it.Next())
      if (e->GetName() == "AssetGroup" && e->GetAttribute("Type") == "GUIComponent") gui = e;
    ASSERT_NE(gui, nullptr);
    loader = std::make_unique<GUI::Loader>(Root());
    loader->Init(*gui, nullptr, nullptr);
    ASSERT_NE(OpenDialog(edit), nullptr);
  }
  void TearDown() override {
    Root()->DeleteAll(false);
    loader.reset();
    WidgetFixture::TearDown();
  }

  // A new editor dialog under the root, set up for e; null when the document has none.
  GUI::Component* OpenDialog(CGSEdit& e) {
    GUI::Component* dialog = loader->CreateComponent("Editor");
    if (!dialog) return nullptr;
    Root()->Add(dialog);
    e.SetupDialog(dialog);
    return dialog;
  }

  GUI::Component* Control(int id) { return edit.GetDialog()->FindChildByID(id); }
  AbstractListBox* Layers() { return dynamic_cast<AbstractListBox*>(Control(CGSEdit::ID_LAYERS)); }
  AbstractComboBox* Combo(int id) { return dynamic_cast<AbstractComboBox*>(Control(id)); }
  void SetText(int id, const std::string& text) { Control(id)->SetCaption(text); }
  // As a designer typing: the text, then the edit box's change event.
  void Type(int id, const std::string& text) {
    Control(id)->SetCaption(text);
    Control(id)->RaiseEvent(OET_TEXT_CHANGED);
  }
  void Press(int id) { Control(id)->RaiseEvent(OET_CLICKED); }
  void Choose(int id, const std::string& text) {
    AbstractComboBox* combo = Combo(id);
    ASSERT_NE(combo, nullptr);
    const int32_t index = combo->DropDownList->FindItem(text);
    ASSERT_GE(index, 0) << text;
    combo->SetSelection(index);
  }
  void SelectCell(int x, int y) {
    SetText(CGSEdit::ID_CURSOR_X, std::to_string(x));
    SetText(CGSEdit::ID_CURSOR_Y, std::to_string(y));
    edit.OnSelectCell(GUI::OutputEvent());
  }
  std::vector<intptr_t> Rows() {
    std::vector<intptr_t> rows;
    for (int i = 0; i < Layers()->GetItemCount(); ++i) {
      EXPECT_EQ(Layers()->GetItemText(i), "Tile");
      rows.push_back(Layers()->GetItemData(i));
    }
    return rows;
  }
  TileStack& Stack(int x, int y) { return *edit.GetLevel().GetStack(x, y); }
  // Cell (x, y) with a one-tile stack whose top names it, to follow it through copies.
  void Label(int x, int y) {
    tLevelTile tile;
    tile.Top = "Tile.Grass";
    tile.UnitParameter = std::to_string(x) + "," + std::to_string(y);
    Stack(x, y) = TileStack{tile};
  }
  std::string LabelOf(int x, int y) {
    const TileStack& s = Stack(x, y);
    return s.empty() ? "" : s[0].UnitParameter;
  }

  KestrunRules rules;
  XML project;
  std::unique_ptr<GUI::Loader> loader;
  CGSEdit edit;
};

// The bytes of the file; none when it cannot be read.
inline std::vector<unsigned char> FileBytes(const char* path) {
  std::vector<unsigned char> bytes;
  if (FILE* f = std::fopen(path, "rb")) {
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<unsigned char>(c));
    std::fclose(f);
  }
  return bytes;
}

// The file holds exactly these bytes.
inline void WriteFileBytes(const char* path, const std::vector<unsigned char>& bytes) {
  FILE* f = std::fopen(path, "wb");
  ASSERT_NE(f, nullptr) << path;
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Holds the file open with no sharing, so no one else can open it meanwhile.
struct FileLock {
  explicit FileLock(const char* path)
      : handle(CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~FileLock() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  HANDLE handle;
};

// Records the queued requests of one registered application event.
struct EventRecorder : IGlobalEventListener {
  explicit EventRecorder(const char* name) {
    id = EventQueue::Instance()->RegisterEvent(name);
    EventQueue::Instance()->AddGlobalListener(this);
  }
  ~EventRecorder() override {
    EventQueue::Instance()->RemoveGlobalListener(this);
    EventQueue::Instance()->UnregisterEvent(id);
  }
  void OnGlobalEvent(const tGlobalEvent& e) override {
    if (e.Id == id) events.push_back(e);
  }
  std::vector<tGlobalEvent> Take() {
    EventQueue::Instance()->ProcessEvents();
    std::vector<tGlobalEvent> out;
    out.swap(events);
    return out;
  }
  int id = 0;
  std::vector<tGlobalEvent> events;
};

// The editor's frame driven by a test input with the screen focused, as in the program.
class EditorKeysTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    Zor::Service::Environment::Instance()->SetService("Input", &input);
    screen.ModifyFlags(CFT_FOCUSED, 0);
    edit.SetScreen(&screen);
  }
  void TearDown() override {
    edit.SetScreen(nullptr);
    Zor::Service::Environment::Instance()->RemoveService("Input");
    EditorTest::TearDown();
  }
  // One frame with the key pressed (this frame only) and nothing held.
  void PressKey(int key) {
    input.down.clear();
    input.pressed = {key};
    edit.Update(0.0f);
    input.pressed.clear();
  }
  KeyInput input;
  GUIComponent screen;
};

}  // namespace EditorTesting

using namespace EditorTesting;
