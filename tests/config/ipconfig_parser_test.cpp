/*
 * Tests the parser that turns the text of an ipconfig listing into a host name, a node type and up
 * to one hundred adapter records by searching for label texts. It also tests the loader that
 * replaces those labels from a definitions-file section chosen by version and language. Fixed
 * listings are joined with CRLF or LF, split by ListingLines, and parsed with the built-in German
 * labels or with loaded ones. Further tests pin the label search rules line by line, the error
 * text of each kind, the re-encoding of Latin-1 text and the cap on the adapter count.
 */
#include "config/ipconfig_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/services_fixture.h"

namespace corv::testing {
namespace {

// Appends the line end after every line, the last one included. ListingLines turns a trailing line
// end into no extra empty line, as LinesOfCrLfLfAndLatin1Text shows.
std::string Join(const std::vector<std::string>& lines, const std::string& eol = "\r\n") {
  std::string text;
  for (const auto& l : lines) text += l + eol;
  return text;
}

// A German listing in the built-in label form, as Windows 2000 wrote it.
const std::vector<std::string> kGermanListing = {
    "",
    "Windows-IP-Konfiguration",
    "",
    "        Hostname. . . . . . . . . . . . . : pc-labor",
    "        Primäres DNS-Suffix . . . . . . . : labor.example",
    "        Knotentyp . . . . . . . . . . . . : Hybrid",
    "        IP-Routing aktiviert. . . . . . . : Nein",
    "        WINS-Proxy aktiviert. . . . . . . : Nein",
    "",
    "Ethernetadapter LAN-Verbindung:",
    "",
    "        Verbindungsspezifisches DNS-Suffix: labor.example",
    "        Beschreibung. . . . . . . . . . . : Intel(R) PRO/1000 MT-Netzwerkverbindung  ",
    "        Physikalische Adresse . . . . . . : 00-0C-29-AB-CD-EF",
    "        DHCP aktiviert. . . . . . . . . . : Ja",
    "        IP-Adresse. . . . . . . . . . . . : 192.168.10.20",
    "        Subnet Mask . . . . . . . . . . . : 255.255.255.0",
    "        Standard-Gateway. . . . . . . . . : 192.168.10.1",
    "        DHCP-Server . . . . . . . . . . . : 192.168.10.1",
    "        DNS-Server. . . . . . . . . . . . : 192.168.10.3",
    "                                            192.168.10.4",
    "        Erster WINS-Server. . . . . . . . : 192.168.10.5",
    "        Zweiter WINS-Server . . . . . . . : 192.168.10.6",
    "        Lease Gültig seit . . . . . . . . : Montag, 3. März 2003 08:00:00",
    "        Lease Gültig bis. . . . . . . . . : Dienstag, 4. März 2003 08:00:00",
    "",
    "Ethernetadapter WLAN:",
    "",
    "        Beschreibung. . . . . . . . . . . : Funknetz-Adapter",
    "        Physikalische Adresse . . . . . . : 00-11-22-33-44-55",
    "        DHCP aktiviert. . . . . . . . . . : Nein",
    "        IP-Adresse. . . . . . . . . . . . : 0.0.0.0",
    "        Subnet Mask . . . . . . . . . . . : 0.0.0.0",
    "        DNS-Server. . . . . . . . . . . . : 10.0.0.53",
    "",
    "Ethernetadapter Labor:",
    "",
    "        Beschreibung. . . . . . . . . . . : Labor-Adapter",
    "        Physikalische Adresse . . . . . . : 02-00-00-00-00-07",
    "        IP-Adresse. . . . . . . . . . . . : 10.9.8.7",
    "        Subnet Mask . . . . . . . . . . . : 255.0.0.0",
    "        Standard-Gateway. . . . . . . . . : 10.0.0.1",
};

// The same station as Windows XP writes it in English.
const std::vector<std::string> kEnglishListing = {
    "",
    "Windows IP Configuration",
    "",
    "        Host Name . . . . . . . . . . . . : pc-lab",
    "        Primary Dns Suffix  . . . . . . . : ",
    "        Node Type . . . . . . . . . . . . : Unknown",
    "        IP Routing Enabled. . . . . . . . : No",
    "        WINS Proxy Enabled. . . . . . . . : No",
    "",
    "Ethernet adapter Local Area Connection:",
    "",
    "        Connection-specific DNS Suffix  . : ",
    "        Description . . . . . . . . . . . : VMware Accelerated AMD PCNet Adapter",
    "        Physical Address. . . . . . . . . : 00-0C-29-12-34-56",
    "        Dhcp Enabled. . . . . . . . . . . : No",
    "        IP Address. . . . . . . . . . . . : 192.0.2.2",
    "        Subnet Mask . . . . . . . . . . . : 255.255.255.0",
    "        Default Gateway . . . . . . . . . : ",
    "        DNS-Servers . . . . . . . . . . . : 192.0.2.53",
    "",
    "Ethernet adapter Second:",
    "",
    "        Description . . . . . . . . . . . : Second Adapter",
    "        Physical Address. . . . . . . . . : 00-0C-29-65-43-21",
    "        IP Address. . . . . . . . . . . . : 198.51.100.9",
    "        Subnet Mask . . . . . . . . . . . : 255.255.255.128",
    "        Default Gateway . . . . . . . . . : 198.51.100.1",
    "        Primary WINS Server . . . . . . . : 198.51.100.5",
};

// The value "da=1" marks the section as usable, while "da=0" or no da at all yields kNoSection
// further down. Each other key replaces one label. Labels whose keys are absent here, such as Dns
// and ValidFrom, keep their built-in text.
const char* kEnglishSection =
    "[WinXP|English]\r\n"
    "da=1\r\n"
    "host=Host Name\r\n"
    "node=Node Type\r\n"
    "des=Description\r\n"
    "mac=Physical Address\r\n"
    "ip=IP Address\r\n"
    "subnet=Subnet Mask\r\n"
    "gateway=Default Gateway\r\n"
    "dhcps=DHCP Server\r\n"
    "primwins=Primary WINS Server\r\n"
    "sekunwins=Secondary WINS Server\r\n";

// ValidFrom and ValidUntil start after the "Gü" of "Gültig", so they match without the non-ASCII
// character.
TEST(IpconfigParser, BuiltInLabelsAreTheGermanOnes) {
  const IpconfigLabels l;
  EXPECT_EQ(l.Host, "Hostname");
  EXPECT_EQ(l.Dns, "DNS-Server");
  EXPECT_EQ(l.Node, "Knotentyp");
  EXPECT_EQ(l.Scope, "NetBIOS-Bereichs-ID");
  EXPECT_EQ(l.Routing, "IP-Routing aktiviert");
  EXPECT_EQ(l.WinsProxy, "WINS-Proxy aktiviert");
  EXPECT_EQ(l.NetBios, "NetBIOS-Aufl");
  EXPECT_EQ(l.Description, "Beschreibung");
  EXPECT_EQ(l.Mac, "Physikalische Adresse");
  EXPECT_EQ(l.Dhcp, "DHCP aktiviert");
  EXPECT_EQ(l.Ip, "IP-Adresse");
  EXPECT_EQ(l.Subnet, "Subnet Mask");
  EXPECT_EQ(l.Gateway, "Standard-Gateway");
  EXPECT_EQ(l.DhcpServer, "DHCP-Server");
  EXPECT_EQ(l.PrimaryWins, "Erster WINS-Server");
  EXPECT_EQ(l.SecondaryWins, "Zweiter WINS-Server");
  EXPECT_EQ(l.ValidFrom, "ltig seit");
  EXPECT_EQ(l.ValidUntil, "ltig bis");
  // The adapter DNS label equals the default Dns label.
  EXPECT_STREQ(kAdapterDnsLabel, "DNS-Server");
}

// Kinds 11, 12, 21, 22, 23 and 41 each have their own text. Every other kind, 0 included, gives
// the unknown-error text.
TEST(IpconfigParser, ErrorTextsOfTheKinds) {
  EXPECT_EQ(BuiltInIpconfigErrorText(11), "Sprache konnte nicht erkannt werden");
  EXPECT_EQ(BuiltInIpconfigErrorText(12), "Windows-Version konnte nicht erkannt werden");
  EXPECT_EQ(BuiltInIpconfigErrorText(21), "Sprachdatei nicht erkannt");
  EXPECT_EQ(BuiltInIpconfigErrorText(22), "Konnte erstellte Datei nicht finden");
  EXPECT_EQ(BuiltInIpconfigErrorText(23), "Die Definitions-Datei konnte nicht gefunden werden");
  EXPECT_EQ(BuiltInIpconfigErrorText(41), " Fehler beim Ausführen von ");
  for (int other : {0, 8, 13, 42, 103}) {
    EXPECT_EQ(BuiltInIpconfigErrorText(other), "Ein Unbekannter Fehler ist aufgetreten !") << other;
  }
}

TEST(IpconfigParser, GermanListingWithTheBuiltInLabels) {
  const IpconfigListing l = ParseIpconfigListing(ListingLines(Join(kGermanListing)), IpconfigLabels{});
  // Each of the three "Beschreibung" lines opens one adapter block, and a block's index is its
  // position.
  EXPECT_EQ(l.AdapterCount, 3);
  ASSERT_EQ(l.Adapters.size(), 3u);
  EXPECT_EQ(l.HostName, "pc-labor");
  EXPECT_EQ(l.NodeType, "Hybrid");

  const TAdapterRecord& a = l.Adapters[0];
  EXPECT_EQ(a.Index, 0);
  EXPECT_EQ(a.Description, "Intel(R) PRO/1000 MT-Netzwerkverbindung  ");  // blanks kept
  EXPECT_EQ(a.Mac, "000C29ABCDEF");                                       // every "-" removed
  EXPECT_EQ(a.Ip, "192.168.10.20");
  EXPECT_EQ(a.SubnetMask, "255.255.255.0");
  EXPECT_EQ(a.Gateway, "192.168.10.1");
  EXPECT_EQ(a.DhcpServer, "192.168.10.1");
  EXPECT_EQ(a.DnsServer, "192.168.10.3");  // the first one listed
  EXPECT_EQ(a.PrimaryWins, "192.168.10.5");
  EXPECT_EQ(a.SecondaryWins, "192.168.10.6");

  // 0.0.0.0 is no address; a block without gateway line does not run into the next one.
  const TAdapterRecord& b = l.Adapters[1];
  EXPECT_EQ(b.Index, 1);
  EXPECT_EQ(b.Description, "Funknetz-Adapter");
  EXPECT_EQ(b.Mac, "001122334455");
  EXPECT_EQ(b.Ip, "");
  EXPECT_EQ(b.SubnetMask, "");
  EXPECT_EQ(b.Gateway, "");
  EXPECT_EQ(b.DhcpServer, "");
  // The DNS line inside this short block is still found, and the listing's first DNS server does
  // not spill over into it.
  EXPECT_EQ(b.DnsServer, "10.0.0.53");
  EXPECT_EQ(b.PrimaryWins, "");

  // The last block runs to the end of the listing.
  const TAdapterRecord& c = l.Adapters[2];
  EXPECT_EQ(c.Index, 2);
  EXPECT_EQ(c.Ip, "10.9.8.7");
  EXPECT_EQ(c.SubnetMask, "255.0.0.0");
  EXPECT_EQ(c.Gateway, "10.0.0.1");
  // The Labor block has no DNS-Server line, so DnsServer stays empty even though it is the last
  // block.
  EXPECT_EQ(c.DnsServer, "");
}

TEST(IpconfigParser, EnglishListingFindsNothingWithTheGermanLabels) {
  // No English line contains "Beschreibung", so no adapter block opens. "Hostname" matches no line
  // either, because "Host Name" has a blank in it.
  const auto lines = ListingLines(Join(kEnglishListing));
  const IpconfigListing l = ParseIpconfigListing(lines, IpconfigLabels{});
  EXPECT_EQ(l.AdapterCount, 0);
  EXPECT_TRUE(l.Adapters.empty());
  EXPECT_EQ(l.HostName, "");
}

// Uses the services fixture's TempPath, WriteFile and dir_ to set up definitions files.
class IpconfigLabelsFile : public ServicesTest {};

TEST_F(IpconfigLabelsFile, EnglishListingWithTheLabelsOfItsSection) {
  const std::string file = TempPath(kIpconfigDefinitionsFileName);
  WriteFile(file, kEnglishSection);
  IpconfigLabels labels;
  // Loading replaces only the labels whose keys appear in the chosen section.
  ASSERT_EQ(LoadIpconfigLabels(labels, file, "WinXP", "English"), LabelLoad::kLoaded);
  EXPECT_EQ(labels.Description, "Description");
  EXPECT_EQ(labels.Dns, "DNS-Server");       // key missing: the text stays
  EXPECT_EQ(labels.ValidFrom, "ltig seit");  // likewise

  // Here the listing is joined with LF alone, so the parse must not depend on CR.
  const IpconfigListing l = ParseIpconfigListing(ListingLines(Join(kEnglishListing, "\n")), labels);
  EXPECT_EQ(l.HostName, "pc-lab");
  EXPECT_EQ(l.NodeType, "Unknown");
  ASSERT_EQ(l.AdapterCount, 2);
  EXPECT_EQ(l.Adapters[0].Description, "VMware Accelerated AMD PCNet Adapter");
  EXPECT_EQ(l.Adapters[0].Mac, "000C29123456");
  EXPECT_EQ(l.Adapters[0].Ip, "192.0.2.2");
  EXPECT_EQ(l.Adapters[0].Gateway, "");  // the label line with an empty value
  EXPECT_EQ(l.Adapters[0].DnsServer, "192.0.2.53");
  EXPECT_EQ(l.Adapters[1].Gateway, "198.51.100.1");
  // The second block has no DNS line, and the first block's value does not leak into it.
  EXPECT_EQ(l.Adapters[1].DnsServer, "");
  EXPECT_EQ(l.Adapters[1].PrimaryWins, "198.51.100.5");
}

TEST_F(IpconfigLabelsFile, MissingFileAndUndefinedSectionsKeepTheLabels) {
  IpconfigLabels labels;
  // A missing file leaves every label as it was.
  EXPECT_EQ(LoadIpconfigLabels(labels, TempPath("none.txt"), "WinXP", "English"), LabelLoad::kNoFile);
  EXPECT_EQ(labels.Description, "Beschreibung");

  const std::string file = TempPath(kIpconfigDefinitionsFileName);
  WriteFile(file,
            "[WinXP|English]\r\nda=0\r\ndes=Description\r\n"
            "[Win2000|English]\r\ndes=Description\r\n"
            "[WinXP|Deutsch]\r\nda=1\r\nip=IP-Adr\r\nhost=\r\n");
  EXPECT_EQ(LoadIpconfigLabels(labels, file, "WinXP", "English"), LabelLoad::kNoSection);    // da=0
  EXPECT_EQ(LoadIpconfigLabels(labels, file, "Win2000", "English"), LabelLoad::kNoSection);  // no da
  EXPECT_EQ(LoadIpconfigLabels(labels, file, "WinME", "English"), LabelLoad::kNoSection);    // no section
  EXPECT_EQ(labels.Description, "Beschreibung");
  // Section names in any case; a key present replaces, also with an empty text.
  EXPECT_EQ(LoadIpconfigLabels(labels, file, "winxp", "deutsch"), LabelLoad::kLoaded);
  EXPECT_EQ(labels.Ip, "IP-Adr");
  // "host=" with empty text still replaces the label, which becomes "".
  EXPECT_EQ(labels.Host, "");
  EXPECT_EQ(labels.Description, "Beschreibung");
  // A folder in place of the file counts as missing.
  EXPECT_EQ(LoadIpconfigLabels(labels, dir_.string(), "WinXP", "Deutsch"), LabelLoad::kNoFile);
  // A section name is the version and the language joined by "|".
  EXPECT_EQ(IpconfigSectionName("Linux", "English"), "Linux|English");
}

TEST(IpconfigParser, LabelSearchRules) {
  const std::vector<std::string> lines = {
      "Beschreibung: line 0 is never examined",
      "HOSTNAME . . : upper case label",
      "Knotentyp without colon",
      "  beschreibung . . : first",
      "  ip-adresse . . :",              // the value would start past the end
      "  IP-Adresse . . : second line",  // not reached: the first label line counts
      "  Subnet Mask. . : 0",
      "  Beschreibung . : second",
      "  DHCP-Server. . :  two blanks",
  };
  EXPECT_EQ(CountLabelLines(lines, "Beschreibung"), 2);
  EXPECT_EQ(FindLabelValue(lines, "Hostname", 0, "Beschreibung"), "upper case label");
  // The label is present, but with no colon there is no value.
  EXPECT_EQ(FindLabelValue(lines, "Knotentyp", 0, "Beschreibung"), "");
  EXPECT_EQ(FindLabelValue(lines, "IP-Adresse", 0, "Beschreibung"), "");  // global part ends at line 3
  EXPECT_EQ(FindLabelValue(lines, "Beschreibung", 1, "Beschreibung"), "first");
  EXPECT_EQ(FindLabelValue(lines, "IP-Adresse", 1, "Beschreibung"), "");
  EXPECT_EQ(FindLabelValue(lines, "Subnet Mask", 1, "Beschreibung"), "");  // "0" is no address
  EXPECT_EQ(FindLabelValue(lines, "DHCP-Server", 1, "Beschreibung"), "");
  // The line has ":" followed by two blanks. Only the first blank is skipped, so one leading blank
  // stays.
  EXPECT_EQ(FindLabelValue(lines, "DHCP-Server", 2, "Beschreibung"), " two blanks");
  // Only two blocks exist, so block 3 finds nothing.
  EXPECT_EQ(FindLabelValue(lines, "Beschreibung", 3, "Beschreibung"), "");
  EXPECT_EQ(FindLabelValue(lines, "", 1, "Beschreibung"), "");  // an empty label is in no line
}

TEST(IpconfigParser, LinesOfCrLfLfAndLatin1Text) {
  // Both CRLF and LF end a line, and a last line without a line end is kept.
  EXPECT_EQ(ListingLines("a\r\nb\nc"), (std::vector<std::string>{"a", "b", "c"}));
  // Empty lines before the text are kept, and the final CRLF adds no line.
  EXPECT_EQ(ListingLines("\r\n\r\nx\r\n"), (std::vector<std::string>{"", "", "x"}));
  EXPECT_EQ(ListingLines(""), std::vector<std::string>{});
  // A listing in the Windows code page: "Gültig seit" in Latin-1.
  const auto lines = ListingLines(std::string("\r\n G\xFCltig seit : heute\r\n"));
  ASSERT_EQ(lines.size(), 2u);
  // The Latin-1 byte is rewritten as its two-byte UTF-8 form.
  EXPECT_EQ(lines[1], " G\xC3\xBCltig seit : heute");
  EXPECT_EQ(FindLabelValue(lines, "ltig seit", 0, "Beschreibung"), "heute");
}

TEST(IpconfigParser, AtMostOneHundredAdapters) {
  std::vector<std::string> lines = {""};
  for (int i = 0; i < 105; ++i) lines.push_back("Beschreibung : adapter " + std::to_string(i));
  const IpconfigListing l = ParseIpconfigListing(lines, IpconfigLabels{});
  // There are 105 description lines, but both the count and the vector stop at kMaxAdapterRecords.
  // Record 99 holding "adapter 99" shows that the first hundred are the ones kept.
  EXPECT_EQ(l.AdapterCount, kMaxAdapterRecords);
  ASSERT_EQ(l.Adapters.size(), 100u);
  EXPECT_EQ(l.Adapters[99].Description, "adapter 99");
}

}  // namespace
}  // namespace corv::testing
