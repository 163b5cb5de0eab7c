// Easing iterators that move a value over time, and the chain that plays them in a row.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/RefCountObject.h"

// A value moving from a start to an end over Duration seconds. Iterators hold no resources;
// a chain entry deletes its iterator through this interface.
template <class T>
class IMathIterator {
 public:
  bool Loop = false;
  float Duration = 0.0f;

  virtual ~IMathIterator() = default;
  // The value at the current elapsed time.
  virtual T Value() = 0;
  // Adds dt to the elapsed time and returns Value.
  virtual T Advance(float dt) = 0;
  // Back to elapsed time 0; returns Value.
  virtual T Reset() = 0;
  // True once the elapsed time reaches Duration.
  virtual bool IsFinished() = 0;
};

namespace math::Iterator {

using ::IMathIterator;

// The common state of the start-to-end curves; Value is left to the curve.
class CurveIterator : public IMathIterator<float> {
 public:
  float Start = 0.0f;
  float End = 0.0f;
  float Elapsed = 0.0f;

  CurveIterator(float start, float end, float duration, bool loop);
  float Advance(float dt) override;
  float Reset() override;
  bool IsFinished() override;
};

// Fast at first, slowing towards End: a quarter sine.
class SlowingIterator : public CurveIterator {
 public:
  SlowingIterator(float start, float end, float duration, bool loop = false);
  float Value() override;
};

// Slow at first, speeding up towards End: one minus a quarter cosine.
class AcceleratingIterator : public CurveIterator {
 public:
  AcceleratingIterator(float start, float end, float duration, bool loop = false);
  float Value() override;
};

// Slow, fast, slow: a half cosine. With Loop the motion repeats every Duration.
class AcceleratingSlowingIterator : public CurveIterator {
 public:
  AcceleratingSlowingIterator(float start, float end, float duration, bool loop = false);
  float Value() override;
};

// Holds one value for Duration seconds.
class NullIterator : public IMathIterator<float> {
 public:
  float Constant = 0.0f;
  float Elapsed = 0.0f;

  NullIterator(float value, float duration, bool loop = false);
  float Value() override;
  float Advance(float dt) override;
  float Reset() override;
  bool IsFinished() override;
};

// Iterators played one after another. The caller keeps the position; copies of a chain
// share its iterators (the entries are reference-counted), so banners copy by value.
class Chain {
 public:
  // The entry being played and the time inside it.
  struct tPosition {
    uint32_t Index = 0;
    float Time = 0.0f;
  };

  // Owns one iterator; the last reference deletes it.
  class tIteratorEntryImpl : public Zor::CRefCountObject {
   public:
    float First = 0.0f;   // stored for callers, unused by the chain
    float Second = 0.0f;  // stored for callers, unused by the chain
    IMathIterator<float>* Iterator = nullptr;

    tIteratorEntryImpl(float first, float second, IMathIterator<float>* iterator);
    ~tIteratorEntryImpl() override;
    tIteratorEntryImpl(const tIteratorEntryImpl&) = delete;
    tIteratorEntryImpl& operator=(const tIteratorEntryImpl&) = delete;
  };

  bool Loop = false;

  Chain() = default;
  Chain(const Chain& other);
  Chain& operator=(const Chain& other);
  ~Chain();

  // Appends an entry that takes ownership of the iterator (null is ignored).
  void Add(float first, float second, IMathIterator<float>* iterator);
  uint32_t Count() const { return static_cast<uint32_t>(entries_.size()); }
  // The value at the position; past the last entry the last iterator's end value; 0 when
  // the chain is empty.
  float Value(const tPosition& position) const;
  // Moves the position on by dt; false once the position has run past the last entry.
  bool Advance(float dt, tPosition& position) const;

 private:
  void Clear();
  std::vector<tIteratorEntryImpl*> entries_;  // one reference each
};

}  // namespace math::Iterator
