/*
 * Four test doubles for the results windows, each keeping what it is given in public fields that a
 * test can set beforehand and read afterwards. The settings access opens and loads a new IniFile
 * on its path for every call, so nothing is kept between calls but the file itself. The printer
 * reports success for every job, and the status fake keeps each text in the order it came.
 */
#pragma once
// Fakes around the results windows: the settings file over a file of the test's own,
// the runner's state, a printer that records its jobs, the main window's status line.
#include <string>
#include <vector>

#include "common/ini_file.h"
#include "results/result_files.h"
#include "results/result_printer.h"
#include "results/results_port.h"
#include "results/settings_file_access.h"

namespace corv::testing {

class FileSettingsAccess final : public TSettingsFileAccess {
 public:
  explicit FileSettingsAccess(std::string path) : path_(std::move(path)) {}
  bool WriteSettings(const std::function<void(IniFile& ini)>& write, std::string& error) override {
    IniFile ini(path_);
    // The comma operator runs the callback and then Save, but only once Load has succeeded; a
    // failed Load skips the callback, and either failure copies the IniFile's error into the
    // out-parameter.
    if (!ini.Load() || (write(ini), !ini.Save())) {
      error = ini.Error();
      return false;
    }
    return true;
  }
  bool ReadSettings(const std::function<void(const IniFile& ini)>& read, std::string& error) override {
    IniFile ini(path_);
    if (!ini.Load()) {
      error = ini.Error();
      return false;
    }
    // The callback sees the file only after a successful load; on failure it is never called.
    read(ini);
    return true;
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

class FakeSequenceState final : public TResultsSequenceState {
 public:
  bool SequenceRunning() const override { return Running; }
  int JudgedTestCount() const override { return Judged; }
  std::string SequenceName() const override { return Name; }
  bool Running = false;
  int Judged = 0;
  std::string Name;
};

class RecordingPrinter final : public TResultPrinter {
 public:
  void PrintSettings() override { ++SettingsShown; }
  void PrintPreview(const TResultPrintJob& job) override { Previews.push_back(job); }
  bool HasPrinter() const override { return Printer; }
  bool Headless() const override { return NoUser; }
  // The error out-parameter is never touched because the call cannot fail.
  bool Print(const TResultPrintJob& job, std::string&) override {
    Printed.push_back(job);
    return true;
  }
  bool PrintToPdf(const TResultPrintJob& job, const std::string& path, std::string&) override {
    // PDF jobs land in Printed as well, so PdfFiles lines up with the PDF calls only, not with
    // Printed's indexes.
    Printed.push_back(job);
    PdfFiles.push_back(path);
    return true;
  }
  int SettingsShown = 0;
  std::vector<TResultPrintJob> Previews;
  std::vector<TResultPrintJob> Printed;
  std::vector<std::string> PdfFiles;
  // By default a printer is present and a user is there to answer dialogs.
  bool Printer = true;
  bool NoUser = false;
};

class NoStatus final : public TMainStatus {
 public:
  void ShowMainStatus(const std::string& text) override { Texts.push_back(text); }
  std::vector<std::string> Texts;
};

}  // namespace corv::testing
