/*
 * Drives the UDP echo responder's window through its Qt view over loopback. Each test picks a free
 * port and writes it into an INI file that the form reads its port setting from, then sends
 * datagrams to that port and waits until the engine's counters catch up. It then advances the
 * fixture's hand-driven clock so that the display tick carries the counts into the labels and the
 * title. The tests cover the counters and the window picture after traffic, the "go" argument that
 * starts echoing minimized with the count in the title, the delay panel's width and bounds rule,
 * and the modal information window.
 */
#include "responder/ui/form_mirrix_main_view.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTest>
#include <chrono>
#include <cstring>
#include <thread>

#include "common/clock.h"
#include "common/ui/form_binder.h"
#include "responder/ui/form_info_view.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

// Binding to port 0 lets the kernel choose an unused port; getsockname reads that choice back, and
// the socket is closed again so the form can bind the port.
uint16_t FreePort() {
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
  socklen_t length = sizeof local;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
  ::close(fd);
  return ntohs(local.sin_port);
}

// Sends datagrams to 127.0.0.1:port and counts the echoes that come back (waiting for
// at most expected of them).
int Exchange(uint16_t port, const std::vector<std::vector<uint8_t>>& datagrams, int expected) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(port);
  for (const auto& d : datagrams) ::sendto(fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  int echoes = 0;
  pollfd p{fd, POLLIN, 0};
  uint8_t buffer[2000];
  while (echoes < expected && ::poll(&p, 1, 5000) == 1 && ::recv(fd, buffer, sizeof buffer, 0) >= 0) ++echoes;
  ::close(fd);
  return echoes;
}

// The receiving thread counts an echo just after sending it: wait until it has.
void WaitForCounts(TFormCorvameterMirrix_Main& form, uint32_t echoed, uint32_t ignored) {
  const EchoEngine& engine = form.Engine();
  // The wait is capped at 1000 × 5 ms = 5 s; on a timeout it returns quietly and the expectations
  // that follow fail instead.
  for (int i = 0; i < 1000 && (engine.EchoedCount() < echoed || engine.IgnoredCount() < ignored); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// The result has length bytes of 0x55 with the first six replaced by the "*Corv*" tag, so length
// must be at least 6.
std::vector<uint8_t> Tagged(std::size_t length) {
  std::vector<uint8_t> bytes(length, 0x55);
  std::memcpy(bytes.data(), "*Corv*", 6);
  return bytes;
}

// Colours in a picture: a label that shows text has more than its background.
int ColourCount(const QImage& image) {
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
  }
  return static_cast<int>(colours.size());
}

class MirrixViewTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    port_ = FreePort();
    WriteFile(TempPath("MIRRIX.INI"),
              "[FormCorvameterMirrix_Main]\r\nSpinEditUDPPort=" + std::to_string(port_) + "\r\n");
    setup_.ProgramDir = dir_.string() + "/";
    // The delay wait runs on the real clock, while the display tick runs on the fixture's time_,
    // which advances only by hand.
    setup_.Wait = &wait_;
    setup_.AutostartFolder = TempPath("autostart");
  }
  template <typename W>
  static W* Child(QWidget& view, const char* name) {
    W* w = view.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }

  uint16_t port_ = 0;
  SystemClock clock_;
  SleepingDelayWait wait_{clock_};
  MirrixSetup setup_;
};

TEST_F(MirrixViewTest, TheWindowShowsTheCountersAfterTraffic) {
  TFormCorvameterMirrix_Main form(services_, setup_);
  FormCorvameterMirrixMainView view(form);
  // join puts the unbound names in the failure message.
  EXPECT_TRUE(view.Binder().Unbound().isEmpty()) << view.Binder().Unbound().join(",").toStdString();
  EXPECT_TRUE(view.InfoView().Binder().Unbound().isEmpty());
  form.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  EXPECT_EQ(view.windowTitle(), "Corvameter UDP Echo");
  auto* processed = Child<QLabel>(view, "LblProcessedCounter");
  auto* ignored = Child<QLabel>(view, "LblIgnoredCounter");
  // The counter's picture at 0 is kept so it can be compared with its picture after traffic.
  const QImage before = processed->grab().toImage();

  QTest::mouseClick(Child<QPushButton>(view, "BtnStartStop"), Qt::LeftButton);
  ASSERT_TRUE(form.Active()) << form.OpenError();
  EXPECT_EQ(Child<QPushButton>(view, "BtnStartStop")->text(), "Stop");
  EXPECT_FALSE(Child<QSpinBox>(view, "SpinEditUDPPort")->isEnabled());
  // Three tagged datagrams and one two-byte datagram go out: only the tagged ones come back, and
  // the short one is counted as ignored.
  EXPECT_EQ(Exchange(port_, {Tagged(64), Tagged(64), {'n', 'o'}, Tagged(64)}, 3), 3);
  WaitForCounts(form, 3, 1);
  // The labels change only on the display tick; processEvents then lets the queued updates and
  // repaints run.
  time_.Advance(1000);  // the display tick
  QApplication::processEvents();

  EXPECT_EQ(processed->text(), "3");
  EXPECT_EQ(ignored->text(), "1");
  // Three 64-byte echoes within the one-second tick make 192 bytes, which shows as 0.2 KBytes/sec.
  EXPECT_EQ(Child<QLabel>(view, "LblValuesPerSecond")->text(), "Echoed: 3.0 Pkts 0.2 KBytes/sec");
  EXPECT_EQ(Child<QLabel>(view, "LblLastPacketInfo")->text(), "127.0.0.1   Size: 64");
  EXPECT_EQ(Child<QLabel>(view, "LblLastPacketInfo2")->text(), "Not a Corvameter packet.");

  // The picture of the window: the counter is drawn, and differs from the 0 before.
  const QPixmap shot = view.grab();
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(shot.size(), view.size());
  ASSERT_TRUE(shot.save(QString::fromStdString(TempPath("mirrix-window.png"))));
  // A PNG file starts with one byte followed by "PNG", so the check takes bytes 1 to 3.
  EXPECT_EQ(ReadFile(TempPath("mirrix-window.png")).substr(1, 3), "PNG");
  const QImage after = processed->grab().toImage();
  // More than one colour means digits are drawn on the background, and the comparison shows the
  // picture changed from the 0 shown before.
  EXPECT_GT(ColourCount(after), 1);
  EXPECT_NE(after, before);
  // Where the label lies in the window's picture, the window shows the label.
  const QRect where(processed->mapTo(&view, QPoint(0, 0)), processed->size());
  // Both pictures are converted to RGB32 first, so a mere difference in pixel format does not make
  // equal pixels compare unequal.
  EXPECT_EQ(shot.toImage().copy(where).convertToFormat(QImage::Format_RGB32),
            after.convertToFormat(QImage::Format_RGB32));

  view.close();
  EXPECT_TRUE(form.Closed());
  EXPECT_FALSE(form.Active());
}

TEST_F(MirrixViewTest, GoEchoesAtOnceAndTheMinimizedWindowCarriesTheCount) {
  // With "go" the form starts echoing when shown and opens minimized, and while minimized its
  // title carries the echo count.
  setup_.Args = {"go"};
  TFormCorvameterMirrix_Main form(services_, setup_);
  FormCorvameterMirrixMainView view(form);
  form.Show();
  EXPECT_TRUE(form.Active());
  EXPECT_TRUE(view.isMinimized());
  EXPECT_EQ(view.windowTitle(), "Echoed:0");
  EXPECT_EQ(Exchange(port_, {Tagged(20), Tagged(20)}, 2), 2);
  WaitForCounts(form, 2, 0);
  time_.Advance(1000);
  // The title follows the same display tick as the labels.
  EXPECT_EQ(view.windowTitle(), "Echoed:2");
  view.showNormal();
  EXPECT_FALSE(form.Minimized());
  EXPECT_EQ(view.windowTitle(), "Corvameter UDP Echo");
  EXPECT_EQ(form.ApplicationTitle(), "Corvameter UDP Echo Client");
  // The delay panel went while the window was minimized: restored, it has the width without it.
  EXPECT_EQ(view.width(), TFormCorvameterMirrix_Main::kPanelBottomWidth + 4);
  view.showMinimized();
  EXPECT_TRUE(form.Minimized());
  EXPECT_EQ(view.windowTitle(), "Echoed:2");
  view.close();
}

TEST_F(MirrixViewTest, DelayPanelAndInformationWindow) {
  TFormCorvameterMirrix_Main form(services_, setup_);
  FormCorvameterMirrixMainView view(form);
  form.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  auto* panel = Child<QWidget>(view, "PanelEchoDelay");
  EXPECT_FALSE(panel->isVisible());
  // With the delay panel hidden the window is the bottom panel plus 4 wide; showing the panel adds
  // its width plus 2 more.
  EXPECT_EQ(view.width(), TFormCorvameterMirrix_Main::kPanelBottomWidth + 4);
  QTest::mouseClick(Child<QPushButton>(view, "BtnShowDelayConfig"), Qt::LeftButton);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_TRUE(Child<QLabel>(view, "LblDelay")->isVisible());
  EXPECT_EQ(view.width(),
            TFormCorvameterMirrix_Main::kPanelBottomWidth + TFormCorvameterMirrix_Main::kPanelEchoDelayWidth + 6);

  // The delay-bounds rule through the widgets.
  auto* minDelay = Child<QSpinBox>(view, "SpinEditMinEchoDelay");
  auto* maxDelay = Child<QSpinBox>(view, "SpinEditMaxEchoDelay");
  // Raising the minimum above the maximum pulls the maximum up with it, and lowering the maximum
  // below the minimum pulls the minimum down; the engine's settings follow the widgets.
  minDelay->setValue(300);
  EXPECT_EQ(maxDelay->value(), 300);
  maxDelay->setValue(100);
  EXPECT_EQ(minDelay->value(), 100);
  EXPECT_EQ(form.Engine().Settings().MinEchoDelay, 100);

  QTest::mouseClick(Child<QPushButton>(view, "BtnInfo"), Qt::LeftButton);
  FormInfoView& info = view.InfoView();
  EXPECT_TRUE(info.isVisible());
  EXPECT_EQ(info.windowTitle(), "Corvameter UDP Echo Info");
  EXPECT_TRUE(info.isModal());
  const QString text = Child<QPlainTextEdit>(info, "ListBoxInfo")->toPlainText();
  EXPECT_TRUE(text.startsWith("Corvameter UDP Echo - Version 1.03 08.11.2004\n\nComputername: ")) << text.toStdString();
  EXPECT_EQ(Child<QPushButton>(info, "BtnAutoStart")->text(), "Put Mirrix in Autostart");
  // The button toggles the autostart entry, and its text flips to offer the opposite step; the
  // fixture pointed AutostartFolder at a temp path for this.
  QTest::mouseClick(Child<QPushButton>(info, "BtnAutoStart"), Qt::LeftButton);
  EXPECT_EQ(Child<QPushButton>(info, "BtnAutoStart")->text(), "Remove from Autostart");
  QTest::mouseClick(Child<QPushButton>(info, "BtnClose"), Qt::LeftButton);
  EXPECT_FALSE(info.isVisible());
  // Closing hides both the Qt window and the form's FormInfo model.
  EXPECT_FALSE(form.FormInfo.Visible());
  view.close();
}

}  // namespace
}  // namespace corv::testing
