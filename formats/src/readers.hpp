// The two file readers: each walks its format's parts and feeds cells to the builder.
#pragma once

#include <optional>
#include <string>

#include "workbook_builder.hpp"
#include "zip_entries.hpp"

namespace tavro::formats::detail {

std::optional<std::string> readXlsx(ZipEntries& archive, WorkbookBuilder& builder);
std::optional<std::string> readOds(ZipEntries& archive, WorkbookBuilder& builder);

}  // namespace tavro::formats::detail
