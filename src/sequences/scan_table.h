#pragma once
// The address scanner's table: one row per station found, with the check box that ticks
// it for use, its IPv4 and MAC texts, its DNS and NetBIOS names and the marks of its
// four echo capabilities (raw test frames at the MAC layer, ICMP echo, UDP echo on the
// first and the second port). An empty table holds one placeholder row ("---" in
// column 0, no check box); every test for emptiness is the test for that row.
//
// Besides the table: the display name of a station in the client lists, the five
// client lists built from the ticked rows, the cell colours, and the table's text forms
// (the comma-separated "ADDRESSES.CSV" and the snapshot "ADDRESSES.ADV").
//
// Window thread only (the scanner hands what its capture handler finds to the window
// thread before it touches the table).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/controls.h"
#include "frames/eth_addr.h"

namespace corv {

inline constexpr int ScanColumnCount = 9;
inline constexpr int ScanColIp = 1;
inline constexpr int ScanColMac = 2;
inline constexpr int ScanColDnsName = 3;
inline constexpr int ScanColNetBiosName = 4;
inline constexpr int ScanColMacLayer = 5;
inline constexpr int ScanColPing = 6;
inline constexpr int ScanColUdp1 = 7;
inline constexpr int ScanColUdp2 = 8;

inline constexpr std::string_view ScanMarkSet = "    X";
inline constexpr std::string_view ScanMarkClear = "    -";
inline constexpr std::string_view ScanPlaceholder = "---";
inline constexpr std::size_t ScanDnsNameMax = 50;
inline constexpr std::size_t ScanNetBiosNameMax = 15;
inline constexpr std::size_t ScanDisplayNameMax = 100;

// The check box of column 0.
enum class TScanCheck : uint8_t { None, Unticked, Ticked };

struct TScanRow {
  TScanCheck Check = TScanCheck::None;
  // Column 0 holds no text but for the placeholder ("---") and, while a file is being
  // read, the file's "Y" / "N".
  std::array<std::string, ScanColumnCount> Cells;
};

// The five client lists, in this order.
enum TClientList : int { ClientListNoTest, ClientListMacLayer, ClientListPing, ClientListUdp1, ClientListUdp2 };
inline constexpr int ClientListCount = 5;
inline constexpr std::array<const char*, ClientListCount> ClientListFileNames = {
    "AddrListNoTestOk.txt", "AddrListMacLayerTestOk.txt", "AddrListPingTestOk.txt", "AddrListUDPPortNo1TestOk.txt",
    "AddrListUDPPortNo2TestOk.txt"};
using TClientLists = std::array<std::vector<std::string>, ClientListCount>;

// The addresses the cell colours compare with.
struct TScanColorContext {
  TIpAddress OwnIp = NoIp;
  TIpAddress NetMask = NoIp;
  TIpAddress GatewayIp = NoIp;
  TMacAddress OwnMac = NoMac;
  TMacAddress GatewayMac = NoMac;
};

class TScanTable {
 public:
  // An empty table (the placeholder row) with the titles of the default ports.
  TScanTable();

  // --- Titles ---
  const std::array<std::string, ScanColumnCount>& Titles() const { return titles_; }
  // Columns 1 and 2 from the vocabulary, 7 and 8 from the ports (low 16 bits shown as
  // given: the title names the field's value).
  void SetTitles(int port1, int port2);
  static std::string UdpTitle(int port) { return "UDP Port " + std::to_string(port) + " Ok"; }

  // --- Rows ---
  // Data rows, the placeholder included (at least 1).
  int RowCount() const { return static_cast<int>(rows_.size()); }
  const TScanRow& Row(int row) const { return rows_[static_cast<std::size_t>(row)]; }
  const std::string& Cell(int col, int row) const { return rows_[static_cast<std::size_t>(row)].Cells[col]; }
  bool Empty() const;
  // The placeholder row only; TaggedCount 0.
  void Clear();
  // Replaces all rows (at least one; an empty list gives the placeholder) and counts the
  // ticked ones.
  void SetRows(std::vector<TScanRow> rows);

  // The first row whose column 1 / column 2 reads text exactly; -1 when none.
  int FindByIp(std::string_view ipText) const;
  int FindByMac(std::string_view macText) const;

  // A station answered: an existing row of that address takes the MAC text and nothing
  // else changes; otherwise a new ticked row (the placeholder's place in an empty table)
  // with unknown names and no marks. Returns the row.
  int AddOrUpdateScanRow(const TIpAddress& ip, const TMacAddress& mac);
  // The marks and names; nothing happens when no row matches (-1), else the row is
  // returned. The MAC-layer mark goes by MAC text, everything else by IPv4 text.
  int SetMarkByIp(const TIpAddress& ip, int col);
  int SetMacLayerMark(const TMacAddress& mac);
  // A name ends at its first NUL byte (the table's files are text).
  int SetDnsName(const TIpAddress& ip, std::string_view name);
  int SetNetBiosName(const TIpAddress& ip, std::string_view name);
  // Columns 5 to 8 of every data row read "    -".
  void ClearMarks();
  static bool Marked(const TScanRow& row, int col) { return row.Cells[col] == ScanMarkSet; }

  // --- Check boxes ---
  int TaggedCount() const { return tagged_; }
  bool Tagged(int row) const { return rows_[static_cast<std::size_t>(row)].Check == TScanCheck::Ticked; }
  // The user clicked the check box of a data row (not the placeholder).
  void SetTagged(int row, bool tagged);

  // --- Sorting ---
  // Sorts the data rows on a column above 0 (stable). Column 1 sorts by number: the
  // texts are padded first ("010.000.000.009") and read back afterwards; a cell that is
  // not an address is emptied.
  void SortOnColumn(int col, bool ascending = true);

  // The MAC of the first row with that address, NoMac when none (or its text is no MAC).
  TMacAddress LookupScannedMac(const TIpAddress& ip) const;

 private:
  void Recount();

  std::array<std::string, ScanColumnCount> titles_;
  std::vector<TScanRow> rows_;
  int tagged_ = 0;
};

// The station's entry in the client lists: the NetBIOS name, else the DNS name, else the
// address text; a name is followed by "(" + address + ")". At most 100 characters.
std::string ScanDisplayName(const TScanRow& row);

// The five client lists of the ticked rows, each sorted and without duplicates.
TClientLists BuildClientLists(const TScanTable& table);

// The colour of a data cell; DefaultColor when the grid's own.
Rgb ScanCellColor(const TScanTable& table, int col, int row, const TScanColorContext& context);

// ---- Text forms ----

// "ADDRESSES.CSV": the title row, then one line per data row; column 0 "Y" for a ticked
// row, "N" otherwise. A field holding a comma, a double quote or a line break is quoted
// with its quotes doubled. Lines end with CR LF.
std::string ScanTableToCsv(const TScanTable& table);

// One row of a read file that was removed for an invalid address.
struct TScanFileWarning {
  int Line = 0;  // data row number, from 1
  std::string Mac;
  std::string Ip;
};
// Reads "ADDRESS*.CSV" text: the first line is the title row. Rows whose MAC or IPv4
// text is invalid are dropped (from the last to the first) and reported; the others get
// a check box, ticked for "Y", and their column 0 text is cleared. False with an error
// text when the text is damaged (unclosed quote, binary data); rows is then untouched.
bool ScanRowsFromCsv(std::string_view text, std::vector<TScanRow>& rows, std::vector<TScanFileWarning>& warnings,
                     std::string& error);

// "ADDRESSES.ADV": a first line naming the form, then one "|" separated record per data
// row: the check box ("Y", "N" or "-" for none) and the eight cells.
std::string ScanTableToSnapshot(const TScanTable& table);
// False with an error text when the text is not a snapshot or is damaged; rows is then
// untouched.
bool ScanRowsFromSnapshot(std::string_view text, std::vector<TScanRow>& rows, std::string& error);

}  // namespace corv
