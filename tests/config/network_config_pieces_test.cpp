// The pieces of the network configuration: the status lamp decision, the address
// histories, NETCFG.INI, the view of the kernel's adapter table and the ARP watcher.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "common/ini_file.h"
#include "config/address_history.h"
#include "config/neighbour_resolver.h"
#include "config/network_config_file.h"
#include "config/os_ip_view.h"
#include "config/status_lamp.h"
#include "frames/probe_frames.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

// Each case starts from `same`, where the typed values match the system values and the adapter is
// in the system list, and then changes one or two fields. The loop checks the picture, label
// colour, hint, restore flag and gateway-MAC clearing of every case.
TEST(StatusLamp, DecisionTable) {
  const TNetworkConfigTexts texts;
  struct Case {
    const char* name;
    TLampInputs in;
    TLampPicture picture;
    Rgb label;
    std::string hint;
    bool restore;
  };
  const TLampInputs same{"10.0.0.1", "10.0.0.254", "255.255.255.0", true, "10.0.0.1", "10.0.0.254", "255.255.255.0"};
  // Copies `same`, applies the given lambda to the copy and returns it, so a case names only what
  // differs from the matching baseline.
  auto with = [&](auto change) {
    TLampInputs in = same;
    change(in);
    return in;
  };
  // The two NoBinding cases differ only in label colour: yellow when the adapter is missing from
  // the OS list, orange when the system has no IPv4 address. Neither enables restore. The hint
  // lists each differing field on its own line, always in the order IP, gateway, mask.
  const Case cases[] = {
      {"all equal", same, TLampPicture::Agrees, LampGreen, texts.LampGood, false},
      {"blanks around a field do not count", with([](TLampInputs& i) { i.OwnIp = " 10.0.0.1 "; }), TLampPicture::Agrees,
       LampGreen, texts.LampGood, false},
      {"own ip differs", with([](TLampInputs& i) { i.OwnIp = "10.0.0.2"; }), TLampPicture::Differs, LampRed,
       texts.IpDiffers, true},
      {"gateway and mask differ", with([](TLampInputs& i) {
         // The placeholder "---.---.---.---" counts as different from the system gateway, so the
         // hint holds the gateway line, a newline, then the mask line.
         i.Gateway = "---.---.---.---";
         i.Mask = "255.255.0.0";
       }),
       TLampPicture::Differs, LampRed, texts.GatewayDiffers + "\n" + texts.MaskDiffers, true},
      {"all three differ", with([](TLampInputs& i) { i.OwnIp = i.Gateway = i.Mask = ""; }), TLampPicture::Differs,
       LampRed, texts.IpDiffers + "\n" + texts.GatewayDiffers + "\n" + texts.MaskDiffers, true},
      {"not in the list", with([](TLampInputs& i) { i.InOsList = false; }), TLampPicture::NoBinding, LampYellow,
       texts.LampOk, false},
      {"no IPv4 address in the system", with([](TLampInputs& i) { i.OsIp = ""; }), TLampPicture::NoBinding, LampOrange,
       texts.LampOk, false},
  };
  // SCOPED_TRACE adds the case name to any failure, since all cases share this one loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TLampDecision d = DecideStatusLamp(c.in, texts);
    EXPECT_EQ(d.Picture, c.picture);
    EXPECT_EQ(d.LabelColor, c.label);
    EXPECT_EQ(d.Hint, c.hint);
    EXPECT_EQ(d.RestoreEnabled, c.restore);
    // ClearGatewayMac is not a column of the table: it must be true for exactly the two NoBinding
    // cases.
    EXPECT_EQ(d.ClearGatewayMac, c.picture == TLampPicture::NoBinding);
  }
  // Pins the exact wording, including the acute accent U+00B4 used in place of an apostrophe.
  EXPECT_EQ(texts.IpDiffers, "IP-Address doesn\u00B4t correspond with System IP-configuration !");
}

TEST(AddressHistory, OnlyValidAddressesAreOffered) {
  const auto list = ParseAddressHistory(
      "10.0.0.1\r\nabc\r\n\r\n 192.168.1.254 \r\n---.---.---.---\r\n1.2.3\r\n256.1.1.1\n010.001.000.005\n172.16.0.1");
  EXPECT_EQ(list, (std::vector<std::string>{"10.0.0.1", "192.168.1.254", "010.001.000.005", "172.16.0.1"}));
  EXPECT_TRUE(ParseAddressHistory("").empty());
}

TEST(AddressHistory, AddsOnlyNewNonEmptyTexts) {
  std::vector<std::string> h{"10.0.0.1"};
  EXPECT_FALSE(AddToAddressHistory(h, "10.0.0.1"));
  EXPECT_FALSE(AddToAddressHistory(h, "  "));
  EXPECT_TRUE(AddToAddressHistory(h, "10.0.0.2"));
  EXPECT_EQ(h, (std::vector<std::string>{"10.0.0.1", "10.0.0.2"}));
}

class NetworkConfigFileTest : public ServicesTest {};

TEST_F(NetworkConfigFileTest, HistoryRoundTripDropsWhatIsNoAddress) {
  const std::string path = TempPath("ComboBoxIPAddr.sav");
  std::string error;
  // The save writes every entry unchecked, each followed by CRLF, "abc" included; only the load
  // filters out what is no address.
  ASSERT_TRUE(SaveAddressHistory(path, {"10.0.0.1", "abc", "10.0.0.9"}, error)) << error;
  EXPECT_EQ(ReadFile(path), "10.0.0.1\r\nabc\r\n10.0.0.9\r\n");
  EXPECT_EQ(LoadAddressHistory(path), (std::vector<std::string>{"10.0.0.1", "10.0.0.9"}));
  // A missing file loads as an empty list, not as an error.
  EXPECT_TRUE(LoadAddressHistory(TempPath("missing.sav")).empty());
  // A folder in the way of the file: the save fails with a reason.
  std::filesystem::create_directory(TempPath("in-the-way.sav"));
  EXPECT_FALSE(SaveAddressHistory(TempPath("in-the-way.sav"), {"10.0.0.1"}, error));
  EXPECT_FALSE(error.empty());
}

TEST_F(NetworkConfigFileTest, AddressSaveDecisions) {
  struct Case {
    const char* text;
    bool write;
    bool invalid;
    TIpAddress value;
  };
  // A valid address, trimmed, is written as its value. The placeholder, an empty text and a
  // blank-only text are written as NoIp. Anything else that is not a dotted quad, even a single
  // "-", is invalid and is not written.
  const Case cases[] = {
      {"10.1.2.3", true, false, {{10, 1, 2, 3}}},
      {" 10.1.2.3 ", true, false, {{10, 1, 2, 3}}},
      {"---.---.---.---", true, false, NoIp},
      {"", true, false, NoIp},
      {"   ", true, false, NoIp},
      {"10.1.2", false, true, NoIp},
      {"abc", false, true, NoIp},
      {"-", false, true, NoIp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TAddressSave s = DecideAddressSave(c.text);
    EXPECT_EQ(s.Write, c.write);
    EXPECT_EQ(s.Invalid, c.invalid);
    EXPECT_EQ(s.Value, c.value);
  }
}

TEST_F(NetworkConfigFileTest, RoundTripKeepsForeignKeysAndLeavesInvalidAddressesOut) {
  const std::string path = TempPath("NETCFG.INI");
  // The file already holds a comment line, a foreign key Mine in General and a whole Other
  // section, and the save must keep all of them.
  WriteFile(path, "; kept\r\n[General]\r\nIP-Address=10.9.9.9\r\nMine=1\r\n[Other]\r\nx=y\r\n");
  TNetworkConfigRecord r;
  r.LastSelected = "veth0 - 02-00-00-00-00-01 - 10.0.0.1";
  r.LastStatus = 2;
  r.IpAddress = "10.0.0.1x";  // invalid: the old value stays in the file
  r.Gateway = "---.---.---.---";
  r.SubnetMask = "255.255.255.0";
  // DNS fields are stored as typed, without an address check, as the later read of "not checked"
  // shows.
  r.Dns1 = "not checked";
  r.Dns2 = "";
  TOsIpView os;
  // An adapter with a hardware address gets its own section, named by that address, holding its
  // mask and gateway.
  os.Adapters.push_back({"eth0", "0200000000AA", "10.0.0.1", "255.255.255.0", "10.0.0.254", "", ""});
  os.Adapters.push_back({"nohw", "", "1.1.1.1", "", "", "", ""});
  const TNetworkConfigSave s = WriteNetworkConfig(path, r, os);
  ASSERT_TRUE(s.Ok) << s.Error;
  // Only the IP flag is set: the gateway placeholder and the valid mask are accepted.
  EXPECT_TRUE(s.IpInvalid);
  EXPECT_FALSE(s.GatewayInvalid);
  EXPECT_FALSE(s.MaskInvalid);

  // An independent reader: the INI parser of the file routines.
  IniFile ini(path);
  ASSERT_TRUE(ini.Load());
  EXPECT_EQ(ini.ReadString("General", "IP-Address", "?"), "10.9.9.9");
  EXPECT_EQ(ini.ReadString("General", "Mine", "?"), "1");
  EXPECT_EQ(ini.ReadString("Other", "x", "?"), "y");
  EXPECT_EQ(ini.ReadString("General", "Gateway", "?"), "---.---.---.---");
  EXPECT_EQ(ini.ReadString("General", "DNS-Server1", "?"), "not checked");
  EXPECT_EQ(ini.ReadString("0200000000AA", "Subnetmask", "?"), "255.255.255.0");
  EXPECT_EQ(ini.ReadString("0200000000AA", "Gateway", "?"), "10.0.0.254");
  // Three sections: General, Other and 0200000000AA.
  EXPECT_EQ(ini.Sections().size(), 3u);  // no section for the adapter without a hardware address
  // rfind with position 0 tests that the file still begins with the comment line.
  EXPECT_EQ(ReadFile(path).rfind("; kept", 0), 0u);

  TNetworkConfigRecord back;
  std::string error;
  ASSERT_EQ(ReadNetworkConfig(path, back, error), TNetworkConfigRead::Read);
  EXPECT_EQ(back.LastSelected, r.LastSelected);
  EXPECT_EQ(back.LastStatus, 2);
  EXPECT_EQ(back.IpAddress, "10.9.9.9");
  EXPECT_EQ(back.Gateway, r.Gateway);
  EXPECT_EQ(back.SubnetMask, r.SubnetMask);
  EXPECT_EQ(back.Dns1, r.Dns1);
  EXPECT_EQ(back.Dns2, "");
}

TEST_F(NetworkConfigFileTest, MissingAndUnreadableFiles) {
  TNetworkConfigRecord r;
  r.IpAddress = "kept";
  std::string error;
  EXPECT_EQ(ReadNetworkConfig(TempPath("none.ini"), r, error), TNetworkConfigRead::Missing);

  // A damaged file (NUL bytes) is reported, and a save never replaces it.
  const std::string path = TempPath("NETCFG.INI");
  // The NUL byte sits after a valid line, so the file counts as damaged even though its start
  // parses.
  const std::string damaged = std::string("[General]\r\nIP-Address=10.0.0.1\r\n") + '\0' + "junk";
  WriteFile(path, damaged);
  EXPECT_EQ(ReadNetworkConfig(path, r, error), TNetworkConfigRead::Unreadable);
  EXPECT_FALSE(error.empty());
  // A failed read leaves the record untouched.
  EXPECT_EQ(r.IpAddress, "kept");
  const TNetworkConfigSave s = WriteNetworkConfig(path, r, {});
  EXPECT_FALSE(s.Ok);
  EXPECT_FALSE(s.Error.empty());
  // The refused save leaves the damaged file byte for byte as it was.
  EXPECT_EQ(ReadFile(path), damaged);
}

TEST_F(NetworkConfigFileTest, ASaveLeavesNoTemporaryFileAndAFailedSaveSaysSo) {
  const std::string path = TempPath("NETCFG.INI");
  TNetworkConfigRecord r;
  r.IpAddress = "10.0.0.1";
  ASSERT_TRUE(WriteNetworkConfig(path, r, {}).Ok);
  const std::string before = ReadFile(path);
  // Only the file itself lies in the folder: the temporary one was renamed over it.
  int files = 0;
  // Counts the regular files in the fixture's folder; exactly one means the temporary file did not
  // stay behind.
  for (const auto& e : std::filesystem::directory_iterator(dir_)) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1);
  // The folder goes away under the file's path; a save cannot finish, and says so.
  const std::string gone = TempPath("gone/NETCFG.INI");
  EXPECT_FALSE(WriteNetworkConfig(gone, r, {}).Ok);
  // The failed save to another path does not touch the file written before.
  EXPECT_EQ(ReadFile(path), before);
}

// A process killed while it saves again and again never leaves a damaged file: each
// look finds one of the two complete versions.
TEST_F(NetworkConfigFileTest, AKillDuringSavingNeverLeavesADamagedFile) {
  const std::string path = TempPath("NETCFG.INI");
  TNetworkConfigRecord a, b;
  a.IpAddress = "10.0.0.1";
  b.IpAddress = "10.0.0.2";
  TOsIpView os;
  // 200 adapters make the file large enough that one save takes measurable time. i % 90 gives
  // hardware addresses ending in 10 to 99, so several adapters share one address.
  for (int i = 0; i < 200; ++i) {
    os.Adapters.push_back({"adapter " + std::to_string(i), "0200000000" + std::to_string(10 + i % 90), "10.1.1.1",
                           "255.255.255.0", "10.1.1.254", "", ""});
  }
  ASSERT_TRUE(WriteNetworkConfig(path, a, os).Ok);
  const std::string versionA = ReadFile(path);
  ASSERT_TRUE(WriteNetworkConfig(path, b, os).Ok);
  // versionA and versionB are the only complete contents a later read may find.
  const std::string versionB = ReadFile(path);
  for (int round = 0; round < 10; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child saves forever, alternating b and a, and never returns; only the SIGKILL below
      // ends it.
      for (int i = 0;; ++i) WriteNetworkConfig(path, i % 2 ? a : b, os);
    }
    // The wait grows by 1.5 ms each round, from 2 ms in round 0 to 15.5 ms in round 9, so the kill
    // lands at different points of a save.
    usleep(static_cast<useconds_t>(2000 + round * 1500));
    kill(child, SIGKILL);
    int status = 0;
    // The child is reaped before the read, so no save is still running while the file is compared.
    waitpid(child, &status, 0);
    const std::string now = ReadFile(path);
    EXPECT_TRUE(now == versionA || now == versionB) << "round " << round;
  }
}

TEST(OsIpView, FromTheKernelsAdapterTable) {
  TAdapter eth;
  eth.AdapterName = "eth0";
  // HardwareAddress is expected as 12 hex digits with no separators, e.g. "02000000000A".
  eth.Address = {0x02, 0, 0, 0, 0, 0x0A};
  eth.AddressText = "02:00:00:00:00:0A";
  eth.IpAddressList = {{"10.0.0.1", "255.255.255.0"}, {"10.0.1.1", "255.255.255.0"}};
  eth.GatewayList = {{"10.0.0.254", ""}};
  TAdapter bare = eth;
  bare.AdapterName = "eth1";
  bare.AddressText = "02:00:00:00:00:0B";
  bare.IpAddressList.clear();
  bare.GatewayList.clear();
  TAdapter tunnel;
  tunnel.AdapterName = "tun0";
  const TOsIpView v = OsIpViewFromIpInfo(TIPInfo({eth, bare, tunnel}), "10.0.0.53");
  // tun0, which has no hardware address, is left out, while eth1 stays even though it has no IP
  // address.
  ASSERT_EQ(v.Adapters.size(), 2u);
  EXPECT_EQ(v.Adapters[0].HardwareAddress, "02000000000A");
  EXPECT_EQ(v.Adapters[0].IpAddress, "10.0.0.1");
  EXPECT_EQ(v.Adapters[0].SubnetMask, "255.255.255.0");
  EXPECT_EQ(v.Adapters[0].Gateway, "10.0.0.254");
  EXPECT_EQ(v.Adapters[0].DnsServer, "10.0.0.53");
  EXPECT_EQ(v.Adapters[1].DnsServer, "");
  // The MAC lookup ignores case, so lowercase "0b" finds eth1; an empty text finds nothing and
  // gives -1.
  EXPECT_EQ(v.IndexOfMac("02000000000b"), 1);
  EXPECT_EQ(v.IndexOfMac(""), -1);
  // The description lookup trims blanks and matches the adapter name.
  EXPECT_EQ(v.IndexOfDescription(" eth1 "), 1);
}

TEST(OsIpView, FirstIpv4NameserverOfResolvConf) {
  EXPECT_EQ(FirstIpv4Nameserver("# x\nsearch lan\nnameserver ::1\nnameserver\t192.168.1.1 \nnameserver 8.8.8.8\n"),
            "192.168.1.1");
  EXPECT_EQ(FirstIpv4Nameserver("nameserver fe80::1\n"), "");
  EXPECT_EQ(FirstIpv4Nameserver(""), "");
}

// The watcher of a look-up takes only a complete ARP reply from the target; a frame cut
// short before the sender's addresses is never read past its end.
TEST(ArpReplyCatcher, TakesOnlyACompleteReplyFromTheTarget) {
  const TIpAddress target{{10, 0, 0, 254}};
  const TMacAddress router{{0x02, 0, 0, 0, 0, 0xFE}};
  TProbeFrame reply, other, request;
  BuildArpFrame(reply, router, router, target, 2, TIpAddress{{10, 0, 0, 1}}, BroadcastMac);
  BuildArpFrame(other, router, router, TIpAddress{{10, 0, 0, 9}}, 2, TIpAddress{{10, 0, 0, 1}}, BroadcastMac);
  BuildArpFrame(request, router, router, target, 1, TIpAddress{{10, 0, 0, 1}}, BroadcastMac);
  // Hands the catcher only the first `length` bytes and reports the same captured length, so a cut
  // frame does not look truncated to the capture layer.
  auto deliver = [](TArpReplyCatcher& c, const TProbeFrame& f, uint32_t length) {
    c.OnCapture(nullptr, TCapturedFrame{std::span<const uint8_t>(f.Bytes.data(), length), length, {}});
  };
  struct Case {
    const char* name;
    const TProbeFrame* frame;
    uint32_t length;
    bool armed;
    bool answered;
  };
  const Case cases[] = {
      {"complete reply", &reply, reply.Length, true, true},  {"cut after the sender MAC", &reply, 30, true, false},
      {"cut before the operation", &reply, 21, true, false}, {"another sender", &other, other.Length, true, false},
      {"a request", &request, request.Length, true, false},  {"not armed", &reply, reply.Length, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TArpReplyCatcher catcher;
    catcher.Arm(target);
    if (!c.armed) catcher.Disarm();
    deliver(catcher, *c.frame, c.length);
    EXPECT_EQ(catcher.Answered(), c.answered);
    // Every delivered frame is counted, whether it is rejected, cut short or arrives while
    // unarmed.
    EXPECT_EQ(catcher.FramesSeen(), 1u);
    if (c.answered) {
      EXPECT_EQ(catcher.AnswerMac(), router);
    }
  }
  TArpReplyCatcher catcher;
  catcher.Arm(target);
  deliver(catcher, reply, reply.Length);
  // ResetCounters zeroes the frame count but keeps the answer already caught.
  catcher.ResetCounters();
  EXPECT_EQ(catcher.FramesSeen(), 0u);
  EXPECT_TRUE(catcher.Answered());
}

}  // namespace
}  // namespace corv::testing
