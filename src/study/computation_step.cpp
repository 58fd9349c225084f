#include "study/computation_step.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "compute/trip_values.hpp"
#include "study/component_figures.hpp"

namespace vorta::study {

namespace {

// A trip so long that counts reach the largest single-precision number: the core keeps them at
// that number (the classic files print asterisks), which JSON and CSV would give as a value.
bool beyond_single_precision(const Computation& c) {
  auto at_limit = [](float v) { return std::fabs(v) >= FLT_MAX; };
  for (const RunResults& run : c.runs) {
    if (!run.reported) continue;
    for (const auto& row : run.cycles)
      if (std::ranges::any_of(row, at_limit)) return true;
    if (std::ranges::any_of(run.C, at_limit) || std::ranges::any_of(run.NCYC, at_limit)) return true;
    for (float v : {run.CC, run.NT, run.time_s, run.time_h, run.distance_km})
      if (at_limit(v)) return true;
  }
  return false;
}

// Why the model refused a computation, or empty; `input_error` is set for a request the
// dialogue would have asked more of.
std::string refusal(const Computation& c, const std::string& at, bool& input_error) {
  if (c.shares != SharesPrompt::None) {
    input_error = true;
    return at + "redukce silnice-teren: chybi podily drahy --path-shares L1,L2 (0 .. 1, soucet 1)";
  }
  if (c.KOD != kOk) {
    switch (c.KOD) {
      case kRatiosNotRising: return at + "prevody UIG nebo UIS nejsou vzestupne (kod 9)";
      case kTooManyStages: return at + "prilis mnoho prevodovych stupnu (kod 10)";
      case kUnusableStageList: return at + "seznam prevodovych stupnu nelze pouzit (kod 14)";
      case kGearSpreadOutOfRange: return at + "rozsah prevodu mimo oblast modelu (kod 15)";
      default: return at + "vypocet odmitnut (kod " + std::to_string(c.KOD) + ")";
    }
  }
  if (c.no_output) {
    input_error = true;
    return at + "neni zvolen zadny agregat";
  }
  if (beyond_single_precision(c)) {
    char lc[32];
    std::snprintf(lc, sizeof lc, "%g", static_cast<double>(c.special.LC));
    return at + "LC " + lc + " km: pocty cyklu presahuji rozsah cisel jednoduche presnosti, zkratte drahu";
  }
  return {};
}

std::vector<RunResults> reported_runs(const std::vector<RunResults>& runs) {
  std::vector<RunResults> reported;
  for (const RunResults& run : runs)
    if (run.reported) reported.push_back(run);
  return reported;
}

double trip_hours(const std::vector<RunResults>& runs) {
  double hours = 0.0;
  for (const RunResults& run : runs) hours += run.time_h;
  return hours;
}

// The component results of a computation (its uses, and the mix); the message of a stage label
// a component names that the vehicle does not have, or empty.
std::string component_results(const Planned& planned, const std::vector<Component>& figures, Done& done) {
  const std::vector<DeclaredComponent>& declared_components = *planned.components;
  const std::size_t own = aggregate_index(planned.aggregate).value_or(0);
  const std::vector<const Computation*> uses = [&] {
    std::vector<const Computation*> list;
    if (done.uses.empty()) list.push_back(&done.computation);
    for (const Computation& c : done.uses) list.push_back(&c);
    return list;
  }();
  // Every stage label the runs have, for the check of the components' stage lists.
  std::vector<std::string> labels;
  for (const RunResults& run : done.computation.runs)
    if (run.reported)
      for (int i = 0; i < std::clamp<int>(run.NR, 0, kMaxStages); ++i)
        labels.push_back(stage_name(run.labels[static_cast<std::size_t>(i)]));
  // Every label a component names that the vehicle lacks, in one message per component.
  std::string lacking;
  for (const DeclaredComponent& declared : declared_components) {
    std::string missing;
    std::size_t count = 0;
    for (const std::string& label : declared.component.stages)
      if (std::ranges::find(labels, label) == labels.end() && missing.find("\"" + label + "\"") == std::string::npos) {
        missing += (missing.empty() ? "\"" : ", \"") + label + "\"";
        ++count;
      }
    if (count == 0) continue;
    std::string known;
    for (const std::string& l : labels)
      if (known.find("\"" + l + "\"") == std::string::npos) known += (known.empty() ? "\"" : ", \"") + l + "\"";
    if (!lacking.empty()) lacking += '\n';
    lacking += std::string(kProgram) + ": " + declared.where + "stages: vozidlo " + planned.vehicle_file +
               (count == 1 ? " nema stupen " : " nema stupne ") + missing + " (ma " + known + ")";
  }
  if (!lacking.empty()) return lacking;
  // The runs of each use referred to each aggregate a component asks for: the computation's own
  // runs for its own aggregate, otherwise the same request computed at the other aggregate.
  std::vector<std::array<std::optional<std::vector<RunResults>>, 4>> factors(uses.size());
  auto runs_at = [&](std::size_t u, std::size_t aggregate) -> const std::vector<RunResults>& {
    auto& slot = factors[u][aggregate];
    if (!slot) {
      if (aggregate == own) {
        slot = reported_runs(uses[u]->runs);
      } else {
        Request request = done.uses.empty() ? planned.request : planned.uses[u].request;
        request.aggregate = {};
        request.aggregate[aggregate] = 1;
        slot = reported_runs(compute(request).runs);
      }
    }
    return *slot;
  };
  const float MM = planned.request.data.MM, LC = planned.request.special.LC;
  // The life of component k under use u (-1: the mix) of the runs' spectra.
  auto add = [&](int u, std::size_t k, const std::vector<RunResults>& spectra) {
    const DeclaredComponent& declared = declared_components[k];
    const double hours = trip_hours(spectra);
    ComponentResult& result = done.components.emplace_back();
    result.use = u;
    result.declared = &declared;
    result.component = figures[k];
    result.life = component_life(figures[k], spectra, runs_at(u < 0 ? 0 : static_cast<std::size_t>(u), declared.aggregate),
                                 MM, LC, hours);
    if (declared.required) result.against = against_required(result.life, *declared.required, LC, hours);
  };
  for (std::size_t u = 0; u < uses.size(); ++u) {
    const std::vector<RunResults> spectra = reported_runs(uses[u]->runs);
    for (std::size_t k = 0; k < declared_components.size(); ++k) add(static_cast<int>(u), k, spectra);
  }
  if (done.mix)
    for (std::size_t k = 0; k < declared_components.size(); ++k) add(-1, k, done.mix->runs);
  return {};
}

// Each component of the computation with its figures evaluated; the message of a figure that
// cannot be, or empty.
std::string component_figures(const Planned& planned, std::vector<Component>& figures) {
  for (const DeclaredComponent& declared : *planned.components) {
    figures.emplace_back();
    if (std::string e = evaluate_figures(declared.component, declared.expressions, planned.request, figures.back());
        !e.empty()) {
      std::string variant;
      for (const auto* list : {&planned.data, &planned.settings})
        for (const auto& [name, value] : *list) variant += (variant.empty() ? " [" : ";") + name + "=" + value;
      return file_prefix(planned.vehicle_file) + "-c " + planned.conditions_text + (variant.empty() ? "" : variant + "]") +
             ": " + declared.where + e;
    }
  }
  return {};
}

// A component result that is no finite number (a JSON document cannot hold it): the message that
// refuses the computation, or empty.
std::string non_finite_component(const Planned& planned, const Done& done) {
  for (const ComponentResult& result : done.components) {
    const ComponentLife& life = result.life;
    bool finite = std::isfinite(life.damage) && std::isfinite(life.equivalent_torque_Nm) &&
                  (!life.life_km || std::isfinite(*life.life_km)) && (!life.life_h || std::isfinite(*life.life_h));
    for (const StageDamage& stage : life.per_stage) finite = finite && std::isfinite(stage.damage);
    if (const auto& against = result.against)
      finite = finite && std::isfinite(against->damage) && (!against->reserve || std::isfinite(*against->reserve));
    if (!finite)
      return file_prefix(planned.vehicle_file) + "-c " + planned.conditions_text + ": " + result.declared->where +
             "poskozeni nebo zivotnost mimo rozsah cisel; zkontrolujte exponent, torque_Nm a cycles";
  }
  return {};
}

// The vehicle's figures and its trip's average speeds checked against the ranges of road
// vehicles: each run of each use, and the whole trip of two road-terrain runs.
std::vector<PlausibilityWarning> warnings_of(const Planned& planned, const Done& done) {
  std::vector<TripSpeed> trips;
  auto runs_of = [&](const Computation& c, const std::string& use) {
    for (const RunResults& run : c.runs)
      if (run.reported) trips.push_back({use + "beh " + std::to_string(run.run), run.speed_kmh});
    if (c.combined) trips.push_back({use + "cela jizda", combined_trip(c.TSUM, c.special.LC).speed_kmh});
  };
  if (done.uses.empty()) runs_of(done.computation, "");
  for (std::size_t u = 0; u < done.uses.size(); ++u)
    runs_of(done.uses[u], "-c " + planned.uses[u].conditions_text + ", ");
  return plausibility_warnings(planned.request.data, planned.request.special.LAMD, trips);
}

// A job fragment on one line of a message.
std::string one_line(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at)) text.replace(at, 1, "; ");
  return text;
}

// The free model fitted to the recording's drive spectrum of run 1. A recording that cannot
// determine the fit is an input error; a fit that does not converge refuses the computation and
// names the best point found.
std::string calibrate_on_recording(const Planned& planned, Done& done) {
  const std::string at = file_prefix(planned.vehicle_file) + "-c " + planned.conditions_text + ": --calibrate: ";
  if (done.mix) return at + "kalibrace nahrazuje provozni podminky; se smesi --mix ji nelze spojit";
  const MeasuredResult& m = *done.measured;
  FitTarget target;
  if (!m.runs.empty() && m.stages_known) {
    const MeasuredRun& run = m.runs.front();
    for (int i = 0; i < std::clamp<int>(run.drive.NR, 0, kMaxStages); ++i) {
      target.cycles.push_back(stage_counts(run.drive, i));
      target.time_share.push_back(run.time_share[static_cast<std::size_t>(i)]);
    }
  }
  Calibration calibration;
  if (std::string e = calibrate(planned.request, target, done.computation.special.W, calibration); !e.empty()) {
    done.input_error = true;
    return at + "zaznam " + planned.measured + ": " + e;
  }
  if (!calibration.converged)
    return at + "hledani nekonvergovalo po " + std::to_string(calibration.evaluations) +
           " vypoctech; nejlepsi nalezeny bod (NEKONVERGOVANO): " + one_line(calibrated_job_fragment(calibration.fitted));
  done.calibration = std::move(calibration);
  return {};
}

}  // namespace

Done compute_planned(const Planned& planned) {
  Done done;
  done.planned = &planned;
  if (planned.uses.empty()) {
    done.computation = compute(planned.request);
    done.error = refusal(done.computation, file_prefix(planned.vehicle_file) + "-c " + planned.conditions_text + ": ",
                         done.input_error);
    if (!done.error.empty()) return done;
  } else {
    std::vector<MixedUse> uses;
    for (const PlannedUse& use : planned.uses) {
      done.uses.push_back(compute(use.request));
      done.error = refusal(
          done.uses.back(),
          file_prefix(planned.vehicle_file) + "--mix " + planned.mix_text + ": -c " + use.conditions_text + ": ",
          done.input_error);
      if (!done.error.empty()) return done;
    }
    for (std::size_t u = 0; u < done.uses.size(); ++u) uses.push_back({&done.uses[u], planned.uses[u].weight});
    done.computation = done.uses.front();
    MixedRuns mixed = mix_uses(uses, planned.request.aggregate[0] == 1);
    if (mixed.fault != MixFault::None) {
      done.error = file_prefix(planned.vehicle_file) + "--mix " + planned.mix_text + ": " +
                   (mixed.fault == MixFault::DifferentStages ? "sady maji ruzne seznamy prevodovych stupnu"
                                                             : "sady maji ruzne behy redukce");
      return done;
    }
    done.mix = std::move(mixed);
  }
  if (planned.components != nullptr) {
    // The components' figures given as expressions, evaluated with this computation's items: a
    // value out of its range refuses this computation alone.
    std::vector<Component> figures;
    done.error = component_figures(planned, figures);
    done.error_names_its_place = !done.error.empty();
    if (!done.error.empty()) return done;
    done.error = component_results(planned, figures, done);
    done.input_error = done.error_names_its_place = !done.error.empty();
    if (done.error.empty()) done.error = non_finite_component(planned, done);
    if (!done.error.empty()) return done;
  }
  if (!planned.measured.empty()) {
    done.error = measure(planned, done);
    done.input_error = !done.error.empty();
    // A figure that is no number is this computation's fault alone, as a component's is.
    if (done.error.empty()) done.error = non_finite_measured(planned, done);
    if (done.error.empty() && planned.calibrate) done.error = calibrate_on_recording(planned, done);
  }
  if (done.error.empty()) done.warnings = warnings_of(planned, done);
  return done;
}

}  // namespace vorta::study
