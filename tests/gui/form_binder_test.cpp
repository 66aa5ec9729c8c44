/*
 * Checks FormBinder, which links a Form's named controls to Qt widgets found by object name.
 * Values flow from the model into the widgets when the binder is built and on later model changes,
 * and user actions on the widgets flow back into the model. A sample form with one control of each
 * kind is bound to a hand-built window. A second test does the same for the program log's window,
 * whose table, filter and clear button follow the log. The widgets are created before the binder,
 * and controls without a widget are reported by Unbound.
 */
#include "common/ui/form_binder.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include "results/program_log.h"
#include "results/ui/form_log_view.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

// A window model with one control of every kind.
class SampleForm final : public Form {
 public:
  SampleForm() : Form("FormSample", "Sample:") {
    // The handler only counts clicks, so the test can tell whether a widget click reached the
    // model.
    BtnGo.OnClick = [this] { ++clicks; };
  }
  Button BtnGo{*this, "BtnGo", "&Go"};
  Edit EditName{*this, "EditName", "first"};
  // The arguments are value 20, minimum 10, maximum 150 and step 10, as the widget checks below
  // confirm.
  SpinEdit SpinEditDelay{*this, "SpinEditDelay", 20, 10, 150, 10};
  CheckBox CheckBoxEcho{*this, "CheckBoxEcho", "Echo", true};
  RadioGroup RadioGroupMode{*this, "RadioGroupMode", "Mode", {"MAC", "ICMP", "UDP"}};
  ComboBox ComboBoxDest{*this, "ComboBoxDest", {"10.0.0.1", "10.0.0.2"}, true};
  Label LblState{*this, "LblState", "idle"};
  // A Label bound to a QGroupBox, so its caption is shown as the box's title.
  Label GroupBoxFigures{*this, "GroupBoxFigures", "Figures"};
  Gauge GaugeLoad{*this, "GaugeLoad", 30, 0, 200};
  Memo MemoInfo{*this, "MemoInfo"};
  // No widget of this name is added to the window, so it is the one name Unbound reports.
  Edit EditMissing{*this, "EditMissing"};
  int clicks = 0;
};

template <typename W>
W* Add(QWidget* parent, const char* name) {
  // The widget is parented to the window and placed in its layout, so the window owns and deletes
  // it. The object name is what the binder matches.
  auto* w = new W(parent);
  w->setObjectName(name);
  parent->layout()->addWidget(w);
  return w;
}

TEST(FormBinder, WidgetsShowTheModelAndUserActionsReachIt) {
  SampleForm form;
  QWidget window;
  window.setObjectName("FormSample");
  new QVBoxLayout(&window);
  auto* go = Add<QPushButton>(&window, "BtnGo");
  auto* name = Add<QLineEdit>(&window, "EditName");
  auto* delay = Add<QSpinBox>(&window, "SpinEditDelay");
  auto* echo = Add<QCheckBox>(&window, "CheckBoxEcho");
  auto* mode = Add<QGroupBox>(&window, "RadioGroupMode");
  auto* dest = Add<QComboBox>(&window, "ComboBoxDest");
  auto* state = Add<QLabel>(&window, "LblState");
  auto* figures = Add<QGroupBox>(&window, "GroupBoxFigures");
  auto* load = Add<QProgressBar>(&window, "GaugeLoad");
  auto* info = Add<QPlainTextEdit>(&window, "MemoInfo");
  // Set before binding, so the binder's first push must show these values rather than the
  // defaults.
  form.RadioGroupMode.SetItemIndex(1);
  form.ComboBoxDest.SetText("10.0.0.2");

  FormBinder binder(form, &window);
  EXPECT_EQ(binder.Unbound(), QStringList{"EditMissing"});

  // Model to widgets.
  EXPECT_EQ(window.windowTitle(), "Sample:");
  EXPECT_EQ(go->text(), "&Go");
  EXPECT_EQ(name->text(), "first");
  EXPECT_EQ(delay->value(), 20);
  EXPECT_EQ(delay->minimum(), 10);
  EXPECT_EQ(delay->maximum(), 150);
  EXPECT_EQ(delay->singleStep(), 10);
  EXPECT_TRUE(echo->isChecked());
  const auto radios = mode->findChildren<QRadioButton*>();
  ASSERT_EQ(radios.size(), 3);
  EXPECT_TRUE(radios[1]->isChecked());
  EXPECT_EQ(dest->count(), 2);
  EXPECT_EQ(dest->currentText(), "10.0.0.2");
  EXPECT_EQ(state->text(), "idle");
  EXPECT_EQ(figures->title(), "Figures");
  EXPECT_EQ(load->minimum(), 0);
  EXPECT_EQ(load->maximum(), 200);
  EXPECT_EQ(load->value(), 30);
  // The style sheet stays empty until the model sets a colour.
  EXPECT_TRUE(load->styleSheet().isEmpty());

  form.LblState.SetCaption("running");
  form.LblState.SetColor(0xFF0000);
  // 500 is above the maximum of 150, so both the model and the widget hold 150.
  form.SpinEditDelay.SetValue(500);  // clamped by the model
  form.BtnGo.SetEnabled(false);
  form.BtnGo.SetHint("Start sending");
  form.MemoInfo.Add("line 1");
  form.MemoInfo.Add("line 2");
  EXPECT_EQ(state->text(), "running");
  EXPECT_TRUE(state->styleSheet().contains("#ff0000"));
  EXPECT_EQ(delay->value(), 150);
  EXPECT_FALSE(go->isEnabled());
  EXPECT_EQ(go->toolTip(), "Start sending");
  EXPECT_EQ(info->toPlainText(), "line 1\nline 2");

  // A group box's title, a gauge's range, value and colour, and a spin edit's step
  // follow the model.
  form.GroupBoxFigures.SetCaption("Figures (10 MBit/s)");
  EXPECT_EQ(figures->title(), "Figures (10 MBit/s)");
  form.GaugeLoad.SetValue(250);  // clamped by the model
  EXPECT_EQ(load->value(), 200);
  // Shrinking the range to 0..100 pulls the earlier value of 200 down to 100.
  form.GaugeLoad.SetRange(0, 100);
  EXPECT_EQ(load->maximum(), 100);
  EXPECT_EQ(load->value(), 100);
  form.GaugeLoad.SetValue(42);
  EXPECT_EQ(load->value(), 42);
  form.GaugeLoad.SetColor(0x00FF00);
  EXPECT_TRUE(load->styleSheet().contains("#00ff00")) << load->styleSheet().toStdString();
  form.SpinEditDelay.SetIncrement(5);
  EXPECT_EQ(delay->singleStep(), 5);
  // From 150 with the new step of 5, one step down gives 145, which reaches the model.
  delay->stepDown();
  EXPECT_EQ(form.SpinEditDelay.Value(), 145);

  // Widgets to model: a disabled button does not reach the handler, an enabled one does.
  window.show();
  QTest::mouseClick(go, Qt::LeftButton);
  EXPECT_EQ(form.clicks, 0);
  form.BtnGo.SetEnabled(true);
  QTest::mouseClick(go, Qt::LeftButton);
  EXPECT_EQ(form.clicks, 1);

  // Selecting "first" makes the typed text replace it.
  name->selectAll();
  QTest::keyClicks(name, "second");
  EXPECT_EQ(form.EditName.Text(), "second");
  delay->setValue(60);
  EXPECT_EQ(form.SpinEditDelay.Value(), 60);
  echo->click();
  EXPECT_FALSE(form.CheckBoxEcho.Checked());
  radios[2]->click();
  EXPECT_EQ(form.RadioGroupMode.ItemIndex(), 2);

  // Closing the window hides the model.
  EXPECT_TRUE(form.Visible());
  window.close();
  EXPECT_FALSE(form.Visible());
}

// ServicesTest supplies the dialogs_ double and the dir_ folder used below.
class LogWindowTest : public ServicesTest {};

TEST_F(LogWindowTest, LogViewFollowsTheLogAndForwardsCommands) {
  ProgramLog log(services_, dir_.string() + "/");
  FormLogView view(log.Window());
  auto* table = view.findChild<QTableView*>("StringGridLog");
  auto* count = view.findChild<QLabel*>("LblLogEntryCount");
  auto* filter = view.findChild<QComboBox*>("ComboBoxFilter");
  auto* clear = view.findChild<QPushButton*>("BtnClearErrorLog");
  ASSERT_TRUE(table && count && filter && clear);
  EXPECT_TRUE(view.Binder().Unbound().isEmpty());

  log.LogMessage(TLogEntryType::Prg_Status, "10.0.0.9", "Sender started.");
  // Only this error entry is expected to show the window, through the model.
  log.LogMessage(TLogEntryType::Prg_Error, "", "Couldn´t send Packet");
  // The error showed the window through the model.
  EXPECT_TRUE(view.isVisible());
  EXPECT_EQ(view.windowTitle(), "Log:");
  ASSERT_EQ(table->model()->rowCount(), 2);
  EXPECT_EQ(table->model()->headerData(0, Qt::Horizontal).toString(), "MsgType");
  EXPECT_EQ(table->model()->index(0, 2).data().toString(), "10.0.0.9");
  EXPECT_EQ(table->model()->index(1, 3).data().toString(), "Couldn´t send Packet");
  EXPECT_EQ(table->model()->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(0xFF, 0, 0));
  // The label reads shown rows over all rows.
  EXPECT_EQ(count->text(), "2/2 Einträge");
  ASSERT_EQ(filter->count(), 7);

  // Choosing a filter in the widget filters the model's rows, and the view hides them.
  filter->setCurrentIndex(filter->findText("Prg_Error"));
  // Qt emits activated only on user interaction, not on setCurrentIndex, so the signal is emitted
  // by hand to reach the filter handler.
  emit filter->activated(filter->currentIndex());
  EXPECT_TRUE(table->isRowHidden(0));
  EXPECT_FALSE(table->isRowHidden(1));
  EXPECT_EQ(count->text(), "1/2 Einträge");

  // Queues the Yes answer for the confirmation that the clear button asks for.
  dialogs_.Answers = {MsgResult::Yes};
  QTest::mouseClick(clear, Qt::LeftButton);
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Text, "Löschen: All events ?");
  EXPECT_EQ(table->model()->rowCount(), 1);
  // After clearing, the log holds one row whose first cell reads "-".
  EXPECT_EQ(table->model()->index(0, 0).data().toString(), "-");
  EXPECT_EQ(count->text(), "1/1 Einträge");
}

}  // namespace
}  // namespace corv::testing
