#include "app/main/headless_run.h"

#include "app/main/sequence_run.h"
#include "config/start_parameters.h"

namespace corv {

void HeadlessRun::ShowProductInfo(TFormProductInfo&, int) {}

// Nobody can answer the window headless: its questions went to the log already.
void HeadlessRun::RunNetworkConfigModal(TFormNetworkConfigSnoop&) {}

void HeadlessRun::SetApplicationTitle(const std::string&) {}

void HeadlessRun::MinimizeApplication() {}

void HeadlessRun::Exit() {
  station_.ShutDown();
}

void HeadlessRun::AttachViews(CorvProgram& program, GraphViews&) {
  program_ = &program;
  resultPrinter_ = std::make_unique<ResultPrinterQt>(program.ResultsForm().Table, true);
  program.ResultsForm().SetPrinter(resultPrinter_.get());
}

void HeadlessRun::DetachViews() {
  if (program_) program_->ResultsForm().SetPrinter(nullptr);
  resultPrinter_.reset();
  program_ = nullptr;
}

int RunHeadlessStation(int& argc, char** argv, const CommandOptions& options) {
  CorvStation station(argc, argv, options);
  if (const int refused = station.PrepareFoldersAndRights(); refused != 0) return refused;
  HeadlessRun noWindows(station);
  // "PROFILE:" headless: the sequence tells its tests on the console and gives the exit code.
  if (ProfileParameter(options.Params)) {
    SequenceJob sequence(options);
    return station.Run(noWindows, &sequence);
  }
  return station.Run(noWindows, nullptr);
}

}  // namespace corv
