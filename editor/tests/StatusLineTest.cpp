// The status line: what it says after refusals, and that every message reads in full in the
// label's own font and rectangle.
#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "testsupport/SparseFile.h"
#include "gui/GUIText.h"
#include "imaging/ImageData.h"
#include "imaging/ImageFormatManager.h"
#include "interfaces/XFont.h"

namespace {

// The game's own "GUI.Default" font measured from its glyph grid as the renderer builds it:
// 16 x 16 cells, a letter as wide as its columns that hold a pixel other than 0 (an empty
// cell half its width), the space as wide as 'I', 2 pixels between letters, lines a cell
// high. Null when the content has no font.
class GridFont : public XFont {
 public:
  static std::unique_ptr<GridFont> Load(const std::string& file) {
    std::unique_ptr<Zor::Graphic::ImageData> image(
        ImageFormatManager::Instance()->LoadImage(file.c_str()));
    if (!image || image->Width() < 16 || image->Height() < 16) return nullptr;
    std::unique_ptr<GridFont> font(new GridFont);
    const int cw = image->Width() / 16, ch = image->Height() / 16;
    font->m_Height = ch;
    for (int code = 0; code < 256; ++code) {
      const int x0 = code % 16 * cw, y0 = code / 16 * ch;
      int left = cw, right = -1;
      for (int x = 0; x < cw; ++x)
        for (int y = 0; y < ch; ++y)
          if (image->GetPixelARGB(x0 + x, y0 + y) != 0) {
            left = std::min(left, x);
            right = std::max(right, x);
          }
      font->m_Widths[code] = right >= left ? right - left + 1 : (cw - 1) / 2 + 1;
    }
    font->m_Widths[' '] = font->m_Widths['I'];
    return font;
  }
  int TextLength(const char* text) override {
    int sum = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); p && *p; ++p)
      sum += m_Widths[*p] + 2;
    return sum ? sum - 2 : 0;
  }
  int TextHeight(const char*) override { return m_Height; }
  void Reload() override {}
  void ReleaseLetters() override {}
  // The widest of the characters.
  char Widest(const std::string& characters) const {
    char widest = characters[0];
    for (char c : characters)
      if (m_Widths[static_cast<unsigned char>(c)] > m_Widths[static_cast<unsigned char>(widest)]) widest = c;
    return widest;
  }

 private:
  int m_Widths[256] = {};
  int m_Height = 0;
};

const char kNameCharacters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";

}  // namespace

// The status line in the label's own font and rectangle, as the document lays it out.
class EditorStatusTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    font = GridFont::Load(kDist + "fonts\\GUI.tga");
    ASSERT_NE(font, nullptr) << "the content target builds dist/fonts/GUI.tga";
    Control(CGSEdit::ID_STATUS)->SetFont(font.get());
    CreateDirectoryA("data", nullptr);
  }
  // The label shows every character of the status (the layout only drops the spaces it
  // breaks at), its wrapping keeps the editor's lines, and each line fits its rectangle.
  testing::AssertionResult ShowsInFull(const std::string& what) {
    GUI::Component* label = Control(CGSEdit::ID_STATUS);
    GUI::tRect area;
    label->GetClientRect(area);
    const std::string status = edit.GetStatus(), caption = label->GetCaption();
    if (status.empty()) return testing::AssertionFailure() << what << ": no status";
    std::vector<std::string> lines;
    GUI::WrapText(label->GetFont(), caption, area, lines);
    const int32_t height = label->GetFont()->TextHeight(nullptr);
    if (int32_t(lines.size()) * height > area.bottom - area.top)
      return testing::AssertionFailure() << what << ": " << lines.size() << " lines of " << height
                                         << " pixels in " << area.bottom - area.top << ": " << status;
    std::string shown, said;
    for (const std::string& line : lines) {
      if (label->GetFont()->TextLength(line.c_str()) > area.right - area.left)
        return testing::AssertionFailure() << what << ": \"" << line << "\" is wider than the label";
      for (char c : line) shown += c == ' ' ? "" : std::string(1, c);
    }
    for (char c : status) said += c == ' ' ? "" : std::string(1, c);
    if (shown != said) return testing::AssertionFailure() << what << ": shows \"" << caption << "\" for \"" << status << "\"";
    return testing::AssertionSuccess() << lines.size();
  }
  std::unique_ptr<GridFont> font;
};

// What the status line says after refusals, and that a good next-level name clears a warning.
TEST_F(EditorTest, TheStatusLineSaysWhyAnOperationWasRefused) {
  SetText(CGSEdit::ID_LEVEL_NAME, "a/b");
  Press(CGSEdit::ID_SAVE);
  EXPECT_EQ(edit.GetStatus(), "\"a/b\" is no level name");
  SetText(CGSEdit::ID_WIDTH, "0");
  SetText(CGSEdit::ID_HEIGHT, "5");
  Press(CGSEdit::ID_RESIZE);
  EXPECT_EQ(edit.GetStatus(), "Not resized: a side is 1 to 256 cells");
  Type(CGSEdit::ID_NEXT_LEVEL, "a b");
  EXPECT_EQ(edit.GetStatus(), "Next level \"a b\" is no level name");
  Type(CGSEdit::ID_NEXT_LEVEL, "tutdoor");
  EXPECT_EQ(edit.GetStatus(), "");

  // A loaded level whose next level cannot be one is loaded, with a warning.
  CreateDirectoryA("data", nullptr);
  Level bad;
  bad.Resize(3, 3);
  bad.NextLevel = "../up";
  WriteFileBytes("data\\edbadnext.dat", bad.ToBytes());
  SetText(CGSEdit::ID_LEVEL_NAME, "edbadnext");
  Press(CGSEdit::ID_LOAD);
  EXPECT_EQ(edit.GetStatus(), "Unsaved changes: Load again to discard them") << "the next level was typed";
  Press(CGSEdit::ID_LOAD);
  EXPECT_EQ(edit.GetLevel().Width, 3);
  EXPECT_EQ(edit.GetStatus(), "Loaded edbadnext (3 x 3), but its next level \"../up\" is no level name");
  DeleteFileA("data\\edbadnext.dat");
}

// Every message the editor can show, with the longest level name of the widest letters
// and with names far longer than any level name, reads in full in the status label.
TEST_F(EditorStatusTest, EveryMessageReadsInFullWithTheLongestNames) {
  const std::string longest(Level::MaxNameLength, font->Widest(kNameCharacters));
  ASSERT_TRUE(Level::IsValidName(longest));
  std::string printable;
  for (int c = 33; c < 256; ++c) printable += static_cast<char>(c);
  const std::string huge(1 << 20, font->Widest(printable));
  const std::string dat = "data\\" + longest + ".dat";
  DeleteFileA(dat.c_str());
  std::vector<std::string> seen;
  auto expect = [&](const std::string& what, const std::string& start) {
    EXPECT_EQ(edit.GetStatus().compare(0, start.size(), start), 0) << what << ": " << edit.GetStatus();
    EXPECT_TRUE(ShowsInFull(what));
    seen.push_back(edit.GetStatus());
  };

  // Names that are none.
  for (const std::string& bad : {huge, std::string(200, 'x'), std::string("a\\nb\nc")}) {
    SetText(CGSEdit::ID_LEVEL_NAME, bad);
    for (int id : {CGSEdit::ID_SAVE, CGSEdit::ID_LOAD, CGSEdit::ID_TEST_PLAY}) {
      Press(id);
      expect("bad name", "\"");
    }
    Type(CGSEdit::ID_NEXT_LEVEL, bad);
    expect("bad next level", "Next level \"");
    SetText(CGSEdit::ID_LEVEL_NAME, longest);
    Press(CGSEdit::ID_SAVE);
    expect("save with a bad next level", "Not saved: next level \"");
    Type(CGSEdit::ID_NEXT_LEVEL, "");
  }

  // Loads that fail, each with its reason.
  Press(CGSEdit::ID_LOAD);
  expect("no file", "Not loaded: no file");
  Level big;
  big.Resize(256, 256);
  std::vector<unsigned char> bytes = big.ToBytes();
  const std::vector<unsigned char> header(bytes.begin(), bytes.begin() + 22);
  const std::vector<unsigned char> cell(bytes.begin() + 22, bytes.begin() + 32);
  const std::vector<unsigned char> cutShort(bytes.begin(), bytes.end() - 10);
  const std::vector<unsigned char> garbage(64, 0xFF);
  const std::vector<unsigned char> noGrid = {0x02, 0x00, 0x00, 0x00, 0x00, 0x00};
  for (const auto* file : {&cutShort, &garbage, &noGrid}) {
    WriteFileBytes(dat.c_str(), *file);
    Press(CGSEdit::ID_LOAD);
    expect("failed load", "Not loaded: data/");
  }
  WriteFileBytes(dat.c_str(), {});
  Press(CGSEdit::ID_LOAD);
  expect("empty file", "Not loaded: data/");
  ASSERT_TRUE(TestSupport::WriteSparseFile(dat, bytes, uint64_t(Level::MaxFileBytes) + 1));
  Press(CGSEdit::ID_LOAD);
  expect("file too large", "Not loaded: data/");
  WriteFileBytes(dat.c_str(), bytes);
  {
    FileLock lock(dat.c_str());
    Press(CGSEdit::ID_LOAD);
    expect("file locked", "Not loaded: data/");
  }

  // Loads that warn: cells the grid has no room for, a next level that is none, both.
  std::vector<unsigned char> extra = bytes;
  for (int i = 0; i < 65536; ++i) extra.insert(extra.end(), cell.begin(), cell.end());
  for (const std::string& next : {std::string(), huge}) {
    big.NextLevel = next;
    std::vector<unsigned char> file = big.ToBytes();
    WriteFileBytes(dat.c_str(), file);
    if (!next.empty()) {
      Press(CGSEdit::ID_LOAD);
      expect("bad next level in the file", "Loaded ");
    }
    file.insert(file.end(), extra.begin() + std::ptrdiff_t(bytes.size()), extra.end());
    WriteFileBytes(dat.c_str(), file);
    if (next.empty()) {
      // The next-level box was typed in: the first Load only says the work is unsaved.
      Press(CGSEdit::ID_LOAD);
      expect("unsaved work at a load", "Unsaved changes: Load again");
    }
    Press(CGSEdit::ID_LOAD);
    expect("cells dropped", "Loaded ");
    EXPECT_NE(edit.GetStatus().find("65536 cells outside the grid dropped"), std::string::npos);
  }
  Type(CGSEdit::ID_NEXT_LEVEL, "");

  // Saves: a player on every one of the 65536 cells, none at all, and a save that fails.
  SelectCell(0, 0);
  Press(CGSEdit::ID_ADD_LAYER);
  Choose(CGSEdit::ID_UNIT_TYPE, "player");
  Press(CGSEdit::ID_COPY_CELL);
  edit.SetMark(255, 255);
  Press(CGSEdit::ID_FILL_REGION);
  Press(CGSEdit::ID_SAVE);
  expect("many players", "Saved ");
  EXPECT_NE(edit.GetStatus().find("65536 players"), std::string::npos);
  SetText(CGSEdit::ID_WIDTH, "256");
  SetText(CGSEdit::ID_HEIGHT, "256");
  edit.GetLevel().Resize(256, 256);
  for (TileStack& stack : edit.GetLevel().Cells) stack.clear();
  Press(CGSEdit::ID_SAVE);
  expect("saved", "Saved ");
  Press(CGSEdit::ID_TEST_PLAY);
  expect("no player", "Saved ");
  const std::string tmp = dat + ".tmp";
  CreateDirectoryA(tmp.c_str(), nullptr);
  Press(CGSEdit::ID_SAVE);
  expect("save failed", "Not saved: data/");
  RemoveDirectoryA(tmp.c_str());

  // Edits and saves past the bounds of a level.
  Stack(0, 0).resize(Level::MaxStackTiles);
  SelectCell(0, 0);
  Press(CGSEdit::ID_ADD_LAYER);
  expect("cell full", "Not added: ");
  Press(CGSEdit::ID_DUPLICATE_LAYER);
  expect("cell full", "Not duplicated: ");
  Stack(0, 0).resize(Level::MaxStackTiles + 1);
  Press(CGSEdit::ID_COPY_CELL);
  edit.SetMark(0, 0);
  Press(CGSEdit::ID_COPY_REGION);
  SelectCell(1, 1);
  Press(CGSEdit::ID_PASTE_REGION);
  expect("pasted past a cell", "Not pasted: ");
  Press(CGSEdit::ID_SAVE);
  expect("saved past a cell", "Not saved: cell 0,0 holds 1025 tiles");
  Stack(0, 0).resize(Level::MaxTiles / Level::MaxCells + 1);
  SelectCell(0, 0);
  Press(CGSEdit::ID_COPY_CELL);
  edit.SetMark(255, 255);
  Press(CGSEdit::ID_FILL_REGION);
  expect("filled past the level", "Not filled: the level would hold 1114112 tiles");
  Stack(0, 0).clear();
  edit.GetLevel().Resize(257, 256);
  Press(CGSEdit::ID_SAVE);
  expect("saved past the grid", "Not saved: grid size 257 x 256");
  edit.GetLevel().Resize(256, 256);

  // Resizes.
  Press(CGSEdit::ID_RESIZE);
  expect("resized", "Resized to 256 x 256");
  SetText(CGSEdit::ID_WIDTH, "0");
  Press(CGSEdit::ID_RESIZE);
  expect("resize refused", "Not resized");

  // The window closed with the resize unsaved.
  EXPECT_FALSE(edit.OnCloseRequest());
  expect("unsaved work at a close", "Unsaved changes: close again");

  // Every kind of message was met, none cut short of its end.
  for (const std::string& s : seen) EXPECT_LT(s.size(), 400u) << s;
  DeleteFileA(dat.c_str());
}

// A megabyte pasted into the name or the next-level box: the status label holds only its
// start, in one line, whatever operation refuses it.
TEST_F(EditorTest, AHugeNameShowsOnlyItsStartInTheStatusLine) {
  const std::string huge(1 << 20, 'n');
  TestSupport::LogCapture log;
  SetText(CGSEdit::ID_LEVEL_NAME, huge);
  for (int id : {CGSEdit::ID_SAVE, CGSEdit::ID_LOAD, CGSEdit::ID_TEST_PLAY}) {
    Press(id);
    const std::string caption = Control(CGSEdit::ID_STATUS)->GetCaption();
    EXPECT_LT(caption.size(), 100u) << id;
    EXPECT_EQ(caption.compare(0, 11, "\"nnnnnnnnnn"), 0) << id << ": " << caption.substr(0, 100);
    EXPECT_NE(edit.GetStatus().find("...\" is no level name"), std::string::npos) << id;
  }
  SetText(CGSEdit::ID_LEVEL_NAME, "edhuge");
  Type(CGSEdit::ID_NEXT_LEVEL, huge);
  EXPECT_LT(Control(CGSEdit::ID_STATUS)->GetCaption().size(), 100u);
  Press(CGSEdit::ID_SAVE);
  EXPECT_LT(Control(CGSEdit::ID_STATUS)->GetCaption().size(), 100u);
  EXPECT_EQ(edit.GetStatus().compare(0, 23, "Not saved: next level \""), 0);
  // The log is spared the megabyte too.
  for (const std::string& line : log.Lines()) EXPECT_LT(line.size(), 400u);
}
