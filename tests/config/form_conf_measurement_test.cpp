// The loopback delay measurement of the configuration window in virtual time: when its
// buttons may be pressed, the 10-second run with its status window, and what becomes
// of the receiver's maximum delay (at least 10 ms through the adapter; a text that is
// no number gives 10, or keeps the previous value without the adapter).
#include <gtest/gtest.h>

#include <memory>

#include "config/fake_conf_ports.h"
#include "config/form_conf.h"
#include "support/configured_window_fixture.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

class LoopbackMeasurementTest : public ConfiguredWindowTest {
 protected:
  void SetUp() override {
    ConfiguredWindowTest::SetUp();
    OpenConf();
    conf_->SetPorts({&ports_, nullptr, nullptr});
  }
  void TearDown() override {
    conf_.reset();
    ConfiguredWindowTest::TearDown();
  }

  RecordingConfPorts ports_;
};

TEST_F(LoopbackMeasurementTest, ButtonsOnlyWhileTheSingleTestWindowsAreClosed) {
  ports_.MeasurementPossible = false;
  conf_->Show();
  EXPECT_FALSE(conf_->BtnDetermineMaxDelayWithNetworkCard.Enabled());
  EXPECT_EQ(conf_->BtnDetermineMaxDelayWithNetworkCard.Hint(), TFormConf::kMeasurementHint);
  conf_->Hide();
  ports_.MeasurementPossible = true;
  conf_->Show();
  EXPECT_TRUE(conf_->BtnDetermineMaxDelayWithNetworkCard.Enabled());
  EXPECT_TRUE(conf_->BtnDetermineMaxDelayWithoutNetworkCard.Enabled());
}

TEST_F(LoopbackMeasurementTest, TenSecondsThenTheReceiversMaximumBecomesTheFigure) {
  struct Case {
    bool withCard;
    std::string text;
    uint16_t before;
    uint16_t after;
  };
  const Case cases[] = {
      {true, "23", 0, 23},   {true, "4", 0, 10},      // through the adapter: at least 10 ms
      {true, "---", 50, 10}, {false, "3", 7, 3},      // no echo came back: 10
      {false, "---", 7, 7},  {false, " 12 ", 7, 12},  // without the adapter: kept when no number
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ports_.Calls.clear();
    ports_.MaxDelayText = c.text;
    uint16_t& figure = c.withCard ? conf_->MaxDelayWithNetworkCard : conf_->MaxDelayWithoutNetworkCard;
    figure = c.before;
    Button& button =
        c.withCard ? conf_->BtnDetermineMaxDelayWithNetworkCard : conf_->BtnDetermineMaxDelayWithoutNetworkCard;
    conf_->Show();
    button.Click();
    EXPECT_TRUE(conf_->MeasuringDelay);
    ASSERT_FALSE(dialogs_.StatusTexts.empty());
    EXPECT_EQ(dialogs_.StatusTexts.back(), c.withCard ? "Corvameter: Checking system performance with network card"
                                                      : "Corvameter: Checking system performance without network card");
    time_.Advance(9999);
    EXPECT_TRUE(conf_->MeasuringDelay);
    EXPECT_EQ(ports_.Calls.size(), 1u);
    time_.Advance(1);
    EXPECT_FALSE(conf_->MeasuringDelay);
    EXPECT_EQ(ports_.Calls, (std::vector<std::string>{c.withCard ? "start with card" : "start without card", "stop"}));
    EXPECT_EQ(figure, c.after);
    const Label& value =
        c.withCard ? conf_->LblMaxDelayWithNetworkCardValue : conf_->LblMaxDelayWithoutNetworkCardValue;
    const Label& date = c.withCard ? conf_->LblMaxDelayWithNetworkCardDate : conf_->LblMaxDelayWithoutNetworkCardDate;
    EXPECT_EQ(value.Caption(), c.text);
    EXPECT_EQ(date.Caption(), "15.12.2026");
    conf_->Hide();
  }
}

TEST_F(LoopbackMeasurementTest, ASenderThatDoesNotStartMeasuresNothing) {
  ports_.MeasurementStarts = false;
  conf_->MaxDelayWithNetworkCard = 17;
  conf_->Show();
  conf_->BtnDetermineMaxDelayWithNetworkCard.Click();
  EXPECT_FALSE(conf_->MeasuringDelay);
  time_.Advance(20000);
  EXPECT_EQ(ports_.Calls, (std::vector<std::string>{"start with card", "stop"}));
  EXPECT_EQ(conf_->MaxDelayWithNetworkCard, 17);
  EXPECT_EQ(conf_->LblMaxDelayWithNetworkCardDate.Caption(), "(--..--..----)");
}

}  // namespace
}  // namespace corv::testing
