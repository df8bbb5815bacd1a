// CONVERT: units in groups with a factor to the group's base unit, metric and binary
// prefixes, and temperatures (which need an offset as well as a factor).
#include <cmath>
#include <optional>
#include <string_view>

#include "functions/families.hpp"

namespace tavro {

namespace {

// Converts a number from one named unit to another. Units are rows in a table, each with a group
// and a factor to the group's base unit, and a name not found there is tried as a prefix followed
// by a unit. Temperatures have their own table, because their scales also differ in where zero
// lies. convertFn checks its arguments, tries both names as temperatures first and as ordinary
// units after that, and passes through the base unit (or kelvin) on the way to the target. Names
// are matched case-sensitively, and names that are unknown or do not belong together give #N/A.
enum class Group { Mass, Distance, Time, Pressure, Force, Energy, Power, Magnetism, Volume, Area, Speed, Information };

// The factor is the size of one unit in the group's base unit, so multiplying goes to the base and
// dividing comes back from it. Two units can be converted into each other only when their groups
// are equal.
struct Unit {
  std::string_view name;
  Group group;
  double factor;
};

// One inch in metres over 72, about 3.528e-4 m. The area and volume rows square and cube it, so
// they must stay in step with the "Picapt" distance row, which spells out the same quotient.
constexpr double kPoint = 0.0254 / 72;  // the typographic point (Picapt)

// The base of each group is the unit with factor 1: kg for mass (so "g" is 0.001), m3 for volume,
// bit for information. Case carries meaning: "Pica" is 1/72 inch but "pica" is 1/6 inch. A new row
// must use the base of its group, and its name must not repeat an earlier one, since the search
// stops at the first hit.
constexpr Unit kUnits[] = {
    {"g", Group::Mass, 0.001}, {"kg", Group::Mass, 1}, {"lbm", Group::Mass, 0.45359237},
    {"ozm", Group::Mass, 0.028349523125}, {"grain", Group::Mass, 0.00006479891},
    {"sg", Group::Mass, 14.5939029372}, {"ton", Group::Mass, 907.18474}, {"shweight", Group::Mass, 45.359237},
    {"cwt", Group::Mass, 45.359237}, {"uk_ton", Group::Mass, 1016.0469088}, {"LTON", Group::Mass, 1016.0469088},
    {"brton", Group::Mass, 1016.0469088}, {"uk_cwt", Group::Mass, 50.80234544}, {"lcwt", Group::Mass, 50.80234544},
    {"hweight", Group::Mass, 50.80234544}, {"stone", Group::Mass, 6.35029318}, {"u", Group::Mass, 1.66053906660e-27},

    {"m", Group::Distance, 1}, {"mi", Group::Distance, 1609.344}, {"Nmi", Group::Distance, 1852},
    {"in", Group::Distance, 0.0254}, {"ft", Group::Distance, 0.3048}, {"yd", Group::Distance, 0.9144},
    {"ang", Group::Distance, 1e-10}, {"ell", Group::Distance, 1.143}, {"ly", Group::Distance, 9.4607304725808e15},
    {"pc", Group::Distance, 3.085677581491367e16}, {"parsec", Group::Distance, 3.085677581491367e16},
    {"Picapt", Group::Distance, 0.0254 / 72}, {"Pica", Group::Distance, 0.0254 / 72},
    {"pica", Group::Distance, 0.0254 / 6}, {"survey_mi", Group::Distance, 1609.34721869444},

    {"sec", Group::Time, 1}, {"s", Group::Time, 1}, {"mn", Group::Time, 60}, {"min", Group::Time, 60},
    {"hr", Group::Time, 3600}, {"day", Group::Time, 86400}, {"d", Group::Time, 86400},
    {"yr", Group::Time, 31557600},

    {"Pa", Group::Pressure, 1}, {"p", Group::Pressure, 1}, {"atm", Group::Pressure, 101325},
    {"at", Group::Pressure, 101325}, {"mmHg", Group::Pressure, 133.322},
    {"Torr", Group::Pressure, 101325.0 / 760}, {"psi", Group::Pressure, 6894.757293168},

    {"N", Group::Force, 1}, {"dyn", Group::Force, 1e-5}, {"dy", Group::Force, 1e-5},
    {"lbf", Group::Force, 4.4482216152605}, {"pond", Group::Force, 0.00980665},

    {"J", Group::Energy, 1}, {"e", Group::Energy, 1e-7}, {"c", Group::Energy, 4.184}, {"cal", Group::Energy, 4.1868},
    {"eV", Group::Energy, 1.602176634e-19}, {"ev", Group::Energy, 1.602176634e-19}, {"Wh", Group::Energy, 3600},
    {"wh", Group::Energy, 3600}, {"HPh", Group::Energy, 2684519.5377}, {"hh", Group::Energy, 2684519.5377},
    {"flb", Group::Energy, 1.3558179483314}, {"BTU", Group::Energy, 1055.05585262},
    {"btu", Group::Energy, 1055.05585262},

    {"W", Group::Power, 1}, {"w", Group::Power, 1}, {"HP", Group::Power, 745.6998715823},
    {"h", Group::Power, 745.6998715823}, {"PS", Group::Power, 735.49875},

    {"T", Group::Magnetism, 1}, {"ga", Group::Magnetism, 1e-4},

    {"l", Group::Volume, 1e-3}, {"L", Group::Volume, 1e-3}, {"lt", Group::Volume, 1e-3}, {"m3", Group::Volume, 1},
    {"m^3", Group::Volume, 1}, {"tsp", Group::Volume, 4.92892159375e-6}, {"tspm", Group::Volume, 5e-6},
    {"tbs", Group::Volume, 14.78676478125e-6}, {"oz", Group::Volume, 29.5735295625e-6},
    {"cup", Group::Volume, 236.5882365e-6}, {"pt", Group::Volume, 473.176473e-6},
    {"us_pt", Group::Volume, 473.176473e-6}, {"uk_pt", Group::Volume, 568.26125e-6},
    {"qt", Group::Volume, 0.000946352946}, {"uk_qt", Group::Volume, 0.0011365225},
    {"gal", Group::Volume, 0.003785411784}, {"uk_gal", Group::Volume, 0.00454609},
    {"ft3", Group::Volume, 0.028316846592}, {"ft^3", Group::Volume, 0.028316846592},
    {"in3", Group::Volume, 1.6387064e-5}, {"in^3", Group::Volume, 1.6387064e-5},
    {"yd3", Group::Volume, 0.764554857984}, {"yd^3", Group::Volume, 0.764554857984},
    {"barrel", Group::Volume, 158.987294928e-3}, {"bushel", Group::Volume, 0.03523907016688},
    {"ang3", Group::Volume, 1e-30}, {"ang^3", Group::Volume, 1e-30},
    {"ly3", Group::Volume, 9.4607304725808e15 * 9.4607304725808e15 * 9.4607304725808e15},
    {"ly^3", Group::Volume, 9.4607304725808e15 * 9.4607304725808e15 * 9.4607304725808e15},
    {"mi3", Group::Volume, 1609.344 * 1609.344 * 1609.344}, {"mi^3", Group::Volume, 1609.344 * 1609.344 * 1609.344},
    {"Nmi3", Group::Volume, 1852.0 * 1852 * 1852}, {"Nmi^3", Group::Volume, 1852.0 * 1852 * 1852},
    {"Picapt3", Group::Volume, kPoint * kPoint * kPoint}, {"Picapt^3", Group::Volume, kPoint * kPoint * kPoint},
    {"Pica3", Group::Volume, kPoint * kPoint * kPoint}, {"Pica^3", Group::Volume, kPoint * kPoint * kPoint},
    {"GRT", Group::Volume, 2.8316846592}, {"regton", Group::Volume, 2.8316846592},
    {"MTON", Group::Volume, 1.13267386368},

    {"m2", Group::Area, 1}, {"m^2", Group::Area, 1}, {"ha", Group::Area, 1e4},
    {"ar", Group::Area, 100},  // an are is 100 m2
    {"uk_acre", Group::Area, 4046.8564224}, {"us_acre", Group::Area, 4046.87260987425},
    {"ft2", Group::Area, 0.09290304}, {"ft^2", Group::Area, 0.09290304}, {"in2", Group::Area, 0.00064516},
    {"in^2", Group::Area, 0.00064516}, {"yd2", Group::Area, 0.83612736}, {"yd^2", Group::Area, 0.83612736},
    {"mi2", Group::Area, 2589988.110336}, {"mi^2", Group::Area, 2589988.110336},
    {"ang2", Group::Area, 1e-20}, {"ang^2", Group::Area, 1e-20}, {"Morgen", Group::Area, 2500},
    {"ly2", Group::Area, 9.4607304725808e15 * 9.4607304725808e15},
    {"ly^2", Group::Area, 9.4607304725808e15 * 9.4607304725808e15},
    {"Nmi2", Group::Area, 1852.0 * 1852}, {"Nmi^2", Group::Area, 1852.0 * 1852},
    {"Picapt2", Group::Area, kPoint * kPoint}, {"Picapt^2", Group::Area, kPoint * kPoint},
    {"Pica2", Group::Area, kPoint * kPoint}, {"Pica^2", Group::Area, kPoint * kPoint},

    {"m/s", Group::Speed, 1}, {"m/sec", Group::Speed, 1}, {"m/h", Group::Speed, 1.0 / 3600},
    {"m/hr", Group::Speed, 1.0 / 3600}, {"mph", Group::Speed, 0.44704}, {"kn", Group::Speed, 1852.0 / 3600},
    {"admkn", Group::Speed, 6080 * 0.3048 / 3600},

    {"bit", Group::Information, 1}, {"byte", Group::Information, 8},
};

struct Prefix {
  std::string_view name;
  double factor;
};

// Powers of 1024 written as hexadecimal floats, hence exact: 0x1p10 is 1024. They are accepted
// before "bit" and "byte" only.
constexpr Prefix kBinaryPrefixes[] = {
    {"Yi", 0x1p80}, {"Zi", 0x1p70}, {"Ei", 0x1p60}, {"Pi", 0x1p50},
    {"Ti", 0x1p40}, {"Gi", 0x1p30}, {"Mi", 0x1p20}, {"Ki", 0x1p10},
};

constexpr Prefix kDecimalPrefixes[] = {
    {"da", 10},    {"Y", 1e24},  {"Z", 1e21},  {"E", 1e18},   {"P", 1e15},   {"T", 1e12},  {"G", 1e9},
    {"M", 1e6},    {"k", 1e3},   {"h", 100},   {"d", 0.1},    {"c", 0.01},   {"m", 1e-3},  {"u", 1e-6},
    {"n", 1e-9},   {"p", 1e-12}, {"f", 1e-15}, {"a", 1e-18},  {"z", 1e-21},  {"y", 1e-24},
};

// The units that take a prefix: the metric ones, as Excel's unit list marks them.
constexpr std::string_view kPrefixableUnits[] = {
    "g",   "u",    "m",     "ang",   "ly",   "pc",  "parsec", "Pa",  "p",    "atm", "at",
    "mmHg", "N",   "dyn",   "dy",    "pond", "J",   "e",      "c",   "cal",  "eV",  "ev",
    "Wh",  "wh",   "W",     "w",     "T",    "ga",  "l",      "L",   "lt",   "uk_pt", "m3",
    "m^3", "ang3", "ang^3", "m2",    "m^2",  "ang2", "ang^2", "ar",  "m/h",  "m/hr", "m/s",
    "m/sec", "mph", "bit",  "byte"};

// A prefix on these units applies to the length inside them, so its factor has to be squared here
// and cubed in the next function. Units such as "ar" and "l" take the prefix once. A squared or
// cubed unit added to kPrefixableUnits must be added here as well.
bool squared(std::string_view u) { return u == "m2" || u == "m^2" || u == "ang2" || u == "ang^2"; }
bool cubed(std::string_view u) { return u == "m3" || u == "m^3" || u == "ang3" || u == "ang^3"; }

// Gives a pointer into the static table, or null for an unknown name. resolveUnit dereferences the
// result unchecked for prefixable units, so each name in kPrefixableUnits needs a row in kUnits.
const Unit* findExact(std::string_view name) {
  for (const Unit& u : kUnits)
    if (u.name == name) return &u;
  return nullptr;
}

// A value rather than a pointer to a table row, because a prefixed unit has a computed factor and
// no row of its own.
struct Resolved {
  Group group;
  double factor;
};

std::optional<Resolved> resolveUnit(std::string_view name) {
  // Whole names win over prefixed readings: "pc" is the parsec, although "p" followed by the
  // prefixable "c" would also parse, as an energy.
  if (const Unit* u = findExact(name)) return Resolved{u->group, u->factor};
  for (const Prefix& p : kBinaryPrefixes) {
    if (name.substr(0, p.name.size()) != p.name) continue;
    std::string_view rest = name.substr(p.name.size());
    // "Kibyte" gives 1024 * 8 = 8192 bits. Any other remainder lets the search go on to the
    // decimal prefixes.
    if (rest == "bit" || rest == "byte") return Resolved{Group::Information, p.factor * findExact(rest)->factor};
  }
  for (const Prefix& p : kDecimalPrefixes) {
    if (name.size() <= p.name.size() || name.substr(0, p.name.size()) != p.name) continue;
    std::string_view rest = name.substr(p.name.size());
    for (std::string_view base : kPrefixableUnits) {
      // A remainder that is no prefixable unit does not end the search, as a later prefix may
      // split the name differently: "dar" fails as "da" + "r" and then succeeds as "d" + "ar", 0.1
      // * 100 = 10 m2.
      if (rest != base) continue;
      const Unit* u = findExact(base);
      double f = p.factor;
      // "km2" is a square kilometre, 1000 * 1000 = 1e6 m2, not a thousand square metres; "cm3" is
      // likewise 0.01 cubed, 1e-6 m3.
      if (squared(base)) f = f * f;
      else if (cubed(base)) f = f * f * f;
      return Resolved{u->group, f * u->factor};
    }
  }
  return std::nullopt;
}

struct Temperature {
  std::string_view name;
  double factor;  // kelvin = value * factor + offset
  double offset;
};

// Each offset is the kelvin reading at the scale's zero. For "F" that is 273.15 - 17.778 =
// 255.372, so 212 F gives 117.778 + 255.372 = 373.15 K.
constexpr Temperature kTemperatures[] = {
    {"C", 1, 273.15},   {"cel", 1, 273.15},   {"F", 5.0 / 9, 273.15 - 32 * 5.0 / 9},
    {"fah", 5.0 / 9, 273.15 - 32 * 5.0 / 9},  {"K", 1, 0}, {"kel", 1, 0},
    {"Rank", 5.0 / 9, 0}, {"Reau", 1.25, 273.15},
};

// Kelvin, the metric temperature, also takes a decimal prefix ("mK").
std::optional<Temperature> findTemperature(std::string_view name) {
  for (const Temperature& t : kTemperatures)
    if (t.name == name) return t;
  for (const Prefix& p : kDecimalPrefixes) {
    if (name.size() <= p.name.size() || name.substr(0, p.name.size()) != p.name) continue;
    const std::string_view rest = name.substr(p.name.size());
    // The result's name is a view of the caller's text, so it must not outlive that text. The
    // offset is 0 because the kelvin scale starts at absolute zero, which is why a prefix can work
    // as a plain factor.
    if (rest == "K" || rest == "kel") return Temperature{name, p.factor, 0};
  }
  return std::nullopt;
}

// Turns an infinity or NaN from the arithmetic into #NUM!, so that no such number reaches a cell.
Value finite(double x) { return std::isfinite(x) ? Value(x) : makeError(ErrorCode::Num); }

// Error arguments are returned unchanged, leftmost first, before types are looked at. The number
// is converted before the units are looked up, so a bad number is reported ahead of an unknown
// unit.
Value convertFn(CallContext& call) {
  if (call.count() != 3) return makeError(ErrorCode::Value);
  Value value = call.scalar(0);
  if (isError(value)) return value;
  Value from = call.scalar(1);
  if (isError(from)) return from;
  Value to = call.scalar(2);
  if (isError(to)) return to;
  auto* fromName = std::get_if<std::string>(&from);
  auto* toName = std::get_if<std::string>(&to);
  if (!fromName || !toName) return makeError(ErrorCode::Value);
  NumberOrError n = toNumberOrError(value);
  if (!n.ok()) return *n.error;

  const std::optional<Temperature> tFrom = findTemperature(*fromName);
  const std::optional<Temperature> tTo = findTemperature(*toName);
  if (tFrom || tTo) {
    // One temperature and one other unit have no common base, as in "C" to "m", so the answer is
    // #N/A.
    if (!tFrom || !tTo) return makeError(ErrorCode::NA);
    double kelvin = n.number * tFrom->factor + tFrom->offset;
    // Inverts the table's formula for the target: 80 "Reau" is 80 * 1.25 + 273.15 = 373.15 K, and
    // to "C" that is (373.15 - 273.15) / 1 = 100.
    return finite((kelvin - tTo->offset) / tTo->factor);
  }
  auto uFrom = resolveUnit(*fromName);
  auto uTo = resolveUnit(*toName);
  if (!uFrom || !uTo || uFrom->group != uTo->group) return makeError(ErrorCode::NA);
  // One "mi" to "km" is 1 * 1609.344 / 1000 = 1.609344.
  return finite(n.number * uFrom->factor / uTo->factor);
}

}  // namespace

void registerConvertFunctions(FunctionRegistry& r) { r.add("CONVERT", convertFn); }

}  // namespace tavro
