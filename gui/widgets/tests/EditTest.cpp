// The edit box: typing and filters, keys and the selection, cut, copy and paste, lines and
// wrapping, mouse selection, scroll bars, events, untrusted text and drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/widgets/Edit.h"
#include "testsupport/WidgetTestSupport.h"

namespace {

using namespace WidgetTest;

constexpr int kCtrl = Trevane::IEV_CTRL;
constexpr int kShift = Trevane::IEV_SHIFT;

// Keys are sent as scan codes: 14 backspace, 28 return, 199 home, 207 end, 200 up, 208 down, 203
// left, 205 right, 211 delete. With kCtrl, 45 cuts, 46 copies and 47 pastes.
class EditTest : public WidgetFixture {
 protected:
  // A focused box at (10, 10); the fixed font makes every character 8 pixels wide.
  GUIEdit* Box(uint32_t style = 0, int w = 200, int h = 24) {
    auto* edit = Make<GUIEdit>("Edit", 10, 10, w, h);
    if (style) edit->ModifyStyle(style, 0);
    edit->Focus();
    // Seen() empties the log as it returns it, so a test starts without the events of building and
    // focusing the box.
    Seen();
    return edit;
  }
  // Counts the text changes since the log was last fetched. It takes the other events out of the
  // log too, so a second call in a row gives 0.
  size_t Changes() {
    size_t n = 0;
    for (const tSeen& s : Seen()) n += s.Type == OET_TEXT_CHANGED;
    return n;
  }
};

TEST_F(EditTest, TypedCharacterFilters) {
  struct Case {
    uint32_t style;
    // An empty list allows every character, and a maximum of -1 sets no limit.
    const char* allowed;
    int max;
    const char* typed;
    const char* expected;
  };
  // A minus counts only at the front and a point only once: "-12-3a4" loses its second minus and
  // the letter, "-3.1.4x" its second point and the letter. With both case styles set, uppercase
  // wins.
  const Case cases[] = {
      {0, "", -1, "Hello, World", "Hello, World"},
      {EDIT_STYLE_INTEGER, "", -1, "-12-3a4", "-1234"},
      {EDIT_STYLE_INTEGER | EDIT_STYLE_NO_MINUS, "", -1, "-12", "12"},
      {EDIT_STYLE_FLOAT, "", -1, "-3.1.4x", "-3.14"},
      {EDIT_STYLE_UPPERCASE, "", -1, "abc1", "ABC1"},
      {EDIT_STYLE_LOWERCASE, "", -1, "ABc", "abc"},
      {EDIT_STYLE_LOWERCASE | EDIT_STYLE_UPPERCASE, "", -1, "aB", "AB"},
      {0, "0123456789", -1, "a1b2", "12"},
      {0, "", 3, "abcdef", "abc"},
      {EDIT_STYLE_READONLY, "", -1, "abc", ""},
      {0, "", -1, "caf\xe9", "caf\xe9"},  // Latin-1 letters are characters too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    GUIEdit* edit = Box(c.style);
    edit->SetAllowedCharacters(c.allowed);
    edit->SetMaxCharacters(c.max);
    // Typing goes to the focused box, which is the one Box has just made, even if an earlier one
    // still waits for its deletion.
    Type(c.typed);
    EXPECT_EQ(edit->GetCaption(), c.expected);
    Root()->Delete(edit);
  }
}

TEST_F(EditTest, RefusedAndForeignCharactersAreAnsweredAsThePartSays) {
  // Two filters are active, so that a refusal by the style can be told from one by the list.
  GUIEdit* edit = Box(EDIT_STYLE_INTEGER);
  edit->SetAllowedCharacters("0123456789-");
  // The event is delivered straight to the box because its return value is what counts here: true
  // for handled, false for passed on.
  auto send = [&](uint16_t key) {
    GUI::ComponentEvent e(CET_CHAR);
    e.Key = key;
    return GUI::ComponentContainer::DeliverEvent(edit, e);
  };
  EXPECT_TRUE(send('5'));
  // The minus is in the allowed list and so gets as far as the integer rule, which refuses it
  // because the caret stands behind the 5.
  EXPECT_TRUE(send('-')) << "refused by the integer rule: handled";
  EXPECT_FALSE(send('x')) << "outside the allowed characters: passed on";
  EXPECT_FALSE(send(8)) << "control character: passed on";
  EXPECT_FALSE(send(0x263A)) << "no 8-bit character: passed on";
  EXPECT_EQ(edit->GetCaption(), "5");
}

TEST_F(EditTest, KeysMoveDeleteAndJoin) {
  struct Case {
    const char* name;
    uint32_t style;
    const char* text;
    std::vector<std::pair<int, int>> keys;  // (scan code, modifiers)
    const char* expected;
    int column, line;
    size_t changes;
  };
  const uint32_t ml = EDIT_STYLE_MULTILINE;
  // Each case starts with the caret at the end of the last line. "return splits" goes from column
  // 4 two to the left and breaks "abcd" at 2. Going up from column 6 of "longer" stops at the
  // shorter line's end, and going down again stays there, as no earlier column is remembered. Keys
  // that alter nothing must raise no change event.
  const Case cases[] = {
      {"backspace at end", 0, "abc", {{14, 0}}, "ab", 2, 0, 1},
      {"home then delete", 0, "abc", {{199, 0}, {211, 0}}, "bc", 0, 0, 1},
      {"pad home and pad delete", 0, "abc", {{71, 0}, {83, 0}}, "bc", 0, 0, 1},
      {"left, backspace", 0, "abc", {{203, 0}, {14, 0}}, "ac", 1, 0, 1},
      {"delete at the end of the last line", 0, "abc", {{211, 0}}, "abc", 3, 0, 0},
      {"backspace at a line start does not join", ml, "ab\ncd", {{199, 0}, {14, 0}}, "ab\r\ncd", 0, 1, 0},
      {"delete at a line end joins", ml, "ab\ncd", {{200, 0}, {207, 0}, {211, 0}}, "abcd", 2, 0, 1},
      {"return splits", ml, "abcd", {{203, 0}, {203, 0}, {28, 0}}, "ab\r\ncd", 0, 1, 1},
      {"up keeps the column within the line", ml, "a\nlonger", {{200, 0}}, "a\r\nlonger", 1, 0, 0},
      {"up to a longer line keeps the column", ml, "longer\na", {{200, 0}}, "longer\r\na", 1, 0, 0},
      {"up and down again keep the shorter column", ml, "ab\nlonger", {{200, 0}, {208, 0}}, "ab\r\nlonger", 2, 1, 0},
      {"ctrl+home and ctrl+end", ml, "ab\ncd\nef", {{199, kCtrl}, {207, 0}}, "ab\r\ncd\r\nef", 2, 0, 0},
      {"single line: up is not the box's", 0, "abc", {{200, 0}}, "abc", 3, 0, 0},
      {"return in a single line", 0, "abc", {{28, 0}}, "abc", 3, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GUIEdit* edit = Box(c.style, 200, 100);
    edit->SetText(c.text);
    // SetText leaves the caret at the start of the last line; start from its end.
    Key(207);
    // Throws away what was logged so far, so that Changes() below counts only the keys of the
    // case.
    Seen();
    for (const auto& k : c.keys) Key(k.first, k.second);
    // The caption joins the lines with \r\n, although SetText was given \n alone.
    EXPECT_EQ(edit->GetCaption(), c.expected);
    EXPECT_EQ(edit->GetCaretColumn(), c.column);
    EXPECT_EQ(edit->GetCaretLine(), c.line);
    EXPECT_EQ(Changes(), c.changes);
    Root()->Delete(edit);
  }
}

TEST_F(EditTest, ShiftSelectsAndAPlainMoveOnlyEndsTheSelection) {
  GUIEdit* edit = Box();
  edit->SetText("hello");
  // SetText left the caret at column 0, so two steps to the right select the first two letters.
  Key(205, kShift);
  Key(205, kShift);
  EXPECT_EQ(edit->GetSelectedText(), "he");
  // The left key is used up by ending the selection: the caret stays at 2 and does not go to 1.
  Key(203);
  EXPECT_FALSE(edit->HasSelection());
  EXPECT_EQ(edit->GetCaretColumn(), 2);

  // An anchor left on the caret must not grow into a selection on the next move or key.
  Key(205, kShift);
  // The caret is back on its anchor at column 2, so nothing is selected and the plain right that
  // follows really moves, to 3.
  Key(203, kShift);
  Key(205);
  EXPECT_FALSE(edit->HasSelection());
  EXPECT_EQ(edit->GetCaretColumn(), 3);
  Type("X");
  EXPECT_FALSE(edit->HasSelection());
  Type("Y");
  EXPECT_EQ(edit->GetCaption(), "helXYlo");
  // The caret stands behind the Y at column 5, so this selects "lo". Backspace then deletes just
  // the selection and not the Y as well.
  Key(207, kShift);
  Key(14);
  EXPECT_EQ(edit->GetCaption(), "helXY");
  // A line of -1 means that no anchor is set, so nothing is left for a later shift to extend.
  EXPECT_EQ(edit->GetAnchorLine(), -1);
}

TEST_F(EditTest, ReplacingAMultiLineSelectionKeepsTheRemaindersApart) {
  GUIEdit* edit = Box(EDIT_STYLE_MULTILINE, 200, 100);
  edit->SetText("abc\ndef");
  edit->SetSelection(1, 0, 1, 1);
  EXPECT_EQ(edit->GetSelectedText(), "bc\nd");
  Type("X");
  // The typed letter joins what is left of the first line, and the rest of the last line stays a
  // line of its own instead of making "aXef".
  EXPECT_EQ(edit->GetLines(), (std::vector<std::string>{"aX", "ef"}));
  // Removing the selection and inserting the letter count as one change together.
  EXPECT_EQ(Changes(), 1u);
}

TEST_F(EditTest, SelectionRequestsOutsideTheTextAreIgnored) {
  GUIEdit* edit = Box(EDIT_STYLE_MULTILINE, 200, 100);
  edit->SetText("abc\ndef");
  // The lines are three letters long. The last request has both ends on existing lines, but it
  // starts at column 3, behind the last letter of "abc", and is refused as well.
  const int requests[][4] = {{0, 0, 5, 0}, {-2, 0, 1, 0}, {0, 0, 1, 7}, {0, -3, 1, 0}, {3, 0, 1, 1}};
  for (const auto& r : requests) {
    edit->SetSelection(r[0], r[1], r[2], r[3]);
    EXPECT_FALSE(edit->HasSelection()) << r[0] << "," << r[1] << " " << r[2] << "," << r[3];
  }
  // Four times -1 is the request for the whole text; other negative values are refused, as above.
  edit->SetSelection(-1, -1, -1, -1);
  EXPECT_EQ(edit->GetSelectedText(), "abc\ndef");
}

TEST_F(EditTest, CutCopyPasteThroughTheClipboard) {
  GUIEdit* edit = Box(EDIT_STYLE_MULTILINE, 200, 100);
  edit->SetText("one\ntwo");
  EXPECT_EQ(Changes(), 0u) << "SetText raises nothing";
  edit->SetSelection(-1, -1, -1, -1);
  Key(46, kCtrl);
  EXPECT_EQ(clipboard.contents, "one\ntwo") << "the clipboard gets \\n, the caption \\r\\n";
  EXPECT_EQ(edit->GetCaption(), "one\r\ntwo");
  EXPECT_EQ(Changes(), 0u);
  Key(45, kCtrl);
  // Cutting across lines leaves both (empty) remainders as lines of their own.
  EXPECT_EQ(edit->GetLines(), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(Changes(), 1u);
  // The first paste fills the two empty lines to "one", "two", "" with the caret behind "two". The
  // second goes in there, which gives "twoone" and another "two".
  Key(47, kCtrl);
  Key(47, kCtrl);
  EXPECT_EQ(edit->GetLines(), (std::vector<std::string>{"one", "twoone", "two", ""}));
  EXPECT_EQ(Changes(), 2u);

  clipboard.hasText = false;  // no text on the clipboard: nothing happens
  Key(47, kCtrl);
  EXPECT_EQ(Changes(), 0u);
  // The writes are counted because the same text written once more would not show in the contents.
  const int writes = clipboard.writes;
  Key(46, kCtrl);  // nothing selected: nothing copied
  EXPECT_EQ(clipboard.writes, writes);
}

// Copy and cut over three lines and more: every line between the ends goes to the clipboard
// with its break, empty ones too, whichever way the selection was made.
TEST_F(EditTest, CopyAndCutOverManyLinesKeepEveryBreak) {
  struct Case {
    const char* text;
    int fromColumn, fromLine, toColumn, toLine;  // -1 everywhere: the whole text
    const char* copied;
    std::vector<std::string> afterCut;
  };
  // The third case selects backwards, from column 1 of "ef" up to column 1 of "ab", and must copy
  // in reading order all the same. A cut takes the lines in between away and leaves two
  // remainders, both empty when the whole text went.
  const Case cases[] = {
      {"one\ntwo\nthree\nfour", 1, 0, 2, 3, "ne\ntwo\nthree\nfo", {"o", "ur"}},
      {"a\n\nb\n\nc", -1, -1, -1, -1, "a\n\nb\n\nc", {"", ""}},
      {"ab\ncd\nef", 1, 2, 1, 0, "b\ncd\ne", {"a", "f"}},
      {"xy\n\n\nzw", 1, 0, 1, 3, "y\n\n\nz", {"x", "w"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    GUIEdit* edit = Box(EDIT_STYLE_MULTILINE, 200, 100);
    edit->SetText(c.text);
    edit->SetSelection(c.fromColumn, c.fromLine, c.toColumn, c.toLine);
    // Emptied before the copy and again before the cut, so that text from an earlier step cannot
    // pass for a new one.
    clipboard.SetText("");
    Key(46, kCtrl);
    EXPECT_EQ(clipboard.contents, c.copied);
    const std::vector<std::string> before = edit->GetLines();
    Key(46, kCtrl);  // copying twice changes nothing
    EXPECT_EQ(clipboard.contents, c.copied);
    EXPECT_EQ(edit->GetLines(), before);
    clipboard.SetText("");
    Key(45, kCtrl);
    EXPECT_EQ(clipboard.contents, c.copied);
    EXPECT_EQ(edit->GetLines(), c.afterCut);
    Root()->Delete(edit);
  }
}

TEST_F(EditTest, PastedTextIsFilteredAndBounded) {
  struct Case {
    uint32_t style;
    const char* allowed;
    int max;
    std::string pasted;
    std::vector<std::string> expected;
  };
  // Pastes go through the allowed characters and the maximum: "a1b2c3" keeps its digits and
  // "abcdef" its first three letters. The tab is dropped even where line breaks are kept.
  const Case cases[] = {
      {0, "0123456789", -1, "a1b2c3", {"123"}},
      {0, "", 3, "abcdef", {"abc"}},
      // A single-line field never gets hidden lines from a pasted line break.
      {0, "", -1, "a\r\nb", {"ab"}},
      {EDIT_STYLE_MULTILINE, "", -1, "a\r\nb\tc", {"a", "bc"}},
      {EDIT_STYLE_INTEGER, "", -1, "x-y", {"x-y"}},  // typing rules do not apply to pastes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pasted);
    GUIEdit* edit = Box(c.style, 200, 100);
    edit->SetAllowedCharacters(c.allowed);
    edit->SetMaxCharacters(c.max);
    clipboard.SetText(c.pasted);
    Key(47, kCtrl);
    EXPECT_EQ(edit->GetLines(), c.expected);
    Root()->Delete(edit);
  }

  GUIEdit* edit = Box();
  // 3 MiB is more than one paste may bring in; the text is cut at the limit, not refused as a
  // whole.
  clipboard.SetText(std::string(3u << 20, 'q'));
  Key(47, kCtrl);
  EXPECT_EQ(edit->GetLines()[0].size(), WidgetClipboard::kMaxPasteBytes);
}

TEST_F(EditTest, ReadOnlyBoxIgnoresEditingKeys) {
  GUIEdit* edit = Box(EDIT_STYLE_READONLY);
  edit->SetText("fixed");
  // With everything selected, cut and copy would have something to take if they ran.
  edit->SetSelection(-1, -1, -1, -1);
  clipboard.contents.clear();
  // Copying is refused along with cutting and pasting, although it would not change the text.
  for (int key : {46, 45, 47}) Key(key, kCtrl);
  Key(14);
  EXPECT_EQ(edit->GetCaption(), "fixed");
  EXPECT_EQ(clipboard.contents, "");
  // Clearing the contents directly does not count as a write, so 0 means that the box never wrote
  // to the clipboard.
  EXPECT_EQ(clipboard.writes, 0);
}

TEST_F(EditTest, ReturnEventInsteadOfABreak) {
  GUIEdit* edit = Box(EDIT_STYLE_RETURN_EVENT | EDIT_STYLE_MULTILINE, 200, 100);
  edit->SetText("ab");
  Key(28);
  // The return event wins over the line break that a multi-line box would otherwise insert, and it
  // is the only event, with no text change beside it.
  EXPECT_EQ(Seen(), (std::vector<tSeen>{{OET_TEXT_RETURN, 1, 0}}));
  EXPECT_EQ(edit->GetCaption(), "ab");
}

TEST_F(EditTest, WrapsAtBlanksWithoutHorizontalScrolling) {
  // 200 - 20 (bar) - 8 ("W") leaves 172 pixels: lines break once 22 characters are in.
  GUIEdit* edit = Box(EDIT_STYLE_MULTILINE | EDIT_STYLE_NO_HSCROLL, 200, 100);
  edit->SetText("the quick brown fox jumps over the lazy dog and runs far away");
  const auto& lines = edit->GetLines();
  ASSERT_GT(lines.size(), 2u);
  std::string joined;
  for (const std::string& l : lines) {
    // 22 characters take 176 pixels and fit beside the bar; 23 would take 184.
    EXPECT_LE(l.size() * 8, 180u) << l;
    // Joining with single blanks gives the text back only if every break took the place of exactly
    // one blank and no word was split.
    joined += (joined.empty() ? "" : " ") + l;
  }
  EXPECT_EQ(joined, "the quick brown fox jumps over the lazy dog and runs far away");
  // The bar still exists without horizontal scrolling, but takes no height from the text.
  EXPECT_EQ(edit->GetHorizontalScrollBar()->GetHeight(), 0);
}

TEST_F(EditTest, ScrollsToFollowTheCaretAndEnds) {
  GUIEdit* edit = Box(EDIT_STYLE_KEEP_CARET, 120, 24);
  // With EDIT_STYLE_KEEP_CARET the caret ends up behind the last letter, at 40 x 8 = 320 pixels,
  // so a box of 120 has to scroll.
  edit->SetText(std::string(40, 'm'));
  EXPECT_GT(edit->GetScrollColumn(), 0);
  EXPECT_LT(edit->GetCaretX(), 120);
  Key(199);
  EXPECT_EQ(edit->GetScrollColumn(), 0);

  // Narrower than two letters: the view stops at the caret instead of running forever.
  GUIEdit* narrow = Box(EDIT_STYLE_KEEP_CARET, 12, 24);
  narrow->SetText("abcdefgh");
  EXPECT_LE(narrow->GetScrollColumn(), narrow->GetCaretColumn());
  Type("ij");
  EXPECT_EQ(narrow->GetCaption(), "abcdefghij");
}

// Box 120 wide: the caret must stay left of 120 - 2 x 8 = 104 pixels, so at most 12
// columns lie between the view's start and the caret; the view moves in steps of 3 columns.
// A long text is scrolled to in one walk back from the caret, not one measure per step.
TEST_F(EditTest, KeepCaretViewStepsByThreeColumns) {
  struct Case {
    int length, width;
    int scroll, caretX;
  };
  // 12 columns give 96 pixels and fit. 13 would give 104, so the view moves to 3 and the caret to
  // 10 x 8 = 80. For 40 letters the view must be at least 28, and the next multiple of 3 is 30. In
  // the box of 12 no distance fits, so the view stops on the caret itself.
  const Case cases[] = {
      {12, 120, 0, 96},         {13, 120, 3, 80},          {40, 120, 30, 80},
      {100000, 120, 99990, 80}, {1 << 20, 120, 1048566, 80}, {8, 12, 8, 0},  // narrower than two letters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    GUIEdit* edit = Box(EDIT_STYLE_KEEP_CARET, c.width, 24);
    edit->SetText(std::string(static_cast<size_t>(c.length), 'm'));
    EXPECT_EQ(edit->GetCaretColumn(), c.length);
    EXPECT_EQ(edit->GetScrollColumn(), c.scroll);
    EXPECT_EQ(edit->GetCaretX(), c.caretX);
    Key(199);  // Home
    EXPECT_EQ(edit->GetScrollColumn(), 0);
    EXPECT_EQ(edit->GetCaretX(), 0);
    Key(207);  // End: the same view again
    EXPECT_EQ(edit->GetScrollColumn(), c.scroll);
    EXPECT_EQ(edit->GetCaretX(), c.caretX);
    Root()->Delete(edit);
  }
  // Left past the view's start steps it back by 3, and typing at the end forward by 3.
  GUIEdit* edit = Box(EDIT_STYLE_KEEP_CARET, 120, 24);
  edit->SetText(std::string(40, 'm'));
  // 11 steps from 40 lead to 29, one column left of the view's start at 30, which moves back to
  // 27.
  for (int i = 0; i < 11; ++i) Key(203);
  EXPECT_EQ(edit->GetCaretColumn(), 29);
  EXPECT_EQ(edit->GetScrollColumn(), 27);
  Key(207);
  // End puts the view at 30 again. Columns 41 and 42 still lie within 12 of it; 43 is 13 away and
  // moves it to 33.
  Type("abc");
  EXPECT_EQ(edit->GetCaretColumn(), 43);
  EXPECT_EQ(edit->GetScrollColumn(), 33);
}

// A plain box (the editor's kind) keeps its view at column 0: a frame draws and measures only
// the columns that fit the box, and End on a 1 MiB line leaves the caret right of the box.
TEST_F(EditTest, LongLineCostsOnlyWhatTheBoxShows) {
  RecordingRenderer renderer;
  Root()->SetRenderer(&renderer);
  GUIEdit* edit = Box(0, 200, 24);
  const int clientW = edit->GetClientArea().right - edit->GetClientArea().left;
  // The whole columns that fit, and one more for a column cut off by the right edge.
  const size_t shown = static_cast<size_t>(clientW / 8 + 1);
  // The digits mark the start of the line, so a piece of text can be recognised by its first
  // character.
  const std::string line = "0123456789" + std::string(1 << 20, 'x');
  edit->SetText(line);
  EXPECT_EQ(edit->GetCaption().size(), line.size());
  Key(207);  // End
  EXPECT_EQ(edit->GetCaretColumn(), static_cast<int>(line.size()));
  EXPECT_EQ(edit->GetScrollColumn(), 0);
  EXPECT_GT(edit->GetCaretX(), clientW) << "the caret lies right of the box";
  Key(199);  // Home
  EXPECT_EQ(edit->GetCaretX(), 0);

  struct Case {
    const char* what;
    int from, to;  // selection columns, -1 for none
    // A selection splits the drawn line: from column 2 on, the first piece is only the "01" in
    // front of it.
    std::string firstText;
  };
  // The case without a selection has to come first, because nothing in the loop clears one.
  const Case cases[] = {
      {"no selection", -1, -1, line.substr(0, shown)},
      {"a selection running far past the box", 2, static_cast<int>(line.size()) - 1, "01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.from >= 0) edit->SetSelection(c.from, 0, c.to, 0);
    renderer.Clear();
    Root()->Display();
    size_t drawn = 0;
    std::string first;
    for (const auto& call : renderer.CallsOf("RenderText")) {
      if (call.Text.size() > 1000) continue;  // not ours, and would fail below anyway
      if (first.empty() && call.Text[0] == '0') first = call.Text;
      // Every piece of the line holds an x or the 0, so this adds up what the line draws in all,
      // however it is split.
      if (call.Text.find('x') != std::string::npos || call.Text.find('0') != std::string::npos)
        drawn += call.Text.size();
    }
    // Runs over all the texts once more, so a piece left out of the sum above for its length still
    // fails here.
    for (const auto& call : renderer.CallsOf("RenderText")) EXPECT_LE(call.Text.size(), shown);
    EXPECT_LE(drawn, shown);
    EXPECT_GE(drawn, shown - 1);
    EXPECT_EQ(first, c.firstText);
    // Selection boxes are drawn opaque, so the root's colour gets full alpha before it is
    // compared.
    const int64_t highlight = Root()->GetColor(GUI_COLOR_HIGHLIGHT) | 0xFF000000u;
    size_t boxes = 0;
    for (const auto& call : renderer.CallsOf("RenderQuad2d")) {
      if (call.Ints[4] != highlight) continue;
      ++boxes;
      EXPECT_LE(call.Ints[2], clientW) << "the selection box ends with the box";
    }
    EXPECT_EQ(boxes, c.from >= 0 ? 1u : 0u);
  }
  Root()->SetRenderer(nullptr);
}

// Centred and right-aligned lines that fit are placed by their width; a line wider than the
// box starts at its left edge, with the caret measured from the same place.
TEST_F(EditTest, AlignedLinesAndOverflow) {
  RecordingRenderer renderer;
  Root()->SetRenderer(&renderer);
  struct Case {
    uint32_t alignment;
    int length;
    int left;  // of the drawn text, from the client's left
  };
  // This box is made only to measure the client width, from which the expected positions are
  // worked out.
  GUIEdit* probe = Box(0, 204, 24);
  const int clientW = probe->GetClientArea().right - probe->GetClientArea().left;
  Root()->Delete(probe);
  // Ten letters are 80 pixels wide. A thousand are 8000, and centring or right-aligning them by
  // the same sum would put their start far left of the box; 0 is expected instead.
  const Case cases[] = {
      {TXA_HCENTER | TXA_VCENTER, 10, (clientW - 80) / 2},
      {TXA_RIGHT | TXA_VCENTER, 10, clientW - 80},
      {TXA_HCENTER | TXA_VCENTER, 1000, 0},
      {TXA_RIGHT | TXA_VCENTER, 1000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.alignment << " " << c.length);
    GUIEdit* edit = Box(0, 204, 24);
    edit->SetTextAlignment(c.alignment);
    edit->SetText(std::string(static_cast<size_t>(c.length), 'a'));
    Key(207);
    Key(199);
    // At column 0 the caret's x is the left edge of the line, so it must agree with where the text
    // is drawn below.
    EXPECT_EQ(edit->GetCaretX(), c.left);
    renderer.Clear();
    Root()->Display();
    GUI::tRect screen;
    edit->GetScreenRect(screen);
    GUI::tPoint o;
    edit->GetClientOffset(o);
    // Boxes deleted in earlier rounds must not draw any more, or there would be more than one
    // text.
    ASSERT_EQ(renderer.CallsOf("RenderText").size(), 1u);
    EXPECT_EQ(renderer.CallsOf("RenderText")[0].Ints[0], screen.left + o.x + c.left);
    Root()->Delete(edit);
  }
  Root()->SetRenderer(nullptr);
}

TEST_F(EditTest, MultiLineBoxScrollsByItsBar) {
  GUIEdit* edit = Box(EDIT_STYLE_MULTILINE, 200, 100);  // 20 x 96 client: 4 lines of 16
  ASSERT_NE(edit->GetVerticalScrollBar(), nullptr);
  EXPECT_EQ(edit->GetVerticalScrollBar()->GetID(), 0);
  std::string text;
  // The last break opens an eleventh, empty line, which is why the bar's maximum is 11 minus the
  // visible lines.
  for (int i = 0; i < 10; ++i) text += "line" + std::to_string(i) + "\n";
  edit->SetText(text);
  const int visible = edit->GetVisibleLineCount();
  EXPECT_GT(visible, 0);
  EXPECT_EQ(edit->GetVerticalScrollBar()->GetMax(), 11 - visible);
  edit->GetVerticalScrollBar()->SetPosition(3);
  EXPECT_EQ(edit->GetFirstVisibleLine(), 3);
  Mouse(50, 40);
  Wheel(50, 40, true);
  // One turn of the wheel moves the view by three lines, from 3 to 6.
  EXPECT_EQ(edit->GetFirstVisibleLine(), 6);

  edit->ModifyStyle(0, EDIT_STYLE_MULTILINE);
  EXPECT_EQ(edit->GetVerticalScrollBar(), nullptr);
  EXPECT_EQ(edit->GetHorizontalScrollBar(), nullptr);
  // Turning the wheel and deleting what is pending must work on a box that has just lost its bars.
  Wheel(50, 40, true);
  Root()->DeletePending();

  // Built with an ID and the style at once, the box gives its bars their own IDs; above, where the
  // style came later, the vertical bar had ID 0.
  auto* built = new GUIEdit(200, EDIT_STYLE_MULTILINE);
  EXPECT_EQ(built->GetVerticalScrollBar()->GetID(), EDIT_ID_VERTICAL_SCROLLBAR);
  EXPECT_EQ(built->GetHorizontalScrollBar()->GetID(), EDIT_ID_HORIZONTAL_SCROLLBAR);
  // This box was never added to the root, so the test has to delete it.
  delete built;
}

TEST_F(EditTest, CopiesOwnTheirScrollBarsAndText) {
  GUIEdit* edit = Box(EDIT_STYLE_MULTILINE, 200, 100);
  edit->SetText("a\nb");
  // The copy does not belong to the root either; the pointer owns it and destroys it when the test
  // ends.
  std::unique_ptr<GUI::Component> copy(dynamic_cast<GUI::Component*>(edit->Clone()));
  auto* twin = dynamic_cast<GUIEdit*>(copy.get());
  ASSERT_NE(twin, nullptr);
  EXPECT_EQ(twin->GetName(), "Edit");
  ASSERT_NE(twin->GetVerticalScrollBar(), nullptr);
  EXPECT_NE(twin->GetVerticalScrollBar(), edit->GetVerticalScrollBar());
  EXPECT_NE(twin->GetHorizontalScrollBar(), edit->GetHorizontalScrollBar());
  // Two children are just the copy's own bars: the original's must not have been copied in
  // addition to those it makes itself.
  EXPECT_EQ(twin->GetChildren().size(), 2u);
  EXPECT_EQ(twin->GetCaption(), "a\r\nb");
  twin->SetText("other");
  EXPECT_EQ(edit->GetCaption(), "a\r\nb");
}

TEST_F(EditTest, MouseDragSelects) {
  GUIEdit* edit = Box(0, 200, 24);
  edit->SetText("abcdefgh");
  GUI::tRect screen;
  edit->GetScreenRect(screen);
  GUI::tPoint client;
  edit->GetClientOffset(client);
  // x0 is the screen position of column 0, and y lies halfway down the box.
  const int x0 = screen.left + client.x, y = screen.top + 12;
  Mouse(x0 + 17, y);             // over the third character
  Mouse(x0 + 17, y, 1);          // press: capture, start selecting
  Mouse(x0 + 17 + 24, y, 1);     // three characters further
  Mouse(x0 + 17 + 24, y, 0);
  EXPECT_EQ(Root()->GetCapture(), nullptr);
  // The press at 17 is left of the middle of 'c' (16 to 23) and sets column 2. The release at 41
  // is left of the middle of 'f' (40 to 47) and gives column 5, so columns 2 to 4 are selected.
  EXPECT_EQ(edit->GetSelectedText(), "cde");
  Click(x0 + 60, y);  // a click without a drag selects nothing
  EXPECT_FALSE(edit->HasSelection());
}

TEST_F(EditTest, ClickPutsTheCaretBeforeOrAfterTheCharacterByItsMiddle) {
  GUIEdit* edit = Box(0, 200, 24);
  edit->SetText("abcdefgh");
  GUI::tRect screen;
  edit->GetScreenRect(screen);
  GUI::tPoint client;
  edit->GetClientOffset(client);
  const int x0 = screen.left + client.x, y = screen.top + 12;
  // 'c' covers 16 .. 23: up to its middle (20) the caret goes before it, beyond it after.
  const std::pair<int, int> cases[] = {{16, 2}, {19, 2}, {20, 2}, {21, 3}, {23, 3}, {0, 0}, {100, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "dx " << c.first);
    Click(x0 + c.first, y);
    EXPECT_EQ(edit->GetCaretColumn(), c.second);
  }
}

TEST_F(EditTest, HiddenWhileSelectingLetsGoOfTheMouse) {
  GUIEdit* edit = Box();
  Mouse(20, 20);
  Mouse(20, 20, 1);
  ASSERT_EQ(Root()->GetCapture(), edit);
  edit->Hide();
  // The capture is looked at only after another move and the release: a box hidden in the middle
  // of a drag must not hold the mouse beyond them.
  Mouse(30, 20, 1);
  Mouse(30, 20, 0);
  EXPECT_EQ(Root()->GetCapture(), nullptr);
}

TEST_F(EditTest, DocumentAttributes) {
  auto element = GUIRootTest::ParseXml(
      "<Component Class=\"Edit\" Width=\"100\" Height=\"20\" Caption=\"12\" AllowedCharacters=\"0123456789\" "
      "MaxCharacters=\"4\"/>");
  auto* edit = dynamic_cast<GUIEdit*>(Root()->ComponentFromXML(element.get()));
  ASSERT_NE(edit, nullptr);
  Root()->Add(edit);
  EXPECT_EQ(edit->GetAllowedCharacters(), "0123456789");
  EXPECT_EQ(edit->GetMaxCharacters(), 4);
  EXPECT_EQ(edit->GetCaption(), "12");
  edit->Focus();
  // Moves the caret behind the "12" from the document, so that the typed characters are appended.
  Key(207);
  // The 3 is taken, the x is not in the list, and the 4 fills the box to its four characters, so 5
  // and 6 are dropped.
  Type("3x456");
  EXPECT_EQ(edit->GetCaption(), "1234");
}

TEST_F(EditTest, DrawsCaretSelectionAndColouredPieces) {
  RecordingRenderer renderer;
  Root()->SetRenderer(&renderer);
  GUIEdit* edit = Box(0, 200, 24);
  edit->SetText("abcdef");
  edit->SetSelection(1, 0, 3, 0);  // "bc" selected, caret at column 3
  renderer.Clear();
  Root()->Display();
  std::vector<std::pair<std::string, int64_t>> texts;
  for (const auto& c : renderer.CallsOf("RenderText")) texts.push_back({c.Text, c.Ints[2]});
  const int64_t ink = edit->GetColour(GUI_COLOR_WINDOWTEXT), bright = edit->GetColour(GUI_COLOR_HIGHLIGHTTEXT);
  // The line is drawn from left to right in three pieces, the selected one in its own colour.
  EXPECT_EQ(texts, (std::vector<std::pair<std::string, int64_t>>{{"a", ink}, {"bc", bright}, {"def", ink}}));
  GUI::tRect screen;
  edit->GetScreenRect(screen);
  GUI::tPoint o;
  edit->GetClientOffset(o);
  const int64_t highlight = Root()->GetColor(GUI_COLOR_HIGHLIGHT) | 0xFF000000u;
  const int64_t cursor = edit->GetColour(GUI_COLOR_CURSOR);
  // The selection starts at column 1, 8 pixels from the client's left.
  EXPECT_EQ(GUIRootTest::CountCalls(renderer, "RenderQuad2d", {screen.left + o.x + 8}), 1u) << "selection box";
  size_t boxes = 0, carets = 0;
  for (const auto& c : renderer.CallsOf("RenderQuad2d")) {
    // Two selected letters make a box 16 pixels wide; the caret is 2 wide and stands at 3 x 8 =
    // 24, the end of the selection.
    boxes += c.Ints[4] == highlight && c.Ints[2] == 16;
    carets += c.Ints[4] == cursor && c.Ints[2] == 2 && c.Ints[0] == screen.left + o.x + 24;
  }
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(carets, 1u);

  edit->Update(0.7f);  // the caret's dark half second
  renderer.Clear();
  Root()->Display();
  carets = 0;
  for (const auto& c : renderer.CallsOf("RenderQuad2d")) carets += c.Ints[2] == 2 && c.Ints[4] == cursor;
  EXPECT_EQ(carets, 0u);
  Root()->SetRenderer(nullptr);
}

TEST_F(EditTest, CaretBlinksWithAPeriodOfOneSecond) {
  GUIEdit* edit = Box();
  edit->SetText("ab");
  struct Step {
    float elapsed;
    bool shown;  // the caret shows while the blink time is at most half a second
  };
  // The times add up to 0, 0.5, 0.55, 0.95, 1.05, 1.45 and 1.55 seconds. Exactly 0.5 still shows
  // the caret, and 1.05 shows it again because the blink time has started over at 0.05.
  const Step steps[] = {{0.0f, true},  {0.5f, true},  {0.05f, false}, {0.4f, false},
                        {0.1f, true},  {0.4f, true},  {0.1f, false}};
  float total = 0.0f;
  for (const Step& s : steps) {
    total += s.elapsed;
    SCOPED_TRACE(testing::Message() << "after " << total << " s");
    edit->Update(s.elapsed);
    GUI::tRect caret;
    EXPECT_EQ(edit->GetCaretRect(caret), s.shown);
    if (s.shown) {
      EXPECT_EQ(caret.right - caret.left, 2);
    }
  }
}

TEST_F(EditTest, ScrolledPastAShortLineDrawsNothingOfIt) {
  RecordingRenderer renderer;
  Root()->SetRenderer(&renderer);
  GUIEdit* edit = Box(EDIT_STYLE_MULTILINE, 200, 100);
  edit->SetText("ab\nlong line here");
  // Column 5 lies behind the end of "ab" but within the longer line, so one view has a line with
  // text to show and one without.
  edit->GetHorizontalScrollBar()->SetPosition(5);
  EXPECT_EQ(edit->GetScrollColumn(), 5);
  Root()->Display();
  for (const auto& c : renderer.CallsOf("RenderText")) EXPECT_NE(c.Text, "ab");
  Key(200);  // onto the short line, past its end
  Key(203);
  // Nothing is expected of the text here: typing and drawing after such a scroll only have to run
  // through.
  Type("z");
  Root()->Display();
  Root()->SetRenderer(nullptr);
}

}  // namespace
