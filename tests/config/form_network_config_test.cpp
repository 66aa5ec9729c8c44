// The network configuration window with a scripted adapter layer and a hand-made system
// configuration, in virtual time.
#include "config/form_network_config.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/ini_file.h"
#include "common/program_dir.h"
#include "common/vocabulary.h"
#include "frames/probe_checks.h"
#include "frames/probe_frames.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

// Shown as the MAC of eth0 by both the adapter layer and the system listing in SetUp, so eth0
// counts as matching the system's configuration.
constexpr TMacAddress kMac0{{0x02, 0, 0, 0, 0, 0x10}};
// Known only to the adapter layer: eth1 has no entry in the system listing, which makes the window
// show lamp picture 3 and no address binding for it.
constexpr TMacAddress kMac1{{0x02, 0, 0, 0, 0, 0x11}};
// Answers as a neighbour only in tests that push it into Neighbours; the window also writes it
// into GatewayMac by hand to see edits clear it.
constexpr TMacAddress kRouterMac{{0x02, 0, 0, 0, 0, 0xFE}};

// The adapter layer as the window sees it: adapters with scripted addresses; sent frames
// are recorded with their virtual time, and ARP requests for a known neighbour are
// answered through the installed capture handler, as the capture thread would.
class FakeAdapter final : public TChosenAdapterAccess {
 public:
  // One scripted adapter: Description feeds the adapter combo box, an all-zero Mac makes the
  // window look the address up in the system listing, and a non-empty Error becomes the selected
  // adapter's error, which makes the window fall back to the next adapter.
  struct Entry {
    std::string Name, Description;
    TMacAddress Mac;
    std::string Error;
  };
  // Keeps a reference to the clock, so the fixture's time_ must outlive the adapter; the
  // sent-frame timestamps are read from it.
  explicit FakeAdapter(std::vector<Entry> entries, const Clock& clock) : entries_(std::move(entries)), clock_(clock) {}

  std::vector<std::string> Names() const override {
    std::vector<std::string> n;
    for (const auto& e : entries_) n.push_back(e.Name);
    return n;
  }
  // Pads each description with blanks on both sides so the creation test can prove the window
  // trims them before listing.
  std::vector<std::string> Descriptions() const override {
    std::vector<std::string> d;
    for (const auto& e : entries_) d.push_back("  " + e.Description + " ");
    return d;
  }
  // Records every selection so tests can prove none happened; at() throws for an index outside the
  // entries. Resetting selected_ first keeps no field of the previous adapter, and the fixed link
  // speed of 1000000000 bit/s is what NetcardListing reports as 1000 MBit/s.
  void SelectAdapter(int index) override {
    Selections.push_back(index);
    const Entry& e = entries_.at(static_cast<std::size_t>(index));
    selected_ = {};
    selected_.Name = e.Name;
    selected_.CurrentMac = selected_.PermanentMac = e.Mac;
    selected_.LinkSpeed = 1000000000;
    selected_.Error = e.Error;
  }
  const TSelectedAdapter& Selected() const override { return selected_; }
  void SetCurrentMac(const TMacAddress& mac) override { selected_.CurrentMac = mac; }
  void SetPromiscuous(bool on) override { Promiscuous = on; }
  // OpensOk decides whether opening succeeds; Opens counts every call, including failed ones.
  bool OpenCapture() override {
    open_ = OpensOk;
    ++Opens;
    return open_;
  }
  void CloseCapture() override { open_ = false; }
  // Records the frame with the virtual time at which it was sent, then answers synchronously. The
  // offsets follow the Ethernet ARP layout: target IP at byte 38, sender IP at 28, Ethernet source
  // at 6. The reply goes straight into the installed handler before SendFrame returns, and only
  // while capture is open. Each matching neighbour answers once. The result is false while capture
  // is closed.
  bool SendFrame(const uint8_t* bytes, std::size_t length) override {
    const std::vector<uint8_t> frame(bytes, bytes + length);
    Sent.push_back({clock_.TickCount(), frame});
    // The neighbour answers the request for its address.
    const TIpAddress asked = IpFromBytes(bytes + 38);
    for (const auto& [ip, mac] : Neighbours) {
      // Skips neighbours for other addresses, and skips every neighbour when no handler is
      // installed or capture is closed, so no reply can reach a window that has not prepared for
      // it.
      if (ip != asked || handler_ == nullptr || !open_) continue;
      TProbeFrame reply;
      // Operation 2 is an ARP reply, sent back to the requester's IP and Ethernet address with the
      // neighbour's MAC as its source.
      BuildArpFrame(reply, mac, mac, ip, 2, IpFromBytes(bytes + 28), MacFromBytes(bytes + 6));
      handler_->OnCapture(nullptr,
                          TCapturedFrame{std::span<const uint8_t>(reply.Bytes.data(), reply.Length), reply.Length, {}});
    }
    return open_;
  }
  // Tests read the handler back after a lookup to prove the window restored whichever handler was
  // installed before it.
  TCaptureHandler* CaptureHandler() const override { return handler_; }
  void SetCaptureHandler(TCaptureHandler* handler) override { handler_ = handler; }

  struct SentFrame {
    uint64_t At;
    std::vector<uint8_t> Bytes;
  };
  std::vector<SentFrame> Sent;
  std::vector<int> Selections;
  // Each pair makes that IP answer requests with that MAC; an IP listed twice answers twice.
  std::vector<std::pair<TIpAddress, TMacAddress>> Neighbours;
  bool OpensOk = true;
  // Starts true so a test can prove the window switched promiscuous mode off after its lookup.
  bool Promiscuous = true;
  int Opens = 0;
  bool IsOpen() const { return open_; }

 private:
  std::vector<Entry> entries_;
  const Clock& clock_;
  TSelectedAdapter selected_;
  TCaptureHandler* handler_ = nullptr;
  bool open_ = false;
};

// Ignores every frame; installed as the handler that was already there, so tests can check the
// window swaps in its own handler for a lookup and puts this one back.
class OtherHandler final : public TCaptureHandler {
 public:
  void OnCapture(TSnoop*, const TCapturedFrame&) noexcept override {}
};

// A text that does not parse fails the current test and returns NoIp.
TIpAddress Ip(const char* text) {
  TIpAddress ip = NoIp;
  EXPECT_TRUE(TextToIp(text, ip)) << text;
  return ip;
}

class FormNetworkConfigTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    os_.Mutable().Adapters.push_back(
        {"eth0", MacToText(kMac0), "10.0.0.1", "255.255.255.0", "10.0.0.254", "", "10.0.0.53"});
    programDir_ = dir_.string() + "/";
  }
  // Builds the adapter layer before the window because the window keeps a reference to it; an
  // existing window must be reset first, as the loop at 487 does.
  void Make(std::vector<FakeAdapter::Entry> entries) {
    adapter_ = std::make_unique<FakeAdapter>(std::move(entries), time_);
    form_ = std::make_unique<TFormNetworkConfigSnoop>(services_, *adapter_, os_, link_, programDir_);
  }
  // Two adapters that both read correctly; only eth0 appears in the system listing.
  void MakeTwo() { Make({{"eth0", "eth0 adapter", kMac0, ""}, {"eth1", "eth1 adapter", kMac1, ""}}); }
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> t;
    for (const auto& m : dialogs_.Messages) t.push_back(m.Text);
    return t;
  }
  void TypeAddresses(const char* own, const char* gateway, const char* mask) {
    form_->ComboBoxIPAddr.SetText(own);
    form_->ComboBoxRouterIPAddr.SetText(gateway);
    form_->ComboBoxIPNetMask.SetText(mask);
  }
  // The ARP requests among the sent frames, with the address asked for.
  std::vector<std::pair<uint64_t, TIpAddress>> Requests() const {
    std::vector<std::pair<uint64_t, TIpAddress>> r;
    for (const auto& f : adapter_->Sent) {
      // 42 bytes hold an Ethernet header plus an IPv4 ARP body; bytes 12–13 carry the ARP
      // ethertype 0x0806, and byte 21 is the low byte of the operation, where 1 means a request.
      if (f.Bytes.size() >= 42 && f.Bytes[12] == 0x08 && f.Bytes[13] == 0x06 && f.Bytes[21] == 1) {
        r.push_back({f.At, IpFromBytes(f.Bytes.data() + 38)});
      }
    }
    return r;
  }

  TFixedOsIpSource os_;
  TAdapterState link_;
  std::string programDir_;
  std::unique_ptr<FakeAdapter> adapter_;
  std::unique_ptr<TFormNetworkConfigSnoop> form_;
};

// Creation alone lists the trimmed descriptions and selects index 0, but takes no addresses from
// the listing and leaves capture closed.
TEST_F(FormNetworkConfigTest, CreationListsTrimmedDescriptionsAndChoosesTheFirst) {
  MakeTwo();
  EXPECT_EQ(form_->ComboBoxAdapterNames.Items(), (std::vector<std::string>{"eth0 adapter", "eth1 adapter"}));
  EXPECT_EQ(form_->ComboBoxAdapterNames.ItemIndex(), 0);
  EXPECT_EQ(form_->LocalNetwork.GatewayMac, NoMac);
  EXPECT_EQ(form_->LocalNetwork.OwnIp, NoIp);
  EXPECT_FALSE(form_->LocalNetwork.AdapterOpen());
}

// With no stored configuration, the first start reports NewInit, shows the window and copies the
// system's addresses. The absent second DNS server appears as the dotted dash text, and lamp
// picture 1 marks a match with the system.
TEST_F(FormNetworkConfigTest, FirstStartInitialisesShowsTheWindowAndTakesTheSystemsAddresses) {
  MakeTwo();
  form_->InitNetworkConfig();
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{form_->Texts().NewInit}));
  EXPECT_TRUE(form_->Visible());
  EXPECT_EQ(form_->ComboBoxIPAddr.Text(), "10.0.0.1");
  EXPECT_EQ(form_->ComboBoxRouterIPAddr.Text(), "10.0.0.254");
  EXPECT_EQ(form_->ComboBoxDNSServer1IPAddr.Text(), "10.0.0.53");
  EXPECT_EQ(form_->ComboBoxDNSServer2IPAddr.Text(), "---.---.---.---");
  EXPECT_EQ(form_->LampPicture(), 1);
  EXPECT_TRUE(form_->LocalNetwork.MatchesWindows);
  EXPECT_EQ(form_->LblSnoopAdapterInfo.Color(), LampGreen);
  EXPECT_EQ(form_->LocalNetwork.OwnMac, kMac0);
  // Counts the adapter layer's entries, here two, rather than the single entry in the system
  // listing.
  EXPECT_EQ(form_->LocalNetwork.AllAdapterMacCount, 2);
  EXPECT_EQ(form_->LocalNetwork.AllAdapterMacs[1], kMac1);

  // Ok writes the ini file and each combo box's history as a .sav file of CRLF-terminated lines.
  form_->BtnOk.Click();
  EXPECT_FALSE(form_->Visible());
  IniFile ini(form_->NetworkConfigPath());
  ASSERT_TRUE(ini.Load());
  EXPECT_EQ(ini.ReadString("General", "Last Selected", ""), "eth0 adapter");
  EXPECT_EQ(ini.ReadInteger("General", "Last Status", 0), 1);
  EXPECT_EQ(ini.ReadString("General", "IP-Address", ""), "10.0.0.1");
  EXPECT_EQ(ini.ReadString(MacToText(kMac0), "Description", ""), "eth0");
  // Closing wrote the histories.
  EXPECT_EQ(ReadFile(programDir_ + "ComboBoxIPAddr.sav"), "10.0.0.1\r\n");
  EXPECT_EQ(ReadFile(programDir_ + "ComboBoxDNSServer2IPAddr.sav"), "---.---.---.---\r\n");

  // The next start finds everything as stored: no message, no window.
  dialogs_.Messages.clear();
  // A new window over the same adapter layer and program folder reads back what the first one
  // wrote.
  form_ = std::make_unique<TFormNetworkConfigSnoop>(services_, *adapter_, os_, link_, programDir_);
  form_->InitNetworkConfig();
  EXPECT_TRUE(dialogs_.Messages.empty());
  EXPECT_FALSE(form_->Visible());
  EXPECT_FALSE(form_->LocalNetwork.ConfigChanged);
  EXPECT_EQ(form_->LocalNetwork.OwnIp, Ip("10.0.0.1"));
  EXPECT_EQ(form_->ComboBoxIPAddr.Items(), (std::vector<std::string>{"10.0.0.1"}));
  // A history line that is no address is not offered.
  EXPECT_TRUE(form_->ComboBoxDNSServer2IPAddr.Items().empty());
}

// An own address in the system listing that differs from the stored one gives one warning, sets
// ConfigChanged and shows the window.
TEST_F(FormNetworkConfigTest, AChangedSystemConfigurationIsReportedOnceAndOpensTheWindow) {
  MakeTwo();
  form_->InitNetworkConfig();
  form_->BtnOk.Click();
  os_.Mutable().Adapters[0].IpAddress = "10.0.0.77";
  dialogs_.Messages.clear();
  form_ = std::make_unique<TFormNetworkConfigSnoop>(services_, *adapter_, os_, link_, programDir_);
  form_->InitNetworkConfig();
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Network and IP-configuration has been changed !"}));
  EXPECT_EQ(dialogs_.Messages[0].Icon, MsgIcon::Warning);
  EXPECT_TRUE(form_->LocalNetwork.ConfigChanged);
  EXPECT_TRUE(form_->Visible());
}

// The first adapter's error keeps it from being used: selection moves on to index 1 after showing
// the error for 1000 ms of virtual time.
TEST_F(FormNetworkConfigTest, AnAdapterThatCannotBeReadFallsBackToTheNextOne) {
  Make({{"eth0", "eth0 adapter", kMac0, "GetMacAddresses for Adapter 0 \"eth0\" Error opening Adapter"},
        {"eth1", "eth1 adapter", kMac1, ""}});
  const uint64_t before = time_.TickCount();
  form_->SelectNetworkAdapter();
  EXPECT_EQ(form_->ComboBoxAdapterNames.ItemIndex(), 1);
  EXPECT_EQ(link_.ChosenAdapter, 1);
  EXPECT_EQ(form_->LocalNetwork.OwnMac, kMac1);
  EXPECT_EQ(time_.TickCount() - before, 1000u);  // the error stood one second
  // eth1 is not in the system's list: picture 3, no binding.
  EXPECT_EQ(form_->LampPicture(), 3);
  EXPECT_EQ(form_->ComboBoxIPAddr.Text(), "---.---.---.---");
  EXPECT_EQ(form_->ImageLamp.Hint(), form_->Texts().LampOk);
}

// An adapter that does not say its MAC address takes it from the system's listing,
// found by the adapter's description; a listing without it or with a bad address
// leaves the address empty and says why.
TEST_F(FormNetworkConfigTest, AnAdapterWithoutMacTakesItFromTheSystemListing) {
  // Each case lists eth0 under a description and a MAC text. Only a matching description with a
  // twelve-digit hexadecimal text fills the address; a short text, a non-hex digit or a different
  // description leaves it all-zero, and the caption says which.
  constexpr TMacAddress kListed{{0x02, 0, 0, 0, 0, 0x1A}};
  const struct {
    const char* ListedDescription;
    const char* ListedMac;
    TMacAddress Mac;
    std::string Caption;
  } cases[] = {
      {"eth0 adapter", "02000000001A", kListed,
       " MAC " + Vocabulary("CmtAddress") + ": " + MacToText(kListed) + "   (by IPCFG)"},
      {"eth0 adapter", "02000000001", TMacAddress{}, "Invalid MAC address in IPCFG list: \"02000000001\"(Index 0)"},
      {"eth0 adapter", "02000000001G", TMacAddress{}, "Invalid MAC address in IPCFG list: \"02000000001G\"(Index 0)"},
      {"another adapter", "02000000001A", TMacAddress{}, "Adaptername not found in IPCFG list."},
  };
  for (const auto& c : cases) {
    os_.Mutable().Adapters[0].Description = c.ListedDescription;
    os_.Mutable().Adapters[0].HardwareAddress = c.ListedMac;
    form_.reset();  // the window of the case before holds the adapter layer Make replaces
    Make({{"eth0", "eth0 adapter", TMacAddress{}, ""}});
    form_->SelectNetworkAdapter();
    EXPECT_EQ(form_->LocalNetwork.OwnMac, c.Mac) << c.ListedMac;
    EXPECT_EQ(adapter_->Selected().CurrentMac, c.Mac) << c.ListedMac;
    EXPECT_EQ(form_->LblSnoopAdapterInfo.Caption(), c.Caption);
  }
}

// The three fields are checked in the order own address, gateway, mask, stopping at the first
// invalid one with its box. The mask field becomes "-" only when the mask itself fails, as in the
// fourth case; earlier failures leave the bad mask text as typed, which shows the check stopped
// before reaching it.
TEST_F(FormNetworkConfigTest, CheckAddressesStopsAtTheFirstInvalidFieldWithItsBox) {
  MakeTwo();
  struct Case {
    const char *own, *gateway, *mask;
    bool ok;
    std::string box;
    std::string maskAfter;
  };
  const Case cases[] = {
      {"10.0.0.1", "10.0.0.254", "255.255.255.0", true, "", "255.255.255.0"},
      {"10.0.0.x", "bad", "bad", false, "IP-Adresse: \"10.0.0.x\" ung\u00FCltig", "bad"},
      {"10.0.0.1", "", "bad", false, "Router-IP-Adresse: \"\" ung\u00FCltig", "bad"},
      {"10.0.0.1", "10.0.0.254", "255.255.0", false, "IP-Netzmaske: \"255.255.0\" ung\u00FCltig", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.own + std::string("/") + c.gateway + "/" + c.mask);
    dialogs_.Messages.clear();
    TypeAddresses(c.own, c.gateway, c.mask);
    EXPECT_EQ(form_->CheckAddresses(), c.ok);
    EXPECT_EQ(MessageTexts(), c.ok ? std::vector<std::string>{} : std::vector<std::string>{c.box});
    EXPECT_EQ(form_->ComboBoxIPNetMask.Text(), c.maskAfter);
    if (c.ok) {
      EXPECT_EQ(form_->LocalNetwork.GatewayIp, Ip("10.0.0.254"));
    }
  }
}

TEST_F(FormNetworkConfigTest, OkStoresTheAbsentTextWithoutABoxButRefusesInvalidAddresses) {
  MakeTwo();
  form_->InitNetworkConfig();
  form_->BtnOk.Click();
  form_->Show();
  dialogs_.Messages.clear();
  form_->ComboBoxRouterIPAddr.SetText("---.---.---.---");
  form_->ComboBoxIPAddr.SetText("10.0.0.300");
  form_->BtnOk.Click();
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Invalid IP-address recognized ! (10.0.0.300)\nThis setting "
                                                      "will not be saved !"}));
  IniFile ini(form_->NetworkConfigPath());
  ASSERT_TRUE(ini.Load());
  EXPECT_EQ(ini.ReadString("General", "Gateway", ""), "---.---.---.---");
  EXPECT_EQ(ini.ReadString("General", "IP-Address", ""), "10.0.0.1");  // the earlier value stays
  EXPECT_EQ(form_->LocalNetwork.GatewayIp, NoIp);
}

// Typing a gateway clears its known MAC and shows lamp picture 2. An incomplete mask disables the
// router check, and Restore brings back the system's gateway and lamp picture 1.
TEST_F(FormNetworkConfigTest, EditingTheGatewayForgetsItsMacAndAValidSetEnablesTheCheck) {
  MakeTwo();
  form_->InitNetworkConfig();
  form_->LocalNetwork.GatewayMac = kRouterMac;
  form_->ComboBoxRouterIPAddr.SetText("10.0.0.250");
  EXPECT_EQ(form_->LocalNetwork.GatewayMac, NoMac);
  EXPECT_EQ(form_->LocalNetwork.GatewayIp, Ip("10.0.0.250"));
  EXPECT_EQ(form_->EditRouterMACAddr.Text(), NoMacDisplayText);
  EXPECT_EQ(form_->LampPicture(), 2);
  EXPECT_TRUE(form_->BtnRestore.Enabled());
  EXPECT_TRUE(form_->BtnCheckRouter.Enabled());
  form_->ComboBoxIPNetMask.SetText("255.255.");
  EXPECT_FALSE(form_->BtnCheckRouter.Enabled());
  form_->BtnRestore.Click();
  EXPECT_EQ(form_->ComboBoxRouterIPAddr.Text(), "10.0.0.254");
  EXPECT_EQ(form_->LampPicture(), 1);
  EXPECT_FALSE(form_->BtnRestore.Enabled());
}

// Starts each lookup test from an initialised window with no messages and no sent frames, so
// counts and times cover the lookup only.
class ResolveTest : public FormNetworkConfigTest {
 protected:
  void SetUp() override {
    FormNetworkConfigTest::SetUp();
    MakeTwo();
    form_->InitNetworkConfig();
    dialogs_.Messages.clear();
    adapter_->Sent.clear();
  }
};

// With no answer, each try sends requests at 50, 300 and 750 ms and lasts 1250 ms; the second try
// begins 111 ms later, at 1361 ms, so its requests fall at 1411, 1661 and 2111 ms, each allowed 5
// ms of drift. After both tries the window shows a single box and restores the adapter's earlier
// state.
TEST_F(ResolveTest, NoAnswerSendsThreeRequestsPerTryTwoTriesAndWarnsOnce) {
  const uint64_t start = time_.TickCount();
  OtherHandler other;
  adapter_->SetCaptureHandler(&other);
  EXPECT_FALSE(form_->CheckGateway(true));
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), 6u);
  // 50, 300 and 750 ms into each try; the second try starts 111 ms after the first ended.
  const uint64_t second = 1250 + 111;
  const uint64_t expected[] = {50, 300, 750, second + 50, second + 300, second + 750};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_NEAR(static_cast<double>(requests[i].first - start), static_cast<double>(expected[i]), 5.0) << i;
    EXPECT_EQ(requests[i].second, Ip("10.0.0.254"));
  }
  EXPECT_EQ(MessageTexts(),
            (std::vector<std::string>{"Unable to resolve MAC-address. (Standard-Gateway: 10.0.0.254)"}));
  EXPECT_EQ(form_->LocalNetwork.GatewayMac, NoMac);
  // The previous handler is back and the adapter is closed as it was.
  EXPECT_EQ(adapter_->CaptureHandler(), &other);
  EXPECT_FALSE(adapter_->IsOpen());
  EXPECT_FALSE(form_->LocalNetwork.AdapterOpen());
  EXPECT_FALSE(adapter_->Promiscuous);
  EXPECT_FALSE(form_->TimerSendARP()->Active());
  EXPECT_FALSE(form_->TimerWaitingForARP()->Active());
}

TEST_F(ResolveTest, AGatewayOutsideTheOwnSubnetIsStillAskedForAsTyped) {
  form_->ComboBoxRouterIPAddr.SetText("10.9.9.9");
  EXPECT_TRUE(form_->BtnCheckRouter.Enabled());
  adapter_->Neighbours.push_back({Ip("10.9.9.9"), kRouterMac});
  form_->BtnCheckRouter.Click();
  ASSERT_EQ(Requests().size(), 1u);
  EXPECT_EQ(Requests()[0].second, Ip("10.9.9.9"));
  EXPECT_EQ(form_->LocalNetwork.GatewayMac, kRouterMac);
  // The request comes from the own addresses, to everybody.
  const std::vector<uint8_t>& frame = adapter_->Sent[0].Bytes;
  EXPECT_EQ(MacFromBytes(frame.data()), BroadcastMac);
  EXPECT_EQ(MacFromBytes(frame.data() + 6), kMac0);
  EXPECT_EQ(IpFromBytes(frame.data() + 28), Ip("10.0.0.1"));
}

// Passing false suppresses the box; the failure is only the return value.
TEST_F(ResolveTest, WithoutErrorsShownAFailureOnlyReturnsFalse) {
  EXPECT_FALSE(form_->CheckGateway(false));
  EXPECT_TRUE(dialogs_.Messages.empty());
}

TEST_F(ResolveTest, AnAnswerFillsTheGatewayAndADnsServerWithTheSameAddress) {
  adapter_->Neighbours.push_back({Ip("10.0.0.254"), kRouterMac});
  form_->ComboBoxDNSServer2IPAddr.SetText("10.0.0.254");
  EXPECT_TRUE(form_->BtnCheckDNSServer2.Enabled());
  form_->BtnCheckRouter.Click();
  EXPECT_EQ(Requests().size(), 1u);
  EXPECT_EQ(form_->LocalNetwork.GatewayMac, kRouterMac);
  EXPECT_EQ(form_->LocalNetwork.Dns2Mac, kRouterMac);
  EXPECT_EQ(form_->EditRouterMACAddr.Text(), MacToText(kRouterMac));
  EXPECT_EQ(form_->EditDNSServer2MACAddr.Text(), MacToText(kRouterMac));
  ASSERT_EQ(dialogs_.TimedInfos.size(), 1u);
  EXPECT_EQ(dialogs_.TimedInfos[0], std::make_pair("Standard-Gateway MAC-Adresse : " + MacToText(kRouterMac), 1));
}

TEST_F(ResolveTest, ADnsServerOutsideTheSubnetTakesTheGatewaysMacWithoutARequestOfItsOwn) {
  adapter_->Neighbours.push_back({Ip("10.0.0.254"), kRouterMac});
  form_->ComboBoxDNSServer1IPAddr.SetText("192.0.2.53");
  EXPECT_TRUE(form_->CheckDnsServer(1, true));
  for (const auto& r : Requests()) EXPECT_EQ(r.second, Ip("10.0.0.254"));
  EXPECT_EQ(form_->LocalNetwork.Dns1Mac, kRouterMac);
  EXPECT_EQ(form_->EditDNSServer1MACAddr.Text(), MacToText(kRouterMac));
}

// Opens counts every OpenCapture call, including the one made by OpenChosenAdapter; three in all
// means the lookup opened capture for itself and the adapter was opened again afterwards, with the
// dispatch handler back in place.
TEST_F(ResolveTest, AnOpenAdapterIsClosedForTheLookUpAndOpenedAgainAfterwards) {
  OtherHandler dispatch;
  adapter_->SetCaptureHandler(&dispatch);
  ASSERT_TRUE(form_->OpenChosenAdapter(true));
  EXPECT_TRUE(form_->LocalNetwork.AdapterOpen());
  adapter_->Neighbours.push_back({Ip("10.0.0.254"), kRouterMac});
  EXPECT_TRUE(form_->CheckGateway(false));
  EXPECT_EQ(adapter_->CaptureHandler(), &dispatch);
  EXPECT_TRUE(adapter_->IsOpen());
  EXPECT_TRUE(form_->LocalNetwork.AdapterOpen());
  EXPECT_EQ(adapter_->Opens, 3);
}

// The address check runs before anything is sent, and its box is the only one shown even though
// errors are to be displayed.
TEST_F(ResolveTest, InvalidAddressesAreReportedOnceAndNothingIsSent) {
  form_->ComboBoxIPAddr.SetText("nonsense");
  EXPECT_FALSE(form_->CheckGateway(true));
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"IP-Adresse: \"nonsense\" ung\u00FCltig"}));
  EXPECT_TRUE(adapter_->Sent.empty());
}

// With no adapters the window still opens but never selects one. The three commands each show an
// error box whose text begins with NoAdapterText (rfind at position 0 tests the prefix), while the
// direct calls fail without any box.
TEST_F(FormNetworkConfigTest, WithoutAnyAdapterTheWindowSaysSoAndCommandsRefuse) {
  Make({});
  EXPECT_EQ(form_->LblSnoopAdapterInfo.Caption(), NoAdapterText);
  form_->InitNetworkConfig();
  EXPECT_TRUE(form_->Visible());
  EXPECT_TRUE(adapter_->Selections.empty());
  dialogs_.Messages.clear();
  TypeAddresses("10.0.0.1", "10.0.0.254", "255.255.255.0");
  form_->BtnCheckRouter.Click();
  form_->ComboBoxDNSServer1IPAddr.SetText("10.0.0.53");
  form_->BtnCheckDNSServer1.Click();
  form_->BtnShowNetcardConfig.Click();
  ASSERT_EQ(dialogs_.Messages.size(), 3u);
  for (const auto& m : dialogs_.Messages) {
    EXPECT_EQ(m.Icon, MsgIcon::Error);
    EXPECT_EQ(m.Text.rfind(NoAdapterText, 0), 0u) << m.Text;
  }
  EXPECT_FALSE(form_->OpenChosenAdapter(false));
  EXPECT_FALSE(form_->CheckGateway(false));
  EXPECT_TRUE(adapter_->Sent.empty());
  EXPECT_TRUE(adapter_->Selections.empty());
  const TAdapterChoice choice = form_->ChooseAdapterForRun("eth0", TIPInfo(std::vector<TAdapter>{}));
  EXPECT_FALSE(choice.Ok);
  EXPECT_EQ(choice.Error, NoAdapterText);
}

// Headless selection finds the adapter by interface name and takes its addresses from the given
// TIPInfo, not from the window. DNS servers come only from the system listing, and nothing is
// written to the configuration file.
TEST_F(FormNetworkConfigTest, HeadlessChoiceByInterfaceName) {
  MakeTwo();
  TAdapter eth1;
  eth1.AdapterName = "eth1";
  eth1.IpAddressList.push_back({"192.168.7.5", "255.255.255.0"});
  eth1.GatewayList.push_back({"192.168.7.1", ""});
  const TIPInfo info(std::vector<TAdapter>{eth1});

  // An unknown name fails, and the error lists every adapter name in order.
  const TAdapterChoice missing = form_->ChooseAdapterForRun("eth9", info);
  EXPECT_FALSE(missing.Ok);
  EXPECT_EQ(missing.Error, "No capture adapter named \"eth9\". Adapters: eth0, eth1");

  const TAdapterChoice chosen = form_->ChooseAdapterForRun("eth1", info);
  ASSERT_TRUE(chosen.Ok) << chosen.Error;
  EXPECT_TRUE(chosen.Warning.empty());
  EXPECT_EQ(link_.ChosenAdapter, 1);
  EXPECT_EQ(form_->LocalNetwork.OwnMac, kMac1);
  EXPECT_EQ(form_->LocalNetwork.OwnIp, Ip("192.168.7.5"));
  EXPECT_EQ(form_->LocalNetwork.NetMask, Ip("255.255.255.0"));
  EXPECT_EQ(form_->LocalNetwork.GatewayIp, Ip("192.168.7.1"));
  // eth1 is not in the system's listing: no DNS server, whatever was configured before.
  EXPECT_EQ(form_->LocalNetwork.Dns1Ip, NoIp);
  EXPECT_EQ(form_->LocalNetwork.Dns2Ip, NoIp);
  EXPECT_FALSE(std::filesystem::exists(form_->NetworkConfigPath()));

  // eth0 is listed with the system's DNS server: a headless scan asks it for names.
  form_->ComboBoxDNSServer2IPAddr.SetText("10.9.9.9");
  // eth0 has no entry in info, so it is chosen with a warning and no own address. It still takes
  // DNS server 1 from the system listing, and the typed second server is dropped.
  const TAdapterChoice bare = form_->ChooseAdapterForRun("eth0", info);
  EXPECT_TRUE(bare.Ok);
  EXPECT_EQ(bare.Warning, "The interface \"eth0\" has no IPv4 address.");
  EXPECT_EQ(form_->LocalNetwork.OwnIp, NoIp);
  EXPECT_EQ(form_->LocalNetwork.Dns1Ip, Ip("10.0.0.53"));
  EXPECT_EQ(form_->ComboBoxDNSServer1IPAddr.Text(), "10.0.0.53");
  EXPECT_EQ(form_->LocalNetwork.Dns2Ip, NoIp);
}

// Keys in the [IPC] section replace built-in texts and captions by name; keys that are absent,
// such as NoGoodIp here, keep the built-in text. OnTextsLoaded receives the loaded texts.
TEST_F(FormNetworkConfigTest, LanguageFileTextsReplaceTheBuiltInOnes) {
  MakeTwo();
  const std::string lang = TempPath("ENG.INI");
  WriteFile(lang,
            "[IPC]\r\ncmtchanged=Changed!\r\nLblRouterIPAddr=Gateway address\r\nBtnCheckRouter=Test\r\n"
            "FormNetworkConfig=Network\r\nLblDNSServer2MACAddr=Name server MAC\r\n");
  form_->LanguageFile = lang;
  std::string handedOn;
  form_->OnTextsLoaded = [&](const TNetworkConfigTexts& t) { handedOn = t.Changed; };
  form_->LoadLang();
  EXPECT_EQ(handedOn, "Changed!");
  EXPECT_EQ(form_->Texts().Changed, "Changed!");
  EXPECT_EQ(form_->Texts().NoGoodIp, "Invalid IP-address recognized !");
  EXPECT_EQ(form_->LblRouterIPAddr.Caption(), "Gateway address");
  // The DNS servers' labels are their own; their check buttons read as the gateway's.
  EXPECT_EQ(form_->LblDNSServer1IPAddr.Caption(), "DNS-Server IP address");
  EXPECT_EQ(form_->LblDNSServer2MACAddr.Caption(), "Name server MAC");
  EXPECT_EQ(form_->BtnCheckDNSServer2.Caption(), "Test");
  EXPECT_EQ(form_->Caption(), "Network");
}

// The DNS groups label the server's own addresses, and the system's own configuration
// is called so, in the built-in texts and in the shipped language file alike.
TEST_F(FormNetworkConfigTest, DnsLabelsNameTheServerAndTheConfigurationIsTheSystems) {
  MakeTwo();
  form_->InitNetworkConfig();
  const auto captions = [this] {
    return std::vector<std::string>{form_->LblDNSServer1IPAddr.Caption(), form_->LblDNSServer1MACAddr.Caption(),
                                    form_->LblDNSServer2IPAddr.Caption(), form_->LblDNSServer2MACAddr.Caption(),
                                    form_->BtnRestore.Caption()};
  };
  const std::vector<std::string> expected{"DNS-Server IP address", "DNS-Server MAC address", "DNS-Server IP address",
                                          "DNS-Server MAC address", "Restore &System Conf."};
  EXPECT_EQ(captions(), expected);
  EXPECT_EQ(form_->LblSnoopAdapterInfo.Caption(),
            "System Konfiguration:   MAC Adresse: " + MacToText(kMac0) + "\nIP: 0.0.0.0/0.0.0.0, Gateway: 0.0.0.0");
  EXPECT_EQ(form_->Texts().LampGood,
            "The IP settings correspond with the System configuration of this network interface.");

  const std::string share = ShareDir("corv");
  ASSERT_FALSE(share.empty());
  form_->LanguageFile = share + "ENG.INI";
  form_->LoadLang();
  EXPECT_EQ(captions(), expected);
  EXPECT_EQ(form_->LblRouterIPAddr.Caption(), "Router IP address");
  EXPECT_EQ(form_->LblRouterMACAddr.Caption(), "Router MAC address");
  EXPECT_EQ(form_->Texts().LampGood,
            "The IP settings correspond with the System configuration of this network interface.");
}

// The debug menu item is enabled only while the system reports error lines, and its box joins them
// under "Fehler :". The listings are checked at fixed lines after initialisation, and Help opens
// the page below the program folder.
TEST_F(FormNetworkConfigTest, ErrorListAndListings) {
  os_.Mutable().ErrorLines = {"Sprachdatei nicht erkannt (x)"};
  MakeTwo();
  form_->PopupMenuDebugPopup();
  EXPECT_TRUE(form_->Fehleranzeigen1.Enabled());
  EXPECT_EQ(form_->Fehleranzeigen1.Caption(), "Show errors");
  form_->Fehleranzeigen1.Click();
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Text, "Fehler :\nSprachdatei nicht erkannt (x)");
  os_.Mutable().ErrorLines.clear();
  form_->PopupMenuDebugPopup();
  EXPECT_FALSE(form_->Fehleranzeigen1.Enabled());
  EXPECT_EQ(form_->Fehleranzeigen1.Caption(), "No errors occured");

  form_->InitNetworkConfig();
  const auto ip = form_->IpConfigListing();
  EXPECT_EQ(ip[0], "+ Configuration");
  EXPECT_EQ(ip[6], "+ Adapter0");
  EXPECT_EQ(ip[11], "    Standard-Gateway: 10.0.0.254");
  const auto card = form_->NetcardListing();
  EXPECT_EQ(card[2], "Linkspeed: 1000000000 Bit/s  (1000 MBit/s)");
  EXPECT_EQ(card.back(), "   " + MacToText(kMac1));
  form_->BtnHelp.Click();
  EXPECT_EQ(browser_.Opened, (std::vector<std::string>{programDir_ + "HELP/networkconfig-E.htm"}));
}

}  // namespace
}  // namespace corv::testing
