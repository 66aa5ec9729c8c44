// The free space of the drive the results go to, as the file system reports it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "sequences/runner_ports.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

using DiskSpaceTest = ServicesTest;

TEST_F(DiskSpaceTest, AFolderNotMadeYetIsOnTheDriveOfTheFolderAboveIt) {
  TStatvfsDiskSpace disk;
  const std::optional<uint64_t> here = disk.FreeKilobytes(TempPath(""));
  const std::optional<uint64_t> later = disk.FreeKilobytes(TempPath("Results/2026/12/"));
  ASSERT_TRUE(here.has_value());
  ASSERT_TRUE(later.has_value());
  // The file system's own figure; other programs may write meanwhile, so a little slack.
  const uint64_t available = std::filesystem::space(dir_).available / 1024;
  constexpr uint64_t kSlackKb = 64 * 1024;
  EXPECT_LE(*here > available ? *here - available : available - *here, kSlackKb);
  EXPECT_LE(*later > *here ? *later - *here : *here - *later, kSlackKb);
}

}  // namespace
}  // namespace corv::testing
