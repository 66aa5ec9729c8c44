#pragma once
// The single-test page: one test's information and its graphs as picture files, written
// into a folder as prefix + "RESULTS.HTML" beside its pictures. The sequence runner
// writes one after each test that asks for graphics (the results table's client cell then
// links to it), the receiver's "Store or View results" window on the user's command.
//
// The page is built in memory and written whole at the end (a crash never leaves half a
// page); a page or a picture that cannot be written is reported in the program log as an
// error, and the section of a picture that failed is left out of the page.
//
// Window thread only.
#include <string>

#include "common/clock.h"
#include "results/graph_windows.h"
#include "results/program_log.h"

namespace corv {

// What a single-test page holds.
struct TSingleTestPageOptions {
  bool UseGif = false;      // pictures as ".GIF" (the graph windows are shown while drawing), else ".BMP"
  bool WrittenAt = false;   // the "Written at:" line and the minimum/maximum/average lines
  bool IncludeLog = false;  // the program log since the last sender start
  bool ReceivedPercentage = false;
  bool ReceivedSequence = false;
  bool PacketDelays = false;
  bool DelayPerInterval = false;
  bool JitterPerInterval = false;
  bool DelayDistribution = false;   // always a bitmap
  bool JitterDistribution = false;  // always a bitmap
};

// The page as its writers are asked for it.
class TSingleTestPagePort {
 public:
  virtual ~TSingleTestPagePort() = default;
  // Writes folder + "/" + prefix + "RESULTS.HTML" and its pictures. infoText is page
  // markup (its writer escapes the outside texts in it); title is plain text. Returns the
  // page's file name, empty when it was not written.
  virtual std::string WriteSingleTestPage(const std::string& folder, const std::string& prefix,
                                          const std::string& title, const TSingleTestPageOptions& options,
                                          const std::string& infoText) = 0;
};

// The receiver's displayed minimum, maximum and average of a test, as its window shows
// them.
struct TDisplayedFigures {
  std::string Min;
  std::string Max;
  std::string Average;
};

// The receiver lives above the results: the program answers for it.
class TSingleTestPageFigures {
 public:
  virtual ~TSingleTestPageFigures() = default;
  virtual TDisplayedFigures TestDelays() const = 0;
  virtual TDisplayedFigures TestJitter() const = 0;
};

class TSingleTestPageWriter final : public TSingleTestPagePort {
 public:
  // The most pictures a paged graph puts on a page: a longer test shows its first pages
  // (its overview picture shows it whole).
  static constexpr int kMaxImagesPerSection = 500;

  // Everything given must outlive the writer. productLine heads every page; clock gives
  // the "Written at:" time; log is the program log whose entries the page may copy.
  TSingleTestPageWriter(const Clock& clock, TGraphWindows& graphs, ProgramLog& log,
                        const TSingleTestPageFigures& figures, std::string productLine);

  std::string WriteSingleTestPage(const std::string& folder, const std::string& prefix, const std::string& title,
                                  const TSingleTestPageOptions& options, const std::string& infoText) override;

  // The last page written in this run (by any writer of pages); empty until the first.
  const std::string& LastSingleTestPage() const { return lastPage_; }

 private:
  struct Picture;
  std::string HeadLines(const std::string& title, const TSingleTestPageOptions& options,
                        const std::string& infoText) const;
  std::string LogLines() const;
  bool SavePage(TGraphWindow& window, const std::string& fileName, bool gif);

  const Clock& clock_;
  TGraphWindows& graphs_;
  ProgramLog& log_;
  const TSingleTestPageFigures& figures_;
  std::string productLine_;
  std::string lastPage_;
};

}  // namespace corv
