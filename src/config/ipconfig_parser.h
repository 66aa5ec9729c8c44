#pragma once
// The parser of the "ipconfig /all" listing: label texts, their definitions
// file, the label search and the adapter records it yields.
//
// A listing is read as lines (LF ends a line, a CR before it is dropped; a file that is
// not valid UTF-8 is read as Latin-1). Lines are numbered from 0 and line 0 is never
// examined: neither by the label search nor when the description lines are counted
// (the listing starts with an empty line, as ipconfig's does).
//
// Labels are compared without regard to the case of ASCII letters, as substrings of a
// line; an empty label is in no line. The value of a label line is the text from the
// second character after the line's first ":" to its end; a line that holds the label
// but no ":" has an empty value. A value made only of "0" and "." (such as 0.0.0.0) is
// empty.
//
// Any thread; plain data.
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace corv {

// The label texts, built-in German; a definitions file section replaces them.
struct IpconfigLabels {
  std::string Host = "Hostname";                      // key host
  std::string Dns = "DNS-Server";                     // key dns (read, not used)
  std::string Node = "Knotentyp";                     // key node
  std::string Scope = "NetBIOS-Bereichs-ID";          // key scope (read, not used)
  std::string Routing = "IP-Routing aktiviert";       // key routing (read, not used)
  std::string WinsProxy = "WINS-Proxy aktiviert";     // key winsproxy (read, not used)
  std::string NetBios = "NetBIOS-Aufl";               // key netbios (read, not used)
  std::string Description = "Beschreibung";           // key des: starts an adapter block
  std::string Mac = "Physikalische Adresse";          // key mac
  std::string Dhcp = "DHCP aktiviert";                // key dhcp (read, not used)
  std::string Ip = "IP-Adresse";                      // key ip
  std::string Subnet = "Subnet Mask";                 // key subnet
  std::string Gateway = "Standard-Gateway";           // key gateway; also the gateway's display name
  std::string DhcpServer = "DHCP-Server";             // key dhcps
  std::string PrimaryWins = "Erster WINS-Server";     // key primwins
  std::string SecondaryWins = "Zweiter WINS-Server";  // key sekunwins
  std::string ValidFrom = "ltig seit";                // key von (read, not used)
  std::string ValidUntil = "ltig bis";                // key bis (read, not used)
};

// The DNS server label of an adapter block: fixed, no key replaces it.
inline constexpr const char* kAdapterDnsLabel = "DNS-Server";

// The definitions file's name in ProgramDir.
inline constexpr const char* kIpconfigDefinitionsFileName = "IPCONFIG_language_strings.txt";

// The section of a version and language: version + "|" + language ("Linux|English").
std::string IpconfigSectionName(std::string_view version, std::string_view language);

enum class LabelLoad {
  kLoaded,     // the section is defined ("da" = 1): its keys replaced the labels
  kNoFile,     // the definitions file is missing (or unreadable): labels unchanged
  kNoSection,  // the section is missing or lacks "da" = 1: labels unchanged
};
// LoadIpconfigLabels: every key present in the section replaces its label; a missing
// key keeps the current text.
LabelLoad LoadIpconfigLabels(IpconfigLabels& labels, const std::string& definitionsFile, std::string_view version,
                             std::string_view language);

// One adapter block of the listing. An address made only of "0" and "." is empty.
struct TAdapterRecord {
  int Index = 0;            // from 0, in listing order
  std::string Description;  // as listed (with its blanks)
  std::string Mac;          // the listed hardware address with every "-" removed
  std::string Ip;
  std::string SubnetMask;
  std::string Gateway;
  std::string DhcpServer;
  std::string DnsServer;  // the first one listed
  std::string PrimaryWins;
  std::string SecondaryWins;
};

// At most this many adapter records are kept.
inline constexpr int kMaxAdapterRecords = 100;

struct IpconfigListing {
  int AdapterCount = 0;  // description lines, at most kMaxAdapterRecords
  std::vector<TAdapterRecord> Adapters;
  std::string HostName;
  std::string NodeType;
};

// The content as lines (see the file comment).
std::vector<std::string> ListingLines(std::string_view content);
// True when line holds label (ASCII case ignored).
bool LineHasLabel(std::string_view line, std::string_view label);
// Number of lines from line 1 on that hold the label.
int CountLabelLines(const std::vector<std::string>& lines, std::string_view label);
// FindLabelValue(label, n): n = 0 searches the global part (line 1 up to the first
// description line); n >= 1 the n-th adapter block (from its description line up to the
// next one). The value of the first line holding label; empty when none.
std::string FindLabelValue(const std::vector<std::string>& lines, std::string_view label, int n,
                           std::string_view descriptionLabel);
// The adapters, host name and node type of a listing read with labels.
IpconfigListing ParseIpconfigListing(const std::vector<std::string>& lines, const IpconfigLabels& labels);

// --- Error kinds of the refresh ---

inline constexpr int kErrLanguageUnknown = 11;
inline constexpr int kErrVersionUnknown = 12;
inline constexpr int kErrNoSection = 21;
inline constexpr int kErrNoOutputFile = 22;
inline constexpr int kErrNoDefinitionsFile = 23;
inline constexpr int kErrCommandFailed = 41;

// The built-in text of an error kind; any kind without its own text gives the text of
// an unknown error, "Ein Unbekannter Fehler ist aufgetreten !".
std::string BuiltInIpconfigErrorText(int kind);

}  // namespace corv
