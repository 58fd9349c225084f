// A truck, its request after the dialogues, its computation and the results of one computed
// run, with simple hand-chosen figures, and a print channel whose lines the tests read back.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "compute/computation.hpp"
#include "console/answers.hpp"
#include "console/console.hpp"
#include "support/session_driver.hpp"
#include "support/test_vehicles.hpp"

namespace vorta::report_test {

inline std::string blanks(size_t n) { return std::string(n, ' '); }

inline std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int k = 0; k < times; ++k) out += piece;
  return out;
}

/// What the reports are given: the request, its computation, the date and the page number.
struct Truck {
  Request request;
  Computation computation;  ///< the record and requirements as the list leaves them, and the list
  Date date{2026, 3, 5};
  std::int16_t page = 3;
};

inline const char* const kTruckLabels[] = {" 6  ", " 5  ", " 4  ", " 3  ", " 2  ", " 1  ", " -1 "};

/// Six forward speeds and one reverse, output at the gearbox input, transport-use model 11.
/// Without splitter or auxiliary gearbox the list keeps the gearbox's ratios and counts.
inline Truck truck() {
  Truck s;
  s.request.data = vorta::testing::six_speed_tractor();
  const BasicData& d = s.request.data;

  s.request.aggregate = {1, 0, 0, 0};
  s.request.conditions.S = {11, 11};

  SpecialRequirements& r = s.request.special;
  r.LC = 100.0f;
  r.ZPAT = 1.0f;
  r.PLIZ = 1.0f;
  r.FI = 0.8f;
  r.W = {3.0f, 5.0f, 6.0f, 8.0f, 9.0f, 10.0f};
  r.TR.fill(1.0f);
  r.ETA.fill(0.9f);
  r.respect_unloaded = 1;

  s.computation.data = d;
  s.computation.special = r;
  StageList& list = s.computation.stages;
  for (size_t k = 0; k < 7; ++k) list.labels[k] = kTruckLabels[k];
  for (size_t k = 7; k < kMaxStages; ++k) list.labels[k] = "    ";
  for (size_t k = 0; k < 7; ++k) list.UC[k] = {d.UIG[k] * 4.5f, 0.0f};
  list.UC[0] = {4.5f, 9.9f};
  return s;
}

/// Results of the truck's run: stage 1 carries figures, stage 2 a few cycles, the rest nothing.
inline RunResults computed_run() {
  RunResults run;
  run.run = 1;
  run.computed = true;
  run.reported = true;
  run.NR = 7;
  for (size_t k = 0; k < 7; ++k) run.labels[k] = kTruckLabels[k];
  for (size_t k = 7; k < kMaxStages; ++k) run.labels[k] = "    ";
  run.MOMENTOVY.fill(1.0f);
  run.CYKLOVY.fill(1.0f);
  run.MI[0] = {0.512f, 0.6f, 0.7f, 0.75f, 0.8f, 0.9f};
  run.TAU[0] = 0.25f;
  run.LAM[0] = 0.3f;
  run.NYR[0] = 0.65f;
  run.DZETA[0] = 1.2f;
  run.NRAZ[0] = 12;
  run.PSI[0] = 0.123f;
  run.C[0] = 1234567.0f;

  run.percent[1][0] = 60.0f;
  run.percent[1][9] = 27.5f;
  run.cycles[1][0] = 600000.0f;
  run.cycles[1][9] = 275000.0f;
  run.cycles[2][0] = 125000.0f;
  run.percent[0][0] = 60.0f;
  run.percent[0][9] = 27.5f;
  run.cycles[0][0] = 725000.0f;
  run.cycles[0][9] = 275000.0f;

  run.MIS = {0.5f, 0.55f, 0.6f, 0.65f, 0.7f, 0.8f};
  run.TAUC = 1.0f;
  run.LAMC = 1.0f;
  run.NYC = 0.62f;
  run.DZETC = 1.2f;
  run.NRAZC = 40;
  run.PDR = 0.3f;
  run.ETAC = 0.9f;
  run.EPSLC = 0.125f;
  run.CC = 2345678.0f;

  run.time_s = 5400.0f;
  run.time_h = 1.5f;
  run.distance_km = 100.0f;
  run.speed_kmh = 66.7f;
  return run;
}

/// A file channel in a temporary folder; lines() closes it and returns what was written.
class Capture {
 public:
  explicit Capture(std::int16_t on = kPrintFile) : channel(on) { console.create(channel, "report.txt"); }

  std::vector<std::string> lines() {
    console.close(channel);
    std::vector<std::string> out;
    std::istringstream text(folder_.get("report.txt"));
    for (std::string line; std::getline(text, line);) out.push_back(line);
    return out;
  }

 private:
  vorta::testing::WorkFolder folder_;
  std::istringstream keyboard_;
  std::ostringstream screen_;

 public:
  const std::int16_t channel;
  Console console{keyboard_, screen_};
};

/// Index of the first line that starts with `start`, or -1.
inline int find_line(const std::vector<std::string>& lines, const std::string& start) {
  for (size_t k = 0; k < lines.size(); ++k)
    if (lines[k].rfind(start, 0) == 0) return static_cast<int>(k);
  return -1;
}

}  // namespace vorta::report_test
