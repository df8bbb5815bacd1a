// Accrued interest, discounted securities, securities paying at maturity and Treasury bills.
#include <gtest/gtest.h>

#include "function_table.hpp"

using namespace tavro;
using namespace tavro::testing;

namespace {
Value num() {
  return err(ErrorCode::Num);
}
}  // namespace

TEST(SecurityFunctions, AccruedInterest) {
  MapContext ctx;
  runCases(
      ctx,
      {
          {"=ACCRINT(DATE(2008,3,1),DATE(2008,8,31),DATE(2008,5,1),0.1,1000,2,0)",
           16.6666666666667},
          {"=ACCRINT(DATE(2008,3,5),DATE(2008,8,31),DATE(2008,5,1),0.1,1000,2,0,FALSE)",
           15.5555555555556},
          // Whole quasi-coupon periods count as whole coupons under 30/360.
          {"=ACCRINT(DATE(2007,3,1),DATE(2008,8,31),DATE(2008,5,1),0.1,1000,2,0)",
           116.944444444444},
          {"=ACCRINT(DATE(2020,12,1),DATE(2021,12,1),DATE(2021,9,1),0.05,1000,2,0,FALSE)", 12.5},
          // The par value defaults to 1000.
          {"=ACCRINT(DATE(2008,3,1),DATE(2008,8,31),DATE(2008,5,1),0.1,,2,0)", 16.6666666666667},
          {"=ACCRINT(DATE(2008,3,1),DATE(2008,8,31),DATE(2008,5,1),0,1000,2,0)", num()},
          {"=ACCRINT(DATE(2008,5,1),DATE(2008,8,31),DATE(2008,5,1),0.1,1000,2,0)", num()},
          {"=ACCRINT(DATE(2008,3,1),DATE(2008,8,31),DATE(2008,5,1),0.1,1000,3,0)", num()},
          {"=ACCRINTM(DATE(2008,4,1),DATE(2008,6,15),0.1,1000,3)", 20.5479452054795},
          {"=ACCRINTM(DATE(2008,4,1),DATE(2008,6,15),0.1,-1,3)", num()},
      },
      1e-9);
}

// Values saved by the other spreadsheet for the day-count bases and both calculation methods.
TEST(SecurityFunctions, AccruedInterestAcrossBases) {
  MapContext ctx;
  runCases(ctx,
           {
               // Actual/360 and actual/365: whole quasi-coupon periods still count one coupon.
               {"=ACCRINT(44191,44531,44256,0.025,5000,2,2,TRUE)", 22.569444444444446},
               {"=ACCRINT(44191,44531,44256,0.025,5000,2,2,FALSE)", 22.569444444444446},
               {"=ACCRINT(43864,44531,44298,0.1,1000,4,2,FALSE)", -31.944444444444443},
               {"=ACCRINT(43831,44013,44197,0.025,5000,2,3)", 125.513698630137},
               // Actual/actual after the first interest date: the running period is measured by the
               // one ending on that date, and a settlement on a coupon date closes its period.
               {"=ACCRINT(44348,44531,44621,0.025,5000,2,1)", 93.23770491803279},
               {"=ACCRINT(43831,44013,44197,0.025,5000,2,1)", 125.68681318681318},
               {"=ACCRINT(43831,44013,44287,0.075,100,2,1)", 9.354395604395604},
               // Counted from the first interest date, the issue's own period still accrues.
               {"=ACCRINT(DATE(2007,3,1),DATE(2008,8,31),DATE(2008,5,1),0.1,1000,2,0,FALSE)",
                66.9444444444445},
               {"=ACCRINT(44191,44531,44256,0.025,5000,2,5)", num()},
               {"=ACCRINT(44191,44531,44256,0.025,5000,2,TRUE)", err(ErrorCode::Value)},
           },
           1e-9);
}

TEST(SecurityFunctions, DiscountedAndAtMaturity) {
  MapContext ctx;
  runCases(
      ctx,
      {
          {"=PRICEDISC(DATE(2008,2,16),DATE(2008,3,1),0.0525,100,2)", 99.7958333333333},
          {"=YIELDDISC(DATE(2008,2,16),DATE(2008,3,1),99.795,100,2)", 0.0528225719868443},
          {"=INTRATE(DATE(2008,2,15),DATE(2008,5,15),1000000,1014420,2)", 0.05768},
          {"=RECEIVED(DATE(2008,2,15),DATE(2008,5,15),1000000,0.0575,2)", 1014584.6544071},
          {"=DISC(DATE(2018,7,1),DATE(2048,1,1),97.975,100,1)", 0.000686384},
          {"=PRICEMAT(DATE(2008,2,15),DATE(2008,4,13),DATE(2007,11,11),0.061,0.061,0)",
           99.9844988755},
          {"=YIELDMAT(DATE(2008,3,15),DATE(2008,11,3),DATE(2007,11,8),0.0625,100.0123,0)",
           0.0609543337},
          // Actual/actual averages the years a span of more than a year touches.
          {"=DISC(DATE(2020,1,1),DATE(2022,1,1),90,100,1)", 0.0499772001823985},
          {"=PRICEDISC(DATE(2008,3,1),DATE(2008,2,16),0.0525,100,2)", num()},
          {"=DISC(DATE(2008,2,16),DATE(2008,3,1),0,100,2)", num()},
          {"=YIELDMAT(DATE(2007,11,1),DATE(2008,11,3),DATE(2007,11,8),0.0625,100.0123,0)", num()},
      },
      1e-8);
}

TEST(SecurityFunctions, TreasuryBills) {
  MapContext ctx;
  runCases(ctx, {
                    {"=TBILLPRICE(DATE(2008,3,31),DATE(2008,6,1),0.09)", 98.45, 1e-8},
                    {"=TBILLYIELD(DATE(2008,3,31),DATE(2008,6,1),98.45)", 0.0914169629253557, 1e-8},
                    {"=TBILLEQ(DATE(2008,3,31),DATE(2008,6,1),0.0914)", 0.0941514936, 1e-8},
                    // More than a year to maturity, or a non-positive rate or price, fail.
                    {"=TBILLPRICE(DATE(2008,3,31),DATE(2009,4,1),0.09)", num(), 1e-8},
                    {"=TBILLPRICE(DATE(2008,3,31),DATE(2008,6,1),0)", num(), 1e-8},
                    {"=TBILLYIELD(DATE(2008,3,31),DATE(2008,6,1),-1)", num(), 1e-8},
                    {"=TBILLEQ(DATE(2008,6,1),DATE(2008,3,31),0.0914)", num(), 1e-8},
                });
}
