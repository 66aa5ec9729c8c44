// Starting the sender: field checks, destination resolution (host names, ARP, gateway),
// the frames of the IP types, the adapter, and the destination lists and limits.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "common/ini_file.h"
#include "frames/probe_frames.h"
#include "packet/frame_maker.h"
#include "sender_fixture.h"

namespace corv::testing {
namespace {

using SenderStartTest = SenderTest;

// One field check: Setup breaks a single field, Error is the text expected both as the last sender
// error and in the dialog, and Then, if set, checks the fields afterwards.
struct CheckCase {
  const char* Name;
  std::function<void(TFormSENDPkts&)> Setup;
  std::string Error;
  std::function<void(const TFormSENDPkts&)> Then;
};

// Each case starts from valid fields, breaks one, and expects the start to be refused with a
// single error box and no frames. The MAC fields fall back to the address CheckFields last
// accepted, except for broadcast, which shows a fixed text instead.
TEST_F(SenderStartTest, CheckFieldsReportsInOrderAndResetsTheField) {
  const std::string peer = MacToText(kSenderPeerMac);
  const std::string own = MacToText(kSenderOwnMac);
  const std::vector<CheckCase> cases = {
      {"source", [](TFormSENDPkts& f) { f.EditMACSourceAddr.SetText("02000000000"); },
       "Invalid Source MAC-Address: \"02000000000\"",
       [&](const TFormSENDPkts& f) { EXPECT_EQ(f.EditMACSourceAddr.Text(), own); }},
      {"destination", [](TFormSENDPkts& f) { f.ComboBoxDestMACAddr.SetText("0200000000XY"); },
       "Invalid Dest MAC-Address: \"0200000000XY\"",
       [&](const TFormSENDPkts& f) {
         EXPECT_EQ(f.LblMACAddr.Caption(), peer);
         EXPECT_EQ(f.ComboBoxDestMACAddr.Text(), peer);
       }},
      {"zero destination", [](TFormSENDPkts& f) { f.ComboBoxDestMACAddr.SetText("00:00:00:00:00:00"); },
       "Invalid Dest MAC-Address: \"000000000000\"", nullptr},
      {"broadcast", [](TFormSENDPkts& f) { f.ComboBoxDestMACAddr.SetText("FF:FF:FF:FF:FF:FF"); },
       "Broadcast Address not possible as Destination.",
       [](const TFormSENDPkts& f) {
         EXPECT_EQ(f.LblMACAddr.Caption(), "0000FB4E4E4E");
         EXPECT_EQ(f.ComboBoxDestMACAddr.Text(), "0000FB4E4E4E");
       }},
      {"type field", [](TFormSENDPkts& f) { f.EditTypeField.SetText("88B"); }, "Invalid Type-Field: \"88B\"", nullptr},
      {"fill byte", [](TFormSENDPkts& f) { f.EditPacketFillByte.SetText("G1"); }, "Invalid Packet Fill Byte: \"G1\"",
       nullptr},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.Name);
    UseMacDestination();
    form_->EditTypeField.SetText("88B5");
    form_->EditPacketFillByte.SetText("AA");
    // This successful check is what sets the addresses a later failed check restores.
    ASSERT_TRUE(form_->CheckFields());  // remembers the valid addresses
    form_->ComboBoxDestMACAddr.SetText(peer);
    c.Setup(*form_);
    // Clearing dialogs and sent frames here limits the counts below to this one start.
    dialogs_.Messages.clear();
    access_->ClearSent();
    form_->BtnStartSENDClick();
    EXPECT_FALSE(form_->SenderRunning());
    EXPECT_EQ(form_->LastSenderError(), c.Error);
    ASSERT_EQ(dialogs_.Messages.size(), 1u);
    EXPECT_EQ(dialogs_.Messages[0].Icon, MsgIcon::Error);
    EXPECT_EQ(dialogs_.Messages[0].Text, c.Error);
    EXPECT_EQ(access_->SentCount(), 0u);
    if (c.Then) c.Then(*form_);
  }
}

TEST_F(SenderStartTest, DuringASequenceErrorsGoToTheResultsLogNotToABox) {
  // A shown sequence runner sends the error to the results log, and no dialog appears.
  runner_.Shown = true;
  UseMacDestination();
  form_->EditPacketFillByte.SetText("A");
  form_->BtnStartSENDClick();
  EXPECT_TRUE(dialogs_.Messages.empty());
  EXPECT_EQ(resultLog_, (std::vector<std::string>{"Invalid Packet Fill Byte: \"A\""}));
}

TEST_F(SenderStartTest, StartAndStopDriveTheReceiverTheJobsAndTheMainMenu) {
  UseMacDestination();
  conf_->CheckBoxAnimation.SetChecked(true);
  // The call order must match exactly. StartReceiving and StopReceiving appear only when the
  // receiver window is shown, but the receiver ends up stopped in both cases.
  for (const bool receiverShown : {false, true}) {
    SCOPED_TRACE(receiverShown ? "receiver shown" : "receiver hidden");
    receiver_.Shown = receiverShown;
    calls_.clear();
    form_->BtnStartSENDClick();
    ASSERT_TRUE(form_->SenderRunning());
    std::vector<std::string> start{"StartAnimation", "SetMainMenuLocked(1)", "SetEcho(0)"};
    if (receiverShown) start.push_back("StartReceiving");
    EXPECT_EQ(calls_, start);
    EXPECT_TRUE(form_->ActivityShown());

    calls_.clear();
    form_->BtnStopSENDClick();
    std::vector<std::string> stop{"SetMainMenuLocked(0)", "StopAnimationIfIdle", "ResetMainButtons",
                                  "UpdateReceiverLabels"};
    if (receiverShown) stop.push_back("StopReceiving");
    EXPECT_EQ(calls_, stop);
    EXPECT_FALSE(form_->ActivityShown());
    EXPECT_FALSE(receiver_.Running()) << "the receiver the sender started stops with it";
  }
}

TEST_F(SenderStartTest, IpUdpRaisesTheLengthAndCarriesTheTestDataInAUdpDatagram) {
  UseMacDestination(100);
  // Switching to IP/UDP raises the 100-byte length to 111, shows the UDP port instead of the type
  // field, and fixes the data mode at 0 with its control disabled.
  form_->RadioGroupTypeOfDestination.SetItemIndex(2);
  EXPECT_EQ(form_->SpinEditPacketLength.Value(), 111);
  EXPECT_EQ(form_->LblTypeField.Caption(), "UDP-Port:");
  EXPECT_TRUE(form_->EditUDPPort.Visible());
  EXPECT_FALSE(form_->EditTypeField.Visible());
  EXPECT_EQ(form_->RadioGroupPacketDataMode.ItemIndex(), 0);
  EXPECT_FALSE(form_->RadioGroupPacketDataMode.Enabled());

  // The own address as destination: no resolution, the frames come back through the
  // capture (the own frames are not ignored then).
  form_->ComboBoxDestIPAddr.SetText("127.0.0.1");
  form_->EditUDPPort.SetText("1720");
  form_->SpinEditSendDelay.SetValue(10);
  StartAndArm();
  EXPECT_FALSE(access_->Dispatch().IgnoreOwnFrames.load());
  // With a 10 ms send delay, advancing 10 ms after the start sends data frame 0, so the start
  // frame plus one data frame make two.
  time_.Advance(10);
  form_->BtnStopSENDClick();
  const auto sent = access_->Sent();
  ASSERT_EQ(sent.size(), 2u);
  for (const auto& f : sent) {
    const auto& b = f.Bytes;
    ASSERT_EQ(b.size(), 111u);
    EXPECT_EQ(MacFromBytes(b.data()), kSenderOwnMac);
    EXPECT_EQ(b[IpProtocolOffset], IpProtocolUdp);
    EXPECT_EQ(IpFromBytes(b.data() + IpSourceOffset), kSenderOwnIp);
    EXPECT_EQ(IpFromBytes(b.data() + IpDestinationOffset), kSenderOwnIp);
    // Bytes 34 to 37 follow the 14-byte Ethernet and 20-byte IP headers, so they hold the UDP
    // source and destination ports in network byte order.
    EXPECT_EQ((b[34] << 8) | b[35], 8738);
    EXPECT_EQ((b[36] << 8) | b[37], 1720);
    EXPECT_EQ(ClassifyTestFrame(b), TTestFrameForm::IpCarried);
    EXPECT_EQ(ReadFrameLength(b, IpDataShift), 111);
  }
  EXPECT_TRUE(IsStartFrame(sent[0].Bytes, IpDataShift));
  EXPECT_EQ(ReadFrameNumber(sent[1].Bytes, IpDataShift), 0u);
  EXPECT_EQ(ReadOriginatorMac(sent[1].Bytes, IpDataShift), kSenderOwnMac);
}

TEST_F(SenderStartTest, DuringASequenceTheFieldsTheRunnerSetsStayLockedBetweenTests) {
  UseMacDestination(100);
  form_->LockForSequence(true);
  // These are the fields the sequence runner sets. They must stay disabled after the test stops,
  // while the start button comes back.
  const std::vector<Control*> locked = {&form_->ComboBoxDestMACAddr, &form_->SpinEditPacketLength,
                                        &form_->SpinEditSendDelay, &form_->SpinEditBurstCount, &form_->SpinEditGap};
  for (Control* c : locked) EXPECT_FALSE(c->Enabled()) << c->Name();
  StartAndArm();
  form_->BtnStopSENDClick();
  for (Control* c : locked) EXPECT_FALSE(c->Enabled()) << c->Name() << " after a test";
  EXPECT_TRUE(form_->BtnStartSEND.Enabled());
  form_->LockForSequence(false);
  for (Control* c : locked) EXPECT_TRUE(c->Enabled()) << c->Name();
}

TEST_F(SenderStartTest, ATestSetUpByTheSequenceRunnerReachesTheFrames) {
  UseMacDestination(100);
  TSenderTestSetup setup;
  setup.DestinationType = 2;
  setup.Destination = "127.0.0.1";
  setup.UdpPort = 1720;
  setup.PacketLength = 207;
  setup.IntervalMs = 20;
  setup.BurstMode = 0;
  setup.BurstCount = 3;
  setup.BurstGapUs = 3500;
  // DSCP 46 shifted two bits left gives a TOS byte of 184.
  setup.TosByte = 46 * 4;
  setup.PatternData = true;
  // A sequence sets the sender up without ever showing its window: the source is the
  // station's own address all the same.
  form_->EditMACSourceAddr.SetText("");
  // SetUpTest fills an empty source field with the station's own MAC address.
  form_->SetUpTest(setup);
  EXPECT_EQ(form_->EditMACSourceAddr.Text(), MacToText(kSenderOwnMac));
  EXPECT_EQ(form_->SpinEditGap.Value(), 3500);
  const TSenderTestSetup back = form_->TestSetup();
  EXPECT_EQ(back.BurstGapUs, 3500);
  EXPECT_EQ(back.TosByte, 184);
  EXPECT_EQ(back.BurstCount, 3);

  StartAndArm();
  time_.Advance(20);
  form_->BtnStopSENDClick();
  // Puts the TOS byte back to 0 once sending is over.
  SetTosByte(0);
  const auto sent = access_->Sent();
  ASSERT_FALSE(sent.empty());
  for (const auto& f : sent) {
    ASSERT_EQ(f.Bytes.size(), 207u);
    // Byte 15 is the TOS byte, one byte into the IP header that starts after the 14-byte Ethernet
    // header.
    EXPECT_EQ(f.Bytes[15], 184) << "the DSCP of the test in the IP header's TOS byte";
    EXPECT_TRUE(std::equal(kSenderOwnMac.b.begin(), kSenderOwnMac.b.end(), f.Bytes.begin() + 6)) << "the source MAC";
  }
}

TEST_F(SenderStartTest, HostNamesResolveOrFallBackToTheAddressInParentheses) {
  form_->RadioGroupTypeOfDestination.SetItemIndex(1);
  local_->GatewayMac = kSenderGatewayMac;
  hosts_["echo-host"] = {{10, 9, 8, 7}};
  const struct {
    const char* Text;
    TIpAddress Expected;
  } cases[] = {{"echo-host", {{10, 9, 8, 7}}},
               {"station-x(10.1.2.3)", {{10, 1, 2, 3}}},
               {"station-x (10.1.2.3)", {{10, 1, 2, 3}}},
               {"station-x( 10.1.2.3 )", {{10, 1, 2, 3}}},
               {"echo-host(10.1.2.3)", {{10, 9, 8, 7}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    form_->ComboBoxDestIPAddr.SetText(c.Text);
    form_->BtnStartSENDClick();
    ASSERT_TRUE(form_->SenderRunning()) << form_->LastSenderError();
    EXPECT_EQ(form_->DestIp(), c.Expected);
    EXPECT_EQ(form_->DestMac(), kSenderGatewayMac);  // another subnet: through the gateway
    EXPECT_EQ(form_->LblIPAddr.Caption(), IpToText(c.Expected));
    EXPECT_GE(form_->ComboBoxDestIPAddr.IndexOf(c.Text), 0);
    EXPECT_EQ(form_->DestinationText(), c.Text);
    form_->BtnStopSENDClick();
  }
  // Each destination text is kept once in the list file as it was typed, one line each with CRLF
  // endings, in the order entered.
  EXPECT_EQ(ReadFile(TempPath("DEST-IP.TXT")),
            "echo-host\r\nstation-x(10.1.2.3)\r\nstation-x (10.1.2.3)\r\nstation-x( 10.1.2.3 )\r\n"
            "echo-host(10.1.2.3)\r\n");
}

TEST_F(SenderStartTest, UnresolvableHostNameAndEmptyDestinationRefuseTheStart) {
  form_->RadioGroupTypeOfDestination.SetItemIndex(1);
  form_->ComboBoxDestIPAddr.SetText("no-such-host");
  const uint32_t before = time_.Milliseconds();
  form_->BtnStartSENDClick();
  EXPECT_FALSE(form_->SenderRunning());
  EXPECT_EQ(form_->LastSenderError(), "Couldn´t resolve Hostname \"no-such-host\"");
  // Before giving up on an unknown name, the start waits at least 1000 ms of virtual time.
  EXPECT_GE(time_.Milliseconds() - before, 1000u);

  dialogs_.Messages.clear();
  form_->ComboBoxDestIPAddr.SetText("");
  form_->BtnStartSENDClick();
  EXPECT_FALSE(form_->SenderRunning());
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Icon, MsgIcon::Information);
  EXPECT_EQ(dialogs_.Messages[0].Text,
            "Please enter a valid destination IP-address or hostname in the \"address\" field.");
  // After an empty destination, the field is left holding the first three parts of the station's
  // own address.
  EXPECT_EQ(form_->ComboBoxDestIPAddr.Text(), "192.168.7.");

  dialogs_.Messages.clear();
  form_->RadioGroupTypeOfDestination.SetItemIndex(2);
  form_->ComboBoxDestIPAddr.SetText("127.0.0.1");
  // A UDP port that is not a number refuses the start. None of the three refusals sends a frame.
  form_->EditUDPPort.SetText("echo");
  form_->BtnStartSENDClick();
  EXPECT_FALSE(form_->SenderRunning());
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Text, "Please enter a valid UDP port.");
  EXPECT_EQ(access_->SentCount(), 0u);
}

TEST_F(SenderStartTest, AnAdapterThatCannotOpenEndsTheStartWithAProgramLogError) {
  // An adapter that cannot be opened is reported as a program log error and as the last sender
  // error.
  access_->CanOpen = false;
  UseMacDestination();
  form_->BtnStartSENDClick();
  EXPECT_FALSE(form_->SenderRunning());
  EXPECT_TRUE(Logged("Prg_Error", "Sender could not open NDIS interface"));
  EXPECT_EQ(form_->LastSenderError(), "Sender could not open NDIS interface");
  EXPECT_EQ(access_->SentCount(), 0u);
}

// An ARP reply from peerIp, handed to the dispatch as the capture thread would.
std::vector<uint8_t> ArpReply(const TMacAddress& peerMac, const TIpAddress& peerIp) {
  TProbeFrame reply;
  BuildArpFrame(reply, peerMac, peerMac, peerIp, ArpOperationReply, kSenderOwnIp, kSenderOwnMac);
  // Only the first Length bytes of the frame buffer make up the reply.
  return {reply.Bytes.begin(), reply.Bytes.begin() + reply.Length};
}

TEST_F(SenderStartTest, SameSubnetDestinationIsResolvedByArp) {
  form_->RadioGroupTypeOfDestination.SetItemIndex(1);
  form_->ComboBoxDestIPAddr.SetText(IpToText(kSenderPeerIp));
  // A reply from another station first, then the peer's, while the resolver waits.
  auto other = time_.CreateTimer(120, [this] {
    Deliver(access_->Dispatch(), ArpReply(kSenderGatewayMac, {{192, 168, 7, 99}}));
  });
  auto peer = time_.CreateTimer(260, [this] { Deliver(access_->Dispatch(), ArpReply(kSenderPeerMac, kSenderPeerIp)); });
  other->SetSingleShot(true);
  peer->SetSingleShot(true);
  other->Start();
  peer->Start();
  form_->BtnStartSENDClick();
  ASSERT_TRUE(form_->SenderRunning()) << form_->LastSenderError();
  EXPECT_EQ(form_->DestMac(), kSenderPeerMac);
  EXPECT_FALSE(access_->Dispatch().WaitingForArp.load());
  EXPECT_EQ(mainStatus_.back(), "192.168.7.20 -> " + MacToText(kSenderPeerMac));
  const auto sent = access_->Sent();
  ASSERT_GE(sent.size(), 2u);
  // The first frame sent is the broadcast ARP request, and the last is the ICMP start frame to the
  // peer's MAC.
  EXPECT_EQ(EtherTypeValue({sent[0].Bytes[12], sent[0].Bytes[13]}), EtherTypeArpValue);  // the request
  EXPECT_EQ(MacFromBytes(sent[0].Bytes.data()), BroadcastMac);
  EXPECT_EQ(MacFromBytes(sent.back().Bytes.data()), kSenderPeerMac);  // the start frame
  EXPECT_EQ(sent.back().Bytes[IpProtocolOffset], IpProtocolIcmp);
  form_->BtnStopSENDClick();
}

TEST_F(SenderStartTest, UnansweredArpAsksTheScannerThenFails) {
  form_->RadioGroupTypeOfDestination.SetItemIndex(1);
  form_->ComboBoxDestIPAddr.SetText(IpToText(kSenderPeerIp));
  form_->BtnStartSENDClick();
  EXPECT_FALSE(form_->SenderRunning());
  EXPECT_EQ(form_->LastSenderError(), "Couldn´t resolve IP-Address \"192.168.7.20\"");
  // Five unanswered ARP requests are sent, and the start then fails with the wait flag cleared.
  EXPECT_EQ(access_->SentCount(), 5u);  // five requests
  EXPECT_FALSE(access_->Dispatch().WaitingForArp.load());
  EXPECT_EQ(mainStatus_.back(), "Unable to resolve 192.168.7.20");

  // On the next start, a MAC address the scanner knows is used instead of ARP.
  host_.ScannedMac = kSenderPeerMac;
  form_->BtnStartSENDClick();
  ASSERT_TRUE(form_->SenderRunning());
  EXPECT_EQ(form_->DestMac(), kSenderPeerMac);
  form_->BtnStopSENDClick();
}

TEST_F(SenderStartTest, UnknownGatewayOpensTheNetworkConfigurationOrReportsDuringASequence) {
  form_->RadioGroupTypeOfDestination.SetItemIndex(1);
  form_->ComboBoxDestIPAddr.SetText("10.0.0.5");
  form_->BtnStartSENDClick();
  EXPECT_FALSE(form_->SenderRunning());
  EXPECT_EQ(calls_, (std::vector<std::string>{"ResolveGateway", "ShowNetworkConfigModal"}));

  calls_.clear();
  runner_.Running = runner_.Shown = true;
  form_->BtnStartSENDClick();
  // While a sequence runs, no window opens, and the error names the configured router address
  // instead.
  EXPECT_EQ(calls_, (std::vector<std::string>{"ResolveGateway"})) << "no window during a sequence";
  EXPECT_EQ(resultLog_, (std::vector<std::string>{"Couldn´t reach IP-Address \"10.0.0.5\". Please check router "
                                                  "address \"192.168.7.1\" in configuration."}));
}

TEST_F(SenderStartTest, ScannedStationsJoinTheDestinationListsOnceEach) {
  WriteFile(TempPath("DEST-MAC.TXT"), "020000000014\r\n");
  WriteFile(TempPath("DEST-IP.TXT"), "PC3(192.168.7.3)\r\n");
  // Entries already in a file are kept and not repeated, and new ones are appended after them.
  form_->AddScannedDestinations({"PC3(192.168.7.3)", "printer(192.168.7.6)"}, {"020000000014", "020000000003"});
  EXPECT_EQ(ReadFile(TempPath("DEST-IP.TXT")), "PC3(192.168.7.3)\r\nprinter(192.168.7.6)\r\n");
  EXPECT_EQ(ReadFile(TempPath("DEST-MAC.TXT")), "020000000014\r\n020000000003\r\n");
}

TEST_F(SenderStartTest, ListsAndLimitsAreLoadedWhenShownAndTheLimitButtonUsesThem) {
  WriteFile(TempPath("DEST-MAC.TXT"), "0000FB585858\r\n020000000014\r\n");
  WriteFile(TempPath("DEST-IP.TXT"), "192.168.7.20\r\n");
  WriteFile(TempPath("ADDR-LIM.TXT"), "020000000014 MinDelay: 20MaxPacketLength: 1514\r\n");
  form_->RadioGroupTypeOfDestination.SetItemIndex(0);
  form_->ComboBoxDestMACAddr.SetText("02:00:00:00:00:14");
  // Before the window was shown: the files are read first, so nothing of them is lost.
  form_->ComboBoxDestAddrExit();
  EXPECT_EQ(ReadFile(TempPath("DEST-MAC.TXT")), "0000FB585858\r\n020000000014\r\n");
  form_->ComboBoxDestMACAddr.SetText("02:00:00:00:00:16");
  form_->ComboBoxDestAddrExit();
  // 020000000016 has no line in the limits file, so the button offers the default limit.
  EXPECT_EQ(form_->BtnSetModeForPktReceiver.Caption(), "Set Default Limit");
  form_->ComboBoxDestMACAddr.SetText("020000000014");
  form_->Show();
  EXPECT_EQ(form_->ComboBoxDestMACAddr.Items(),
            (std::vector<std::string>{"0000FB585858", "020000000014", "020000000016"}));
  // The IP list gets a *Loopback* entry after the entries read from the file.
  EXPECT_EQ(form_->ComboBoxDestIPAddr.Items(), (std::vector<std::string>{"192.168.7.20", "*Loopback*"}));
  EXPECT_EQ(form_->EditMACSourceAddr.Text(), MacToText(kSenderOwnMac));
  EXPECT_TRUE(Logged(
      "Prg_Status", "System Performance: " + std::to_string(form_->LoopsPerMicrosecond()) + " loops in 1 microsecond"));
  form_->ComboBoxDestAddrExit();
  EXPECT_EQ(form_->BtnSetModeForPktReceiver.Caption(), "Set Limit: 20 ms.");
  EXPECT_EQ(form_->BtnSetModeForPktReceiver.Hint(),
            "Set Limit for address 020000000014 : Delay: 20 msec  ; Packetlength: 1514");
  form_->RadioGroupBurst.SetItemIndex(1);
  form_->SpinEditBurstCount.SetValue(9);
  // Applying a limit sets the delay and packet length from it and switches to single frames with a
  // burst count of 1.
  form_->BtnSetModeForPktReceiverClick();
  EXPECT_EQ(form_->SpinEditSendDelay.Value(), 20);
  EXPECT_EQ(form_->SpinEditPacketLength.Value(), 1514);
  EXPECT_EQ(form_->RadioGroupBurst.ItemIndex(), 0);
  EXPECT_EQ(form_->SpinEditBurstCount.Value(), 1);

  // A new MAC entry is normalised, added and saved; the limits file is not written.
  form_->ComboBoxDestMACAddr.SetText("02:00:00:00:00:15 ");
  form_->ComboBoxDestAddrExit();
  EXPECT_EQ(form_->ComboBoxDestMACAddr.Text(), "020000000015");
  EXPECT_EQ(form_->LblMACAddr.Caption(), "020000000015");
  EXPECT_EQ(ReadFile(TempPath("DEST-MAC.TXT")), "0000FB585858\r\n020000000014\r\n020000000016\r\n020000000015\r\n");
  EXPECT_EQ(form_->Limits().Lines().back(), "020000000015 0");
  EXPECT_EQ(ReadFile(TempPath("ADDR-LIM.TXT")), "020000000014 MinDelay: 20MaxPacketLength: 1514\r\n");

  // The queued Yes answers the confirmation, so both the list and its file are emptied.
  dialogs_.Answers.push_back(MsgResult::Yes);
  form_->BtnClearDestListClick();
  EXPECT_TRUE(form_->ComboBoxDestMACAddr.Items().empty());
  EXPECT_EQ(ReadFile(TempPath("DEST-MAC.TXT")), "");
}

TEST_F(SenderStartTest, SettingsAreKeptUnderTheirSectionsAndKeys) {
  form_->RadioGroupTypeOfDestination.SetItemIndex(2);
  form_->ComboBoxDestMACAddr.SetText("020000000014");
  form_->ComboBoxDestIPAddr.SetText("10.1.2.3");
  form_->EditTypeField.SetText("88B6");
  form_->EditUDPPort.SetText("1720");
  form_->EditPacketFillByte.SetText("55");
  form_->SpinEditPacketLength.SetValue(300);
  form_->SpinEditDeltaLenght.SetValue(10);
  form_->SpinEditSendDelay.SetValue(20);
  form_->RadioGroupBurst.SetItemIndex(1);
  form_->SpinEditBurstCount.SetValue(4);
  form_->SpinEditBurstCountMin.SetValue(2);
  form_->SpinEditBurstCountMax.SetValue(6);
  form_->SpinEditGap.SetValue(7);
  form_->CheckBoxStopAfterxPackets.SetChecked(true);
  form_->EditStopPacketsCount.SetText("500");
  form_->SetTransferFile("/data/voice.wav");
  // SendFile is saved as 0 even though a transfer file name is set.
  ASSERT_TRUE(settings_.SaveSettings().Ok);

  IniFile ini(TempPath("CORV.INI"));
  ASSERT_TRUE(ini.Load());
  const struct {
    const char* Section;
    const char* Key;
    const char* Value;
  } expected[] = {{"PacketData", "MACDestAddr", "020000000014"},
                  {"PacketData", "IPDestAddr", "10.1.2.3"},
                  {"PacketData", "TypeField", "88B6"},
                  {"PacketData", "UDPPort", "1720"},
                  {"PacketData", "DataByte", "55"},
                  {"PacketData", "PacketLength", "300"},
                  {"PacketData", "DeltaPacketLength", "10"},
                  {"Send", "TypeOfDestination", "2"},
                  {"Send", "Delay", "20"},
                  {"Send", "SendFile", "0"},
                  {"Send", "Filename", "/data/voice.wav"},
                  {"Send", "SendMode", "1"},
                  {"Send", "BurstCount", "4"},
                  {"Send", "BurstCountMin", "2"},
                  {"Send", "BurstCountMax", "6"},
                  {"Send", "GapBetweenBurstPackets", "7"},
                  {"StopSend", "Flag", "1"},
                  {"StopSend", "SentPacketCount", "500"}};
  for (const auto& e : expected) EXPECT_EQ(ini.ReadString(e.Section, e.Key, "?"), e.Value) << e.Section << "/" << e.Key;

  // Read back into a fresh window.
  form_.reset();
  TSettings other;
  other.SetSettingsFile(TempPath("CORV.INI"));
  other.Distribution = &classes_;
  // The window is built before LoadSettings runs, and the loaded values still reach its controls.
  TFormSENDPkts again(services_, *access_, *conf_, other, *local_, runner_, determine_, TempPath(""));
  ASSERT_TRUE(other.LoadSettings().Ok);
  EXPECT_EQ(again.RadioGroupTypeOfDestination.ItemIndex(), 2);
  EXPECT_EQ(again.SpinEditPacketLength.Value(), 300);
  EXPECT_EQ(again.SpinEditBurstCountMax.Value(), 6);
  EXPECT_EQ(again.EditStopPacketsCount.Text(), "500");
  EXPECT_EQ(again.TransferFile(), "/data/voice.wav");
  EXPECT_EQ(again.ComboBoxDestMACAddr.Text(), "020000000014");
  EXPECT_EQ(again.ComboBoxDestIPAddr.Text(), "10.1.2.3");
  EXPECT_EQ(again.Name(), "FormSendPkts");
  EXPECT_EQ(again.HelpAnchor(), "#Sender");
}

TEST_F(SenderStartTest, AListThatCannotBeReadIsNeverOverwritten) {
  // A directory in place of the IP list makes the read fail. That list is then never written, so
  // the directory stays as it was.
  std::filesystem::create_directory(TempPath("DEST-IP.TXT"));
  form_->Show();
  EXPECT_TRUE(Logged("Prg_Error", "Cannot read \"" + TempPath("DEST-IP.TXT") + "\": it is not a file"));
  form_->ComboBoxDestIPAddr.SetText("10.1.2.3");
  form_->ComboBoxDestAddrExit();
  EXPECT_EQ(form_->LastSenderError(),
            "The list \"" + TempPath("DEST-IP.TXT") + "\" could not be read and is kept as it is.");
  EXPECT_TRUE(std::filesystem::is_directory(TempPath("DEST-IP.TXT")));
}

TEST_F(SenderStartTest, DetermineMinDelayStoresTheFoundLimit) {
  // Without a min-delay test port, the button is disabled, and connecting one enables it.
  EXPECT_FALSE(form_->BtnDetermineMinDelay.Enabled());
  EXPECT_EQ(form_->BtnDetermineMinDelay.Hint(), "Not available in this version: Determine Min. Delay");
  // The test window as the sender sees it: it leaves its results and is closed.
  struct MinDelayTest final : TMinDelayTestPort {
    explicit MinDelayTest(TFormSENDPkts& sender) : Sender(sender) {}
    void ShowMinDelayTest() override {
      Sender.DeterminedMinDelay = 15;
      Sender.DeterminedMaxPacketLength = 1200;
    }
    // Reporting the test window as not shown lets the sender take the results left by
    // ShowMinDelayTest.
    bool MinDelayTestShown() const override { return false; }
    TFormSENDPkts& Sender;
  } minDelay(*form_);
  form_->Connect(&receiver_, &jobs_, &minDelay);
  ASSERT_TRUE(form_->BtnDetermineMinDelay.Enabled());
  UseMacDestination();
  form_->BtnDetermineMinDelay.Click();
  // The results are stored under the current destination, the peer's MAC, and the limit button
  // shows the new delay.
  EXPECT_EQ(ReadFile(TempPath("ADDR-LIM.TXT")), MacToText(kSenderPeerMac) + " MinDelay: 15MaxPacketLength: 1200\r\n");
  EXPECT_EQ(form_->BtnSetModeForPktReceiver.Caption(), "Set Limit: 15 ms.");
}

TEST(SenderListsTest, LimitLinesAndEntries) {
  EXPECT_EQ(ParseLimitLine("020000000014 MinDelay: 20MaxPacketLength: 1514").MinDelay, 20u);
  EXPECT_EQ(ParseLimitLine("020000000014 MinDelay: 20MaxPacketLength: 1514").MaxPacketLength, 1514u);
  EXPECT_EQ(ParseLimitLine("020000000014 0").MinDelay, 0u);
  // A delay too big for 32 bits is clamped to UINT32_MAX.
  EXPECT_EQ(ParseLimitLine("x MinDelay: 99999999999").MinDelay, UINT32_MAX);

  TAddrLimits limits;
  // Storing limits for an address already in the list replaces its line rather than adding a
  // second one.
  limits.AddDestination("020000000014");
  limits.Store("020000000014", 30, 800);
  limits.Store("020000000015", 40, 900);
  EXPECT_EQ(limits.Lines(), (std::vector<std::string>{"020000000014 MinDelay: 30MaxPacketLength: 800",
                                                      "020000000015 MinDelay: 40MaxPacketLength: 900"}));

  // Groups beyond the sixth are dropped, and the hex digits are uppercased.
  EXPECT_EQ(NormalizeMacEntry("02:00:00:aa:bb:cc:dd"), "020000AABBCC");
  EXPECT_TRUE(IsDottedIpv4("10.1.2.3"));
  // The refused forms are: too few or too many parts, a part above 255, an empty part, a trailing
  // space, letters, and a part of four digits.
  for (const char* bad : {"10.1.2", "10.1.2.3.4", "10.1.2.256", "10..2.3", "10.1.2.3 ", "a.b.c.d", "1234.1.1.1"}) {
    EXPECT_FALSE(IsDottedIpv4(bad)) << bad;
  }
}

}  // namespace
}  // namespace corv::testing
