/*
 * TAdapterListSource wraps a TIpConfigAdapterList and offers it through the TOsIpConfigSource
 * interface: RefreshIPConfig runs the list, and View returns a TOsIpView copied from the list's
 * adapters, host data, labels and error lines. Each test builds the source from a Setup that
 * supplies fixed version and language names and an ipconfig runner that writes a canned German
 * listing. The tests check that fields are copied, that texts given to SetTexts replace the
 * built-in error texts, and that every refresh runs the program again.
 */
#include "config/adapter_list_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/services_fixture.h"

namespace corv::testing {
namespace {

// The listing has German labels, CR LF line ends and one adapter block with no adapter header line
// above it. The description ends with a blank.
const char* kListing =
    "\r\n"
    "Windows-IP-Konfiguration\r\n"
    "\r\n"
    "        Hostname. . . . . . . . . . . . . : pc-labor\r\n"
    "        Knotentyp . . . . . . . . . . . . : Hybrid\r\n"
    "\r\n"
    "        Beschreibung. . . . . . . . . . . : Intel(R) PRO/1000 \r\n"
    "        Physikalische Adresse . . . . . . : 00-0C-29-AB-CD-EF\r\n"
    "        IP-Adresse. . . . . . . . . . . . : 192.168.10.20\r\n"
    "        Subnet Mask . . . . . . . . . . . : 255.255.255.0\r\n"
    "        Standard-Gateway. . . . . . . . . : 192.168.10.1\r\n"
    "        DHCP-Server . . . . . . . . . . . : 192.168.10.2\r\n"
    "        DNS-Server. . . . . . . . . . . . : 192.168.10.3\r\n";

class AdapterListSourceTest : public ServicesTest {
 protected:
  TIpConfigAdapterList::Setup MakeSetup() {
    TIpConfigAdapterList::Setup s;
    // The program folder is the test folder, so the definitions file is looked for at
    // TempPath("IPCONFIG_language_strings.txt"). No test here writes that file.
    s.ProgramDir = dir_.string() + "/";
    s.VersionName = [] { return std::string("Linux"); };
    s.LanguageName = [] { return std::string("Deutsch"); };
    // The runner ignores its failure argument, writes the listing to whatever path it is given,
    // and always reports success.
    s.RunIpconfig = [this](const std::string& path, std::string&) {
      WriteFile(path, kListing);
      return true;
    };
    return s;
  }
};

TEST_F(AdapterListSourceTest, ViewOfTheReader) {
  TAdapterListSource source(MakeSetup());
  // Refresh and View are called through the base-class reference, so the interface's overrides are
  // what is tested.
  TOsIpConfigSource& os = source;
  os.RefreshIPConfig();
  const TOsIpView& v = os.View();
  ASSERT_EQ(v.Adapters.size(), 1u);
  // The view keeps the description's trailing blank, yet the lookup below matches the trimmed
  // text. The address has its dashes removed and is still found when searched in lower case.
  EXPECT_EQ(v.Adapters[0].Description, "Intel(R) PRO/1000 ");
  EXPECT_EQ(v.Adapters[0].HardwareAddress, "000C29ABCDEF");
  EXPECT_EQ(v.Adapters[0].IpAddress, "192.168.10.20");
  EXPECT_EQ(v.Adapters[0].SubnetMask, "255.255.255.0");
  EXPECT_EQ(v.Adapters[0].Gateway, "192.168.10.1");
  EXPECT_EQ(v.Adapters[0].DhcpServer, "192.168.10.2");
  EXPECT_EQ(v.Adapters[0].DnsServer, "192.168.10.3");
  EXPECT_EQ(v.HostName, "pc-labor");
  EXPECT_EQ(v.NodeType, "Hybrid");
  EXPECT_EQ(v.VersionName, "Linux");
  EXPECT_EQ(v.LanguageName, "Deutsch");
  // With no definitions file, the built-in German labels are used, and the view passes them on.
  EXPECT_EQ(v.Labels.Gateway, "Standard-Gateway");
  EXPECT_EQ(v.IndexOfDescription("Intel(R) PRO/1000"), 0);
  EXPECT_EQ(v.IndexOfMac("000c29abcdef"), 0);
  // No definitions file in the program folder: kind 23 with its built-in text.
  ASSERT_EQ(v.ErrorLines.size(), 1u);
  EXPECT_EQ(v.ErrorLines[0],
            "Die Definitions-Datei konnte nicht gefunden werden (" + TempPath("IPCONFIG_language_strings.txt") + ")");
  EXPECT_TRUE(v.HasErrorKind(23));
}

TEST_F(AdapterListSourceTest, ErrorTextsOfTheLanguageFile) {
  TAdapterListSource source(MakeSetup());
  TNetworkConfigTexts texts;
  // Fm23 replaces the text of kind 23, and the file path is still added in parentheses after it.
  texts.Fm23 = "The definitions file could not be found";
  texts.Fm01 = "An unknown error has occurred !";
  source.SetTexts(texts);
  source.RefreshIPConfig();
  ASSERT_EQ(source.View().ErrorLines.size(), 1u);
  EXPECT_EQ(source.View().ErrorLines[0],
            "The definitions file could not be found (" + TempPath("IPCONFIG_language_strings.txt") + ")");
  // Fm01 answers for a kind that has no text of its own (77). Kind 41 was given no replacement and
  // keeps its built-in German text, blanks at both ends included.
  EXPECT_EQ(source.List().ErrorText(77), "An unknown error has occurred !");
  EXPECT_EQ(source.List().ErrorText(41), " Fehler beim Ausführen von ");
}

TEST_F(AdapterListSourceTest, EachRefreshReadsAgain) {
  int runs = 0;
  TIpConfigAdapterList::Setup s = MakeSetup();
  auto write = s.RunIpconfig;
  // The original runner is captured by value because s is moved into the source right after.
  s.RunIpconfig = [&runs, write](const std::string& path, std::string& failure) {
    ++runs;
    return write(path, failure);
  };
  TAdapterListSource source(std::move(s));
  source.RefreshIPConfig();
  source.RefreshIPConfig();
  // After two runs the view holds one adapter and one error line, so the second refresh replaced
  // the first one's results instead of adding to them.
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(source.View().Adapters.size(), 1u);
  EXPECT_EQ(source.View().ErrorLines.size(), 1u);
}

}  // namespace
}  // namespace corv::testing
