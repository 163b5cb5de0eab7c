// The widgets' benchmark: one update pass and one draw of a list box, a list control and a
// tree control holding 10 and 10,000 items, so that a cost growing with the item count shows
// beside the small case; and edit boxes holding a line of 16 bytes and of 1 MiB, with the
// frame rate and the time of End and Home, for the plain box and the caret-keeping one.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "foundation/Clock.h"
#include "gui/GUIComponentDisplayer.h"
#include "gui/widgets/Edit.h"
#include "gui/widgets/ListBox.h"
#include "gui/widgets/ListControl.h"
#include "gui/widgets/TreeControl.h"
#include "interfaces/InputEvent.h"
#include "interfaces/XFont.h"
#include "testsupport/FixedFont.h"
#include "testsupport/NullRenderer.h"

namespace {

using BenchFont = TestSupport::FixedFont;

// Draws nothing but has a size, so that the GUI's clipping lets every call through; counts
// the calls a draw makes.
class CountingRenderer : public TestSupport::NullRenderer {
 public:
  int Width() override { return 800; }
  int Height() override { return 600; }
  // A renderer walks the text it is given: so does this one.
  void RenderText(XFont*, int, int, const char* text, uint32_t, float) override {
    ++calls;
    letters += text ? static_cast<long>(std::strlen(text)) : 0;
  }
  void RenderQuad2d(int, int, int, int, uint32_t, uint32_t, uint32_t, uint32_t, float) override { ++calls; }
  long calls = 0;
  long letters = 0;
};

double Seconds() { return GetTime(4); }

// Average microseconds of one call over enough repetitions for a stable figure.
double Measure(const std::function<void()>& action) {
  int runs = 0;
  const double start = Seconds();
  double now = start;
  while (runs < 20 || now - start < 0.2) {
    action();
    ++runs;
    now = Seconds();
  }
  return (now - start) * 1e6 / runs;
}

void Report(const char* widget, int items, GUIComponentDisplayer* root, CountingRenderer& renderer) {
  const double update = Measure([&] { root->Update(0.016f); });
  renderer.calls = 0;
  root->Display();
  const long calls = renderer.calls;
  const double draw = Measure([&] { root->Display(); });
  std::printf("%-13s %6d items: update %9.2f us, draw %9.2f us (%ld calls)\n", widget, items, update, draw, calls);
}

void BenchListBox(int items, GUIComponentDisplayer* root, CountingRenderer& renderer, XFont* font) {
  auto* list = dynamic_cast<GUIListBox*>(root->Create("Listbox"));
  root->Add(list);
  list->SetFont(font);
  list->SetPosition(10, 10);
  list->SetSize(300, 400);
  for (int i = 0; i < items; ++i) list->AddItem("Item " + std::to_string(i), i);
  list->SetSelection(items / 2);
  Report("list box", items, root, renderer);
  root->DeleteAll(false);
}

void BenchListControl(int items, GUIComponentDisplayer* root, CountingRenderer& renderer, XFont* font) {
  auto* list = dynamic_cast<GUIListControl*>(root->Create("ListControl"));
  root->Add(list);
  list->SetFont(font);
  list->SetPosition(10, 10);
  list->SetSize(500, 400);
  list->AddColumn("Name", -1, TXA_LEFT);
  list->AddColumn("Size", 80, TXA_RIGHT);
  for (int i = 0; i < items; ++i) {
    list->AddRow("Row " + std::to_string(i), i);
    list->SetCellText(i, 1, std::to_string(i * 7));
  }
  list->SetSelection(items / 2);
  Report("list control", items, root, renderer);
  root->DeleteAll(false);
}

void BenchTree(int items, GUIComponentDisplayer* root, CountingRenderer& renderer, XFont* font) {
  auto* tree = dynamic_cast<GUITreeCtrl*>(root->Create("TreeControl"));
  root->Add(tree);
  tree->SetFont(font);
  tree->SetPosition(10, 10);
  tree->SetSize(300, 400);
  // Groups of ten children under top-level items, all expanded.
  AbstractTreeCtrl::tItem* group = nullptr;
  for (int i = 0; i < items; ++i) {
    if (i % 10 == 0)
      group = tree->InsertRootItem("Group " + std::to_string(i / 10), i);
    else
      tree->InsertItem(group, "Leaf " + std::to_string(i), i);
  }
  for (AbstractTreeCtrl::tItem* g = tree->GetFirstItem(); g; g = tree->GetNextSibling(g)) tree->ExpandItem(g);
  tree->SelectIndex(items / 2);
  Report("tree control", items, root, renderer);
  root->DeleteAll(false);
}


// Milliseconds of one key press (down and up, as the input plug-in sends them).
double KeyMs(GUIComponentDisplayer* root, int scan) {
  const double start = Seconds();
  root->ProcessInputEvent(Trevane::tInputEvent(Trevane::IET_KEY_DOWN, static_cast<int16_t>(scan), 0, 0));
  root->ProcessInputEvent(Trevane::tInputEvent(Trevane::IET_KEY_UP, static_cast<int16_t>(scan), 0, 0));
  return (Seconds() - start) * 1e3;
}

void BenchEdit(const char* kind, uint32_t style, size_t length, GUIComponentDisplayer* root,
               CountingRenderer& renderer, XFont* font) {
  auto* edit = dynamic_cast<GUIEdit*>(static_cast<GUI::Component*>(dynamic_cast<GUI::Component*>(root->Create("Edit"))));
  root->Add(edit);
  edit->SetFont(font);
  edit->SetPosition(10, 10);
  edit->SetSize(300, 24);
  if (style) edit->ModifyStyle(style, 0);
  edit->Focus();
  std::string line(length, 'x');
  for (size_t i = 0; i < length; i += 7) line[i] = ' ';
  const double setStart = Seconds();
  edit->SetText(line);  // as a paste: the text inserted at the caret, then scrolled to
  const double setMs = (Seconds() - setStart) * 1e3;
  KeyMs(root, 207);  // the caret to the line's end, for a box that left it at the start
  const double home = KeyMs(root, 199);
  const double end = KeyMs(root, 207);
  renderer.calls = renderer.letters = 0;
  root->Display();
  const long letters = renderer.letters;
  const double frame = Measure([&] {
    root->Update(0.016f);
    root->Display();
  });
  std::printf("edit, %-10s %8zu bytes: set %9.2f ms, End %8.3f ms, Home %8.3f ms, frame %9.2f us (%6.0f fps), "
              "%ld letters drawn\n",
              kind, length, setMs, end, home, frame, 1e6 / frame, letters);
  root->DeleteAll(false);
}

}  // namespace

int main(int argc, char** argv) {
  GUIComponentDisplayer* root = GUIComponentDisplayer::Instance();
  CountingRenderer renderer;
  BenchFont font;
  root->SetRenderer(&renderer);
  root->SetDefaultFont(&font);
  root->Resize(800, 600);
  for (int items : {10, 10000}) {
    BenchListBox(items, root, renderer, &font);
    BenchListControl(items, root, renderer, &font);
    BenchTree(items, root, renderer, &font);
  }
  // An optional first argument caps the line length, for a build whose long lines hang.
  const size_t longest = argc > 1 ? static_cast<size_t>(std::strtoull(argv[1], nullptr, 10)) : size_t{1} << 20;
  for (size_t length : {size_t{16}, size_t{32000}, size_t{100000}, size_t{1} << 20}) {
    if (length > longest) break;
    BenchEdit("plain", 0, length, root, renderer, &font);
    BenchEdit("keep caret", EDIT_STYLE_KEEP_CARET, length, root, renderer, &font);
  }
  root->SetRenderer(nullptr);
  root->SetDefaultFont(nullptr);
  return 0;
}
