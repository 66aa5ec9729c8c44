#pragma once
// The address scanner's widgets. All behaviour lives in TFormAddressScan; this lays out
// widgets named after its controls (the range and subnet group boxes with their fields,
// the probe settings, the buttons, the grid of found stations, the counters, the five
// client lists and the status bar with its progress bar) and binds them. The grid is
// shown through the binder's table model with what the grid control does not carry
// laid over it: the check boxes of column 0, which belong to the scan table, and the
// colours of single cells. A click on a column header asks the model to sort; the
// typed subnet lines go back into the memo control. The window runs modally when the
// model asks for it (the runner's automatic scan).
//
// Window thread only.
#include <QWidget>

#include "sequences/form_address_scan.h"

class QGroupBox;
class QPlainTextEdit;
class QTableView;

namespace corv {

class FormBinder;

class FormAddressScanView final : public QWidget {
  Q_OBJECT
 public:
  explicit FormAddressScanView(TFormAddressScan& form, QWidget* parent = nullptr);
  ~FormAddressScanView() override;
  FormBinder& Binder() { return *binder_; }
  TFormAddressScan& Model() { return form_; }
  QTableView& Table() { return *table_; }
  // Shows the window and returns once it was closed; other windows wait meanwhile.
  void RunModal();

 private:
  void ShowCaptionColor(QGroupBox* box, const Label& caption);

  TFormAddressScan& form_;
  FormBinder* binder_;
  QTableView* table_;
  QPlainTextEdit* subnets_;
  QGroupBox* rangeBox_;
  QGroupBox* subnetBox_;
  int subscription_ = 0;
};

}  // namespace corv
