#pragma once
// TIpConfigAdapterList, the operating system's adapter list (the name TAdapterList belongs to
// the capture engine's adapter list, packet/capture_adapters.h): the operating
// system's IP configuration as the listing of "ipconfig /all" gives it, per adapter
// its description, hardware address, IPv4 address, mask, gateway, DHCP server, first
// DNS server and WINS servers, plus the host name and node type. The network configuration compares the
// user's network configuration with it.
//
// Refresh works as the program always has: the version and language names select a section of the
// definitions file (ProgramDir + "IPCONFIG_language_strings.txt") whose label texts
// replace the built-in German ones; the listing is written to ProgramDir +
// "ipconfig_out.txt" and parsed; when it has no description line the other language
// (English <-> Deutsch) is tried with a second listing "ipcg.tx2". Every problem goes
// to the error list (never shown here; the network configuration decides).
//
// On Linux the listing comes from WriteIpconfigListing (ipconfig_renderer.h), the
// version name is "Linux" and the language that of the locale (os_info.h); the shipped
// definitions file has "Linux|English" and "Linux|Deutsch" sections for it. Tests give
// their own listing writer, version and language.
//
// Each Refresh starts from the built-in labels and an empty error list.
//
// Window thread (one instance for the main program).
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/dialogs.h"
#include "config/ipconfig_parser.h"

namespace corv {

class TIpConfigAdapterList {
 public:
  struct Setup {
    std::string ProgramDir;  // ends with "/"
    // Default: WindowsVersionName, WindowsLanguageName.
    std::function<std::string()> VersionName;
    std::function<std::string()> LanguageName;
    // Writes the listing to the path. False when it cannot be produced, with the
    // failing command (or step) and its reason. Default: WriteIpconfigListing.
    std::function<bool(const std::string& path, std::string& failure)> RunIpconfig;
  };

  TIpConfigAdapterList();  // ProgramDir from Folders(), the system's sources
  explicit TIpConfigAdapterList(Setup setup);

  // RefreshIPConfig's work.
  void Refresh();

  int AdapterCount() const { return listing_.AdapterCount; }
  const std::vector<TAdapterRecord>& Adapters() const { return listing_.Adapters; }
  // The record of index, or null when there is none.
  const TAdapterRecord* Adapter(int index) const;
  const std::string& HostName() const { return listing_.HostName; }
  const std::string& NodeType() const { return listing_.NodeType; }
  const std::string& Version() const { return version_; }
  const std::string& Language() const { return language_; }
  // The labels in use after the last refresh (the gateway label is also the gateway's
  // display name in the network configuration).
  const IpconfigLabels& Labels() const { return labels_; }

  // The error list: the kind's text followed by its detail, one line per problem.
  const std::vector<std::string>& Errors() const { return errors_; }
  const std::set<int>& ErrorKinds() const { return errorKinds_; }
  bool HasErrorKind(int kind) const { return errorKinds_.count(kind) != 0; }

  // Replaces the text of an error kind (the network configuration takes them from the language file's
  // section "IPC"). Kind 0 is the text of every kind without a text of its own.
  void SetErrorText(int kind, std::string text);
  std::string ErrorText(int kind) const;

  // The look-up lists, parallel to Adapters(): the hardware-address text (without
  // "-"), the IPv4 address text, the description trimmed of blanks.
  const std::vector<std::string>& MacList() const { return macList_; }
  const std::vector<std::string>& IpList() const { return ipList_; }
  const std::vector<std::string>& DescriptionList() const { return descriptionList_; }
  // The index of the first adapter with this text, or -1.
  int IndexOfMac(const std::string& macText) const;
  int IndexOfDescription(const std::string& trimmedDescription) const;

 private:
  void AddError(int kind, const std::string& detail);
  void LoadLabels(const std::string& language);
  // Runs the listing into ProgramDir + fileName and reads its lines.
  std::vector<std::string> RunAndRead(const std::string& fileName);

  Setup setup_;
  IpconfigLabels labels_;
  IpconfigListing listing_;
  std::string version_;
  std::string language_;
  std::vector<std::string> errors_;
  std::set<int> errorKinds_;
  std::vector<std::pair<int, std::string>> errorTexts_;
  std::vector<std::string> macList_;
  std::vector<std::string> ipList_;
  std::vector<std::string> descriptionList_;
};

// The program's adapter list: created with the main window, freed when it closes.
// Null while there is none.
TIpConfigAdapterList* IpConfigAdapterList();
void SetIpConfigAdapterList(TIpConfigAdapterList* list);

// Refreshes the program's adapter list; without one, shows the error
// "RefreshIPConfigInfo: Adapterlist has not been created!" (OK) in dialogs.
void RefreshIPConfig(Dialogs& dialogs);

}  // namespace corv
