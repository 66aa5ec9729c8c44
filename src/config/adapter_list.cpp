/*
 * Reads the operating system's IP configuration into an adapter list. The configured writer puts
 * the listing into a file in the program folder, and that file is parsed with labels taken from a
 * definitions file. Refresh clears all state, asks the setup callbacks for version and language,
 * loads labels and runs the listing. When no description line turns up, it retries with the other
 * language and a second file, then parses and builds the parallel look-up lists. Every problem
 * becomes an error line whose text comes from ErrorText. A module-level pointer holds the
 * program's instance for RefreshIPConfig.
 */
#include "config/adapter_list.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

#include "common/file_routines.h"
#include "common/text.h"
#include "config/ipconfig_renderer.h"
#include "config/os_info.h"
#include "config/program_folders.h"

namespace corv {

namespace {

constexpr const char* kOutputFile = "ipconfig_out.txt";
constexpr const char* kSecondOutputFile = "ipcg.tx2";

bool FileExists(const std::string& path) {
  return ::access(path.c_str(), F_OK) == 0;
}

// Exact, case-sensitive comparison; returns the first matching index, or -1 when there is no match
// or the list is empty.
int IndexIn(const std::vector<std::string>& list, const std::string& text) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i] == text) return static_cast<int>(i);
  }
  return -1;
}

TIpConfigAdapterList* g_ipConfigAdapterList = nullptr;

}  // namespace

// Delegates with empty callbacks so that the Setup constructor fills in the system defaults.
TIpConfigAdapterList::TIpConfigAdapterList() : TIpConfigAdapterList(Setup{Folders().ProgramDir, {}, {}, {}}) {}

TIpConfigAdapterList::TIpConfigAdapterList(Setup setup) : setup_(std::move(setup)) {
  // Each empty callback is replaced here, so Refresh can call all three without checking them.
  if (!setup_.VersionName) setup_.VersionName = WindowsVersionName;
  if (!setup_.LanguageName) setup_.LanguageName = WindowsLanguageName;
  if (!setup_.RunIpconfig) setup_.RunIpconfig = WriteIpconfigListing;
}

const TAdapterRecord* TIpConfigAdapterList::Adapter(int index) const {
  // Covers negative indexes as well as an empty adapter list.
  if (index < 0 || index >= static_cast<int>(listing_.Adapters.size())) return nullptr;
  return &listing_.Adapters[static_cast<std::size_t>(index)];
}

// Replaces an existing entry for the kind, so each kind has at most one stored text and the latest
// call wins.
void TIpConfigAdapterList::SetErrorText(int kind, std::string text) {
  for (auto& entry : errorTexts_) {
    if (entry.first == kind) {
      entry.second = std::move(text);
      return;
    }
  }
  errorTexts_.emplace_back(kind, std::move(text));
}

std::string TIpConfigAdapterList::ErrorText(int kind) const {
  // A kind counts as having its own text only when its built-in text differs from kind 0's.
  // Otherwise the lookup uses key 0, so a text set for such a kind is never read.
  const bool ownText = BuiltInIpconfigErrorText(kind) != BuiltInIpconfigErrorText(0);
  const int key = ownText ? kind : 0;
  for (const auto& entry : errorTexts_) {
    if (entry.first == key) return entry.second;
  }
  return BuiltInIpconfigErrorText(key);
}

void TIpConfigAdapterList::AddError(int kind, const std::string& detail) {
  // Text and detail are joined without a separator, which is why the details built in this file
  // begin with " (". The kind also goes into the set, so HasErrorKind works even if the same kind
  // is added twice.
  errors_.push_back(ErrorText(kind) + detail);
  errorKinds_.insert(kind);
}

void TIpConfigAdapterList::LoadLabels(const std::string& language) {
  const std::string file = setup_.ProgramDir + kIpconfigDefinitionsFileName;
  // Of the three outcomes, the two failures become errors whose detail names the file and, for a
  // missing section, the section name as well.
  switch (LoadIpconfigLabels(labels_, file, version_, language)) {
    case LabelLoad::kNoFile: AddError(kErrNoDefinitionsFile, " (" + file + ")"); break;
    case LabelLoad::kNoSection:
      AddError(kErrNoSection, " (" + file + "," + IpconfigSectionName(version_, language) + ")");
      break;
    case LabelLoad::kLoaded: break;
  }
}

std::vector<std::string> TIpConfigAdapterList::RunAndRead(const std::string& fileName) {
  const std::string path = setup_.ProgramDir + fileName;
  // Deleting an older listing first means the existence check below only passes for a file written
  // by this run.
  if (FileExists(path)) ::unlink(path.c_str());
  std::string failure;
  // A failing writer is recorded with its reason, but a file it did leave is still read and
  // parsed.
  if (!setup_.RunIpconfig(path, failure)) AddError(kErrCommandFailed, failure);
  if (!FileExists(path)) {
    // A missing file yields no lines, which count zero description lines and lead Refresh to try
    // the other language.
    AddError(kErrNoOutputFile, " (" + path + ")");
    return {};
  }
  return ListingLines(ReadWholeFile(path));
}

void TIpConfigAdapterList::Refresh() {
  // Everything is reset so that nothing from the previous refresh survives, including labels,
  // which go back to their built-in values.
  labels_ = IpconfigLabels{};
  listing_ = {};
  errors_.clear();
  errorKinds_.clear();
  macList_.clear();
  ipList_.clear();
  descriptionList_.clear();

  // 1. Version and language.
  version_ = setup_.VersionName();
  language_ = setup_.LanguageName();
  // A language name beginning with '.' is recorded as unknown, but loading still goes on with it;
  // the same holds for the version text "Unbekannt" below.
  if (!language_.empty() && language_[0] == '.') AddError(kErrLanguageUnknown, " (" + language_ + ")");
  if (version_ == "Unbekannt") AddError(kErrVersionUnknown, " (" + version_ + ")");

  // 2. Labels; 3. the listing.
  LoadLabels(language_);
  std::vector<std::string> lines = RunAndRead(kOutputFile);

  // 4. No adapter block: the other language.
  if (CountLabelLines(lines, labels_.Description) == 0) {
    // Compared case-insensitively: "English" in any case gives "Deutsch", and every other name
    // gives "English". The second listing replaces the first only if it has at least one
    // description line; errors from both attempts stay in the list.
    const std::string other = LowerAscii(language_) == "english" ? "Deutsch" : "English";
    LoadLabels(other);
    std::vector<std::string> second = RunAndRead(kSecondOutputFile);
    if (CountLabelLines(second, labels_.Description) > 0) {
      lines = std::move(second);
      language_ = other;
    }
  }

  // 5., 6. The global part and the adapters.
  listing_ = ParseIpconfigListing(lines, labels_);

  // 7. The look-up lists.
  for (const TAdapterRecord& r : listing_.Adapters) {
    // Filled in adapter order, so an index in any look-up list is also an index into Adapters().
    // Descriptions are trimmed here, so IndexOfDescription expects trimmed text.
    macList_.push_back(r.Mac);
    ipList_.push_back(r.Ip);
    descriptionList_.push_back(Trim(r.Description));
  }
}

int TIpConfigAdapterList::IndexOfMac(const std::string& macText) const {
  return IndexIn(macList_, macText);
}

int TIpConfigAdapterList::IndexOfDescription(const std::string& trimmedDescription) const {
  return IndexIn(descriptionList_, trimmedDescription);
}

TIpConfigAdapterList* IpConfigAdapterList() {
  // The pointer is not owned here; SetIpConfigAdapterList only stores what it is given.
  return g_ipConfigAdapterList;
}

void SetIpConfigAdapterList(TIpConfigAdapterList* list) {
  g_ipConfigAdapterList = list;
}

void RefreshIPConfig(Dialogs& dialogs) {
  // Without a list, only the dialog appears. Errors from a refresh itself are collected and never
  // shown here.
  if (g_ipConfigAdapterList == nullptr) {
    dialogs.Error("RefreshIPConfigInfo: Adapterlist has not been created!");
    return;
  }
  g_ipConfigAdapterList->Refresh();
}

}  // namespace corv
