#pragma once
// report.html: one self-contained page (no network, no scripts) with the lab's charts as inline
// SVG: the player's rank per herd count, eliminations per match, final sizes, and for every tuning
// value the plan varies the player's mean rank against it with 95% confidence intervals.
#include <string>
#include <vector>

#include "dinoherd-lab/LabPlan.h"
#include "dinoherd-lab/LabResults.h"

namespace dinolab {

/// The page for the plan's finished matches; failed counts the matches that gave no result.
std::string LabReportHtml(const LabPlan& plan, const std::vector<LabRow>& rows, int failed);

}  // namespace dinolab
