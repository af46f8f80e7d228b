#pragma once

namespace setup {

// Asks the sysop the setup questions and writes the configuration file.
void RunWizard();

}  // namespace setup
