// The host's parts of the machine the programs run on: its clock, Linux
// answering the multitasker probes, the shell runner and the signals.
#pragma once

namespace launch {

// Installs them, before a program's first step.
void InstallHostParts();

}  // namespace launch
