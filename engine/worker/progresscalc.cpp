/*
 * Weighs a run before it starts and tracks the weight done. Each Plan call clears the weight done
 * and sets a total, steps report their shares through Add, and Fraction gives a ratio capped at
 * 0.99.
 */
#include "engine/worker/progresscalc.h"

#include <algorithm>

#include "engine/common/downloadparam.h"
#include "engine/worker/textutil.h"

namespace {

constexpr double kCap = 0.99;

// Codes 154 and 155 get the smaller image and boot weights in PlanNormal.
bool IsNandChip(const std::string& chipCode) { return chipCode == "154" || chipCode == "155"; }

// The images a multi-image layout streams.
double LayoutWeight(const std::string& layout) {
  if (layout == "MultiImg10_1") return 0.06 + 2.5;
  if (layout == "MultiImg10_2") return 0.06 + 2.5 + 0.02 + 1.5;
  if (layout == "MultiImg10_3") return 0.06 + 2.5 + 0.02;
  if (layout == "SecBoot20_1") return 0.01 + 0.06 + 0.07 + 2.5;
  if (layout == "SecBoot20_2") return 0.01 + 0.06 + 0.07 + 2.5 + 0.02 + 1.5 + 2.35;
  // A layout name not listed adds nothing.
  return 0;
}

}  // namespace

void CProgressCalc::Clear() {
  total_ = 0;
  done_ = 0;
}

double CProgressCalc::Fraction() const {
  // Nothing is planned yet, for example right after Clear.
  if (total_ <= 0) return kCap;
  return std::min(done_ / total_, kCap);
}

void CProgressCalc::PlanNormal(const DownloadParam& params, const NvParam& nv, bool foundInDiag,
                               const std::string& chipCode, const std::string& layoutName) {
  Clear();
  double total = 0.1 + 0.1 + 0.05;  // detection, switch, RAM loader
  if (foundInDiag) {
    // Each the backup's and the restore's share.
    if (nv.backupRF) total += 0.6;
    if (nv.backupQCN) total += 0.6;
    if (nv.backupORVONV) total += 0.1;
    if (nv.spare) total += 0.4;
  }
  // Example: a single-image run, not found in diag mode, an app image with eraseEFS, chip "47" and
  // no boot image: 0.25 + 0.2 + 1.3 = 1.75, plus 0.3 for the restart gives 2.05.
  if (!EqualNoCase(params.dlType, "MULTI")) {
    const bool app = !params.appPath.empty();
    if (params.eraseEFS && app) total += 0.2;
    if (app) total += IsNandChip(chipCode) ? 1.0 : 1.0 + 0.3;
    if (!params.bootPath.empty()) total += IsNandChip(chipCode) ? 0.05 : 0.05 + 0.02;
  } else {
    if (params.eraseEFS) total += 0.2;
    if (params.eraseISO) total += 0.2;
    if (params.trusted == 0) total += 0.02;
    total += LayoutWeight(layoutName);
  }
  total_ = total + 0.3;  // restart
}

void CProgressCalc::PlanSave(const NvParam& nv, bool foundInDiag) {
  Clear();
  double total = 0;
  if (foundInDiag) {
    if (nv.backupRF) total += 0.6;
    if (nv.backupORVONV) total += 0.1;
  }
  total += 0.1 + 0.1 + 0.05 + 0.2 + 10 + 0.3;
  // Two percent is added on top, so with no NV items 10.75 becomes 10.965.
  total_ = total + total * 0.02;
}

void CProgressCalc::PlanISO(bool withImage) {
  Clear();
  double total = 0.1 + 0.1 + 0.05 + 0.2;
  if (withImage) total += 2.0;
  total_ = total + total * 0.02;
}

void CProgressCalc::Plan(double total) {
  Clear();
  total_ = total;
}
