/*
 * Builds the HTML report of a sequence run and keeps the report window's state. GenerateHtmlReport
 * takes the results page made with the memo's header and cuts off its closing tags. It then
 * appends the summary line, the call-quality block and, depending on the graphics choice, a
 * TestBlock per selected row, closes the page, writes it atomically and opens it in the browser.
 * TestBlock reads the single-test page linked from a row's client cell, but only when IsPageLink
 * accepts the link, and copies its body with image paths made relative to the report's folder.
 * OnShow loads the header file and the table info into the window; OnHide writes the header back
 * and hands the customer name to the results window and the table.
 */
#include "results/form_report_config.h"

#include <charconv>
#include <filesystem>
#include <set>
#include <vector>

#include "common/atomic_file.h"
#include "common/file_routines.h"
#include "common/text.h"
#include "results/html_pages.h"
#include "results/quality_file.h"
#include "results/result_file_names.h"

namespace corv {

namespace {

constexpr std::string_view kEnd = "\r\n";
// The results page's closing tags, cut off before blocks are appended and put back at the end.
constexpr std::string_view kPageEnd = "</BODY>\r\n</HTML>\r\n";
constexpr std::string_view kAllPassedQuestion =
    "All results in this test sequence are positive. You have selected to include graphics of only the tests with "
    "negative results.\rWould you like to show graphics for all tests in the report?";

std::vector<std::string> TextLines(const std::string& content) {
  // Content that is not valid UTF-8 is taken as Latin-1 and converted before it is split into
  // lines.
  const std::string text = IsValidUtf8(content) ? content : Latin1ToUtf8(content);
  std::vector<std::string> lines;
  for (const std::string_view line : SplitLines(text)) lines.emplace_back(line);
  return lines;
}

// Whether a link may name a page of the report: relative, and never climbing above the
// results folder (the single-test pages lie in folders below it).
bool IsPageLink(const std::string& link) {
  // Each slash-separated segment of the decoded path is checked, and any segment exactly equal to
  // ".." rejects the link. Example: "tests/../x.html" fails at its second segment, while
  // "a..b/p.html" passes.
  if (!IsRelativeLink(link)) return false;
  const std::string path = DecodeRelativeLink(link);
  for (std::size_t at = 0;;) {
    const std::size_t slash = path.find('/', at);
    if (path.substr(at, slash == std::string::npos ? std::string::npos : slash - at) == "..") return false;
    if (slash == std::string::npos) return true;
    at = slash + 1;
  }
}

// The shortest form, with a decimal point whatever the locale says.
std::string Figure(double value) {
  char text[32];
  // to_chars writes no terminator, so the string is built from the returned end pointer; 32
  // characters hold the shortest form of any double.
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

}  // namespace

std::string CallQualityReportBlock(const TResultTable& table) {
  std::vector<const TTestQuality*> tests;
  std::set<TCodec> codecs;
  // Walks rows 1 up to but not including the summary row, in table order. Codecs with a known
  // model go into a set, so each model is described once, in the set's order.
  for (int row = 1; row < table.SummaryRow(); ++row) {
    if (const TTestQuality* q = QualityOfRow(table, row)) {
      tests.push_back(q);
      if (CodecModel(q->Codec)) codecs.insert(q->Codec);
    }
  }
  if (tests.empty()) return {};
  std::string block;
  const auto line = [&block](const std::string& text) { block += text + std::string(kEnd); };
  line("<P><B>Call quality</B><BR>");
  line("<SMALL>" + HtmlText(CallQualityAssumptions(TCodec::Unknown)) + ".");
  for (const TCodec codec : codecs) {
    // The model lookup cannot come back empty here, because only codecs whose lookup succeeded
    // entered the set.
    const TCodecModel& m = *CodecModel(codec);
    line("<BR>" + HtmlText(std::string(m.Name) + ": " + m.Variant + " (Ie " + Figure(m.Ie) + ", Bpl " + Figure(m.Bpl) +
                           ", look-ahead " + Figure(m.LookAheadMs) + " ms)."));
  }
  line("</SMALL><P>");
  line("<TABLE BORDER=\"1\" CELLSPACING=\"0\" CELLPADDING=\"2\">");
  line(
      "<TR><TD><B>Test</B></TD><TD><B>Client</B></TD><TD><B>Testtype</B></TD><TD><B>Codec</B></TD>"
      "<TD><B>R</B></TD><TD><B>MOS</B></TD><TD><B>Rating</B></TD><TD><B>One-way delay (ms)</B></TD>"
      "<TD><B>Round trip min/avg/max (&micro;s)</B></TD><TD><B>Jitter (&micro;s)</B></TD></TR>");
  for (const TTestQuality* q : tests) {
    const std::optional<TCallQuality>& e = q->Estimate;
    // Rating: the reason when there is no estimate, the model's band when the estimate is in
    // range, and otherwise the out-of-range text.
    std::string rating = "no estimate (" + q->NoEstimate + ")";
    if (e) rating = e->OutOfRange.empty() ? e->Band : "outside the model's range: " + e->OutOfRange;
    // The round-trip and jitter cells stay empty when the record holds no timing figures.
    const std::string us =
        q->Us ? std::to_string(q->Us->Min) + " / " + std::to_string(q->Us->Avg) + " / " + std::to_string(q->Us->Max)
              : "";
    const std::string cells[] = {q->TestNumber,
                                 q->Client,
                                 q->TestType,
                                 CodecText(q->Codec),
                                 e ? RFactorText(e->R) : "",
                                 e ? MosText(e->Mos) : "",
                                 rating,
                                 e ? OneWayDelayText(e->OneWayDelayMs) : "",
                                 us,
                                 q->Us ? std::to_string(q->Us->Jitter) : ""};
    std::string tr = "<TR>";
    // Every cell goes through HtmlText, so test data is written as text and cannot add markup.
    for (const std::string& cell : cells) tr += "<TD>" + HtmlText(cell) + "</TD>";
    line(tr + "</TR>");
  }
  line("</TABLE>");
  return block;
}

TFormReportConfig::TFormReportConfig(const Services& services, TFormProfileResults& results, std::string configDir)
    : Form("FormReportConfig", kCaption),
      MemoReportHeader(*this, "MemoReportHeader"),
      EditCustomername(*this, "EditCustomername"),
      RadioGroupIncludeGraphics(
          *this, "RadioGroupIncludeGraphics", "Include detailed graphics for single tests:",
          {"include no graphics", "for all tests with negative results", "for all completed tests"}),
      EditFilename(*this, "EditFilename", "Report.html"),
      LblDirectory(*this, "LblDirectory"),
      LblTestResult(*this, "LblTestResult"),
      BtnGenerateHTMLReport(*this, "BtnGenerateHTMLReport", "Generate HTML Report"),
      BtnHelp(*this, "BtnHelp", "&Help"),
      BtnClose(*this, "BtnClose", "Close"),
      services_(services),
      results_(results),
      configDir_(std::move(configDir)) {
  // Graphics default to failed tests before SetStorage ties the choice to
  // ReportConfig/IncludeGraphics.
  RadioGroupIncludeGraphics.SetItemIndex(kFailedTests);
  RadioGroupIncludeGraphics.SetStorage("ReportConfig", "IncludeGraphics");
  SetHelpAnchor("#ReportConfig");
  BtnGenerateHTMLReport.OnClick = [this] { GenerateHtmlReport(); };
  BtnHelp.OnClick = [this] { FormHelp(); };
  BtnClose.OnClick = [this] { BtnCloseClick(); };
}

std::string TFormReportConfig::ResultsFolder() const {
  // An unset folder falls back to the results page's folder on every call, so it follows the
  // current results file.
  return resultsFolder_.empty() ? FolderPart(results_.Files.GetResultsFileName()) : resultsFolder_;
}

std::string TFormReportConfig::ReportFileName() const {
  // Plain concatenation, which relies on the folder ending with "/".
  return ResultsFolder() + EditFilename.Text();
}

void TFormReportConfig::OnShow() {
  const WholeFile header = ReadWholeFileChecked(HeaderFileName());
  // A missing or unreadable header file leaves the memo as it was.
  if (header.Ok()) MemoReportHeader.SetLines(TextLines(header.Content));
  EditCustomername.SetText(results_.Table.Info.CustomerName);
  LblDirectory.SetCaption("(located in Directory: " + ResultsFolder() + ")");
  LblTestResult.SetCaption(results_.Table.Info.ResultSummary);
}

void TFormReportConfig::OnHide() {
  // An emptied memo keeps the stored header: it comes back the next time.
  if (!MemoReportHeader.Lines().empty()) {
    std::string text;
    // Each line, the last one included, ends with CR LF.
    for (const std::string& line : MemoReportHeader.Lines()) text += line + std::string(kEnd);
    std::string error;
    if (!WriteFileAtomic(HeaderFileName(), text, error)) services_.dialogs.Error(error);
  }
  // The customer name goes both into the results window's edit and into the table info that the
  // report reads.
  results_.EditCustomername.SetText(EditCustomername.Text());
  results_.Table.Info.CustomerName = EditCustomername.Text();
}

std::string TFormReportConfig::GenerateHtmlReport() {
  TResultTable& table = results_.Table;
  const std::string fileName = ReportFileName();
  const std::string folder = FolderPart(fileName);

  std::string report = results_.Files.ResultsPageHtml(MemoReportHeader.Lines());
  // Appended blocks must land inside the body, so the closing tags are removed when the page ends
  // exactly with them and added again at the end.
  if (report.ends_with(kPageEnd)) report.resize(report.size() - kPageEnd.size());
  report += std::string(kEnd) + "<B>" + HtmlText(table.Info.ResultSummary) + "</B> <P>" + std::string(kEnd);
  report += CallQualityReportBlock(table);

  const int choice = RadioGroupIncludeGraphics.ItemIndex();
  // An empty table counts as zero tests, so no row is judged and no question is asked.
  const int tests = table.IsResultTableEmpty() ? 0 : table.TestRowCount();
  bool allTests = choice == kAllTests;
  if (choice == kFailedTests) {
    int failed = 0;
    for (int row = 1; row <= tests; ++row) {
      if (!table.JudgeResultRow(row).Passed()) ++failed;
    }
    // When every test passed, the failed-only choice would add no blocks, so the user may switch
    // to all tests; answering No leaves the report without test blocks.
    if (failed == 0 && tests > 0) {
      allTests = services_.dialogs.AskYesNo(MsgIcon::Confirmation, std::string(kAllPassedQuestion));
    }
  }
  // With allTests every row gets a block; otherwise only rows whose judged result did not pass get
  // one.
  if (choice > kNoGraphics) {
    for (int row = 1; row <= tests; ++row) {
      if (allTests || !table.JudgeResultRow(row).Passed()) report += TestBlock(row, folder);
    }
  }
  // Closes the page unless it still ends with the closing tag.
  if (!report.ends_with("</HTML>\r\n")) report += kPageEnd;

  std::string error;
  std::error_code ec;
  // The folder is made for a report outside the existing results folder; a failure here is not
  // checked, and the write below reports it.
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  if (!WriteFileAtomic(fileName, report, error)) {
    services_.dialogs.Error(error);
    return {};
  }
  // Only a report that was actually written becomes the last report.
  lastReport_ = fileName;
  services_.browser.Open(fileName);
  return fileName;
}

std::string TFormReportConfig::TestBlock(int row, const std::string& folder) {
  TResultTable& table = results_.Table;
  std::string link, text;
  const std::string& clientCell = table.Cell(TResultRow::ClientAddress, row);
  // The client cell must be an anchor whose target passes IsPageLink, and the page is read from
  // the report's folder plus the decoded link.
  if (!ParseHtmlAnchor(clientCell, link, text) || !IsPageLink(link)) return {};
  const WholeFile page = ReadWholeFileChecked(folder + DecodeRelativeLink(link));
  if (!page.Ok()) return {};
  // Example: the link "peer1/Results.html" gives subFolder "peer1/", while a link without a slash
  // leaves image paths unchanged.
  const std::size_t slash = link.find('/');
  const std::string subFolder = slash == std::string::npos ? "" : link.substr(0, slash + 1);

  // The colour first: working it out gives a failed result its marks.
  const std::string colour = CellBgColorAttribute(table, row, TResultRow::ResultText);
  const std::string number =
      HtmlText(table.Cell(TResultRow::TestNumber, row)) + " / " + std::to_string(table.TestRowCount());
  const std::string time =
      HtmlText(table.Cell(TResultRow::StartTime, row) + " - " + table.Cell(TResultRow::EndTime, row));
  const std::string result = HtmlText(table.Cell(TResultRow::ResultText, row));
  std::string block;
  const auto line = [&block](const std::string& text) { block += text + std::string(kEnd); };
  line("<P>");
  line("<hr noshade width=\"100%\" size=\"5\" align=\"left\">");
  line("<P>");
  line("<table border=\"1\" cellspacing=\"0\" cellpadding=\"0\">");
  line("<tr> <td> <B> Testnumber: </B> </td>");
  line("     <td> <B> " + number + "</B> </td> </tr>");
  line("<tr> <td> <B> Client: </B> </td>");
  line("     <td> <B> " + ResultCellHtml(clientCell) + "</B> </td> </tr>");
  line("<tr> <td> <B> Testtime: </B> </td>");
  line("     <td> <B> " + time + "</B> </td> </tr>");
  line("<tr> <td " + colour + "> <B> Testresult: </B> </td>");
  line("     <td " + colour + "> <B>" + result + "</B> </td> </tr>");
  line("</table>");

  // The page's body: its pictures lie in its folder, one below the report's.
  static constexpr std::string_view kImage = "<IMG SRC=\"";
  // Lines up to and including the "<!--EndTextHeader>" marker are skipped, so a page without the
  // marker adds only the data table.
  bool body = false;
  for (std::string& pageLine : TextLines(page.Content)) {
    if (!body) {
      body = pageLine.find("<!--EndTextHeader>") != std::string::npos;
      continue;
    }
    // Only the first image source on a line gets the subfolder prefix.
    if (const std::size_t image = pageLine.find(kImage); image != std::string::npos) {
      pageLine.insert(image + kImage.size(), subFolder);
    }
    line(pageLine);
  }
  return block;
}

void TFormReportConfig::ShowModal() {
  // Runs the view's modal loop when one is set; otherwise it only shows the window.
  if (RunModal) {
    RunModal();
  } else {
    Show();
  }
}

}  // namespace corv
