#pragma once
// The results windows' widgets: the results window with its table (header row fixed,
// the summary row as a footer that stays at the bottom), the column chooser and the
// print setup. All behaviour lives in the models; these lay out widgets named after
// their controls, bind them, and show the results table through an item model.
//
// Window thread only.
#include <QWidget>

#include "results/form_profile_results.h"

class QTableView;
class QStackedWidget;

namespace corv {

class FormBinder;
class ResultTableModel;
class HtmlCellDelegate;

class FormProfileResultsView final : public QWidget {
  Q_OBJECT
 public:
  explicit FormProfileResultsView(TFormProfileResults& form, QWidget* parent = nullptr);
  ~FormProfileResultsView() override;
  FormBinder& Binder() { return *binder_; }
  TFormProfileResults& Model() { return form_; }
  QTableView& Table() { return *table_; }
  QTableView& Footer() { return *footer_; }

 private:
  void TableChanged(TResultsTableChange change);
  void ApplyColumns();
  void SizeColumns();

  TFormProfileResults& form_;
  FormBinder* binder_;
  QStackedWidget* stack_;
  QTableView* table_;
  QTableView* footer_;
  ResultTableModel* model_;
  ResultTableModel* footerModel_;
  HtmlCellDelegate* delegate_;
};

class FormCustomizeResultGridView final : public QWidget {
  Q_OBJECT
 public:
  explicit FormCustomizeResultGridView(TFormCustomizeResultGrid& form, QWidget* parent = nullptr);
  ~FormCustomizeResultGridView() override;
  FormBinder& Binder() { return *binder_; }
  void RunModal();

 private:
  TFormCustomizeResultGrid& form_;
  FormBinder* binder_;
};

class FormProfileResultsPrintSetupView final : public QWidget {
  Q_OBJECT
 public:
  explicit FormProfileResultsPrintSetupView(TFormProfileResultsPrintSetup& form, QWidget* parent = nullptr);
  ~FormProfileResultsPrintSetupView() override;
  FormBinder& Binder() { return *binder_; }
  void RunModal();

 private:
  TFormProfileResultsPrintSetup& form_;
  FormBinder* binder_;
  int subscription_ = 0;
};

}  // namespace corv
