#pragma once
// The sequence editor (caption "Corvameter Profile Editor:"): the table of a test
// sequence in a grid whose every cell can be typed into, and the ways to fill it
// without typing: tests for one echo client or for every client of the address
// scanner's lists, each for a series of simulated-connection counts, and the pop-up
// menu of the grid that sets a whole column or counts the connections up row by row.
// Below the grid the sequence is cleared, saved under another name, loaded, accepted
// (OK saves it under its name) or left (Cancel).
//
// The grid shows the table; what is typed into it goes straight into the table. The
// window is opened modally by the sequence runner and the sequence generator, after
// they have set the sequence name and filled the table: ShowModal runs RunModal (set by
// the view) and returns when the window is closed; without a view it only shows the
// model. The generator drives the controls it shares with the editor directly, so they
// are public like all controls.
//
// Window thread only.
#include <functional>
#include <string>
#include <vector>

#include "common/controls.h"
#include "common/form.h"
#include "common/services.h"
#include "sequences/form_test_type_edit.h"
#include "sequences/profile_editor_host.h"
#include "sequences/test_sequence_table.h"
#include "sequences/test_type_names.h"
#include "sequences/test_types.h"

namespace corv {

class TFormProfileEditor final : public Form, public TTestTypeNamesListener {
 public:
  static constexpr const char* kCaption = "Corvameter Profile Editor:";
  // The address scanner's lists of echo clients in the configuration folder, by mode
  // index (0 ICMP, 1 UDP port No 1, 2 UDP port No 2).
  static constexpr const char* kAddressListFiles[3] = {"AddrListPingTestOk.txt", "AddrListUDPPortNo1TestOk.txt",
                                                       "AddrListUDPPortNo2TestOk.txt"};
  // A series of simulated connections that steps past this ends with it.
  static constexpr int kMaxSimulatedConnections = 100;

  // Everything given must outlive the window. The window registers itself with the
  // test-type table for the names of its choice.
  TFormProfileEditor(const Services& services, TTestTypeTable& testTypes, TFormTestTypeEdit& testTypeEditor,
                     TProfileEditorHost& host);
  ~TFormProfileEditor() override;

  // The sequence being edited.
  TTestSequenceTable& Table() { return table_; }
  const TTestSequenceTable& Table() const { return table_; }
  // The name the sequence is saved under by OK (ProfilesDir + name + ".nts"); set
  // before the window is shown.
  const std::string& SequenceName() const { return sequenceName_; }
  void SetSequenceName(std::string name) { sequenceName_ = std::move(name); }
  // The file "Save Sequence as ..." wrote during this opening; empty when none.
  const std::string& SaveAsName() const { return saveAsName_; }

  // Shows the window modally through the view; shows the model only when no view is set.
  std::function<void()> RunModal;
  void ShowModal();

  // --- Controls: the test to add ---
  ComboBox ComboBoxTestType;
  Button BtnEditTestTypes;
  // The unit comes before the length: the settings are read in this order, and a
  // length is only kept within the range of its own unit.
  RadioGroup RadioGroupSecMinHour;
  SpinEdit SpinEditTestLength;
  CheckBox CheckBoxWriteGraphics;
  SpinEdit SpinEditStartNoOfSimulatedConnections;
  SpinEdit SpinEditEndNoOfSimulatedConnections;
  SpinEdit SpinEditStepNoOfSimulatedConnections;
  // --- Add single Test ---
  RadioGroup RadioGroupICMPOrUDP;
  ComboBox ComboBoxDestIPAddr;
  Label LblCountAddrList;
  Button BtnAddTestForSingleAddress;
  // --- Add group of Tests for all ---
  Button BtnAddTestForAllICMPEchos;
  Button BtnAddTestForAllUDPPortNo1Echos;
  Button BtnAddTestForAllUDPPortNo2Echos;
  Button BtnAddTestForAllEchos;
  // --- The sequence ---
  // The caption above the grid: name, number of tests and the time they need.
  Label PanelSequenceCaption;
  Grid StringGridTestSequence;
  Button BtnClear;
  Button BtnSaveProfileAs;
  Button BtnLoadProfile;
  Button BtnOk;
  Button BtnCancel;
  Button BtnHelp;
  // --- The grid's pop-up menu (PopupMenuGrid) ---
  MenuItem PopUpMenuItemSetColumn;
  MenuItem PopUpMenuIncrementValue;

  // --- Handlers ---
  void BtnEditTestTypesClick();
  // The unit of the test length: its range follows.
  void RadioGroupSecMinHourClick();
  // The mode of single tests: the client list follows.
  void RadioGroupICMPOrUDPClick();
  void BtnAddTestForSingleAddressClick();
  void BtnAddTestForAllICMPEchosClick() { AddTestsForAllClients(0); }
  void BtnAddTestForAllUDPPortNo1EchosClick() { AddTestsForAllClients(1); }
  void BtnAddTestForAllUDPPortNo2EchosClick() { AddTestsForAllClients(2); }
  void BtnAddTestForAllEchosClick();
  void BtnClearClick();
  void BtnSaveProfileAsClick();
  void BtnLoadProfileClick();
  void BtnOkClick();
  void BtnCancelClick();
  void PopUpMenuItemSetColumnClick();
  void PopUpMenuIncrementValueClick();

  // --- The grid ---
  // Grid rows are the table's rows: row 0 the header, row r > 0 test r.
  bool StringGridTestSequenceCanEditCell(int col, int row) const;
  void StringGridTestSequenceSetEditText(int col, int row, const std::string& text);
  // The cell's colour in a test row; DefaultColor where the grid's own is kept.
  Rgb StringGridTestSequenceGetCellColor(int col, int row) const;
  // The hint of a column's header cell; empty outside the grid.
  static std::string StringGridTestSequenceHeaderHint(int col);
  // A click on a column title sorts the tests by that column.
  void StringGridTestSequenceTitleClick(int col);
  // A left click on a cell: remembers it for the pop-up menu, and a click on the
  // graphics cell of a test switches it.
  void StringGridTestSequenceClick(int col, int row);
  // A right click on a cell: remembers it and words the pop-up menu for its column.
  void PopupMenuGridPopup(int col, int row);

  // --- Operations ---
  // Adds one test built from the controls (test type, test length and unit) and the
  // values given; false when the sequence is full.
  bool AddSequenceTest(const std::string& client, int modeIndex, int frameLength, int delay, int connections, int dscp,
                       bool writeGraphics);
  // The delay and packet length of the chosen test type. Without a choice a warning is
  // shown; false then, and also when the type has no delay or no packet length.
  bool GetSelectedTestTypeValues(int& delay, int& packetLength);
  // The number of lines of a file in the configuration folder; 0 when it is missing.
  int CountAddressListEntries(const std::string& fileName) const;
  // The caption above the grid.
  void UpdateSequenceCaption();
  // Seconds per unit of the test length (1, 60 or 3600).
  int TestLengthFactor() const;

  // --- TTestTypeNamesListener ---
  void TestTypeNamesChanged(const std::vector<std::string>& names) override;

 protected:
  void OnShow() override;

 private:
  // Adds the tests for every client of one list; false when adding stopped at the
  // sequence's limit (a list without clients, or no test type, counts as done).
  bool AddTestsForAllClients(int modeIndex);
  // Adds the series of simulated-connection counts for one client; false when the
  // sequence is full.
  bool AddTestSeries(const std::string& client, int modeIndex, int packetLength, int delay);
  void LoadAddressList();
  void ApplyPortCaptions();
  void UpdateGroupButtons();
  void UpdateAddForButton();
  // Brings the grid, the caption and the column widths up to date after tests were added.
  void EndAdding(bool hideGrid);

  void TableChanged(int row);
  void FillGrid();
  void FillRow(int row);
  void ShowAddedRow();
  void SizeColumns(int fromRow = 0);

  Services services_;
  TTestTypeTable& testTypes_;
  TFormTestTypeEdit& testTypeEditor_;
  TProfileEditorHost& host_;
  TTestSequenceTable table_;
  std::string sequenceName_;
  std::string saveAsName_;
  // The cell the pop-up menu was prepared for.
  int popupCol_ = -1;
  int popupRow_ = -1;
  // Set while tests are added one after another: the grid is filled once at the end.
  bool adding_ = false;
};

}  // namespace corv
