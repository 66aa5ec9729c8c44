#pragma once
// The address scan from the command line (--scan): the range and subnet lines it was
// given, checked; the start of the scanner's automatic scan with them for this run only;
// and what it tells on a console, the table of the stations found as aligned lines or as
// one JSON array.
//
// Window thread only (the text forms: any thread).
#include <string>
#include <string_view>
#include <vector>

#include "sequences/form_address_scan.h"
#include "sequences/scan_table.h"

namespace corv {

// What the command line asks of a scan; empty parts leave the scanner's stored ones.
struct TScanRequest {
  std::string First;
  std::string Last;
  std::vector<std::string> SubnetLines;
};

// Reads --scan's "FIRST-LAST" (two IPv4 addresses, FIRST not above LAST; empty: the stored
// range) and the --subnet lines (the forms the scanner's subnet memo takes). False with
// the reason, on one line.
bool ReadScanRequest(const std::string& range, const std::vector<std::string>& subnetLines, TScanRequest& request,
                     std::string& error);

// Shows the scanner (without a view its model opens the adapter and reads its files),
// puts the request's range and subnet lines in for this showing only, and starts its
// automatic scan on a cleared table, which ends by itself (OnScanEnded) with the window
// closed and its files written. Empty when the sweep started; else the reason, with the
// scanner closed again. The settings' range stays stored as it was only while the
// caller does not save the settings (the fields hold the range of this run).
std::string StartCommandLineScan(TFormAddressScan& scanner, const TScanRequest& request);

// The table, one line per station under a title line, in aligned columns: address, MAC
// (12 upper-case hex digits), DNS name, NetBIOS name ("-" when unknown), then "X" or "-"
// for the MAC-layer, ping and the two UDP echoes (titled with the ports the scan used). Control characters and bytes
// that are not UTF-8 in a name are shown as "\xNN", so that a name stays on its line. Empty text for an empty table.
std::string ScanTableLines(const TScanTable& table, int port1, int port2);

// The table as one JSON array, an object per station: "Address", "Mac" (12 upper-case
// hex digits), "DnsName" and "NetBiosName" (empty when unknown), the booleans
// "MacLayerEcho", "PingEcho", "UdpPort1Echo", "UdpPort2Echo", and "UdpPort1", "UdpPort2"
// (the ports the scan used). Ends with a line break.
std::string ScanTableJson(const TScanTable& table, int port1, int port2);

}  // namespace corv
