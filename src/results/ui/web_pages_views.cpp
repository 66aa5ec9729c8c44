/*
 * Builds two top-level windows that only arrange widgets. Each widget a model control binds to is
 * created through Named with that control's name. A FormBinder, made once the layout is complete,
 * ties those widgets to the form. Apart from the save directory's editingFinished, every reaction
 * is left to the binder and the model. Each constructor installs the form's RunModal so the model
 * can show its window modally through RunWindowModal. Each destructor clears that callback, so the
 * form cannot call into a destroyed window.
 */
#include "results/ui/web_pages_views.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/ui/form_binder.h"
#include "common/ui/modal_window.h"
#include "common/ui/named_widget.h"

namespace corv {

// --- "Store or View results" ----------------------------------------------------------

FormStoreSingleTestResultsView::FormStoreSingleTestResultsView(TFormStoreSingleTestResultsToHTML& form, QWidget* parent)
    : QWidget(parent, Qt::Window), form_(form) {
  setObjectName(QString::fromStdString(form.Name()));

  auto* store = new QGroupBox(QStringLiteral("Store Results to Web Page:"), this);
  auto* storeLayout = new QGridLayout(store);
  storeLayout->addWidget(new QLabel(QStringLiteral("Store to Directory:"), store), 0, 0);
  auto* saveDir = Named<QLineEdit>("EditSaveWebDirName", store);
  storeLayout->addWidget(saveDir, 0, 1);
  auto* include = new QGroupBox(QStringLiteral("Include in Web Page:"), store);
  auto* includeLayout = new QVBoxLayout(include);
  // The eight include check boxes are stacked in this order inside their group and get no text
  // here.
  for (const char* name : {"CheckBoxIncludeLog", "CheckBoxIncludePercGraphics", "CheckBoxIncludeRedGreenGraphics",
                           "CheckBoxIncludeDelayGraphics", "CheckBoxIncludeDelayGraphicsPerInterval",
                           "CheckBoxIncludeJitterGraphicsPerInterval", "CheckBoxIncludeDelayDistribution",
                           "CheckBoxIncludeJitterDistribution"}) {
    includeLayout->addWidget(Named<QCheckBox>(name, include));
  }
  storeLayout->addWidget(include, 1, 0, 1, 2);
  storeLayout->addWidget(Named<QPushButton>("BtnStoreResultsToHTML", store), 2, 1, Qt::AlignRight);

  auto* view = new QGroupBox(QStringLiteral("View Results:"), this);
  auto* viewLayout = new QGridLayout(view);
  viewLayout->addWidget(new QLabel(QStringLiteral("load from Directory:"), view), 0, 0);
  viewLayout->addWidget(Named<QLineEdit>("EditReadWebDirName", view), 0, 1);
  auto* browse = Named<QPushButton>("BtnBrowse", view);
  // Only the browse button is given a caption here; the other named buttons are created without
  // text.
  browse->setText(QStringLiteral("..."));
  viewLayout->addWidget(browse, 0, 2);
  auto* viewButtons = new QHBoxLayout;
  viewButtons->addWidget(Named<QPushButton>("BtnViewResultsHTML", view));
  viewButtons->addWidget(Named<QPushButton>("BtnViewLastResults", view));
  viewLayout->addLayout(viewButtons, 1, 0, 1, 3);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Named<QPushButton>("BtnOK", this));
  buttons->addWidget(Named<QPushButton>("BtnHelp", this));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(store);
  layout->addWidget(view);
  layout->addLayout(buttons);

  // The binder is created only after every named widget exists and has its parent in this window.
  binder_ = new FormBinder(form, this);
  // Leaving the field (focus or Return) tidies the name and makes the folder.
  connect(saveDir, &QLineEdit::editingFinished, this, [this] { form_.EditSaveWebDirNameExit(); });
  // The form now holds a callback into this window; the destructor removes it before the window
  // goes.
  form_.RunModal = [this] { RunModal(); };
}

FormStoreSingleTestResultsView::~FormStoreSingleTestResultsView() {
  form_.RunModal = nullptr;
}

void FormStoreSingleTestResultsView::RunModal() {
  RunWindowModal(*this, form_);
}

// --- "Configure HTML Report" ----------------------------------------------------------

FormReportConfigView::FormReportConfigView(TFormReportConfig& form, QWidget* parent)
    : QWidget(parent, Qt::Window), form_(form) {
  setObjectName(QString::fromStdString(form.Name()));
  // The window starts at 560 by 480 pixels. The header memo has stretch 1, so extra height goes to
  // it.
  resize(560, 480);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Include this Header (HTML tags allowed):"), this));
  layout->addWidget(Named<QPlainTextEdit>("MemoReportHeader", this), 1);
  layout->addWidget(new QLabel(QStringLiteral("Customername and Info:"), this));
  layout->addWidget(Named<QLineEdit>("EditCustomername", this));
  auto* graphics = Named<QGroupBox>("RadioGroupIncludeGraphics", this);
  // The radio group gets an empty vertical layout, and no buttons are added to it here.
  new QVBoxLayout(graphics);
  layout->addWidget(graphics);
  auto* file = new QHBoxLayout;
  file->addWidget(new QLabel(QStringLiteral("Filename for Report:"), this));
  file->addWidget(Named<QLineEdit>("EditFilename", this), 1);
  layout->addLayout(file);
  layout->addWidget(Named<QLabel>("LblDirectory", this));
  auto* result = Named<QLabel>("LblTestResult", this);
  // The test result label keeps its own font, but in bold.
  QFont bold = result->font();
  bold.setBold(true);
  result->setFont(bold);
  layout->addWidget(result);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Named<QPushButton>("BtnGenerateHTMLReport", this));
  buttons->addStretch();
  buttons->addWidget(Named<QPushButton>("BtnHelp", this));
  buttons->addWidget(Named<QPushButton>("BtnClose", this));
  layout->addLayout(buttons);
  binder_ = new FormBinder(form, this);
  // As in the other window, RunModal reaches this window only while it exists, because the
  // destructor clears it.
  form_.RunModal = [this] { RunModal(); };
}

FormReportConfigView::~FormReportConfigView() {
  form_.RunModal = nullptr;
}

void FormReportConfigView::RunModal() {
  RunWindowModal(*this, form_);
}

}  // namespace corv
