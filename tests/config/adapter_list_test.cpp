/*
 * TIpConfigAdapterList runs an injected ipconfig into a file in the program folder. It takes its
 * labels from the "[version|language]" section of the definitions file, or uses built-in German
 * labels when the file is missing, and parses host data and adapter blocks while recording
 * numbered error kinds. If the first parse finds no adapters, a second run into ipcg.tx2 is parsed
 * with the other language: Deutsch for English, otherwise English. The language changes only if
 * that second parse does better. The last tests cover the global RefreshIPConfig hook and check
 * the shipped definitions file against the built-in Linux labels.
 */
#include "config/adapter_list.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/program_dir.h"
#include "config/ipconfig_renderer.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

// Two adapters, each under a header line. The first description has blanks around it, and the
// second adapter's address is 0.0.0.0.
const char* kGerman =
    "\r\n"
    "Windows-IP-Konfiguration\r\n"
    "\r\n"
    "        Hostname. . . . . . . . . . . . . : pc-labor\r\n"
    "        Knotentyp . . . . . . . . . . . . : Hybrid\r\n"
    "\r\n"
    "Ethernetadapter LAN-Verbindung:\r\n"
    "\r\n"
    "        Beschreibung. . . . . . . . . . . :  Intel(R) PRO/1000  \r\n"
    "        Physikalische Adresse . . . . . . : 00-0C-29-AB-CD-EF\r\n"
    "        IP-Adresse. . . . . . . . . . . . : 192.168.10.20\r\n"
    "        Subnet Mask . . . . . . . . . . . : 255.255.255.0\r\n"
    "        Standard-Gateway. . . . . . . . . : 192.168.10.1\r\n"
    "\r\n"
    "Ethernetadapter WLAN:\r\n"
    "\r\n"
    "        Beschreibung. . . . . . . . . . . : Funk\r\n"
    "        Physikalische Adresse . . . . . . : 00-11-22-33-44-55\r\n"
    "        IP-Adresse. . . . . . . . . . . . : 0.0.0.0\r\n";

// English labels, so this listing parses only with a definitions section that supplies them.
const char* kEnglish =
    "\r\n"
    "Windows IP Configuration\r\n"
    "\r\n"
    "        Host Name . . . . . . . . . . . . : pc-lab\r\n"
    "        Node Type . . . . . . . . . . . . : Unknown\r\n"
    "\r\n"
    "Ethernet adapter Local Area Connection:\r\n"
    "\r\n"
    "        Description . . . . . . . . . . . : PCNet\r\n"
    "        Physical Address. . . . . . . . . : 00-0C-29-12-34-56\r\n"
    "        IP Address. . . . . . . . . . . . : 192.0.2.2\r\n"
    "        Subnet Mask . . . . . . . . . . . : 255.255.255.0\r\n"
    "        Default Gateway . . . . . . . . . : 192.0.2.1\r\n";

// The WinXP|English section names every label used by kEnglish. WinXP|Deutsch holds only da=1, so
// the labels it yields equal the built-in German ones.
const char* kDefinitions =
    "[WinXP|English]\r\nda=1\r\nhost=Host Name\r\nnode=Node Type\r\ndes=Description\r\nmac=Physical Address\r\n"
    "ip=IP Address\r\ngateway=Default Gateway\r\n"
    "[WinXP|Deutsch]\r\nda=1\r\n";

class AdapterListTest : public ServicesTest {
 protected:
  // A list whose "ipconfig" writes output_ (or fails when fail_ is set).
  TIpConfigAdapterList MakeList(std::string version, std::string language) {
    TIpConfigAdapterList::Setup s;
    s.ProgramDir = dir_.string() + "/";
    s.VersionName = [version] { return version; };
    s.LanguageName = [language] { return language; };
    s.RunIpconfig = [this](const std::string& path, std::string& failure) {
      // Only the file name after the last slash is recorded, so runs_ shows which output file each
      // run was told to write.
      runs_.push_back(path.substr(path.rfind('/') + 1));
      // With fail_ set, the runner writes nothing and hands fail_ back as the reason for the
      // failure.
      if (!fail_.empty()) {
        failure = fail_;
        return false;
      }
      WriteFile(path, output_);
      return true;
    };
    return TIpConfigAdapterList(std::move(s));
  }
  // The file goes into the program folder, where the list looks for it.
  void WriteDefinitions(const std::string& content) { WriteFile(TempPath(kIpconfigDefinitionsFileName), content); }

  std::string output_;
  std::string fail_;
  std::vector<std::string> runs_;
};

TEST_F(AdapterListTest, GermanListingWithoutDefinitionsFileUsesTheBuiltInLabels) {
  output_ = kGerman;
  TIpConfigAdapterList list = MakeList("WinXP", "Deutsch");
  list.Refresh();
  // One run only: the first parse found adapters, so no retry was made.
  EXPECT_EQ(runs_, std::vector<std::string>{"ipconfig_out.txt"});
  EXPECT_EQ(list.AdapterCount(), 2);
  EXPECT_EQ(list.HostName(), "pc-labor");
  EXPECT_EQ(list.NodeType(), "Hybrid");
  EXPECT_EQ(list.Version(), "WinXP");
  EXPECT_EQ(list.Language(), "Deutsch");
  ASSERT_EQ(list.Errors().size(), 1u);
  EXPECT_EQ(list.Errors()[0],
            "Die Definitions-Datei konnte nicht gefunden werden (" + TempPath("IPCONFIG_language_strings.txt") + ")");
  EXPECT_TRUE(list.HasErrorKind(23));
  EXPECT_EQ(list.ErrorKinds(), std::set<int>{23});

  EXPECT_EQ(list.MacList(), (std::vector<std::string>{"000C29ABCDEF", "001122334455"}));
  EXPECT_EQ(list.IpList(), (std::vector<std::string>{"192.168.10.20", ""}));
  // The description list holds trimmed text, while Adapter(0) keeps the blanks as listed (below).
  EXPECT_EQ(list.DescriptionList(), (std::vector<std::string>{"Intel(R) PRO/1000", "Funk"}));
  EXPECT_EQ(list.IndexOfMac("001122334455"), 1);
  // Matching is done on the stripped form, so an address written with dashes is not found.
  EXPECT_EQ(list.IndexOfMac("00-11-22-33-44-55"), -1);
  EXPECT_EQ(list.IndexOfDescription("Intel(R) PRO/1000"), 0);
  EXPECT_EQ(list.IndexOfDescription("nothing"), -1);
  ASSERT_NE(list.Adapter(0), nullptr);
  EXPECT_EQ(list.Adapter(0)->Gateway, "192.168.10.1");
  EXPECT_EQ(list.Adapter(0)->Description, " Intel(R) PRO/1000  ");
  // Indexes outside 0..AdapterCount()-1 give nullptr at both ends.
  EXPECT_EQ(list.Adapter(2), nullptr);
  EXPECT_EQ(list.Adapter(-1), nullptr);
  EXPECT_EQ(list.Labels().Gateway, "Standard-Gateway");
}

TEST_F(AdapterListTest, EnglishListingWithItsSection) {
  output_ = kEnglish;
  WriteDefinitions(kDefinitions);
  TIpConfigAdapterList list = MakeList("WinXP", "English");
  list.Refresh();
  // The section for WinXP|English exists, so no error is recorded.
  EXPECT_TRUE(list.Errors().empty());
  EXPECT_EQ(runs_, std::vector<std::string>{"ipconfig_out.txt"});
  ASSERT_EQ(list.AdapterCount(), 1);
  EXPECT_EQ(list.HostName(), "pc-lab");
  EXPECT_EQ(list.Adapter(0)->Mac, "000C29123456");
  EXPECT_EQ(list.Adapter(0)->Gateway, "192.0.2.1");
  EXPECT_EQ(list.Labels().Gateway, "Default Gateway");
}

// An English system whose definitions file lacks the section for
// its version parses with the German labels, then tries "Deutsch", and finds nothing.
TEST_F(AdapterListTest, EnglishSystemWithoutItsSectionFindsNoAdapters) {
  output_ = kEnglish;
  WriteDefinitions("[WinXP|English]\r\nda=1\r\ndes=Description\r\n");
  TIpConfigAdapterList list = MakeList("Win2000", "English");
  list.Refresh();
  // The second run writes ipcg.tx2. That retry, with Deutsch, also has no section and the built-in
  // German labels, so it finds nothing either.
  EXPECT_EQ(runs_, (std::vector<std::string>{"ipconfig_out.txt", "ipcg.tx2"}));
  EXPECT_EQ(list.AdapterCount(), 0);
  EXPECT_TRUE(list.Adapters().empty());
  // Neither attempt found adapters, so the language asked for is kept.
  EXPECT_EQ(list.Language(), "English");
  const std::string file = TempPath("IPCONFIG_language_strings.txt");
  EXPECT_EQ(list.Errors(), (std::vector<std::string>{"Sprachdatei nicht erkannt (" + file + ",Win2000|English)",
                                                     "Sprachdatei nicht erkannt (" + file + ",Win2000|Deutsch)"}));
  EXPECT_EQ(list.ErrorKinds(), std::set<int>{21});
}

TEST_F(AdapterListTest, OtherLanguageParsesBetterAndBecomesTheLanguage) {
  output_ = kEnglish;
  WriteDefinitions(kDefinitions);
  // The "German" labels of WinXP|Deutsch are the built-in ones: nothing found; then English.
  TIpConfigAdapterList list = MakeList("WinXP", "Deutsch");
  list.Refresh();
  EXPECT_EQ(runs_, (std::vector<std::string>{"ipconfig_out.txt", "ipcg.tx2"}));
  // The English retry found one adapter and so replaced Deutsch. The first attempt had its
  // section, so neither attempt left an error.
  EXPECT_EQ(list.Language(), "English");
  EXPECT_EQ(list.AdapterCount(), 1);
  EXPECT_TRUE(list.Errors().empty());
  EXPECT_TRUE(std::filesystem::exists(TempPath("ipcg.tx2")));
}

TEST_F(AdapterListTest, UnknownLanguageAndVersion) {
  output_ = kEnglish;
  WriteDefinitions(kDefinitions);
  // An unknown language gives kind 11 and an unknown version kind 12. Then each of the two
  // attempts adds a kind 21 for its missing section, and the retry uses English because .Klingon
  // is not English.
  TIpConfigAdapterList list = MakeList("Unbekannt", ".Klingon");
  list.Refresh();
  const std::string file = TempPath("IPCONFIG_language_strings.txt");
  EXPECT_EQ(list.Errors(), (std::vector<std::string>{
                               "Sprache konnte nicht erkannt werden (.Klingon)",
                               "Windows-Version konnte nicht erkannt werden (Unbekannt)",
                               "Sprachdatei nicht erkannt (" + file + ",Unbekannt|.Klingon)",
                               "Sprachdatei nicht erkannt (" + file + ",Unbekannt|English)",
                           }));
  EXPECT_EQ(list.ErrorKinds(), (std::set<int>{11, 12, 21}));
  EXPECT_EQ(list.AdapterCount(), 0);
  EXPECT_EQ(list.Language(), ".Klingon");  // the other language did not parse better
}

TEST_F(AdapterListTest, ListingThatCannotBeMadeAndReplacedTexts) {
  fail_ = "getifaddrs (Permission denied)";
  WriteDefinitions(kDefinitions);
  TIpConfigAdapterList list = MakeList("WinXP", "English");
  list.SetErrorText(22, "The created output file could not be found");
  // Kind 0 sets the text used for any kind without its own, as ErrorText(99) shows. Kind 41 was
  // left alone and keeps its built-in text.
  list.SetErrorText(0, "An unknown error has occurred !");
  EXPECT_EQ(list.ErrorText(22), "The created output file could not be found");
  EXPECT_EQ(list.ErrorText(99), "An unknown error has occurred !");
  EXPECT_EQ(list.ErrorText(41), " Fehler beim Ausführen von ");
  // An old output file is removed before the run.
  WriteFile(TempPath("ipconfig_out.txt"), kEnglish);
  list.Refresh();
  // The runner failed and wrote nothing, so the old file's removal is what shows here.
  EXPECT_FALSE(std::filesystem::exists(TempPath("ipconfig_out.txt")));
  EXPECT_EQ(list.AdapterCount(), 0);
  // Each attempt adds two errors: kind 41 with the runner's reason after the built-in text, and
  // kind 22 for its missing output file, first ipconfig_out.txt and then ipcg.tx2.
  EXPECT_EQ(list.Errors(), (std::vector<std::string>{
                               " Fehler beim Ausführen von getifaddrs (Permission denied)",
                               "The created output file could not be found (" + TempPath("ipconfig_out.txt") + ")",
                               " Fehler beim Ausführen von getifaddrs (Permission denied)",
                               "The created output file could not be found (" + TempPath("ipcg.tx2") + ")",
                           }));
  EXPECT_EQ(list.ErrorKinds(), (std::set<int>{22, 41}));
}

TEST_F(AdapterListTest, EachRefreshStartsAfresh) {
  output_ = kEnglish;
  TIpConfigAdapterList list = MakeList("WinXP", "English");
  list.Refresh();  // no definitions file: German labels, no adapters, errors 23 twice
  EXPECT_EQ(list.AdapterCount(), 0);
  EXPECT_EQ(list.Errors().size(), 2u);
  WriteDefinitions(kDefinitions);
  list.Refresh();
  EXPECT_EQ(list.AdapterCount(), 1);
  // The second refresh dropped the first refresh's kind 23 errors together with their error kinds.
  EXPECT_TRUE(list.Errors().empty());
  EXPECT_TRUE(list.ErrorKinds().empty());
  EXPECT_EQ(list.MacList().size(), 1u);
}

TEST_F(AdapterListTest, RefreshWithoutListSaysSo) {
  // With no list set, the global refresh only shows an error dialog.
  SetIpConfigAdapterList(nullptr);
  RefreshIPConfig(dialogs_);
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Text, "RefreshIPConfigInfo: Adapterlist has not been created!");
  EXPECT_EQ(dialogs_.Messages[0].Icon, MsgIcon::Error);

  output_ = kGerman;
  TIpConfigAdapterList list = MakeList("WinXP", "Deutsch");
  SetIpConfigAdapterList(&list);
  RefreshIPConfig(dialogs_);
  // The pointer is cleared before the list on the stack goes away. The refresh in between ran the
  // list (two adapters) and showed no further dialog.
  SetIpConfigAdapterList(nullptr);
  EXPECT_EQ(list.AdapterCount(), 2);
  EXPECT_EQ(dialogs_.Messages.size(), 1u);
}

// The shipped definitions file: both Linux sections hold the labels of the Linux listing.
TEST(ShippedDefinitions, LinuxSectionsHoldTheListingLabels) {
  const std::string share = ShareDir("corv");
  ASSERT_FALSE(share.empty());
  // The share folder's path ends with a separator, so the file name is appended directly.
  const std::string file = share + kIpconfigDefinitionsFileName;
  const IpconfigLabels expected = LinuxListingLabels();
  for (const char* language : {"English", "Deutsch"}) {
    IpconfigLabels l;
    // Both the English and the Deutsch Linux sections must load, and every label must match the
    // built-in Linux listing labels.
    ASSERT_EQ(LoadIpconfigLabels(l, file, "Linux", language), LabelLoad::kLoaded) << file;
    EXPECT_EQ(l.Host, expected.Host);
    EXPECT_EQ(l.Dns, expected.Dns);
    EXPECT_EQ(l.Node, expected.Node);
    EXPECT_EQ(l.Scope, expected.Scope);
    EXPECT_EQ(l.Routing, expected.Routing);
    EXPECT_EQ(l.WinsProxy, expected.WinsProxy);
    EXPECT_EQ(l.NetBios, expected.NetBios);
    EXPECT_EQ(l.Description, expected.Description);
    EXPECT_EQ(l.Mac, expected.Mac);
    EXPECT_EQ(l.Dhcp, expected.Dhcp);
    EXPECT_EQ(l.Ip, expected.Ip);
    EXPECT_EQ(l.Subnet, expected.Subnet);
    EXPECT_EQ(l.Gateway, expected.Gateway);
    EXPECT_EQ(l.DhcpServer, expected.DhcpServer);
    EXPECT_EQ(l.PrimaryWins, expected.PrimaryWins);
    EXPECT_EQ(l.SecondaryWins, expected.SecondaryWins);
    EXPECT_EQ(l.ValidFrom, expected.ValidFrom);
    EXPECT_EQ(l.ValidUntil, expected.ValidUntil);
  }
}

}  // namespace
}  // namespace corv::testing
