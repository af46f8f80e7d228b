/*
 * Runs the multitasker detection against simulated machines and checks the kind it finds and the
 * interrupt calls made on the way. A SimulatedEnvironment is installed through a global pointer
 * and logs each call as text. DetectMultitasker stores its find in the global MultitaskerKind, and
 * ReleaseTimeSlice picks its calls by that kind, so detection has to come first.
 */
#include "platform/dos/multitasker.h"

#include <gtest/gtest.h>

#include "platform/host/host_environment.h"
#include "platform/sim/simulated_environment.h"

namespace {

using platform::EnvironmentAnswers;

class MultitaskerTest : public ::testing::Test {
 protected:
  // The environments are locals of the test bodies, so the global pointer must not outlive the
  // test that set it.
  ~MultitaskerTest() override {
    platform::UseInterruptEnvironment(nullptr);
    platform::MultitaskerKind = 0;
  }
};

TEST_F(MultitaskerTest, DetectionTable) {
  struct Case {
    const EnvironmentAnswers& environment;
    std::int16_t kind;
    std::vector<std::string> release_calls;
  } cases[] = {
      {platform::kPlainDos, 0, {}},
      {platform::kDesqviewPc, 1, {"15:101A", "15:1000", "15:1025"}},
      {platform::kWindows31, 2, {"2F:1680"}},
      {platform::kWindows95, 2, {"2F:1680"}},
      {platform::kWindows386, 0, {}},
      {platform::kOs2Vdm2000, 3, {"2F:1680"}},
      {platform::kOs2Vdm2010, 4, {"HLT:0000:0001"}},
      {platform::kOs2Vdm2030, 4, {"HLT:0000:0001"}},
      {platform::kOs2Vdm2040, 4, {"HLT:0000:0001"}},
      {platform::kOs2OneX, 0, {}},
      {platform::kDesqviewWithWindows, 1, {"15:101A", "15:1000", "15:1025"}},
  };
  for (const Case& c : cases) {
    platform::SimulatedEnvironment environment(c.environment, nullptr);
    platform::UseInterruptEnvironment(&environment);
    // Reset for each row, or a kind left by the row before could pass for a find.
    platform::MultitaskerKind = 0;
    EXPECT_EQ(platform::DetectMultitasker(), c.kind) << c.environment.name;
    EXPECT_EQ(platform::MultitaskerKind, c.kind) << c.environment.name;
    // Drops the detection calls, so that calls() holds only what the release issues.
    environment.ClearCalls();
    platform::ReleaseTimeSlice();
    EXPECT_EQ(environment.calls(), c.release_calls) << c.environment.name;
  }
}

TEST_F(MultitaskerTest, TheTestsRunInOrderAndStopAtTheFirstFind) {
  platform::SimulatedEnvironment dos(platform::kPlainDos, nullptr);
  platform::UseInterruptEnvironment(&dos);
  platform::DetectMultitasker();
  // Nothing answers on plain DOS, so the whole probe sequence shows; below, DESQview answers the
  // first call and Windows is not asked for.
  EXPECT_EQ(dos.calls(), (std::vector<std::string>{"21:2B01", "2F:1600", "21:3000", "21:3000"}));

  platform::SimulatedEnvironment desqview(platform::kDesqviewWithWindows, nullptr);
  platform::UseInterruptEnvironment(&desqview);
  platform::DetectMultitasker();
  EXPECT_EQ(desqview.calls(), (std::vector<std::string>{"21:2B01"}));
}

TEST_F(MultitaskerTest, TheHostAnswersAsAPreemptiveMultitasker) {
  platform::UseInterruptEnvironment(&platform::HostInterruptEnvironment());
  EXPECT_EQ(platform::DetectMultitasker(), platform::kWindowsEnhanced);
}

}  // namespace
