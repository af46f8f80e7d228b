// What a user-mode emulator (qemu-user, which runs the ARM builds' tests on
// an x86 machine) does not give a program, found by trying it: a test that
// needs the missing thing is skipped with the reason, never passed.
#pragma once

namespace testing_support {

// /proc/self/stat names the controlling terminal (qemu-user fakes the file
// with none).
bool ProcStatShowsTheControllingTerminal();

// /proc/self/exe comes from /proc: hidden with it (qemu-user answers it
// itself).
bool SelfExeComesFromProc();

// TCGETS2 and TCSETS2, the exact line speeds (qemu-user 7.2 has neither).
bool ExactLineSpeeds();

// The program starts under a small file-size limit (qemu-user answers
// /proc/self/maps, which AddressSanitizer reads at its start, through a file
// of its own, which the limit cuts).
bool StartsUnderAFileSizeLimit(const char* program);

}  // namespace testing_support
