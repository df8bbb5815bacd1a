// Formula text in the OpenDocument formula language, as ODS files store it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavro::document {

// "of:=" followed by the translated formula, or nothing when the formula uses syntax or
// functions that OpenDocument readers cannot evaluate (structured references, LAMBDA, LET,
// the dynamic-array functions, INDIRECT, OFFSET, error literals, ranges across two sheets).
// References become bracketed ([.A1], ['Sheet'.A1:.B2], [.A:.A], [.1:.3]), argument commas
// become ";", array constants {1,2;3,4} become {1;2|3;4}, TRUE and FALSE become calls, and
// functions that OpenDocument names differently get those names.
std::optional<std::string> openFormula(std::string_view formula);

// True when the formula calls a function the translation refuses (any case).
bool callsUntranslatableFunction(std::string_view formula);

}  // namespace tavro::document
