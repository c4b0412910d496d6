#include "util/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>

#include "support/files.h"

using namespace util;

namespace {

std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

TEST(FillText, CountsAndNonPositive) {
  EXPECT_EQ(FillText(3, '*'), "***");
  EXPECT_EQ(FillText(0, '*'), "");
  EXPECT_EQ(FillText(-5, '*'), "");
  EXPECT_EQ(FillText(32767, '-').size(), 255u);
}

TEST(Trim, BlanksOnlyAndOtherCharacters) {
  EXPECT_EQ(TrimLeft("   "), "");
  EXPECT_EQ(TrimRight("   "), "");
  EXPECT_EQ(TrimLeft("  a b  "), "a b  ");
  EXPECT_EQ(TrimRight("  a b  "), "  a b");
  // Only character 32 is a blank.
  EXPECT_EQ(TrimRight("a\t"), "a\t");
  EXPECT_EQ(RemoveBlanks(" 1 2\t3 "), "12\t3");
}

TEST(PadText, PadsButNeverCuts) {
  EXPECT_EQ(PadText("abc", 2, true), "abc");
  EXPECT_EQ(PadText("abc", 2, false), "abc");
  EXPECT_EQ(PadText("abc", 5, false), "  abc");
  EXPECT_EQ(PadText("abc", 5, true), "abc  ");
  EXPECT_EQ(PadText("abc", -3, true), "abc");
  const std::string longText(300, 'x');
  EXPECT_EQ(PadText(longText, 10, true), longText);
}

// Padding ends by column 79; the text is never cut.
TEST(FitLastColumn, PaddingGivesWayAtColumn79) {
  struct Case {
    const char* padded;
    std::size_t start;
    bool padRight;
    const char* fitted;
  } cases[] = {
      {"Scout   ", 72, true, "Scout   "},   // ends at 79
      {"Scout   ", 73, true, "Scout  "},    // one past: one blank goes
      {"Scout   ", 76, true, "Scout"},      // the text reaches 80 and stays
      {"Scout   ", 90, true, "Scout"},      // a long line keeps its text
      {"        ", 79, true, " "},          // all blanks: to column 79
      {"   1,234", 73, false, "  1,234"},   // right-aligned: its right edge back at 79
      {"   1,234", 75, false, "1,234"},     // all its padding
      {"   1,234", 76, false, "   1,234"},  // too little padding: left where it was
      {"   1,234", 72, false, "   1,234"},  // ends at 79 already
      {"", 90, false, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FitLastColumn(c.padded, c.start, c.padRight), c.fitted) << c.padded << " at " << c.start;
}

TEST(CenterText, OddSurplusGoesRight) {
  EXPECT_EQ(CenterText("abc", 8), "  abc   ");
  EXPECT_EQ(CenterText("abcd", 8), "  abcd  ");
  EXPECT_EQ(CenterText("abcdefgh", 8), "abcdefgh");
  EXPECT_EQ(CenterText("abcdefghij", 8), "abcdefghij");
  EXPECT_EQ(CenterText("", 3), "   ");
  const std::string banner = "SL-VICTOR  v1.3. (Gamma Run 4 Compatible)";
  const std::string centred = CenterText(banner, 79);
  ASSERT_EQ(centred.size(), 79u);
  EXPECT_EQ(centred.find('S'), (79 - banner.size()) / 2);
}

TEST(IntToText, WidthAndNeverCut) {
  EXPECT_EQ(IntToText(-42, 5), "  -42");
  EXPECT_EQ(IntToText(123456, 3), "123456");
  EXPECT_EQ(IntToText(0, 0), "0");
  EXPECT_EQ(IntToText(INT32_MIN, 0), "-2147483648");
  EXPECT_EQ(IntToText(INT32_MAX, 11), " 2147483647");
}

TEST(RealToText, WholeNumbersAndDecimals) {
  EXPECT_EQ(RealToText(1995, 4, 0), "1995");
  EXPECT_EQ(RealToText(7, 2, 0), " 7");
  EXPECT_EQ(RealToText(-3, 0, 0), "-3");
  EXPECT_EQ(RealToText(2.5, 6, 2), "  2.50");
  EXPECT_EQ(RealToText(-0.001, 0, 2), "0.00");
}

TEST(GroupThousands, KeepsRightAlignedWidth) {
  EXPECT_EQ(GroupThousands(IntToText(1234567, 17)), Blanks(8) + "1,234,567");
  EXPECT_EQ(GroupThousands(IntToText(999, 17)), IntToText(999, 17));
  EXPECT_EQ(GroupThousands(IntToText(1000, 17)), Blanks(12) + "1,000");
  EXPECT_EQ(GroupThousands("1234"), "1,234");
  EXPECT_EQ(GroupThousands("123"), "123");
  EXPECT_EQ(GroupThousands("-123"), "-123");
  EXPECT_EQ(GroupThousands("-1234"), "-1,234");
  EXPECT_EQ(GroupThousands("-2147483648"), "-2,147,483,648");
  EXPECT_EQ(GroupThousands(""), "");
  EXPECT_EQ(GroupThousands("12"), "12");
}

TEST(TextToInt, Cases) {
  struct Case {
    const char* text;
    std::int32_t value;
  };
  const Case cases[] = {
      {" 1 2 ", 12},
      {"$1F", 31},
      {"$1f", 31},
      {"-$10", -16},
      {"+7", 7},
      {"12a", 0},
      {"2147483648", 0},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"-2147483649", 0},
      {"$80000000", 0},
      {"$7FFFFFFF", 2147483647},
      {"", 0},
      {"   ", 0},
      {"-", 0},
      {"$", 0},
      {"+-1", 0},
      {"$G", 0},
      {"99999999999999999999999", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TextToInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(ValidFileName, IsOneFileNameInItsDirectory) {
  for (const char* good : {"SLX1BULL", "slx1bull", "A.B", "CONSOLE", "COM10", "LPT0", "COM", "NULL.X", "AUXI"})
    EXPECT_TRUE(ValidFileName(good)) << good;
  for (const char* bad : {"", "MY*FILE", "GOOD.B*D", ".ANS", ".hidden", "..", "A..B", "A.B.C", "A.", "../escaped",
                          "..\\winesc", "../../x", "A B", "ABC\x80", "A\\B", "A/B", "C:X"})
    EXPECT_FALSE(ValidFileName(bad)) << bad;
  for (char ch : std::string("\"*+,/:;<=>?[]^|")) EXPECT_FALSE(ValidFileName(std::string("A") + ch)) << ch;
  EXPECT_TRUE(ValidFileName("!#$%&'()-@_`{}~"));
  // Windows opens a device for these in any directory, also with an extension.
  for (const char* device : {"CON", "con", "NUL", "Nul.txt", "AUX", "AUX.DB", "PRN", "COM1", "com9.asc", "LPT1", "LPT9",
                             "lpt5.X", "CLOCK$", "CONIN$", "CONOUT$"}) {
    EXPECT_FALSE(ValidFileName(device)) << device;
    EXPECT_TRUE(IsDeviceName(device)) << device;
  }
}

TEST(ValidLastFileName, JudgesTheNameAfterItsDirectory) {
  for (const char* good :
       {"SLHIST.DB", "hdir/history.db", "..\\shared\\SLHIST.DB", "C:\\BBS\\a.b.c", "x", "my history+1.db"})
    EXPECT_TRUE(ValidLastFileName(good)) << good;
  for (const char* bad :
       {"",       "hdir/",    "hdir\\",       "..",    "hdir/..", ".",   "a/.hidden", "a.",  "a ",  "COM1",
        "AUX.DB", "hdir/NUL", "hdir\\con.db", "C:AUX", "LPT9.x",  "a*b", "a?b",       "a|b", "a<b", "a\tb"})
    EXPECT_FALSE(ValidLastFileName(bad)) << bad;
}

TEST(CountryUpperText, BuiltInTable) {
  ResetCountryCaseTable();
  EXPECT_EQ(CountryUpperText("10:05:07 pm"), "10:05:07 PM");
  EXPECT_EQ(CountryUpperText("\x82\x83"),
            "\x90"
            "A");
  EXPECT_EQ(CountryUpperText("\xA4\x81\x94\xFF"), "\xA5\x9A\x99\xFF");
  EXPECT_EQ(CountryUpperText(std::string("a\0b", 3)), std::string("A\0B", 3));
  for (std::size_t code = 0; code < 128; ++code) {
    const std::size_t expected = (code >= 'a' && code <= 'z') ? code - 32 : code;
    EXPECT_EQ(CountryCaseTable[code], expected) << code;
  }
}

TEST(TextOperations, AnyBytesAreSafe) {
  std::uint32_t seed = 99;
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const int length = round % 2 ? 300 : round % 12;
    for (int k = 0; k < length; ++k) {
      seed = seed * 1103515245u + 12345u;
      text += static_cast<char>(seed >> 23);
    }
    EXPECT_EQ(CountryUpperText(text).size(), text.size());
    EXPECT_EQ(PadText(text, 255, round % 3 == 0).size(), std::max<std::size_t>(text.size(), 255));
    EXPECT_GE(CenterText(text, 200).size(), text.size());
    EXPECT_GE(GroupThousands(text).size(), TrimLeft(text).size());
    TextToInt(text);
    ValidFileName(text);
    RemoveBlanks(text);
  }
}

}  // namespace
