#include "session/drop_files.h"

namespace session {

// The readers arrive with the drop-file formats; until then every drop file
// leaves DoorSession at its initial values.
void ReadDoorSys() {}
void ReadDorinfoDef() {}
void ReadCallinfoBbs() {}
void ReadSfdoorsDat() {}
void ReadChainTxt() {}
void ReadTribbsSys() {}
void ReadPcboardSys() {}
void ReadDoor32Sys() {}

}  // namespace session
