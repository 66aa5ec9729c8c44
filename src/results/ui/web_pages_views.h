#pragma once
// The windows of the web pages: the receiver's "Store or View results" window and the
// report window. They lay out widgets named after their controls and bind them; all
// behaviour lives in the models. Each runs modally through its model's RunModal.
//
// Window thread only.
#include <QWidget>

#include "results/form_report_config.h"
#include "results/form_store_single_test_results.h"

namespace corv {

class FormBinder;

class FormStoreSingleTestResultsView final : public QWidget {
 public:
  explicit FormStoreSingleTestResultsView(TFormStoreSingleTestResultsToHTML& form, QWidget* parent = nullptr);
  ~FormStoreSingleTestResultsView() override;
  FormBinder& Binder() { return *binder_; }
  void RunModal();

 private:
  TFormStoreSingleTestResultsToHTML& form_;
  FormBinder* binder_;
};

class FormReportConfigView final : public QWidget {
 public:
  explicit FormReportConfigView(TFormReportConfig& form, QWidget* parent = nullptr);
  ~FormReportConfigView() override;
  FormBinder& Binder() { return *binder_; }
  void RunModal();

 private:
  TFormReportConfig& form_;
  FormBinder* binder_;
};

}  // namespace corv
