// Easing curves and the iterator chain.
#include "foundation/MathIterator.h"

#include <cmath>

#include "foundation/Vector3.h"

namespace math::Iterator {

namespace {
// The curves take sine and cosine in double precision of the float argument.
float Sin(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }
float Cos(float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }
}  // namespace

CurveIterator::CurveIterator(float start, float end, float duration, bool loop)
    : Start(start), End(end) {
  Loop = loop;
  Duration = duration;
}

// Elapsed may run past Duration; Value handles the overshoot, so no clamping is needed here.
float CurveIterator::Advance(float dt) {
  Elapsed += dt;
  return Value();
}

float CurveIterator::Reset() {
  Elapsed = 0.0f;
  return Value();
}

bool CurveIterator::IsFinished() { return Elapsed >= Duration; }

SlowingIterator::SlowingIterator(float start, float end, float duration, bool loop)
    : CurveIterator(start, end, duration, loop) {}

// Quarter sine wave, fast at first and flat at the end: from 0 to 10 over 2 seconds, 1 second
// gives 10 * sin(45 degrees), about 7.07. Loop has no effect on this curve.
float SlowingIterator::Value() {
  // Testing the end first makes a zero Duration return End, even right after Reset, and keeps the
  // division below from seeing zero.
  if (Elapsed >= Duration) return End;
  if (Elapsed <= 0.0f) return Start;
  return Start + (End - Start) * Sin(Elapsed / Duration * kPi * 0.5f);
}

AcceleratingIterator::AcceleratingIterator(float start, float end, float duration, bool loop)
    : CurveIterator(start, end, duration, loop) {}

float AcceleratingIterator::Value() {
  if (Elapsed >= Duration) return End;
  if (Elapsed <= 0.0f) return Start;
  // The mirror of the slowing curve, flat at the start: from 0 to 10, half the time gives 10 * (1
  // - cos(45 degrees)), about 2.93.
  return Start + (End - Start) * (1.0f - Cos(Elapsed / Duration * kPi * 0.5f));
}

AcceleratingSlowingIterator::AcceleratingSlowingIterator(float start, float end,
                                                         float duration, bool loop)
    : CurveIterator(start, end, duration, loop) {}

// Unlike the other curves, this call can change Elapsed: when looping with Duration 2, an Elapsed
// of 5 becomes 1. Exactly 2 becomes 0, so a lap's end yields Start, not End, and IsFinished is
// false afterwards.
float AcceleratingSlowingIterator::Value() {
  // The remainder instead of repeated subtraction: the same time, but no endless loop
  // once the elapsed time is so large that subtracting Duration no longer changes it.
  if (Loop && Duration > 0.0f && Elapsed >= Duration) Elapsed = std::fmod(Elapsed, Duration);
  if (Elapsed >= Duration) return End;
  if (Elapsed <= 0.0f) return Start;
  // Half a cosine wave, flat at both ends: from 0 to 10, a quarter of the time gives about 1.46
  // and half of it gives 5.
  return Start + (End - Start) * (0.5f - 0.5f * Cos(Elapsed / Duration * kPi));
}

// Holds one value for a stretch of time, so a chain can pause between curves; only IsFinished
// depends on the duration.
NullIterator::NullIterator(float value, float duration, bool loop) : Constant(value) {
  Loop = loop;
  Duration = duration;
}

float NullIterator::Value() { return Constant; }

float NullIterator::Advance(float dt) {
  Elapsed += dt;
  return Value();
}

float NullIterator::Reset() {
  Elapsed = 0.0f;
  return Value();
}

bool NullIterator::IsFinished() { return Elapsed >= Duration; }

Chain::tIteratorEntryImpl::tIteratorEntryImpl(float first, float second,
                                              IMathIterator<float>* iterator)
    : First(first), Second(second), Iterator(iterator) {}

// The entry owns its iterator, so the same iterator must not be added twice.
Chain::tIteratorEntryImpl::~tIteratorEntryImpl() { delete Iterator; }

// Copies share the entries, and with them the iterators and their Elapsed; each chain holds its
// own reference.
Chain::Chain(const Chain& other) : Loop(other.Loop), entries_(other.entries_) {
  for (auto* entry : entries_) entry->AddRef();
}

Chain& Chain::operator=(const Chain& other) {
  if (this == &other) return *this;
  // References are taken before Clear, because both chains may hold the same entries and releasing
  // first could drop the last reference.
  for (auto* entry : other.entries_) entry->AddRef();
  Clear();
  entries_ = other.entries_;
  Loop = other.Loop;
  return *this;
}

Chain::~Chain() { Clear(); }

void Chain::Clear() {
  for (auto* entry : entries_) entry->Release();
  entries_.clear();
}

// The chain takes over the iterator; a null one is ignored.
void Chain::Add(float first, float second, IMathIterator<float>* iterator) {
  if (!iterator) return;
  auto* entry = new tIteratorEntryImpl(first, second, iterator);
  entry->AddRef();
  entries_.push_back(entry);
}

float Chain::Value(const tPosition& position) const {
  if (entries_.empty()) return 0.0f;
  if (position.Index < entries_.size()) {
    IMathIterator<float>* it = entries_[position.Index]->Iterator;
    // The iterator is shared and may stand anywhere, so it is rewound to make the result depend on
    // the position alone.
    it->Reset();
    return it->Advance(position.Time);
  }
  IMathIterator<float>* last = entries_.back()->Iterator;
  // Past the last entry, a full Duration on top of a non-negative Elapsed reaches the end, so a
  // curve that does not loop gives End.
  return last->Advance(last->Duration);
}

bool Chain::Advance(float dt, tPosition& position) const {
  // Time taken by the current lap; a looping chain whose lap takes no time would
  // otherwise spin for ever.
  float lap = 0.0f;
  while (dt > 0.0f) {
    // Returns false only when time is left over with no entry to spend it on. A step that ends
    // exactly on the last entry still returns true, and the next positive one returns false.
    if (position.Index >= entries_.size()) return false;
    uint32_t played = position.Index;
    IMathIterator<float>* it = entries_[played]->Iterator;
    float d = it->Duration;
    float t = position.Time;
    if (t + dt >= d) {
      // Only the rest of the entry is used up: with durations 1 and 2, a position of 0.5 in the
      // first and a dt of 1, half goes here and the position becomes 0.5 in the second.
      dt -= d - t;
      lap += d - t;
      position.Time = 0.0f;
      position.Index += 1;
      if (Loop && position.Index >= entries_.size()) {
        position.Index = 0;
        if (!(lap > 0.0f)) dt = 0.0f;
        lap = 0.0f;
      }
    } else {
      position.Time = t + dt;
      dt = 0.0f;
    }
    // This is still the entry played in this pass: a finished one is left at its start, an
    // unfinished one at position.Time.
    it->Reset();
    it->Advance(position.Time);
  }
  return true;
}

}  // namespace math::Iterator
