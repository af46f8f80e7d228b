/*
 * Maps DOS-style names to host paths, and opens or tests files through them. MapDosName walks the
 * name one component at a time and looks for an entry that differs in case only when the exact
 * spelling does not exist; the other functions pass their name through it first.
 */
#include "platform/dos/dos_name.h"

#include <utility>

#include "platform/dos/dos_error.h"
#include "platform/dos/host_handles.h"
#include "platform/host/host_files.h"

namespace platform {

std::string MapDosName(std::string_view dos_name) {
  std::string name(dos_name);
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
    // C:\DATA becomes /DATA, while C:DATA becomes the relative path DATA.
    name.erase(0, 2);
  }

  std::string path;  // what has been matched so far, without a closing "/"
  std::size_t pos = 0;
  if (!name.empty() && name[0] == '/') {
    path = "/";
    pos = 1;
  }
  while (pos <= name.size()) {
    std::size_t slash = name.find('/', pos);
    if (slash == std::string::npos) slash = name.size();
    std::string component = name.substr(pos, slash - pos);
    if (!component.empty()) {
      // Taken before the slash is added, so it is empty for the first component of a relative
      // name.
      std::string directory = path;
      if (!path.empty() && path.back() != '/') path += '/';
      if (component != "." && component != ".." && !PathExists(path + component)) {
        if (std::string found = FindEntryIgnoringCase(directory, component); !found.empty())
          component = found;
      }
      path += component;
    }
    pos = slash + 1;
  }
  // The loop skips empty components, which loses a closing slash; it is put back here.
  if (!name.empty() && name.back() == '/' && (path.empty() || path.back() != '/')) path += '/';
  return path;
}

int OpenDosFile(std::string_view dos_name, FileAccess access, DosFile& file, bool writing) {
  const std::string path = MapDosName(dos_name);
  if (path.empty()) return kFileNotFound;
  UniqueFd opened;
  if (int error = OpenHostFile(path, access, opened)) return DosErrorFromErrno(error, writing);
  file = AdoptHostFd(std::move(opened));
  return kNoError;
}

bool DosFileReadable(std::string_view dos_name) {
  return OpensForReading(MapDosName(dos_name));
}

bool DosNameIsFile(std::string_view dos_name) {
  return IsRegularFileAt(MapDosName(dos_name));
}

}  // namespace platform
