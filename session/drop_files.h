// The drop-file readers: each reads its file from DropPath into DoorSession,
// or reports what is wrong and ends the program.
#pragma once

#include <string>

namespace session {

// The comm or socket handle of a DOOR32.SYS (its line 2), -1 for none.
extern int Door32CommHandle;

// True when the file can be opened for reading and writing (an empty name,
// a missing or write-protected file: false).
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
