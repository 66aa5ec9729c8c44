/*
 * Checks the command line's scan request, drives the scanner window with it, and renders the
 * scanner's table for a console. ReadScanRequest validates the range and subnet lines without
 * touching the scanner. StartCommandLineScan then writes them into the scanner's fields, starts
 * its automatic scan, and reads the window's state back to report a refusal. ScanTableLines and
 * ScanTableJson read the finished table. Names go through LineName only in the text form; the JSON
 * form leaves quoting to JsonString.
 */
#include "app/scan_console.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "common/text.h"
#include "frames/eth_addr.h"

namespace corv {

namespace {

// The 8-byte buffer fits the longest output here, "\xFF" and its terminator.
std::string HexByte(const char* format, unsigned char c) {
  char text[8];
  std::snprintf(text, sizeof text, format, static_cast<unsigned>(c));
  return text;
}

// A name for a console line: what a terminal would act on or cannot show becomes \xNN.
std::string LineName(std::string_view name) {
  // An empty name shows as "-", so the column is never blank and the line keeps its field count.
  if (name.empty()) return "-";
  std::string out;
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t n = Utf8SequenceAt(name, i);
    const auto c = static_cast<unsigned char>(name[i]);
    // A length of 0 (not a valid sequence) is escaped one byte at a time, as are a single-byte
    // control character, DEL or backslash. Escaping the backslash keeps a name's own "\x" apart
    // from an escape; for example "a", tab, "b" becomes "a\x09b".
    if (n == 0 || (n == 1 && (c < 0x20 || c == 0x7F || c == '\\'))) {
      out += HexByte("\\x%02X", c);
      ++i;
    } else {
      out.append(name.substr(i, n));
      i += n;
    }
  }
  return out;
}

bool Mark(const TScanRow& row, int col) {
  return TScanTable::Marked(row, col);
}

std::string Padded(const std::string& text, std::size_t width) {
  // Pads by code points, so multi-byte names align; text already at or past the width gets no
  // padding.
  const std::size_t length = Utf8Length(text);
  return text + std::string(width > length ? width - length : 0, ' ');
}

}  // namespace

bool ReadScanRequest(const std::string& range, const std::vector<std::string>& subnetLines, TScanRequest& request,
                     std::string& error) {
  // Reset first, so an empty range leaves First and Last empty and the scanner keeps its stored
  // range.
  request = {};
  if (!range.empty()) {
    const std::size_t dash = range.find('-');
    TIpAddress first = NoIp;
    TIpAddress last = NoIp;
    if (dash == std::string::npos || !TextToIp(range.substr(0, dash), first) ||
        !TextToIp(range.substr(dash + 1), last)) {
      error = "the range \"" + range + "\" is not FIRST-LAST, two IPv4 addresses.";
      return false;
    }
    // The scanner takes these two for fields never filled in and puts its default there.
    for (const TIpAddress& ip : {first, last}) {
      if (ip == NoIp || ip == LimitedBroadcastIp) {
        error = "the range \"" + range + "\" cannot begin or end at " + IpToText(ip) + ".";
        return false;
      }
    }
    if (IpGreater(first, last)) {
      error = "the range \"" + range + "\" runs backwards (" + IpToText(first) + " > " + IpToText(last) + ").";
      return false;
    }
    // Stored as re-rendered from the parsed addresses, not as typed.
    request.First = IpToText(first);
    request.Last = IpToText(last);
  }
  for (const std::string& line : subnetLines) {
    TSubnetRange subnet;
    std::string why;
    if (!ParseSubnetLine(line, subnet, why)) {
      // The parser's reason may span lines; the caller wants one line.
      std::replace(why.begin(), why.end(), '\n', ' ');
      error = why;
      return false;
    }
    request.SubnetLines.push_back(line);
  }
  return true;
}

std::string StartCommandLineScan(TFormAddressScan& scanner, const TScanRequest& request) {
  scanner.ShowScanner(false);
  // Start is what the window disables when its adapter cannot be opened.
  if (!scanner.BtnStartScan.Enabled()) {
    scanner.Hide();
    return "the capture adapter could not be opened for the scan (the program log says why).";
  }
  if (!request.First.empty()) {
    // The start field's change event reads both fields: the end goes in first.
    scanner.EditStopScanIPAddr.SetText(request.Last);
    scanner.EditStartScanIPAddr.SetText(request.First);
  }
  if (!request.SubnetLines.empty()) scanner.SetSubnetLinesForThisShowing(request.SubnetLines);
  TIpAddress first = NoIp;
  TIpAddress last = NoIp;
  // Checked after filling: with no range given, this catches a backwards range stored in the
  // settings.
  if (TextToIp(scanner.EditStartScanIPAddr.Text(), first) && TextToIp(scanner.EditStopScanIPAddr.Text(), last) &&
      IpGreater(first, last)) {
    scanner.Hide();
    return "the stored range runs backwards (" + IpToText(first) + " > " + IpToText(last) + ").";
  }
  scanner.RunAutomaticScan(true);
  // A refusal to start shows only in the scanner's state after the call.
  if (!scanner.State().StartRefusal.empty()) {
    const std::string why = scanner.State().StartRefusal;
    scanner.Hide();
    std::string line = why;
    std::replace(line.begin(), line.end(), '\n', ' ');
    return line;
  }
  return {};
}

std::string ScanTableLines(const TScanTable& table, int port1, int port2) {
  if (table.Empty()) return {};
  using Line = std::array<std::string, 8>;
  std::vector<Line> lines;
  lines.push_back({"Address", "MAC", "DNS name", "NetBIOS name", "MAC", "Ping", "UDP " + std::to_string(port1),
                   "UDP " + std::to_string(port2)});
  for (int r = 0; r < table.RowCount(); ++r) {
    const TScanRow& row = table.Row(r);
    const auto mark = [&](int col) { return std::string(Mark(row, col) ? "X" : "-"); };
    lines.push_back({LineName(row.Cells[ScanColIp]), LineName(row.Cells[ScanColMac]),
                     LineName(row.Cells[ScanColDnsName]), LineName(row.Cells[ScanColNetBiosName]),
                     mark(ScanColMacLayer), mark(ScanColPing), mark(ScanColUdp1), mark(ScanColUdp2)});
  }
  std::array<std::size_t, 8> widths{};
  for (const Line& line : lines) {
    // Widths include the title line, so a column is never narrower than its heading.
    for (std::size_t c = 0; c < widths.size(); ++c) widths[c] = std::max(widths[c], Utf8Length(line[c]));
  }
  std::string out;
  for (const Line& line : lines) {
    std::string text;
    for (std::size_t c = 0; c < line.size(); ++c)
      text += c + 1 < line.size() ? Padded(line[c], widths[c] + 2) : line[c];
    out += text + "\n";
  }
  return out;
}

std::string ScanTableJson(const TScanTable& table, int port1, int port2) {
  // An empty table gives "[]" and a line break. Otherwise each object sits on its own line, the
  // first after "[" and the rest after a comma.
  std::string out = "[";
  if (!table.Empty()) {
    for (int r = 0; r < table.RowCount(); ++r) {
      const TScanRow& row = table.Row(r);
      const auto flag = [&](int col) { return std::string(Mark(row, col) ? "true" : "false"); };
      out += std::string(r == 0 ? "\n" : ",\n") + "  {\"Address\": " + JsonString(row.Cells[ScanColIp]) +
             ", \"Mac\": " + JsonString(row.Cells[ScanColMac]) +
             ", \"DnsName\": " + JsonString(row.Cells[ScanColDnsName]) +
             ", \"NetBiosName\": " + JsonString(row.Cells[ScanColNetBiosName]) +
             ", \"MacLayerEcho\": " + flag(ScanColMacLayer) + ", \"PingEcho\": " + flag(ScanColPing) +
             ", \"UdpPort1Echo\": " + flag(ScanColUdp1) + ", \"UdpPort2Echo\": " + flag(ScanColUdp2) +
             ", \"UdpPort1\": " + std::to_string(port1) + ", \"UdpPort2\": " + std::to_string(port2) + "}";
    }
    out += "\n";
  }
  return out + "]\n";
}

}  // namespace corv
