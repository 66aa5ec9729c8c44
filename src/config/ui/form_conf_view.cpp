/*
 * Builds the configuration window: tab pages of named widgets laid out row by row, with OK, Cancel
 * and Help below. Beyond layout, the view adds only painting, tooltips and a few signal hookups. A
 * FormBinder, created once every widget exists, ties the widgets to the TFormConf. The
 * distribution grid and the pie preview draw straight from the form's colours and slices. They are
 * repainted through the form's OnDistributionChanged callback. The form borrows the colour dialog
 * chooser and the callback for the view's lifetime, and the destructor takes them back.
 */
#include "config/ui/form_conf_view.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTextCursor>
#include <QVBoxLayout>

#include "common/ui/form_binder.h"
#include "common/ui/grid_table_model.h"
#include "common/ui/named_widget.h"

namespace corv {

namespace {

// Rgb packs red, green and blue into one number as 0xRRGGBB. For example, 0x123456 becomes red
// 0x12, green 0x34, blue 0x56.
QColor ToQColor(Rgb rgb) {
  return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Paints the colour columns of the distribution grid in the class colours.
class ClassColorDelegate final : public QStyledItemDelegate {
 public:
  ClassColorDelegate(const TFormConf& form, QObject* parent) : QStyledItemDelegate(parent), form_(form) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Table rows are the grid's rows below its header.
    const Rgb color = form_.StringGridConfigDistributionGraphicsGetCellColor(index.column(), index.row() + 1);
    // A cell without a class colour gets the normal painting with its text. A coloured cell is
    // only filled, so any text it holds is not drawn.
    if (color != DefaultColor) {
      // Shrinking the rectangle by one pixel on each side leaves the grid lines around the colour
      // visible.
      painter->fillRect(option.rect.adjusted(1, 1, -1, -1), ToQColor(color));
      return;
    }
    QStyledItemDelegate::paint(painter, option, index);
  }

 private:
  const TFormConf& form_;
};

}  // namespace

// The preview: one equal slice per odd class in its delay colour, with its label.
class DistributionPie final : public QWidget {
 public:
  DistributionPie(const TFormConf& form, QWidget* parent) : QWidget(parent), form_(form) {
    setObjectName(QStringLiteral("ChartDistributionPreview"));
    setMinimumSize(260, 220);
  }

 protected:
  // The form supplies the slices each time, so a repaint always shows the current classes. With no
  // slices, nothing is drawn.
  void paintEvent(QPaintEvent*) override {
    const auto slices = form_.PreviewSlices();
    if (slices.empty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The right 120 pixels are kept for the legend. For example, a 400 by 220 widget gives
    // min(280, 220) - 10 = 210 for the pie's side.
    const int side = qMin(width() - 120, height()) - 10;
    const QRect pie(5, (height() - side) / 2, side, side);
    // Qt measures angles in sixteenths of a degree. With four slices, each spans 5760 / 4 = 1440,
    // which is 90 degrees.
    const int span = 360 * 16 / static_cast<int>(slices.size());
    // The pie starts at twelve o'clock. Negative spans run clockwise, so the slices follow the
    // order of the list.
    int start = 90 * 16;
    for (const auto& s : slices) {
      p.setBrush(ToQColor(s.Color));
      p.drawPie(pie, start, -span);
      start -= span;
    }
    // The legend lists the slices in the same order, one 16-pixel row each, to the right of the
    // pie.
    int y = 10;
    for (const auto& s : slices) {
      p.setBrush(ToQColor(s.Color));
      p.drawRect(side + 15, y, 10, 10);
      p.drawText(side + 30, y + 10, QString::fromStdString(s.Label));
      y += 16;
    }
  }

 private:
  const TFormConf& form_;
};

// A cancelled dialog gives an invalid colour, and so no choice. A chosen colour is packed back
// into 0xRRGGBB, the reverse of ToQColor.
std::optional<Rgb> QtColorChooser::ChooseColor(Rgb current) {
  const QColor chosen = QColorDialog::getColor(ToQColor(current), parent_);
  if (!chosen.isValid()) return std::nullopt;
  return (static_cast<Rgb>(chosen.red()) << 16) | (static_cast<Rgb>(chosen.green()) << 8) |
         static_cast<Rgb>(chosen.blue());
}

WindowPlacement WidgetPlacement::Placement() const {
  return {widget_->x(), widget_->y(), widget_->width(), widget_->height()};
}

// The size is applied only when asked for and when both dimensions are positive. A placement
// without a size just moves the window.
void WidgetPlacement::ApplyPlacement(const WindowPlacement& p, bool withSize) {
  widget_->move(p.Left, p.Top);
  if (withSize && p.Width > 0 && p.Height > 0) widget_->resize(p.Width, p.Height);
}

namespace {

// Each page gets a vertical layout. Add, AddRow and the stretches below cast the page's layout to
// QVBoxLayout and rely on this.
QWidget* Page(QTabWidget* tabs, const QString& title) {
  auto* page = new QWidget(tabs);
  new QVBoxLayout(page);
  tabs->addTab(page, title);
  return page;
}

// Puts the widget that Named returns at the bottom of the page's layout. The widget is returned so
// the caller can set it up further.
template <typename W>
W* Add(const char* name, QWidget* page) {
  auto* w = Named<W>(name, page);
  page->layout()->addWidget(w);
  return w;
}

// A row holds an optional label, then the widgets, then a stretch that keeps them at the left. The
// page, or group box, must already have a QVBoxLayout.
void AddRow(QWidget* page, const QString& label, std::initializer_list<QWidget*> widgets) {
  auto* row = new QHBoxLayout;
  if (!label.isEmpty()) row->addWidget(new QLabel(label, page));
  for (QWidget* w : widgets) row->addWidget(w);
  row->addStretch();
  static_cast<QVBoxLayout*>(page->layout())->addLayout(row);
}

}  // namespace

// Qt::Window makes the view its own top-level window even though it has a parent. The object name
// is the form's name, which is also the key for the window placement.
FormConfView::FormConfView(TFormConf& form, WindowPlacements* placements, QWidget* parent)
    : QWidget(parent, Qt::Window), form_(form), placements_(placements), chooser_(this), place_(this) {
  setObjectName(QString::fromStdString(form.Name()));
  resize(720, 560);
  pages_ = new QTabWidget(this);

  QWidget* p = Page(pages_, QStringLiteral("Network Tests"));
  for (const char* n :
       {"CheckBoxAutoOpenMissingPacketGraphOnProfileStart", "CheckBoxAutoOpenPercentageGraphOnProfileStart",
        "CheckBoxAutoOpenDelayGraphOnProfileStart", "CheckBoxAutoOpenJitterGraphOnProfileStart"}) {
    Add<QCheckBox>(n, p);
  }
  AddRow(p, QStringLiteral("Directory for results:"), {Named<QLineEdit>("EditProfileResultsDirectory", p)});
  AddRow(p, QStringLiteral("Filename format:"), {Named<QLineEdit>("EditProfileResultsFilenameFormat", p)});
  p->layout()->addWidget(new QLabel(QStringLiteral("$Y-Year  $M-Month  $D-Day   $T-Time  $N-Profilename"), p));
  for (const char* n : {"CheckBoxSaveDetailsInHTMLResults", "CheckBoxSaveResultsAfterEachTestToHTML",
                        "CheckBoxSaveResultsAfterEachTestToText", "CheckBoxShowSenderAndReceiverInProfileMode",
                        "CheckBoxAutoOpenResults"}) {
    Add<QCheckBox>(n, p);
  }
  AddRow(p, QStringLiteral("Last results:"),
         {Named<QPushButton>("BtnViewLastResultsHTMLFile", p), Named<QPushButton>("BtnViewLastResultsTextFile", p)});
  // The stretch pushes the rows to the top of the page when the window is taller than they need.
  static_cast<QVBoxLayout*>(p->layout())->addStretch();

  p = Page(pages_, QStringLiteral("Receiver"));
  AddRow(p, QStringLiteral("Receive window size:"), {Named<QSpinBox>("SpinEditReceiveWindowSize", p)});
  for (const char* n : {"CheckBoxAutoOpenMissingPacketGraphOnReceiverStart",
                        "CheckBoxAutoOpenPercentageGraphOnReceiverStart", "CheckBoxAutoOpenDelayGraphOnReceiverStart",
                        "CheckBoxAutoOpenJitterGraphOnReceiverStart", "CheckBoxCancelDefectFileReceive"}) {
    Add<QCheckBox>(n, p);
  }
  static_cast<QVBoxLayout*>(p->layout())->addStretch();

  p = Page(pages_, QStringLiteral("Sender"));
  AddRow(p, QStringLiteral("Simulate missing packets (%):"),
         {Named<QSpinBox>("SpinEditSimulateMissingPacketsPercentage", p)});
  Add<QCheckBox>("CheckBoxAnimation", p);
  Add<QPushButton>("BtnDetermineMaxDelayWithNetworkCard", p);
  AddRow(p, QStringLiteral("Max. delay (ms):"),
         {Named<QLabel>("LblMaxDelayWithNetworkCardValue", p), Named<QLabel>("LblMaxDelayWithNetworkCardDate", p)});
  Add<QPushButton>("BtnDetermineMaxDelayWithoutNetworkCard", p);
  AddRow(
      p, QStringLiteral("Max. delay (ms):"),
      {Named<QLabel>("LblMaxDelayWithoutNetworkCardValue", p), Named<QLabel>("LblMaxDelayWithoutNetworkCardDate", p)});
  static_cast<QVBoxLayout*>(p->layout())->addStretch();

  p = Page(pages_, QStringLiteral("Graphics for time dependent course"));
  // Each graph has one row: its title, two spin boxes and its adjust button.
  const struct {
    const char* Title;
    const char* Max;
    const char* PerPage;
    const char* Adjust;
  } graphs[] = {{"Received sequence", "SpinEditMaxPointsGraphReceivedSequence",
                 "SpinEditMaxPointsPerPageGraphReceivedSequence", "BtnAdjustGraphReceivedSequence"},
                {"Packet delays", "SpinEditMaxPointsGraphPacketDelays", "SpinEditMaxPointsPerPageGraphPacketDelays",
                 "BtnAdjustGraphPacketDelays"},
                {"Received percentage", "SpinEditMaxPointsGraphReceivedPercentage",
                 "SpinEditMaxPointsPerPageGraphReceivedPercentage", "BtnAdjustGraphReceivedPercentage"},
                {"Jitter and delay per interval", "SpinEditMaxPointsGraphJitterAndDelayPerInterval",
                 "SpinEditMaxPointsPerPageGraphJitterAndDelayPerInterval", "BtnAdjustGraphDelayPerInterval"}};
  for (const auto& g : graphs) {
    AddRow(p, QString::fromLatin1(g.Title),
           {Named<QSpinBox>(g.Max, p), Named<QSpinBox>(g.PerPage, p), Named<QPushButton>(g.Adjust, p)});
  }
  // The jitter-per-interval button gets a row of its own. The fourth graph row carries the
  // delay-per-interval button.
  AddRow(p, QString(), {Named<QPushButton>("BtnAdjustGraphJitterPerInterval", p)});
  AddRow(p, QString(),
         {Named<QPushButton>("BtnSetAllGraphicsSizes", p), Named<QSpinBox>("SpinEditSetAllGraphicSizesWidth", p),
          Named<QSpinBox>("SpinEditSetAllGraphicSizesHeight", p)});
  static_cast<QVBoxLayout*>(p->layout())->addStretch();

  p = Page(pages_, QStringLiteral("Graphics for Delay Jitter Distribution"));
  auto* grid = Named<QTableView>("StringGridConfigDistributionGraphics", p);
  grid->setItemDelegate(new ClassColorDelegate(form_, grid));
  grid->verticalHeader()->hide();
  // The border cells are typed into; the model says which cells those are.
  grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                        QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  // Table rows sit one below the grid rows because of the header, so the row is shifted by one.
  // The form decides what a click on that cell does.
  connect(grid, &QTableView::clicked, this, [this](const QModelIndex& index) {
    form_.StringGridConfigDistributionGraphicsClickCell(index.column(), index.row() + 1);
  });
  // The colour columns tell that a click chooses the colour.
  grid->setMouseTracking(true);
  connect(grid, &QTableView::entered, this, [this, grid](const QModelIndex& index) {
    grid->setToolTip(
        QString::fromStdString(form_.StringGridConfigDistributionGraphicsGridHint(index.column(), index.row() + 1)));
  });
  pie_ = new DistributionPie(form_, p);
  auto* split = new QHBoxLayout;
  // Equal stretch factors split the page's width evenly between the grid and the pie.
  split->addWidget(grid, 1);
  split->addWidget(pie_, 1);
  static_cast<QVBoxLayout*>(p->layout())->addLayout(split);

  p = Page(pages_, QStringLiteral("Zentrova Export"));
  // Each switch sits in its group in front of the file it writes to.
  const auto fileGroup = [&](const QString& title, const char* check, const char* file, const char* button) {
    auto* group = new QGroupBox(title, p);
    group->setLayout(new QVBoxLayout);
    auto* edit = Named<QLineEdit>(file, group);
    edit->setMinimumWidth(360);
    if (button) {
      AddRow(group, QString(), {Named<QCheckBox>(check, group), edit, Named<QPushButton>(button, group)});
    } else {
      AddRow(group, QString(), {Named<QCheckBox>(check, group), edit});
    }
    p->layout()->addWidget(group);
  };
  // Only the database group has a button. The two log groups pass nullptr.
  fileGroup(QStringLiteral("Direct Export to Zentrova Database:"), "CheckBoxExportToSQLite",
            "LMDFileOpenEditSQLiteDatabaseName", "BtnDeleteSQLDatabase");
  fileGroup(QStringLiteral("Log SQL Commands:"), "CheckBoxLogSQLCommands", "LMDFileOpenLogSQLCommands", nullptr);
  fileGroup(QStringLiteral("Log values to SDF file:"), "CheckBoxLogCommandsToSDF", "LMDFileOpenLogCommandsToSDF",
            nullptr);
  // After each export, the record counter writes the next record number into this field.
  AddRow(p, QStringLiteral("Start ID:"), {Named<QLineEdit>("EditFirstID", p)});
  auto* webserver = new QGroupBox(QStringLiteral("Zentrova Webserver:"), p);
  webserver->setLayout(new QVBoxLayout);
  AddRow(webserver, QStringLiteral("Install on TCP port:"), {Named<QSpinBox>("SpinEditZentrovaTCPPort", webserver)});
  AddRow(webserver, QString(),
         {Named<QPushButton>("BtnStartZentrova", webserver), Named<QPushButton>("BtnViewZentrovaRoot", webserver)});
  p->layout()->addWidget(webserver);
  // The shared server of several stations, and how the delivery stands.
  auto* shared = new QGroupBox(QStringLiteral("Shared PostgreSQL Server:"), p);
  // Constructing the form layout with the group as parent installs it on the group.
  auto* sharedForm = new QFormLayout(shared);
  sharedForm->addRow(Named<QCheckBox>("CheckBoxExportToPostgreSQL", shared));
  auto* connection = Named<QLineEdit>("EditPostgreSQLConnectionString", shared);
  connection->setMinimumWidth(360);
  connection->setPlaceholderText(QStringLiteral("host=db.example port=5432 dbname=voip user=station"));
  sharedForm->addRow(QStringLiteral("Connection string:"), connection);
  auto* password = Named<QLineEdit>("EditPostgreSQLPassword", shared);
  // Password echo mode hides what is typed. The text the widget holds is unchanged.
  password->setEchoMode(QLineEdit::Password);
  password->setPlaceholderText(QStringLiteral("empty: libpq's password file"));
  sharedForm->addRow(QStringLiteral("Password:"), password);
  auto* station = Named<QLineEdit>("EditPostgreSQLStationName", shared);
  station->setPlaceholderText(QStringLiteral("empty: the host name"));
  sharedForm->addRow(QStringLiteral("Station name:"), station);
  // The three labels report how delivery to the shared server stands. Word wrap lets a long error
  // message wrap onto several lines instead of widening the window.
  for (const char* name : {"LblPostgreSQLState", "LblPostgreSQLOutbox", "LblPostgreSQLError"}) {
    auto* label = Named<QLabel>(name, shared);
    label->setWordWrap(true);
    sharedForm->addRow(label);
  }
  p->layout()->addWidget(shared);
  static_cast<QVBoxLayout*>(p->layout())->addStretch();

  p = Page(pages_, QStringLiteral("Echo"));
  AddRow(p, QStringLiteral("Max. Delay for echoing packets in msec:"), {Named<QSpinBox>("SpinEditMaxEchoDelay", p)});
  static_cast<QVBoxLayout*>(p->layout())->addStretch();

  p = Page(pages_, QStringLiteral("Alarms"));
  Add<QCheckBox>("CheckBoxAlarmSendEmail", p);
  Add<QGroupBox>("RadioGroupAlarmEmailMode", p);
  Add<QCheckBox>("CheckBoxAlarmSendEmailAttachment", p);
  auto* mail = new QFormLayout;
  const std::pair<const char*, const char*> edits[] = {{"Outgoing Mail Server (SMTP):", "EditSMTPServer"},
                                                       {"Port:", "EditSMTPPort"},
                                                       {"Account:", "EditEmailAccount"},
                                                       {"Password:", "EditEMailPassword"},
                                                       {"Your email address (source):", "EditEmailSource"},
                                                       {"Destination EMail address:", "EditEmailDestination"},
                                                       {"CC:", "EditEmailCC"},
                                                       {"BCC:", "EditEmailBCC"}};
  for (const auto& [label, name] : edits) {
    auto* e = Named<QLineEdit>(name, p);
    // Of the mail fields, only the password field hides its text.
    if (std::string(name) == "EditEMailPassword") e->setEchoMode(QLineEdit::Password);
    mail->addRow(QString::fromUtf8(label), e);
  }
  mail->addRow(QStringLiteral("Authentication:"), Named<QComboBox>("ComboBoxSMTPAuthType", p));
  mail->addRow(QStringLiteral("Priority:"), Named<QComboBox>("ComboBoxMessagePriority", p));
  auto* testMessage = Named<QPlainTextEdit>("MemoEmailTestMessage", p);
  testMessage->setMaximumHeight(60);
  mail->addRow(QStringLiteral("Test message:"), testMessage);
  // The binder shows the memo; what the user types goes back into it, the cursor
  // staying where he types.
  connect(testMessage, &QPlainTextEdit::textChanged, this, [this, testMessage] {
    QStringList shown;
    for (const auto& l : form_.MemoEmailTestMessage.Lines()) shown << QString::fromStdString(l);
    const QString typed = testMessage->toPlainText();
    // Showing the memo's lines in the editor also fires textChanged. When the text already equals
    // the memo, nothing is written back, so the update does not loop.
    if (typed == shown.join(QLatin1Char('\n'))) return;
    std::vector<std::string> lines;
    for (const QString& l : typed.split(QLatin1Char('\n'))) lines.push_back(l.toStdString());
    // The position is taken before SetLines, because the form's update can redisplay the text and
    // move the cursor.
    const int at = testMessage->textCursor().position();
    form_.MemoEmailTestMessage.SetLines(std::move(lines));
    QTextCursor cursor = testMessage->textCursor();
    // The position is clamped to the new text's length. For example, a cursor at 12 in a text that
    // is now 10 long goes to 10.
    cursor.setPosition(std::min(at, static_cast<int>(testMessage->toPlainText().size())));
    testMessage->setTextCursor(cursor);
  });
  static_cast<QVBoxLayout*>(p->layout())->addLayout(mail);
  AddRow(p, QString(),
         {Named<QPushButton>("BtnSendTestEMail", p), Named<QCheckBox>("CheckBoxPlayAlarmWav", p),
          Named<QPushButton>("BtnPlayAlarmWav", p), Named<QPushButton>("BtnEditTestTypes", p)});

  p = Page(pages_, QStringLiteral("Misc"));
  for (const char* n :
       {"CheckBoxWriteDetailedProgramLog", "CheckBoxShowLogmessagesSender", "CheckBoxShowLogmessagesReceiver",
        "CheckBoxShowLogmessagesMissingPackets", "CheckBoxShowLogmessagesCorruptPackets",
        "CheckBoxHideMainFormWhenProfileFormOpen", "CheckBoxUseXPStyle", "CheckBoxShowWebServerLog",
        "CheckBoxDisableProgramLog", "CheckBoxDisableResultGrid", "CheckBoxDisableResultLog",
        "CheckBoxTraceMemoryUsage", "CheckBoxDisableAllGraphics", "CheckBoxShowDNSReplyErrors"}) {
    Add<QCheckBox>(n, p);
  }
  AddRow(p, QStringLiteral("Max. log size:"), {Named<QSpinBox>("SpinEditMaxLogSize", p)});
  AddRow(p, QString(), {Named<QPushButton>("BtnViewProgramLog", p), Named<QPushButton>("BtnViewMemoryLog", p)});

  // The tabs in the order of ConfPage.
  connect(pages_, &QTabWidget::currentChanged, this,
          [this](int index) { form_.SetActivePage(static_cast<ConfPage>(index < 0 ? 0 : index)); });

  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(Named<QPushButton>("BtnOk", this));
  bottom->addWidget(Named<QPushButton>("BtnCancel", this));
  bottom->addWidget(Named<QPushButton>("BtnHelp", this));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_, 1);
  layout->addLayout(bottom);

  // Colour cells of the distribution grid use this chooser to open the Qt colour dialog. The
  // destructor withdraws it.
  form_.SetColorChooser(&chooser_);
  // Any change to the distribution repaints both the grid's cells and the pie. The callback
  // captures this view, so the destructor clears it.
  form_.OnDistributionChanged = [this, grid] {
    grid->viewport()->update();
    pie_->update();
  };
  // The binder is created only after all named widgets on every page exist.
  binder_ = new FormBinder(form_, this);
  // The view never sets a model on the grid. Editing checks are wired only if the grid's model is
  // a GridTableModel by this point. The form then decides which cells can be edited and validates
  // what is typed.
  if (auto* cells = qobject_cast<GridTableModel*>(grid->model())) {
    cells->SetEditing(
        [this](int col, int row) { return form_.StringGridConfigDistributionGraphicsCanEditCell(col, row); },
        [this](int col, int row, const std::string& text) {
          form_.StringGridConfigDistributionGraphicsCellValidate(col, row, text);
        });
  }
  // Without a placement registry, the window's position is neither stored nor restored.
  if (placements_) placements_->Register(form_.Name(), place_);
}

// The form outlives this view. Clearing the callback and the chooser stops the form from calling
// into a destroyed window.
FormConfView::~FormConfView() {
  if (placements_) placements_->Unregister(form_.Name(), place_);
  form_.OnDistributionChanged = nullptr;
  form_.SetColorChooser(nullptr);
}

}  // namespace corv
