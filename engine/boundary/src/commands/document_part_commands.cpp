// The workbook document in parts, for handing a large workbook to the export worker in steps.
#include "tavro/boundary/command_table.hpp"
#include "tavro/document/document_parts.hpp"

TAVRO_COMMAND(documentOutline, tavro::document::documentOutline);
TAVRO_COMMAND(documentRows, tavro::document::documentRows);
