/*
 * Turns a refreshed TIpConfigAdapterList into the TOsIpView that the network configuration window
 * reads, and passes the window's language texts on as the reader's error texts. RefreshIPConfig
 * refreshes first and then rebuilds the view, so View() stays a fixed copy until the next refresh.
 */
#include "config/adapter_list_source.h"

namespace corv {

TOsIpView OsIpViewFromAdapterList(const TIpConfigAdapterList& list) {
  TOsIpView view;
  for (const TAdapterRecord& r : list.Adapters()) {
    view.Adapters.push_back({r.Description, r.Mac, r.Ip, r.SubnetMask, r.Gateway, r.DhcpServer, r.DnsServer});
  }
  view.HostName = list.HostName();
  view.NodeType = list.NodeType();
  view.VersionName = list.Version();
  view.LanguageName = list.Language();
  const IpconfigLabels& l = list.Labels();
  view.Labels.Host = l.Host;
  view.Labels.Node = l.Node;
  view.Labels.Description = l.Description;
  view.Labels.Mac = l.Mac;
  view.Labels.Ip = l.Ip;
  view.Labels.Subnet = l.Subnet;
  view.Labels.Gateway = l.Gateway;
  view.ErrorLines = list.Errors();
  // The set becomes a vector in ascending kind order.
  view.ErrorKinds.assign(list.ErrorKinds().begin(), list.ErrorKinds().end());
  return view;
}

void TAdapterListSource::SetTexts(const TNetworkConfigTexts& texts) {
  // Kind 0's text serves every kind that has no built-in text of its own.
  list_.SetErrorText(0, texts.Fm01);
  list_.SetErrorText(kErrLanguageUnknown, texts.Fm11);
  list_.SetErrorText(kErrVersionUnknown, texts.Fm12);
  list_.SetErrorText(kErrNoSection, texts.Fm21);
  list_.SetErrorText(kErrNoOutputFile, texts.Fm22);
  list_.SetErrorText(kErrNoDefinitionsFile, texts.Fm23);
}

void TAdapterListSource::RefreshIPConfig() {
  list_.Refresh();
  view_ = OsIpViewFromAdapterList(list_);
}

}  // namespace corv
