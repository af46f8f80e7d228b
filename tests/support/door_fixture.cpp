#include "support/door_fixture.h"

#include "platform/command_line.h"
#include "platform/console.h"
#include "platform/program_end.h"
#include "platform/signals.h"
#include "session/door_session.h"
#include "session/door_start.h"

namespace testing_support {

DoorFixture::DoorFixture() {
  platform::UseClock(&clock_);
  platform::TheConsole().Reset(&keyboard_);
  platform::ClearPendingSignals();
  platform::SetCommandLine({});
  session::ResetDoorSession();
  session::SetStartMode(session::StartMode::kRun);
}

DoorFixture::~DoorFixture() {
  platform::TheConsole().Reset(nullptr);
  platform::UseClock(nullptr);
}

void DoorFixture::SetCommandLine(std::vector<std::string> parameters) {
  platform::SetCommandLine(std::move(parameters));
}

int DoorFixture::Run(const std::function<void()>& body) {
  return platform::RunProgram(body);
}

std::string DoorFixture::ScreenRow(int row) const {
  const platform::ScreenMemory& screen = platform::TheConsole().Screen();
  std::string text;
  for (int x = 1; x <= platform::kScreenColumns; ++x)
    text += static_cast<char>(screen.Char(x, row));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

int DoorFixture::AttrAt(int column, int row) const {
  return platform::TheConsole().Screen().Attr(column, row);
}

std::string DoorFixture::ScreenText() const {
  std::string text;
  for (int y = 1; y <= platform::kScreenRows; ++y) {
    std::string row = ScreenRow(y);
    if (row.empty()) continue;
    if (!text.empty()) text += '\n';
    text += row;
  }
  return text;
}

}  // namespace testing_support
