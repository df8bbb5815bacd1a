// Family: complex numbers written as texts such as "3+4i", "-2.5j", "i" or "1E-3-2i". Results
// are texts with at most 15 significant digits per part; a result keeps the suffix ("i" or "j")
// of its arguments, and mixing the two is "#VALUE!".
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "functions/families.hpp"

namespace tavro {

namespace {

using Complex = std::complex<double>;

Value numError() {
  return makeError(ErrorCode::Num);
}

// A parsed argument and its suffix (0 for a plain real number, which goes with either).
struct Parsed {
  Complex z;
  char suffix = 0;
};

// Reads one signed part. An empty text or a lone sign counts as 1 or -1, because the number before
// the suffix may be left out; callers reading a real part must refuse a lone sign themselves.
std::optional<double> readPart(std::string_view t) {
  if (t.empty() || t == "+") return 1.0;
  if (t == "-") return -1.0;
  // A sign followed by nothing but digits is a numeral; "+" alone is handled above.
  std::string_view body = t;
  bool negative = false;
  if (body[0] == '+' || body[0] == '-') {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  // A second sign, as in "+-3", is refused before readNumeral sees it.
  if (body.empty() || body[0] == '+' || body[0] == '-') return std::nullopt;
  std::optional<double> v = readNumeral(body);
  if (!v || !std::isfinite(*v)) return std::nullopt;
  // Texts with a base prefix such as "0x1F" are not parts of a complex number, whatever
  // readNumeral made of them.
  if (body.size() > 1 && (body[1] == 'x' || body[1] == 'o' || body[1] == 'b' || body[1] == 'X'))
    return std::nullopt;
  return negative ? -*v : *v;
}

// Empty text is zero without a suffix. Text that ends in neither "i" nor "j" must be a real number
// as a whole; otherwise the suffix is cut off and the rest is split into two parts.
std::optional<Parsed> parseComplexText(std::string_view s) {
  Parsed p;
  if (s.empty()) return p;
  char last = s.back();
  if (last != 'i' && last != 'j') {
    std::optional<double> r = readPart(s);
    // readPart takes a lone sign as 1 or -1, which is right only in front of a suffix.
    if (!r || s == "+" || s == "-") return std::nullopt;
    p.z = Complex(*r, 0);
    return p;
  }
  p.suffix = last;
  std::string_view body = s.substr(0, s.size() - 1);
  // The imaginary part starts at the last sign that is neither leading nor an exponent's.
  size_t split = std::string_view::npos;
  // Scans backwards and stops before index 0, so a leading sign never splits. For "1E-3-2i" the
  // body is "1E-3-2": the sign at index 4 splits it into "1E-3" and "-2", while the one at index 2
  // follows an "E" and would be passed over.
  for (size_t k = body.size(); k-- > 1;) {
    if ((body[k] == '+' || body[k] == '-') && body[k - 1] != 'e' && body[k - 1] != 'E') {
      split = k;
      break;
    }
  }
  double re = 0;
  // Without a split the whole body is imaginary: "-2.5j" gives -2.5, and "i" leaves an empty body
  // that reads as 1.
  std::string_view imagText = body;
  if (split != std::string_view::npos) {
    std::string_view realText = body.substr(0, split);
    std::optional<double> r = readPart(realText);
    if (!r || realText == "+" || realText == "-") return std::nullopt;
    re = *r;
    // The sign stays with the imaginary text, so "3-i" passes "-" to readPart and gets -1.
    imagText = body.substr(split);
  }
  std::optional<double> im = readPart(imagText);
  if (!im) return std::nullopt;
  p.z = Complex(re, *im);
  return p;
}

// Writes the result only on success. Errors pass through, blank or omitted values are zero,
// unreadable text is "#NUM!", and booleans and other unsupported types are "#VALUE!".
std::optional<Value> parseArgument(const Value& v, Parsed& out) {
  if (isError(v)) return v;
  if (isBool(v)) return makeError(ErrorCode::Value);
  if (isBlank(v) || isOmitted(v)) {
    out = Parsed{};
    return std::nullopt;
  }
  if (auto* d = std::get_if<double>(&v)) {
    out = Parsed{Complex(*d, 0), 0};
    return std::nullopt;
  }
  if (auto* s = std::get_if<std::string>(&v)) {
    std::optional<Parsed> p = parseComplexText(*s);
    if (!p) return numError();
    out = *p;
    return std::nullopt;
  }
  return makeError(ErrorCode::Value);
}

// Combines the suffix seen so far with an argument's; false when they differ.
bool mergeSuffix(char& seen, char next) {
  // A plain real number has no suffix and leaves the one seen so far in place.
  if (next == 0) return true;
  if (seen != 0 && seen != next) return false;
  seen = next;
  return true;
}

// A part already cut to 15 significant digits, written in plain decimals from 1E-18 up to
// 1E+15 and with an exponent ("1.2E-45", "1E+20") beyond.
std::string partText(double x) {
  if (x == 0) return "0";
  // The decimal exponent decides both the notation and the number of decimals. For 1234.5 it is 3,
  // so 11 decimals are printed, 15 significant digits in all, and the trailing zeros are then
  // removed.
  int exponent = int(std::floor(std::log10(std::fabs(x))));
  char buf[64];
  if (exponent < -18 || exponent >= 15) {
    std::snprintf(buf, sizeof buf, "%.14e", x);
    std::string s = buf;
    size_t e = s.find('e');
    std::string mantissa = s.substr(0, e);
    // Reads the signed power after the "e"; it is written anew because the result uses a capital
    // "E" and an explicit plus.
    int power = std::atoi(s.c_str() + e + 1);
    if (mantissa.find('.') != std::string::npos) {
      while (mantissa.back() == '0') mantissa.pop_back();
      if (mantissa.back() == '.') mantissa.pop_back();
    }
    return mantissa + (power < 0 ? "E-" : "E+") + std::to_string(std::abs(power));
  }
  std::snprintf(buf, sizeof buf, "%.*f", std::max(0, 14 - exponent), x);
  std::string s = buf;
  // Zeros are removed only behind a decimal point; 100000000000000 prints without one and must
  // keep its zeros.
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  return s == "-0" ? "0" : s;
}

// Rounds by printing and reading back, so 0.1 + 0.2 becomes 0.3. Zero and non-finite values pass
// through for the caller to test.
double cut15(double x) {
  if (x == 0 || !std::isfinite(x)) return x;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", x);
  return std::strtod(buf, nullptr);
}

// Both parts are cut before they are compared with 0, 1 and -1, so an imaginary part of
// 0.9999999999999999 counts as 1 and is written as a bare suffix.
Value formatComplex(Complex z, char suffix) {
  double re = cut15(z.real()), im = cut15(z.imag());
  // Overflow or an undefined result from any of the calculations ends here as "#NUM!".
  if (!std::isfinite(re) || !std::isfinite(im)) return numError();
  char sfx = suffix ? suffix : 'i';
  // A result without an imaginary part is still text, but carries no suffix.
  if (im == 0) return partText(re);
  std::string out;
  if (re != 0) out = partText(re);
  // A factor of one is not written: 3 and 1 give "3+i", 0 and -1 give "-i".
  if (im == 1)
    out += re != 0 ? "+" : "";
  else if (im == -1)
    out += "-";
  else {
    // partText writes a minus itself, so only the plus between two parts has to be added.
    if (im > 0 && re != 0) out += "+";
    out += partText(im);
  }
  out += sfx;
  return out;
}

// ---- Functions ----

Value complexFn(CallContext& call) {
  if (call.count() < 2 || call.count() > 3) return makeError(ErrorCode::Value);
  double parts[2];
  for (size_t i = 0; i < 2; ++i) {
    Value v = call.scalar(i);
    if (isError(v)) return v;
    // Booleans are refused before the number conversion can see them.
    if (isBool(v)) return makeError(ErrorCode::Value);
    NumberOrError n = toNumberOrError(v);
    if (!n.ok()) return *n.error;
    parts[i] = n.number;
  }
  // The suffix is "i" or "j"; absent, empty or an empty cell means "i", and any number
  // (0 included) is "#VALUE!". The argument arrives as a reference, so an empty cell is seen.
  char suffix = 'i';
  if (call.count() > 2) {
    Value s = call.scalar(2);
    // Only a reference to exactly one cell is read again; a larger one keeps the value that scalar
    // gave.
    if (const auto* ref = std::get_if<RangeRef>(&call.arg(2)); ref && ref->cellCount() == 1) {
      RangeRead one = call.dense(2, true);
      if (!one.ok()) return *one.error;
      s = one.values.empty() ? Value(Blank{}) : one.values[0];
    }
    if (isError(s)) return s;
    // The comparison is case-sensitive, so "I" and "J" are "#VALUE!".
    if (auto* t = std::get_if<std::string>(&s)) {
      if (*t == "j")
        suffix = 'j';
      else if (*t != "i" && !t->empty())
        return makeError(ErrorCode::Value);
    } else if (!isBlank(s)) {
      return makeError(ErrorCode::Value);
    }
  }
  return formatComplex(Complex(parts[0], parts[1]), suffix);
}

enum class Real { Abs, Imaginary, Real, Argument };

template <Real what>
Value realOf(CallContext& call) {
  if (call.count() != 1) return makeError(ErrorCode::Value);
  Parsed p;
  if (auto e = parseArgument(call.scalar(0), p)) return *e;
  switch (what) {
    case Real::Abs:
      // These functions return numbers, not texts; 3+4i gives 5 here.
      return std::hypot(p.z.real(), p.z.imag());
    case Real::Imaginary:
      return p.z.imag();
    case Real::Real:
      return p.z.real();
    case Real::Argument:
      // Zero has no angle, but atan2 would return one, so it is caught first.
      if (p.z == Complex(0, 0)) return makeError(ErrorCode::Div0);
      // The angle is in radians, from -pi to pi.
      return std::atan2(p.z.imag(), p.z.real());
  }
  return makeError(ErrorCode::Value);
}

enum class Unary {
  Conjugate,
  Sqrt,
  Exp,
  Ln,
  Log10,
  Log2,
  Sin,
  Cos,
  Tan,
  Sinh,
  Cosh,
  Sec,
  Csc,
  Cot,
  Sech,
  Csch
};

// Returns nothing where the function has no value; unaryFn turns that into "#NUM!".
std::optional<Complex> applyUnary(Unary op, Complex z) {
  const Complex zero(0, 0);
  switch (op) {
    case Unary::Conjugate:
      return std::conj(z);
    case Unary::Sqrt: {
      if (z == zero) return zero;
      // Takes the root of the length and half the angle, which gives the principal root: 3+4i has
      // length 5 and angle 0.927, and the result is 2+i.
      double r = std::sqrt(std::abs(z)), t = std::arg(z) / 2;
      return Complex(r * std::cos(t), r * std::sin(t));
    }
    case Unary::Exp:
      return std::exp(z);
    case Unary::Ln:
    case Unary::Log10:
    case Unary::Log2: {
      if (z == zero) return std::nullopt;
      // The principal logarithm: the log of the length plus the angle as imaginary part. The other
      // bases divide both parts by the real logarithm of the base.
      Complex l(std::log(std::abs(z)), std::arg(z));
      if (op == Unary::Log10) return l / std::log(10.0);
      if (op == Unary::Log2) return l / std::log(2.0);
      return l;
    }
    case Unary::Sin:
      return std::sin(z);
    case Unary::Cos:
      return std::cos(z);
    case Unary::Tan:
      return std::tan(z);
    case Unary::Sinh:
      return std::sinh(z);
    case Unary::Cosh:
      return std::cosh(z);
    case Unary::Sec:
      return 1.0 / std::cos(z);
    case Unary::Csc: {
      // The sine's other zeros are nonzero multiples of pi, which no double holds exactly, so only
      // zero itself needs the test.
      if (z == zero) return std::nullopt;
      return 1.0 / std::sin(z);
    }
    case Unary::Cot: {
      if (z == zero) return std::nullopt;
      return std::cos(z) / std::sin(z);
    }
    case Unary::Sech:
      return 1.0 / std::cosh(z);
    case Unary::Csch: {
      if (z == zero) return std::nullopt;
      return 1.0 / std::sinh(z);
    }
  }
  return std::nullopt;
}

template <Unary op>
Value unaryFn(CallContext& call) {
  // Shared body of the one-argument functions that return text; the argument's suffix carries over
  // to the result.
  if (call.count() != 1) return makeError(ErrorCode::Value);
  Parsed p;
  if (auto e = parseArgument(call.scalar(0), p)) return *e;
  std::optional<Complex> r = applyUnary(op, p.z);
  if (!r) return numError();
  return formatComplex(*r, p.suffix);
}

// IMSUM and IMPRODUCT over every value of every argument (ranges and arrays included).
template <bool product>
Value foldFn(CallContext& call) {
  if (call.count() < 1) return makeError(ErrorCode::Value);
  Complex acc = product ? Complex(1, 0) : Complex(0, 0);
  char suffix = 0;
  bool any = false;
  for (size_t i = 0; i < call.count(); ++i) {
    // Values are taken in argument order and the first error ends the fold. A blank among the
    // values read counts as zero, so it would make a product zero.
    RangeRead read = call.sparse(i);
    if (!read.ok()) return *read.error;
    for (const Value& v : read.values) {
      Parsed p;
      if (auto e = parseArgument(v, p)) return *e;
      if (!mergeSuffix(suffix, p.suffix)) return makeError(ErrorCode::Value);
      acc = product ? acc * p.z : acc + p.z;
      any = true;
    }
  }
  // With no values at all the product is 0 too, not its starting value of 1.
  if (!any) acc = Complex(0, 0);
  return formatComplex(acc, suffix);
}

template <bool divide>
Value pairFn(CallContext& call) {
  if (call.count() != 2) return makeError(ErrorCode::Value);
  Parsed a, b;
  // Both arguments are parsed before their suffixes are compared, so an error in either one comes
  // before "#VALUE!" for mixed suffixes.
  if (auto e = parseArgument(call.scalar(0), a)) return *e;
  if (auto e = parseArgument(call.scalar(1), b)) return *e;
  char suffix = 0;
  if (!mergeSuffix(suffix, a.suffix) || !mergeSuffix(suffix, b.suffix))
    return makeError(ErrorCode::Value);
  if (!divide) return formatComplex(a.z - b.z, suffix);
  // Division by zero is "#NUM!" here, not "#DIV/0!" as in IMARGUMENT.
  if (b.z == Complex(0, 0)) return numError();
  return formatComplex(a.z / b.z, suffix);
}

// IMPOWER (z, n) in polar form: |z|^n at n times the argument.
Value impowerFn(CallContext& call) {
  if (call.count() != 2) return makeError(ErrorCode::Value);
  Parsed p;
  if (auto e = parseArgument(call.scalar(0), p)) return *e;
  Value nv = call.scalar(1);
  if (isError(nv)) return nv;
  if (isBool(nv)) return makeError(ErrorCode::Value);
  NumberOrError n = toNumberOrError(nv);
  if (!n.ok()) return *n.error;
  // Zero has no angle to multiply, so it is settled apart: a positive power gives 0, while a zero
  // or negative power is "#NUM!".
  if (p.z == Complex(0, 0)) {
    if (n.number > 0) return formatComplex(Complex(0, 0), p.suffix);
    return numError();
  }
  // For 3+4i and n = 2 the length becomes 25 and the angle 1.855, which gives -7+24i. The power
  // need not be whole; a fractional one gives the principal value.
  double r = std::pow(std::abs(p.z), n.number), t = std::arg(p.z) * n.number;
  return formatComplex(Complex(r * std::cos(t), r * std::sin(t)), p.suffix);
}

}  // namespace

// Each template argument makes a separate function, so the operation is fixed at registration and
// needs no lookup during a call.
void registerComplexNumberFunctions(FunctionRegistry& r) {
  r.add("COMPLEX", complexFn);
  r.add("IMABS", realOf<Real::Abs>);
  r.add("IMAGINARY", realOf<Real::Imaginary>);
  r.add("IMREAL", realOf<Real::Real>);
  r.add("IMARGUMENT", realOf<Real::Argument>);
  r.add("IMCONJUGATE", unaryFn<Unary::Conjugate>);
  r.add("IMSQRT", unaryFn<Unary::Sqrt>);
  r.add("IMEXP", unaryFn<Unary::Exp>);
  r.add("IMLN", unaryFn<Unary::Ln>);
  r.add("IMLOG10", unaryFn<Unary::Log10>);
  r.add("IMLOG2", unaryFn<Unary::Log2>);
  r.add("IMSIN", unaryFn<Unary::Sin>);
  r.add("IMCOS", unaryFn<Unary::Cos>);
  r.add("IMTAN", unaryFn<Unary::Tan>);
  r.add("IMSINH", unaryFn<Unary::Sinh>);
  r.add("IMCOSH", unaryFn<Unary::Cosh>);
  r.add("IMSEC", unaryFn<Unary::Sec>);
  r.add("IMCSC", unaryFn<Unary::Csc>);
  r.add("IMCOT", unaryFn<Unary::Cot>);
  r.add("IMSECH", unaryFn<Unary::Sech>);
  r.add("IMCSCH", unaryFn<Unary::Csch>);
  // The flag selects the operation: false adds or subtracts, true multiplies or divides.
  r.add("IMSUM", foldFn<false>);
  r.add("IMPRODUCT", foldFn<true>);
  r.add("IMSUB", pairFn<false>);
  r.add("IMDIV", pairFn<true>);
  r.add("IMPOWER", impowerFn);
}

}  // namespace tavro
