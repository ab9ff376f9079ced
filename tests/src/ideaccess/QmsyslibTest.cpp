#include "ideaccess/Qmsyslib.h"

#include "win/ShellService.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class QmsyslibTest : public testing::Test {
 protected:
  void SetUp() override {
    auto shell = std::make_unique<TModelShellService>();
    Shell = shell.get();
    FPrevious = ShellService::SetShellService(std::move(shell));
  }
  void TearDown() override { ShellService::SetShellService(std::move(FPrevious)); }

  TModelShellService* Shell = nullptr;

 private:
  std::unique_ptr<TShellService> FPrevious;
};

// The model's Explorer windows belong to one process; ending it closes them all.
TEST_F(QmsyslibTest, KillProcessByWindowEndsTheWindowsProcess) {
  const String folder = std::filesystem::temp_directory_path().string();
  auto window = Shell->OpenExplorer(folder);
  ASSERT_TRUE(window);
  Shell->OpenExplorer(folder);
  Qmsyslib::KillProcessByWindow(nullptr);  // no process owns it: nothing happens
  int unknown = 0;
  Qmsyslib::KillProcessByWindow(&unknown);
  EXPECT_EQ(Shell->GetExplorerWindows().size(), 2u);
  Qmsyslib::KillProcessByWindow(const_cast<TExplorerWindow*>(window.get()));
  EXPECT_TRUE(Shell->GetExplorerWindows().empty());
  EXPECT_FALSE(window->Open);
}

}  // namespace
