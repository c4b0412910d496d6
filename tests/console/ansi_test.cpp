#include "console/ansi.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/screen.h"

using namespace console;

namespace {

std::string Esc(const std::string& rest) { return "\x1b" + rest; }

class AnsiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ScreenStartUpWith(platform::ScreenOutput::None);
    platform::SetWindow(1, 1, 80, 25);
    platform::SetTextAttr(7);
    platform::ClearWindow();
    AnsiStartUp();
  }
  static std::string RowText(int row, int from, int count) {
    std::string text;
    for (int column = from; column < from + count; ++column)
      text += static_cast<char>(platform::CellAt(column, row).ch);
    return text;
  }
  static void ExpectCursor(int column, int row) {
    EXPECT_EQ(platform::WhereX(), column);
    EXPECT_EQ(platform::WhereY(), row);
  }
};

TEST_F(AnsiTest, RenditionSequences) {
  struct Case {
    std::uint8_t before;
    const char* params;
    std::uint8_t after;
  };
  const Case cases[] = {
      {0x9E, "", 0x07},   {0x9E, "0", 0x07},  {0x07, "1;33", 0x0E},          {0x0E, "33", 0x0E}, {0x1B, "7", 0x31},
      {0x9B, "7", 0xB1},  {0x07, "5", 0x87},  {0x07, "0;1;5;37;47", 0xFF},   {0x1F, "41", 0x4F}, {0x4F, "30", 0x48},
      {0x07, ";1", 0x0F}, {0x0C, "99", 0x0C}, {0x0C, "2;38;48;99999", 0x0C}, {0x0C, "1;", 0x0C}, {0x04, "1;", 0x0C},
  };
  for (const Case& c : cases) {
    platform::SetTextAttr(c.before);
    AnsiWrite(Esc("[") + c.params + "m");
    EXPECT_EQ(platform::TextAttr(), c.after) << c.params;
    EXPECT_EQ(AnsiInterpreter.escState, 0);
  }
}

TEST_F(AnsiTest, EveryColourTextGivesItsPcColours) {
  for (int fg = 0; fg < 32; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      platform::SetTextAttr(0x5A);
      AnsiWrite(AnsiColourText(fg, bg));
      const int expected = (fg & 15) | (bg << 4) | (fg >= BlinkOffset ? 0x80 : 0);
      ASSERT_EQ(platform::TextAttr(), expected) << fg << "/" << bg;
    }
  }
  EXPECT_EQ(RowText(1, 1, 3), "   ");
  ExpectCursor(1, 1);
}

TEST_F(AnsiTest, ColourTexts) {
  EXPECT_EQ(AnsiColourText(31, 7), Esc("[0;1;5;37;47m"));
  EXPECT_EQ(AnsiColourText(31, 7).size(), 14u);
  EXPECT_EQ(AnsiWhite(), Esc("[0;1;37;40m"));
  // Blue and red, cyan and brown change places in ANSI's order.
  EXPECT_EQ(AnsiColourText(1, 4), Esc("[0;34;41m"));
  EXPECT_EQ(AnsiColourText(6, 3), Esc("[0;33;46m"));
  EXPECT_EQ(AnsiColourText(16 + 4, 0), Esc("[0;5;31;40m"));
  struct Shortcut {
    std::string (*text)();
    int fg, bg;
  };
  const Shortcut shortcuts[] = {
      {AnsiGreen, 2, 0},     {AnsiLightBlue, 9, 0}, {AnsiLightGreen, 10, 0},
      {AnsiLightRed, 12, 0}, {AnsiYellow, 14, 0},   {AnsiWhite, 15, 0},
  };
  for (const Shortcut& s : shortcuts) EXPECT_EQ(s.text(), AnsiColourText(s.fg, s.bg)) << s.fg << "/" << s.bg;
}

TEST_F(AnsiTest, SeparatorLine) {
  ASSERT_EQ(SeparatorLine.size(), 79u);
  EXPECT_EQ(SeparatorLine.substr(0, 5), "-=-=-");
  EXPECT_EQ(SeparatorLine.back(), '-');
  EXPECT_EQ(std::count(SeparatorLine.begin(), SeparatorLine.end(), '-'), 40);
  EXPECT_EQ(std::count(SeparatorLine.begin(), SeparatorLine.end(), '='), 39);
}

TEST_F(AnsiTest, CursorPositioning) {
  AnsiWrite(Esc("[99;99H"));
  ExpectCursor(80, 25);
  AnsiWrite(Esc("[H"));
  ExpectCursor(1, 1);
  AnsiWrite(Esc("[5;10H"));
  ExpectCursor(10, 5);
  AnsiWrite(Esc("[;7f"));
  ExpectCursor(7, 1);
  AnsiWrite(Esc("[99999;123456H"));  // 16-bit values, still limited
  ExpectCursor(80, 25);
  AnsiWrite(Esc("[10;78H") + Esc("[5C"));
  ExpectCursor(80, 10);
  AnsiWrite(Esc("[10;3H") + Esc("[5D"));
  ExpectCursor(1, 10);
  AnsiWrite(Esc("[C"));
  ExpectCursor(2, 10);
  AnsiWrite(Esc("[3A"));
  ExpectCursor(2, 7);
  AnsiWrite(Esc("[99A"));
  ExpectCursor(2, 1);
  AnsiWrite(Esc("[0B"));
  ExpectCursor(2, 2);
  AnsiWrite(Esc("[99B"));
  ExpectCursor(2, 25);
  EXPECT_EQ(RowText(1, 1, 80), std::string(80, ' '));
}

TEST_F(AnsiTest, TargetsOutsideASmallerWindowAreIgnored) {
  platform::SetWindow(1, 6, 80, 24);  // the window under the banner
  AnsiWrite(Esc("[10;5H"));
  ExpectCursor(5, 10);
  AnsiWrite(Esc("[25;1H"));
  ExpectCursor(5, 10);
  AnsiWrite(Esc("[99B"));
  ExpectCursor(5, 10);
  AnsiWrite(Esc("[19;5H") + "x");
  EXPECT_EQ(platform::CellAt(5, 24).ch, 'x');
}

TEST_F(AnsiTest, SaveAndRestore) {
  AnsiWrite(Esc("[4;6H") + Esc("[u"));  // nothing saved yet: stays
  ExpectCursor(6, 4);
  AnsiWrite(Esc("[s") + Esc("[20;70H") + Esc("[u"));
  ExpectCursor(6, 4);
}

TEST_F(AnsiTest, ClearingKeepsTheAttribute) {
  AnsiWrite("abcdef");
  AnsiWrite(Esc("[1;3H") + Esc("[1;44m") + Esc("[K"));
  EXPECT_EQ(RowText(1, 1, 6), "ab    ");
  EXPECT_EQ(platform::CellAt(3, 1).attr, 0x1F);
  EXPECT_EQ(platform::CellAt(80, 1).attr, 0x1F);
  EXPECT_EQ(platform::CellAt(2, 1).attr, 0x07);
  ExpectCursor(3, 1);

  AnsiWrite(Esc("[10;10Hxyz") + Esc("[0;32m") + AnsiClearScreenCode);
  EXPECT_EQ(platform::CellAt(10, 10).ch, ' ');
  EXPECT_EQ(platform::CellAt(10, 10).attr, 0x02);
  ExpectCursor(1, 1);

  AnsiWrite(Esc("[10;10Hxyz") + "\f");
  EXPECT_EQ(platform::CellAt(10, 10).ch, ' ');
  ExpectCursor(1, 1);
}

TEST_F(AnsiTest, AbandonedAndDroppedSequences) {
  platform::SetTextAttr(0x1E);
  AnsiWrite(Esc("[2h") + "ok");
  EXPECT_EQ(RowText(1, 1, 3), "ok ");
  EXPECT_EQ(platform::TextAttr(), 0x1E);

  AnsiWrite(std::string("\r") + Esc("x") + "y");
  EXPECT_EQ(RowText(1, 1, 3), "yk ");

  AnsiWrite(std::string("\r") + Esc("[?7h"));
  EXPECT_EQ(RowText(1, 1, 3), "7h ");

  AnsiWrite(std::string("\r") + Esc("[5") + Esc("") + "[1mQ");
  EXPECT_EQ(RowText(1, 1, 4), "[1mQ");
  EXPECT_EQ(platform::TextAttr(), 0x1E);
}

TEST_F(AnsiTest, SequenceSplitOverTwoTexts) {
  AnsiWrite(Esc("[1;"));
  EXPECT_EQ(AnsiInterpreter.escState, 2);
  AnsiWrite("31mR");
  EXPECT_EQ(platform::TextAttr(), 0x0C);
  EXPECT_EQ(platform::CellAt(1, 1).ch, 'R');
  EXPECT_EQ(platform::CellAt(1, 1).attr, 0x0C);
  AnsiWrite("\x1b");
  AnsiWrite("");
  AnsiWrite("[0m");
  EXPECT_EQ(platform::TextAttr(), 0x07);
  ExpectCursor(2, 1);
}

TEST_F(AnsiTest, OverlongParametersAreCapped) {
  AnsiWrite(Esc("[") + std::string(300, '1'));
  EXPECT_EQ(AnsiInterpreter.escParams.size(), 255u);
  platform::SetTextAttr(0x0C);
  AnsiWrite("m");
  EXPECT_EQ(platform::TextAttr(), 0x0C);
  EXPECT_TRUE(AnsiInterpreter.escParams.empty());
  EXPECT_EQ(AnsiInterpreter.escState, 0);
  AnsiWrite(Esc("[5;5H") + Esc("[") + std::string(300, ';') + "H");
  ExpectCursor(1, 1);
}

TEST_F(AnsiTest, Tabs) {
  AnsiWrite("\t");
  ExpectCursor(8, 1);
  AnsiWrite("\t");
  ExpectCursor(16, 1);
  AnsiWrite(Esc("[1;79H") + "\t");
  ExpectCursor(80, 1);
  AnsiWrite("\t");
  ExpectCursor(80, 1);
  EXPECT_EQ(RowText(1, 1, 80), std::string(80, ' '));
}

TEST_F(AnsiTest, LastCellDoesNotScroll) {
  AnsiWrite("top");
  AnsiWrite(Esc("[25;1H") + "bottom");
  AnsiWrite(Esc("[25;80H") + "Z");
  EXPECT_EQ(platform::CellAt(80, 25).ch, 'Z');
  EXPECT_EQ(RowText(1, 1, 3), "top");
  EXPECT_EQ(RowText(25, 1, 6), "bottom");
  // Elsewhere the last column still wraps.
  AnsiWrite(Esc("[24;80H") + "W");
  EXPECT_EQ(platform::CellAt(80, 24).ch, 'W');
  ExpectCursor(1, 25);
  EXPECT_EQ(RowText(1, 1, 3), "top");
}

TEST_F(AnsiTest, StatusLineEndsTheLine) {
  StatusLine(AnsiLightRed() + std::string(1, Chevron) + " Fail");
  EXPECT_EQ(platform::CellAt(1, 1).ch, 0xAF);
  EXPECT_EQ(platform::CellAt(1, 1).attr, 0x0C);
  EXPECT_EQ(RowText(1, 2, 5), " Fail");
  ExpectCursor(1, 2);
  AnsiWriteLn("");
  ExpectCursor(1, 3);
}

TEST_F(AnsiTest, AnyBytesKeepTheCursorOnTheScreen) {
  std::uint32_t seed = 12345;
  for (int round = 0; round < 200; ++round) {
    std::string text;
    for (int k = 0; k < 300; ++k) {
      seed = seed * 1103515245u + 12345u;
      // Mostly the characters of sequences, so that many of them are complete.
      const char pool[] = "\x1b[0123456789;;HfABCDJKmsu?\t\f\r\nx";
      text += (seed >> 28) < 12 ? pool[(seed >> 16) % (sizeof pool - 1)] : static_cast<char>(seed >> 20);
    }
    AnsiWrite(text);
    ASSERT_GE(platform::WhereX(), 1);
    ASSERT_LE(platform::WhereX(), 80);
    ASSERT_GE(platform::WhereY(), 1);
    ASSERT_LE(platform::WhereY(), 25);
    ASSERT_LE(AnsiInterpreter.escParams.size(), 255u);
  }
}

}  // namespace
