// Easing iterators, the chain, camera matrices, plane intersection, angles and boxes.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "foundation/BoundingBox.h"
#include "foundation/MathIterator.h"
#include "foundation/Matrix4.h"
#include "foundation/RectClip.h"
#include "foundation/Vector3.h"

using math::Iterator::AcceleratingIterator;
using math::Iterator::AcceleratingSlowingIterator;
using math::Iterator::Chain;
using math::Iterator::NullIterator;
using math::Iterator::SlowingIterator;

namespace {

// Pins down the numeric results of the math helpers. Expected values are worked out from closed
// formulas and compared with a tolerance where rounding can enter, or exactly where an end point
// or stored value must come back unchanged. A single iterator keeps its own Elapsed time, while a
// chain leaves its progress in a tPosition that the caller owns and passes to Advance and then to
// Value. Bits exposes a float's representation for checks where a neighbouring value would not do.
uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// Counts deletions, to show who owns a chain's iterators.
struct CountingIterator : NullIterator {
  // Static because the count has to outlive the iterators it counts; the ownership test sets it to
  // 0 first.
  static int deleted;
  CountingIterator() : NullIterator(1.0f, 1.0f) {}
  // The base destructor is virtual, so deleting through a base pointer still reaches this count.
  ~CountingIterator() override { ++deleted; }
};
int CountingIterator::deleted = 0;

// Taking the array by reference keeps its length in the type, so a table of another length does
// not compile. A tolerance of 0 asks for equal values.
void ExpectMatrix(const matrix4& m, const float (&expected)[16], float tolerance) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], expected[i], tolerance) << "index " << i;
}

}  // namespace

TEST(MathLayout, SharedRecordsHaveTheirFixedShape) {
  // This is one step below the float nearest to pi, 0x40490FDB, so replacing the constant with a
  // correctly rounded one fails here.
  EXPECT_EQ(Bits(math::kPi), 0x40490FDAu);
  EXPECT_EQ(sizeof(Vector3), 12u);
  EXPECT_EQ(sizeof(matrix4), 64u);
  EXPECT_EQ(sizeof(Plane), 16u);
  EXPECT_TRUE(std::is_standard_layout<matrix4>::value);
  EXPECT_TRUE(std::is_trivially_copyable<matrix4>::value);
  matrix4 m;
  // at(row, column) maps to m[row * 4 + column], so (3, 0) is element 12 and (1, 2) is element 6.
  m.at(3, 0) = 5.0f;  // translation x of row vectors
  m.at(1, 2) = 7.0f;
  EXPECT_EQ(m.m[12], 5.0f);
  EXPECT_EQ(m.m[6], 7.0f);
}

TEST(MathIterator, SlowingIteratorValues) {
  SlowingIterator it(800.0f, 100.0f, 0.5f);
  EXPECT_EQ(it.Reset(), 800.0f);
  EXPECT_NEAR(it.Advance(0.25f), 305.0253f, 1e-3f);  // 800 - 700 * sin(pi / 4)
  EXPECT_FALSE(it.IsFinished());
  // The two quarters add up to the duration of 0.5, and from there on the end value must be exact,
  // with no rounding left over from the sine.
  EXPECT_EQ(it.Advance(0.25f), 100.0f);
  EXPECT_TRUE(it.IsFinished());
  EXPECT_EQ(it.Advance(3.0f), 100.0f);
  EXPECT_EQ(it.Reset(), 800.0f);
  // Negative time does not carry the value back beyond the start.
  EXPECT_EQ(it.Advance(-1.0f), 800.0f);
  // A third of the duration is sin(pi / 6) = 0.5, half of the way.
  EXPECT_NEAR(SlowingIterator(0.0f, 100.0f, 1.0f).Advance(1.0f / 3.0f), 50.0f, 1e-3f);
}

TEST(MathIterator, AcceleratingIteratorValues) {
  AcceleratingIterator it(0.0f, 100.0f, 1.0f);
  EXPECT_EQ(it.Reset(), 0.0f);
  EXPECT_NEAR(it.Advance(0.5f), 29.289322f, 1e-3f);   // 100 * (1 - cos(pi / 4))
  // Elapsed is now 1/2 + 1/6 = 2/3 of the duration, and 2/3 of pi / 2 is pi / 3.
  EXPECT_NEAR(it.Advance(1.0f / 6.0f), 50.0f, 1e-3f);  // 1 - cos(pi / 3) = 0.5
  EXPECT_EQ(it.Advance(1.0f), 100.0f);
  AcceleratingIterator out(300.0f, -200.0f, 0.5f);  // a banner sliding out
  EXPECT_NEAR(out.Advance(0.25f), 300.0f - 500.0f * 0.29289322f, 1e-3f);
}

TEST(MathIterator, AcceleratingSlowingIteratorValuesAndLoop) {
  AcceleratingSlowingIterator it(0.0f, 100.0f, 1.0f);
  EXPECT_NEAR(it.Advance(0.25f), 14.644661f, 1e-3f);  // 100 * (0.5 - 0.5 cos(pi / 4))
  EXPECT_NEAR(it.Advance(0.25f), 50.0f, 1e-3f);
  EXPECT_NEAR(it.Advance(0.25f), 85.355339f, 1e-3f);
  EXPECT_EQ(it.Advance(1.75f), 100.0f);  // no Loop: stays at the end
  // Elapsed goes on counting, 0.75 + 1.75, although the value has stopped.
  EXPECT_EQ(it.Elapsed, 2.5f);

  AcceleratingSlowingIterator loop(0.0f, 100.0f, 1.0f, true);
  // Two whole laps are dropped from 2.25, which leaves 0.25.
  float value = loop.Advance(2.25f);
  EXPECT_EQ(loop.Elapsed, 0.25f);
  AcceleratingSlowingIterator reference(0.0f, 100.0f, 1.0f);
  EXPECT_EQ(value, reference.Advance(0.25f));
  EXPECT_EQ(loop.Advance(0.75f), 0.0f);  // exactly one lap: back at the start
  EXPECT_EQ(loop.Elapsed, 0.0f);

  AcceleratingSlowingIterator huge(0.0f, 100.0f, 1.0f, true);
  huge.Advance(1e9f);  // must finish although 1e9 - 1 == 1e9 in float
  EXPECT_LT(huge.Elapsed, 1.0f);
}

TEST(MathIterator, NullIteratorHoldsItsValue) {
  // The second argument is the duration: after 1 second the hold is not over, after 1 + 5 it is.
  // The value is the same either way.
  NullIterator it(42.0f, 2.0f);
  EXPECT_EQ(it.Reset(), 42.0f);
  EXPECT_EQ(it.Advance(1.0f), 42.0f);
  EXPECT_FALSE(it.IsFinished());
  EXPECT_EQ(it.Advance(5.0f), 42.0f);
  EXPECT_TRUE(it.IsFinished());
}

// The caption banner's chain: slide in, hold, slide out.
class ChainTest : public ::testing::Test {
 protected:
  // The entries last 0.5, 1 and 0.5 seconds, and each starts at the value where the one before
  // ends, so the output has no jump. The chain takes over the iterators given to Add, which is why
  // they come from new and the fixture keeps no pointers.
  ChainTest() {
    chain.Add(0, 0, new SlowingIterator(800.0f, 300.0f, 0.5f));
    chain.Add(0, 0, new NullIterator(300.0f, 1.0f));
    chain.Add(0, 0, new AcceleratingIterator(300.0f, -100.0f, 0.5f));
  }
  Chain chain;
  Chain::tPosition position;
};

TEST_F(ChainTest, AdvanceWalksTheEntries) {
  EXPECT_EQ(chain.Value(position), 800.0f);
  // The first entry uses up 0.5 of the 0.75, and the remaining 0.25 is carried into the second.
  EXPECT_TRUE(chain.Advance(0.75f, position));
  EXPECT_EQ(position.Index, 1u);
  EXPECT_FLOAT_EQ(position.Time, 0.25f);
  EXPECT_EQ(chain.Value(position), 300.0f);

  // 0.25 + 1.25 = 1.5 covers the hold's 1 second and the last entry's 0.5 with nothing left. This
  // step still returns true; only the next one finds no entry to advance.
  EXPECT_TRUE(chain.Advance(1.25f, position));
  EXPECT_EQ(position.Index, 3u);  // exactly past the last entry
  EXPECT_EQ(position.Time, 0.0f);
  EXPECT_FALSE(chain.Advance(0.1f, position));
  // With Index one past the last entry, Value gives the last entry's end value, and asking twice
  // changes nothing.
  EXPECT_EQ(chain.Value(position), -100.0f);
  EXPECT_EQ(chain.Value(position), -100.0f);
  EXPECT_TRUE(chain.Advance(0.0f, position));  // no time, nothing to report
}

TEST_F(ChainTest, ValueInsideAnEntry) {
  // Value works from the position alone, so a place can be set by hand without advancing to it.
  // 0.25 is half of the 0.5 second entry, hence sin(pi / 4).
  position.Index = 0;
  position.Time = 0.25f;
  EXPECT_NEAR(chain.Value(position), 800.0f - 500.0f * 0.70710678f, 1e-3f);
  position.Index = 2;
  position.Time = 0.25f;
  EXPECT_NEAR(chain.Value(position), 300.0f - 400.0f * 0.29289322f, 1e-3f);
}

TEST_F(ChainTest, LoopWrapsToTheFirstEntry) {
  chain.Loop = true;
  EXPECT_TRUE(chain.Advance(0.75f, position));
  // The total is 2 seconds, exactly one lap. Without Loop the same steps stop at Index 3; here
  // they wrap to 0.
  EXPECT_TRUE(chain.Advance(1.25f, position));
  EXPECT_EQ(position.Index, 0u);
  EXPECT_EQ(position.Time, 0.0f);
  EXPECT_TRUE(chain.Advance(2.0f + 0.6f, position));  // one lap and a bit
  EXPECT_EQ(position.Index, 1u);
  // Of the 0.6 left after the lap, the first entry takes 0.5. The tolerance allows for the
  // rounding in these float subtractions.
  EXPECT_NEAR(position.Time, 0.1f, 1e-5f);
}

TEST(Chain, EmptyAndTimelessChains) {
  Chain empty;
  Chain::tPosition position;
  EXPECT_EQ(empty.Value(position), 0.0f);
  EXPECT_FALSE(empty.Advance(0.5f, position));
  empty.Loop = true;
  EXPECT_FALSE(empty.Advance(0.5f, position));

  // A looping chain whose entries take no time must not spin for ever.
  Chain timeless;
  timeless.Loop = true;
  timeless.Add(0, 0, new NullIterator(1.0f, 0.0f));
  timeless.Add(0, 0, new NullIterator(2.0f, 0.0f));
  EXPECT_TRUE(timeless.Advance(1.0f, position));
  // Which entry the walk stops on is left open; it only has to be a valid index.
  EXPECT_LT(position.Index, 2u);
}

TEST(Chain, CopiesShareTheIteratorsAndTheLastOneDeletesThem) {
  CountingIterator::deleted = 0;
  {
    Chain a;
    a.Add(0, 0, new CountingIterator);
    Chain b(a);
    Chain c;
    c = b;
    // Self-assignment must not drop a holder: one release too many would delete the shared
    // iterator early and show up in the counts below.
    c = c;
    {
      Chain d;
      d.Add(0, 0, new CountingIterator);
      d = a;  // drops d's own iterator
      EXPECT_EQ(CountingIterator::deleted, 1);
    }
    // The end of d releases only its share, because a, b and c still hold the iterator. The outer
    // block's end then brings the count to 2.
    EXPECT_EQ(CountingIterator::deleted, 1);
    Chain::tPosition position;
    EXPECT_EQ(c.Value(position), 1.0f);
  }
  EXPECT_EQ(CountingIterator::deleted, 2);
}

TEST(Matrix4, Identity) {
  matrix4 m;
  // A stray value first, so the check shows that identity() overwrites what was there.
  m.m[3] = 9.0f;
  const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  ExpectMatrix(m.identity(), expected, 0.0f);
}

TEST(Matrix4, Perspective) {
  matrix4 m;
  // perspective() fills m and also returns the matrix, so both are compared. The z terms are far /
  // (far - near) and -near * far / (far - near): z = 1 maps to depth 0, and z = 100 to 100 / 100 =
  // 1.
  matrix4 r = m.perspective(90.0f, 1.0f, 1.0f, 100.0f);
  const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 100.0f / 99.0f, 1,
                              0, 0, -100.0f / 99.0f, 0};
  ExpectMatrix(r, expected, 1e-5f);
  ExpectMatrix(m, expected, 1e-5f);

  // The play state's camera: aspect 4:3, near 0.01, far 100.
  matrix4 game;
  game.perspective(90.0f, 4.0f / 3.0f, 0.01f, 100.0f);
  const float gameExpected[16] = {0.75f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 100.0f / 99.99f, 1,
                                  0, 0, -1.0f / 99.99f, 0};
  ExpectMatrix(game, gameExpected, 1e-5f);

  // 60 degrees: y scale 1 / tan(30 degrees) = sqrt(3).
  matrix4 narrow;
  narrow.perspective(60.0f, 2.0f, 1.0f, 2.0f);
  EXPECT_NEAR(narrow.at(1, 1), 1.7320508f, 1e-5f);
  // The x scale is the y scale divided by the aspect: 1.7320508 / 2.
  EXPECT_NEAR(narrow.at(0, 0), 0.8660254f, 1e-5f);
  EXPECT_NEAR(narrow.at(2, 2), 2.0f, 1e-6f);
  EXPECT_NEAR(narrow.at(3, 2), -2.0f, 1e-6f);
}

TEST(Matrix4, LookAt) {
  matrix4 m;
  m.lookAt(Vector3(0, 0, -10), Vector3(0, 0, 0), Vector3(0, 1, 0));
  const float front[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1};
  ExpectMatrix(m, front, 1e-6f);

  // From +x towards the origin: the view's x axis is world +z, its z axis world -x.
  m.lookAt(Vector3(10, 0, 0), Vector3(0, 0, 0), Vector3(0, 1, 0));
  const float side[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 10, 1};
  ExpectMatrix(m, side, 1e-6f);

  // A row vector times the matrix: the eye goes to the origin, the target 10 ahead.
  auto transform = [&](const Vector3& p) {
    return Vector3(p.x * m.at(0, 0) + p.y * m.at(1, 0) + p.z * m.at(2, 0) + m.at(3, 0),
                   p.x * m.at(0, 1) + p.y * m.at(1, 1) + p.z * m.at(2, 1) + m.at(3, 1),
                   p.x * m.at(0, 2) + p.y * m.at(1, 2) + p.z * m.at(2, 2) + m.at(3, 2));
  };
  Vector3 eye = transform(Vector3(10, 0, 0));
  EXPECT_NEAR(eye.x, 0.0f, 1e-6f);
  EXPECT_NEAR(eye.z, 0.0f, 1e-6f);
  EXPECT_NEAR(transform(Vector3(0, 0, 0)).z, 10.0f, 1e-6f);

  // Eye on the target: the zero axes stay zero instead of turning into NaN.
  m.lookAt(Vector3(1, 2, 3), Vector3(1, 2, 3), Vector3(0, 1, 0));
  for (float v : m.m) EXPECT_TRUE(std::isfinite(v));
  EXPECT_EQ(m.at(3, 3), 1.0f);
}

TEST(Plane, IntersectLine) {
  // A plane holds the points where its normal times p, plus the last number, is 0, so (0, 0, 1,
  // -2) is z = 2. The line from (0, 0, 0) to (2, 2, 4) meets it halfway, at (1, 1, 2). from and to
  // only give the direction: the first case hits five steps along.
  const struct {
    Plane plane;
    Vector3 from, to;
    bool hits;
    Vector3 hit;
  } cases[] = {
      {Plane(0, 1, 0, 0), {0, 5, 0}, {0, 4, 0}, true, {0, 0, 0}},
      {Plane(0, 1, 0, 0), {0, 5, 0}, {1, 5, 0}, false, {}},
      {Plane(0, 0, 1, 0), {1, 2, 3}, {1, 2, 4}, true, {1, 2, 0}},  // behind the start
      {Plane(0, 0, 1, -2), {0, 0, 0}, {2, 2, 4}, true, {1, 1, 2}},
      {Plane(0, 0, 1, 0), {3, 4, 5}, {3, 4, 5}, false, {}},         // no direction
  };
  for (const auto& c : cases) {
    Vector3 hit(-7, -7, -7);
    EXPECT_EQ(c.plane.IntersectLine(c.from, c.to, hit), c.hits);
    Vector3 expected = c.hits ? c.hit : Vector3(-7, -7, -7);  // a miss leaves hit alone
    EXPECT_NEAR(hit.x, expected.x, 1e-5f);
    EXPECT_NEAR(hit.y, expected.y, 1e-5f);
    EXPECT_NEAR(hit.z, expected.z, 1e-5f);
  }
}

TEST(AngleDifference, Table) {
  // The result is the shorter way round, from 0 to 180, whichever angle comes first. 350 and 10
  // lie 340 apart, which gives 20; -725 and 5 lie 730 apart, which is two turns and 10.
  const struct {
    float a, b, difference;
  } cases[] = {
      {350, 10, 20}, {-90, 270, 0}, {10, 350, 20}, {0, 180, 180}, {190, 10, 180},
      {45, -45, 90}, {720, 0, 0},   {359, 1, 2},   {-725, 5, 10}, {0, 0, 0},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(AngleDifference(c.a, c.b), c.difference, 1e-3f) << c.a << " " << c.b;
  float far = AngleDifference(-1e30f, 0.0f);  // huge angles need no loop
  EXPECT_GE(far, 0.0f);
  EXPECT_LE(far, 180.0f);
  // -1e-6 + 360 rounds to 360 in float, so a wrap that adds a turn must still end near 0 and not
  // near 360.
  EXPECT_LE(AngleDifference(-1e-6f, 0.0f), 1e-3f);
}

TEST(BoundingBox, StartsInverted) {
  BoundingBox box;
  // 0x7F7FFFFF is FLT_MAX and 0xFF7FFFFF is -FLT_MAX, so Min starts above Max on each axis and no
  // point lies inside.
  EXPECT_EQ(Bits(box.Min.x), 0x7F7FFFFFu);
  EXPECT_EQ(Bits(box.Min.y), 0x7F7FFFFFu);
  EXPECT_EQ(Bits(box.Min.z), 0x7F7FFFFFu);
  EXPECT_EQ(Bits(box.Max.x), 0xFF7FFFFFu);
  EXPECT_EQ(Bits(box.Max.y), 0xFF7FFFFFu);
  EXPECT_EQ(Bits(box.Max.z), 0xFF7FFFFFu);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(box.GetCorner(i), Vector3(0, 0, 0));
  // Indexes outside 0 to 7 give the zero vector.
  EXPECT_EQ(box.GetCorner(8), Vector3(0, 0, 0));
  EXPECT_EQ(box.GetCorner(-1), Vector3(0, 0, 0));
  EXPECT_FALSE(box.IsOriented());
}

TEST(Vector3, Operations) {
  Vector3 a(1, 2, 3), b(4, 5, 6);
  EXPECT_EQ(a + b, Vector3(5, 7, 9));
  EXPECT_EQ(b - a, Vector3(3, 3, 3));
  EXPECT_EQ(a * 2.0f, Vector3(2, 4, 6));
  EXPECT_EQ(a.Dot(b), 32.0f);
  EXPECT_EQ(Vector3(1, 0, 0).Cross(Vector3(0, 1, 0)), Vector3(0, 0, 1));
  EXPECT_EQ(Vector3(0, 3, 4).Length(), 5.0f);
  Vector3 n = Vector3(0, 3, 4).Normalised();
  EXPECT_NEAR(n.y, 0.6f, 1e-6f);
  EXPECT_NEAR(n.z, 0.8f, 1e-6f);
  // The zero vector has no direction, and dividing by its length would give NaN, so it stays zero.
  EXPECT_EQ(Vector3().Normalised(), Vector3());
}

// The clip the GUI root and the image conversion share: bounds 100 x 50.
TEST(RectClip, CutsToTheBounds) {
  // The second row gives the expected result. For -5, -3, 20, 10 the left edge moves right by 5
  // and the width loses the same 5, giving 0 and 15; the top does the same with 3. In the last
  // case x + w would not fit in 32 bits, while the room left, 100 - 10 = 90, does.
  const struct {
    int32_t x, y, w, h;
    int32_t cx, cy, cw, ch;
  } cases[] = {
      {10, 5, 20, 10, 10, 5, 20, 10},           // inside: unchanged
      {-5, -3, 20, 10, 0, 0, 15, 7},            // left and top cut off
      {90, 45, 20, 10, 90, 45, 10, 5},          // right and bottom cut off
      {100, 50, 5, 5, 100, 50, 0, 0},           // at the far corner: nothing inside
      {120, 60, 5, 5, 100, 50, 0, 0},           // past it: starts at the edge
      {-30, 10, 20, 10, 0, 10, 0, 10},          // wholly left: no width, height kept
      {10, 5, -4, 10, 10, 5, 0, 10},            // a negative size becomes 0
      {10, 5, INT32_MAX, INT32_MAX, 10, 5, 90, 45},  // no sum overflows
  };
  for (const auto& c : cases) {
    // ClipRect changes its arguments in place, so it gets copies; the failure messages still show
    // the input.
    int32_t x = c.x, y = c.y, w = c.w, h = c.h;
    ClipRect(x, y, w, h, 100, 50);
    EXPECT_EQ(x, c.cx) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    EXPECT_EQ(y, c.cy) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    EXPECT_EQ(w, c.cw) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    EXPECT_EQ(h, c.ch) << c.x << "," << c.y << " " << c.w << "x" << c.h;
  }
}
