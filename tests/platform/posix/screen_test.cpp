#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/posix/syscalls.h"
#include "platform/screen.h"

using namespace platform;

namespace {

std::string captured;

// The model alone, whole screen, attribute 7.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { ScreenStartUpWith(ScreenOutput::None); }
  void TearDown() override {
    ScreenStartUpWith(ScreenOutput::None);
    ResetSysCalls();
  }
  static void Put(const std::string& text) {
    for (char c : text) PutChar(static_cast<std::uint8_t>(c));
  }
  static std::string Row(int row, int from = 1, int to = ScreenColumns) {
    std::string text;
    for (int c = from; c <= to; ++c) text += static_cast<char>(CellAt(c, row).ch);
    return text;
  }
  static void FillScreen(char ch) {
    for (int i = 0; i < ScreenColumns * ScreenRows - 1; ++i) PutChar(static_cast<std::uint8_t>(ch));
    PutCharNoScroll(static_cast<std::uint8_t>(ch));
  }
  static void Capture(ScreenOutput output) {
    captured.clear();
    sys.write = [](int fd, const void* b, size_t n) -> ssize_t {
      if (fd != 1) return static_cast<ssize_t>(n);
      captured.append(static_cast<const char*>(b), n);
      return static_cast<ssize_t>(n);
    };
    ScreenStartUpWith(output);
  }
};

}  // namespace

TEST_F(ScreenTest, WritesWrapAtTheWindowEdgeAndScrollOnlyTheWindow) {
  FillScreen('.');
  SetWindow(10, 5, 14, 6);
  SetTextAttr(0x1F);
  Put("abcdefg");
  EXPECT_EQ(Row(5, 9, 15), ".abcde.");
  EXPECT_EQ(Row(6, 9, 15), ".fg....");
  EXPECT_EQ(WhereX(), 3);
  EXPECT_EQ(WhereY(), 2);
  Put("hij");  // fills the bottom row and scrolls
  EXPECT_EQ(Row(5, 9, 15), ".fghij.");
  EXPECT_EQ(Row(6, 9, 15), ".     .");
  EXPECT_EQ(CellAt(10, 6).attr, 0x1F);  // the new row is blank in the current attribute
  EXPECT_EQ(Row(4), std::string(80, '.'));
  EXPECT_EQ(Row(7), std::string(80, '.'));
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 2);
}

TEST_F(ScreenTest, ControlCharacters) {
  Put("abc\b\bX");
  EXPECT_EQ(Row(1, 1, 4), "aXc ");
  Put("\r\b\bY");  // BS stops at column 1
  EXPECT_EQ(Row(1, 1, 3), "YXc");
  Put("\a");  // rings, writes nothing
  EXPECT_EQ(WhereX(), 2);
  EXPECT_EQ(CellAt(2, 1).ch, 'X');
  Put("\n");  // down one row, column kept
  EXPECT_EQ(WhereX(), 2);
  EXPECT_EQ(WhereY(), 2);
  GotoXY(1, 25);
  Put("last\n");
  EXPECT_EQ(Row(24, 1, 4), "last");  // scrolled
  EXPECT_EQ(WhereY(), 25);
  EXPECT_EQ(Row(1, 1, 3), "   ");  // the first row left the screen
}

TEST_F(ScreenTest, GotoOutsideTheWindowIsIgnored) {
  SetWindow(5, 3, 9, 5);
  GotoXY(2, 2);
  for (auto [c, r] : {std::pair{6, 1}, {1, 4}, {0, 1}, {1, 0}, {-1, -1}}) {
    GotoXY(c, r);
    EXPECT_EQ(WhereX(), 2);
    EXPECT_EQ(WhereY(), 2);
  }
  GotoXY(5, 3);
  PutChar('Z');  // the window's last cell: written, then the window scrolls
  EXPECT_EQ(CellAt(9, 4).ch, 'Z');
}

TEST_F(ScreenTest, WindowsAndClearing) {
  FillScreen('.');
  SetTextAttr(0x4E);
  SetWindow(3, 2, 6, 3);
  int l, t, r, b;
  GetWindow(l, t, r, b);
  EXPECT_EQ((std::array{l, t, r, b}), (std::array{3, 2, 6, 3}));
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
  GotoXY(2, 2);
  ClearWindow();
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
  EXPECT_EQ(Row(2, 1, 8), "..    ..");
  EXPECT_EQ(Row(3, 1, 8), "..    ..");
  EXPECT_EQ(Row(4, 1, 8), "........");
  EXPECT_EQ(CellAt(3, 2).attr, 0x4E);
  SetWindow(1, 1, 80, 25);
  GotoXY(78, 10);
  ClearToEndOfLine();
  EXPECT_EQ(Row(10, 76, 80), "..   ");
  EXPECT_EQ(WhereX(), 78);
  // Invalid windows are refused.
  for (auto w : {std::array{0, 1, 80, 25}, {5, 1, 4, 25}, {1, 1, 82, 25}, {1, 1, 80, 26}, {1, 9, 80, 8}}) {
    SetWindow(w[0], w[1], w[2], w[3]);
    GetWindow(l, t, r, b);
    EXPECT_EQ((std::array{l, t, r, b}), (std::array{1, 1, 80, 25}));
  }
}

TEST_F(ScreenTest, AttributeOperations) {
  EXPECT_EQ(TextAttr(), 7);
  SetTextAttr(0x17);  // light grey on blue
  TextColor(14);
  EXPECT_EQ(TextAttr(), 0x1E);
  TextColor(16 + 12);  // blinking light red, background kept
  EXPECT_EQ(TextAttr(), 0x9C);
  TextColor(3);  // blink off again
  EXPECT_EQ(TextAttr(), 0x13);
  TextBackground(4 + 8);  // only the low three bits
  EXPECT_EQ(TextAttr(), 0x43);
  SetTextAttr(0xC3);
  TextBackground(2);  // blink kept
  EXPECT_EQ(TextAttr(), 0xA3);
  HighVideo();
  EXPECT_EQ(TextAttr(), 0xAB);
  LowVideo();
  EXPECT_EQ(TextAttr(), 0xA3);
  PutChar('x');
  EXPECT_EQ(CellAt(1, 1).attr, 0xA3);
}

TEST_F(ScreenTest, TheLastCellDoesNotScroll) {
  Put("top");
  GotoXY(80, 25);
  PutCharNoScroll('Z');
  EXPECT_EQ(CellAt(80, 25).ch, 'Z');
  EXPECT_EQ(Row(1, 1, 3), "top");
  EXPECT_EQ(WhereX(), 80);
  EXPECT_EQ(WhereY(), 25);

  // The widened window does the same.
  SetWindow(1, 1, 81, 25);
  GotoXY(80, 25);
  PutChar('W');
  SetWindow(1, 1, 80, 25);
  EXPECT_EQ(CellAt(80, 25).ch, 'W');
  EXPECT_EQ(Row(1, 1, 3), "top");

  // An ordinary write there scrolls.
  GotoXY(80, 25);
  PutChar('V');
  EXPECT_EQ(CellAt(80, 24).ch, 'V');
  EXPECT_EQ(Row(1, 1, 3), "   ");
}

TEST_F(ScreenTest, TranscriptIsPlainTextOneLinePerLineEnd) {
  Capture(ScreenOutput::Transcript);
  SetTextAttr(0x1E);
  Put("Hello\r\n");
  GotoXY(30, 5);
  ClearWindow();
  ClearToEndOfLine();
  TextColor(12);
  Put(std::string("\xAF Step...\r\n") + "\xC4\xC4 \x7F\a\b");
  Put("unfinished");
  EXPECT_EQ(captured, "Hello\n\xC2\xBB Step...\n");
  ScreenShutDown();
  EXPECT_EQ(captured, "Hello\n\xC2\xBB Step...\n\xE2\x94\x80\xE2\x94\x80 \xE2\x8C\x82unfinished\n");
  EXPECT_EQ(captured.find('\x1b'), std::string::npos);
}

TEST_F(ScreenTest, TerminalGetsChangedCellsInColour) {
  Capture(ScreenOutput::Terminal);
  ScreenFlush();  // draws the whole screen once
  EXPECT_NE(captured.find("\x1b[1;1H\x1b[0;37;40m "), std::string::npos);
  captured.clear();
  ScreenFlush();
  EXPECT_EQ(captured, "");  // nothing changed, nothing sent

  GotoXY(5, 2);
  SetTextAttr(0x9E);  // blinking yellow on blue
  Put(std::string("A\xAF"));
  SetTextAttr(0x04);
  PutChar('r');
  ScreenFlush();
  EXPECT_EQ(captured, "\x1b[2;5H\x1b[0;1;5;33;44mA\xC2\xBB\x1b[0;31;40mr\x1b[2;8H");

  captured.clear();
  SetWindow(1, 2, 80, 3);
  Put("\n\n");  // scrolls the window: the moved row is drawn again, and flushed at the line end
  EXPECT_NE(captured.find("\x1b[2;5H\x1b[0;37;40m   "), std::string::npos);
  captured.clear();
  PutChar('\a');
  EXPECT_EQ(captured, "\a");

  captured.clear();
  GotoXY(3, 1);
  ScreenShutDown();  // attributes reset, cursor at the model's (whole-screen) position
  EXPECT_EQ(captured, "\x1b[2;3H\x1b[0m");
}

TEST(Cp437, GlyphsAsUtf8) {
  EXPECT_STREQ(Cp437ToUtf8('A'), "A");
  EXPECT_STREQ(Cp437ToUtf8(175), "\xC2\xBB");      // »
  EXPECT_STREQ(Cp437ToUtf8(128), "\xC3\x87");      // Ç
  EXPECT_STREQ(Cp437ToUtf8(158), "\xE2\x82\xA7");  // ₧
  EXPECT_STREQ(Cp437ToUtf8(196), "\xE2\x94\x80");  // ─
  EXPECT_STREQ(Cp437ToUtf8(219), "\xE2\x96\x88");  // █
  EXPECT_STREQ(Cp437ToUtf8(225), "\xC3\x9F");      // ß
  EXPECT_STREQ(Cp437ToUtf8(254), "\xE2\x96\xA0");  // ■
  EXPECT_STREQ(Cp437ToUtf8(255), "\xC2\xA0");      // no-break space
  EXPECT_STREQ(Cp437ToUtf8(127), "\xE2\x8C\x82");  // ⌂
  EXPECT_STREQ(Cp437ToUtf8(13), "\r");
  // Every upper glyph is a distinct non-ASCII character.
  std::set<std::string> seen;
  for (int c = 128; c < 256; ++c) {
    const std::string glyph = Cp437ToUtf8(static_cast<std::uint8_t>(c));
    EXPECT_GE(glyph.size(), 2u) << c;
    EXPECT_TRUE(seen.insert(glyph).second) << c;
  }
}
