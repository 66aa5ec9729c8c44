/*
 * Backs the window that writes a single test's results as a web page and opens saved pages. Pages
 * live in named folders under a root that is passed in, which CreateSingleTestsRoot makes under
 * the program folder. The write button makes the folder, asks before replacing an existing page
 * and hands the check-box choices gathered by Options to the page writer. The view buttons open
 * either the page in the folder named by the read edit or the writer's last page.
 * UpdateViewButtons enables them from the file's presence and the writer's record, and runs after
 * construction, on each read-edit change, on showing, after browsing and after writing.
 */
#include "results/form_store_single_test_results.h"

#include <filesystem>
#include <system_error>

namespace corv {

namespace {

bool MakeFolder(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // True when the folder exists afterwards, whether it was just made or already there; the
  // error-code overloads keep failures from throwing.
  return std::filesystem::is_directory(folder, ec);
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  // Any error counts as the file being absent.
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

std::string CreateSingleTestsRoot(const std::string& programDir) {
  const std::string root = programDir + "Results(Single_Tests)/";
  // When the folder cannot be made, the program folder itself serves as the root.
  return MakeFolder(root) ? root : programDir;
}

TFormStoreSingleTestResultsToHTML::TFormStoreSingleTestResultsToHTML(const Services& services,
                                                                     TSingleTestPageWriter& writer,
                                                                     std::string singleTestsRoot)
    : Form("FormStoreSingleTestResultsToHTML", kCaption),
      EditSaveWebDirName(*this, "EditSaveWebDirName"),
      CheckBoxIncludeLog(*this, "CheckBoxIncludeLog", "Text of Main Log", false),
      CheckBoxIncludePercGraphics(*this, "CheckBoxIncludePercGraphics", "Graphics of received frames percentage", true),
      CheckBoxIncludeRedGreenGraphics(*this, "CheckBoxIncludeRedGreenGraphics",
                                      "Detailed graphics of sequence of received and missing frames", true),
      CheckBoxIncludeDelayGraphics(*this, "CheckBoxIncludeDelayGraphics", "Detailed graphics of Delays for each packet",
                                   true),
      CheckBoxIncludeDelayGraphicsPerInterval(*this, "CheckBoxIncludeDelayGraphicsPerInterval",
                                              "Graphics of Delays per Interval", true),
      CheckBoxIncludeJitterGraphicsPerInterval(*this, "CheckBoxIncludeJitterGraphicsPerInterval",
                                               "Graphics of Jitter per Interval", true),
      CheckBoxIncludeDelayDistribution(*this, "CheckBoxIncludeDelayDistribution", "Graphic for Distribution of Delay",
                                       true),
      CheckBoxIncludeJitterDistribution(*this, "CheckBoxIncludeJitterDistribution",
                                        "Graphic for Distribution of Jitter", true),
      BtnStoreResultsToHTML(*this, "BtnStoreResultsToHTML", "Write Web Page"),
      EditReadWebDirName(*this, "EditReadWebDirName"),
      BtnBrowse(*this, "BtnBrowse"),
      BtnViewResultsHTML(*this, "BtnViewResultsHTML", "View this Web Page"),
      BtnViewLastResults(*this, "BtnViewLastResults", "View last saved Web Page"),
      BtnOK(*this, "BtnOK", "OK"),
      BtnHelp(*this, "BtnHelp", "&Help"),
      services_(services),
      writer_(writer),
      root_(std::move(singleTestsRoot)) {
  SetHelpAnchor("#StoreToHTML");
  BtnBrowse.SetHint("Browse Direcories.");
  BtnStoreResultsToHTML.OnClick = [this] { BtnStoreResultsToHTMLClick(); };
  BtnBrowse.OnClick = [this] { BtnBrowseClick(); };
  BtnViewResultsHTML.OnClick = [this] { BtnViewResultsHTMLClick(); };
  BtnViewLastResults.OnClick = [this] { BtnViewLastResultsClick(); };
  BtnOK.OnClick = [this] { BtnOKClick(); };
  BtnHelp.OnClick = [this] { FormHelp(); };
  EditReadWebDirName.OnChange = [this] { UpdateViewButtons(); };
  // Runs once here so the view buttons match the state before the first showing.
  UpdateViewButtons();
}

TSingleTestPageOptions TFormStoreSingleTestResultsToHTML::Options() const {
  TSingleTestPageOptions o;
  // GIF output and the written-at stamp are always on; the other choices follow the check boxes.
  o.UseGif = true;
  o.WrittenAt = true;
  o.IncludeLog = CheckBoxIncludeLog.Checked();
  o.ReceivedPercentage = CheckBoxIncludePercGraphics.Checked();
  o.ReceivedSequence = CheckBoxIncludeRedGreenGraphics.Checked();
  o.PacketDelays = CheckBoxIncludeDelayGraphics.Checked();
  o.DelayPerInterval = CheckBoxIncludeDelayGraphicsPerInterval.Checked();
  o.JitterPerInterval = CheckBoxIncludeJitterGraphicsPerInterval.Checked();
  o.DelayDistribution = CheckBoxIncludeDelayDistribution.Checked();
  o.JitterDistribution = CheckBoxIncludeJitterDistribution.Checked();
  return o;
}

std::string TFormStoreSingleTestResultsToHTML::ReadPageFileName() const {
  // Example: root ".../Results(Single_Tests)/" and edit "AA-BB" give
  // ".../Results(Single_Tests)/AA-BB/" followed by kPageName.
  return root_ + EditReadWebDirName.Text() + "/" + kPageName;
}

void TFormStoreSingleTestResultsToHTML::UpdateViewButtons() {
  BtnViewResultsHTML.SetEnabled(FileExists(ReadPageFileName()));
  BtnViewLastResults.SetEnabled(!writer_.LastSingleTestPage().empty());
}

std::string TFormStoreSingleTestResultsToHTML::BtnStoreResultsToHTMLClick() {
  const std::string folder = root_ + EditSaveWebDirName.Text();
  // A folder that cannot be made ends the write with an empty result and no message.
  if (!MakeFolder(folder)) return {};
  // The writer gets the folder as typed; base only adds a slash for the existence check.
  const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  if (FileExists(base + kPageName) && !services_.dialogs.AskYesNo(MsgIcon::Confirmation, "Overwrite last results ?")) {
    return {};
  }
  const std::string page = writer_.WriteSingleTestPage(folder, "", "Graphics for Corvameter single Echo Test",
                                                       Options(), "Graphical Results of single Corvameter Echo Test");
  // Refreshes the buttons so the new page and the writer's last-page record can be viewed at once.
  UpdateViewButtons();
  return page;
}

void TFormStoreSingleTestResultsToHTML::EditSaveWebDirNameExit() {
  std::string name = EditSaveWebDirName.Text();
  // Drops one trailing slash or backslash so the name joins the root as one folder; the folder is
  // then made at once and its result ignored.
  if (!name.empty() && (name.back() == '/' || name.back() == '\\')) name.pop_back();
  if (name != EditSaveWebDirName.Text()) EditSaveWebDirName.SetText(name);
  MakeFolder(root_ + name);
}

void TFormStoreSingleTestResultsToHTML::BtnBrowseClick() {
  FileDialogOptions options;
  options.Filter = "Corvameter HTML Results|RESULTS.HTML";
  options.FileName = kPageName;
  options.InitialDir = root_;
  const std::optional<std::string> chosen = services_.dialogs.OpenFile(options);
  if (!chosen) return;
  // The last folder of the chosen page's path.
  std::string folder = std::filesystem::path(*chosen).parent_path().filename().string();
  // Any separator left is removed so the edit holds a single folder name.
  std::erase(folder, '\\');
  std::erase(folder, '/');
  EditReadWebDirName.SetText(folder);
  UpdateViewButtons();
}

void TFormStoreSingleTestResultsToHTML::BtnViewResultsHTMLClick() {
  // The file is checked again at click time, because it may be gone since the buttons were last
  // updated.
  if (FileExists(ReadPageFileName())) services_.browser.Open(ReadPageFileName());
}

void TFormStoreSingleTestResultsToHTML::BtnViewLastResultsClick() {
  if (!writer_.LastSingleTestPage().empty()) services_.browser.Open(writer_.LastSingleTestPage());
}

void TFormStoreSingleTestResultsToHTML::OnShow() {
  // The peer's MAC text, when the hook is set and returns text, fills only empty edits, so names
  // the user typed are kept.
  if (PeerMacText) {
    const std::string mac = PeerMacText();
    if (!mac.empty()) {
      if (EditSaveWebDirName.Text().empty()) EditSaveWebDirName.SetText(mac);
      if (EditReadWebDirName.Text().empty()) EditReadWebDirName.SetText(mac);
    }
  }
  UpdateViewButtons();
}

void TFormStoreSingleTestResultsToHTML::ShowModal() {
  // Runs the view's modal loop when one is set; otherwise it only shows the window.
  if (RunModal) {
    RunModal();
  } else {
    Show();
  }
}

}  // namespace corv
