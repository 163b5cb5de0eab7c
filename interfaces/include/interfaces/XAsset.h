// Trevane::Asset::XAsset: the base of every built asset object, shared with the renderer plug-in.
#pragma once

namespace Trevane::Asset {

// Both modules build and delete asset objects through these operations, so their order is
// part of the contract with the plug-ins.
class XAsset {
 public:
  // Deletes only what the asset holds by value; renderer objects it points at stay with
  // the renderer.
  virtual ~XAsset() = default;
  // Lets go of the asset's content; the result is the type's own (nothing calls it).
  virtual bool Unload() = 0;
  // A pointer to the part of the object named by key (case-insensitive in every type);
  // null for a key the type does not know. The object keeps ownership.
  virtual void* Get(const char* key) = 0;
};

}  // namespace Trevane::Asset
