// The widget show under Wine with the real renderer and input plug-ins, used as a player
// uses it: each widget is drawn where the document puts it, the button clicks, the check box
// ticks, the radio buttons exclude each other, typed text reaches the edit box and goes to
// the Windows clipboard, text another program put there is pasted, the slider drags.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "../../../../game/tests/app/KestrunProcess.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Skip.h"

namespace {

using FrameworkTest::Screenshot;

const char* const kProgram = "WidgetShow.exe";
const char* const kDocument = "WidgetShow.xml";

// Where each widget of the document lies (client coordinates of the 800 x 600 window), a
// point inside it and the colour a player sees there.
struct tPlace {
  const char* what;
  int x, y;
  uint32_t rgb;
};
const tPlace kPlaces[] = {
    {"label", 200, 22, 0xD4D0C8},
    {"button face", 30, 62, 0xD4D0C8},
    {"check box, inside its box", 31, 98, 0xFFFFFF},
    {"radio button, inside its disc", 31, 127, 0xFFFFFF},
    {"edit box background", 250, 164, 0xFFFFFF},
    {"scroll bar, tip of its left arrow", 30, 206, 0x000000},
    {"scroll bar, face of its left arrow button", 23, 212, 0xD4D0C8},
    {"scroll bar thumb, its light inner edge", 41, 206, 0xE8E8E8},
    {"slider thumb, its dark lower edge", 290, 63, 0x404040},
    {"image, the grass tile", 336, 56, 0x427932},
};

// The clipboard's text as another program sees it; empty when it holds none.
std::string ClipboardText() {
  std::string text;
  if (!IsClipboardFormatAvailable(CF_TEXT) || !OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    if (const char* p = static_cast<const char*>(GlobalLock(data))) {
      const size_t size = GlobalSize(data);
      size_t n = 0;
      while (n < size && p[n]) ++n;
      text.assign(p, n);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

// Puts text on the clipboard as another program does: with a window of its own as owner.
bool PutOnClipboard(const std::string& text) {
  HWND owner = CreateWindowExA(0, "STATIC", "other program", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
  if (!owner || !OpenClipboard(owner)) return false;
  EmptyClipboard();
  bool ok = false;
  if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1)) {
    std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    ok = SetClipboardData(CF_TEXT, block) != nullptr;
    if (!ok) GlobalFree(block);
  }
  CloseClipboard();
  DestroyWindow(owner);
  return ok;
}

// The configuration the game writes on its first run (its plug-ins, an 800 x 600 window),
// so that the show opens as large as its document.
bool WriteConfig() {
  const uint32_t keys[9] = {203, 205, 200, 208, 2, 3, 29, 1, 19};
  const std::vector<uint8_t> bytes = KestrunTest::FirstRunConfig(keys);
  Win::Util::CreateSubDir(PathJoin(GetAppDataFolder(), "Zor Games"));
  Win::Util::CreateSubDir(PathJoin(GetAppDataFolder(), "Zor Games\\Plovenda V"));
  FILE* file = std::fopen(KestrunTest::ConfigPath().c_str(), "wb");
  if (!file) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  std::fclose(file);
  return ok;
}

class WidgetShow {
 public:
  // The document shown is kDocument, or the file given (copied under kDocument's name).
  explicit WidgetShow(const std::string& folder, const std::string& document = FrameworkTest::FullPath(kDocument))
      : m_Dist(FrameworkTest::FullPath(KESTRUN_DIST_FOLDER)), m_Document(document),
        m_App(folder, Files(), kProgram) {
    // The program numbers its screenshots on after the highest one there.
    for (int i = 1; i < 100; ++i) DeleteFileA(m_App.Path("shot" + std::to_string(i) + ".tga").c_str());
  }

  static std::string Missing() {
    const std::string dist = FrameworkTest::FullPath(KESTRUN_DIST_FOLDER);
    for (const char* file : {"Pentarch.dll", "Harrowgate.dll", "Kestrun.assetproject", "fonts\\GUI.tga"})
      if (!KestrunTest::Exists(dist + "\\" + file)) return std::string(file) + " is not built in " + dist;
    for (const char* file : {kProgram, kDocument})
      if (!KestrunTest::Exists(FrameworkTest::FullPath(file))) return std::string(file) + " is not built";
    if (FrameworkTest::FindXdotool().empty()) return "xdotool is not installed";
    return "";
  }

  bool Start(TestSupport::LogCapture& log) {
    m_Xdotool = FrameworkTest::FindXdotool();
    if (!m_App.Ok || !m_App.Start()) return false;
    m_Window = m_App.WaitForWindow(30000);
    return m_Window && WaitForLog(log, "WidgetShow: ready", 1, 30000);
  }
  bool WaitForLog(TestSupport::LogCapture& log, const std::string& text, int count = 1, DWORD timeoutMs = 15000) {
    for (DWORD waited = 0; waited <= timeoutMs; waited += 50) {
      if (KestrunTest::KestrunProcess::CountLines(log, text) >= count) return true;
      if (m_App.WaitForExit(0) != STILL_ACTIVE) break;
      FrameworkTest::Pump(50);
    }
    return KestrunTest::KestrunProcess::CountLines(log, text) >= count;
  }
  // xdotool commands on the program's X window; mouse positions in client coordinates.
  bool Xdo(const std::string& commands) {
    const unsigned long x = FrameworkTest::XWindowOf(m_Window);
    const std::string focus = x ? "windowfocus --sync " + std::to_string(x) + " " : "";
    return FrameworkTest::RunXdotool(m_Xdotool, focus + commands) == 0;
  }
  // Wine's X window of the program is its client area (the frame is drawn apart). Moves,
  // buttons and keys reach the widgets in their order however many fall in one pass, so
  // none waits for the one before; what they do is waited for.
  std::string MoveTo(int x, int y) {
    return "mousemove --window " + std::to_string(FrameworkTest::XWindowOf(m_Window)) + " " + std::to_string(x) +
           " " + std::to_string(y) + " ";
  }
  // Prints where the window lies on the screen, for the output of a failing case.
  void Debug() {
    RECT window;
    GetWindowRect(m_Window, &window);
    POINT client{0, 0};
    ClientToScreen(m_Window, &client);
    std::printf("window %ld,%ld client %ld,%ld x %lu\n", window.left, window.top, client.x, client.y,
                FrameworkTest::XWindowOf(m_Window));
  }
  bool Click(int x, int y) { return Xdo(MoveTo(x, y) + "click 1"); }
  bool Keys(const std::string& keys) { return Xdo("key --clearmodifiers --delay 80 " + keys); }
  bool Type(const std::string& text) { return Xdo("type --delay 80 '" + text + "'"); }

  // Shots until one satisfies accept (at most tries; the last one taken otherwise).
  Screenshot ShotUntil(const std::function<bool(const Screenshot&)>& accept, int tries = 20) {
    Screenshot shot;
    for (int i = 0; i < tries; ++i) {
      shot = Shot();
      if (shot.Width == 0 || accept(shot)) return shot;
    }
    return shot;
  }
  Screenshot Shot() {
    Screenshot shot;
    for (int attempt = 0; attempt < 5 && m_App.WaitForExit(0) == STILL_ACTIVE; ++attempt) {
      const std::string name = m_App.Path("shot" + std::to_string(m_Shots + 1) + ".tga");
      Keys("F3");
      for (DWORD waited = 0; waited < 6000; waited += 50) {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (GetFileAttributesExA(name.c_str(), GetFileExInfoStandard, &data) && data.nFileSizeLow > 18 &&
            shot.Parse(FrameworkTest::ReadBytes(name))) {
          ++m_Shots;
          return shot;
        }
        FrameworkTest::Pump(50);
      }
    }
    return shot;
  }
  bool Close() {
    PostMessageA(m_Window, WM_CLOSE, 0, 0);
    return m_App.WaitForExit(15000) != STILL_ACTIVE;
  }

 private:
  std::vector<std::pair<std::string, std::string>> Files() const {
    std::vector<std::pair<std::string, std::string>> files;
    KestrunTest::ListFiles(m_Dist, "", files);
    files.emplace_back(m_Document, kDocument);
    return files;
  }

  std::string m_Dist;
  std::string m_Document;
  FrameworkTest::AppProcess m_App;
  std::string m_Xdotool;
  HWND m_Window = nullptr;
  int m_Shots = 0;
};

TEST(WidgetShow, EachWidgetIsDrawnAndUsedAsAPlayerUsesIt) {
  const std::string missing = WidgetShow::Missing();
  if (!missing.empty()) SKIP_MISSING(missing);
  ASSERT_TRUE(WriteConfig());
  TestSupport::LogCapture log;
  WidgetShow show("widget_show");
  ASSERT_TRUE(show.Start(log));

  const Screenshot first = show.Shot();
  ASSERT_GT(first.Width, 0);
  for (const tPlace& p : kPlaces)
    EXPECT_EQ(first.Pixel(p.x, p.y), p.rgb) << p.what << " at " << p.x << "," << p.y;

  ASSERT_TRUE(show.Click(80, 54));
  EXPECT_TRUE(show.WaitForLog(log, "event clicked id 1 value 0"));
  // Resting on the button shows its tooltip above it: a pale box over the label, with dark
  // text across it. The rest is the program's to time: shots until the tooltip is there.
  ASSERT_TRUE(show.Xdo(show.MoveTo(82, 56)));
  int pale = 0, ink = 0;
  const Screenshot tip = show.ShotUntil([&](const Screenshot& shot) {
    pale = ink = 0;
    for (int x = 20; x < 200; ++x) {
      const uint32_t p = shot.Pixel(x, 26);
      pale += (p >> 16 & 0xFF) > 0xE8 && (p >> 8 & 0xFF) > 0xE8 && (p & 0xFF) > 0xE8;
      ink += (p >> 16 & 0xFF) < 0x80 && (p >> 8 & 0xFF) < 0x80 && (p & 0xFF) < 0x80;
    }
    return pale > 40 && ink > 2;
  });
  ASSERT_GT(tip.Width, 0);
  EXPECT_GT(pale, 40) << "the tooltip's box";
  EXPECT_GT(ink, 2) << "the tooltip's text";
  EXPECT_EQ(first.Pixel(100, 26), 0xD4D0C8u) << "no tooltip before";
  ASSERT_TRUE(show.Click(30, 95));
  EXPECT_TRUE(show.WaitForLog(log, "event clicked id 2 value 1"));
  ASSERT_TRUE(show.Click(40, 127));
  EXPECT_TRUE(show.WaitForLog(log, "event clicked id 3 value 1"));
  ASSERT_TRUE(show.Click(170, 127));
  EXPECT_TRUE(show.WaitForLog(log, "event clicked id 4 value 1"));

  // Typing at the end of the text, then the whole line to the clipboard.
  ASSERT_TRUE(show.Click(250, 164));
  ASSERT_TRUE(show.Keys("End"));
  ASSERT_TRUE(show.Type(" two"));
  EXPECT_TRUE(show.WaitForLog(log, "[Level one two]"));
  ASSERT_TRUE(show.Keys("shift+Home ctrl+c"));
  for (int i = 0; i < 600 && ClipboardText() != "Level one two"; ++i) FrameworkTest::Pump(50);
  EXPECT_EQ(ClipboardText(), "Level one two");

  // Text another program put there replaces the selection.
  ASSERT_TRUE(PutOnClipboard("Harbour 42"));
  ASSERT_TRUE(show.Keys("ctrl+v"));
  EXPECT_TRUE(show.WaitForLog(log, "[Harbour 42]"));

  // The slider's thumb dragged down most of its track.
  const int before = KestrunTest::KestrunProcess::CountLines(log, "event slider id 7");
  ASSERT_TRUE(show.Xdo(show.MoveTo(290, 52) + "mousedown 1 " + show.MoveTo(290, 120) +
                       show.MoveTo(290, 190) + "mouseup 1"));
  EXPECT_TRUE(show.WaitForLog(log, "event slider id 7", before + 1));
  EXPECT_FALSE(log.Contains("event slider id 7 value 0 "));

  // The scroll bar's right arrow steps by one.
  ASSERT_TRUE(show.Click(250, 206));
  EXPECT_TRUE(show.WaitForLog(log, "event scrolled id 6 value 1"));

  const Screenshot after = show.Shot();
  ASSERT_GT(after.Width, 0);
  EXPECT_EQ(first.Pixel(29, 97), 0xFFFFFFu);
  EXPECT_EQ(after.Pixel(29, 97), 0x000000u) << "the check box shows its tick";
  EXPECT_NE(after.Pixel(290, 63), first.Pixel(290, 63)) << "the slider's thumb left its place";
  EXPECT_NE(after.Pixel(41, 206), first.Pixel(41, 206)) << "the scroll bar's thumb moved";
  EXPECT_TRUE(show.Close());
  if (HasFailure())
    for (const std::string& line : log.Lines())
      if (line.find("WidgetShow") != std::string::npos) std::printf("log: %s\n", line.c_str());
}

// The list widgets, the combo box, the dialog, the progress bar and the pull-in panel of
// the show's right half, used as a player uses them.
TEST(WidgetShow, ListsComboAndPanelsAreDrawnAndUsedAsAPlayerUsesThem) {
  const std::string missing = WidgetShow::Missing();
  if (!missing.empty()) SKIP_MISSING(missing);
  // As large as its document, whatever ran before in this prefix.
  ASSERT_TRUE(WriteConfig());
  TestSupport::LogCapture log;
  WidgetShow show("widget_show_lists");
  ASSERT_TRUE(show.Start(log));
  auto similar = [](uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16}) {
      const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
      if (d < -24 || d > 24) return false;
    }
    return true;
  };

  show.Debug();
  const Screenshot first = show.Shot();
  ASSERT_EQ(first.Width, 800);
  ASSERT_EQ(first.Height, 600);
  // The dialog's caption bar starts in the active caption colour; the progress bar is filled
  // to 60 of 100 (105 of its 176 pixels); the pull-in shows only its strip at the bottom;
  // the image list shows its first picture.
  EXPECT_TRUE(similar(first.Pixel(424, 16), 0x0A246A)) << std::hex << first.Pixel(424, 16);
  EXPECT_EQ(first.Pixel(30, 340), 0x3A8A3Au);
  EXPECT_NE(first.Pixel(190, 340), 0x3A8A3Au);
  EXPECT_TRUE(similar(first.Pixel(424, 590), 0x0A246A)) << std::hex << first.Pixel(424, 590);
  EXPECT_NE(first.Pixel(520, 540), 0xD4D0C8u);
  EXPECT_NE(first.Pixel(30, 250), 0xD4D0C8u);
  EXPECT_NE(first.Pixel(30, 250), 0u);

  // The combo box's button opens the list below the field, over the dialog's edge and the
  // list box beneath; the row under the mouse is highlighted over the list box's place.
  ASSERT_TRUE(show.Click(608, 52));
  ASSERT_TRUE(show.Xdo(show.MoveTo(500, 150)));
  const Screenshot open =
      show.ShotUntil([](const Screenshot& shot) { return shot.Pixel(500, 150) == 0x0000FF; });
  ASSERT_GT(open.Width, 0);
  EXPECT_EQ(open.Pixel(500, 150), 0x0000FFu) << "the hovered row of the open list";
  ASSERT_TRUE(show.Click(500, 113));
  EXPECT_TRUE(show.WaitForLog(log, "event combo id 30 value 2"));

  // The wheel scrolls the list box by three rows; a click on its top row selects item 3.
  ASSERT_TRUE(show.Xdo(show.MoveTo(470, 150) + "click 5"));
  ASSERT_TRUE(show.Click(470, 98));
  EXPECT_TRUE(show.WaitForLog(log, "event selection id 20 value 3"));
  // A row of the list control.
  ASSERT_TRUE(show.Click(480, 270));
  EXPECT_TRUE(show.WaitForLog(log, "event selection id 22 value"));

  // The pull-in panel slides up while the mouse is over its strip: shots until it is up.
  ASSERT_TRUE(show.Xdo(show.MoveTo(520, 590)));
  const Screenshot pulled =
      show.ShotUntil([](const Screenshot& shot) { return shot.Pixel(520, 540) == 0xD4D0C8; });
  ASSERT_GT(pulled.Width, 0);
  EXPECT_EQ(pulled.Pixel(520, 540), 0xD4D0C8u) << "the panel's face where only the screen was";
  // Away from the strip the panel slides down again and the list is closed.
  ASSERT_TRUE(show.Xdo(show.MoveTo(300, 440)));
  const Screenshot after =
      show.ShotUntil([](const Screenshot& shot) { return shot.Pixel(520, 540) != 0xD4D0C8; });
  ASSERT_GT(after.Width, 0);
  EXPECT_NE(after.Pixel(500, 150), 0x0000FFu) << "the list closed again";
  EXPECT_EQ(after.Pixel(600, 94), 0x0A246Au) << "the selected row of the list box";
  EXPECT_TRUE(show.Close());
}


// The show's document with every number a widget reads itself set to one value: the scroll
// bars' Min, Max and VisibleArea (also beside a range of 0 .. 1), the slider's FullLength and
// SliderLength, the lists' cell sizes, the list control's heights and column width, the edit
// box's MaxCharacters, the pull-in's CaptionSize and the tooltip's AttachTo.
std::string NumericDocument(const std::string& v) {
  const std::string a = "\"" + v + "\"";
  return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
         "<Component Name=\"Widgets\" Class=\"GUI.Component\" X=\"0\" Y=\"0\" W=\"800\" H=\"600\" Edge=\"8\" "
         "Flags=\"0\">\n"
         "  <Component Class=\"Button\" ID=\"1\" X=\"20\" Y=\"40\" W=\"120\" H=\"28\" Caption=\"Press me\"/>\n"
         "  <Component Class=\"Edit\" ID=\"5\" X=\"20\" Y=\"152\" W=\"240\" H=\"24\" Caption=\"Level one\" "
         "MaxCharacters=" + a + "/>\n"
         "  <Component Class=\"Scrollbar\" ID=\"6\" X=\"20\" Y=\"196\" W=\"240\" H=\"20\" Style=\"2147483648\" "
         "Min=" + a + " Max=" + a + " VisibleArea=" + a + "/>\n"
         "  <Component Class=\"Scrollbar\" ID=\"11\" X=\"20\" Y=\"220\" W=\"240\" H=\"20\" Style=\"2147483648\" "
         "Min=\"0\" Max=\"1\" VisibleArea=" + a + "/>\n"
         "  <Component Class=\"Scrollbar\" ID=\"12\" X=\"380\" Y=\"40\" W=\"20\" H=\"176\" Min=\"0\" Max=" + a +
         " VisibleArea=" + a + "/>\n"
         "  <Component Class=\"Slider\" ID=\"7\" X=\"280\" Y=\"40\" W=\"20\" H=\"176\" FullLength=" + a +
         " SliderLength=" + a + " Edge=\"0\"/>\n"
         "  <Component Class=\"Slider\" ID=\"13\" X=\"310\" Y=\"40\" W=\"20\" H=\"176\" FullLength=\"100\" "
         "SliderLength=" + a + " Edge=\"0\"/>\n"
         "  <Component Class=\"Hottip\" ID=\"10\" Caption=\"A tip\" AttachTo=" + a + "/>\n"
         "  <Component Class=\"Dialog\" ID=\"40\" X=\"420\" Y=\"12\" W=\"210\" H=\"64\" Edge=\"4\" Style=\"1\" "
         "Caption=\"Dialog\">\n"
         "    <Component Class=\"Combobox\" ID=\"30\" X=\"6\" Y=\"8\" W=\"190\" H=\"20\"/>\n"
         "  </Component>\n"
         "  <Component Class=\"Listbox\" ID=\"20\" X=\"420\" Y=\"88\" W=\"210\" H=\"116\" Edge=\"1\" ItemWidth=" + a +
         " ItemHeight=" + a + "/>\n"
         "  <Component Class=\"ListControl\" ID=\"22\" X=\"420\" Y=\"216\" W=\"210\" H=\"110\" Edge=\"1\" "
         "Style=\"15\" ItemHeight=" + a + " HeaderHeight=" + a + ">\n"
         "    <Column Name=\"Level\" Width=" + a + "/>\n"
         "    <Column Name=\"Guards\" Width=" + a + " TextAlignment=\"2\"/>\n"
         "  </Component>\n"
         "  <Component Class=\"ImageList\" ID=\"21\" X=\"20\" Y=\"250\" W=\"180\" H=\"84\" Edge=\"1\" ItemWidth=" + a +
         " ItemHeight=" + a + "/>\n"
         "  <Component Class=\"TreeControl\" ID=\"23\" X=\"210\" Y=\"250\" W=\"190\" H=\"120\" Edge=\"1\"/>\n"
         "  <Component Class=\"GUI.ProgressBar\" ID=\"24\" X=\"20\" Y=\"340\" W=\"180\" H=\"20\" Edge=\"9\"/>\n"
         "  <Component Class=\"PullIn\" ID=\"25\" X=\"420\" Y=\"400\" W=\"210\" H=\"100\" Edge=\"4\" Style=\"0\" "
         "CaptionSize=" + a + " Caption=\"Pull me\"/>\n"
         "</Component>\n";
}

// Once a slider with SliderLength="2000000000", or a scroll bar with Max="1" and
// VisibleArea="10000000", never showed a frame and ignored the request to close. For each
// value the show draws frames (two screenshots, its widgets on them), takes the mouse and
// keys, and closes when asked.
TEST(WidgetShow, DocumentNumbersAtTheirLimitsShowFramesAndClose) {
  const std::string missing = WidgetShow::Missing();
  if (!missing.empty()) SKIP_MISSING(missing);
  // Without a configuration the show starts as on a first run; the document fits its window.
  KestrunTest::KestrunProcess::DeleteConfig();
  for (const char* value : {"0", "-1000", "-2147483648", "2147483647", "10000000"}) {
    SCOPED_TRACE(value);
    const std::string document = FrameworkTest::FullPath(std::string("numbers_") + value + ".xml");
    FILE* file = std::fopen(document.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const std::string text = NumericDocument(value);
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
    std::fclose(file);

    TestSupport::LogCapture log;
    WidgetShow show(std::string("widget_show_numbers_") + value, document);
    ASSERT_TRUE(show.Start(log));
    const Screenshot first = show.Shot();
    ASSERT_GT(first.Width, 0) << "a first frame";
    EXPECT_EQ(first.Pixel(30, 62), 0xD4D0C8u) << "the button's face";
    EXPECT_EQ(first.Pixel(250, 164), 0xFFFFFFu) << "the edit box";
    // The mouse over the bars, the slider and the lists, a click and the wheel on each.
    for (const auto& at : {std::pair<int, int>{100, 206}, {100, 230}, {390, 120}, {290, 120}, {320, 120},
                           {500, 150}, {500, 300}, {100, 300}, {520, 470}}) {
      ASSERT_TRUE(show.Xdo(show.MoveTo(at.first, at.second) + "click 1 click 5 click 4"));
    }
    ASSERT_TRUE(show.Click(250, 164));
    ASSERT_TRUE(show.Keys("End Home"));
    const Screenshot second = show.Shot();
    ASSERT_GT(second.Width, 0) << "frames after the input";
    EXPECT_EQ(second.Pixel(30, 62), 0xD4D0C8u) << "the button's face";
    EXPECT_TRUE(show.Close()) << "the window closes when asked";
    if (HasFailure()) {
      for (const std::string& line : log.Lines())
        if (line.find("WidgetShow") != std::string::npos || line.find("range") != std::string::npos)
          std::printf("log: %s\n", line.c_str());
      return;
    }
  }
}

}  // namespace
