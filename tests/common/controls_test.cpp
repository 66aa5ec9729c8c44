/*
 * Exercises form controls on a form built like the sender window: value rules and their stored
 * text forms, button clicks, list selections, change notifications and show/hide calls. Controls
 * bound to an INI section and key with SetStorage are loaded and saved by LoadFormSettings and
 * SaveFormSettings through IniFile, and the test checks what the file keeps. Grids are written to
 * and read back from a comma-separated cell text and written as an HTML table.
 */
#include "common/controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/form.h"
#include "common/form_settings.h"
#include "common/grid_files.h"
#include "common/ini_file.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

class SenderLikeForm final : public Form {
 public:
  // SetStorage binds each control to a section and key; the button gets none and is not written by
  // the save below.
  SenderLikeForm() : Form("FormSendPkts", "Sender:") {
    SpinEditSendDelay.SetStorage("Send", "SendDelay");
    CheckBoxEcho.SetStorage("Send", "Echo");
    RadioGroupDestType.SetStorage("Send", "DestType");
    EditFileName.SetStorage("Send", "FileName");
  }
  void OnShow() override { ++shows; }
  void OnHide() override { ++hides; }

  // Starts at 20 within 1 to 1000, as the clamping test shows: 5000 becomes 1000 and -3 becomes 1.
  SpinEdit SpinEditSendDelay{*this, "SpinEditSendDelay", 20, 1, 1000};
  CheckBox CheckBoxEcho{*this, "CheckBoxEcho", "Echo"};
  RadioGroup RadioGroupDestType{*this, "RadioGroupDestType", "Destination", {"MAC", "IP-ICMP", "IP-UDP"}};
  Edit EditFileName{*this, "EditFileName"};
  Button BtnStartSEND{*this, "BtnStartSEND", "Start"};
  int shows = 0, hides = 0;
};

TEST(Controls, ValuesKeepTheirRulesAndStoredTextForms) {
  SenderLikeForm f;
  f.SpinEditSendDelay.SetValue(5000);
  EXPECT_EQ(f.SpinEditSendDelay.Value(), 1000);
  f.SpinEditSendDelay.SetValue(-3);
  EXPECT_EQ(f.SpinEditSendDelay.Value(), 1);

  // Cases run in order on the same form, so each rejected text must leave the value the previous
  // case set, such as "40".
  struct Case {
    Control* control;
    std::string text;
    bool accepted;
    std::string after;
  } cases[] = {
      {&f.SpinEditSendDelay, " 40 ", true, "40"},
      {&f.SpinEditSendDelay, "abc", false, "40"},
      {&f.SpinEditSendDelay, "4e1", false, "40"},
      {&f.SpinEditSendDelay, "99999999999", false, "40"},
      {&f.CheckBoxEcho, "2", true, "1"},
      {&f.CheckBoxEcho, "0", true, "0"},
      {&f.CheckBoxEcho, "yes", false, "0"},
      {&f.RadioGroupDestType, "2", true, "2"},
      {&f.RadioGroupDestType, "3", false, "2"},
      {&f.RadioGroupDestType, "-1", true, "-1"},
      {&f.EditFileName, "C:\\a b.txt", true, "C:\\a b.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control->Name() + " <- " + c.text);
    // A spin edit trims spaces but rejects letters, exponent forms and numbers too large; a check
    // box takes any number and stores non-zero as "1"; the radio group, with three items, rejects
    // 3 but accepts -1 for no selection.
    EXPECT_EQ(c.control->SetValueText(c.text), c.accepted);
    EXPECT_EQ(c.control->ValueText(), c.after);
  }
}

TEST(Controls, ListsButtonsAndNotifications) {
  SenderLikeForm f;
  std::vector<std::string> seen;
  // The callback receives nullptr for changes of the form itself, so the form's own name is
  // recorded then.
  const int id = f.Subscribe([&](Control* c, ControlChange change, int) {
    seen.push_back((c ? c->Name() : f.Name()) + ":" + std::to_string(static_cast<int>(change)));
  });
  int clicks = 0;
  f.BtnStartSEND.OnClick = [&] { ++clicks; };
  f.BtnStartSEND.Click();
  f.BtnStartSEND.SetEnabled(false);
  // Disabling the button notifies a change, while the click on it afterwards does nothing, so
  // clicks stays at 1.
  f.BtnStartSEND.Click();  // a disabled button cannot be clicked
  EXPECT_EQ(clicks, 1);

  f.RadioGroupDestType.SetItemIndex(7);  // outside the list: nothing selected
  EXPECT_EQ(f.RadioGroupDestType.ItemIndex(), -1);
  f.RadioGroupDestType.SetItemIndex(1);
  EXPECT_EQ(f.RadioGroupDestType.SelectedText(), "IP-ICMP");
  f.RadioGroupDestType.SetItems({"MAC"});  // the selection no longer exists
  EXPECT_EQ(f.RadioGroupDestType.ItemIndex(), -1);

  // The second Show of a shown form neither calls OnShow nor notifies; the two form entries in the
  // expected list come from one Show and one Hide.
  f.Show();
  f.Show();
  f.Hide();
  EXPECT_EQ(f.shows, 1);
  EXPECT_EQ(f.hides, 1);
  f.SpinEditSendDelay.SetValue(20);  // unchanged: no notification
  EXPECT_EQ(seen, (std::vector<std::string>{"BtnStartSEND:2", "RadioGroupDestType:0", "RadioGroupDestType:1",
                                            "RadioGroupDestType:0", "FormSendPkts:2", "FormSendPkts:2"}));
  // After Unsubscribe the checked change adds nothing to seen.
  f.Unsubscribe(id);
  f.CheckBoxEcho.SetChecked(true);
  EXPECT_EQ(seen.size(), 6u);
  EXPECT_EQ(f.Find("CheckBoxEcho"), &f.CheckBoxEcho);
  EXPECT_EQ(f.Find("Nothing"), nullptr);

  // With the last argument true, text outside the list is kept as typed, with ItemIndex -1.
  ComboBox combo(f, "ComboBoxDestIPAddr", {"10.0.0.1", "10.0.0.2"}, true);
  combo.SetText("10.0.0.2");
  EXPECT_EQ(combo.ItemIndex(), 1);
  combo.SetText("station-7");
  EXPECT_EQ(combo.ItemIndex(), -1);
  EXPECT_EQ(combo.Text(), "station-7");
}

class FormSettingsTest : public ServicesTest {};

// The INI holds an unreadable SendDelay, a non-zero Echo, a key no control uses, a comment and
// another section.
TEST_F(FormSettingsTest, RegistryDrivesLoadingAndSaving) {
  const std::string path = TempPath("CORV.INI");
  WriteFile(path, "; kept\r\n[Send]\r\nSendDelay=abc\r\nEcho=2\r\nUnknownKey=stays\r\n[Other]\r\nx=1\r\n");
  SenderLikeForm f;
  f.RadioGroupDestType.SetItemIndex(2);
  IniFile ini(path);
  ASSERT_TRUE(ini.Load());
  // LoadFormSettings returns the section/key of each value it could not read; here only SendDelay
  // fails.
  EXPECT_EQ(LoadFormSettings(f, ini), std::vector<std::string>{"Send/SendDelay"});
  EXPECT_EQ(f.SpinEditSendDelay.Value(), 20);      // not a number: the current value stays
  EXPECT_TRUE(f.CheckBoxEcho.Checked());           // any non-zero number reads as true
  EXPECT_EQ(f.RadioGroupDestType.ItemIndex(), 2);  // missing key: unchanged

  f.SpinEditSendDelay.SetValue(30);
  f.EditFileName.SetText("file.bin");
  EXPECT_TRUE(SaveFormSettings(f, ini).empty());
  ASSERT_TRUE(ini.Save());
  // Saving keeps the comment, the unknown key and the section order, rewrites known keys in place
  // and appends keys not yet present at the end of their section.
  EXPECT_EQ(ReadFile(path),
            "; kept\r\n[Send]\r\nSendDelay=30\r\nEcho=1\r\nUnknownKey=stays\r\nDestType=2\r\nFileName=file.bin\r\n"
            "[Other]\r\nx=1\r\n");
}

TEST(GridFiles, CellFileRoundTripAndRejectedInput) {
  Form owner("FormX");
  Grid g(owner, "StringGridX", 3, 3, 1);
  g.SetRow(0, {"A", "B", "C"});
  g.SetRow(1, {"x", "", "two\r\nlines"});
  g.SetRow(2, {"", "y,z", ""});
  g.SetColWidth(1, 90);
  const std::string text = GridToCellText(g);
  // Widths come first, then one "column,row,text" line per non-empty cell; text after the second
  // comma is taken whole, so "y,z" survives, and the CRLF inside a cell is written as tab and
  // backspace.
  EXPECT_EQ(text,
            "3,3\r\ncw 0,64\r\ncw 1,90\r\ncw 2,64\r\n0,0,A\r\n1,0,B\r\n2,0,C\r\n0,1,x\r\n2,1,two\t\blines\r\n"
            "1,2,y,z\r\n");

  Grid back(owner, "StringGridY", 1, 1, 1);
  std::string error;
  ASSERT_TRUE(GridFromCellText(back, text, error)) << error;
  ASSERT_EQ(back.RowCount(), 3);
  EXPECT_EQ(back.ColWidth(1), 90);
  EXPECT_EQ(back.Cell(2, 1), "two\r\nlines");
  EXPECT_EQ(back.Cell(1, 2), "y,z");

  // Each bad text must fail with an error and leave the grid's cells as they were, so reading must
  // finish before anything is assigned.
  for (const std::string bad :
       {"", "x,3\r\n", "3,3\r\n3,0,outside\r\n", "3,3\r\ncw 9,10\r\n", "3,3\r\n1;1;a\r\n", "5000,5000000\r\n"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(GridFromCellText(back, bad, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(back.Cell(2, 1), "two\r\nlines");  // the grid is left as it was
  }

  // Hidden rows and columns are left out of the HTML, cell text is escaped, CRLF becomes <BR>, the
  // row colour is written as given in hex, and row 0 becomes TH cells.
  g.SetRowShown(2, false);
  g.SetColHidden(1, true);
  g.SetCell(0, 1, "<a&b>");
  g.SetRowColor(1, 0xFF9600);
  const std::string html = GridToHtmlTable(g, "T");
  EXPECT_NE(html.find("<TR BGCOLOR=\"#FF9600\"><TD>&lt;a&amp;b&gt;</TD><TD>two<BR>lines</TD></TR>"), std::string::npos);
  EXPECT_EQ(html.find("y,z"), std::string::npos);
  EXPECT_NE(html.find("<TR><TH>A</TH><TH>C</TH></TR>"), std::string::npos);
}

}  // namespace
}  // namespace corv::testing
