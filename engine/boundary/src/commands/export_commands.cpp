// The ODS and CSV writers as named operations, so the page writes what `tavro-calc convert`
// writes. The ODS parts come back as texts in package order; the page zips them.
#include <string>
#include <vector>

#include "tavro/boundary/command_table.hpp"
#include "tavro/document/csv_export.hpp"
#include "tavro/document/ods_export.hpp"

namespace tavro::document {
namespace {

struct OdsPartsResult {
  std::vector<PackagePart> parts;
  std::vector<std::string> warnings;
  std::size_t sheetCount = 0;
  std::size_t cellCount = 0;
};

// Only the pictures come from the caller; the workbook and engine are passed to the command
// separately.
struct OdsPartsArgs {
  std::vector<OdsPicture> pictures;
};

struct SheetCsvArgs {
  std::string sheet;
  std::string delimiter = "comma";
  bool bom = false;
  bool guardFormulaText = true;
};

// Wrapping the text in a record lets the answer carry it under a named field, as described below.
struct SheetCsvResult {
  std::string text;
};

Outcome<OdsPartsResult> exportOdsParts(const model::WorkbookModel& workbook,
                                       calc::CalculationEngine& engine, const OdsPartsArgs& args) {
  // A failed build turns into a refusal with the writer's own message, and its parts and warnings
  // are not returned.
  OdsBuild built = buildOdsParts(workbook, engine, args.pictures);
  if (!built.ok) return Outcome<OdsPartsResult>::refused(built.error);
  // The values follow the member order of OdsPartsResult. Both counts have the same type, so
  // swapping them would still compile.
  return Outcome<OdsPartsResult>::done(OdsPartsResult{
      std::move(built.parts), std::move(built.warnings), built.sheetCount, built.cellCount});
}

Outcome<SheetCsvResult> exportSheetCsvText(const model::WorkbookModel& workbook,
                                           calc::CalculationEngine& engine,
                                           const SheetCsvArgs& args) {
  // Options are copied one by one, so a new one must be added to SheetCsvArgs, to its description
  // below and here.
  CsvOptions options;
  options.delimiter = args.delimiter;
  options.bom = args.bom;
  options.guardFormulaText = args.guardFormulaText;
  auto text = exportSheetCsv(workbook, engine, args.sheet, options);
  // The test is for the presence of a text, not its length, so an empty text still counts as a
  // success.
  if (!text) return Outcome<SheetCsvResult>::refused("The sheet does not exist.");
  return Outcome<SheetCsvResult>::done(SheetCsvResult{std::move(*text)});
}

}  // namespace
}  // namespace tavro::document

// Specialisations must sit outside tavro::document, because the template belongs to tavro, and
// must come before the commands that use them.
template <>
struct tavro::Described<tavro::document::OdsPartsResult> {
  using R = document::OdsPartsResult;
  static constexpr auto fields =
      std::make_tuple(field("parts", &R::parts), field("warnings", &R::warnings),
                      field("sheetCount", &R::sheetCount), field("cellCount", &R::cellCount));
};

template <>
struct tavro::Described<tavro::document::OdsPartsArgs> {
  static constexpr auto fields =
      std::make_tuple(field("pictures", &document::OdsPartsArgs::pictures));
};

template <>
struct tavro::Described<tavro::document::SheetCsvArgs> {
  using A = document::SheetCsvArgs;
  // The quoted strings are the outward field names; renaming a member leaves them unchanged, but
  // editing a string changes what callers must send.
  static constexpr auto fields =
      std::make_tuple(field("sheet", &A::sheet), field("delimiter", &A::delimiter),
                      field("bom", &A::bom), field("guardFormulaText", &A::guardFormulaText));
};

template <>
struct tavro::Described<tavro::document::SheetCsvResult> {
  static constexpr auto fields = std::make_tuple(field("text", &document::SheetCsvResult::text));
};

TAVRO_COMMAND(exportOdsParts, tavro::document::exportOdsParts);
// The command's name differs from its function's, since exportSheetCsv in that namespace is
// already the writer being wrapped.
TAVRO_COMMAND(exportSheetCsv, tavro::document::exportSheetCsvText);
