// Database functions over a small table with several criteria blocks.
#include <gtest/gtest.h>

#include <cmath>

#include "../formula/map_context.hpp"
#include "tavro/coerce.hpp"

using namespace tavro;
using tavro::testing::MapContext;

namespace {

// Runs the database functions over one small sheet that holds a table of records and, beside it, a
// set of criteria blocks. The function table() builds the sheet, and runTable evaluates a list of
// formulas against a new copy for each test. Expected results follow from the cells set in
// table(), so changing a name, amount or region there can shift rows in several tests. Conditions
// are tested first, then the ways matching records are reduced, then malformed calls.
struct Case {
  const char* formula;
  Value expected;
};

Value text(const char* s) { return std::string(s); }
Value err(ErrorCode c) { return makeError(c); }

// A1:C7: Name, Amount, Region; criteria blocks from column E on.
MapContext table() {
  MapContext ctx;
  // The lower-case "apple pie" shows that matching ignores case, and "a*b" holds a real asterisk
  // for the escaped pattern to find.
  const char* names[] = {"Name", "Apple", "Apricot", "Banana", "apple pie", "Cherry", "a*b"};
  // The header has spaces around it while formulas and criteria say "Amount", so field lookup must
  // ignore them. The text "x" sits in a matching North row: DCOUNTA counts it, DCOUNT and the sums
  // don't.
  Value amounts[] = {text(" Amount "), 10.0, 20.0, 30.0, 40.0, text("x"), 5.0};
  const char* regions[] = {"Region", "North", "South", "North", "South", "North", ""};
  for (int r = 0; r < 7; ++r) {
    std::string row = std::to_string(r + 1);
    ctx.set("A" + row, text(names[r]));
    ctx.set("B" + row, amounts[r]);
    // An empty region leaves the cell unset rather than storing an empty text, so the a*b record
    // has a blank for the "=" and "<>" conditions.
    if (*regions[r]) ctx.set("C" + row, text(regions[r]));
  }
  auto block = [&](const char* col, std::initializer_list<Value> values) {
    int r = 1;
    // Writes downwards from row 1, so the first value is the block's header and the rest are its
    // condition rows.
    for (const Value& v : values) ctx.set(std::string(col) + std::to_string(r++), v);
  };
  block("E", {text("Name"), text("App")});
  block("F", {text("name"), text("=Apple")});
  block("G", {text("Amount"), text(">15")});
  block("H", {text("Region"), text("North"), text("South")});
  block("I", {text("Region"), text("North")});
  // Must stay in the column next to I, because the formulas read both as one range.
  block("J", {text("Amount"), text(">=20")});  // I1:J2 is an AND block
  // The pattern has to cover the whole name, so only Apricot fits; "apple pie" starts with a but
  // doesn't end in t.
  block("K", {text("Name"), text("A*t")});
  block("L", {text("Name"), text("<>Apple")});
  block("M", {text("Region"), text("=")});
  block("N", {text("Name"), text("a~*b")});
  block("O", {text("Amount"), 30.0});
  block("P", {text("Name"), text("Zed")});
  // Names no column of the table, which makes the call fail with Value rather than match nothing.
  block("Q", {text("Unknown"), text("1")});
  block("R", {Blank{}, text("x")});
  block("S", {text("Name"), text("<B")});
  block("T", {text("Region"), text("<>")});
  // An error used as a condition becomes the result of the call.
  block("U", {text("Amount"), makeError(ErrorCode::NA)});
  block("V", {text("Name"), Blank{}});
  return ctx;
}

void runTable(std::initializer_list<Case> cases) {
  MapContext ctx = table();
  for (const auto& c : cases) {
    Value got = ctx.eval(c.formula);
    if (auto* want = std::get_if<double>(&c.expected)) {
      auto* d = std::get_if<double>(&got);
      // Leaves the table at the first result that isn't a number, before d is dereferenced below.
      ASSERT_TRUE(d) << c.formula << " gave " << toText(got);
      EXPECT_NEAR(*d, *want, std::fmax(std::fabs(*want), 1.0) * 1e-12) << c.formula;
    } else {
      EXPECT_TRUE(sameValue(got, c.expected)) << c.formula << " gave " << toText(got);
    }
  }
}

}  // namespace

TEST(Database, Conditions) {
  // Field numbers count from 1 after truncation: 2.7 selects column 2, while 0.5 becomes 0 and is
  // refused.
  runTable({
      {"=DSUM(A1:C7,\"Amount\",E1:E2)", 50.0},    // prefix: Apple, apple pie
      {"=DSUM(A1:C7,\"Amount\",F1:F2)", 10.0},    // "=" means the whole text
      {"=DSUM(A1:C7,\"Amount\",G1:G2)", 90.0},    // numeric comparison
      {"=DCOUNTA(A1:C7,\"Amount\",G1:G2)", 4.0},  // "x" > "15" as text
      {"=DSUM(A1:C7,\"Amount\",H1:H3)", 100.0},   // rows are alternatives
      {"=DSUM(A1:C7,\"Amount\",I1:J2)", 30.0},    // columns must all hold
      {"=DSUM(A1:C7,\"Amount\",K1:K2)", 20.0},    // wildcard pattern: whole text
      {"=DSUM(A1:C7,\"Amount\",L1:L2)", 95.0},    // negated equality
      {"=DSUM(A1:C7,\"Amount\",M1:M2)", 5.0},     // "=" alone: blank values
      {"=DSUM(A1:C7,\"Amount\",T1:T2)", 100.0},   // "<>" alone: non-blank values
      {"=DSUM(A1:C7,\"Amount\",N1:N2)", 5.0},     // "~" makes "*" literal
      {"=DSUM(A1:C7,\"Amount\",O1:O2)", 30.0},    // number condition
      {"=DSUM(A1:C7,\"Amount\",S1:S2)", 75.0},    // text order: a*b, Apple, Apricot, apple pie
      {"=DSUM(A1:C7,\"Amount\",V1:V2)", 105.0},   // a blank condition row matches all
      {"=DSUM(A1:C7,\"Amount\",P1:P2)", 0.0},
      // Excel: a fractional field number drops its fraction; a field range is refused.
      {"=DSUM(A1:C7,2.7,V1:V2)", 105.0}, {"=DSUM(A1:C7,0.5,V1:V2)", err(ErrorCode::Value)},
      {"=DSUM(A1:C7,B1:C1,V1:V2)", err(ErrorCode::Value)},
      {"=DSUM(A1:C7,\"Amount\",U1:U2)", err(ErrorCode::NA)},
  });
}

TEST(Database, Reductions) {
  // Blocks H1:H3 select the amounts 10, 20, 30 and 40, with mean 25 and squared deviations adding
  // to 500: 500/3 is the sample variance and 500/4 the population one. With no matching record,
  // DMAX and DPRODUCT give 0 but DAVERAGE divides by zero. DGET needs exactly one match: several
  // give Num, none gives Value. Without a field, DCOUNT counts the matching records, hence 5.
  runTable({
      {"=DCOUNT(A1:C7,\"Amount\",H1:H3)", 4.0},
      {"=DCOUNT(A1:C7,,H1:H3)", 5.0},
      {"=DCOUNTA(A1:C7,\"Amount\",H1:H3)", 5.0},
      {"=DCOUNTA(A1:C7,3,A1:A7)", 5.0},
      {"=DAVERAGE(A1:C7,2,H1:H3)", 25.0},
      {"=DAVERAGE(A1:C7,2,P1:P2)", err(ErrorCode::Div0)},
      {"=DMIN(A1:C7,2,H1:H3)", 10.0},
      {"=DMAX(A1:C7,2,H1:H3)", 40.0},
      {"=DMAX(A1:C7,2,P1:P2)", 0.0},
      {"=DPRODUCT(A1:C7,2,E1:E2)", 400.0},
      {"=DPRODUCT(A1:C7,2,P1:P2)", 0.0},
      {"=DGET(A1:C7,\"Region\",F1:F2)", text("North")},
      {"=DGET(A1:C7,\"Region\",E1:E2)", err(ErrorCode::Num)},
      {"=DGET(A1:C7,\"Region\",P1:P2)", err(ErrorCode::Value)},
      {"=DVAR(A1:C7,2,H1:H3)", 166.66666666666666},
      {"=DVARP(A1:C7,2,H1:H3)", 125.0},
      {"=DSTDEV(A1:C7,2,H1:H3)", 12.909944487358056},
      {"=DSTDEVP(A1:C7,2,H1:H3)", 11.180339887498949},
      {"=DSTDEV(A1:C7,2,F1:F2)", err(ErrorCode::Div0)},
      {"=DSTDEVP(A1:C7,2,F1:F2)", 0.0},
  });
}

TEST(Database, ShapeAndFieldErrors) {
  // Fails when the criteria have no condition row, the table has no records, or a header is blank.
  // An omitted field, which DCOUNT accepts, is refused by DSUM.
  runTable({
      {"=DSUM(A1:C7,\"Amount\")", err(ErrorCode::Value)},
      {"=DSUM(A1:C7,\"Nope\",E1:E2)", err(ErrorCode::Value)},
      {"=DSUM(A1:C7,4,E1:E2)", err(ErrorCode::Value)},
      {"=DSUM(A1:C7,0,E1:E2)", err(ErrorCode::Value)},
      {"=DSUM(A1:C7,,E1:E2)", err(ErrorCode::Value)},
      {"=DSUM(A1:C7,\"Amount\",Q1:Q2)", err(ErrorCode::Value)},
      {"=DSUM(A1:C7,\"Amount\",R1:R2)", err(ErrorCode::Value)},
      {"=DSUM(A1:C7,\"Amount\",E1)", err(ErrorCode::Value)},
      {"=DSUM(A1:C1,\"Amount\",E1:E2)", err(ErrorCode::Value)},
      {"=DSUM({1,2;3,4},1,E1:E2)", err(ErrorCode::Value)},
      {"=DSUM(A1:D7,\"Amount\",E1:E2)", err(ErrorCode::Value)},  // D1 is a blank header
      {"=DSUM(A1:C7,NA(),E1:E2)", err(ErrorCode::NA)},
      {"=DSUM(Nope!A1:C7,2,E1:E2)", err(ErrorCode::Value)},
  });
}
