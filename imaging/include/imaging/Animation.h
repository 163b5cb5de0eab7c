// Animation: a list of legacy Image frames with display times, written as IGF type 8.
#pragma once

#include <cstdint>
#include <vector>

class Image;

class Animation {
 public:
  struct Frame {
    Image* m_pImage;  // owned by the animation
    float m_Delay;    // seconds
  };

  uint32_t m_Reserved = 0;  // zero after construction and clearing; never interpreted
  std::vector<Frame> m_Frames;
  uint32_t m_Flags = 3;     // written as the animation flags of the file

  Animation() = default;
  ~Animation();
  Animation(const Animation&) = delete;
  Animation& operator=(const Animation&) = delete;

  // Appends a frame; the animation takes ownership of the image.
  void AddFrame(Image* image, float delay);
  // Deletes every frame's image, first to last, and zeroes both counters.
  void Clear();
  // Writes the IGF type-8 file. On a failed frame the file is left partly written, with
  // log lines that say so, and the result is false.
  bool Save(const char* fileName) const;
};
