// EditorBench: the editor on a 256 x 256 level of the shipped tiles, today's mesh builds
// (the whole level after every edit, its arrays grown face by face) beside the new ones
// (sized once; an edit rewrites only its stacks), in one run. Not a test: run it from
// dist/ under Wine and read what it prints.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "editor/GSEdit.h"
#include "foundation/Clock.h"
#include "foundation/Database.h"
#include "foundation/Environment.h"
#include "foundation/Paths.h"
#include "framework/AppAssets.h"
#include "framework/Framework.h"
#include "framework/XMesh.h"
#include "game/Kestrun.h"
#include "game/KestrunRules.h"
#include "game/Level.h"
#include "game/LevelMesh.h"
#include "gui/GUIComponent.h"
#include "gui/widgets/ComboBox.h"
#include "gui/widgets/Edit.h"
#include "gui/widgets/ListBox.h"
#include "interfaces/PluginKind.h"
#include "interfaces/XInputDevice.h"
#include "interfaces/XRenderer.h"
#include "testsupport/BenchWindow.h"
#include "GameBench.h"
#include "interfaces/XVertexBuffer.h"
#include "testsupport/NullInput.h"

namespace {

// 256 is the longest side IsValidSize is declared to allow, and 256 x 256 = 65536 cells is its
// limit on the area, so this is the largest square level the editor takes.
constexpr int kSide = 256;
constexpr int kWidth = 800, kHeight = 600;
constexpr int kEdits = 20;
constexpr int kFrames = 60;
// The bench saves the level under this name, loads it back from disk for each measurement and
// types it into the editor's name box.
const char* const kLevelName = "editorbench";


// --- today's build, kept here as the reference ------------------------------------------

bool AnySolidAbove(const TileStack& stack, size_t k) {
  // The search starts at k + 1, so a tile does not count as its own cover and the topmost tile of
  // a stack gives false.
  for (size_t above = k + 1; above < stack.size(); ++above)
    if (stack[above].Solid) return true;
  return false;
}

// The mesh as it was built before: arrays grown face by face, every section looked up in a
// map per build.
void TodaysFillMesh(const Level& level, XMesh& mesh) {
  std::map<std::string, XTextureSection> sections;
  // The returned reference points into the map. Inserting into a std::map moves no existing
  // element, so it stays valid while later names are added.
  auto section = [&](const std::string& name) -> const XTextureSection& {
    auto it = sections.find(name);
    if (it == sections.end()) it = sections.emplace(name, NorvikApp::Section(name)).first;
    return it->second;
  };
  for (int x = 0; x < level.Width; ++x)
    for (int y = 0; y < level.Height; ++y) {
      const TileStack* stack = level.GetStack(x, y);
      for (size_t k = 0; k < stack->size(); ++k) {
        const tLevelTile& tile = (*stack)[k];
        const float x0 = float(x), x1 = float(x + 1), y0 = float(y), y1 = float(y + 1);
        // Layer k fills the height from k - 1 to k: the tile at k = 0 has its top at the ground
        // plane z = 0, and the one at k = 2 reaches from 1 to 2.
        const float top = float(k), bottom = float(k) - 1.0f;
        struct FaceSpec {
          const std::string& name;
          bool hidden;
          Vector3 corners[4];
        };
        // Each face lists its corners as upper left, upper right, lower left, lower right, the
        // order in which AddQuad below pairs them with U0/V0, U1/V0, U0/V1 and U1/V1. The top face
        // must stay first, because the shading test knows it by index 0.
        const FaceSpec faces[6] = {
            {tile.Top, tile.Hidden[tLevelTile::HiddenTop], {{x0, y0, top}, {x1, y0, top}, {x0, y1, top}, {x1, y1, top}}},
            {tile.Bottom, tile.Hidden[tLevelTile::HiddenBottom],
             {{x0, y1, bottom}, {x1, y1, bottom}, {x0, y0, bottom}, {x1, y0, bottom}}},
            {tile.South, tile.Hidden[tLevelTile::HiddenSouth],
             {{x0, y1, top}, {x1, y1, top}, {x0, y1, bottom}, {x1, y1, bottom}}},
            {tile.West, tile.Hidden[tLevelTile::HiddenWest],
             {{x0, y0, top}, {x0, y1, top}, {x0, y0, bottom}, {x0, y1, bottom}}},
            {tile.East, tile.Hidden[tLevelTile::HiddenEast],
             {{x1, y1, top}, {x1, y0, top}, {x1, y1, bottom}, {x1, y0, bottom}}},
            {tile.North, tile.Hidden[tLevelTile::HiddenNorth],
             {{x1, y0, top}, {x0, y0, top}, {x1, y0, bottom}, {x0, y0, bottom}}},
        };
        for (int f = 0; f < 6; ++f) {
          // The Hidden flags are read as they stand, so PrepareFaces has to run on the level
          // before this fill, as TodaysBuild does.
          if (faces[f].name.empty() || faces[f].hidden) continue;
          const XTextureSection& s = section(faces[f].name);
          const Vector3* c = faces[f].corners;
          mesh.AddQuad(c[0], s.U0, s.V0, c[1], s.U1, s.V0, c[2], s.U0, s.V1, c[3], s.U1, s.V1);
          // The quad just added is the last two triangles of the mesh, hence FaceCount() - 2. In a
          // stack of three whose uppermost tile is solid, the tops of layers 0 and 1 are darkened
          // and that of layer 2 keeps its colour.
          if (f == 0 && AnySolidAbove(*stack, k))
            for (int i = mesh.FaceCount() - 2; i < mesh.FaceCount(); ++i)
              for (uint32_t& corner : mesh.Face(i).Colour) corner = LevelMesh::ShadedTop;
        }
      }
    }
}

// The signature matches CGSEdit::MeshBuilder, so the same function is timed alone and handed to
// the editor. The old mesh is released first because MeshBuffer is overwritten at the end. Without
// a renderer or a visible face it returns before creating a buffer.
void TodaysBuild(Level& level) {
  LevelMesh::Release(level);
  level.PrepareFaces();
  auto* renderer = RendererOf(Zor::Service::Environment::Instance());
  if (!renderer) return;
  XMesh mesh;
  TodaysFillMesh(level, mesh);
  if (mesh.FaceCount() == 0) return;
  // Normals wait until the mesh is complete, since the vertex array can move while it grows. The
  // check for zero faces above also keeps Vertex(0) from being asked of an empty mesh.
  for (int f = 0; f < mesh.FaceCount(); ++f) mesh.Face(f).CalculateNormal(&mesh.Vertex(0), mesh.VertexCount());
  level.MeshBuffer = renderer->CreateVertexBufferFromMesh(&mesh, LevelMesh::VertexFormat);
}

// --- the level -------------------------------------------------------------------------

// Stacks of one to three tiles of the shipped presets, in a fixed pseudo-random pattern,
// with a player and a door.
void MakeBigLevel(Level& level, KestrunRules& rules) {
  std::vector<tLevelTile> presets;
  // Presets without a top face are left out. At least one must remain, because the picks below
  // take a remainder by the size of this list.
  for (const auto& p : rules.GetTileTypes())
    if (!p.second.Top.empty()) presets.push_back(p.second);
  level.Resize(kSide, kSide);
  // The fixed seed gives the same level on every run, so figures can be compared. The unsigned
  // product wraps modulo 2^32, and bits 16 to 30 give a value from 0 to 32767. The first call
  // returns 21468, and 21468 % 3 = 0 makes the stack at (0, 0) one tile high.
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      TileStack& stack = *level.GetStack(x, y);
      const int height = 1 + int(next() % 3);
      for (int k = 0; k < height; ++k) stack.push_back(presets[next() % presets.size()]);
    }
  // Every stack holds at least one tile by now, so back() is valid; the unit goes on the uppermost
  // tile.
  level.GetStack(1, 1)->back().UnitType = "player";
  level.GetStack(5, 5)->back().UnitType = "door";
  level.Title = "Bench";
  level.NextLevel = "done";
}

// Stands in for the input device during a run. The mouse rests at (300, 300), within the 600
// pixels of the 3-D view, and a key counts as held for as long as its scan code is in the set.
class HeldKeys : public TestSupport::NullInput {
 public:
  bool IsKeyDown(int code) override { return down.count(code) != 0; }
  int GetMouseX() override { return 300; }
  int GetMouseY() override { return 300; }
  std::set<int> down;
};

template <class T>
T* AddControl(GUI::Component* dialog, int id) {
  T* control = new T();
  control->SetID(id);
  dialog->Add(control);
  return control;
}

// Minimum, median and maximum of a few timings, as text.
std::string Spread(std::vector<double> v) {
  // The timings come in by value, so sorting leaves the caller's order alone. A run that was
  // skipped has none and shows as a dash.
  if (v.empty()) return "-";
  std::sort(v.begin(), v.end());
  char text[64];
  // With an even count this takes the upper of the two middle values: for 20 timings, index 10,
  // the eleventh smallest.
  std::snprintf(text, sizeof text, "%.2f / %.2f / %.2f", v.front(), v[v.size() / 2], v.back());
  return text;
}

// Times are in milliseconds. HeldFrame and HeldWork both have V held, the first with drawing and
// the second without, so their difference is roughly the cost of showing the frame. Edit is
// indexed by the kind of edit, in the order of the switch in Run.
struct tFigures {
  double LoadAndMesh = 0, HeldFrame = 0, HeldWork = 0, IdleFrame = 0;
  // Each edit with the frame that shows it (drawn and presented), milliseconds.
  std::vector<double> Edit[4];
};

// One editor over the bench level, with today's builds or the new ones; respawnAll: every
// edit spawns all objects again.
tFigures Run(XRenderer* renderer, CGSEdit::MeshBuilder builder, bool respawnAll) {
  tFigures figures;
  auto* dialog = new GUI::Component();
  AddControl<GUIEdit>(dialog, CGSEdit::ID_LEVEL_NAME)->SetCaption(kLevelName);
  GUIEdit* x = AddControl<GUIEdit>(dialog, CGSEdit::ID_CURSOR_X);
  GUIEdit* y = AddControl<GUIEdit>(dialog, CGSEdit::ID_CURSOR_Y);
  AddControl<GUIListBox>(dialog, CGSEdit::ID_LAYERS);
  for (int id : {CGSEdit::ID_FACE_TOP, CGSEdit::ID_UNIT_TYPE, CGSEdit::ID_TILE_PRESET})
    AddControl<GUIComboBox>(dialog, id);
  GUIComponent screen;
  screen.ModifyFlags(CFT_FOCUSED, 0);
  CGSEdit edit;
  edit.SetScreen(&screen);
  edit.SetupDialog(dialog);
  // Both switches are set before OnLoad, so the first build of the loaded level is already done in
  // the mode being measured.
  edit.SetMeshBuilder(builder);
  edit.SetRespawnAll(respawnAll);
  HeldKeys keys;
  Zor::Service::Environment::Instance()->SetService("Input", &keys);
  // One pass of the editor's loop, drawn and presented.
  auto frame = [&] {
    // The step is a fixed 1/60 s whatever the real speed, so a slow build does not make the editor
    // simulate more time per frame than a fast one.
    TestSupport::PumpMessages();
    edit.Update(1.0f / 60.0f);
    if (!renderer->BeginScene()) return;
    renderer->Clear(true, true);
    edit.Render(renderer);
    renderer->EndScene();
    renderer->Present(nullptr, nullptr);
  };
  x->SetCaption("128");
  y->SetCaption("128");

  double start = TestSupport::NowMs();
  edit.OnLoad(GUI::OutputEvent());
  figures.LoadAndMesh = TestSupport::NowMs() - start;
  // SetupDialog starts with a 10 x 10 level, so any width other than kSide means the load did not
  // take effect and the figures that follow describe the wrong level.
  if (edit.GetLevel().Width != kSide) std::printf("bench: the level did not load: %s\n", edit.GetStatus().c_str());

  auto* face = dynamic_cast<AbstractComboBox*>(dialog->FindChildByID(CGSEdit::ID_FACE_TOP));
  auto* unit = dynamic_cast<AbstractComboBox*>(dialog->FindChildByID(CGSEdit::ID_UNIT_TYPE));
  auto* preset = dynamic_cast<AbstractComboBox*>(dialog->FindChildByID(CGSEdit::ID_TILE_PRESET));
  const int faces = face->DropDownList->GetItemCount(), units = unit->DropDownList->GetItemCount();
  const int presets = preset->DropDownList->GetItemCount();
  // Each kind of edit kEdits times on cells round the middle: add a layer, a face, a unit,
  // a preset; each timed with the frame that shows it, so the wait for the frames still in
  // flight on a buffer the edit writes again is in the figure.
  for (int i = 0; i < 3; ++i) frame();
  for (int kind = 0; kind < 4; ++kind) {
    for (int i = 0; i < kEdits; ++i) {
      // The cursor visits x = 100, 103, up to 157 on row 128. The gap of three keeps one edit's
      // cell and its direct neighbours apart from the next. Selecting the cell and drawing it
      // happen before the clock starts.
      x->SetCaption(std::to_string(100 + i * 3));
      edit.OnSelectCell(GUI::OutputEvent());
      frame();
      start = TestSupport::NowMs();
      switch (kind) {
        case 0: edit.OnAddLayer(GUI::OutputEvent()); break;
        // Entry 0 is passed over: with 5 entries the choices run 1, 2, 3, 4, 1. The max keeps the
        // divisor at 1 or more when the list has one entry or none.
        case 1: face->SetSelection(1 + i % std::max(1, faces - 1)); break;
        case 2: unit->SetSelection(i % std::max(1, units)); break;
        default: preset->SetSelection(1 + i % std::max(1, presets - 1)); break;
      }
      frame();
      figures.Edit[kind].push_back(TestSupport::NowMs() - start);
    }
  }

  // V held over a 3 x 3 rectangle: it is filled again every frame, and drawn.
  x->SetCaption("130");
  // The copy takes the cell under the cursor, so both captions are set first. Cursor (130, 130)
  // and mark (128, 128) then span cells 128 to 130 each way, which is the 3 x 3 rectangle.
  y->SetCaption("130");
  edit.OnCopyCell(GUI::OutputEvent());
  edit.SetMark(128, 128);
  auto frames = [&](bool held, bool drawn) {
    keys.down.clear();
    if (held) keys.down.insert(47);
    const double from = TestSupport::NowMs();
    for (int i = 0; i < kFrames; ++i) {
      TestSupport::PumpMessages();
      edit.Update(1.0f / 60.0f);
      // Undrawn passes still pump messages and update the editor, so HeldWork holds that cost
      // without any rendering or waiting for Present.
      if (!drawn || !renderer->BeginScene()) continue;
      renderer->Clear(true, true);
      edit.Render(renderer);
      renderer->EndScene();
      renderer->Present(nullptr, nullptr);
    }
    return (TestSupport::NowMs() - from) / kFrames;
  };
  figures.HeldFrame = frames(true, true);
  figures.HeldWork = frames(true, false);
  figures.IdleFrame = frames(false, true);
  // The registry holds a pointer to the local keys object, so it must be taken out before this
  // function returns; the next run registers its own.
  Zor::Service::Environment::Instance()->RemoveService("Input");
  edit.SetScreen(nullptr);
  delete dialog;
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  // "new": the new builds alone, for a quick look; the figures to compare need both.
  const bool newOnly = argc > 1 && std::string(argv[1]) == "new";
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  Zor::Service::Environment* registry = Zor::Service::Environment::Instance();
  GameBench::Assets assets;
  if (!assets.Load()) return 1;
  HWND window = TestSupport::CreateBenchWindow("EditorBench", kWidth, kHeight);
  HMODULE dll = nullptr;
  XRenderer* renderer = GameBench::StartRenderer(registry, window, kWidth, kHeight, dll);
  if (!renderer) return 1;
  KestrunRules rules;
  rules.RegisterGameTypes();

  Level big;
  MakeBigLevel(big, rules);
  // The result is ignored because the call also fails when the folder already exists. A folder
  // that really is missing shows up in the Save below.
  CreateDirectoryA(AppPath("data").c_str(), nullptr);
  if (!big.Save(kLevelName)) {
    std::printf("bench: data/%s.dat not written\n", kLevelName);
    return 1;
  }
  int tiles = 0;
  for (const TileStack& s : big.Cells) tiles += int(s.size());

  // The full build alone, three times each, best of three.
  auto best = [&](void (*build)(Level&)) {
    double fastest = 1e30;
    for (int i = 0; i < 3; ++i) {
      // Each round loads a fresh level outside the timed part, so no build profits from the mesh
      // of the one before. Taking the fastest of three drops rounds that other activity slowed
      // down.
      Level level;
      level.Load(kLevelName);
      const double start = TestSupport::NowMs();
      build(level);
      fastest = std::min(fastest, TestSupport::NowMs() - start);
    }
    return fastest;
  };
  const double todaysBuild = newOnly ? 0.0 : best(&TodaysBuild);
  const double newBuild = best([](Level& level) { LevelMesh::Build(level); });
  const double layoutBuild = best([](Level& level) {
    LevelMesh::Layout layout;
    LevelMesh::Build(level, layout);
  });
  Level probe;
  probe.Load(kLevelName);
  LevelMesh::Build(probe);
  const int triangles = probe.MeshBuffer ? probe.MeshBuffer->GetPrimitiveCount() : 0;
  // probe itself lives until main returns, after the renderer and its DLL are gone, so it is
  // emptied here while they still exist.
  probe.Clear();

  std::printf("bench: the parts of an edit...\n");
  // Where the new edit's time goes, on a level of its own.
  double parts[5] = {0, 0, 0, 0, 0};
  {
    Level level;
    level.Load(kLevelName);
    LevelMesh::Layout layout;
    LevelMesh::Build(level, layout);
    auto time = [&](auto step) {
      const double start = TestSupport::NowMs();
      for (int i = 0; i < kEdits; ++i) step(i);
      return (TestSupport::NowMs() - start) / kEdits;
    };
    parts[0] = time([&](int) { level.PrepareFaces(); });
    parts[1] = time([&](int i) { LevelMesh::PrepareFacesIn(level, 139 + i, 139, 141 + i, 141); });
    // Cells 134 to 136 by 139 to 141 lie within one chunk. The next step's cells 127 to 129 cross
    // the border at 128 in both directions and so touch four.
    parts[2] = time([&](int i) { LevelMesh::UpdateStacks(level, layout, 134, 139, 136, 141); });
    parts[3] = time([&](int i) { LevelMesh::UpdateStacks(level, layout, 127, 127, 129, 129); });
    parts[4] = time([&](int) {
      // The old objects go first; spawning on top of them would add a second set with each
      // repetition.
      level.DeleteObjects();
      level.SpawnObjects();
    });
    LevelMesh::Release(layout);
  }

  std::printf("bench: the editor with today's builds...\n");
  const tFigures today = newOnly ? tFigures() : Run(renderer, &TodaysBuild, true);
  std::printf("bench: the editor with its stacks rewritten, every object respawned...\n");
  // This middle run differs from the first in how the mesh is built and from the last in how
  // objects are respawned, so the three columns separate the gain of each change.
  const tFigures respawnAll = newOnly ? tFigures() : Run(renderer, nullptr, true);
  std::printf("bench: the editor with the new ones...\n");
  const tFigures now = Run(renderer, nullptr, false);

  std::printf("level %s: %d x %d, %d tiles, %d triangles\n", kLevelName, kSide, kSide, tiles, triangles);
  std::printf("%-44s %12s %12s\n", "", "today", "new");
  std::printf("%-44s %9.1f ms %9.1f ms (%.1f ms with room for edits)\n", "full mesh build", todaysBuild, newBuild,
              layoutBuild);
  std::printf("%-44s %9.1f ms %9.1f ms\n", "editor load + mesh + objects", today.LoadAndMesh, now.LoadAndMesh);
  const char* kinds[4] = {"add a layer", "a face", "a unit", "a preset"};
  std::printf("one edit with the frame that shows it, ms, min / median / max of %d:\n", kEdits);
  std::printf("%-16s %24s %24s %24s\n", "", "today (whole mesh)", "stacks, all respawned", "new");
  for (int k = 0; k < 4; ++k)
    std::printf("%-16s %24s %24s %24s\n", kinds[k], Spread(today.Edit[k]).c_str(),
                Spread(respawnAll.Edit[k]).c_str(), Spread(now.Edit[k]).c_str());
  std::printf("%-44s %9.1f fps %8.1f fps (%.1f / %.1f ms a frame)\n", "V held (3 x 3 filled every frame), drawn",
              1000.0 / today.HeldFrame, 1000.0 / now.HeldFrame, today.HeldFrame, now.HeldFrame);
  std::printf("%-44s %9.1f fps %8.1f fps (%.1f / %.1f ms a frame)\n", "V held, the editor's work alone",
              1000.0 / today.HeldWork, 1000.0 / now.HeldWork, today.HeldWork, now.HeldWork);
  std::printf("%-44s %9.1f fps %8.1f fps\n", "idle, drawn", 1000.0 / today.IdleFrame, 1000.0 / now.IdleFrame);

  std::printf("new edit, its parts: faces of the whole level %.2f ms, of 3 x 3 cells %.3f ms; one chunk built "
              "again %.2f ms, four %.2f ms; objects respawned %.2f ms\n",
              parts[0], parts[1], parts[2], parts[3], parts[4]);

  // The file name is spelled out here and has to follow kLevelName if that changes, or the bench
  // level stays behind in data.
  DeleteFileA(AppPath("data\\editorbench.dat").c_str());
  // The renderer leaves the registry before it is released, and its DLL is unloaded after that,
  // because the code that Release runs lives in the DLL. The window it draws to goes last.
  registry->RemoveService("Renderer");
  renderer->Release();
  FreeLibrary(dll);
  DestroyWindow(window);
  return 0;
}
