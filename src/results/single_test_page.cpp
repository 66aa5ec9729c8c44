/*
 * Builds one test's HTML page in memory and writes it once at the end. The page opens with a head:
 * the product line, the title, the optional info text, the "Written at:" line and the tail of the
 * log. Next comes one overview picture for each chosen graph that has more than one page, then
 * every page of each chosen time graph as numbered pictures, then the chosen distribution charts.
 * Each picture that cannot be saved is logged as a program error and its section is dropped. The
 * time graphs are paged with their own buttons, so each graph's shown page is put back afterwards.
 */
#include "results/single_test_page.h"

#include <algorithm>
#include <array>

#include "common/atomic_file.h"
#include "common/text.h"
#include "common/vocabulary.h"
#include "results/html_pages.h"
#include "results/log_entry_type.h"

namespace corv {

namespace {

// Every line of the page ends in CR LF.
constexpr const char* kEnd = "\r\n";

// The two-letter weekday words, Sunday first as LocalDateTime counts.
constexpr std::array<const char*, 7> kWeekdayKeys = {"CmtSunday2",   "CmtMonday2", "CmtTuesday2", "CmtWednesday2",
                                                     "CmtThursday2", "CmtFriday2", "CmtSaturday2"};

// The picture is linked by its bare name, without the folder, because the pictures are written
// beside the page.
std::string ImageLine(const std::string& fileName) {
  return "<IMG SRC=\"" + EncodeLinkPath(fileName) + "\"> <P>" + kEnd;
}

// The figures are the receiver's display texts, escaped as they are; they are not re-formatted
// numbers.
std::string FiguresLine(const TDisplayedFigures& f) {
  return "Min: " + HtmlText(f.Min) + " ms  Max: " + HtmlText(f.Max) + " ms  Average: " + HtmlText(f.Average) + "ms." +
         kEnd;
}

}  // namespace

TSingleTestPageWriter::TSingleTestPageWriter(const Clock& clock, TGraphWindows& graphs, ProgramLog& log,
                                             const TSingleTestPageFigures& figures, std::string productLine)
    : clock_(clock), graphs_(graphs), log_(log), figures_(figures), productLine_(std::move(productLine)) {}

std::string TSingleTestPageWriter::HeadLines(const std::string& title, const TSingleTestPageOptions& options,
                                             const std::string& infoText) const {
  std::string page;
  page += std::string("<HTML>") + kEnd;
  page += std::string("<FONT SIZE=-1>") + kEnd;
  page += "<CENTER><I> " + HtmlText(productLine_) + "</I></CENTER>" + kEnd;
  page += std::string("</FONT>") + kEnd;
  page += std::string("<hr>") + kEnd;
  page += std::string("<HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">") + kEnd;
  // The title is cut to 60 UTF-8 characters before escaping; infoText below is page markup and
  // goes in unescaped.
  page += "<TITLE> Corvameter: " + HtmlText(Utf8Left(title, 60)) + " </TITLE></HEAD>" + kEnd;
  page += std::string("<BODY>") + kEnd;
  if (!infoText.empty()) page += "<H3> " + infoText + " </H3>" + kEnd;
  if (options.WrittenAt) {
    const LocalDateTime now = clock_.Now();
    // DayOfWeek counts from Sunday as 0; the modulo keeps the index inside the seven weekday keys.
    page += "Written at: " + Vocabulary(kWeekdayKeys[static_cast<std::size_t>(now.DayOfWeek) % 7]) + " " +
            now.DateText() + "  " + now.TimeText() + "<BR>" + kEnd;
  }
  page += std::string("<hr>") + kEnd;
  if (options.IncludeLog) {
    page += std::string("<H4> Log: </H4> <P>") + kEnd;
    page += LogLines();
    page += std::string("<hr>") + kEnd;
  }
  // The marker the report looks for, closed as a comment: left open, a browser would take
  // the rest of the page for the comment and show none of the graphs.
  page += std::string("<!--EndTextHeader>-->") + kEnd;
  page += kEnd;
  return page;
}

// Searches from the last row down to row 1 for the latest "Sender started" message and copies from
// that row to the end. For example, with rows 0..9 and starts at rows 4 and 7, rows 7..9 are
// copied. When no start is found, from stays 0 and the whole grid is copied, row 0 included.
std::string TSingleTestPageWriter::LogLines() const {
  const Grid& g = log_.Window().StringGridLog;
  constexpr int kClient = 2;
  constexpr int kMessage = 3;
  int from = 0;
  for (int r = g.RowCount() - 1; r > 0; --r) {
    if (g.Cell(kMessage, r).find("Sender started") != std::string::npos) {
      from = r;
      break;
    }
  }
  std::string lines;
  for (int r = from; r < g.RowCount(); ++r) {
    lines += HtmlText(g.Cell(kClient, r)) + " , " + HtmlText(g.Cell(kMessage, r)) + " <BR>" + kEnd;
  }
  return lines;
}

bool TSingleTestPageWriter::SavePage(TGraphWindow& window, const std::string& fileName, bool gif) {
  std::string error;
  const bool saved = gif ? window.SaveGraphPageAsGif(fileName, error) : window.SaveGraphPageAsBitmap(fileName, error);
  if (!saved) LogMessage(TLogEntryType::Prg_Error, "", "Picture " + fileName + " not written: " + error);
  return saved;
}

std::string TSingleTestPageWriter::WriteSingleTestPage(const std::string& folder, const std::string& prefix,
                                                       const std::string& title, const TSingleTestPageOptions& options,
                                                       const std::string& infoText) {
  // A slash is added only when the folder is neither empty nor already ends in '/'. So "out" gives
  // "out/", and an empty folder leaves the file names as prefix-only.
  const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  const std::string extension = options.UseGif ? ".GIF" : ".BMP";
  struct TimeGraph {
    bool Chosen;
    TGraphWindow& Window;
    const char* Name;
  };
  // The order of this table is the order of the graph sections on the page.
  const std::array<TimeGraph, 5> timeGraphs = {{
      {options.ReceivedPercentage, graphs_.ReceivedPercentage, "RecPerc"},
      {options.ReceivedSequence, graphs_.ReceivedSequence, "RecSeq"},
      {options.PacketDelays, graphs_.PacketDelays, "RecDel"},
      {options.DelayPerInterval, graphs_.DelayPerInterval, "DelayPerInt"},
      {options.JitterPerInterval, graphs_.JitterPerInterval, "JitterPerInt"},
  }};

  std::string page = HeadLines(title, options, infoText);

  // The whole test first, one picture per graph, so that a long test is seen at a glance.
  // A graph of one page shows the whole test in that page already: no second picture.
  std::string overview;
  for (const TimeGraph& graph : timeGraphs) {
    if (!graph.Chosen || graph.Window.Chart().Pages() <= 1) continue;
    const std::string name = prefix + graph.Name + "Overview" + extension;
    std::string error;
    if (!graph.Window.SaveOverviewPicture(base + name, options.UseGif, error)) {
      LogMessage(TLogEntryType::Prg_Error, "", "Picture " + base + name + " not written: " + error);
      continue;
    }
    overview += "<H4> " + HtmlText(graph.Window.Caption()) + ": </H4> <P>" + kEnd;
    overview += ImageLine(name);
    overview += std::string("<P>") + kEnd;
  }
  // The rule after the overviews is written only when at least one overview picture was saved.
  if (!overview.empty()) page += overview + "<HR>" + kEnd + "<P>" + kEnd;

  for (const TimeGraph& graph : timeGraphs) {
    if (!graph.Chosen) continue;
    TGraphWindow& window = graph.Window;
    // The page on show is remembered so that paging through for the pictures does not leave the
    // window moved.
    const int shownPage = window.Chart().Page();
    std::string images;
    bool saved = true;
    window.BtnFirstPageClick();
    // The count is capped at kMaxImagesPerSection: a 700-page graph gives pictures 0..499. With
    // prefix "T3", the delay graph's first picture is "T3RecDel0.BMP".
    const int pages = std::min(window.Chart().Pages(), kMaxImagesPerSection);
    // Paging stops at the first picture that fails. Its image line was already added, but the
    // whole section is then dropped below.
    for (int index = 0; index < pages && saved; ++index) {
      if (index > 0) window.BtnNextPageClick();
      const std::string name = prefix + graph.Name + std::to_string(index) + extension;
      saved = SavePage(window, base + name, options.UseGif);
      images += ImageLine(name);
    }
    // The shown page and its page info are restored even when a save failed.
    window.Chart().SetPage(shownPage);
    window.UpdatePageInfo();
    if (!saved) continue;

    page += "<H4> " + HtmlText(window.Caption()) + ": </H4> <P>" + kEnd;
    page += images;
    page += std::string("<P>") + kEnd;
    // The minimum, maximum and average lines follow only the packet delay and jitter-per-interval
    // sections, and only with WrittenAt.
    if (options.WrittenAt && &window == &graphs_.PacketDelays) page += FiguresLine(figures_.TestDelays());
    if (options.WrittenAt && &window == &graphs_.JitterPerInterval) page += FiguresLine(figures_.TestJitter());
    page += std::string("<HR>") + kEnd;
    if (&window != &graphs_.ReceivedSequence) page += std::string("<P>") + kEnd;
  }

  TFormGraphDelayAndJitterDistribution& pies = graphs_.DelayAndJitterDistribution;
  const std::array<std::pair<bool, std::pair<const TPieChart*, const char*>>, 2> distributions = {{
      {options.DelayDistribution, {&pies.ChartDelayDistribution, "DelayDistribution"}},
      {options.JitterDistribution, {&pies.ChartJitterDistribution, "JitterDistribution"}},
  }};
  for (const auto& [chosen, chart] : distributions) {
    if (!chosen) continue;
    // Distribution charts are always bitmaps, whatever UseGif says.
    const std::string name = prefix + chart.second + ".BMP";
    std::string error;
    if (!pies.SaveChartAsBitmap(*chart.first, base + name, error)) {
      LogMessage(TLogEntryType::Prg_Error, "", "Picture " + base + name + " not written: " + error);
      continue;
    }
    page += "<H4> " + HtmlText(chart.first->Title()) + ": </H4> <P>" + kEnd;
    page += ImageLine(name);
    page += std::string("<HR>") + kEnd + "<P>" + kEnd;
  }

  page += std::string("</BODY>") + kEnd + "</HTML>" + kEnd;

  const std::string fileName = base + prefix + "RESULTS.HTML";
  std::string error;
  // On failure the error is logged, lastPage_ keeps the earlier page and an empty name is
  // returned.
  if (!WriteFileAtomic(fileName, page, error)) {
    LogMessage(TLogEntryType::Prg_Error, "", error);
    return {};
  }
  lastPage_ = fileName;
  return fileName;
}

}  // namespace corv
