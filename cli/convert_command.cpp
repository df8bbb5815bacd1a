/*
 * Converts a workbook file from one format to another, and also holds the file reading that the
 * eval command shares. The extension alone picks the format on both sides. Input is checked by
 * size, loaded through a WorkbookModel and turned into one JSON document; the encoders start from
 * that document and return the whole output as bytes. Failures travel back as text, and runConvert
 * prints them and picks the exit code. The target is written last, so a failed read or encode
 * leaves an existing file as it was.
 */
#include "convert_command.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "atomic_write.hpp"
#include "tavro/calc/calculation_engine.hpp"
#include "tavro/document/csv_export.hpp"
#include "tavro/formats/archive_check.hpp"
#include "tavro/formats/ods_export.hpp"
#include "tavro/formats/spreadsheet_import.hpp"
#include "tavro/formats/xlsx_export.hpp"
#include "tavro/model/json_text.hpp"
#include "tavro/model/json_value.hpp"
#include "tavro/model/workbook_model.hpp"
#include "tavro/text_case.hpp"

namespace tavro::cli {
namespace {

using tavro::model::JsonValue;
using tavro::model::WorkbookModel;

// Tcalc is recognised only so that it gets its own message; it can be neither read nor written
// here.
enum class FileKind { Json, Xlsx, Ods, Tcalc, Csv, Unknown };

// Largest workbook document read from a .json file: what a package may expand to.
constexpr std::uintmax_t kMaxJsonBytes = tavro::formats::kMaxExpandedBytes;

// Looks only at the last extension and never opens the file: "Report.XLSX" gives ".xlsx" and so
// Xlsx. A file named just ".json" has no extension for std::filesystem and is Unknown.
FileKind kindOf(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  for (char& c : ext) {
    // Folds ASCII letters only, so the result does not depend on the locale.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (ext == ".json") return FileKind::Json;
  if (ext == ".xlsx") return FileKind::Xlsx;
  if (ext == ".ods") return FileKind::Ods;
  if (ext == ".tcalc") return FileKind::Tcalc;
  if (ext == ".csv") return FileKind::Csv;
  return FileKind::Unknown;
}

// Either `value` is set or `error` says why not. Callers test `value`, since an error text may be
// empty.
template <typename T>
struct Outcome {
  std::optional<T> value;
  std::string error;
};

// Reads the whole file, refusing it by its size first so that an oversized input is never
// loaded into memory.
Outcome<std::string> readInput(const std::string& path, std::uintmax_t limit,
                               std::string_view tooLarge) {
  // The error_code overloads report a failed lookup as a returned message instead of an exception.
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec) return {std::nullopt, ec.message()};
  // Folders, pipes and devices stop here, as the size check and the single read below need a file
  // with a fixed length.
  if (!std::filesystem::is_regular_file(status)) return {std::nullopt, "Not a regular file."};
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return {std::nullopt, ec.message()};
  if (size > limit) return {std::nullopt, std::string(tooLarge)};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {std::nullopt, "The file cannot be opened."};
  // Straight into a string of the file's size: no stream buffer copy in between.
  std::string bytes(static_cast<std::size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  // A file that shrank after its size was taken ends in a short read, which sets eofbit and
  // failbit but not badbit; only the byte count shows it. An empty file passes with 0 of 0 bytes
  // and is left to the loader.
  if (in.bad() || static_cast<std::uintmax_t>(in.gcount()) != size)
    return {std::nullopt, "The file cannot be read."};
  return {std::move(bytes), {}};
}

// Every input becomes a workbook the way the editor would hold it: through the model's loader,
// which repairs what it can and refuses what is not a workbook.
std::optional<std::string> loadWorkbook(const std::string& path, FileKind kind,
                                        WorkbookModel& model) {
  // Turns a load result into this function's convention, where no text means success. A failure
  // with empty text still returns a set optional, so callers must test the optional and not its
  // length.
  const auto failure = [](const tavro::model::LoadResult& r) -> std::optional<std::string> {
    if (r.ok) return std::nullopt;
    return r.failure;
  };
  if (kind == FileKind::Json) {
    auto text = readInput(path, kMaxJsonBytes, "The workbook document is too large.");
    if (!text.value) return text.error;
    return failure(model.load(*text.value));
  }
  if (kind == FileKind::Xlsx || kind == FileKind::Ods) {
    auto bytes =
        readInput(path, tavro::formats::kMaxArchiveBytes, "This build supports files up to 64 MB.");
    if (!bytes.value) return bytes.error;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.value->data());
    // The archive is checked against the kind its extension claims before the importer parses it.
    // `data` points into `bytes`, which must therefore stay alive and unchanged until the import
    // is done.
    if (auto problem = tavro::formats::checkWorkbookArchive(
            {data, bytes.value->size()}, kind == FileKind::Xlsx ? "xlsx" : "ods")) {
      return *problem;
    }
    // The workbook's title comes from the file name: "/tmp/Budget.xlsx" gives "Budget". It is a
    // named string because the importer receives only a view of it.
    const std::string title = std::filesystem::path(path).stem().string();
    auto imported = tavro::formats::importSpreadsheet(
        *bytes.value,
        kind == FileKind::Xlsx ? tavro::formats::SpreadsheetKind::Xlsx
                               : tavro::formats::SpreadsheetKind::Ods,
        title.empty() ? std::string_view("Workbook") : std::string_view(title));
    if (!imported.ok) return imported.error;
    // Frees the file's bytes before the model is built, so that both are not held in memory
    // together. `data` dangles from here on.
    bytes.value.reset();
    return failure(model.loadDocument(imported.document));
  }
  if (kind == FileKind::Tcalc) return "This build cannot read .tcalc packages yet.";
  return "Unknown input format (use .json, .xlsx or .ods).";
}

// The model lives only for this call; what leaves is its JSON form, already repaired by the
// loader.
Outcome<JsonValue> readWorkbook(const std::string& path, FileKind kind) {
  WorkbookModel model;
  if (auto error = loadWorkbook(path, kind, model)) return {std::nullopt, *error};
  return {model.toJSON(), {}};
}

// Only the CSV encoder reads these; for other output formats they have no effect.
struct ConvertOptions {
  std::string sheet;  // CSV: the sheet to write (any case); empty: the active sheet
  tavro::document::CsvOptions csv;
};

// CSV needs calculated values, so the document is loaded into a model again and given an engine.
Outcome<std::string> encodeCsv(const JsonValue& document, const ConvertOptions& options) {
  WorkbookModel model;
  const auto loaded = model.loadDocument(document);
  if (!loaded.ok) return {std::nullopt, loaded.failure};
  std::string sheetId = model.activeSheetId();
  if (!options.sheet.empty()) {
    // Cleared so that a name without a match ends in an error instead of quietly exporting the
    // active sheet. Both names are compared in upper case, and the first match wins.
    sheetId.clear();
    for (const auto& s : model.sheets()) {
      if (toUpperText(s->name) == toUpperText(options.sheet)) {
        sheetId = s->id;
        break;
      }
    }
    if (sheetId.empty()) return {std::nullopt, "No sheet of that name."};
  }
  // The engine keeps to the model by pointer; declared after it, it is destroyed first.
  tavro::calc::CalculationEngine engine(&model);
  auto text = tavro::document::exportSheetCsv(model, engine, sheetId, options.csv);
  if (!text) return {std::nullopt, "No sheet to export."};
  return {std::move(*text), {}};
}

Outcome<std::string> encodeWorkbook(const JsonValue& document, FileKind kind,
                                    const ConvertOptions& options) {
  if (kind == FileKind::Json) {
    return {tavro::model::writeJson(document, true) + "\n", {}};
  }
  if (kind == FileKind::Xlsx || kind == FileKind::Ods) {
    auto exported = kind == FileKind::Xlsx ? tavro::formats::exportXlsx(document)
                                           : tavro::formats::exportOds(document);
    if (!exported.ok) return {std::nullopt, exported.error};
    // Written, but not quite as the workbook holds it: said, never silent.
    for (const std::string& warning : exported.warnings)
      std::fprintf(stderr, "tavro-calc convert: warning: %s\n", warning.c_str());
    const auto* data = reinterpret_cast<const std::uint8_t*>(exported.bytes.data());
    // The finished package must pass the same check as an input, so one that this tool would
    // refuse to read is not written.
    if (auto problem = tavro::formats::checkWorkbookArchive(
            {data, exported.bytes.size()}, kind == FileKind::Xlsx ? "xlsx" : "ods")) {
      return {std::nullopt, *problem};
    }
    return {std::move(exported.bytes), {}};
  }
  if (kind == FileKind::Csv) return encodeCsv(document, options);
  // runConvert turns these kinds away earlier; the answers here cover a direct call.
  if (kind == FileKind::Tcalc) {
    return {std::nullopt,
            "This build cannot write this format yet (use .json, .xlsx, .ods or .csv)."};
  }
  return {std::nullopt, "Unknown output format (use .json, .xlsx, .ods or .csv)."};
}

// Returns the exit code 1, so that a caller can report and leave in one statement. The lengths are
// passed because a string_view need not end in a null.
int fail(std::string_view path, std::string_view message) {
  std::fprintf(stderr, "tavro-calc convert: %.*s: %.*s\n", static_cast<int>(path.size()),
               path.data(), static_cast<int>(message.size()), message.data());
  return 1;
}

}  // namespace

std::optional<JsonValue> readWorkbookDocument(const std::string& path, std::string& error) {
  auto read = readWorkbook(path, kindOf(path));
  if (!read.value) error = read.error;
  // The move is spelled out because a member of a local is not moved implicitly on return.
  return std::move(read.value);
}

std::optional<std::string> readWorkbookModel(const std::string& path, WorkbookModel& model) {
  return loadWorkbook(path, kindOf(path), model);
}

// Returns 0 on success, 1 when the conversion fails and 2 for wrong arguments.
int runConvert(std::span<const std::string_view> args) {
  std::vector<std::string_view> files;
  ConvertOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    // As the last argument, either option lacks its value and falls through to the "--" branch,
    // which leads to the usage text.
    if ((a == "--sheet" || a == "--delimiter") && i + 1 < args.size()) {
      (a == "--sheet" ? options.sheet : options.csv.delimiter) = std::string(args[++i]);
    } else if (a == "--bom") {
      options.csv.bom = true;
    } else if (a == "--no-formula-guard") {
      options.csv.guardFormulaText = false;
    } else if (a.substr(0, 2) == "--") {
      // Emptying the list forces the usage error below. Without the break, "--other a b" would
      // collect two files again and run with the option ignored.
      files.clear();
      break;
    } else {
      files.push_back(a);
    }
  }
  if (files.size() != 2 ||
      (options.csv.delimiter != "comma" && options.csv.delimiter != "semicolon" &&
       options.csv.delimiter != "tab")) {
    std::fprintf(stderr,
                 "Usage: tavro-calc convert IN OUT [--sheet NAME] [--delimiter comma|semicolon|tab]"
                 " [--bom] [--no-formula-guard]\n");
    return 2;
  }
  const std::string in(files[0]);
  const std::string out(files[1]);
  const FileKind outKind = kindOf(out);
  // Known before anything is read, so a bad target costs nothing.
  if (outKind == FileKind::Unknown || outKind == FileKind::Tcalc) {
    return fail(out,
                outKind == FileKind::Unknown
                    ? "Unknown output format (use .json, .xlsx, .ods or .csv)."
                    : "This build cannot write this format yet (use .json, .xlsx, .ods or .csv).");
  }
  auto document = readWorkbook(in, kindOf(in));
  if (!document.value) return fail(in, document.error);
  // From here on errors name the output file, even a sheet name that was not found.
  auto bytes = encodeWorkbook(*document.value, outKind, options);
  if (!bytes.value) return fail(out, bytes.error);
  if (auto error = writeFileAtomically(out, *bytes.value)) return fail(out, *error);
  return 0;
}

}  // namespace tavro::cli
