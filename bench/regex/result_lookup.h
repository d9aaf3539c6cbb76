// Looking things up in a workload's results, shared by the report and the target checks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bench/regex/report.h"

namespace vantello::bench {

// Index of an engine by name, or -1.
int IndexOf(const std::vector<std::string>& engines, std::string_view name);

// An engine's measurement on a workload, or null when the engine is not in the run.
const Measurement* Find(const std::vector<std::string>& engines, const WorkloadResult& r,
                        std::string_view name);

// The engine whose answer the others are checked against: ours when it ran, else the first that
// did.
const Measurement* Reference(const std::vector<std::string>& engines, const WorkloadResult& r,
                             std::string* name);

bool SameAnswer(const Measurement& a, const Measurement& b);

// False when our engine ran and every other engine that ran disagrees with its count or checksum:
// then our figure is for a wrong answer and stays out of the target checks.
bool OursAgreesWithAPeer(const std::vector<std::string>& engines, const WorkloadResult& r);

// "12.5x", "3.41x", "193x".
std::string Ratio(double value);
std::string Join(const std::vector<std::string>& parts, const char* separator);

}  // namespace vantello::bench
