/*
 * Checks how CProgressCalc sizes a run before it starts. PlanNormal adds a weight for each step
 * that the download and NV options turn on to a fixed base of 0.55. PlanSave and PlanISO each
 * scale their sums by 1.02. Each plan replaces the last one and clears the work already counted.
 * Fraction reports done over total, held at 0.99 at most, including when nothing is planned.
 */
#include "engine/worker/progresscalc.h"

#include <gtest/gtest.h>

#include <ostream>

#include "engine/common/downloadparam.h"

namespace {

// One row of the table. The fields follow the order of the brace lists below, and total is the sum
// PlanNormal must reach.
struct PlanCase {
  const char* name;
  const char* dlType;
  bool app, boot, eraseEFS, eraseISO;
  int trusted;
  int backupRF, backupQCN, backupORVONV, spare, backupESN;
  bool foundInDiag;
  const char* chipCode;
  const char* layout;
  double total;
};

// Lets gtest show a failing row by its name instead of its raw bytes.
void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }

class NormalPlans : public ::testing::TestWithParam<PlanCase> {};

TEST_P(NormalPlans, Total) {
  const PlanCase& c = GetParam();
  DownloadParam p;
  p.dlType = c.dlType;
  if (c.app) p.appPath = "/x/app.bin";
  if (c.boot) p.bootPath = "/x/boot.bin";
  p.eraseEFS = c.eraseEFS;
  p.eraseISO = c.eraseISO;
  p.trusted = c.trusted;
  NvParam nv;
  nv.backupRF = c.backupRF;
  nv.backupQCN = c.backupQCN;
  nv.backupORVONV = c.backupORVONV;
  nv.spare = c.spare;
  nv.backupESN = c.backupESN;
  CProgressCalc calc;
  // Work counted before planning, so the Done check below proves the plan starts again from zero.
  calc.Add(5);
  calc.PlanNormal(p, nv, c.foundInDiag, c.chipCode, c.layout);
  EXPECT_NEAR(calc.Total(), c.total, 1e-9) << c.name;
  EXPECT_EQ(calc.Done(), 0);  // a plan clears first
}

// Every plan starts at 0.55. The NV steps add their weights only when the phone was found in
// diagnostic mode: in download mode the same options add 1.0 instead of 2.7. A multi layout the
// calculator does not know adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, NormalPlans,
    ::testing::Values(
        PlanCase{"nothing", "", false, false, false, false, 0, 0, 0, 0, 0, 0, true, "", "", 0.55},
        PlanCase{"NOR app and boot", "", true, true, false, false, 0, 0, 0, 0, 0, 0, true, "47", "", 0.55 + 1.3 + 0.07},
        PlanCase{"NAND app, boot, EFS", "", true, true, true, false, 0, 0, 0, 0, 0, 0, true, "154", "",
                 0.55 + 0.2 + 1.0 + 0.05},
        PlanCase{"EFS without app", "", false, true, true, false, 0, 0, 0, 0, 0, 0, true, "155", "", 0.55 + 0.05},
        PlanCase{"NV in diagnostic mode", "", true, false, false, false, 0, 1, 1, 1, 1, 1, true, "154", "",
                 0.55 + 0.6 + 0.6 + 0.1 + 0.4 + 1.0},
        PlanCase{"NV in download mode", "", true, false, false, false, 0, 1, 1, 1, 1, 1, false, "154", "",
                 0.55 + 1.0},
        PlanCase{"multi 10_2", "multi", true, true, true, true, 0, 0, 0, 0, 0, 0, true, "0", "MultiImg10_2",
                 0.55 + 0.2 + 0.2 + 0.02 + 0.06 + 2.5 + 0.02 + 1.5},
        PlanCase{"multi SecBoot20_2 trusted", "MULTI", false, false, false, false, 1, 0, 0, 0, 0, 0, true, "",
                 "SecBoot20_2", 0.55 + 0.01 + 0.06 + 0.07 + 2.5 + 0.02 + 1.5 + 2.35},
        PlanCase{"multi 10_1", "MULTI", false, false, false, false, 0, 0, 0, 0, 0, 0, true, "", "MultiImg10_1",
                 0.55 + 0.02 + 0.06 + 2.5},
        PlanCase{"multi 10_3", "MULTI", false, false, false, false, 1, 0, 0, 0, 0, 0, true, "", "MultiImg10_3",
                 0.55 + 0.06 + 2.5 + 0.02},
        PlanCase{"multi SecBoot20_1", "MULTI", false, false, false, false, 1, 0, 0, 0, 0, 0, true, "", "SecBoot20_1",
                 0.55 + 0.01 + 0.06 + 0.07 + 2.5},
        PlanCase{"multi unknown layout", "MULTI", false, false, false, false, 1, 0, 0, 0, 0, 0, true, "", "Unknown",
                 0.55}));

TEST(Plans, SaveAndIsoGrowByTwoPercent) {
  NvParam nv;
  nv.backupRF = 1;
  nv.backupORVONV = 1;
  nv.backupQCN = 1;  // not counted by the saved-image plan
  CProgressCalc calc;
  calc.PlanSave(nv, true);
  // (0.6 + 0.1 + 10.75) * 1.02 = 11.679. Without the NV items only 10.75 * 1.02 = 10.965 remains.
  EXPECT_NEAR(calc.Total(), (0.6 + 0.1 + 10.75) * 1.02, 1e-9);
  calc.PlanSave(nv, false);
  EXPECT_NEAR(calc.Total(), 10.75 * 1.02, 1e-9);
  calc.PlanISO(true);
  EXPECT_NEAR(calc.Total(), 2.45 * 1.02, 1e-9);
  calc.PlanISO(false);
  EXPECT_NEAR(calc.Total(), 0.45 * 1.02, 1e-9);
}

TEST(Plans, FractionIsCappedBelowOne) {
  CProgressCalc calc;
  EXPECT_DOUBLE_EQ(calc.Fraction(), 0.99);  // nothing planned
  calc.PlanISO(false);
  // PlanISO(false) plans 0.45 * 1.02 = 0.459, so adding half of that gives exactly 0.5.
  calc.Add(0.459 / 2);
  EXPECT_NEAR(calc.Fraction(), 0.5, 1e-9);
  // Done now far exceeds the total, but the fraction stays at 0.99. Times 100 it truncates to 99,
  // never 100.
  calc.Add(10);
  EXPECT_DOUBLE_EQ(calc.Fraction(), 0.99);
  EXPECT_EQ(static_cast<long>(calc.Fraction() * 100), 99);
}

}  // namespace
