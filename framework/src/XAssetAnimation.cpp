// Trevane::Asset::XAssetAnimation: the keys of an animation asset.
#include "framework/XAssetAnimation.h"

#include <cstring>

namespace Trevane::Asset {

void* XAssetAnimation::Get(const char* key) {
  if (!key) return nullptr;
  if (_stricmp(key, "Animation") == 0) return &Frames;
  // The id travels as the pointer-sized value itself, not as the address of a field.
  if (_stricmp(key, "AnimationID") == 0)
    return reinterpret_cast<void*>(static_cast<intptr_t>(AnimationID));
  return nullptr;
}

}  // namespace Trevane::Asset
