// tavro-calculate: the desktop program, a window around the editor document.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "application.hpp"
#include "tavro/version.hpp"

namespace {

// Differs from the 1 that runApplication returns for its own start failures, so a script can tell
// the two apart.
constexpr int kExitNoDisplay = 3;

bool hasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as missing.
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // Handled before the display check, so the version can be printed without a graphical session.
  // Only the first argument is looked at.
  if (argc > 1 && (std::string_view(argv[1]) == "--version" || std::string_view(argv[1]) == "-V")) {
    std::printf("%.*s %.*s\n", static_cast<int>(tavro::kProductName.size()),
                tavro::kProductName.data(), static_cast<int>(tavro::version().size()),
                tavro::version().data());
    return 0;
  }
  if (!hasDisplay()) {
    std::fprintf(stderr,
                 "Tavro Calculate: no display to open a window on (neither DISPLAY nor "
                 "WAYLAND_DISPLAY is set). Start it in a graphical session.\n");
    return kExitNoDisplay;
  }
  return tavro::host::shell::runApplication(argc, argv);
}
