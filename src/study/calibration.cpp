#include "study/calibration.hpp"

#include <nlopt.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "compute/component_life.hpp"
#include "compute/condition_catalogue.hpp"
#include "compute/vehicle_rules.hpp"
#include "study/number_text.hpp"

namespace vorta::study {

namespace {

/// An objective for a point where the model refuses to compute: worse than any spectrum.
constexpr double kRefused = 1e6;
/// Searches started again from the end of the one before, at most.
constexpr int kRestarts = 8;

// The model under given conditions: its first reported run, or none when it refuses them.
struct Model {
  const Request* request = nullptr;
  const FitTarget* target = nullptr;
  int evaluations = 0;

  std::optional<RunResults> run(const Conditions& conditions) {
    ++evaluations;
    Request r = *request;
    r.conditions = conditions;
    Computation c = compute(r);
    if (c.KOD != kOk || c.runs.empty() || !c.runs.front().reported) return std::nullopt;
    return std::move(c.runs.front());
  }
  double objective(const Conditions& conditions) {
    const std::optional<RunResults> computed = run(conditions);
    return computed ? fit_objective(*computed, *target) : kRefused;
  }
};

struct Search {
  Model* model = nullptr;
  const FreeModelPoint* space = nullptr;
};

double objective_at(unsigned n, const double* x, double* /*gradient*/, void* data) {
  const auto* search = static_cast<const Search*>(data);
  return search->model->objective(free_conditions(search->space->triples({x, n})));
}

// The triples rounded to four decimals, the DELTA's remainder given to the largest of them, so
// that the job fragment written from them is the model reported.
FreeTriples rounded(FreeTriples t, const std::vector<int>& classes) {
  auto four = [](double v) { return std::round(v * 1e4) / 1e4; };
  double sum = 0.0;
  std::size_t largest = 0;
  for (std::size_t k = 0; k < kRoadClasses; ++k) {
    t.BETA[k] = four(t.BETA[k]);
    t.GAMA[k] = four(t.GAMA[k]);
    t.DELTA[k] = four(t.DELTA[k]);
    if (std::ranges::find(classes, static_cast<int>(k) + 1) == classes.end()) t.BETA[k] = t.GAMA[k] = t.DELTA[k] = 0.0;
    sum += t.DELTA[k];
    if (t.DELTA[k] > t.DELTA[largest]) largest = k;
  }
  t.DELTA[largest] = four(t.DELTA[largest] + 1.0 - sum);
  return t;
}

struct Found {
  std::vector<double> x;
  double objective = std::numeric_limits<double>::infinity();
  bool converged = false;
};

Found search_from(std::vector<double> x, Search& search, const CalibrationSettings& settings) {
  const auto n = static_cast<unsigned>(x.size());
  nlopt_opt opt = nlopt_create(NLOPT_LN_SBPLX, n);
  const std::vector<double> lower(n, 0.0), upper(n, 1.0), step(n, settings.step);
  nlopt_set_lower_bounds(opt, lower.data());
  nlopt_set_upper_bounds(opt, upper.data());
  nlopt_set_min_objective(opt, objective_at, &search);
  nlopt_set_xtol_abs1(opt, settings.xtol);
  nlopt_set_ftol_abs(opt, settings.ftol);
  nlopt_set_maxeval(opt, settings.max_evaluations);
  nlopt_set_initial_step(opt, step.data());
  Found found;
  double f = 0.0;
  const nlopt_result status = nlopt_optimize(opt, x.data(), &f);
  nlopt_destroy(opt);
  found.x = std::move(x);
  found.objective = f;
  found.converged = status == NLOPT_SUCCESS || status == NLOPT_XTOL_REACHED || status == NLOPT_FTOL_REACHED ||
                    status == NLOPT_STOPVAL_REACHED;
  return found;
}

// The figures whose change by kProbeStep leaves the spectrum as it is.
std::vector<std::string> undetermined(const FreeTriples& fitted, const std::vector<int>& classes, Model& model,
                                      const RunResults& at) {
  std::vector<std::string> flat;
  auto probe = [&](FreeTriples moved, const std::string& name) {
    const std::optional<RunResults> run = model.run(free_conditions(moved));
    if (run && spectrum_change(*run, at, *model.target) < kFlatChange) flat.push_back(name);
  };
  for (int i : classes) {
    const auto k = static_cast<std::size_t>(i - 1);
    auto named = [i](const char* figure) { return std::string(figure).append(1, '(').append(1, static_cast<char>('0' + i)).append(1, ')'); };
    for (auto [figure, name] : {std::pair{&FreeTriples::BETA, "BETA"}, std::pair{&FreeTriples::GAMA, "GAMA"}}) {
      FreeTriples moved = fitted;
      double& v = (moved.*figure)[k];
      v = v + kProbeStep <= 1.0 ? v + kProbeStep : v - kProbeStep;
      probe(moved, named(name));
    }
    // DELTA: a share of the distance moved to this class from the largest other one, or from
    // this one to it.
    std::size_t other = k == 0 ? 1 : 0;
    for (int j : classes)
      if (const auto o = static_cast<std::size_t>(j - 1); o != k && fitted.DELTA[o] > fitted.DELTA[other]) other = o;
    FreeTriples moved = fitted;
    const double shift = std::min(kProbeStep, std::max(moved.DELTA[other], moved.DELTA[k]));
    if (moved.DELTA[other] >= shift) {
      moved.DELTA[other] -= shift;
      moved.DELTA[k] += shift;
    } else {
      moved.DELTA[k] -= shift;
      moved.DELTA[other] += shift;
    }
    probe(moved, named("DELTA"));
  }
  return flat;
}

std::string fixed4(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", v);
  std::string s = text;
  while (s.size() > 3 && s.back() == '0' && s[s.size() - 2] != '.') s.pop_back();
  return s;
}

}  // namespace

std::string calibrated_job_fragment(const FreeTriples& t) {
  auto list = [](const std::array<double, kRoadClasses>& v) {
    std::string s = "[";
    for (std::size_t k = 0; k < v.size(); ++k) s += (k > 0 ? ", " : "") + fixed4(v[k]);
    return s + "]";
  };
  return "conditions = 0\nfree_model = { BETA = " + list(t.BETA) + ", GAMA = " + list(t.GAMA) +
         ", DELTA = " + list(t.DELTA) + " }\n";
}

std::string calibrate(const Request& request, const FitTarget& target, const std::array<float, kExponents>& W,
                      Calibration& result, const CalibrationSettings& settings) {
  const float P = specific_mass(request.data);
  if (condition_questions(request.data, request.special.LAMD) != 1)
    return "volny model prepravniho nasazeni nelze kalibrovat pri zadanem vyuziti dvou redukcnich stupnu";
  double recorded = 0.0;
  int stages_recorded = 0;
  for (const auto& row : target.cycles) {
    double stage = 0.0;
    for (double n : row) stage += n;
    recorded += stage;
    if (stage > 0.0) ++stages_recorded;
  }
  if (target.cycles.empty() || !(recorded > 0.0))
    return "zaznam nema pocty cyklu v zadnem prevodovem stupni (chybi sloupec gear nebo jizda s tahem motoru); "
           "kalibrace potrebuje spektrum po stupnich";
  if (stages_recorded < 2)
    return "zaznam ma pocty cyklu jen v jednom prevodovem stupni; kalibrace potrebuje jizdu aspon ve dvou "
           "stupnich (delsi zaznam s radou stupnu)";

  Model model{&request, &target, 0};
  const FreeModelPoint space(P);
  result = Calibration{};
  result.classes = space.classes();

  // The admitted condition codes, the nearest of them to the recording reported as the fit
  // before the calibration.
  result.objective_before = std::numeric_limits<double>::infinity();
  std::vector<FreeTriples> starts;
  for (const std::int16_t code : std::array<std::int16_t, 12>{1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15, 16}) {
    if (!code_admitted(code, P)) continue;
    Conditions c;
    c.S = {code, code};
    const double f = model.objective(c);
    if (f < result.objective_before) {
      result.objective_before = f;
      result.start_code = code;
    }
    if (code > 6) starts.push_back(code_triples(code, Conditions{}, P));
  }
  result.start_name = condition_name(result.start_code, P);
  // The search starts from the nearest code, from every transport-use model admitted and from
  // the middle (every admitted class alike): classes whose spectra resemble each other make
  // valleys a single start may end in.
  starts.insert(starts.begin(), code_triples(result.start_code, Conditions{}, P));
  FreeTriples middle;
  for (int i : space.classes()) {
    const auto k = static_cast<std::size_t>(i - 1);
    middle.BETA[k] = middle.GAMA[k] = 0.75;
    middle.DELTA[k] = 1.0 / static_cast<double>(space.classes().size());
  }
  starts.push_back(middle);
  Search search{&model, &space};
  Found best;
  for (const FreeTriples& start : starts) {
    Found found = search_from(space.point(start), search, settings);
    // The model's spectrum is flat in steps (rounded shares, truncated shock levels), where the
    // simplex shrinks below its tolerance before it reaches the bottom: a new search from the
    // end of the last, with the first step again, until one gains nothing.
    for (int restart = 0; restart < kRestarts && found.converged; ++restart) {
      Found again = search_from(found.x, search, settings);
      const bool gained = again.objective < found.objective - settings.ftol;
      if (again.objective <= found.objective) found = std::move(again);
      if (!gained) break;
    }
    if (found.objective < best.objective) best = std::move(found);
  }

  result.fitted = rounded(space.triples(best.x), space.classes());
  result.converged = best.converged;
  const std::optional<RunResults> before = model.run([&] {
    Conditions c;
    c.S = {result.start_code, result.start_code};
    return c;
  }());
  const std::optional<RunResults> after = model.run(free_conditions(result.fitted));
  if (!before || !after) return "model odmitl spocitat kalibrovane podminky";
  result.calibrated = *after;
  result.objective_after = fit_objective(*after, target);
  result.undetermined = undetermined(result.fitted, result.classes, model, *after);

  for (std::size_t i = 0; i < target.cycles.size(); ++i) {
    StageFit& fit = result.stages.emplace_back();
    fit.label = stage_name(after->labels[i]);
    for (double n : target.cycles[i]) fit.recorded_cycles += n;
    const auto recorded_mi = clutch_equivalent_torques(target.cycles[i], W);
    const auto before_mi = clutch_equivalent_torques(stage_counts(*before, static_cast<int>(i)), W);
    const auto after_mi = clutch_equivalent_torques(stage_counts(*after, static_cast<int>(i)), W);
    for (std::size_t k = 0; k < kExponents; ++k) {
      if (!(recorded_mi[k] > 0.0)) continue;
      fit.before[k] = before_mi[k] / recorded_mi[k];
      fit.after[k] = after_mi[k] / recorded_mi[k];
    }
  }
  result.evaluations = model.evaluations;
  result.job_fragment = calibrated_job_fragment(result.fitted);
  return {};
}

}  // namespace vorta::study
