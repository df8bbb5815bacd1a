// tavro-calc: the headless front door to the calculation core. Each command lives in its own
// file; this one only dispatches.
#include <cstdio>
#include <exception>
#include <new>
#include <span>
#include <string_view>
#include <vector>

#include "convert_command.hpp"
#include "eval_command.hpp"
#include "heap_reserve.hpp"
#include "tavro/version.hpp"

namespace {

// The caller picks the stream: stdout when help was asked for, stderr when the command is missing.
void printUsage(std::FILE* out) {
  std::fprintf(out,
               "Usage: tavro-calc [--version | --help] COMMAND [ARGS]\n"
               "\n"
               "Options:\n"
               "  --version   print the product name and version\n"
               "  --help      print this text\n"
               "\n"
               "Commands:\n"
               "  convert IN OUT   convert a workbook between .json, .xlsx and .ods files\n"
               "                   (the output format follows OUT's extension)\n"
               "  eval FILE [--sheet NAME] [--format csv|json]\n"
               "                   calculate every formula of a workbook (.json, .xlsx, .ods)\n"
               "                   and print each sheet's used range with its values\n");
}

}  // namespace

namespace {

int dispatch(int argc, char** argv);

}  // namespace

// Allocation failure is answered with a message instead of an abort; the limits on imports and
// results make it rare, but a machine may still have less memory than they allow.
int main(int argc, char** argv) {
  try {
    return dispatch(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "tavro-calc: not enough memory for this workbook\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tavro-calc: %s\n", e.what());
  }
  return 1;
}

namespace {

int dispatch(int argc, char** argv) {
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
  const std::vector<std::string_view> rest(argv + 2, argv + argc);
  if (arg == "convert") return tavro::cli::runConvert(rest);
  if (arg == "eval") {
    tavro::cli::reserveHeapForEval(rest);
    return tavro::cli::runEval(rest, stdout, stderr);
  }
  std::fprintf(stderr, "tavro-calc: unknown command '%.*s' (see --help)\n",
               static_cast<int>(arg.size()), arg.data());
  return 2;
}

}  // namespace
