// Date and time functions as formula tables; the clock comes from the context.
#include <gtest/gtest.h>

#include "function_table.hpp"

using namespace tavro;
using namespace tavro::testing;

namespace {

// Checks date and time functions, which work on serial day numbers with the time of day as the
// fraction. Many rows compare two dates inside the formula and expect true, which avoids writing
// serials by hand. Most tests run on a plain MapContext; the last one uses ClockContext, whose
// now() hands out a reading set by the test, so TODAY and NOW have fixed answers. The helpers here
// name the two errors the tables expect.
Value num() { return err(ErrorCode::Num); }
Value bad() { return err(ErrorCode::Value); }

class ClockContext : public MapContext {
 public:
  ClockReading reading;
  // Reads the field at each call, so a test can move the clock between two runCases calls on the
  // same context.
  ClockReading now() override { return reading; }
};

}  // namespace

TEST(DateFunctions, CalendarArithmetic) {
  MapContext ctx;
  // Months and days outside their range roll over: month 14 of 2024 is February 2025, and day 0 of
  // March is the last of February. EDATE clamps instead, taking 31 January to 29 February. Times
  // wrap within a day: -0.25 reads as 0.75, hour 18, and 0.999999 rounds up to midnight, so its
  // minute and second are both 0. DAYS drops both fractions before subtracting: 45670 - 45667 = 3.
  runCases(ctx, {
      {"=DATE(2024,1,1)", 45292.0}, {"=DATE(2024,14,1)=DATE(2025,2,1)", true}, {"=DATE(99,1,1)=DATE(1999,1,1)", true},
      {"=DATE(2024,3,0)=DATE(2024,2,29)", true}, {"=DATE(2024,0,1)=DATE(2023,12,1)", true},
      {"=DATE(1900,3,1)", 61.0}, {"=DATE(1900,2,28)", 60.0}, {"=DATE(-1,1,1)", num()}, {"=DATE(10000,1,1)", num()},
      {"=DATE(2024.9,1.9,1.9)", 45292.0},
      {"=TIME(12,0,0)", 0.5}, {"=TIME(25,0,0)", 1.0 / 24}, {"=TIME(0,0,-1)", num()}, {"=TIME(0,90,0)", 0.0625},
      {"=YEAR(45366.75)", 2024.0}, {"=MONTH(45366)", 3.0}, {"=DAY(45366)", 15.0}, {"=YEAR(\"x\")", bad()},
      {"=HOUR(0.75)", 18.0}, {"=MINUTE(TIME(1,2,3))", 2.0}, {"=SECOND(TIME(1,2,3))", 3.0},
      {"=HOUR(-0.25)", 18.0}, {"=SECOND(0.999999)", 0.0}, {"=MINUTE(0.999999)", 0.0},
      {"=DAYS(DATE(2024,3,1),DATE(2024,2,1))", 29.0}, {"=DAYS(10.9,1)", 9.0},
      {"=DAYS(45670,45667.6875)", 3.0}, {"=DAYS(0.00625,1)", -1.0},
      {"=EDATE(DATE(2024,1,31),1)=DATE(2024,2,29)", true}, {"=EDATE(DATE(2024,3,31),-13)=DATE(2023,2,28)", true},
      {"=EOMONTH(DATE(2024,1,15),1)=DATE(2024,2,29)", true}, {"=EOMONTH(DATE(2024,1,15),-1)=DATE(2023,12,31)", true},
      {"=EDATE(DATE(2024,1,31),1.9)=DATE(2024,2,29)", true},
  });
}

TEST(DateFunctions, WeeksAndYearFractions) {
  MapContext ctx;
  // 7 January 2024 is a Sunday, so it opens week 2 when weeks start on Sunday but still ends week
  // 1 when they start on Monday. Basis 1 of YEARFRAC splits a span by calendar year: 184 days of
  // 2023 over 365 plus 182 days of 2024 over 366. Reversed dates give a negative fraction.
  runCases(ctx, {
      {"=WEEKDAY(DATE(2024,1,7))", 1.0}, {"=WEEKDAY(DATE(2024,1,7),2)", 7.0}, {"=WEEKDAY(DATE(2024,1,7),3)", 6.0},
      {"=WEEKDAY(DATE(2024,1,7),11)", 7.0}, {"=WEEKDAY(DATE(2024,1,9),12)", 1.0}, {"=WEEKDAY(DATE(2024,1,7),17)", 1.0},
      {"=WEEKDAY(DATE(2024,1,7),4)", num()}, {"=WEEKDAY(1)", 1.0},
      {"=WEEKNUM(DATE(2024,1,7),21)", 1.0}, {"=WEEKNUM(DATE(2024,1,7))", 2.0}, {"=WEEKNUM(DATE(2024,1,7),2)", 1.0},
      {"=WEEKNUM(DATE(2024,12,31))", 53.0}, {"=WEEKNUM(DATE(2024,1,1),3)", num()},
      {"=WEEKNUM(DATE(2024,1,6),16)", 2.0}, {"=WEEKNUM(DATE(2024,1,5),16)", 1.0},
      {"=ISOWEEKNUM(DATE(2021,1,3))", 53.0}, {"=ISOWEEKNUM(DATE(2024,12,30))", 1.0},
      {"=ISOWEEKNUM(DATE(2020,12,31))", 53.0}, {"=ISOWEEKNUM(DATE(2024,6,15))", 24.0},
      {"=DAYS360(DATE(2024,1,31),DATE(2024,3,31))", 60.0}, {"=DAYS360(DATE(2024,2,29),DATE(2024,3,31))", 30.0},
      {"=DAYS360(DATE(2024,1,15),DATE(2024,3,31))", 76.0}, {"=DAYS360(DATE(2024,1,31),DATE(2024,3,31),TRUE)", 60.0},
      {"=DAYS360(DATE(2024,3,31),DATE(2024,1,31))", -60.0},
      // Serials before March 1900 count as workbooks show them (serial 0 is 0 January 1900).
      {"=DAYS360(0,10)", 10.0}, {"=DAYS360(0,1)", 1.0}, {"=DAYS360(10,0)", -10.0}, {"=DAYS360(1,0.00625)", -1.0},
      {"=YEARFRAC(DATE(2024,1,1),DATE(2024,7,1))", 0.5}, {"=YEARFRAC(DATE(2024,1,1),DATE(2024,7,1),2)", 182.0 / 360},
      {"=YEARFRAC(DATE(2024,1,1),DATE(2024,7,1),3)", 182.0 / 365}, {"=YEARFRAC(DATE(2024,1,1),DATE(2024,7,1),1)", 182.0 / 366},
      {"=YEARFRAC(DATE(2023,7,1),DATE(2024,7,1),1)", 184.0 / 365 + 182.0 / 366, 1e-12},
      {"=YEARFRAC(DATE(2024,7,1),DATE(2024,1,1),3)", -182.0 / 365}, {"=YEARFRAC(1,1)", 0.0},
      {"=YEARFRAC(1,2,5)", num()},
  });
}

TEST(DateFunctions, WorkingDays) {
  MapContext ctx;
  // Used as the holiday list: the repeated date is taken off once, the text is ignored and the
  // Saturday changes nothing, so the week's 5 working days become 4.
  fillColumn(ctx, "A", 1, {45293.0, txt("x"), 45293.0, 45297.0});  // 2 Jan 2024 twice, a text, 6 Jan (Saturday)
  // A weekend text runs from Monday to Sunday with 1 for a day off; it needs seven characters and
  // at least one working day. With "1111110" only Sundays count, so two steps from 5 January reach
  // the 14th. In the long spans, 2800000 days are 400000 weeks of 5 working days, which gives
  // 2000000.
  runCases(ctx, {
      {"=NETWORKDAYS(DATE(2024,1,1),DATE(2024,1,7))", 5.0}, {"=NETWORKDAYS(DATE(2024,1,7),DATE(2024,1,1))", -5.0},
      {"=NETWORKDAYS(DATE(2024,1,1),DATE(2024,1,7),A1:A4)", 4.0},
      {"=NETWORKDAYS(DATE(2024,1,1),DATE(2024,12,31))", 262.0},
      {"=NETWORKDAYS(DATE(2024,1,6),DATE(2024,1,6))", 0.0},
      {"=NETWORKDAYS.INTL(DATE(2024,1,1),DATE(2024,1,7),11)", 6.0},
      {"=NETWORKDAYS.INTL(DATE(2024,1,1),DATE(2024,1,7),\"0000011\")", 5.0},
      {"=NETWORKDAYS.INTL(DATE(2024,1,1),DATE(2024,1,7),7)", 5.0},
      {"=NETWORKDAYS.INTL(DATE(2024,1,1),DATE(2024,1,7),\"1111111\")", bad()},
      {"=NETWORKDAYS.INTL(DATE(2024,1,1),DATE(2024,1,7),8)", bad()},
      {"=NETWORKDAYS.INTL(DATE(2024,1,1),DATE(2024,1,7),\"000001\")", bad()},
      {"=WORKDAY(DATE(2024,1,5),1)=DATE(2024,1,8)", true}, {"=WORKDAY(DATE(2024,1,8),-1)=DATE(2024,1,5)", true},
      {"=WORKDAY(DATE(2024,1,6),0)=DATE(2024,1,6)", true}, {"=WORKDAY(DATE(2024,1,1),1,A1:A4)=DATE(2024,1,3)", true},
      {"=WORKDAY(DATE(2024,1,1),5)=DATE(2024,1,8)", true}, {"=WORKDAY(DATE(2024,1,1),259)=DATE(2024,12,27)", true},
      {"=WORKDAY(DATE(2024,1,1),260)=DATE(2024,12,30)", true},
      {"=WORKDAY.INTL(DATE(2024,1,5),1,7)=DATE(2024,1,7)", true},
      {"=WORKDAY.INTL(DATE(2024,1,5),2,\"1111110\")=DATE(2024,1,14)", true},
      // Far-apart dates finish at once and agree with whole-week arithmetic.
      {"=NETWORKDAYS(1,2800000)", 2000000.0}, {"=WORKDAY(2,2000000)", 2800002.0},
      {"=WORKDAY(2800002,-2000000)", 2.0},
  });
}

TEST(DateFunctions, ClockIsLocalAndVolatile) {
  ClockContext ctx;
  // 15 March 2024 10:30:00 UTC, one hour east of UTC.
  ctx.reading.epochMillis = (45366.0 - 25569.0) * 86400000.0 + 10.5 * 3600000.0;
  // The offset is in minutes east of UTC, so 10:30 becomes 11:30 local time, the 11.5/24 expected
  // from NOW.
  ctx.reading.utcOffsetMinutes = 60;
  runCases(ctx, {{"=TODAY()", 45366.0}, {"=NOW()", 45366.0 + 11.5 / 24, 1e-12}, {"=HOUR(NOW())", 11.0}});
  // One mark for each of the three formulas above. The check must come before the next runCases,
  // whose TODAY would add another.
  EXPECT_EQ(ctx.volatileMarks, 3);
  // 10:30 plus 14 hours is 00:30 on the next day, so the local date moves on although the instant
  // hasn't changed.
  ctx.reading.utcOffsetMinutes = 14 * 60;  // past midnight locally
  runCases(ctx, {{"=TODAY()", 45367.0}});
}
