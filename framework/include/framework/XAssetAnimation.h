// Trevane::Asset::XAssetAnimation: an animation's frames; tAnimationPos and the animation list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interfaces/XAsset.h"

namespace Trevane::Asset {

struct tAnimationFrame {
  std::string Section;  // name of an "ImageSection" asset
  // In the unit of the time given to the animation (milliseconds for the tilesets);
  // 0 or -1 holds the frame for ever.
  float Length = 0.0f;
};

using tAnimationFrameList = std::vector<tAnimationFrame>;

class XAssetAnimation : public XAsset {
 public:
  // "Animation": the frame list; "AnimationID": the id itself as a pointer-sized value
  // (read it back with reinterpret_cast<intptr_t>). Keys ignore letter case.
  void* Get(const char* key) override;
  bool Unload() override { return false; }

  tAnimationFrameList Frames;
  int AnimationID = 0;  // position in the framework's animation list
};

}  // namespace Trevane::Asset

// A cursor into an animation of the framework's animation list.
struct tAnimationPos {
  int Animation = 0;   // an AnimationID
  int Frame = 0;       // index of the current frame
  float Time = 0.0f;   // time spent in the current frame, in the unit of the frame lengths
};

// The framework's animation list: one frame list per animation asset, in build order; an
// animation's AnimationID is its position here. The entries are copies, so the list
// outlives the asset objects.
using tAnimationList = std::vector<Trevane::Asset::tAnimationFrameList>;
