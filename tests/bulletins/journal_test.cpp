#include <gtest/gtest.h>

#include "bulletins/journal.h"
#include "bulletins/markup.h"
#include "support/files.h"
#include "support/testgame.h"

using namespace bulletins;

namespace {

TEST(JournalWindowStart, LastLinesOfTheLog) {
  struct Case {
    std::uint32_t count, lines, start;
  };
  for (Case c : {Case{10, 3, 7},
                 {10, 10, 0},
                 {10, 11, 0},
                 {10, 0, 10},
                 {0, 5, 0},
                 {32767, 32767, 0},
                 {70000, 32767, 37233},
                 {4000000000u, 65535, 4000000000u - 65535}})
    EXPECT_EQ(JournalWindowStart(c.count, c.lines), c.start) << c.count << " " << c.lines;
}

class JournalTest : public testgame::GameTest {
 protected:
  void MakeLog(int records) {
    testgame::Game g;
    for (int k = 0; k < records; ++k) g.log.push_back(host::LogRecord{"~c" + std::to_string(k) + "  "});
    Install(g);
  }
};

TEST_F(JournalTest, WindowOfTheLatestRecordsInEveryOpenForm) {
  MakeLog(10);
  BulletinFiles files;
  for (auto [form, name] : {std::pair{Form::Ascii, "J.ASC"}, {Form::PcBoard, "J"}}) {
    Bulletin& b = BulletinOf(files, BulletinKind::Journal, form);
    ASSERT_EQ(platform::CreateTextOut(name, b.out), 0);
    b.open = true;
  }
  ASSERT_FALSE(WriteJournals(files, game, 3));
  EXPECT_EQ(platform::CloseTextOut(BulletinOf(files, BulletinKind::Journal, Form::Ascii).out), 0);
  EXPECT_EQ(platform::CloseTextOut(BulletinOf(files, BulletinKind::Journal, Form::PcBoard).out), 0);
  EXPECT_EQ(testsupport::ReadFile(dir / "J.ASC"), "7  \r\n8  \r\n9  \r\n");
  EXPECT_EQ(testsupport::ReadFile(dir / "J"), "@X027@X07\r\n@X028@X07\r\n@X029@X07\r\n");
}

TEST_F(JournalTest, NoLinesForZeroLinesOrAnEmptyLog) {
  for (int records : {0, 4}) {
    MakeLog(records);
    BulletinFiles files;
    Bulletin& b = BulletinOf(files, BulletinKind::Journal, Form::Ascii);
    ASSERT_EQ(platform::CreateTextOut("J.ASC", b.out), 0);
    b.open = true;
    ASSERT_FALSE(WriteJournals(files, game, records == 0 ? 32767 : 0));
    EXPECT_EQ(platform::CloseTextOut(b.out), 0);
    EXPECT_EQ(testsupport::ReadFile(dir / "J.ASC"), "");
    ASSERT_FALSE(host::CloseHostFiles(game));
    open = false;
  }
}

TEST_F(JournalTest, MissingLogIsCreatedEmpty) {
  MakeLog(0);
  std::filesystem::remove(dir / "SLOPENG.DAT");
  BulletinFiles files;
  ASSERT_FALSE(WriteJournals(files, game, 32767));
  EXPECT_TRUE(std::filesystem::exists(dir / "SLOPENG.DAT"));
}

TEST(JournalLine, EachFormTranslatesTheMarkup) {
  EXPECT_EQ(TranslateMarkup("~Ba ", Form::Ascii), "a ");
  EXPECT_EQ(TranslateMarkup("~Ba ", Form::Ansi), "\x1B[0;1;31;40ma\x1B[0;37;40m");
  EXPECT_EQ(TranslateMarkup("~Ba ", Form::WildCat), "@0C@a@07@");
}

}  // namespace
