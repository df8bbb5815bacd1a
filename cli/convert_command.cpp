#include "convert_command.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>

#include "atomic_write.hpp"
#include "tavro/formats/archive_check.hpp"
#include "tavro/formats/spreadsheet_import.hpp"
#include "tavro/formats/xlsx_export.hpp"
#include "tavro/model/json_text.hpp"
#include "tavro/model/json_value.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::cli {
namespace {

using tavro::model::JsonValue;
using tavro::model::WorkbookModel;

enum class FileKind { Json, Xlsx, Ods, Tcalc, Unknown };

// Largest workbook document read from a .json file: what a package may expand to.
constexpr std::uintmax_t kMaxJsonBytes = tavro::formats::kMaxExpandedBytes;

FileKind kindOf(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (ext == ".json") return FileKind::Json;
  if (ext == ".xlsx") return FileKind::Xlsx;
  if (ext == ".ods") return FileKind::Ods;
  if (ext == ".tcalc") return FileKind::Tcalc;
  return FileKind::Unknown;
}

template <typename T>
struct Outcome {
  std::optional<T> value;
  std::string error;
};

// Reads the whole file, refusing it by its size first so that an oversized input is never
// loaded into memory.
Outcome<std::string> readInput(const std::string& path, std::uintmax_t limit,
                               std::string_view tooLarge) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec) return {std::nullopt, ec.message()};
  if (!std::filesystem::is_regular_file(status)) return {std::nullopt, "Not a regular file."};
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return {std::nullopt, ec.message()};
  if (size > limit) return {std::nullopt, std::string(tooLarge)};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {std::nullopt, "The file cannot be opened."};
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad() || buffer.bad()) return {std::nullopt, "The file cannot be read."};
  std::string bytes = std::move(buffer).str();
  return {std::move(bytes), {}};
}

// Every input becomes a workbook document the way the editor would hold it: through the model's
// loader, which repairs what it can and refuses what is not a workbook.
Outcome<JsonValue> normalised(WorkbookModel& model, const tavro::model::LoadResult& loaded) {
  if (!loaded.ok) return {std::nullopt, loaded.failure};
  return {model.toJSON(), {}};
}

Outcome<JsonValue> readWorkbook(const std::string& path, FileKind kind) {
  if (kind == FileKind::Json) {
    auto text = readInput(path, kMaxJsonBytes, "The workbook document is too large.");
    if (!text.value) return {std::nullopt, text.error};
    WorkbookModel model;
    return normalised(model, model.load(*text.value));
  }
  if (kind == FileKind::Xlsx || kind == FileKind::Ods) {
    auto bytes =
        readInput(path, tavro::formats::kMaxArchiveBytes, "This build supports files up to 64 MB.");
    if (!bytes.value) return {std::nullopt, bytes.error};
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.value->data());
    if (auto problem = tavro::formats::checkWorkbookArchive(
            {data, bytes.value->size()}, kind == FileKind::Xlsx ? "xlsx" : "ods")) {
      return {std::nullopt, *problem};
    }
    const std::string title = std::filesystem::path(path).stem().string();
    auto imported = tavro::formats::importSpreadsheet(
        *bytes.value,
        kind == FileKind::Xlsx ? tavro::formats::SpreadsheetKind::Xlsx
                               : tavro::formats::SpreadsheetKind::Ods,
        title.empty() ? std::string_view("Workbook") : std::string_view(title));
    if (!imported.ok) return {std::nullopt, imported.error};
    WorkbookModel model;
    return normalised(model, model.loadDocument(imported.document));
  }
  if (kind == FileKind::Tcalc) return {std::nullopt, "This build cannot read .tcalc packages yet."};
  return {std::nullopt, "Unknown input format (use .json, .xlsx or .ods)."};
}

Outcome<std::string> encodeWorkbook(const JsonValue& document, FileKind kind) {
  if (kind == FileKind::Json) {
    return {tavro::model::writeJson(document, true) + "\n", {}};
  }
  if (kind == FileKind::Xlsx) {
    auto exported = tavro::formats::exportXlsx(document);
    if (!exported.ok) return {std::nullopt, exported.error};
    const auto* data = reinterpret_cast<const std::uint8_t*>(exported.bytes.data());
    if (auto problem =
            tavro::formats::checkWorkbookArchive({data, exported.bytes.size()}, "xlsx")) {
      return {std::nullopt, *problem};
    }
    return {std::move(exported.bytes), {}};
  }
  if (kind == FileKind::Ods || kind == FileKind::Tcalc) {
    return {std::nullopt, "This build cannot write this format yet (use .json or .xlsx)."};
  }
  return {std::nullopt, "Unknown output format (use .json or .xlsx)."};
}

int fail(std::string_view path, std::string_view message) {
  std::fprintf(stderr, "tavro-calc convert: %.*s: %.*s\n", static_cast<int>(path.size()),
               path.data(), static_cast<int>(message.size()), message.data());
  return 1;
}

}  // namespace

std::optional<JsonValue> readWorkbookDocument(const std::string& path, std::string& error) {
  auto read = readWorkbook(path, kindOf(path));
  if (!read.value) error = read.error;
  return std::move(read.value);
}

int runConvert(std::span<const std::string_view> args) {
  if (args.size() != 2) {
    std::fprintf(stderr, "Usage: tavro-calc convert IN OUT\n");
    return 2;
  }
  const std::string in(args[0]);
  const std::string out(args[1]);
  const FileKind outKind = kindOf(out);
  // Known before anything is read, so a bad target costs nothing.
  if (outKind != FileKind::Json && outKind != FileKind::Xlsx) {
    return fail(out, outKind == FileKind::Unknown
                         ? "Unknown output format (use .json or .xlsx)."
                         : "This build cannot write this format yet (use .json or .xlsx).");
  }
  auto document = readWorkbook(in, kindOf(in));
  if (!document.value) return fail(in, document.error);
  auto bytes = encodeWorkbook(*document.value, outKind);
  if (!bytes.value) return fail(out, bytes.error);
  if (auto error = writeFileAtomically(out, *bytes.value)) return fail(out, *error);
  return 0;
}

}  // namespace tavro::cli
