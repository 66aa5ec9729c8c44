// The frame-number log window and the interface error log window.
#include <gtest/gtest.h>

#include "packet/form_frame_num_log.h"
#include "packet/form_ndis_log.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

// Adds nothing to ServicesTest; the tests use its fake dialogs, virtual clock and temporary files.
class FrameNumLogTest : public ServicesTest {};

// Each memo line is written followed by CRLF, the last one too, and the first save dialog proposes
// FRAMENUM.TXT with a text-file filter.
TEST_F(FrameNumLogTest, SavesTheLinesWithCrLfUnderTheChosenName) {
  TFormFrameNumLog log(dialogs_);
  EXPECT_EQ(log.Caption(), "Log");
  log.MemoFrameNums.Add("Received Frame numbers:");
  log.MemoFrameNums.Add("10:00:00 : 17");
  const std::string first = TempPath("numbers.txt");
  dialogs_.FileAnswers.push_back(first);
  log.BtnSaveToTextfile.Click();
  ASSERT_EQ(dialogs_.FileDialogs.size(), 1u);
  EXPECT_EQ(dialogs_.FileDialogs[0].FileName, "FRAMENUM.TXT");
  EXPECT_EQ(dialogs_.FileDialogs[0].Filter, "Textfiles|*.TXT");
  EXPECT_EQ(ReadFile(first), "Received Frame numbers:\r\n10:00:00 : 17\r\n");

  // The next save proposes the name chosen last; a cancelled dialog writes nothing.
  log.BtnSaveToTextfile.Click();
  EXPECT_EQ(dialogs_.FileDialogs[1].FileName, first);
  EXPECT_TRUE(dialogs_.Messages.empty());
}

// The answer points into a folder that does not exist, so the save fails with one error message
// naming that path, and an existing file stays as it was.
TEST_F(FrameNumLogTest, AFailedSaveIsShownAndKeepsTheOldFile) {
  TFormFrameNumLog log(dialogs_);
  log.MemoFrameNums.Add("1");
  WriteFile(TempPath("kept.txt"), "old");
  dialogs_.FileAnswers.push_back(TempPath("no-such-folder/numbers.txt"));
  log.BtnSaveToTextfile.Click();
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Icon, MsgIcon::Error);
  EXPECT_NE(dialogs_.Messages[0].Text.find("no-such-folder"), std::string::npos);
  EXPECT_EQ(ReadFile(TempPath("kept.txt")), "old");
}

TEST_F(FrameNumLogTest, ClearEmptiesTheMemo) {
  TFormFrameNumLog log(dialogs_);
  log.MemoFrameNums.Add("1");
  log.BtnClear.Click();
  EXPECT_TRUE(log.MemoFrameNums.Lines().empty());
}

TEST_F(FrameNumLogTest, TheInterfaceErrorLogAddsTimedLinesAndShowsItself) {
  TFormNDISLog log(time_);
  // The window is hidden until errors are added; after them it is visible.
  EXPECT_FALSE(log.Visible());
  log.AddError("SendPacket", "Couldn\u00B4t send Packet");
  // 3723000 ms is 1 h 2 min 3 s, so with the clock at 10:00:00 for the first line, the second line
  // is stamped 11:02:03.
  time_.Advance(3723000);
  log.AddError("Echo", "x");
  EXPECT_TRUE(log.Visible());
  EXPECT_EQ(log.MemoNDISLog.Lines(),
            (std::vector<std::string>{"10:00:00 : Error in SendPacket : Couldn\u00B4t send Packet",
                                      "11:02:03 : Error in Echo : x"}));
}

}  // namespace
}  // namespace corv::testing
