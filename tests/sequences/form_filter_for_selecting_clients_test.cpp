// The client filter over the scanner's table: name fragments in any case, the address
// prefix on the text, "Select only these" with nothing to select, all and none, the
// client lists written after each, and the fragments kept in their file across runs.
#include "sequences/form_filter_for_selecting_clients.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "scanner_fixture.h"

namespace corv::testing {
namespace {

using Strings = std::vector<std::string>;

class ClientFilterTest : public ScannerTest {
 protected:
  void SetUp() override {
    ScannerTest::SetUp();
    filter_ = NewFilter();
  }
  void TearDown() override {
    filter_.reset();
    ScannerTest::TearDown();
  }
  std::unique_ptr<TFormFilterForSelectingClients> NewFilter() {
    return std::make_unique<TFormFilterForSelectingClients>(Scanner(), folders_.ConfigDir);
  }
  // Five stations that all answer ping; only the printer is ticked.
  void LoadStations() {
    const std::string file = Config("ADDRESSES.CSV");
    WriteFile(file,
              ",IP-Adresse,MAC-Adresse,DNS-Name,NetBios-Name,MacLayer Ok,Ping Ok,UDP Port 7 Ok,UDP Port 1720 Ok\r\n"
              "Y,10.1.2.3,001B21000001,printer,,    -,    X,    -,    -\r\n"
              "N,192.168.1.5,001B21000005,pc5.lab,,    -,    X,    -,    -\r\n"
              "N,192.168.1.6,001B21000006,,WORKPC6,    -,    X,    -,    -\r\n"
              "N,192.168.1.7,001B21000007,,,    -,    X,    -,    -\r\n"
              "N,192.168.10.7,001B21000107,server.lab,SRV,    -,    X,    -,    -\r\n");
    ASSERT_TRUE(Scanner().LoadAddressScan(file));
    ASSERT_EQ(Scanner().Table().Cell(ScanColIp, 0), "10.1.2.3");
  }
  // The addresses of the ticked rows, in table order.
  Strings Ticked() const {
    Strings out;
    const TScanTable& t = scanner_->Table();
    for (int r = 0; r < t.RowCount(); ++r) {
      if (t.Tagged(r)) out.push_back(t.Cell(ScanColIp, r));
    }
    return out;
  }
  Strings PingList() const {
    Strings list = scanner_->ClientLists()[ClientListPing];
    std::sort(list.begin(), list.end());
    return list;
  }
  void OnlyByName(const Strings& lines) {
    filter_->CheckBoxSelectByName.SetChecked(true);
    filter_->CheckBoxSelectByIPAddr.SetChecked(false);
    filter_->MemoSelectByName.SetLines(lines);
  }

  std::unique_ptr<TFormFilterForSelectingClients> filter_;
};

struct NameCase {
  Strings Lines;
  Strings Expected;
};

class NameFilter : public ClientFilterTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameFilter, SelectOnlyTicksTheRowsWhoseNamesHoldAFragment) {
  LoadStations();
  filter_->Show();
  OnlyByName(GetParam().Lines);
  filter_->BtnSelectOnlyThese.Click();
  EXPECT_EQ(Ticked(), GetParam().Expected);
  EXPECT_EQ(Scanner().Table().TaggedCount(), static_cast<int>(GetParam().Expected.size()));
  EXPECT_EQ(Scanner().LblTaggedAddrCount.Caption(), std::to_string(GetParam().Expected.size()));
}

INSTANTIATE_TEST_SUITE_P(Fragments, NameFilter,
                         ::testing::Values(
                             // Either name, any case; the station without names is never taken by a name.
                             NameCase{{"pc"}, {"192.168.1.5", "192.168.1.6"}},
                             NameCase{{"", "Lab"}, {"192.168.1.5", "192.168.10.7"}}, NameCase{{""}, {}},
                             NameCase{{"nothing", ""}, {}},
                             // The names are joined by a blank: a blank matches every row.
                             NameCase{{" "}, {"10.1.2.3", "192.168.1.5", "192.168.1.6", "192.168.1.7", "192.168.10.7"}},
                             NameCase{{"LAB SRV"}, {"192.168.10.7"}}));

TEST_F(ClientFilterTest, AddingKeepsTheTicksAndRewritesTheClientLists) {
  LoadStations();
  filter_->Show();
  OnlyByName({"pc"});
  filter_->BtnAddToSelection.Click();
  EXPECT_EQ(Ticked(), (Strings{"10.1.2.3", "192.168.1.5", "192.168.1.6"}));
  EXPECT_EQ(PingList(), (Strings{"WORKPC6(192.168.1.6)", "pc5.lab(192.168.1.5)", "printer(10.1.2.3)"}));
  const std::string file = ReadFile(Config("AddrListPingTestOk.txt"));
  for (const std::string& client : PingList()) EXPECT_NE(file.find(client), std::string::npos) << file;
  EXPECT_EQ(Scanner().ComboBoxAddrListPingOk.Items().size(), 3u);
}

TEST_F(ClientFilterTest, TheAddressPrefixIsTestedOnTheText) {
  LoadStations();
  filter_->Show();
  // The choice offers the network part of each address by its class, in table order.
  EXPECT_EQ(filter_->ComboBoxSelectByIPAddr.Items(), (Strings{"10", "192.168.1", "192.168.10"}));
  EXPECT_EQ(filter_->ComboBoxSelectByIPAddr.Text(), "10");
  filter_->CheckBoxSelectByName.SetChecked(false);
  filter_->CheckBoxSelectByIPAddr.SetChecked(true);
  filter_->ComboBoxSelectByIPAddr.SetText("192.168.1");
  filter_->BtnSelectOnlyThese.Click();
  EXPECT_EQ(Ticked(), (Strings{"192.168.1.5", "192.168.1.6", "192.168.1.7", "192.168.10.7"}));
  // An empty prefix takes nothing.
  filter_->ComboBoxSelectByIPAddr.SetText("");
  filter_->BtnSelectOnlyThese.Click();
  EXPECT_EQ(Ticked(), Strings{});
}

TEST_F(ClientFilterTest, AllNoneAndSelectOnlyWithoutFilters) {
  LoadStations();
  filter_->Show();
  filter_->BtnSelectAll.Click();
  EXPECT_EQ(Scanner().Table().TaggedCount(), 5);
  EXPECT_EQ(Scanner().LblTaggedAddrCount.Caption(), "5");
  EXPECT_EQ(PingList().size(), 5u);
  const std::string written = ReadFile(Config("AddrListPingTestOk.txt"));

  filter_->CheckBoxSelectByName.SetChecked(false);
  filter_->CheckBoxSelectByIPAddr.SetChecked(false);
  filter_->BtnSelectOnlyThese.Click();
  EXPECT_EQ(Ticked(), Strings{});
  EXPECT_EQ(Scanner().LblTaggedAddrCount.Caption(), "0");
  // With nothing ticked the lists on screen are empty and the files keep their clients.
  EXPECT_TRUE(PingList().empty());
  EXPECT_EQ(ReadFile(Config("AddrListPingTestOk.txt")), written);

  filter_->BtnSelectAll.Click();
  filter_->BtnSelectNone.Click();
  EXPECT_EQ(Scanner().Table().TaggedCount(), 0);
}

TEST_F(ClientFilterTest, AnEmptyTableStaysAsItIs) {
  filter_->Show();
  EXPECT_TRUE(filter_->ComboBoxSelectByIPAddr.Items().empty());
  EXPECT_EQ(filter_->ComboBoxSelectByIPAddr.Text(), "ip");
  OnlyByName({" "});
  filter_->BtnSelectAll.Click();
  filter_->BtnAddToSelection.Click();
  EXPECT_TRUE(Scanner().Table().Empty());
  EXPECT_EQ(Scanner().Table().TaggedCount(), 0);
}

TEST_F(ClientFilterTest, TheFragmentsAreKeptInTheirFileAcrossRuns) {
  filter_->Show();
  EXPECT_EQ(filter_->MemoSelectByName.Lines(), (Strings{"ip21", "", "ip200", "ip400", "ip3000", "", ""}));
  filter_->MemoSelectByName.SetLines({"pc", "", "Srv"});
  filter_->BtnOk.Click();
  EXPECT_FALSE(filter_->Visible());
  EXPECT_EQ(ReadFile(filter_->FiltersPath()), "pc\r\n\r\nSrv\r\n");

  auto next = NewFilter();  // the next run's window
  next->Show();
  EXPECT_EQ(next->MemoSelectByName.Lines(), (Strings{"pc", "", "Srv"}));
}

TEST_F(ClientFilterTest, AFiltersFileThatCannotBeWrittenIsLoggedAndTheFragmentsStay) {
  std::filesystem::create_directory(filter_->FiltersPath());  // a folder in the file's place
  filter_->Show();
  filter_->MemoSelectByName.SetLines({"pc"});
  filter_->BtnOk.Click();
  EXPECT_EQ(EntriesOfType("Prg_Error").size(), 1u);
  EXPECT_EQ(filter_->MemoSelectByName.Lines(), Strings{"pc"});
  EXPECT_TRUE(std::filesystem::is_directory(filter_->FiltersPath()));
}

}  // namespace
}  // namespace corv::testing
