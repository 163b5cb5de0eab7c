// The Windows text clipboard as the edit box uses it: a round trip, contents that are not
// text, blocks without a terminating zero, and what the edit box makes of them.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

#include "gui/widgets/Clipboard.h"
#include "gui/widgets/Edit.h"
#include "testsupport/WidgetTestSupport.h"

namespace {

// Puts bytes on the clipboard under a format, as another program might.
bool PutRaw(UINT format, const void* bytes, size_t size) {
  HWND owner = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleA(nullptr),
                               nullptr);
  if (!owner) return false;
  // The desktop's thread may hold the clipboard for a moment after each change.
  bool open = false;
  for (int attempt = 0; attempt < 20 && !open; ++attempt) {
    open = OpenClipboard(owner);
    if (!open) Sleep(10);
  }
  if (!open) {
    DestroyWindow(owner);
    return false;
  }
  EmptyClipboard();
  bool ok = false;
  if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size)) {
    std::memcpy(GlobalLock(block), bytes, size);
    GlobalUnlock(block);
    ok = SetClipboardData(format, block) != nullptr;
    if (!ok) GlobalFree(block);
  }
  CloseClipboard();
  DestroyWindow(owner);
  return ok;
}

TEST(Clipboard, TextRoundTripThroughWindows) {
  WidgetClipboard::IClipboard* clipboard = WidgetClipboard::Windows();
  ASSERT_TRUE(clipboard->SetText("first line\nsecond"));
  std::string out;
  ASSERT_TRUE(clipboard->GetText(out));
  EXPECT_EQ(out, "first line\nsecond");
  ASSERT_TRUE(clipboard->SetText(""));
  ASSERT_TRUE(clipboard->GetText(out));
  EXPECT_EQ(out, "");
}

TEST(Clipboard, ContentsThatAreNotTextGiveNothing) {
  const unsigned char bytes[] = {1, 2, 3, 4};
  const UINT format = RegisterClipboardFormatA("Kestrun.NotText");
  ASSERT_TRUE(PutRaw(format, bytes, sizeof bytes));
  std::string out = "unchanged";
  EXPECT_FALSE(WidgetClipboard::Windows()->GetText(out));
  EXPECT_EQ(out, "unchanged");
}

TEST(Clipboard, TextWithoutATerminatingZeroIsReadToItsSize) {
  // Seven letters and no zero: reading must stop at the block's end. (Wine's text
  // conversion counts the last byte as the terminator and drops it.)
  ASSERT_TRUE(PutRaw(CF_TEXT, "ABCDEFG", 7));
  std::string out;
  ASSERT_TRUE(WidgetClipboard::Windows()->GetText(out));
  EXPECT_GE(out.size(), 6u);
  EXPECT_EQ(out, std::string("ABCDEFG").substr(0, out.size()));
  // A zero inside ends the text.
  ASSERT_TRUE(PutRaw(CF_TEXT, "ab\0cd", 5));
  ASSERT_TRUE(WidgetClipboard::Windows()->GetText(out));
  EXPECT_EQ(out, "ab");
}

class ClipboardEditTest : public WidgetTest::WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    WidgetClipboard::Set(nullptr);  // the real one
  }
};

TEST_F(ClipboardEditTest, CopyAndPasteThroughTheRealClipboard) {
  auto* edit = Make<GUIEdit>("Edit", 10, 10, 200, 24);
  edit->Focus();
  edit->SetText("copy me");
  edit->SetSelection(-1, -1, -1, -1);
  Key(46, Trevane::IEV_CTRL);
  std::string out;
  ASSERT_TRUE(WidgetClipboard::Windows()->GetText(out));
  EXPECT_EQ(out, "copy me");

  ASSERT_TRUE(PutRaw(CF_TEXT, "pasted", 7));
  edit->SetText("");
  Key(47, Trevane::IEV_CTRL);
  EXPECT_EQ(edit->GetCaption(), "pasted");

  const UINT format = RegisterClipboardFormatA("Kestrun.NotText");
  ASSERT_TRUE(PutRaw(format, "xyz", 3));
  edit->SetText("kept");
  Seen();
  Key(47, Trevane::IEV_CTRL);
  EXPECT_EQ(edit->GetCaption(), "kept");
  EXPECT_TRUE(Seen().empty()) << "nothing pasted, nothing changed";
}

}  // namespace
