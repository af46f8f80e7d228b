// Runs door code in-process against the simulated console and clock, in a
// fresh current directory, with DoorSession at its initial values.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/simulated_console.h"
#include "support/temp_dir.h"

namespace testing_support {

class DoorFixture : public ::testing::Test {
 protected:
  DoorFixture();
  ~DoorFixture() override;

  void SetCommandLine(std::vector<std::string> parameters);
  // Runs body as a program run; returns the exit code.
  int Run(const std::function<void()>& body);

  // A screen row as text (code page 437 bytes), trailing blanks trimmed.
  std::string ScreenRow(int row) const;
  // The attribute of a cell.
  int AttrAt(int column, int row) const;
  // The non-blank screen rows, each trimmed, joined with "\n".
  std::string ScreenText() const;

  platform::SimulatedClock clock_;
  platform::SimulatedConsoleDevice keyboard_{&clock_};
  TempDir dir_;
};

}  // namespace testing_support
