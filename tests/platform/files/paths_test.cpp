// The program's folder, the current directory and path tests, against the real file system.

#include "platform/files/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/encoding/charset.h"

namespace {

TEST(FileSystem, ProgramDirectoryIsTheFolderOfTheRunningExecutable) {
  const std::string folder = platform::program_directory();
  ASSERT_FALSE(folder.empty());
  EXPECT_NE(folder.back(), '/');
  // program_directory gives GBK bytes, so they are turned into UTF-8 before being compared with
  // the resolved parent of /proc/self/exe.
  EXPECT_EQ(std::filesystem::path(platform::gbk_to_utf8(folder)),
            std::filesystem::canonical("/proc/self/exe").parent_path());
}

TEST(FileSystem, PathsCrossAsGbkAndTheCurrentDirectoryFollowsChanges) {
  // The process id keeps this folder apart from that of any other run of the tests at the same
  // time.
  const std::filesystem::path base = std::filesystem::temp_directory_path() / ("livecap-fs-" + std::to_string(getpid()));
  // The round trip through GBK keeps the folder's name to characters GBK can hold, so the GBK
  // paths below name it exactly.
  const std::filesystem::path chinese = base / platform::gbk_to_utf8(platform::utf8_to_gbk("录像"));
  std::filesystem::create_directories(chinese);
  std::ofstream(chinese / "kelvo.exe") << "x";
  const std::string before = platform::current_directory();

  const std::string gbk_folder = platform::utf8_to_gbk(chinese.string());
  EXPECT_TRUE(platform::path_exists(gbk_folder));
  EXPECT_TRUE(platform::path_exists(gbk_folder + "/kelvo.exe"));
  EXPECT_FALSE(platform::path_exists(gbk_folder + "/kelvoh.exe"));
  EXPECT_FALSE(platform::path_exists(""));
  EXPECT_FALSE(platform::path_exists(std::string("\0/", 2)));  // ends at NUL: empty
  EXPECT_TRUE(platform::change_directory(gbk_folder));
  EXPECT_EQ(platform::current_directory(), gbk_folder);
  EXPECT_FALSE(platform::change_directory(gbk_folder + "/missing"));
  EXPECT_EQ(platform::current_directory(), gbk_folder);

  // Goes back to the starting directory before removing the tree, so later tests do not run inside
  // a folder that no longer exists.
  EXPECT_TRUE(platform::change_directory(before));
  std::filesystem::remove_all(base);
}

}  // namespace
