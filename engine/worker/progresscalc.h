// CProgressCalc: the weight a run is planned to have and the weight done so
// far; the fraction it gives stays below 1 until the page finishes the row.
#pragma once

#include <string>

struct DownloadParam;
struct NvParam;

class CProgressCalc {
 public:
  void Clear();
  void Add(double share) { done_ += share; }
  // done / total, at most 0.99; 0.99 while nothing is planned.
  double Fraction() const;
  double Total() const { return total_; }
  double Done() const { return done_; }

  // The normal worker's plan: detection, switch and RAM loader, the NV
  // items when the phone was found in diagnostic mode, the images of a
  // single-image or a multi-image run (by layout name), the restart.
  void PlanNormal(const DownloadParam& params, const NvParam& nv, bool foundInDiag, const std::string& chipCode,
                  const std::string& layoutName);
  // The saved-image worker's plan.
  void PlanSave(const NvParam& nv, bool foundInDiag);
  // The ISO-area worker's plan; withImage adds the ISO image.
  void PlanISO(bool withImage);
  // A plan that its worker weighed itself.
  void Plan(double total);

 private:
  double total_ = 0;
  double done_ = 0;
};
