// The drop-file readers: each reads its file from DropPath into DoorSession,
// or reports what is wrong and ends the program.
#pragma once

#include <string>

namespace session {

// True when the file can be opened for reading (an empty name, a missing or
// unreadable file: false).
bool FileExists(const std::string& name);
// Removes the blanks at the start and then at the end.
void TrimSpaces(std::string& text);

void ReadDoorSys();
void ReadDorinfoDef();
void ReadCallinfoBbs();
void ReadSfdoorsDat();
void ReadChainTxt();
void ReadTribbsSys();
void ReadPcboardSys();
void ReadDoor32Sys();

}  // namespace session
