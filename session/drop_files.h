// The drop-file readers: each reads its file from DropPath into DoorSession,
// or reports what is wrong and ends the program.
#pragma once

#include <string>

namespace session {

// The comm or socket handle of a DOOR32.SYS (its line 2), -1 for none;
// Door32HandleGiven when a DOOR32.SYS of a remote caller named one, usable or
// not.
extern int Door32CommHandle;
extern bool Door32HandleGiven;

// The name of the drop file in DropPath when the board gave it another name
// than the format's own (a --drop that names the file, DORINFO<N>.DEF);
// empty: the format's own name.
extern std::string DropFileName;
// The host path of the drop file that was read, for messages; empty before.
extern std::string DropFileRead;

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
