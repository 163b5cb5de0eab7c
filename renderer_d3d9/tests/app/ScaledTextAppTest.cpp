// Text as a player reads it in the real game when the window is not 800 x 600: Kestrun.exe
// under Wine, the editor opened with E, its dialog's text in F3 screenshots of the picture
// scaled to other window sizes, compared stroke by stroke with the 800 x 600 one.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../../../game/tests/app/KestrunProcess.h"

using namespace KestrunTest;

namespace {

// Where the 800 x 600 picture stands in the window: the largest rectangle of its shape,
// centred between black bars.
struct tPicture {
  int X, Y, Width, Height;
};

int Brightest(uint32_t rgb) {
  return std::max({int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)});
}

// The dialog (x 600 to 800 of the picture) draws its text in black on its grey face
// (0xD4D0C8) and in white boxes; its frames and shadows are 0x404040 and lighter. A pixel
// of a stroke at 800 x 600 is nearly black; in the scaled picture a stroke may be spread
// over neighbouring pixels, but each must still leave ink (a fifth darker than the face)
// where the scale puts it. The GUI places every component and letter on whole pixels of
// its own, so a stroke may land one pixel off its exact place: one pixel round it counts.
constexpr int kStroke = 0x30;
constexpr int kInk = 0xA0;

struct tStrokes {
  int Inked = 0;                   // stroke pixels of the 800 x 600 dialog
  std::vector<std::string> Lost;  // those without ink near their place in the scaled one
};

tStrokes CompareStrokes(const Screenshot& full, const Screenshot& scaled, const tPicture& p) {
  tStrokes out;
  const double sx = p.Width / 800.0, sy = p.Height / 600.0;
  for (int y = 0; y < 600; ++y)
    for (int x = 600; x < 800; ++x) {
      if (Brightest(full.Pixel(x, y)) >= kStroke) continue;
      ++out.Inked;
      const int left = std::max(0, p.X + int(std::floor(x * sx)) - 1);
      const int right = std::min(scaled.Width - 1, p.X + int(std::ceil((x + 1) * sx)) - 1 + 1);
      const int top = std::max(0, p.Y + int(std::floor(y * sy)) - 1);
      const int bottom = std::min(scaled.Height - 1, p.Y + int(std::ceil((y + 1) * sy)) - 1 + 1);
      int darkest = 0xFF;
      for (int v = top; v <= bottom; ++v)
        for (int u = left; u <= right; ++u)
          darkest = std::min(darkest, Brightest(scaled.Pixel(u, v)));
      if (darkest > kInk)
        out.Lost.push_back(std::to_string(x) + "," + std::to_string(y) + " (darkest near " +
                           std::to_string(left) + "," + std::to_string(top) + ": " +
                           std::to_string(darkest) + ")");
    }
  return out;
}

// The share of the scaled dialog's area in its face colour: a picture gone dark would
// pass the comparison above, with ink everywhere.
double FaceShare(const Screenshot& scaled, const tPicture& p) {
  const int left = p.X + p.Width * 600 / 800, right = p.X + p.Width;
  int face = 0, all = 0;
  for (int y = p.Y; y < p.Y + p.Height; ++y)
    for (int x = left; x < right; ++x, ++all) face += scaled.Pixel(x, y) == 0xD4D0C8u;
  return all ? double(face) / all : 0.0;
}

}  // namespace

// The 800 x 600 picture in a tall window (700 x 900: scaled by 0.875 between bars above and
// below), in a wide one (1200 x 500: a 667 x 500 picture between bars left and right) and
// in a larger one (1000 x 750): every stroke of the dialog's captions keeps its ink, so
// that "Title" does not turn into "Titie" nor "Copy cell" into "Copy cei".
TEST(ScaledTextApp, DialogTextKeepsEveryStrokeAtAnyWindowSize) {
  SKIP_WITHOUT_GAME();
  KestrunProcess::DeleteConfig();
  LogOnFailure log;
  KestrunProcess game("ScaledText");
  ASSERT_TRUE(game.Ok());
  ASSERT_TRUE(game.Start(log));
  ASSERT_TRUE(game.PressFor(log, "e", "CGSEdit::Init editor")) << game.Failure();
  // The editor's view is yellow left of the dialog.
  const Screenshot full = game.ShotUntil(
      [](const Screenshot& s) { return s.Width == 800 && s.Pixel(300, 580) == 0xFFFF00; });
  ASSERT_EQ(full.Width, 800);
  ASSERT_EQ(full.Height, 600);

  const struct {
    int Width, Height;
    tPicture Picture;
  } windows[] = {{700, 900, {0, 187, 700, 525}},
                 {1200, 500, {266, 0, 667, 500}},
                 {1000, 750, {0, 0, 1000, 750}}};
  for (const auto& w : windows) {
    const std::string size = std::to_string(w.Width) + " x " + std::to_string(w.Height);
    ASSERT_TRUE(ResizeClient(game.Window(), w.Width, w.Height)) << size << LogTail(log);
    const tPicture& p = w.Picture;
    const Screenshot shot = game.ShotUntil([&](const Screenshot& s) {
      return s.Width == w.Width && s.Height == w.Height &&
             s.Pixel(p.X + p.Width * 300 / 800, p.Y + p.Height * 580 / 600) == 0xFFFF00;
    });
    ASSERT_EQ(shot.Width, w.Width) << size;
    ASSERT_EQ(shot.Height, w.Height) << size;
    EXPECT_GT(FaceShare(shot, p), 0.5) << size;
    const tStrokes strokes = CompareStrokes(full, shot, p);
    EXPECT_GT(strokes.Inked, 1000) << "the dialog's text at 800 x 600";
    std::string lost;
    for (size_t i = 0; i < strokes.Lost.size() && i < 12; ++i) lost += "\n  " + strokes.Lost[i];
    EXPECT_TRUE(strokes.Lost.empty())
        << size << ": " << strokes.Lost.size() << " of " << strokes.Inked
        << " stroke pixels lost, e.g. (at 800 x 600):" << lost;
  }
  ASSERT_TRUE(game.PressFor(log, "Escape", "CGSMenu::Init")) << game.Failure();
  EXPECT_TRUE(game.PressUntilExit("Escape"));
}
