// KestrunBench: what levels cost in the game as it runs. The game's own application object
// sets everything up (the same services and asset project as Kestrun.exe, its plug-ins,
// renderer states and registries); then, for every shipped level and for generated levels
// of 64 x 64 and 256 x 256, the bench times the load + mesh build and frames of play,
// beside empty frames in the same run. A texture or section a level needs that does not
// resolve, or a missing asset or an error logged while frames are timed, fails the run
// instead of being timed.
// Run it from dist/ under Wine; a level name on the command line runs only that level.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "application/AppGUI.h"
#include "foundation/Clock.h"
#include "foundation/Environment.h"
#include "foundation/EventQueue.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "GSGame.h"
#include "GameBench.h"
#include "framework/AppAssets.h"
#include "framework/XMesh.h"
#include "game/GameObject.h"
#include "game/Kestrun.h"
#include "game/Level.h"
#include "game/LevelCamera.h"
#include "game/LevelMesh.h"
#include "interfaces/IAssetLoader.h"
#include "interfaces/XAsset.h"
#include "interfaces/XInputDevice.h"
#include "interfaces/XRenderer.h"
#include "interfaces/XTexture.h"
#include "interfaces/XTextureSection.h"
#include "testsupport/BenchWindow.h"
#include "testsupport/LogCapture.h"

namespace {

constexpr int kFrames = 300;
constexpr int kLoadRepeats = 7;  // load + mesh builds of each kind, taken in turns
constexpr int kFrameRounds = 3;  // rounds of kFrames frames of each kind, taken in turns
using GameBench::Frame;

// Minimum, median and maximum of a few timings.
struct Spread {
  double min = 0, median = 0, max = 0;
  static Spread Of(std::vector<double> v) {
    Spread s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.min = v.front();
    s.median = v[v.size() / 2];
    s.max = v.back();
    return s;
  }
  std::string Text(int decimals = 2) const {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f / %.*f / %.*f", decimals, min, decimals, median, decimals, max);
    return text;
  }
};

double TimeFrames(Kestrun& app) { return GameBench::TimeFrames(app, kFrames); }

// The lines this program logged (each carries its prefix); other programs' debug output
// may reach the capture window too and is not counted.
struct OwnLog {
  TestSupport::LogCapture capture;
  std::string prefix;

  std::vector<std::string> Lines() const {
    std::vector<std::string> own;
    for (const std::string& line : capture.Lines())
      if (line.compare(0, prefix.size(), prefix) == 0) own.push_back(line);
    return own;
  }
  // A missing asset or an error: what must not happen while frames are timed. (The rules
  // log some events of play, a guard's sight line for one.)
  std::vector<std::string> Faults() const {
    std::vector<std::string> faults;
    for (const std::string& line : Lines())
      if (line.find("not found") != std::string::npos ||
          line.compare(prefix.size(), 7, "[Error]") == 0)
        faults.push_back(line);
    return faults;
  }
};

Trevane::Asset::IAssetLoader* Assets() {
  return Trevane::Asset::AssetLoaderOf(Zor::Service::Environment::Instance());
}

// The section resolves to a loaded texture.
bool HasSection(const std::string& name) {
  Trevane::Asset::IAssetLoader* loader = Assets();
  Trevane::Asset::XAsset* asset =
      loader ? loader->GetAsset(Trevane::Asset::AT_IMAGESECTION, name.c_str()) : nullptr;
  auto* section = asset ? static_cast<XTextureSection*>(asset->Get("Section")) : nullptr;
  return section && section->Texture && section->Texture->Width > 0;
}

bool HasTexture(const std::string& name) {
  Trevane::Asset::IAssetLoader* loader = Assets();
  Trevane::Asset::XAsset* asset =
      loader ? loader->GetAsset(Trevane::Asset::AT_IMAGE, name.c_str()) : nullptr;
  auto* texture = asset ? static_cast<XTexture*>(asset->Get("Texture")) : nullptr;
  return texture && texture->Width > 0;
}

// Every picture a frame of the level draws: the tile texture, each face's section, the
// objects' sections and overlays, and the shadow. Empty when all resolve.
std::vector<std::string> MissingPictures(const Level& level) {
  std::set<std::string> sections;
  for (const TileStack& stack : level.Cells) {
    for (const tLevelTile& tile : stack) {
      for (const std::string* face :
           {&tile.Top, &tile.Bottom, &tile.North, &tile.South, &tile.West, &tile.East})
        if (!face->empty()) sections.insert(*face);
    }
  }
  for (const GameObject* object : level.Objects) {
    if (object->AnimationName.empty() && !object->Section.empty())
      sections.insert(object->Section);
    if (object->HasOverlay && !object->Overlay.empty()) sections.insert(object->Overlay);
  }
  if (!level.Objects.empty()) sections.insert("Unit.Shadow");
  std::vector<std::string> missing;
  if (!HasTexture("Tiles.1")) missing.push_back("texture Tiles.1");
  for (const std::string& name : sections)
    if (!HasSection(name)) missing.push_back("section " + name);
  return missing;
}

// The shipped levels (the menu's backdrop "title" too): every level file of data/.
std::vector<std::string> ShippedLevels() {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(AppPath("data\\*.dat").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    std::string name = found.cFileName;
    name = name.substr(0, name.size() - 4);
    if (name.compare(0, 6, "bench-") != 0) names.push_back(name);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

// A level of side x side cells as a designer might build a large one: grass everywhere,
// hedge rows and brick walls with gaps, columns, water, wooden platforms on columns, a
// player in a corner, guards and trinkets spread over it and a door at the far end.
bool MakeLevel(const std::string& name, int side) {
  KestrunRules& rules = *KestrunRules::Current();
  const KestrunRules::TileTypes& presets = rules.GetTileTypes();
  auto preset = [&](const char* key) {
    auto it = presets.find(key);
    return it == presets.end() ? tLevelTile() : it->second;
  };
  // A unit stands on the top tile of its cell.
  auto unit = [](TileStack& stack, const char* type, const char* parameter = "") {
    stack.back().UnitType = type;
    stack.back().UnitParameter = parameter;
  };
  Level level;
  level.Resize(side, side);
  level.Title = "Bench " + std::to_string(side);
  level.NextLevel = "";
  int guards = 0;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      TileStack& stack = *level.GetStack(x, y);
      stack.clear();
      const bool pond = x % 16 >= 11 && x % 16 <= 13 && y % 16 >= 11 && y % 16 <= 13;
      stack.push_back(preset(pond ? "Water" : "Floor.Grass"));
      const bool wall = y % 8 == 4 && x % 12 != 6 && x > 0 && x < side - 1;
      const bool hedge = x % 10 == 3 && y % 8 != 0 && y % 8 != 4;
      if (wall) {
        stack.push_back(preset((x + y) % 5 == 0 ? "Brick.Moss" : "Brick.Wall"));
        stack.push_back(preset("Brick.Wall"));
        if (x % 3 == 0) stack.push_back(preset("Roof"));
      } else if (hedge) {
        stack.push_back(preset("Hedge"));
      } else if (x % 8 == 7 && y % 8 == 2) {
        stack.push_back(preset("Column"));
        stack.push_back(preset("Column"));
        stack.push_back(preset("Wood"));
      } else if (!pond && x == 1 && y == 1) {
        unit(stack, "player");
      } else if (!pond && x == side - 2 && y == side - 2) {
        unit(stack, "door", "0");
      } else if (!pond && x % 9 == 5 && y % 8 == 6 && guards < side) {
        unit(stack, "guard");
        ++guards;
      } else if (!pond && x % 7 == 2 && y % 8 == 1) {
        unit(stack, "trinket");
      }
    }
  }
  return level.Save(name);
}

// --- the mesh build as it was, kept as the reference ------------------------------------
// An XMesh grown face by face, every section looked up in a map, then handed to the
// renderer to turn into its buffer.
void OldBuild(Level& level) {
  LevelMesh::Release(level);
  level.PrepareFaces();
  XRenderer* renderer = RendererOf(Zor::Service::Environment::Instance());
  if (!renderer) return;
  std::map<std::string, XTextureSection> sections;
  XMesh mesh;
  for (int x = 0; x < level.Width; ++x)
    for (int y = 0; y < level.Height; ++y) {
      const TileStack& stack = *level.GetStack(x, y);
      for (size_t k = 0; k < stack.size(); ++k) {
        const tLevelTile& tile = stack[k];
        const float x0 = float(x), x1 = float(x + 1), y0 = float(y), y1 = float(y + 1);
        const float top = float(k), bottom = float(k) - 1.0f;
        const struct {
          const std::string& name;
          bool hidden;
          Vector3 c[4];
        } faces[6] = {
            {tile.Top, tile.Hidden[tLevelTile::HiddenTop], {{x0, y0, top}, {x1, y0, top}, {x0, y1, top}, {x1, y1, top}}},
            {tile.Bottom, tile.Hidden[tLevelTile::HiddenBottom],
             {{x0, y1, bottom}, {x1, y1, bottom}, {x0, y0, bottom}, {x1, y0, bottom}}},
            {tile.South, tile.Hidden[tLevelTile::HiddenSouth], {{x0, y1, top}, {x1, y1, top}, {x0, y1, bottom}, {x1, y1, bottom}}},
            {tile.West, tile.Hidden[tLevelTile::HiddenWest], {{x0, y0, top}, {x0, y1, top}, {x0, y0, bottom}, {x0, y1, bottom}}},
            {tile.East, tile.Hidden[tLevelTile::HiddenEast], {{x1, y1, top}, {x1, y0, top}, {x1, y1, bottom}, {x1, y0, bottom}}},
            {tile.North, tile.Hidden[tLevelTile::HiddenNorth], {{x1, y0, top}, {x0, y0, top}, {x1, y0, bottom}, {x0, y0, bottom}}},
        };
        for (int f = 0; f < 6; ++f) {
          if (faces[f].name.empty() || faces[f].hidden) continue;
          auto it = sections.find(faces[f].name);
          if (it == sections.end()) it = sections.emplace(faces[f].name, NorvikApp::Section(faces[f].name)).first;
          const XTextureSection& t = it->second;
          const Vector3* c = faces[f].c;
          mesh.AddQuad(c[0], t.U0, t.V0, c[1], t.U1, t.V0, c[2], t.U0, t.V1, c[3], t.U1, t.V1);
          bool above = false;
          for (size_t a = k + 1; a < stack.size(); ++a) above |= stack[a].Solid;
          if (f == 0 && above)
            for (int i = mesh.FaceCount() - 2; i < mesh.FaceCount(); ++i)
              for (uint32_t& corner : mesh.Face(i).Colour) corner = LevelMesh::ShadedTop;
        }
      }
    }
  if (mesh.FaceCount() == 0) return;
  for (int f = 0; f < mesh.FaceCount(); ++f) mesh.Face(f).CalculateNormal(&mesh.Vertex(0), mesh.VertexCount());
  level.MeshBuffer = renderer->CreateVertexBufferFromMesh(&mesh, LevelMesh::VertexFormat);
}

struct Figures {
  std::string name;
  int width = 0, height = 0, tiles = 0, triangles = 0, objects = 0;
  double loadAndMesh = 0;  // best of kLoadRepeats
  double oldLoadAndMesh = 0;  // the same with the old mesh build
  // Load, spawn and mesh as play does it now (the mesh in chunks, one buffer) and as it did
  // before (the whole level's one buffer); each kLoadRepeats times, in turns.
  Spread playLoad, oneBufferLoad;
  // Frames of the play state drawing the chunks in view (now) and the whole level's buffer
  // (before), kFrameRounds rounds each, in turns; triangles drawn in the last frame of each.
  Spread culledFrame, wholeFrame, emptyFrame;  // empty: no state, between the rounds
  int culledTriangles = 0, wholeTriangles = 0;
  double update = 0;  // ms of the level's objects' update in a frame, after the rounds
  // Its parts, each the best of kLoadRepeats: the file read and parsed, the objects
  // spawned, the faces prepared, the mesh counted, written and sent.
  double parse = 0, spawn = 0, faces = 0, mesh = 0;
  double stateLoad = 0;    // the play state's own start (load, mesh, camera, banners)
  double frame = 0;
  size_t logLines = 0;  // lines of play events during the timed frames
};

// The level's figures; false, with the reason printed, when it cannot be timed.
bool BenchLevel(Kestrun& app, OwnLog& log, const std::string& name, Figures& out) {
  out.name = name;
  out.loadAndMesh = out.oldLoadAndMesh = out.parse = out.spawn = out.faces = out.mesh = 1e30;
  for (int i = 0; i < kLoadRepeats; ++i) {
    Level level;
    double start = TestSupport::NowMs();
    level.Load(name);
    level.SpawnObjects();
    OldBuild(level);
    out.oldLoadAndMesh = std::min(out.oldLoadAndMesh, TestSupport::NowMs() - start);
    LevelMesh::Release(level);
    level.Clear();
    start = TestSupport::NowMs();
    level.Load(name);
    double at = TestSupport::NowMs();
    out.parse = std::min(out.parse, at - start);
    level.SpawnObjects();
    out.spawn = std::min(out.spawn, TestSupport::NowMs() - at);
    at = TestSupport::NowMs();
    level.PrepareFaces();
    out.faces = std::min(out.faces, TestSupport::NowMs() - at);
    at = TestSupport::NowMs();
    LevelMesh::Build(level);
    out.mesh = std::min(out.mesh, TestSupport::NowMs() - at);
    LevelMesh::Release(level);
  }
  for (int i = 0; i < kLoadRepeats; ++i) {
    Level level;
    const double start = TestSupport::NowMs();
    level.Load(name);
    level.SpawnObjects();
    LevelMesh::Build(level);
    out.loadAndMesh = std::min(out.loadAndMesh, TestSupport::NowMs() - start);
    if (i == 0) {
      if (level.Width == 0) {
        std::printf("bench: level %s did not load\n", name.c_str());
        return false;
      }
      const std::vector<std::string> missing = MissingPictures(level);
      if (!missing.empty()) {
        std::printf("bench: level %s draws pictures that are not loaded:\n", name.c_str());
        for (const std::string& what : missing) std::printf("  %s\n", what.c_str());
        return false;
      }
      out.width = level.Width;
      out.height = level.Height;
      for (const TileStack& stack : level.Cells) out.tiles += int(stack.size());
      out.triangles = level.MeshBuffer ? level.MeshBuffer->GetPrimitiveCount() : 0;
      out.objects = int(level.Objects.size());
    }
    LevelMesh::Release(level);
  }
  std::vector<double> playLoads, oneBufferLoads;
  for (int i = 0; i < 2 * kLoadRepeats; ++i) {
    Level level;
    LevelMesh::Layout layout;
    layout.OnSight = true;
    const double start = TestSupport::NowMs();
    level.Load(name);
    level.SpawnObjects();
    if (i % 2 == 0) {
      // As play loads: the chunks set out, the camera on the player, the chunks in view built.
      LevelMesh::Build(level, layout);
      if (level.Player) {
        LevelCamera camera(level);
        camera.Turn(0.0f);
        camera.Target(*level.Player);
        camera.PlaceEye();
      }
      LevelMesh::BuildInView(level, layout);
    } else {
      LevelMesh::Build(level);
    }
    (i % 2 == 0 ? playLoads : oneBufferLoads).push_back(TestSupport::NowMs() - start);
    LevelMesh::Release(layout);
    LevelMesh::Release(level);
  }
  out.playLoad = Spread::Of(playLoads);
  out.oneBufferLoad = Spread::Of(oneBufferLoads);

  // The play state as the editor's test play starts it.
  auto* game = new CGSGame();
  game->GetParams()["level"] = name;
  auto& states = app.GetAppGUI().GetStateManager();
  double start = TestSupport::NowMs();
  states.PushState(game);
  out.stateLoad = TestSupport::NowMs() - start;
  if (!game->GetLevel().Player) {
    std::printf("bench: level %s has no player\n", name.c_str());
    states.PopAllStates();
    return false;
  }
  Frame(app);  // the first frame places the camera and may log once
  log.capture.Clear();
  out.frame = TimeFrames(app);
  out.logLines = log.Lines().size();
  // The same frames with the level's own buffer of the whole level, which the drawing uses
  // instead of the chunks while the level holds one: frames as play drew them before. And
  // empty frames (no state) between the rounds, each round with a play state of its own.
  std::vector<double> culled, whole, empty;
  for (int round = 0; round < kFrameRounds; ++round) {
    if (round > 0) {
      states.PopAllStates();
      EventQueue::Instance()->ProcessEvents();
      empty.push_back(TimeFrames(app));
      game = new CGSGame();
      game->GetParams()["level"] = name;
      states.PushState(game);
      Frame(app);
    }
    culled.push_back(TimeFrames(app));
    // A level whose player reaches the door by itself (the menu's backdrop) has moved on.
    if (states.GetTopActiveState() != game) break;
    Level& played = game->GetLevel();
    {
      // What the chunks in view hold, as the last frame drew them.
      std::vector<LevelMesh::Run> runs;
      LevelMesh::RunsInView(played, game->Mesh(), runs);
      out.culledTriangles = 0;
      for (const LevelMesh::Run& run : runs) out.culledTriangles += run.Quads * 2;
    }
    LevelMesh::Build(played);
    whole.push_back(TimeFrames(app));
    out.wholeTriangles = played.MeshBuffer ? played.MeshBuffer->GetPrimitiveCount() : 0;
    LevelMesh::Release(played);
  }
  {
    // The rules' share of a frame: the level's objects run alone, a frame's step at a time,
    // in a level of their own (the state may have gone on to another level).
    Level alone;
    alone.Load(name);
    alone.SpawnObjects();
    const double from = TestSupport::NowMs();
    for (int i = 0; i < kFrames; ++i) alone.Update(GameBench::kStep);
    out.update = (TestSupport::NowMs() - from) / kFrames;
  }
  states.PopAllStates();
  EventQueue::Instance()->ProcessEvents();
  empty.push_back(TimeFrames(app));
  out.culledFrame = Spread::Of(culled);
  out.wholeFrame = Spread::Of(whole);
  out.emptyFrame = Spread::Of(empty);
  const std::vector<std::string> faults = log.Faults();
  if (!faults.empty()) {
    std::printf("bench: level %s logged %zu faults in %d frames, the first: %s", name.c_str(),
                faults.size(), kFrames, faults[0].c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  OwnLog log;
  log.prefix = "KestrunBench " + std::to_string(GetCurrentProcessId()) + ": ";
  DebugSettings().Prefix = log.prefix;

  // The game's application object: its constructor registers the game's services
  // ("GlobalRegistry", "GlobalQueue", "ImageLoader", "Logger", "WindowFrame") and reads
  // Kestrun.assetproject from the application folder; its start loads the plug-ins and
  // the assets, sets up the renderer and the registries, and pushes the main menu.
  Kestrun app;
  CNorvikApp::CreateAppWindow();
  if (!app.InitInstance()) {
    std::printf("bench: the game did not start (run from dist/)\n");
    return 1;
  }
  app.ExitInstance();  // the menu goes: frames of play are timed alone
  EventQueue::Instance()->ProcessEvents();
  XRenderer* renderer = app.GetRenderer();
  renderer->SetVSync(false);

  std::vector<std::string> names;
  std::vector<std::string> generated;
  if (argc > 1) {
    names.push_back(argv[1]);
  } else {
    names = ShippedLevels();
    if (names.empty()) {
      std::printf("bench: no levels in data/ (run from dist/)\n");
      return 1;
    }
    for (int side : {64, 256}) {
      const std::string name = "bench-" + std::to_string(side);
      if (!MakeLevel(name, side)) {
        std::printf("bench: the generated level %s was not saved\n", name.c_str());
        return 1;
      }
      generated.push_back(name);
      names.push_back(name);
    }
  }

  log.capture.Clear();
  const double emptyBefore = TimeFrames(app);
  std::vector<Figures> figures;
  bool ok = true;
  for (const std::string& name : names) {
    Figures f;
    if (!BenchLevel(app, log, name, f)) {
      ok = false;
      break;
    }
    figures.push_back(f);
  }
  log.capture.Clear();
  const double emptyAfter = TimeFrames(app);
  const bool quietEmpty = log.Faults().empty();
  for (const std::string& name : generated) DeleteFileA(AppPath("data\\%s.dat", name.c_str()).c_str());

  if (ok && !quietEmpty) {
    std::printf("bench: empty frames logged: %s", log.Faults()[0].c_str());
    ok = false;
  }
  if (ok) {
    std::printf("%d x %d, %d frames each; load + mesh is the best of %d\n", renderer->Width(),
                renderer->Height(), kFrames, kLoadRepeats);
    std::printf("%-10s %9s %7s %9s %7s %13s %9s %9s %7s %6s\n", "level", "size", "tiles",
                "triangles", "objects", "load+mesh ms", "state ms", "frame ms", "/empty",
                "lines");
    const double empty = std::min(emptyBefore, emptyAfter);
    for (const Figures& f : figures) {
      char size[24];
      std::snprintf(size, sizeof size, "%d x %d", f.width, f.height);
      std::printf("%-10s %9s %7d %9d %7d %13.2f %9.2f %9.3f %7.2f %6zu\n", f.name.c_str(),
                  size, f.tiles, f.triangles, f.objects, f.loadAndMesh, f.stateLoad, f.frame,
                  f.frame / empty, f.logLines);
    }
    std::printf("\nload + mesh beside the old mesh build (an XMesh grown face by face, then turned into the "
                "buffer by the renderer), and where the new one goes (best of %d each; mesh: faces again, "
                "counted, written, sent)\n", kLoadRepeats);
    std::printf("%-10s %10s %10s %9s %9s %9s %9s\n", "level", "old ms", "new ms", "parse", "spawn", "faces",
                "mesh");
    for (const Figures& f : figures)
      std::printf("%-10s %10.2f %10.2f %9.2f %9.2f %9.2f %9.2f\n", f.name.c_str(), f.oldLoadAndMesh,
                  f.loadAndMesh, f.parse, f.spawn, f.faces, f.mesh);
    std::printf("empty frame: %.3f ms before the levels, %.3f ms after; lines: the play "
                "events the rules logged in the timed frames\n",
                emptyBefore, emptyAfter);
    std::printf("\nplay now (chunks built and drawn as they come into view) beside before (the whole level's "
                "buffer built at the load and drawn every frame), in turns; min / median / max of %d loads and "
                "of %d rounds of %d frames\n",
                kLoadRepeats, kFrameRounds, kFrames);
    std::printf("%-10s %24s %24s %24s %24s %24s %9s %9s %7s %7s %9s\n", "level", "load+mesh ms now",
                "load+mesh ms before", "frame ms now", "frame ms before", "empty frame ms", "tri now",
                "tri before", "/empty", "before", "update ms");
    for (const Figures& f : figures)
      std::printf("%-10s %24s %24s %24s %24s %24s %9d %9d %7.2f %7.2f %9.3f\n", f.name.c_str(),
                  f.playLoad.Text().c_str(), f.oneBufferLoad.Text().c_str(), f.culledFrame.Text(3).c_str(),
                  f.wholeFrame.Text(3).c_str(), f.emptyFrame.Text(3).c_str(), f.culledTriangles,
                  f.wholeTriangles, f.culledFrame.median / f.emptyFrame.median,
                  f.wholeFrame.median / f.emptyFrame.median, f.update);
    std::printf("/empty, before: medians of the frames over the median empty frame; update ms: the "
                "level's objects run alone, a share every frame of play has\n");
  }

  if (renderer) renderer->ReleaseAssets();
  app.ExitPlugins();
  DestroyWindow(app.GetFrame().Window);
  return ok ? 0 : 1;
}
