#pragma once
// The settings the results table, its log and its files obey. They are edited on the
// configuration window and in the results window; the program copies them in here
// whenever they change, so this layer never reaches up into the configuration.
//
// Window thread only.
#include <string>

namespace corv {

struct TResultSettings {
  bool DisableResultGrid = false;               // CheckBoxDisableResultGrid
  bool DisableResultLog = false;                // CheckBoxDisableResultLog
  bool SaveResultsAfterEachTestToText = true;   // CheckBoxSaveResultsAfterEachTestToText
  bool SaveResultsAfterEachTestToHTML = false;  // CheckBoxSaveResultsAfterEachTestToHTML
  bool SaveDetailsInHTMLResults = false;        // CheckBoxSaveDetailsInHTMLResults
  // EditProfileResultsDirectory: the results directory ("\" or "/" separated).
  std::string ProfileResultsDirectory;
  // EditProfileResultsFilenameFormat: the pattern of the results file name.
  std::string ProfileResultsFilenameFormat = "$Y\\$M\\$Y-$M-$D-$T - $N.htm";
  // SpinEditMemoResultsMaxLineCount (100..10000): the results log's length.
  int MemoResultsMaxLineCount = 2500;
};

}  // namespace corv
