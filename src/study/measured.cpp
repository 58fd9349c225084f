#include "study/measured.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <mutex>

#include "compute/component_life.hpp"
#include "compute/equivalent_torques.hpp"
#include "compute/load_spectrum.hpp"
#include "compute/vehicle_rules.hpp"
#include "study/output_columns.hpp"
#include "study/study.hpp"

namespace vorta::study {

namespace {

std::vector<RunResults> reported(const std::vector<RunResults>& runs) {
  std::vector<RunResults> list;
  for (const RunResults& run : runs)
    if (run.reported) list.push_back(run);
  return list;
}

// The runs of a request computed with the results at another aggregate (0 gearbox .. 3 wheel).
std::vector<RunResults> runs_at(const Request& planned_request, std::size_t aggregate) {
  Request request = planned_request;
  request.aggregate = {};
  request.aggregate[aggregate] = 1;
  return reported(compute(request).runs);
}

// The equivalent torques of runs taken together, as MIS is for one run: the power mean of the
// torque at the aggregate over the cycles the aggregate sees.
std::array<float, kExponents> equivalent_of(const std::vector<const RunResults*>& runs,
                                            const std::array<float, kExponents>& W) {
  std::array<float, kExponents> mi{};
  for (std::size_t k = 0; k < kExponents; ++k) {
    double a = 0.0, d = 0.0;
    for (const RunResults* run : runs)
      for (int I = 1; I <= std::clamp<int>(run->NR, 0, kMaxStages); ++I) {
        const auto i = static_cast<std::size_t>(I - 1);
        const double cyk = run->CYKLOVY[i], mom = run->MOMENTOVY[i];
        if (cyk == 0.0) continue;
        for (std::size_t L = 0; L < kLevels; ++L) {
          const double n = std::fabs(run->cycles[static_cast<std::size_t>(I)][L]) / cyk;
          a += n * std::pow((static_cast<double>(L) + 1.0) / 10.0 * mom, static_cast<double>(W[k]));
          d += n;
        }
      }
    mi[k] = d > 0.0 ? static_cast<float>(std::pow(a / d, 1.0 / W[k])) : 0.0f;
  }
  return mi;
}

// The power mean of L/10 over a total row: the equivalent torque on the clutch shaft.
std::array<float, kExponents> clutch_equivalent(const std::array<float, kLevels>& row,
                                                const std::array<float, kExponents>& W) {
  RunResults run;
  run.NR = 1;
  run.CYKLOVY[0] = run.MOMENTOVY[0] = 1.0f;
  run.cycles[1] = row;
  return equivalent_of({&run}, W);
}

// A recording counted on one stage list at one shaft: the counts, or the refusal.
struct CountedRecording {
  std::string error;
  DistanceSource source = DistanceSource::VehicleSpeed;
  MeasuredCounts counts;
  std::vector<RecordingGap> gaps;
};

CountedRecording read_and_count(const std::string& file, MeasuredShaft shaft, const GearNames& gears,
                                unsigned threads) {
  CountedRecording counted;
  Recording recording(file);
  if (counted.error = recording.open(); !counted.error.empty()) return counted;
  const RecordingLayout& layout = recording.layout();
  if (layout.distance >= 0) {
    shaft.distance = DistanceSource::Odometer;
  } else if (layout.vehicle_speed >= 0) {
    shaft.distance = DistanceSource::VehicleSpeed;
  } else if (layout.gear >= 0) {
    shaft.distance = DistanceSource::WheelTurns;
  } else {
    counted.error = file_prefix(file) + "radek " + std::to_string(layout.header_line) +
                    ": zaznam neudava ujetou drahu; pridejte sloupec distance_km nebo vehicle_speed_kmh, nebo gear "
                    "(draha z otacek kol)";
    return counted;
  }
  counted.source = shaft.distance;
  MeasuredCounter counter(std::move(shaft));
  if (counted.error = recording.count(counter, gears, counted.gaps, threads); !counted.error.empty()) return counted;
  counted.counts = counter.counts();
  return counted;
}

// The recording counted once for the computations that share its file (as it is on disk), stage list, ratios to
// the measured shaft and spellings of the gears (a sweep over road classes or trips): the counts
// of the last few such are kept as they came out, a refusal included. Computations in parallel
// that meet a recording being counted wait for that count rather than count it again.
std::shared_ptr<const CountedRecording> count_recording(const std::string& file, const MeasuredShaft& shaft,
                                                        const GearNames& gears, unsigned threads) {
  std::string key = file;
  const auto add = [&key](const auto& value) { key.append(reinterpret_cast<const char*>(&value), sizeof value); };
  key += '\0';
  // The file as it is now: another file under the name, or the same one written again, is
  // counted anew.
  struct stat status {};
  if (::stat(file.c_str(), &status) == 0) {
    add(status.st_dev);
    add(status.st_ino);
    add(status.st_size);
    add(status.st_mtim.tv_sec);
    add(status.st_mtim.tv_nsec);
    add(status.st_ctim.tv_sec);
    add(status.st_ctim.tv_nsec);
  }
  add(shaft.MM);
  add(shaft.RD);
  add(shaft.gap_limit_s);
  for (const MeasuredStage& stage : shaft.stages) {
    add(stage.torque_ratio);
    add(stage.cycle_ratio);
    add(stage.overall_ratio);
  }
  for (const auto& [name, stage] : gears) {
    key += '\0';
    key += name;
    add(stage);
  }
  using Count = std::shared_future<std::shared_ptr<const CountedRecording>>;
  static std::mutex mutex;
  static std::deque<std::pair<std::string, Count>> kept;
  std::promise<std::shared_ptr<const CountedRecording>> promise;
  Count counted_before;
  {
    const std::lock_guard lock(mutex);
    const auto found = std::ranges::find(kept, key, &std::pair<std::string, Count>::first);
    if (found != kept.end()) {
      counted_before = found->second;
    } else {
      kept.emplace_back(std::move(key), promise.get_future().share());
      if (kept.size() > 4) kept.pop_front();
    }
  }
  if (counted_before.valid()) return counted_before.get();
  try {
    auto counted = std::make_shared<const CountedRecording>(read_and_count(file, shaft, gears, threads));
    promise.set_value(counted);
    return counted;
  } catch (...) {
    promise.set_exception(std::current_exception());
    throw;
  }
}

// The stage list's ratios to the measured shaft (`shaft_runs`: the reported runs at its aggregate,
// none at the clutch) and the spellings of the gears a row may name: each stage's label, a
// forward speed by its number from the slowest where no label reads so, and neutral.
void stages_of(const Computation& c, const std::vector<RunResults>& own, const std::vector<RunResults>& shaft_runs,
               bool at_clutch, MeasuredShaft& shaft, GearNames& gears) {
  for (std::size_t r = 0; r < own.size(); ++r) {
    const RunResults& run = own[r];
    for (int i = 0; i < std::clamp<int>(run.NR, 0, kMaxStages); ++i) {
      const auto stage = static_cast<std::size_t>(i);
      MeasuredStage s;
      if (!at_clutch && r < shaft_runs.size()) {
        s.torque_ratio = shaft_runs[r].MOMENTOVY[stage];
        s.cycle_ratio = shaft_runs[r].CYKLOVY[stage];
      }
      s.overall_ratio = c.stages.UC[stage][static_cast<std::size_t>(run.run - 1)];
      const int index = static_cast<int>(r) * kMaxStages + i;
      shaft.stages.resize(static_cast<std::size_t>(index) + 1);
      shaft.stages[static_cast<std::size_t>(index)] = s;
      const std::string label = stage_name(run.labels[stage]);
      if (std::ranges::find(gears, label, &std::pair<std::string, int>::first) == gears.end())
        gears.emplace_back(label, index);
    }
  }
  const int forward = std::clamp<int>(c.data.NP, 0, kMaxStages);
  for (int n = 1; n <= forward; ++n)
    if (std::ranges::find(gears, std::to_string(n), &std::pair<std::string, int>::first) == gears.end())
      gears.emplace_back(std::to_string(n), forward - n);
  for (const char* neutral : {"N", "0"})
    if (std::ranges::find(gears, std::string(neutral), &std::pair<std::string, int>::first) == gears.end())
      gears.emplace_back(neutral, -1);
}

// The stages' counts as spectrum rows of the runs, scaled to LC, with the computation's own
// ratios, and the rows without a stage.
void measured_runs(const Computation& c, const Request& request, const std::vector<RunResults>& own,
                   MeasuredResult& result) {
  const MeasuredCounts& counts = result.counts;
  double known_time = 0.0;
  for (const StageCounts& s : counts.stages) known_time += s.time_s;
  result.stages_known = known_time > 0.0;
  const bool reverse_negative = c.runs.empty() ? false : request.aggregate[0] != 1;
  for (std::size_t r = 0; r < own.size(); ++r) {
    MeasuredRun& m = result.runs.emplace_back();
    for (RunResults* run : {&m.drive, &m.coast}) {
      *run = RunResults{};
      run->run = own[r].run;
      run->computed = run->reported = true;
      run->NR = own[r].NR;
      run->labels = own[r].labels;
      run->CYKLOVY = own[r].CYKLOVY;
      run->MOMENTOVY = own[r].MOMENTOVY;
    }
    for (int i = 0; i < std::clamp<int>(own[r].NR, 0, kMaxStages); ++i) {
      const auto stage = static_cast<std::size_t>(i);
      const StageCounts& s = counts.stages[r * kMaxStages + stage];
      m.drive.cycles[stage + 1] = scaled_row(s.drive, result.scale);
      m.coast.cycles[stage + 1] = scaled_row(s.coast, result.scale);
      m.time_s[stage] = static_cast<float>(s.time_s);
      m.time_share[stage] = known_time > 0.0 ? static_cast<float>(s.time_s / known_time) : 0.0f;
    }
    equivalent_torques(m.drive, c.special.W);
    equivalent_torques(m.coast, c.special.W);
    // Behind the gearbox a reverse stage's cycles count negative, as in the synthesised run.
    if (reverse_negative) {
      reverse_signs(m.drive, c.data.NZ);
      reverse_signs(m.coast, c.data.NZ);
    }
  }
  result.unassigned_drive = scaled_row(counts.unassigned.drive, result.scale);
  result.unassigned_coast = scaled_row(counts.unassigned.coast, result.scale);
}

// Per level on the clutch shaft: the stages' totals, and at the clutch the rows without a
// stage; and the equivalent torques where they can be compared.
void side_by_side(const Computation& c, const std::vector<RunResults>& own, bool at_clutch,
                  const std::string& aggregate, MeasuredResult& result) {
  for (const MeasuredRun& m : result.runs)
    for (std::size_t L = 0; L < kLevels; ++L) result.measured_total[L] += m.drive.cycles[0][L];
  if (at_clutch)
    for (std::size_t L = 0; L < kLevels; ++L) result.measured_total[L] += result.unassigned_drive[L];
  for (const RunResults& run : own)
    for (std::size_t L = 0; L < kLevels; ++L) result.synthesised_total[L] += run.cycles[0][L];
  result.levels_compared = result.stages_known || at_clutch;

  if (result.stages_known) {
    result.torques_at = aggregate;
    std::vector<const RunResults*> measured_runs, model_runs;
    for (const MeasuredRun& m : result.runs) measured_runs.push_back(&m.drive);
    for (const RunResults& run : own) model_runs.push_back(&run);
    result.MI_measured = equivalent_of(measured_runs, c.special.W);
    result.MI_synthesised = equivalent_of(model_runs, c.special.W);
  } else if (at_clutch) {
    result.torques_at = "clutch";
    result.MI_measured = clutch_equivalent(result.measured_total, c.special.W);
    result.MI_synthesised = clutch_equivalent(result.synthesised_total, c.special.W);
  }
}

// The components: the damage of the recording's drive counts beside the model's.
void measured_components(Done& done, const Request& request, const std::vector<RunResults>& own,
                         std::size_t own_aggregate, MeasuredResult& result) {
  const Computation& c = done.computation;
  std::vector<RunResults> measured_spectra;
  for (const MeasuredRun& m : result.runs) measured_spectra.push_back(m.drive);
  std::map<std::size_t, std::vector<RunResults>> factors;
  // The recorded time scaled to LC, as the recording's counts are: the hours its use takes to
  // drive LC.
  const double recorded_h = result.counts.counted_s * result.scale / 3600.0;
  for (ComponentResult& component : done.components) {
    if (component.use != (done.mix ? -1 : 0)) continue;
    MeasuredComponent& entry = result.components.emplace_back();
    entry.declared = component.declared;
    entry.synthesised = component.life.damage;
    if (!result.stages_known) continue;
    const std::size_t aggregate = component.declared->aggregate;
    auto found = factors.find(aggregate);
    if (found == factors.end())
      found = factors.emplace(aggregate, aggregate == own_aggregate ? own : runs_at(request, aggregate)).first;
    component.recorded =
        component_life(component.component, measured_spectra, found->second, c.data.MM, c.special.LC, recorded_h);
    entry.measured = component.recorded->damage;
    if (component.declared->required)
      component.recorded_against =
          against_required(*component.recorded, *component.declared->required, c.special.LC, recorded_h);
  }
}

// The first figure of a recording's result that is no finite number, or null: a count scaled to
// LC over a distance too short for it, or a damage beyond the range of numbers.
const char* non_finite_figure(const MeasuredResult& result) {
  auto finite = [](const auto& values) {
    return std::ranges::all_of(values, [](auto v) { return std::isfinite(static_cast<double>(v)); });
  };
  for (const MeasuredRun& m : result.runs)
    for (const RunResults* run : {&m.drive, &m.coast}) {
      for (const auto& row : run->cycles)
        if (!finite(row)) return "pocty cyklu";
      if (!finite(run->NCYC) || !finite(run->C) || !std::isfinite(run->CC)) return "pocty cyklu";
      for (const auto& row : run->MI)
        if (!finite(row)) return "ekvivalentni momenty";
      if (!finite(run->MIS)) return "ekvivalentni momenty";
    }
  if (!finite(result.unassigned_drive) || !finite(result.unassigned_coast) || !finite(result.measured_total))
    return "pocty cyklu";
  if (!finite(result.MI_measured)) return "ekvivalentni momenty";
  for (const MeasuredComponent& component : result.components)
    if (component.measured && (!std::isfinite(*component.measured) ||
                               !std::isfinite(measured_ratio(component.measured, component.synthesised).value_or(0.0))))
      return "poskozeni soucasti";
  return nullptr;
}

}  // namespace

std::string measure(const Planned& planned, Done& done) {
  const Computation& c = done.computation;
  const std::vector<RunResults> own = reported(done.mix ? done.mix->runs : c.runs);
  if (own.empty()) return {};
  const Request& request = planned.request;
  const std::string at = file_prefix(planned.measured);
  const auto shaft_index =
      static_cast<std::size_t>(std::ranges::find(kMeasuredShafts, planned.measured_at) - kMeasuredShafts.begin());
  if (shaft_index >= kMeasuredShafts.size())
    return at + "--measured-at " + planned.measured_at + ": povoleno clutch, gearbox, auxiliary, axle, wheel";

  // The runs at the measured shaft's aggregate, for the stage list's ratios to it.
  std::vector<RunResults> shaft_runs;
  const std::size_t own_aggregate = aggregate_index(planned.aggregate).value_or(0);
  if (shaft_index > 0) {
    const std::size_t aggregate = shaft_index - 1;
    if (offered_aggregates(request.data)[aggregate] != 1)
      return at + "--measured-at " + planned.measured_at + ": vozidlo " + planned.vehicle_file +
             " tento agregat nema; zvolte clutch nebo agregat, ktery vozidlo ma";
    shaft_runs = aggregate == own_aggregate && !done.mix ? own : runs_at(request, aggregate);
  }
  MeasuredShaft shaft;
  shaft.MM = c.data.MM;
  shaft.RD = c.data.RD;
  shaft.gap_limit_s = planned.measured_gap_s;
  GearNames gears;
  stages_of(c, own, shaft_runs, shaft_index == 0, shaft, gears);

  const std::shared_ptr<const CountedRecording> counted =
      count_recording(planned.measured, shaft, gears, planned.recording_threads);
  if (!counted->error.empty()) return counted->error;
  MeasuredResult result;
  result.gaps = counted->gaps;
  result.file = planned.measured;
  result.shaft = kMeasuredShafts[shaft_index];
  result.counts = counted->counts;
  result.source = counted->source;
  result.gap_limit_s = shaft.gap_limit_s;
  if (!(result.counts.distance_km > 0.0))
    return at + "zaznam nema ujetou drahu (0 km ve " + std::to_string(result.counts.samples) +
           " vzorcich); pocty nelze prepocitat na drahu LC: zkontrolujte sloupce " +
           (result.source == DistanceSource::Odometer       ? "distance_km"
            : result.source == DistanceSource::VehicleSpeed ? "vehicle_speed_kmh"
                                                            : "gear a speed_rpm");
  result.scale = c.special.LC / result.counts.distance_km;
  result.traction_share = result.counts.traction_distance_km / result.counts.distance_km;
  result.model_traction_share = 1.0 - static_cast<double>(own.front().EPSLC);
  measured_runs(c, request, own, result);
  side_by_side(c, own, shaft_index == 0, planned.aggregate, result);
  if (planned.components != nullptr) measured_components(done, request, own, own_aggregate, result);
  done.measured = std::move(result);
  return {};
}

std::string non_finite_measured(const Planned& planned, const Done& done) {
  if (!done.measured) return {};
  const char* figure = non_finite_figure(*done.measured);
  if (figure == nullptr) return {};
  auto shown = [](double value) {
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
  };
  return file_prefix(planned.vehicle_file) + "-c " + planned.conditions_text + ": zaznam " + planned.measured + ": " +
         figure + " mimo rozsah cisel (LC / draha zaznamu = " + shown(done.measured->scale) + ", draha " +
         shown(done.measured->counts.distance_km) + " km); zkontrolujte drahu zaznamu";
}

}  // namespace vorta::study
