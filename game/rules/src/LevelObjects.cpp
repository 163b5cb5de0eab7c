// Spawning the level's objects from its tiles, the fixed-slice update and the think ticks.
#include "game/Level.h"

#include <algorithm>

#include "foundation/Log.h"
#include "Door.h"
#include "game/GameObject.h"
#include "Guard.h"
#include "game/KestrunRules.h"
#include "game/Player.h"

// Appends to the end of Objects, which owns the object until it is destroyed. OnSpawned is left to
// the caller, and the result is null when the type is unknown.
GameObject* Level::SpawnObject(const std::string& type, int x, int y, int k,
                               const std::string& parameter) {
  GameObject* object = MakeObject(type, x, y, k, parameter);
  if (!object) return nullptr;
  // An object added outside the tile spawning has no tile behind it, so RespawnObjectsIn must then
  // remake the whole level.
  if (!m_Spawning) m_ObjectsAsSpawned = false;
  Objects.push_back(object);
  AddToObjectIndex(object);
  return object;
}

// Builds an object without listing or indexing it, so that RespawnObjectsIn can choose its place
// in the list. Without current rules, or for a type they do not know, the result is null.
GameObject* Level::MakeObject(const std::string& type, int x, int y, int k,
                              const std::string& parameter) {
  KestrunRules* rules = KestrunRules::Current();
  const tUnitType* unit = rules ? rules->FindUnitType(type) : nullptr;
  if (!unit) return nullptr;
  GameObject* object = nullptr;
  if (type == "player")
    object = new ::Player();
  else if (type == "guard")
    object = new Guard();
  else if (type == "door")
    object = new Door();
  else
    object = new GameObject();
  object->Parameter = parameter;
  object->Type = type;
  object->Airborne = false;
  object->Section = unit->Section;
  object->Overlay = unit->OverlaySection;
  object->Box = unit->Box;
  object->CastsShadow = unit->CastsShadow;
  object->Floating = unit->Floating;
  object->HasOverlay = !unit->OverlaySection.empty();
  object->TileX = x;
  object->TileY = y;
  // The object stands one level above the tile that names it. A unit at x 2, y 3, k 1 gets TileZ 2
  // and pixels 79, 111, 32, so PixelZ is (TileZ - 1) * 32.
  object->TileZ = k + 1;
  object->PixelX = x * 32 + 15;
  object->PixelY = y * 32 + 15;
  object->PixelZ = k * 32;
  // The spawn cell stays fixed while the object moves; RespawnObjectsIn selects and orders by it.
  object->SpawnX = x;
  object->SpawnY = y;
  return object;
}

// Replaces all objects. The walk by rows, columns and heights fixes the list order, which decides
// the update order and which door is hit first.
void Level::SpawnObjects() {
  DeleteObjects();
  Player = nullptr;
  m_Spawning = true;
  int refused = 0;
  int firstRefused[3] = {0, 0, 0};
  for (int y = 0; y < Height; ++y) {
    for (int x = 0; x < Width; ++x) {
      const TileStack& stack = *GetStack(x, y);
      for (size_t k = 0; k < stack.size(); ++k) {
        const tLevelTile& tile = stack[k];
        if (tile.UnitType.empty()) continue;
        if (tile.UnitType == "player" && Player) {
          if (refused++ == 0) {
            firstRefused[0] = x;
            firstRefused[1] = y;
            firstRefused[2] = static_cast<int>(k);
          }
          continue;
        }
        GameObject* object =
            SpawnObject(tile.UnitType, x, y, static_cast<int>(k), tile.UnitParameter);
        if (object) {
          object->OnSpawned();
          if (object->Type == "player") Player = object;
        }
        // Counts the tile even when no object could be made for it, which is why RespawnObjectsIn
        // first checks that the type is known.
        if (tile.UnitType == "trinket") ++TrinketTotal;
      }
    }
  }
  m_Spawning = false;
  // Holds until something spawns, moves, updates or touches an object; from then on the list no
  // longer mirrors the tiles.
  m_ObjectsAsSpawned = true;
  if (refused > 0)
    DebugWarning("Level: %d more player units refused (the first at %d,%d,%d); the player is "
                 "the one at %d,%d,%d",
                 refused, firstRefused[0], firstRefused[1], firstRefused[2], Player->TileX,
                 Player->TileY, Player->TileZ - 1);
}

// Returns true when just the rectangle's objects were replaced, and false when the whole level was
// respawned, which invalidates every object pointer held outside.
bool Level::RespawnObjectsIn(int x0, int y0, int x1, int y1) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, Width - 1);
  y1 = std::min(y1, Height - 1);
  auto inside = [&](const GameObject* o) {
    return o->SpawnX >= x0 && o->SpawnX <= x1 && o->SpawnY >= y0 && o->SpawnY <= y1;
  };
  // Trinket and player objects stand for their tiles one to one only while the types are
  // known.
  KestrunRules* rules = KestrunRules::Current();
  bool partial = m_ObjectsAsSpawned && rules && rules->FindUnitType("trinket") && rules->FindUnitType("player");
  // The player stays the first player unit in spawn order: one outside the rectangle and
  // before its first cell (every cell of it comes later) refuses the rectangle's own.
  if (partial && Player && inside(Player)) partial = false;
  const bool playerFirst =
      Player && (Player->SpawnY < y0 || (Player->SpawnY == y0 && Player->SpawnX < x0));
  for (int y = y0; partial && y <= y1; ++y)
    for (int x = x0; partial && x <= x1; ++x)
      for (const tLevelTile& tile : *GetStack(x, y))
        if (tile.UnitType == "player" && !playerFirst) partial = false;
  // An object put in the list by hand has no place in spawn order.
  for (auto it = Objects.begin(); partial && it != Objects.end(); ++it)
    if ((*it)->SpawnX < 0) partial = false;
  if (!partial) {
    SpawnObjects();
    return false;
  }
  // A rectangle wholly outside the level is empty after clamping, and there is nothing to replace.
  if (x0 > x1 || y0 > y1) return true;
  for (auto it = Objects.begin(); it != Objects.end();) {
    GameObject* object = *it;
    if (!inside(object)) {
      ++it;
      continue;
    }
    // Taken off here because the spawn loop below counts the rectangle's trinket tiles again.
    if (object->Type == "trinket") --TrinketTotal;
    it = Objects.erase(it);
    // The index is not updated per object here; it is thrown away whole after the spawn loop.
    DestroyObject(object);
  }
  // The list runs in spawn order (rows, then columns, then heights): each cell's new objects
  // go before the first object of a later cell.
  auto at = Objects.begin();
  m_Spawning = true;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      while (at != Objects.end() && ((*at)->SpawnY < y || ((*at)->SpawnY == y && (*at)->SpawnX < x))) ++at;
      const TileStack& stack = *GetStack(x, y);
      for (size_t k = 0; k < stack.size(); ++k) {
        const tLevelTile& tile = stack[k];
        // The checks above let a player unit get this far only if an earlier player outside the
        // rectangle already rules it out.
        if (tile.UnitType.empty() || tile.UnitType == "player") continue;
        if (GameObject* object = MakeObject(tile.UnitType, x, y, static_cast<int>(k), tile.UnitParameter)) {
          // Inserting before the same position keeps the units of one cell in rising height.
          Objects.insert(at, object);
          object->OnSpawned();
        }
        if (tile.UnitType == "trinket") ++TrinketTotal;
      }
    }
  m_Spawning = false;
  // Objects went in between others: the index is made again in list order at its next use.
  ResetObjectIndex();
  return true;
}

// Cuts the links to carrier and riders, then deletes. It leaves Objects and the index alone, so
// the caller takes the object out of the list first.
void Level::DestroyObject(GameObject* object) {
  if (object->Carrier) object->Carrier->DetachRider(object);
  while (!object->Riders.empty()) object->DetachRider(object->Riders.front());
  if (Player == object) Player = nullptr;
  delete object;
}

void Level::DeleteObjects() {
  // Links between objects are cut first, so no destructor meets a deleted neighbour.
  for (GameObject* object : Objects) {
    object->Carrier = nullptr;
    object->Riders.clear();
  }
  for (GameObject* object : Objects) delete object;
  Objects.clear();
  // The index holds plain pointers to the objects just deleted.
  ResetObjectIndex();
  Player = nullptr;
  TrinketTotal = 0;
  m_ObjectsAsSpawned = false;
}

// Cuts the time so that a think tick falls after every 0.02 seconds, whatever the frame length.
// With 0.015 accumulated and 0.03 to go, it updates 0.005 and thinks, updates 0.02 and thinks,
// then updates the last 0.005 and keeps that as the accumulator. FrameNumber rises once per call,
// so several slices can share one frame.
void Level::Update(float seconds) {
  ++FrameNumber;
  while (seconds > 0.0f) {
    if (StepAccumulator + seconds < 0.02f) {
      UpdateObjects(seconds);
      StepAccumulator += seconds;
      return;
    }
    const float slice = 0.02f - StepAccumulator;
    UpdateObjects(slice);
    ThinkObjects();
    ++Steps;
    StepAccumulator = 0.0f;
    seconds -= slice;
  }
}

void Level::UpdateObjects(float seconds) {
  m_ObjectsAsSpawned = false;
  // Objects may have been added or moved from outside since the last pass.
  SyncObjectIndex();
  // While this is set, FindObjectsNear trusts the index instead of placing every object again for
  // each search.
  m_InUpdatePass = true;
  for (auto it = Objects.begin(); it != Objects.end();) {
    GameObject* object = *it;
    object->ViewRotation = ViewRotation;
    // Objects marked Removed are deleted here or in ThinkObjects, not where they are marked, so a
    // touch walk in progress keeps valid pointers.
    if (object->Removed) {
      it = Objects.erase(it);
      // Must come before DestroyObject, since unlinking reads the object's own index entry.
      RemoveFromObjectIndex(object);
      DestroyObject(object);
      continue;
    }
    object->Update(*this, seconds);
    // Objects later in the pass test against where this one is now.
    RefreshInObjectIndex(object);
    ++it;
  }
  m_InUpdatePass = false;
}

// Runs without m_InUpdatePass, so a search made from Think brings the whole index up to date
// first.
void Level::ThinkObjects() {
  m_ObjectsAsSpawned = false;
  for (auto it = Objects.begin(); it != Objects.end();) {
    GameObject* object = *it;
    if (object->Removed) {
      it = Objects.erase(it);
      RemoveFromObjectIndex(object);
      DestroyObject(object);
      continue;
    }
    object->Think(*this);
    ++it;
  }
}

void Level::ApplyViewRotation() {
  for (GameObject* object : Objects) {
    object->ViewRotation = ViewRotation;
    object->OnViewRotated();
  }
}

namespace {

// Boxes reaching more cells past their corner than this live in the loose list.
constexpr int kMaxIndexSpan = 4;

// The column or row of a pixel, rounding down also left of and above the grid.
int CellOf(long long pixel) {
  // Plain division would put pixel -1 in cell 0. Here -1 and -32 give cell -1, and -33 gives -2.
  return static_cast<int>(pixel >= 0 ? pixel / 32 : -((31 - pixel) / 32));
}

}  // namespace

void Level::ResetObjectIndex() {
  // Made again for the grid at the next use.
  m_IndexCells.clear();
  m_IndexCells.shrink_to_fit();
  m_IndexLoose.clear();
  // No real grid has a size of -1, so the next comparison fails and forces a rebuild.
  m_IndexWidth = m_IndexHeight = -1;
  m_IndexSpanX = m_IndexSpanY = 0;
  m_IndexCount = 0;
  m_IndexOrder = 0;
}

// Compares sizes and counts, not the objects themselves. Swapping one object for another by hand,
// with the count unchanged, goes unnoticed.
bool Level::ObjectIndexMatchesList() const {
  return m_IndexWidth == Width && m_IndexHeight == Height && m_IndexCount == Objects.size();
}

void Level::RebuildObjectIndex() {
  m_IndexCells.assign(size_t(Width) * size_t(Height), nullptr);
  m_IndexLoose.clear();
  m_IndexWidth = Width;
  m_IndexHeight = Height;
  // The largest spans shrink only on a reset or rebuild; in between they can just grow.
  m_IndexSpanX = m_IndexSpanY = 0;
  m_IndexCount = 0;
  m_IndexOrder = 0;
  for (GameObject* object : Objects) {
    object->IndexEntry = GameObject::tIndexEntry();
    InsertIntoObjectIndex(object);
  }
}

// Placing every object again costs little, as PlaceInObjectIndex returns early for those whose
// cells did not change.
void Level::SyncObjectIndex() {
  if (!ObjectIndexMatchesList()) {
    RebuildObjectIndex();
    return;
  }
  for (GameObject* object : Objects) PlaceInObjectIndex(object);
}

// Expects the object to be in Objects already: with 4 indexed and 5 listed, this one is the single
// object missing. Any other difference is left to a rebuild.
void Level::AddToObjectIndex(GameObject* object) {
  GameObject::tIndexEntry& entry = object->IndexEntry;
  // An index that is behind the list is rebuilt in list order at its next use.
  if (m_IndexWidth != Width || m_IndexHeight != Height || entry.Indexed ||
      m_IndexCount + 1 != Objects.size())
    return;
  InsertIntoObjectIndex(object);
}

void Level::InsertIntoObjectIndex(GameObject* object) {
  GameObject::tIndexEntry& entry = object->IndexEntry;
  // The fresh entry counts as not indexed, so PlaceInObjectIndex does not try to unlink it.
  // Indexed is set once the links exist.
  entry = GameObject::tIndexEntry();
  entry.Order = m_IndexOrder++;
  PlaceInObjectIndex(object);
  entry.Indexed = true;
  ++m_IndexCount;
}

// A changed grid size makes the stored cell numbers useless, so the object then waits for the
// rebuild.
void Level::RefreshInObjectIndex(GameObject* object) {
  if (object->IndexEntry.Indexed && m_IndexWidth == Width && m_IndexHeight == Height)
    PlaceInObjectIndex(object);
}

void Level::RemoveFromObjectIndex(GameObject* object) {
  GameObject::tIndexEntry& entry = object->IndexEntry;
  if (!entry.Indexed) return;
  // With a changed grid the cell lists are due for a rebuild and are not touched; the count still
  // has to drop.
  if (m_IndexWidth == Width && m_IndexHeight == Height) UnlinkFromObjectIndex(object);
  entry.Indexed = false;
  --m_IndexCount;
}

// Links an object into one cell, that of its box's lowest corner, and keeps how many cells further
// it reaches. A box at x 40 with Width 30 covers pixels 40 to 69, so CellX is 1 and SpanX is 1.
void Level::PlaceInObjectIndex(GameObject* object) {
  GameObject::tIndexEntry& entry = object->IndexEntry;
  const tBox box = object->GetBox(0, 0, 0);
  bool loose = box.Width <= 0 || box.Height <= 0;
  int cx = 0, cy = 0, sx = 0, sy = 0;
  if (!loose) {
    cx = CellOf(box.x);
    cy = CellOf(box.y);
    sx = CellOf(static_cast<long long>(box.x) + box.Width - 1) - cx;
    sy = CellOf(static_cast<long long>(box.y) + box.Height - 1) - cy;
    // A box reaching outside the grid or spanning too far goes to the loose list, which each
    // indexed search adds in full. This keeps one huge box from widening all searches through
    // m_IndexSpanX and m_IndexSpanY.
    loose = cx < 0 || cy < 0 || sx > kMaxIndexSpan || sy > kMaxIndexSpan ||
            cx + sx >= Width || cy + sy >= Height;
  }
  if (entry.Indexed) {
    if (loose ? entry.Loose
              : !entry.Loose && entry.CellX == cx && entry.CellY == cy && entry.SpanX == sx &&
                    entry.SpanY == sy)
      return;
    // Unlinking reads the old cell from the entry, so it must run before the new values are
    // written.
    UnlinkFromObjectIndex(object);
  }
  entry.Loose = loose;
  if (loose) {
    entry.LooseSlot = m_IndexLoose.size();
    m_IndexLoose.push_back(object);
    return;
  }
  entry.CellX = cx;
  entry.CellY = cy;
  entry.SpanX = sx;
  entry.SpanY = sy;
  m_IndexSpanX = std::max(m_IndexSpanX, sx);
  m_IndexSpanY = std::max(m_IndexSpanY, sy);
  // New objects go in at the head, so a cell's chain does not follow list order; FindObjectsNear
  // sorts by Order for that reason.
  GameObject*& head = m_IndexCells[size_t(cx) + size_t(Width) * size_t(cy)];
  entry.Previous = nullptr;
  entry.Next = head;
  if (head) head->IndexEntry.Previous = object;
  head = object;
}

void Level::UnlinkFromObjectIndex(GameObject* object) {
  GameObject::tIndexEntry& entry = object->IndexEntry;
  if (entry.Loose) {
    // The last loose object fills the gap and learns its new slot, so removal needs no search.
    // This also holds when the object is itself the last.
    GameObject* last = m_IndexLoose.back();
    m_IndexLoose[entry.LooseSlot] = last;
    last->IndexEntry.LooseSlot = entry.LooseSlot;
    m_IndexLoose.pop_back();
    return;
  }
  if (entry.Previous)
    entry.Previous->IndexEntry.Next = entry.Next;
  else
    m_IndexCells[size_t(entry.CellX) + size_t(Width) * size_t(entry.CellY)] = entry.Next;
  if (entry.Next) entry.Next->IndexEntry.Previous = entry.Previous;
  entry.Previous = entry.Next = nullptr;
}

// Gives candidates in list order, not confirmed overlaps: callers must still compare boxes. It may
// include the object that is searching.
void Level::FindObjectsNear(const tBox& box, std::vector<GameObject*>& out) {
  out.clear();
  // Inside a pass the index follows every move the level makes; outside one, objects may
  // have been placed by hand.
  if (!m_InUpdatePass)
    SyncObjectIndex();
  else if (!ObjectIndexMatchesList())
    RebuildObjectIndex();
  bool everything = box.Width <= 0 || box.Height <= 0;
  int x0 = 0, x1 = -1, y0 = 0, y1 = -1;
  if (!everything) {
    // Objects are linked at their lowest corner, so the search starts earlier by the largest span.
    // For a box at x 100, cell 3, and a span of 1 it starts at column 2, where an object reaching
    // into column 3 would be linked.
    x0 = std::max(0, CellOf(box.x) - m_IndexSpanX);
    y0 = std::max(0, CellOf(box.y) - m_IndexSpanY);
    x1 = std::min(Width - 1, CellOf(static_cast<long long>(box.x) + box.Width - 1));
    y1 = std::min(Height - 1, CellOf(static_cast<long long>(box.y) + box.Height - 1));
    const long long cells =
        x1 < x0 || y1 < y0 ? 0 : (long long)(x1 - x0 + 1) * (long long)(y1 - y0 + 1);
    // When the area has more cells than there are objects, the whole list is cheaper and is
    // already in order.
    everything = cells > static_cast<long long>(Objects.size());
  }
  if (everything) {
    out.assign(Objects.begin(), Objects.end());
    return;
  }
  for (int cy = y0; cy <= y1; ++cy)
    for (int cx = x0; cx <= x1; ++cx)
      for (GameObject* o = m_IndexCells[size_t(cx) + size_t(Width) * size_t(cy)]; o;
           o = o->IndexEntry.Next)
        out.push_back(o);
  out.insert(out.end(), m_IndexLoose.begin(), m_IndexLoose.end());
  std::sort(out.begin(), out.end(), [](const GameObject* a, const GameObject* b) {
    return a->IndexEntry.Order < b->IndexEntry.Order;
  });
}
