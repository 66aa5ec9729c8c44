/*
 * The client filter's logic: on showing it reloads the saved name fragments and fills the address
 * choice from the scanner's table, and on hiding it writes the fragments back. Each selection
 * builds one tick per table row, starting from the table's current ticks or from all-equal values.
 * The name and address filters may then only set further ticks. The result goes to the scanner,
 * which updates its grid and rewrites its client lists; filtering reads the table again, so it
 * sees whatever the previous apply left there.
 */
#include "sequences/form_filter_for_selecting_clients.h"

#include <algorithm>

#include "common/atomic_file.h"
#include "common/file_routines.h"
#include "common/text.h"
#include "frames/eth_addr.h"
#include "results/program_log.h"

namespace corv {

TFormFilterForSelectingClients::TFormFilterForSelectingClients(TFormAddressScan& scanner, std::string configDir)
    : Form("FormFilterForSelectingClients", kCaption),
      CheckBoxSelectByName(*this, "CheckBoxSelectByName", "Clients which names", true),
      MemoSelectByName(*this, "MemoSelectByName"),
      CheckBoxSelectByIPAddr(*this, "CheckBoxSelectByIPAddr", "Clients which IP-Addresses start with:", false),
      ComboBoxSelectByIPAddr(*this, "ComboBoxSelectByIPAddr", {}, true),
      BtnAddToSelection(*this, "BtnAddToSelection", "Add these to current selection"),
      BtnSelectOnlyThese(*this, "BtnSelectOnlyThese", "Select only these clients"),
      BtnSelectNone(*this, "BtnSelectNone", "Select None"),
      BtnSelectAll(*this, "BtnSelectAll", "Select All"),
      BtnOk(*this, "BtnOk", "Ok"),
      BtnHelp(*this, "BtnHelp", "&Help"),
      scanner_(scanner),
      configDir_(std::move(configDir)) {
  SetHelpAnchor("#SelectEchoClients");
  // Defaults until LoadFilters replaces them from the saved file; the empty lines are skipped by
  // TickByName and match nothing.
  MemoSelectByName.SetLines({"ip21", "", "ip200", "ip400", "ip3000", "", ""});
  ComboBoxSelectByIPAddr.SetText("ip");

  BtnAddToSelection.OnClick = [this] { ApplyClientFilters(); };
  BtnSelectOnlyThese.OnClick = [this] { SelectOnlyFilteredClients(); };
  BtnSelectNone.OnClick = [this] { SelectNoClients(); };
  BtnSelectAll.OnClick = [this] { SelectAllClients(); };
  // Ok only hides the window; OnHide is what saves the fragments.
  BtnOk.OnClick = [this] { Hide(); };
  BtnHelp.OnClick = [this] { ShowHelp(); };
}

void TFormFilterForSelectingClients::ShowModal() {
  if (ModalRunner) {
    ModalRunner();
  } else {
    Show();
  }
}

void TFormFilterForSelectingClients::OnShow() {
  LoadFilters();
  FillNetworkChoice();
}

// The fragments are kept for the next opening; a failed write is logged and the memo
// keeps them for this run.
void TFormFilterForSelectingClients::OnHide() {
  std::string text;
  // Every line, the last one included, ends with "\r\n".
  for (const std::string& line : MemoSelectByName.Lines()) text += line + "\r\n";
  std::string error;
  if (!WriteFileAtomic(FiltersPath(), text, error)) LogMessage(TLogEntryType::Prg_Error, "", error);
}

void TFormFilterForSelectingClients::LoadFilters() {
  const WholeFile file = ReadWholeFileChecked(FiltersPath());
  if (!file.Ok()) return;  // none yet: the memo keeps what it holds
  std::string text = file.Content;
  // A file that is not valid UTF-8 is read as Latin-1 and converted, so it still loads.
  if (!IsValidUtf8(text)) text = Latin1ToUtf8(text);
  std::vector<std::string> lines;
  ForEachLine(text, [&lines](std::string_view line) { lines.emplace_back(line); });
  MemoSelectByName.SetLines(std::move(lines));
}

// The network parts of the table's addresses, by address class, in table order.
void TFormFilterForSelectingClients::FillNetworkChoice() {
  std::vector<std::string> networks;
  const TScanTable& table = scanner_.Table();
  if (!table.Empty()) {
    for (int r = 0; r < table.RowCount(); ++r) {
      TIpAddress a;
      // A row whose address cell does not parse adds no network.
      if (!TextToIp(table.Cell(ScanColIp, r), a)) continue;
      std::string network = NetworkText(a);
      // Duplicates are skipped and first-seen order is kept, so item 0 is the network of the first
      // parsable row.
      if (std::find(networks.begin(), networks.end(), network) == networks.end()) networks.push_back(network);
    }
  }
  const bool any = !networks.empty();
  ComboBoxSelectByIPAddr.SetItems(std::move(networks));
  // With no networks the edit text stays as it was, e.g. the constructor's "ip"; otherwise the
  // first network replaces it.
  if (any) ComboBoxSelectByIPAddr.SetItemIndex(0);
  if (any) ComboBoxSelectByIPAddr.SetText(ComboBoxSelectByIPAddr.Items()[0]);
}

std::vector<bool> TFormFilterForSelectingClients::CurrentTicks() const {
  const TScanTable& table = scanner_.Table();
  std::vector<bool> ticks;
  // An empty table gives an empty vector, so every button then hands the scanner no ticks.
  if (table.Empty()) return ticks;
  for (int r = 0; r < table.RowCount(); ++r) ticks.push_back(table.Tagged(r));
  return ticks;
}

// The two names are joined by a blank, so a fragment of one blank matches every row,
// and an empty line matches none.
void TFormFilterForSelectingClients::TickByName(std::vector<bool>& ticks) const {
  const TScanTable& table = scanner_.Table();
  std::vector<std::string> fragments;
  for (const std::string& line : MemoSelectByName.Lines()) {
    // Fragments and names are both upper-cased, so the match ignores ASCII case: "ip21" finds
    // "IP210".
    if (!line.empty()) fragments.push_back(UpperAscii(line));
  }
  for (std::size_t r = 0; r < ticks.size(); ++r) {
    const int row = static_cast<int>(r);
    const std::string names =
        UpperAscii(table.Cell(ScanColDnsName, row)) + " " + UpperAscii(table.Cell(ScanColNetBiosName, row));
    for (const std::string& fragment : fragments) {
      if (names.find(fragment) != std::string::npos) {
        // A match only sets a tick; rows it does not match keep theirs.
        ticks[r] = true;
        break;
      }
    }
  }
}

// On the text: "192.168.1" also takes 192.168.10.7.
void TFormFilterForSelectingClients::TickByAddress(std::vector<bool>& ticks) const {
  const std::string prefix = ComboBoxSelectByIPAddr.Text();
  // An empty prefix ticks nothing, rather than every row.
  if (prefix.empty()) return;
  const TScanTable& table = scanner_.Table();
  for (std::size_t r = 0; r < ticks.size(); ++r) {
    if (table.Cell(ScanColIp, static_cast<int>(r)).starts_with(prefix)) ticks[r] = true;
  }
}

void TFormFilterForSelectingClients::Apply(const std::vector<bool>& ticks) {
  scanner_.SetTaggedRows(ticks);
  scanner_.WriteClientLists();
}

void TFormFilterForSelectingClients::SelectAllClients() {
  Apply(std::vector<bool>(CurrentTicks().size(), true));
}

void TFormFilterForSelectingClients::SelectNoClients() {
  Apply(std::vector<bool>(CurrentTicks().size(), false));
}

void TFormFilterForSelectingClients::ApplyClientFilters() {
  std::vector<bool> ticks = CurrentTicks();
  if (CheckBoxSelectByName.Checked()) TickByName(ticks);
  if (CheckBoxSelectByIPAddr.Checked()) TickByAddress(ticks);
  Apply(ticks);
}

void TFormFilterForSelectingClients::SelectOnlyFilteredClients() {
  // The cleared ticks are applied, and the lists written, before ApplyClientFilters reads the
  // table again; without this step the filters would only add to the old selection.
  SelectNoClients();
  ApplyClientFilters();
}

}  // namespace corv
