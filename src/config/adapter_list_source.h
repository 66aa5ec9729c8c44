#pragma once
// The operating system's IP configuration reader (TIpConfigAdapterList) as
// the network configuration window's source (TOsIpConfigSource, os_ip_view.h): each
// refresh runs the reader and gives its adapters, host name, node type, version,
// language, labels and error list as the window's view.
//
// The error texts of the language file's section "IPC" (fm01, fm11, ..., fm23) replace
// the reader's built-in German ones from the next refresh on; kind 41 keeps its text.
//
// Window thread only.
#include <utility>

#include "config/adapter_list.h"
#include "config/network_config_texts.h"
#include "config/os_ip_view.h"

namespace corv {

// The view of a refreshed reader.
TOsIpView OsIpViewFromAdapterList(const TIpConfigAdapterList& list);

class TAdapterListSource final : public TOsIpConfigSource {
 public:
  TAdapterListSource() = default;  // the system's reader in Folders().ProgramDir
  explicit TAdapterListSource(TIpConfigAdapterList::Setup setup) : list_(std::move(setup)) {}

  void SetTexts(const TNetworkConfigTexts& texts);
  void RefreshIPConfig() override;
  const TOsIpView& View() const override { return view_; }
  const TIpConfigAdapterList& List() const { return list_; }

 private:
  TIpConfigAdapterList list_;
  TOsIpView view_;
};

}  // namespace corv
