#pragma once
// What the sequence editor needs of the rest of the program: the two UDP echo ports the
// address scanner probes (the editor's UDP tests use them), the folders of the address
// lists and of the sequence files, and the sequence name of the sequence runner, which
// "Load Sequence" and "OK" change.
//
// TNoProfileEditorHost answers with what it is given and the scanner's default ports;
// the program uses it until the scanner and the runner exist, and tests use it.
//
// Window thread only.
#include <string>
#include <utility>

namespace corv {

class TProfileEditorHost {
 public:
  virtual ~TProfileEditorHost() = default;

  // The address scanner's UDP echo ports ("port No 1" and "port No 2").
  virtual int UdpPortNo1() const = 0;
  virtual int UdpPortNo2() const = 0;
  // The configuration folder (the address lists) and the profiles folder (the ".nts"
  // files), each ending with "/".
  virtual std::string ConfigDir() const = 0;
  virtual std::string ProfilesDir() const = 0;
  // The sequence runner's sequence name, without ".nts".
  virtual std::string RunnerSequenceName() const = 0;
  virtual void SetRunnerSequenceName(const std::string& name) = 0;
};

class TNoProfileEditorHost final : public TProfileEditorHost {
 public:
  // The scanner's ports until it is configured otherwise.
  static constexpr int DefaultUdpPortNo1 = 7;
  static constexpr int DefaultUdpPortNo2 = 1720;

  TNoProfileEditorHost(std::string configDir, std::string profilesDir, std::string runnerSequenceName = "New")
      : configDir_(std::move(configDir)),
        profilesDir_(std::move(profilesDir)),
        runnerSequenceName_(std::move(runnerSequenceName)) {}

  int UdpPortNo1() const override { return DefaultUdpPortNo1; }
  int UdpPortNo2() const override { return DefaultUdpPortNo2; }
  std::string ConfigDir() const override { return configDir_; }
  std::string ProfilesDir() const override { return profilesDir_; }
  std::string RunnerSequenceName() const override { return runnerSequenceName_; }
  void SetRunnerSequenceName(const std::string& name) override { runnerSequenceName_ = name; }

 private:
  std::string configDir_;
  std::string profilesDir_;
  std::string runnerSequenceName_;
};

}  // namespace corv
