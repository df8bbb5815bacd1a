// The parts of an OpenDocument spreadsheet package, built from a workbook and its calculated
// results. Zipping is left to the caller (the native exporter, or the page's own writer): the
// parts come in package order, `mimetype` first, and that entry must be stored uncompressed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tavro/described.hpp"

namespace tavro::model {
class WorkbookModel;
}
namespace tavro::calc {
class CalculationEngine;
}

namespace tavro::document {

inline constexpr const char* kOdsMime = "application/vnd.oasis.opendocument.spreadsheet";

struct PackagePart {
  std::string name;
  std::string bytes;
  // Binary parts (pictures) cross as Base64 text; the zipper decodes them.
  bool base64 = false;
};

struct OdsBuild {
  bool ok = false;
  std::string error;
  std::vector<PackagePart> parts;  // package order
  std::vector<std::string> warnings;
  std::size_t sheetCount = 0;
  std::size_t cellCount = 0;  // cells written with content, spilled results included
};

inline constexpr const char* kOdsNoWorkbook = "ODS export requires a workbook.";

// A picture the editor drew for the export: a chart's snapshot, or a picture of another type
// (SVG, WebP, BMP) turned into PNG. `id` names the chart or object.
struct OdsPicture {
  std::string id;
  std::string dataUrl;
};

// Every formula cell carries its current result (read from `engine`), so a reader that does
// not recalculate shows what the editor shows; formulas OpenDocument cannot express are written
// as those results alone and counted in the warnings.
OdsBuild buildOdsParts(const model::WorkbookModel& workbook, calc::CalculationEngine& engine,
                       const std::vector<OdsPicture>& pictures = {});

}  // namespace tavro::document

template <>
struct tavro::Described<tavro::document::OdsPicture> {
  static constexpr auto fields = std::make_tuple(field("id", &document::OdsPicture::id),
                                                 field("dataUrl", &document::OdsPicture::dataUrl));
};

// A part crosses the boundary with its bytes as text (every part is XML or plain text).
template <>
struct tavro::Described<tavro::document::PackagePart> {
  static constexpr auto fields = std::make_tuple(field("name", &document::PackagePart::name),
                                                 field("text", &document::PackagePart::bytes),
                                                 field("base64", &document::PackagePart::base64));
};
