// Coupon calendar, prices, yields and durations of bonds, with odd first and last periods.
#include <gtest/gtest.h>

#include "function_table.hpp"

using namespace tavro;
using namespace tavro::testing;

namespace {
Value num() {
  return err(ErrorCode::Num);
}
}  // namespace

TEST(BondFunctions, CouponCalendar) {
  MapContext ctx;
  runCases(ctx, {
                    // Semi-annual coupons on 15 May and 15 November, actual/actual.
                    {"=COUPDAYBS(DATE(2011,1,25),DATE(2011,11,15),2,1)", 71.0, 1e-9},
                    {"=COUPDAYS(DATE(2011,1,25),DATE(2011,11,15),2,1)", 181.0, 1e-9},
                    {"=COUPDAYSNC(DATE(2011,1,25),DATE(2011,11,15),2,1)", 110.0, 1e-9},
                    {"=COUPNCD(DATE(2011,1,25),DATE(2011,11,15),2,1)=DATE(2011,5,15)", true, 1e-9},
                    {"=COUPPCD(DATE(2011,1,25),DATE(2011,11,15),2,1)=DATE(2010,11,15)", true, 1e-9},
                    {"=COUPNUM(DATE(2011,1,25),DATE(2011,11,15),2,1)", 2.0, 1e-9},
                    // 30/360 bases count a normal period as 360 / frequency days.
                    {"=COUPDAYS(DATE(2011,1,25),DATE(2011,11,15),2,0)", 180.0, 1e-9},
                    {"=COUPDAYS(DATE(2011,1,25),DATE(2011,11,15),4,3)", 91.25, 1e-9},
                    {"=COUPDAYBS(DATE(2011,1,25),DATE(2011,11,15),2,4)", 70.0, 1e-9},
                    // A maturity on a month's last day keeps coupons on last days.
                    {"=COUPPCD(DATE(2021,4,10),DATE(2021,8,31),2,0)=DATE(2021,2,28)", true, 1e-9},
                    {"=COUPPCD(DATE(2020,9,10),DATE(2021,8,31),2,0)=DATE(2020,8,31)", true, 1e-9},
                    // A settlement on a coupon date starts a period.
                    {"=COUPDAYBS(DATE(2020,1,1),DATE(2021,1,1),1,1)", 0.0, 1e-9},
                    {"=COUPNUM(DATE(2020,1,1),DATE(2021,1,1),1,1)", 1.0, 1e-9},
                    // Arguments are truncated; a bad frequency or basis, or settlement not before
                    // maturity, fail.
                    {"=COUPNUM(DATE(2011,1,25)+0.9,DATE(2011,11,15),2.7,1.2)", 2.0, 1e-9},
                    {"=COUPNUM(DATE(2011,1,25),DATE(2011,11,15),3,1)", num(), 1e-9},
                    {"=COUPNUM(DATE(2011,1,25),DATE(2011,11,15),2,5)", num(), 1e-9},
                    {"=COUPNUM(DATE(2011,11,15),DATE(2011,11,15),2,1)", num(), 1e-9},
                    {"=COUPNUM(-1,DATE(2011,11,15),2,1)", num(), 1e-9},
                    {"=COUPNUM(\"x\",DATE(2011,11,15),2,1)", err(ErrorCode::Value), 1e-9},
                });
}

TEST(BondFunctions, PriceYieldAndDuration) {
  MapContext ctx;
  runCases(
      ctx,
      {
          {"=PRICE(DATE(2008,2,15),DATE(2017,11,15),0.0575,0.065,100,2,0)", 94.6343616213221, 1e-9},
          {"=YIELD(DATE(2008,2,15),DATE(2016,11,15),0.0575,95.04287,100,2,0)", 0.0650000068807314,
           1e-9},
          // The yield reproduces the price it came from.
          {"=YIELD(DATE(2008,2,15),DATE(2017,11,15),0.0575,PRICE(DATE(2008,2,15),DATE(2017,11,15),"
           "0.0575,"
           "0.065,100,2,1),100,2,1)",
           0.065, 1e-9},
          // Within the last period the yield is simple interest.
          {"=YIELD(DATE(2008,8,15),DATE(2008,11,15),0.0575,99,100,2,0)", 0.0970752955818296, 1e-9},
          {"=DURATION(DATE(2018,7,1),DATE(2048,1,1),0.08,0.09,2,1)", 10.9191452815, 1e-9},
          {"=MDURATION(DATE(2008,1,1),DATE(2016,1,1),0.08,0.09,2,1)", 5.73566981391, 1e-9},
          {"=PRICE(DATE(2008,2,15),DATE(2017,11,15),-0.01,0.065,100,2,0)", num(), 1e-9},
          {"=PRICE(DATE(2008,2,15),DATE(2017,11,15),0.0575,0.065,0,2,0)", num(), 1e-9},
          {"=YIELD(DATE(2008,2,15),DATE(2016,11,15),0.0575,0,100,2,0)", num(), 1e-9},
          {"=DURATION(DATE(2018,7,1),DATE(2048,1,1),0.08,-0.09,2,1)", num(), 1e-9},
      });
}

TEST(BondFunctions, OddPeriods) {
  MapContext ctx;
  runCases(
      ctx,
      {
          {"=ODDFPRICE(DATE(2008,11,11),DATE(2021,3,1),DATE(2008,10,15),DATE(2009,3,1),0.0785,0."
           "0625,100,2,1)",
           113.597717474079, 1e-6},
          {"=ODDFYIELD(DATE(2008,11,11),DATE(2021,3,1),DATE(2008,10,15),DATE(2009,3,1),0.0575,84.5,"
           "100,2,0)",
           0.0772455415972989, 1e-6},
          {"=ODDLPRICE(DATE(2008,2,7),DATE(2008,6,15),DATE(2007,10,15),0.0375,0.0405,100,2,0)",
           99.8782860147213, 1e-6},
          {"=ODDLYIELD(DATE(2008,4,20),DATE(2008,6,15),DATE(2007,12,24),0.0375,99.875,100,2,0)",
           0.0451922356291692, 1e-6},
          // Actual/360 and actual/365 (saved values): a whole quasi-coupon period of the odd
          // first period is one coupon; odd last periods measure each period by its days.
          {"=ODDFPRICE(43891,47543,43845,44256,0.075,0.067,120,1,2)", 115.98854775223758, 1e-9},
          {"=ODDFPRICE(43891,47543,43845,44256,0.075,0.05,120,2,2)", 131.48376704654166, 1e-9},
          {"=ODDFPRICE(43891,47543,43845,44256,0.08,0.06,120,1,3)", 125.83100063105158, 1e-9},
          {"=ODDLPRICE(43891,47543,43845,0.075,0.0589,120,2,2)", 122.36705839417525, 1e-9},
          {"=ODDLPRICE(43891,47543,43845,0.08,0.0711,120,2,3)", 116.47102012136368, 1e-9},
          {"=ODDLPRICE(43891,47543,43845,0.075,0.0589,120,1,2)", 122.36892856859281, 1e-9},
          {"=ODDLYIELD(43891,47543,43845,0.075,122.36705839417525,120,2,2)", 0.0589, 1e-9},
          // Dates out of order fail.
          {"=ODDFPRICE(DATE(2008,10,1),DATE(2021,3,1),DATE(2008,10,15),DATE(2009,3,1),0.0785,0."
           "0625,100,2,1)",
           num(), 1e-6},
          {"=ODDLPRICE(DATE(2007,10,1),DATE(2008,6,15),DATE(2007,10,15),0.0375,0.0405,100,2,0)",
           num(), 1e-6},
      });
}
