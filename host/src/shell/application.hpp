#pragma once

namespace tavro::host::shell {

// Opens the window and runs until it closes; returns the process exit code.
int runApplication(int argc, char** argv);

}  // namespace tavro::host::shell
