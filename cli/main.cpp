// tavro-calc: the headless front door to the calculation core.
#include <cstdio>
#include <string_view>

#include "tavro/version.hpp"

namespace {

void printUsage(std::FILE* out) {
  std::fprintf(out,
               "Usage: tavro-calc [--version | --help] COMMAND [ARGS]\n"
               "\n"
               "Options:\n"
               "  --version   print the product name and version\n"
               "  --help      print this text\n"
               "\n"
               "Commands:\n"
               "  (none yet)\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    printUsage(stderr);
    return 2;
  }
  const std::string_view arg = argv[1];
  if (arg == "--version" || arg == "-V") {
    std::printf("%.*s %.*s\n", static_cast<int>(tavro::kProductName.size()),
                tavro::kProductName.data(), static_cast<int>(tavro::version().size()),
                tavro::version().data());
    return 0;
  }
  if (arg == "--help" || arg == "-h") {
    printUsage(stdout);
    return 0;
  }
  std::fprintf(stderr, "tavro-calc: unknown command '%.*s' (see --help)\n",
               static_cast<int>(arg.size()), arg.data());
  return 2;
}
