/*
 * Checks the dialog service used without a display: every call writes one line through the
 * supplied callback and returns at once. A question prints its buttons and the caller's default as
 * the answer, except that OK-only always answers OK. The save dialog reports a cancel and returns
 * nothing, and the browser refuses to open the page.
 */
#include "common/headless_dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corv {
namespace {

TEST(HeadlessDialogs, WriteTheQuestionAndAnswerWithTheDefault) {
  std::vector<std::string> lines;
  std::vector<MsgIcon> icons;
  HeadlessDialogs d([&](MsgIcon icon, const std::string& line) {
    icons.push_back(icon);
    lines.push_back(line);
  });
  EXPECT_EQ(d.Message(MsgIcon::Confirmation, "Löschen: All events ?", MsgButtons::YesNo, MsgResult::No), MsgResult::No);
  EXPECT_EQ(d.Message(MsgIcon::Warning, "Overwrite?", MsgButtons::YesNo, MsgResult::Yes), MsgResult::Yes);
  // With only OK there is nothing to choose, whatever default the caller named.
  EXPECT_EQ(d.Message(MsgIcon::Error, "Couldn´t send Packet", MsgButtons::Ok, MsgResult::Cancel), MsgResult::Ok);
  FileDialogOptions save;
  save.Title = "Save Vantor Corvameter Program Log";
  EXPECT_FALSE(d.SaveFile(save).has_value());
  // The browser's callback records lines only, so icons holds entries for the dialog's calls
  // alone.
  HeadlessBrowser b([&](MsgIcon, const std::string& line) { lines.push_back(line); });
  EXPECT_FALSE(b.Open("HELP/Corv-E.htm#Log"));

  EXPECT_EQ(lines, (std::vector<std::string>{"Löschen: All events ? [Yes/No] -> No", "Overwrite? [Yes/No] -> Yes",
                                             "Couldn´t send Packet",
                                             "Save Vantor Corvameter Program Log [save file] -> cancelled (no display)",
                                             "Not opened (no display): HELP/Corv-E.htm#Log"}));
  // Index 2 is the third Message call, the OK-only error.
  EXPECT_EQ(icons[2], MsgIcon::Error);
}

}  // namespace
}  // namespace corv
