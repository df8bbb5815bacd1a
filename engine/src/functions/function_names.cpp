// Every built-in function name. A name listed here is known from the start; until its family
// registers an implementation a call gives "#NAME?".
#include <algorithm>
#include <array>

#include "tavro/functions.hpp"

namespace tavro {

namespace {

// The array takes its size from the list, so a new name needs no count changed. The commas matter:
// two adjacent literals without one between them join into a single name, so "SUM" "COUNT" would
// compile as SUMCOUNT. The group comments are for the reader and carry no meaning for the code. A
// listed name gets its implementation elsewhere, through FunctionRegistry::add in a family's
// registration function; callBuiltin therefore tests for an entry without fn as well as for a
// missing entry, and answers ErrorCode::Name for both.
constexpr std::string_view kNames[] = {
    // Sums and counts
    "SUM", "COUNT", "COUNTA", "AVERAGE", "AVG", "MIN", "MAX", "PRODUCT", "COUNTBLANK", "SUMPRODUCT",
    "SUMSQ", "SUMX2MY2", "SUMX2PY2", "SUMXMY2",
    // Conditional aggregation
    "COUNTIF", "SUMIF", "AVERAGEIF", "COUNTIFS", "SUMIFS", "AVERAGEIFS", "MAXIFS", "MINIFS",
    // Mathematics
    "ABS", "SIGN", "SQRT", "SQRTPI", "POWER", "EXP", "LN", "LOG", "LOG10", "MOD", "QUOTIENT", "INT",
    "TRUNC", "ROUND", "ROUNDUP", "ROUNDDOWN", "MROUND", "CEILING", "CEILING.MATH", "FLOOR",
    "FLOOR.MATH", "EVEN", "ODD", "GCD", "LCM", "FACT", "FACTDOUBLE", "COMBIN", "COMBINA", "PERMUT",
    "PERMUTATIONA", "PI", "RANDBETWEEN", "RANDARRAY", "DELTA", "GESTEP",
    // Trigonometry
    "SIN", "COS", "TAN", "ASIN", "ACOS", "ATAN", "ATAN2", "DEGREES", "RADIANS", "SINH", "COSH",
    "TANH", "ASINH", "ACOSH", "ATANH", "COT", "COTH", "CSC", "CSCH", "SEC", "SECH", "ACOT", "ACOTH",
    // Logic
    "IF", "IFS", "IFERROR", "IFNA", "SWITCH", "AND", "OR", "XOR", "NOT", "LET", "LAMBDA", "MAP",
    "BYROW", "BYCOL", "REDUCE", "SCAN", "MAKEARRAY", "ISOMITTED",
    // Information
    "ISBLANK", "ISERR", "ISERROR", "ISNA", "ISNUMBER", "ISTEXT", "ISNONTEXT", "ISLOGICAL", "ISEVEN",
    "ISODD", "ISREF", "ISFORMULA", "FORMULATEXT", "ERROR.TYPE", "N", "NA", "TYPE",
    // Text
    "LEN", "LEFT", "RIGHT", "MID", "TRIM", "UPPER", "LOWER", "PROPER", "CONCAT", "CONCATENATE",
    "TEXTJOIN", "FIND", "SEARCH", "REPLACE", "SUBSTITUTE", "EXACT", "REPT", "CLEAN", "CHAR", "CODE",
    "UNICHAR", "UNICODE", "VALUE", "NUMBERVALUE", "T", "TEXTSPLIT", "TEXTBEFORE", "TEXTAFTER",
    "REGEXTEST", "REGEXEXTRACT", "REGEXREPLACE", "TEXT",
    // Lookup and reference
    "MATCH", "XMATCH", "INDEX", "VLOOKUP", "HLOOKUP", "LOOKUP", "XLOOKUP", "CHOOSE", "ADDRESS",
    "ROWS", "COLUMNS", "ROW", "COLUMN", "OFFSET", "INDIRECT",
    // Date and time
    "DATE", "TIME", "TODAY", "NOW", "YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND", "DAYS",
    "DAYS360", "EDATE", "EOMONTH", "WEEKDAY", "WEEKNUM", "ISOWEEKNUM", "YEARFRAC", "NETWORKDAYS",
    "NETWORKDAYS.INTL", "WORKDAY", "WORKDAY.INTL",
    // Dynamic arrays
    "SEQUENCE", "TRANSPOSE", "UNIQUE", "SORT", "SORTBY", "FILTER", "TAKE", "DROP", "CHOOSECOLS",
    "CHOOSEROWS", "HSTACK", "VSTACK", "TOCOL", "TOROW", "EXPAND", "WRAPROWS", "WRAPCOLS",
    // Statistics
    "MEDIAN", "MODE.SNGL", "LARGE", "SMALL", "RANK.EQ", "RANK.AVG", "PERCENTILE.INC",
    "PERCENTILE.EXC", "QUARTILE.INC", "QUARTILE.EXC", "PERCENTRANK.INC", "PERCENTRANK.EXC", "VAR.S",
    "VAR.P", "STDEV.S", "STDEV.P", "AVEDEV", "DEVSQ", "GEOMEAN", "HARMEAN", "SKEW", "SKEW.P", "KURT",
    "STANDARDIZE", "TRIMMEAN", "FREQUENCY", "SUBTOTAL", "AGGREGATE",
    // Regression
    "CORREL", "PEARSON", "COVAR", "COVARIANCE.P", "COVARIANCE.S", "SLOPE", "INTERCEPT", "RSQ",
    "STEYX", "FORECAST", "FORECAST.LINEAR", "TREND", "LINEST",
    // Distributions
    "NORM.DIST", "NORM.INV", "NORM.S.DIST", "NORM.S.INV", "PHI", "GAUSS", "LOGNORM.DIST",
    "LOGNORM.INV", "T.DIST", "T.DIST.RT", "T.DIST.2T", "T.INV", "T.INV.2T", "CHISQ.DIST",
    "CHISQ.DIST.RT", "CHISQ.INV", "CHISQ.INV.RT", "F.DIST", "F.DIST.RT", "F.INV", "F.INV.RT",
    "BETA.DIST", "BETA.INV", "GAMMA.DIST", "GAMMA.INV", "BINOM.DIST", "BINOM.INV", "POISSON.DIST",
    "EXPON.DIST", "NEGBINOM.DIST", "HYPGEOM.DIST", "WEIBULL.DIST",
    // Statistics counting every value, tests and further probability functions
    "AVERAGEA", "MAXA", "MINA", "STDEVA", "STDEVPA", "VARA", "VARPA", "MODE.MULT", "CONFIDENCE.NORM",
    "CONFIDENCE.T", "Z.TEST", "T.TEST", "F.TEST", "CHISQ.TEST", "FISHER", "FISHERINV", "GAMMA",
    "GAMMALN", "GAMMALN.PRECISE", "PROB", "BINOM.DIST.RANGE", "LOGEST", "GROWTH",
    // Older statistical names
    "STDEV", "STDEVP", "VAR", "VARP", "RANK", "PERCENTILE", "QUARTILE", "MODE", "PERCENTRANK",
    "NORMDIST", "NORMSDIST", "NORMINV", "NORMSINV", "LOGNORMDIST", "LOGINV", "BINOMDIST", "CRITBINOM",
    "POISSON", "EXPONDIST", "GAMMADIST", "GAMMAINV", "BETADIST", "BETAINV", "CHIDIST", "CHIINV",
    "CHITEST", "FDIST", "FINV", "FTEST", "TDIST", "TINV", "TTEST", "HYPGEOMDIST", "NEGBINOMDIST",
    "WEIBULL", "ZTEST", "CONFIDENCE",
    // Further mathematics
    "ROMAN", "ARABIC", "BASE", "DECIMAL", "CEILING.PRECISE", "FLOOR.PRECISE", "ISO.CEILING",
    "MULTINOMIAL", "SERIESSUM", "RAND",
    // Engineering
    "BIN2DEC", "BIN2HEX", "BIN2OCT", "DEC2BIN", "DEC2HEX", "DEC2OCT", "HEX2BIN", "HEX2DEC", "HEX2OCT",
    "OCT2BIN", "OCT2DEC", "OCT2HEX", "BITAND", "BITOR", "BITXOR", "BITLSHIFT", "BITRSHIFT", "ERF",
    "ERFC", "ERF.PRECISE", "ERFC.PRECISE", "BESSELI", "BESSELJ", "BESSELK", "BESSELY", "COMPLEX",
    "IMABS", "IMAGINARY", "IMREAL", "IMARGUMENT", "IMCONJUGATE", "IMSUM", "IMSUB", "IMPRODUCT",
    "IMDIV", "IMPOWER", "IMSQRT", "IMEXP", "IMLN", "IMLOG10", "IMLOG2", "IMSIN", "IMCOS", "IMTAN",
    "IMSINH", "IMCOSH", "IMSEC", "IMCSC", "IMCOT", "IMSECH", "IMCSCH",
    // Matrices
    "MMULT", "MINVERSE", "MDETERM", "MUNIT",
    // Finance
    "PMT", "PV", "FV", "NPER", "RATE", "IPMT", "PPMT", "CUMIPMT", "CUMPRINC", "NPV", "XNPV", "IRR",
    "XIRR", "EFFECT", "NOMINAL", "RRI", "SLN", "SYD", "DDB",
    // Database
    "DSUM", "DCOUNT", "DCOUNTA", "DAVERAGE", "DMIN", "DMAX", "DGET", "DPRODUCT", "DSTDEV",
    "DSTDEVP", "DVAR", "DVARP",
    // Formatting and units
    "CONVERT",
    // Bonds and securities
    "COUPPCD", "COUPNCD", "COUPNUM", "COUPDAYS", "COUPDAYBS", "COUPDAYSNC", "PRICE", "YIELD",
    "DURATION", "MDURATION", "ODDFPRICE", "ODDFYIELD", "ODDLPRICE", "ODDLYIELD", "ACCRINT",
    "ACCRINTM", "DISC", "INTRATE", "RECEIVED", "PRICEDISC", "YIELDDISC", "PRICEMAT", "YIELDMAT",
    "TBILLPRICE", "TBILLYIELD", "TBILLEQ",
    // Depreciation and returns
    "DB", "VDB", "AMORLINC", "AMORDEGRC", "MIRR", "FVSCHEDULE", "ISPMT", "PDURATION", "DOLLARDE",
    "DOLLARFR",
    // Texts of values, dates from texts
    "DOLLAR", "FIXED", "VALUETOTEXT", "ARRAYTOTEXT", "DATEVALUE", "TIMEVALUE",
    // Cells, sheets and constants
    "CELL", "INFO", "AREAS", "HYPERLINK", "TRUE", "FALSE",
};

// Membership is by exact name, so relatives do not follow along: IF is here, while IFS, IFERROR
// and SWITCH are not, and ISBLANK is here while ISNUMBER is not. The names also stand in kNames;
// being listed here does not by itself make a name known. No name is in both this list and
// kReferencePreserving, so at most one of the two predicates below holds for a given name.
constexpr std::string_view kSpecialForms[] = {"LET",      "LAMBDA",      "IF",    "ROW",
                                              "COLUMN",   "OFFSET",      "INDIRECT", "ISBLANK",
                                              "ISFORMULA", "FORMULATEXT", "ISREF", "ERROR.TYPE"};
// Also matched name by name: MAXA and MINA are listed, MAX and MIN are not, and AVG needs its own
// entry beside AVERAGE although the two belong together. A function that is given a second name
// therefore has to be entered under that name too if both are to be treated alike. As with the
// list above, the names here must be in kNames as well.
constexpr std::string_view kReferencePreserving[] = {"COUNT", "COUNTA", "SUM", "AVERAGE", "AVG",
                                                     "AVERAGEA", "MAXA", "MINA", "STDEVA",
                                                     "STDEVPA", "VARA", "VARPA",
                                                     "XLOOKUP", "CELL", "AREAS"};

}  // namespace

// Hands out a view, not a copy. The array and the literals behind it last for the whole run, so
// the span and the string views in it can be kept. Since the array is constexpr, it is initialised
// before any dynamic initialisation, and a static object elsewhere may call this while it is being
// constructed. The names come in the order of the list, which is grouped by subject and not
// sorted, so a binary search over the span would not work.
std::span<const std::string_view> builtinFunctionNames() { return kNames; }

// A linear search with exact, case-sensitive comparison: "IF" is found, "if" and "IF " are not, so
// the caller has to pass the name in the upper-case spelling of the list. An unknown or empty name
// simply gives false. The list is short enough that a scan without hashing or allocation does the
// job.
bool isSpecialForm(std::string_view name) {
  return std::find(std::begin(kSpecialForms), std::end(kSpecialForms), name) != std::end(kSpecialForms);
}

// Works like isSpecialForm, with the same need for the exact upper-case spelling: "SUM" gives
// true, "sum" and "SUMIF" give false. False does not tell an unknown name from a built-in that is
// merely not on the list.
bool isReferencePreserving(std::string_view name) {
  return std::find(std::begin(kReferencePreserving), std::end(kReferencePreserving), name) !=
         std::end(kReferencePreserving);
}

}  // namespace tavro
