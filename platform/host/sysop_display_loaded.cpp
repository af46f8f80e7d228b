// The display module, loaded before the caller's link is made, so that
// nothing about it can end a call: beside the program in a build tree, in
// the package's library folder once installed. Both are found from the
// program's own absolute path, never from the current folder or the
// loader's search path.
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/signals.h"
#include "platform/host/sysop_display.h"
#include "platform/host/unique_fd.h"

namespace platform {
namespace {

using OpenFunction = SysopDisplay* (*)(void (*)());
using AbiFunction = int (*)();

// The ELF kind of this program: 64-bit on x86-64 and arm64, 32-bit on the
// 32-bit ARM systems.
using ElfHeader = ElfW(Ehdr);
using ElfSegment = ElfW(Phdr);
constexpr unsigned char kElfClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr const char* kNotAModule =
    sizeof(void*) == 8 ? "it is not a 64-bit ELF module" : "it is not a 32-bit ELF module";

std::string ProgramFolder() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0 || path[0] != '/') return "";
  const std::string program(path, static_cast<std::size_t>(n));
  return program.substr(0, program.rfind('/') + 1);
}

// Why the file cannot be a whole module of this machine's kind, or "": a
// truncated file would fault inside the loader when it maps the part that
// is not there.
std::string ElfProblem(const std::string& path) {
  const UniqueFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return "it cannot be opened";
  struct stat info {};
  if (fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return "it is not a file";
  const auto size = static_cast<std::uint64_t>(info.st_size);
  ElfHeader header{};
  if (pread(file.get(), &header, sizeof header, 0) != static_cast<ssize_t>(sizeof header) ||
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != kElfClass)
    return kNotAModule;
  if (header.e_phentsize != sizeof(ElfSegment) ||
      header.e_phoff + std::uint64_t{header.e_phnum} * sizeof(ElfSegment) > size)
    return "it is cut short";
  std::vector<ElfSegment> segments(header.e_phnum);
  const auto table = static_cast<ssize_t>(segments.size() * sizeof(ElfSegment));
  if (pread(file.get(), segments.data(), static_cast<std::size_t>(table),
            static_cast<off_t>(header.e_phoff)) != table)
    return "it is cut short";
  for (const ElfSegment& segment : segments) {
    if (segment.p_type == PT_LOAD && std::uint64_t{segment.p_offset} + segment.p_filesz > size)
      return "it is cut short";
  }
  return "";
}

struct Module {
  OpenFunction open = nullptr;
  std::string problem;  // what is wrong, naming the module
};

Module Load() {
  Module module;
  const std::string folder = ProgramFolder();
  if (folder.empty()) {
    module.problem = "The sysop's display module cannot be found: /proc/self/exe cannot be read!";
    return module;
  }
  const std::string beside = folder + "quorvel-display.so";
  const std::string installed = folder + QUORVEL_MODULE_DIR_FROM_BIN "/quorvel-display.so";
  const std::string path = access(beside.c_str(), F_OK) == 0 ? beside : installed;
  auto fail = [&](const std::string& why) {
    module.open = nullptr;
    module.problem = "The sysop's display module '" + path + "' cannot be used: " + why + "!";
    return module;
  };
  if (access(path.c_str(), F_OK) != 0) return fail("it is not there");
  if (const std::string problem = ElfProblem(path); !problem.empty()) return fail(problem);
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);  // never unloaded
  if (handle == nullptr) return fail(dlerror());
  const auto abi = reinterpret_cast<AbiFunction>(dlsym(handle, "quorvel_sysop_display_abi"));
  module.open = reinterpret_cast<OpenFunction>(dlsym(handle, "quorvel_open_sysop_display"));
  if (abi == nullptr || module.open == nullptr) return fail("it has no display in it");
  if (abi() != kSysopDisplayAbi)
    return fail("it is of another version of the door (interface " + std::to_string(abi()) +
                ", not " + std::to_string(kSysopDisplayAbi) + ")");
  return module;
}

bool HaveTerminal() {
  const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return false;
  close(tty);
  return true;
}

const Module& TheModule() {
  static const Module module = Load();
  return module;
}

}  // namespace

std::string PrepareSysopDisplay() {
  // No terminal, no display: the module is not even loaded.
  if (!HaveTerminal()) return "";
  return TheModule().problem;
}

std::unique_ptr<SysopDisplay> OpenSysopDisplay() {
  if (!HaveTerminal() || TheModule().open == nullptr) return nullptr;
  return std::unique_ptr<SysopDisplay>(TheModule().open(RaiseBreak));
}

}  // namespace platform
