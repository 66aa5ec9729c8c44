/*
 * Reads an ipconfig-style listing. LoadIpconfigLabels can replace the label texts from a
 * definitions file section, ListingLines splits the content, and ParseIpconfigListing uses the
 * label search to take the host name, the node type and one record per description line.
 * FindLabelValue limits each search to the global part or to one adapter block, both bounded by
 * description lines.
 */
#include "config/ipconfig_parser.h"

#include <sys/stat.h>

#include <algorithm>

#include "common/ini_file.h"
#include "common/text.h"

namespace corv {

namespace {

// An address of "0" and "." only (0.0.0.0) means none.
std::string WithoutZeroAddress(std::string value) {
  if (value.find_first_not_of("0.") == std::string::npos) return {};
  return value;
}

// The index of the n-th line (n >= 1, from line 1 on) holding label; -1 when none.
long NthLabelLine(const std::vector<std::string>& lines, std::string_view label, int n) {
  int seen = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (LineHasLabel(lines[i], label) && ++seen == n) return static_cast<long>(i);
  }
  return -1;
}

}  // namespace

std::string IpconfigSectionName(std::string_view version, std::string_view language) {
  return std::string(version) + "|" + std::string(language);
}

LabelLoad LoadIpconfigLabels(IpconfigLabels& labels, const std::string& definitionsFile, std::string_view version,
                             std::string_view language) {
  struct stat st {};
  // A missing path, or one naming a directory, counts as no file before IniFile is opened.
  if (::stat(definitionsFile.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return LabelLoad::kNoFile;
  IniFile ini(definitionsFile);
  if (!ini.Load()) return LabelLoad::kNoFile;
  const std::string section = IpconfigSectionName(version, language);
  // Any value of "da" other than 1, or no "da" key at all, leaves every label unchanged.
  if (ini.ReadInteger(section, "da", 0) != 1) return LabelLoad::kNoSection;
  auto take = [&](const char* key, std::string& label) { label = ini.ReadString(section, key, label); };
  take("host", labels.Host);
  take("dns", labels.Dns);
  take("node", labels.Node);
  take("scope", labels.Scope);
  take("routing", labels.Routing);
  take("winsproxy", labels.WinsProxy);
  take("netbios", labels.NetBios);
  take("des", labels.Description);
  take("mac", labels.Mac);
  take("dhcp", labels.Dhcp);
  take("ip", labels.Ip);
  take("subnet", labels.Subnet);
  take("gateway", labels.Gateway);
  take("dhcps", labels.DhcpServer);
  take("primwins", labels.PrimaryWins);
  take("sekunwins", labels.SecondaryWins);
  take("von", labels.ValidFrom);
  take("bis", labels.ValidUntil);
  return LabelLoad::kLoaded;
}

std::vector<std::string> ListingLines(std::string_view content) {
  // All later label comparisons then run on UTF-8 text.
  std::string text = IsValidUtf8(content) ? std::string(content) : Latin1ToUtf8(content);
  std::vector<std::string> lines;
  for (std::string_view line : SplitLines(text)) lines.emplace_back(line);
  return lines;
}

bool LineHasLabel(std::string_view line, std::string_view label) {
  if (label.empty()) return false;  // an empty label (a key without text) is never found
  // Both sides are lowered, so a line holding "HOSTNAME" matches the label "Hostname".
  return LowerAscii(line).find(LowerAscii(label)) != std::string::npos;
}

int CountLabelLines(const std::vector<std::string>& lines, std::string_view label) {
  int count = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (LineHasLabel(lines[i], label)) ++count;
  }
  return count;
}

std::string FindLabelValue(const std::vector<std::string>& lines, std::string_view label, int n,
                           std::string_view descriptionLabel) {
  std::size_t first = 1;
  if (n >= 1) {
    const long at = NthLabelLine(lines, descriptionLabel, n);
    if (at < 0) return {};
    first = static_cast<std::size_t>(at);
  }
  for (std::size_t i = first; i < lines.size(); ++i) {
    // The block ends at the next description line (the first one for the global part).
    if ((i > first || n == 0) && LineHasLabel(lines[i], descriptionLabel)) break;
    if (!LineHasLabel(lines[i], label)) continue;
    const std::string& line = lines[i];
    const std::size_t colon = line.find(':');
    // A line ending at its colon gives an empty value; otherwise the value skips the colon and the
    // one character after it.
    if (colon == std::string::npos || colon + 2 > line.size()) return {};
    return WithoutZeroAddress(line.substr(colon + 2));
  }
  return {};
}

IpconfigListing ParseIpconfigListing(const std::vector<std::string>& lines, const IpconfigLabels& labels) {
  IpconfigListing listing;
  // Blocks past the hundredth are not parsed.
  listing.AdapterCount = std::min(CountLabelLines(lines, labels.Description), kMaxAdapterRecords);
  listing.HostName = FindLabelValue(lines, labels.Host, 0, labels.Description);
  listing.NodeType = FindLabelValue(lines, labels.Node, 0, labels.Description);
  for (int n = 1; n <= listing.AdapterCount; ++n) {
    auto value = [&](std::string_view label) { return FindLabelValue(lines, label, n, labels.Description); };
    TAdapterRecord r;
    r.Index = n - 1;
    r.Description = value(labels.Description);
    // For example, "00-1A-2B-3C-4D-5E" becomes "001A2B3C4D5E".
    r.Mac = RemoveChar(value(labels.Mac), '-');
    r.Ip = value(labels.Ip);
    r.SubnetMask = value(labels.Subnet);
    r.Gateway = value(labels.Gateway);
    r.DhcpServer = value(labels.DhcpServer);
    r.DnsServer = value(kAdapterDnsLabel);
    r.PrimaryWins = value(labels.PrimaryWins);
    r.SecondaryWins = value(labels.SecondaryWins);
    listing.Adapters.push_back(std::move(r));
  }
  return listing;
}

std::string BuiltInIpconfigErrorText(int kind) {
  switch (kind) {
    case kErrLanguageUnknown: return "Sprache konnte nicht erkannt werden";
    case kErrVersionUnknown: return "Windows-Version konnte nicht erkannt werden";
    case kErrNoSection: return "Sprachdatei nicht erkannt";
    case kErrNoOutputFile: return "Konnte erstellte Datei nicht finden";
    case kErrNoDefinitionsFile: return "Die Definitions-Datei konnte nicht gefunden werden";
    case kErrCommandFailed: return " Fehler beim Ausführen von ";
    default: return "Ein Unbekannter Fehler ist aufgetreten !";
  }
}

}  // namespace corv
