#pragma once
// A lab of three stations on one link: S (the station under test), B and C, each a
// network namespace with one end of a veth pair whose other end is a port of a Linux
// bridge in a namespace of its own. One /24 (S .1, B .2, C .3), IPv6 off everywhere (no
// router solicitations or neighbour discovery on the link), spanning tree off so that the
// ports forward at once. Made by a test and removed when it ends; names carry the process
// id and a counter like those of TLabNetwork (lab_net.h), so tests may run in parallel
// and namespaces left behind by a crashed run are removed by the next lab.
//
// Needs root; a test asks IsRoot() first. The thread that makes or removes it does not
// change namespace.
#include <memory>
#include <string>
#include <vector>

#include "lab_net.h"

namespace corv::lab {

class TLabBridge {
 public:
  // Makes the lab; nullptr with the reason in error when something failed (what was
  // made is removed again).
  static std::unique_ptr<TLabBridge> Create(std::string& error);
  ~TLabBridge();
  TLabBridge(const TLabBridge&) = delete;
  TLabBridge& operator=(const TLabBridge&) = delete;

  const TLabStation& S() const { return stations_[0]; }
  const TLabStation& B() const { return stations_[1]; }
  const TLabStation& C() const { return stations_[2]; }
  // The namespace that holds the bridge.
  const std::string& BridgeNamespace() const { return bridgeNamespace_; }

 private:
  TLabBridge() = default;
  TLabStation stations_[3];
  std::string bridgeNamespace_;
  std::vector<std::string> namespaces_;
};

}  // namespace corv::lab
