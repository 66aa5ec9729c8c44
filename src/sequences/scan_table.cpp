/*
 * Keeps the address scanner's table, reports on it, and saves and reads it as text. A placeholder
 * row stands for an empty table, and tagged_ counts the ticked rows: Clear, SetRows (through
 * Recount), AddOrUpdateScanRow and SetTagged each keep it in step with the rows. Scan results
 * reach rows by exact IPv4 text, and only the MAC-layer mark goes by MAC text. Display names,
 * client lists and cell colours are worked out from the rows when asked. Both readers build their
 * rows in a local vector and move them into the caller's output only after the whole text was
 * accepted.
 */
#include "sequences/scan_table.h"

#include <algorithm>
#include <set>

#include "common/bar_cells.h"
#include "common/text.h"
#include "common/vocabulary.h"
#include "frames/display_name.h"

namespace corv {

namespace {

// ScanRowsFromSnapshot accepts a text only when its first record is this one cell.
constexpr std::string_view kSnapshotHeader = "Corv address scan snapshot 1";

// The row comes ticked, so whoever adds it must raise tagged_ by one, as AddOrUpdateScanRow does.
TScanRow NewStationRow(const std::string& ipText, const std::string& macText) {
  TScanRow row;
  row.Check = TScanCheck::Ticked;
  row.Cells[ScanColIp] = ipText;
  row.Cells[ScanColMac] = macText;
  for (int c = ScanColMacLayer; c <= ScanColUdp2; ++c) row.Cells[c] = std::string(ScanMarkClear);
  return row;
}

// A name from the network ends at its first NUL byte, as a name in a C string does: the
// table's files are text, and a text file holding NUL is refused as binary data when it
// is read back.
std::string_view UpToNul(std::string_view name) {
  return name.substr(0, name.find('\0'));
}

// Check stays None, so the placeholder is never counted or listed; Empty recognises it by column 0
// alone.
TScanRow PlaceholderRow() {
  TScanRow row;
  row.Cells[0] = std::string(ScanPlaceholder);
  return row;
}

// Only whether TextToIp accepts the text matters; the parsed address is thrown away.
bool ValidIpText(const std::string& text) {
  TIpAddress ip = NoIp;
  return TextToIp(text, ip);
}

bool ValidMacText(const std::string& text) {
  return TextToMac(text).ok;
}

// Example: a,b becomes "a,b" and say "hi" becomes "say ""hi""", while a field without comma,
// quote, CR or LF is written as it is.
std::string CsvField(std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(field);
  std::string out = "\"";
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

// The records of comma-separated text, quotes undone. False with an error on damage.
bool ReadCsvRecords(std::string_view text, std::vector<std::vector<std::string>>& records, std::string& error) {
  // Checked before parsing, so a NUL anywhere refuses the whole text and no record is returned.
  if (text.find('\0') != std::string_view::npos) {
    error = "The file holds binary data, not text.";
    return false;
  }
  std::vector<std::string> record;
  std::string field;
  bool quoted = false;
  bool any = false;
  // Counts every line break, those inside quoted fields too; the unclosed-quote error reports the
  // count reached at the end of the text.
  int line = 1;
  // A line with nothing on it makes no record, so blank lines vanish; "," alone gives two empty
  // fields, and "" gives one, because any is set.
  const auto endRecord = [&] {
    if (any || !field.empty() || !record.empty()) {
      record.push_back(field);
      records.push_back(std::move(record));
    }
    record.clear();
    field.clear();
    any = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') {
          field += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        if (c == '\n') ++line;
        field += c;
      }
      continue;
    }
    // A quote opens a quoted field only at a field's start; in ab"c it stays part of the text.
    if (c == '"' && field.empty()) {
      quoted = true;
      any = true;
    } else if (c == ',') {
      record.push_back(field);
      field.clear();
      any = true;
    } else if (c == '\r' || c == '\n') {
      // CR LF is one break, and a lone CR or LF ends a record too.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      endRecord();
      ++line;
    } else {
      field += c;
      any = true;
    }
  }
  if (quoted) {
    error = "A quoted field is not closed (line " + std::to_string(line) + ").";
    return false;
  }
  // Keeps a last record that has no line break after it.
  endRecord();
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The table

TScanTable::TScanTable() {
  // The same default ports as TNoProfileEditorHost, so the UDP titles read 7 and 1720 until
  // SetTitles is called again.
  SetTitles(7, 1720);
  Clear();
}

void TScanTable::SetTitles(int port1, int port2) {
  titles_[0] = "";
  titles_[ScanColIp] = FirstUpper(Vocabulary("CmtIPAddress"));
  titles_[ScanColMac] = FirstUpper(Vocabulary("CmtMacAddress"));
  titles_[ScanColDnsName] = "DNS-Name";
  titles_[ScanColNetBiosName] = "NetBios-Name";
  titles_[ScanColMacLayer] = "MacLayer Ok";
  titles_[ScanColPing] = "Ping Ok";
  titles_[ScanColUdp1] = UdpTitle(port1);
  titles_[ScanColUdp2] = UdpTitle(port2);
}

bool TScanTable::Empty() const {
  return rows_.size() == 1 && rows_[0].Cells[0] == ScanPlaceholder;
}

void TScanTable::Clear() {
  // tagged_ goes to 0 because the placeholder has no check box.
  rows_.assign(1, PlaceholderRow());
  tagged_ = 0;
}

void TScanTable::SetRows(std::vector<TScanRow> rows) {
  // The rows bring their own check states, so the count is made afresh rather than adjusted.
  if (rows.empty()) return Clear();
  rows_ = std::move(rows);
  Recount();
}

void TScanTable::Recount() {
  tagged_ = static_cast<int>(
      std::count_if(rows_.begin(), rows_.end(), [](const TScanRow& r) { return r.Check == TScanCheck::Ticked; }));
}

int TScanTable::FindByIp(std::string_view ipText) const {
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    if (rows_[r].Cells[ScanColIp] == ipText) return static_cast<int>(r);
  }
  return -1;
}

int TScanTable::FindByMac(std::string_view macText) const {
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    if (rows_[r].Cells[ScanColMac] == macText) return static_cast<int>(r);
  }
  return -1;
}

int TScanTable::AddOrUpdateScanRow(const TIpAddress& ip, const TMacAddress& mac) {
  const std::string ipText = IpToText(ip);
  // A repeated answer from a known address only replaces the MAC text; check state, names, marks
  // and tagged_ stay as they were.
  const int found = FindByIp(ipText);
  if (found >= 0) {
    rows_[static_cast<std::size_t>(found)].Cells[ScanColMac] = MacToText(mac);
    return found;
  }
  // An empty table's placeholder makes room for the first station.
  if (Empty()) rows_.clear();
  rows_.push_back(NewStationRow(ipText, MacToText(mac)));
  // The new row is ticked, and its index is the last one: 0 when it replaced the placeholder.
  ++tagged_;
  return RowCount() - 1;
}

int TScanTable::SetMarkByIp(const TIpAddress& ip, int col) {
  const int r = FindByIp(IpToText(ip));
  // col is used as given; callers pass one of columns 5 to 8.
  if (r >= 0) rows_[static_cast<std::size_t>(r)].Cells[col] = std::string(ScanMarkSet);
  return r;
}

int TScanTable::SetMacLayerMark(const TMacAddress& mac) {
  const int r = FindByMac(MacToText(mac));
  if (r >= 0) rows_[static_cast<std::size_t>(r)].Cells[ScanColMacLayer] = std::string(ScanMarkSet);
  return r;
}

int TScanTable::SetDnsName(const TIpAddress& ip, std::string_view name) {
  const int r = FindByIp(IpToText(ip));
  // Example: "host\0junk" is stored as "host", then cut to ScanDnsNameMax (50) by Utf8Left.
  if (r >= 0) rows_[static_cast<std::size_t>(r)].Cells[ScanColDnsName] = Utf8Left(UpToNul(name), ScanDnsNameMax);
  return r;
}

int TScanTable::SetNetBiosName(const TIpAddress& ip, std::string_view name) {
  const int r = FindByIp(IpToText(ip));
  if (r >= 0) {
    rows_[static_cast<std::size_t>(r)].Cells[ScanColNetBiosName] = Utf8Left(UpToNul(name), ScanNetBiosNameMax);
  }
  return r;
}

void TScanTable::ClearMarks() {
  // Leaves the placeholder's mark columns untouched.
  if (Empty()) return;
  for (TScanRow& row : rows_) {
    for (int c = ScanColMacLayer; c <= ScanColUdp2; ++c) row.Cells[c] = std::string(ScanMarkClear);
  }
}

void TScanTable::SetTagged(int row, bool tagged) {
  // Out-of-range rows and the placeholder are ignored, so the count never includes it.
  if (row < 0 || row >= RowCount() || Empty()) return;
  TScanRow& r = rows_[static_cast<std::size_t>(row)];
  const bool was = r.Check == TScanCheck::Ticked;
  r.Check = tagged ? TScanCheck::Ticked : TScanCheck::Unticked;
  // Adds the difference of the states: ticking a ticked row adds 1 - 1 = 0, unticking it adds 0 -
  // 1 = -1.
  tagged_ += (tagged ? 1 : 0) - (was ? 1 : 0);
}

void TScanTable::SortOnColumn(int col, bool ascending) {
  // Column 0 holds no text to sort on; a stable sort keeps rows with equal cells in their previous
  // order.
  if (col <= 0 || col >= ScanColumnCount || Empty()) return;
  // Padded addresses sort as numbers in text order; a cell that is no address cannot be
  // placed and is emptied, as it is when the texts are read back.
  const auto rewrite = [this](bool padded) {
    for (TScanRow& row : rows_) {
      TIpAddress ip = NoIp;
      std::string& cell = row.Cells[ScanColIp];
      cell = TextToIp(cell, ip) ? (padded ? IpToPaddedText(ip) : IpToText(ip)) : std::string();
    }
  };
  if (col == ScanColIp) rewrite(true);
  std::stable_sort(rows_.begin(), rows_.end(), [col, ascending](const TScanRow& a, const TScanRow& b) {
    // Descending swaps the operands instead of negating, so the comparison stays strict and equal
    // cells compare false both ways.
    return ascending ? a.Cells[col] < b.Cells[col] : b.Cells[col] < a.Cells[col];
  });
  if (col == ScanColIp) rewrite(false);
}

TMacAddress TScanTable::LookupScannedMac(const TIpAddress& ip) const {
  const int r = FindByIp(IpToText(ip));
  if (r < 0) return NoMac;
  return TextToMac(Cell(ScanColMac, r)).mac;
}

// ---------------------------------------------------------------------------------------
// Display names and client lists

std::string ScanDisplayName(const TScanRow& row) {
  // An empty NetBIOS cell falls back to the DNS cell; DisplayNameFor gets the address to use when
  // both are empty.
  const std::string& name =
      !row.Cells[ScanColNetBiosName].empty() ? row.Cells[ScanColNetBiosName] : row.Cells[ScanColDnsName];
  return Utf8Left(DisplayNameFor(name, row.Cells[ScanColIp]), ScanDisplayNameMax);
}

TClientLists BuildClientLists(const TScanTable& table) {
  // Sets sort the entries and drop duplicates, so two rows with the same display name give one
  // entry.
  std::array<std::set<std::string>, ClientListCount> sets;
  if (!table.Empty()) {
    for (int r = 0; r < table.RowCount(); ++r) {
      if (!table.Tagged(r)) continue;
      const std::string entry = ScanDisplayName(table.Row(r));
      // Entries that are empty or only blanks go into no list.
      if (Trim(entry).empty()) continue;
      const TScanRow& row = table.Row(r);
      bool any = false;
      const std::pair<int, TClientList> marks[] = {{ScanColMacLayer, ClientListMacLayer},
                                                   {ScanColPing, ClientListPing},
                                                   {ScanColUdp1, ClientListUdp1},
                                                   {ScanColUdp2, ClientListUdp2}};
      for (const auto& [col, list] : marks) {
        if (TScanTable::Marked(row, col)) {
          sets[list].insert(entry);
          any = true;
        }
      }
      // A row marked for ping and UDP port 1 goes into both of those lists; a ticked row with none
      // of the four marks goes into the no-test list only.
      if (!any) sets[ClientListNoTest].insert(entry);
    }
  }
  TClientLists lists;
  // Each list keeps the set's byte order of the entries.
  for (int i = 0; i < ClientListCount; ++i) lists[i].assign(sets[i].begin(), sets[i].end());
  return lists;
}

Rgb ScanCellColor(const TScanTable& table, int col, int row, const TScanColorContext& context) {
  // The placeholder and rows outside the table get the grid's own colour.
  if (row < 0 || row >= table.RowCount() || table.Empty()) return DefaultColor;
  const std::string& text = table.Cell(col, row);
  switch (col) {
    case ScanColIp: {
      TIpAddress ip = NoIp;
      if (!TextToIp(text, ip)) return DefaultColor;
      // Own address is tested before the gateway, and the gateway before the subnet test, so each
      // address gets the first colour that fits.
      if (ip == context.OwnIp) return 0x0000FF;
      if (ip == context.GatewayIp) return 0xFFFF00;
      if (SameSubnet(ip, context.OwnIp, context.NetMask)) return 0xF9FAF4;
      return 0xF6D6A5;
    }
    case ScanColMac: {
      const TMacFromText mac = TextToMac(text);
      if (!mac.ok) return DefaultColor;
      if (mac.mac == context.OwnMac) return 0x0000FF;
      if (mac.mac == context.GatewayMac) return 0xFFFF00;
      return 0xF9FAF4;
    }
    case ScanColDnsName: return text.empty() ? DefaultColor : 0x9FF4B9;
    case ScanColNetBiosName: return text.empty() ? DefaultColor : 0x99CEF6;
    case ScanColMacLayer:
    case ScanColPing:
    case ScanColUdp1:
    // Only the exact set mark is coloured; the clear mark and any other text are not.
    case ScanColUdp2: return text == ScanMarkSet ? 0x008000 : DefaultColor;
    default: return DefaultColor;
  }
}

// ---------------------------------------------------------------------------------------
// Text forms

std::string ScanTableToCsv(const TScanTable& table) {
  std::string out;
  const auto line = [&out](const std::array<std::string, ScanColumnCount>& cells) {
    for (int c = 0; c < ScanColumnCount; ++c) {
      if (c > 0) out += ',';
      out += CsvField(cells[c]);
    }
    out += "\r\n";
  };
  // The title row is always written, so an empty table gives exactly one line.
  line(table.Titles());
  if (table.Empty()) return out;
  for (int r = 0; r < table.RowCount(); ++r) {
    std::array<std::string, ScanColumnCount> cells = table.Row(r).Cells;
    // Column 0 is written from the check state, replacing whatever text it holds.
    cells[0] = table.Tagged(r) ? "Y" : "N";
    line(cells);
  }
  return out;
}

bool ScanRowsFromCsv(std::string_view text, std::vector<TScanRow>& rows, std::vector<TScanFileWarning>& warnings,
                     std::string& error) {
  std::vector<std::vector<std::string>> records;
  if (!ReadCsvRecords(text, records, error)) return false;
  std::vector<TScanRow> read;
  // Record 0 is the title row and is skipped; fields past column 8 are dropped and missing ones
  // stay empty.
  for (std::size_t i = 1; i < records.size(); ++i) {
    TScanRow row;
    for (std::size_t c = 0; c < records[i].size() && c < ScanColumnCount; ++c) row.Cells[c] = records[i][c];
    read.push_back(std::move(row));
  }
  std::vector<TScanFileWarning> found;
  // Walks backwards so that erasing never shifts rows not yet checked; the warnings come out last
  // row first. Line is the data record's number: with row 2 of 3 invalid, Line is 2.
  for (std::size_t i = read.size(); i-- > 0;) {
    const TScanRow& row = read[i];
    if (!ValidMacText(row.Cells[ScanColMac]) || !ValidIpText(row.Cells[ScanColIp])) {
      found.push_back({static_cast<int>(i) + 1, row.Cells[ScanColMac], row.Cells[ScanColIp]});
      read.erase(read.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  for (TScanRow& row : read) {
    // Anything but an exact "Y", "y" included, reads as unticked.
    row.Check = row.Cells[0] == "Y" ? TScanCheck::Ticked : TScanCheck::Unticked;
    row.Cells[0].clear();
  }
  rows = std::move(read);
  warnings = std::move(found);
  return true;
}

std::string ScanTableToSnapshot(const TScanTable& table) {
  std::string out(kSnapshotHeader);
  out += "\r\n";
  if (table.Empty()) return out;
  for (int r = 0; r < table.RowCount(); ++r) {
    const TScanRow& row = table.Row(r);
    // A row whose check state is None is written as "-".
    out += row.Check == TScanCheck::Ticked ? "Y" : row.Check == TScanCheck::Unticked ? "N" : "-";
    // The check mark takes column 0's place; that column's text is not written.
    for (int c = 1; c < ScanColumnCount; ++c) out += "|" + BarCell(row.Cells[c]);
    out += "\r\n";
  }
  return out;
}

bool ScanRowsFromSnapshot(std::string_view text, std::vector<TScanRow>& rows, std::string& error) {
  std::vector<TScanRow> read;
  bool headerSeen = false;
  const bool ok = ForEachBarRecord(
      text,
      [&](BarRecord& record) {
        const std::string where = " (line " + std::to_string(record.FirstLine) + ")";
        if (!headerSeen) {
          headerSeen = true;
          if (record.Cells.size() == 1 && record.Cells[0] == kSnapshotHeader) return true;
          error = "The file is not an address scan snapshot" + where + ".";
          return false;
        }
        // Every data record must have all nine fields: the check box and eight cells.
        if (record.Cells.size() != ScanColumnCount) {
          error = "A row holds " + std::to_string(record.Cells.size()) + " fields instead of " +
                  std::to_string(ScanColumnCount) + where + ".";
          return false;
        }
        TScanRow row;
        const std::string& check = record.Cells[0];
        if (check == "Y") {
          row.Check = TScanCheck::Ticked;
        } else if (check == "N") {
          row.Check = TScanCheck::Unticked;
        } else if (check != "-") {
          error = "A row's check box reads \"" + check + "\"" + where + ".";
          return false;
        }
        for (int c = 1; c < ScanColumnCount; ++c) row.Cells[c] = record.Cells[c];
        read.push_back(std::move(row));
        return true;
      },
      error);
  if (!ok) return false;
  // A text with no records fails here; a header with no rows is accepted and gives an empty row
  // list.
  if (!headerSeen) {
    error = "The file is empty.";
    return false;
  }
  rows = std::move(read);
  return true;
}

}  // namespace corv
