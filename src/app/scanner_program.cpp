#include "app/scanner_program.h"

namespace corv {

// The interface status window gives the adapter up first; its dispatch comes back with
// the next opening through it.
bool TCorvScannerNetwork::OpenAdapterWith(TCaptureHandler* handler) {
  driver_.CloseVantorAdapter();
  adapter_.SetCaptureHandler(handler);
  return networkConfig_.OpenChosenAdapter(false);
}

}  // namespace corv
