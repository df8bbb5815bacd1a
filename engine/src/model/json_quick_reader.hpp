// A JSON reader that drives the tree builder in one pass, reading plain cell triples straight
// into the sink. It accepts exactly what the library accepts and reads it to the same values;
// on anything else it refuses, and the caller reads again with the library, which reports the
// position of the fault.
#pragma once

#include <string_view>

#include "model/json_tree_builder.hpp"

namespace tavro::model::detail {

// True when the whole text was read into `builder`; false on a refusal (`builder` and the sink
// then hold part of the document).
bool readQuick(std::string_view text, TreeBuilder& builder, const CellStreamSink* sink);

}  // namespace tavro::model::detail
