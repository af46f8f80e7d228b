// Bytes per second of BBS ANSI art (the project's own, in tests/data/ansi) through the door's local
// emulator and, for the same bytes, through libvterm.
#include <benchmark/benchmark.h>
#include <vterm.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/dos/console.h"
#include "platform/pc/cp437.h"
#include "term/local_ansi.h"

namespace {

constexpr std::size_t kTargetBytes = 4 << 20;

// The art files, SAUCE records cut, repeated to about 4 MB.
const std::string& Art() {
  static const std::string art = [] {
    std::string one;
    for (const auto& entry : std::filesystem::directory_iterator(ANSI_ART_DIR)) {
      if (entry.path().extension() != ".ans") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream content;
      content << in.rdbuf();
      std::string text = content.str();
      one += text.substr(0, text.find('\x1A'));
    }
    std::string all;
    while (!one.empty() && all.size() < kTargetBytes) all += one;
    return all;
  }();
  return art;
}

void LocalEmulator(benchmark::State& state) {
  const std::string& art = Art();
  platform::TheConsole().SetWindow(1, 1, 80, 23);
  for (auto _ : state) {
    term::LocalAnsiWrite(art);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * art.size()));
}
BENCHMARK(LocalEmulator)->Unit(benchmark::kMillisecond);

void Libvterm(benchmark::State& state) {
  // libvterm reads UTF-8, so it gets the glyphs of the same bytes; the
  // conversion is done once, outside the timing.
  const std::string& art = Art();
  std::string utf8;
  for (char c : art) {
    auto b = static_cast<std::uint8_t>(c);
    if (b >= 0x80) {
      platform::AppendUtf8(utf8, platform::Cp437ToUnicode(b));
    } else {
      utf8 += c;
    }
  }
  VTerm* vt = vterm_new(23, 80);
  vterm_set_utf8(vt, 1);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  for (auto _ : state) {
    for (std::size_t at = 0; at < utf8.size(); at += 4096) {
      vterm_input_write(vt, utf8.data() + at, std::min<std::size_t>(4096, utf8.size() - at));
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * art.size()));
  vterm_free(vt);
}
BENCHMARK(Libvterm)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
