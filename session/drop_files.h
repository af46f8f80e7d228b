// The drop-file readers: each reads its file from DropPath into DoorSession,
// or reports what is wrong and ends the program.
#pragma once

namespace session {

void ReadDoorSys();
void ReadDorinfoDef();
void ReadCallinfoBbs();
void ReadSfdoorsDat();
void ReadChainTxt();
void ReadTribbsSys();
void ReadPcboardSys();
void ReadDoor32Sys();

}  // namespace session
