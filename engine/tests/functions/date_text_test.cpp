// Dates and times read from texts.
#include <gtest/gtest.h>

#include "function_table.hpp"

using namespace tavro;
using namespace tavro::testing;

namespace {

// Evaluates DATEVALUE and TIMEVALUE on texts in several notations, expecting a day number, a
// fraction of a day or an error. The tests run their tables in a ClockContext, whose fixed time
// makes a date without a year give the same answer on any day. bad() is the result expected when
// the text cannot be read as the part asked for.
Value bad() {
  return err(ErrorCode::Value);
}

class ClockContext : public MapContext {
 public:
  // With an offset of 0 the local date equals the UTC date, so "5-Mar" resolves to 2024.
  ClockReading now() override { return {1718452800000.0, 0}; }  // 15 June 2024, noon UTC
};

}  // namespace

// DATEVALUE drops a time of day after checking the text, so 6:00 PM still gives a whole number. It
// takes only texts: the number 45351 fails although it is a valid day. A month and year without a
// day mean the first of that month.
TEST(DateTextFunctions, DateValue) {
  ClockContext ctx;
  runCases(ctx, {
                    {"=DATEVALUE(\"2024-02-29\")", 45351.0},
                    {"=DATEVALUE(\"2024-02-29 06:00\")", 45351.0},
                    {"=DATEVALUE(\"29.2.2024\")", 45351.0},
                    {"=DATEVALUE(\"29-Feb-2024\")", 45351.0},
                    {"=DATEVALUE(\"February 29, 2024\")", 45351.0},
                    {"=DATEVALUE(\"29 february 2024 6:00 PM\")", 45351.0},
                    {"=DATEVALUE(\"1-Mar-1900\")", 61.0},
                    {"=DATEVALUE(\"29-Feb-1900\")", 60.0},
                    // Two-digit years run from 1930 to 2029; a missing year is the current one.
                    {"=DATEVALUE(\"1-Jan-29\")=DATE(2029,1,1)", true},
                    {"=DATEVALUE(\"1-Jan-30\")=DATE(1930,1,1)", true},
                    {"=DATEVALUE(\"5-Mar\")=DATE(2024,3,5)", true},
                    {"=DATEVALUE(\"Mar-2023\")=DATE(2023,3,1)", true},
                    {"=DATEVALUE(\"30-Feb-2024\")", bad()},
                    {"=DATEVALUE(\"6:00\")", bad()},
                    {"=DATEVALUE(\"someday\")", bad()},
                    {"=DATEVALUE(45351)", bad()},
                    {"=DATEVALUE(1/0)", err(ErrorCode::Div0)},
                });
}

// The result is the time as a share of 1440 minutes: 2:24 AM is 144 / 1440 = 0.1. A date in front
// is ignored, and a date alone counts as midnight. 24:00 wraps to 0, while hour 13 with PM and
// minute 60 are refused.
TEST(DateTextFunctions, TimeValue) {
  ClockContext ctx;
  runCases(ctx, {
                    {"=TIMEVALUE(\"2:24 AM\")", 0.1},
                    {"=TIMEVALUE(\"12:00 PM\")", 0.5},
                    {"=TIMEVALUE(\"12:00 AM\")", 0.0},
                    {"=TIMEVALUE(\"6:35PM\")", (18 * 60 + 35) / 1440.0},
                    {"=TIMEVALUE(\" 1:30 \")", 0.0625},
                    {"=TIMEVALUE(\"24:00\")", 0.0},
                    {"=TIMEVALUE(\"18:00:30.5\")", (18 * 3600 + 30.5) / 86400},
                    {"=TIMEVALUE(\"22-Aug-2011 6:35 AM\")", (6 * 60 + 35) / 1440.0},
                    {"=TIMEVALUE(\"2024-02-29\")", 0.0},
                    {"=TIMEVALUE(\"13:00 PM\")", bad()},
                    {"=TIMEVALUE(\"10:60\")", bad()},
                    {"=TIMEVALUE(\"noon\")", bad()},
                    {"=DATEVALUE(\"2024-02-29\")+TIMEVALUE(\"6:00\")", 45351.25},
                });
}
