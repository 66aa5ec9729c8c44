/*
 * Checks the address-scan table and the free functions around it. It covers the placeholder row of
 * an empty table, adding or updating stations by IP address, marks and names that land on the
 * first matching row, numeric sorting and MAC lookup. Further tests cover how display names
 * "name(address)" are built and parsed, building client lists from ticked rows, cell colours, and
 * the round trips through CSV and snapshot text, including refusing damaged input without touching
 * the caller's rows.
 */
#include "sequences/scan_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/vocabulary.h"
#include "frames/display_name.h"

namespace corv {
namespace {

// A text that does not parse fails the test and returns NoIp, and the text is shown in the failure
// message.
TIpAddress Ip(const std::string& text) {
  TIpAddress ip = NoIp;
  EXPECT_TRUE(TextToIp(text, ip)) << text;
  return ip;
}

// Only the last byte varies. The table shows the six bytes as twelve hex digits, so Mac(5) reads
// "001B21000005".
TMacAddress Mac(uint8_t last) {
  return {{0x00, 0x1B, 0x21, 0x00, 0x00, last}};
}

// Reads one column over every row, from top to bottom.
std::vector<std::string> Column(const TScanTable& t, int col) {
  std::vector<std::string> out;
  for (int r = 0; r < t.RowCount(); ++r) out.push_back(t.Cell(col, r));
  return out;
}

TEST(ScanTable, EmptyTableIsThePlaceholderRowAndTheFirstStationTakesItsPlace) {
  // Resets the vocabulary so that the titles come from the default vocabulary, whatever an earlier
  // test changed.
  ResetVocabulary();
  TScanTable t;
  EXPECT_TRUE(t.Empty());
  // An empty table still has one row, showing "---" in its first cell. The first station replaces
  // that row rather than adding one, so the count stays at 1 and the index returned is 0.
  ASSERT_EQ(t.RowCount(), 1);
  EXPECT_EQ(t.Cell(0, 0), "---");
  EXPECT_EQ(t.TaggedCount(), 0);
  EXPECT_EQ(t.Titles()[1], "IP-Adresse");
  EXPECT_EQ(t.Titles()[2], "MAC-Adresse");
  EXPECT_EQ(t.Titles()[7], "UDP Port 7 Ok");

  EXPECT_EQ(t.AddOrUpdateScanRow(Ip("10.0.0.5"), Mac(5)), 0);
  EXPECT_FALSE(t.Empty());
  ASSERT_EQ(t.RowCount(), 1);
  EXPECT_TRUE(t.Tagged(0));
  EXPECT_EQ(t.TaggedCount(), 1);
  // A new row is ticked. Its check and name cells are empty, and each of the four mark cells reads
  // four spaces and a dash.
  EXPECT_EQ(t.Row(0).Cells,
            (std::array<std::string, 9>{"", "10.0.0.5", "001B21000005", "", "", "    -", "    -", "    -", "    -"}));
}

// Adding a known address again returns its row and only replaces the MAC: the name, the mark and
// the cleared tick stay as they were.
TEST(ScanTable, AKnownAddressOnlyTakesTheNewMac) {
  TScanTable t;
  t.AddOrUpdateScanRow(Ip("10.0.0.5"), Mac(5));
  t.SetNetBiosName(Ip("10.0.0.5"), "PC5");
  t.SetMarkByIp(Ip("10.0.0.5"), ScanColPing);
  t.SetTagged(0, false);
  EXPECT_EQ(t.AddOrUpdateScanRow(Ip("10.0.0.5"), Mac(6)), 0);
  ASSERT_EQ(t.RowCount(), 1);
  EXPECT_EQ(t.Cell(ScanColMac, 0), "001B21000006");
  EXPECT_EQ(t.Cell(ScanColNetBiosName, 0), "PC5");
  EXPECT_EQ(t.Cell(ScanColPing, 0), "    X");
  EXPECT_FALSE(t.Tagged(0));
  EXPECT_EQ(t.TaggedCount(), 0);
}

TEST(ScanTable, MarksAndNamesGoToTheFirstMatchingRowOnly) {
  TScanTable t;
  // Two stations behind the gateway both answered with the gateway's MAC.
  t.AddOrUpdateScanRow(Ip("10.1.0.1"), Mac(0xFE));
  t.AddOrUpdateScanRow(Ip("10.1.0.2"), Mac(0xFE));
  // Only row 0 gets the mark, although both rows carry this MAC.
  t.SetMacLayerMark(Mac(0xFE));
  EXPECT_EQ(Column(t, ScanColMacLayer), (std::vector<std::string>{"    X", "    -"}));

  t.SetMarkByIp(Ip("10.9.9.9"), ScanColUdp1);  // no such row: nothing changes
  // A MAC that no row holds changes nothing either.
  t.SetMacLayerMark(Mac(0x01));
  EXPECT_EQ(Column(t, ScanColUdp1), (std::vector<std::string>{"    -", "    -"}));
  t.SetDnsName(Ip("10.1.0.2"), std::string(60, 'd'));
  t.SetNetBiosName(Ip("10.1.0.2"), "A-NAME-LONGER-THAN-15");
  // DNS names are cut to 50 characters and NetBIOS names to 15, so "A-NAME-LONGER-THAN-15" becomes
  // "A-NAME-LONGER-T".
  EXPECT_EQ(t.Cell(ScanColDnsName, 1), std::string(50, 'd'));
  EXPECT_EQ(t.Cell(ScanColNetBiosName, 1), "A-NAME-LONGER-T");

  // Every mark cell goes back to four spaces and a dash.
  t.ClearMarks();
  EXPECT_EQ(Column(t, ScanColMacLayer), (std::vector<std::string>{"    -", "    -"}));
}

TEST(ScanTable, SortingTheAddressColumnIsNumericAndLeavesOrdinaryAddresses) {
  TScanTable t;
  // All four rows share Mac(1); rows are told apart by address, so each one gets a row of its own.
  for (const char* ip : {"10.0.0.10", "10.0.0.9", "192.168.1.2", "10.0.0.100"}) t.AddOrUpdateScanRow(Ip(ip), Mac(1));
  t.SortOnColumn(ScanColIp);
  EXPECT_EQ(Column(t, ScanColIp), (std::vector<std::string>{"10.0.0.9", "10.0.0.10", "10.0.0.100", "192.168.1.2"}));
  t.SortOnColumn(ScanColIp, false);
  EXPECT_EQ(Column(t, ScanColIp), (std::vector<std::string>{"192.168.1.2", "10.0.0.100", "10.0.0.10", "10.0.0.9"}));
}

TEST(ScanTable, LookupScannedMacReadsTheFirstRowOfTheAddress) {
  TScanTable t;
  // An empty table and an unknown address both give NoMac.
  EXPECT_EQ(t.LookupScannedMac(Ip("10.0.0.5")), NoMac);
  t.AddOrUpdateScanRow(Ip("10.0.0.5"), Mac(5));
  EXPECT_EQ(t.LookupScannedMac(Ip("10.0.0.5")), Mac(5));
  EXPECT_EQ(t.LookupScannedMac(Ip("10.0.0.6")), NoMac);
}

// The address alone, then the DNS name with the address in parentheses. A NetBIOS name takes the
// place of the DNS name.
TEST(ScanDisplayNames, NameWithAddressAndItsReaders) {
  TScanRow row;
  row.Cells[ScanColIp] = "10.0.0.5";
  EXPECT_EQ(ScanDisplayName(row), "10.0.0.5");
  row.Cells[ScanColDnsName] = "pc1.lab";
  EXPECT_EQ(ScanDisplayName(row), "pc1.lab(10.0.0.5)");
  row.Cells[ScanColNetBiosName] = "PC1";
  EXPECT_EQ(ScanDisplayName(row), "PC1(10.0.0.5)");

  struct Case {
    std::string entry;
    std::string host;
    bool hasAddress;
    std::string address;
  } cases[] = {
      {"PC1(10.0.0.5)", "PC1", true, "10.0.0.5"},    {"PC1(10.0.0.999)", "PC1(10.0.0.999)", false, ""},
      {"10.0.0.5", "10.0.0.5", false, ""},           {"PC1(10.0.0.5", "PC1(10.0.0.5", false, ""},
      {"PC1)10.0.0.5(", "PC1)10.0.0.5(", false, ""}, {"(10.0.0.5)", "", true, "10.0.0.5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DisplayNameHost(c.entry), c.host) << c.entry;
    TIpAddress ip = NoIp;
    EXPECT_EQ(DisplayNameAddress(c.entry, ip), c.hasAddress) << c.entry;
    if (c.hasAddress) {
      EXPECT_EQ(IpToText(ip), c.address) << c.entry;
    }
  }
}

TEST(ScanClientLists, TickedRowsGoToTheListsOfTheirMarksSortedWithoutDuplicates) {
  TScanTable t;
  // Returns the row index so the caller can untick that row afterwards.
  const auto add = [&t](const char* ip, const char* name, std::vector<int> marks) {
    const int r = t.AddOrUpdateScanRow(Ip(ip), Mac(1));
    t.SetNetBiosName(Ip(ip), name);
    for (int col : marks) t.SetMarkByIp(Ip(ip), col);
    return r;
  };
  add("10.0.0.3", "B", {ScanColPing, ScanColUdp2});
  add("10.0.0.1", "A", {ScanColMacLayer, ScanColPing});
  // A row without a name or marks goes to the NoTest list as its bare address.
  add("10.0.0.2", "", {});
  const int unticked = add("10.0.0.4", "C", {ScanColPing});
  // The unticked row "C" is left out of every list, although it is marked Ping.
  t.SetTagged(unticked, false);

  // The lists are sorted by display name, so A comes before B although B was added first.
  const TClientLists lists = BuildClientLists(t);
  EXPECT_EQ(lists[ClientListNoTest], (std::vector<std::string>{"10.0.0.2"}));
  EXPECT_EQ(lists[ClientListMacLayer], (std::vector<std::string>{"A(10.0.0.1)"}));
  EXPECT_EQ(lists[ClientListPing], (std::vector<std::string>{"A(10.0.0.1)", "B(10.0.0.3)"}));
  EXPECT_EQ(lists[ClientListUdp1], (std::vector<std::string>{}));
  EXPECT_EQ(lists[ClientListUdp2], (std::vector<std::string>{"B(10.0.0.3)"}));
}

TEST(ScanCellColors, FollowTheAddressesAndMarks) {
  TScanTable t;
  const TScanColorContext c{Ip("192.168.1.20"), Ip("255.255.255.0"), Ip("192.168.1.254"), Mac(0x20), Mac(0xFE)};
  t.AddOrUpdateScanRow(Ip("192.168.1.20"), Mac(0x20));
  t.AddOrUpdateScanRow(Ip("192.168.1.254"), Mac(0xFE));
  t.AddOrUpdateScanRow(Ip("192.168.1.7"), Mac(0x07));
  t.AddOrUpdateScanRow(Ip("10.0.0.7"), Mac(0x08));
  t.SetDnsName(Ip("192.168.1.7"), "x");
  t.SetNetBiosName(Ip("192.168.1.7"), "X");
  t.SetMarkByIp(Ip("192.168.1.7"), ScanColUdp2);
  struct Case {
    int col, row;
    Rgb color;
  } cases[] = {
      {1, 0, 0x0000FF},     {1, 1, 0xFFFF00}, {1, 2, 0xF9FAF4}, {1, 3, 0xF6D6A5},
      {2, 0, 0x0000FF},     {2, 1, 0xFFFF00}, {2, 2, 0xF9FAF4}, {3, 2, 0x9FF4B9},
      {3, 3, DefaultColor}, {4, 2, 0x99CEF6}, {8, 2, 0x008000}, {7, 2, DefaultColor},
  };
  // Address and MAC cells share each row's colour. Name cells are coloured when a name is set and
  // stay DefaultColor when empty, and an unmarked mark cell also stays DefaultColor.
  for (const Case& k : cases) EXPECT_EQ(ScanCellColor(t, k.col, k.row, c), k.color) << k.col << "," << k.row;
}

TEST(ScanTableFiles, CsvQuotesWhatNeedsItAndReadsBack) {
  TScanTable t;
  t.AddOrUpdateScanRow(Ip("10.0.0.5"), Mac(5));
  t.SetDnsName(Ip("10.0.0.5"), "odd,name \"q\"");
  t.AddOrUpdateScanRow(Ip("10.0.0.6"), Mac(6));
  t.SetTagged(1, false);
  // The first line is the title row, which the substr skips. Column 0 is Y or N for the tick, and
  // a cell holding a comma or quote is quoted with its quotes doubled: odd,name "q" becomes
  // "odd,name ""q""".
  const std::string csv = ScanTableToCsv(t);
  EXPECT_EQ(csv.substr(csv.find("\r\n") + 2),
            "Y,10.0.0.5,001B21000005,\"odd,name \"\"q\"\"\",,    -,    -,    -,    -\r\n"
            "N,10.0.0.6,001B21000006,,,    -,    -,    -,    -\r\n");

  std::vector<TScanRow> rows;
  std::vector<TScanFileWarning> warnings;
  std::string error;
  // Reading back turns Y and N into Ticked and Unticked and restores the cells exactly.
  ASSERT_TRUE(ScanRowsFromCsv(csv, rows, warnings, error)) << error;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].Check, TScanCheck::Ticked);
  EXPECT_EQ(rows[1].Check, TScanCheck::Unticked);
  EXPECT_EQ(rows[0].Cells, t.Row(0).Cells);
  EXPECT_TRUE(warnings.empty());

  // Names from the network may hold any byte: one with NUL in it ends there, so that the
  // files stay text that reads back; line feeds and control characters are kept.
  t.SetNetBiosName(Ip("10.0.0.6"), std::string("WS-17\0\0\x01 x", 10));
  t.SetDnsName(Ip("10.0.0.6"), std::string("a\n\x01"
                                           "b\0c",
                                           7));
  // The name ends at the first NUL, so "WS-17\0\0\x01 x" becomes "WS-17".
  EXPECT_EQ(t.Cell(ScanColNetBiosName, 1), "WS-17");
  EXPECT_EQ(t.Cell(ScanColDnsName, 1),
            "a\n\x01"
            "b");
  rows.clear();
  ASSERT_TRUE(ScanRowsFromCsv(ScanTableToCsv(t), rows, warnings, error)) << error;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].Cells, t.Row(1).Cells);
  rows.clear();
  // The snapshot format reads such names back just as the CSV does.
  ASSERT_TRUE(ScanRowsFromSnapshot(ScanTableToSnapshot(t), rows, error)) << error;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].Cells, t.Row(1).Cells);

  // A failed read sets the error and leaves the caller's vector as it was, here still one row.
  std::vector<TScanRow> untouched(1);
  EXPECT_FALSE(ScanRowsFromCsv("title\r\nY,\"10.0.0.5,", untouched, warnings, error));
  EXPECT_NE(error, "");
  EXPECT_EQ(untouched.size(), 1u);
}

// Snapshot fields are separated by '|', yet a name holding '|' comes back intact, and so do marks
// and ticks.
TEST(ScanTableFiles, SnapshotRestoresCellsAndCheckBoxesAndRefusesDamage) {
  TScanTable t;
  t.AddOrUpdateScanRow(Ip("10.0.0.5"), Mac(5));
  t.SetNetBiosName(Ip("10.0.0.5"), "PC|5");
  t.SetMarkByIp(Ip("10.0.0.5"), ScanColUdp1);
  t.AddOrUpdateScanRow(Ip("10.0.0.6"), Mac(6));
  t.SetTagged(1, false);
  const std::string snapshot = ScanTableToSnapshot(t);

  std::vector<TScanRow> rows;
  std::string error;
  ASSERT_TRUE(ScanRowsFromSnapshot(snapshot, rows, error)) << error;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].Cells, t.Row(0).Cells);
  EXPECT_EQ(rows[1].Cells, t.Row(1).Cells);
  EXPECT_EQ(rows[0].Check, TScanCheck::Ticked);
  EXPECT_EQ(rows[1].Check, TScanCheck::Unticked);

  // The snapshot's first line, including its CRLF, used to build rows that are damaged but carry a
  // valid header.
  const std::string header = snapshot.substr(0, snapshot.find("\r\n") + 2);
  const struct {
    std::string what, text;
  } damaged[] = {
      {"not a snapshot", "Y,10.0.0.5\r\n"},
      {"empty", ""},
      {"too few fields", header + "Y|10.0.0.5|001B21000005\r\n"},
      {"odd check box", header + "maybe|10.0.0.5|001B21000005||||||\r\n"},
      {"unclosed quote", header + "Y|\"10.0.0.5|001B21000005||||||\r\n"},
  };
  // Each damaged text must be refused with an error, and the three-row vector must be left at its
  // size.
  for (const auto& d : damaged) {
    std::vector<TScanRow> kept(3);
    error.clear();
    EXPECT_FALSE(ScanRowsFromSnapshot(d.text, kept, error)) << d.what;
    EXPECT_NE(error, "") << d.what;
    EXPECT_EQ(kept.size(), 3u) << d.what;
  }
}

}  // namespace
}  // namespace corv
