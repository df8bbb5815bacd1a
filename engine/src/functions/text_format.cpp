// TEXT: a thin caller of the number-format engine.
#include "functions/families.hpp"
#include "tavro/number_format.hpp"

namespace tavro {

namespace {

// Errors in the value come before errors in the format code.
Value textFn(CallContext& call) {
  if (call.count() != 2) return makeError(ErrorCode::Value);
  Value value = call.scalar(0);
  if (isError(value)) return value;
  Value code = call.scalar(1);
  if (isError(code)) return code;
  auto* codeText = std::get_if<std::string>(&code);
  // The code must itself be text; a number is refused, not converted. This check precedes the
  // numeric conversion, so a bad code wins over a value that is not numeric.
  if (!codeText || codeText->empty() || codeText->size() > kMaxFormatCodeLength)
    return makeError(ErrorCode::Value);
  NumberOrError n = toNumberOrError(value);
  if (!n.ok()) return *n.error;
  FormattedText out = formatNumber(n.number, *codeText);
  if (!out.ok()) return makeError(*out.error);
  return std::move(out.text);
}

}  // namespace

void registerTextFormatFunctions(FunctionRegistry& r) { r.add("TEXT", textFn); }

}  // namespace tavro
