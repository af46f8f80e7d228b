#pragma once

namespace setup {

inline constexpr const char* kWizardBanner = "Rodaz! V1.0 For Use With Quorvel V1.0!";

// Asks the sysop the setup questions and writes the configuration file.
void RunWizard();
// True once the file is written whole in its place.
bool WizardSaved();

}  // namespace setup
