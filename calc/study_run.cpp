#include "study_run.hpp"

#include <unistd.h>

#include <array>
#include <chrono>
#include <functional>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>

#include "output_check.hpp"
#include "output_names.hpp"
#include "study/classic_files.hpp"
#include "study/computation_text.hpp"
#include "study/planner.hpp"
#include "study/study_compute.hpp"
#include "study_files.hpp"
#include "warning_runs.hpp"

namespace vorta::calc {

namespace {

using study::Done;
using study::kProgram;
using study::StudyPlan;

// A message of the planner placed in its part of a job: "vorta-calc: JOB.toml: [[computation]] 2: ...".
std::string placed(const std::string& message, const std::string& where) {
  const std::string head = std::string(kProgram) + ": ";
  if (where.empty() || !message.starts_with(head)) return message;
  return head + where + message.substr(head.size());
}

// Says a fault of the study's input on standard error; the study is then refused.
void refuse(const std::string& message, bool& refused) {
  std::cerr << message << "\n";
  refused = true;
}

// Plans every part and checks the whole study, giving the messages of the faults found; the
// study, or none when it is refused. `notices`: the gear-stage lists' notices, once per vehicle.
std::optional<StudyPlan> plan_whole_study(const std::vector<Part>& parts, std::vector<std::string>& notices,
                                          const std::function<bool()>& stopped) {
  StudyPlan study;
  bool refused = false;
  std::unordered_set<std::string> noticed, component_errors;  // each said once, though every part meets it
  std::vector<study::PathSharesUse> shares;
  for (const Part& part : parts) {
    study::Plan plan = study::plan_study(part.options, stopped);
    if (plan.stopped) return std::nullopt;
    for (const std::string& line : plan.skipped) std::cerr << placed(line, part.where) << "\n";
    shares.push_back(
        {&part.options, part.where, part.options.vehicles, plan.bare_shares_used, std::move(plan.vehicle_shares_used)});
    for (std::string& line : plan.notices)
      if (noticed.insert(line).second) notices.push_back(std::move(line));
    for (const std::string& line : plan.errors) refuse(placed(line, part.where), refused);
    for (const std::string& line : plan.component_errors)
      if (component_errors.insert(line).second) refuse(line, refused);
    study.add(std::move(plan.part));
  }
  if (study.size() > study::kMaxComputations)
    refuse(std::string(kProgram) + ": studie by mela vice nez " + std::to_string(study::kMaxComputations) +
               " vypoctu; rozdelte ji do vice uloh",
           refused);
  // Path shares that no vehicle takes are an input nobody would see ignored.
  if (!refused)
    for (const std::string& line : study::unused_path_shares(shares)) refuse(line, refused);
  if (refused) return std::nullopt;
  return study;
}

// The patterns of the print and result files of each part, as the study's lock names them.
std::vector<std::array<LockedOutput, 2>> classic_patterns(const std::vector<Part>& parts) {
  std::vector<std::array<LockedOutput, 2>> patterns(parts.size());
  for (std::size_t p = 0; p < parts.size(); ++p)
    for (std::size_t r = 0; r < 2; ++r)
      if (const std::string& pattern = r == 0 ? parts[p].outputs.print : parts[p].outputs.result; !pattern.empty())
        patterns[p][r] = {canonical_pattern(pattern), has_placeholder(pattern), pattern};
  return patterns;
}

// The study's outputs are locked against another study, and every JSON document and table is
// opened and every print and result file of the computations [first, last) checked before the
// first computation, so that a file that cannot be written stops the study before it starts;
// the message of the first that cannot, or empty.
std::string ready_outputs(StudyFiles& files, const std::vector<Part>& parts, const StudyPlan& study,
                          const std::vector<LockedOutput>& locked, const std::vector<CsvStyle>& styles,
                          std::size_t first, std::size_t last) {
  std::vector<std::string> csv_folders;
  for (const Part& part : parts)
    if (!part.outputs.csv.empty()) csv_folders.push_back(part.outputs.csv);
  if (std::string e = files.lock(locked, csv_folders); !e.empty()) return e;
  for (std::size_t p = 0; p < parts.size(); ++p) {
    const Outputs& o = parts[p].outputs;
    std::string e;
    if (!o.json.empty()) e = files.open_json(o.json);
    if (e.empty() && !o.csv.empty())
      e = files.open_csv(o.csv, styles[p], !parts[p].options.components.empty(), study.item_names(),
                         !parts[p].options.measured.empty());
    if (!e.empty()) return e;
  }
  return check_classic_writable(parts, study, first, last, files.replaces_read_only());
}

// A progress line only for a person watching a terminal, and only when the wait is felt.
study::Progress progress_line(bool& shown) {
  if (::isatty(STDERR_FILENO) != 1) return {};
  return [&shown](std::size_t finished, std::size_t total, std::chrono::steady_clock::duration elapsed) {
    if (elapsed < std::chrono::seconds(1)) return;
    std::cerr << "\r" << kProgram << ": spocteno " << finished << " z " << total << " vypoctu" << std::flush;
    shown = true;
  };
}

// Takes the computations as they come, in the order of their numbers: a refused one is said, a
// computed one written where its part asks, and its warnings gathered.
class Delivery {
 public:
  Delivery(const std::vector<Part>& parts, const StudyPlan& study, StudyFiles& files, const bool& progress_shown)
      : parts_(parts),
        study_(study),
        files_(files),
        patterns_(classic_patterns(parts)),
        progress_shown_(progress_shown) {}

  void deliver(Done& d) {
    const std::size_t p = study_.part_of(static_cast<std::size_t>(d.planned->n - 1));
    if (!d.error.empty()) {
      std::string message = d.error_names_its_place ? d.error : placed(d.error, parts_[p].where);
      // An input error met by many computations is said once.
      if (!d.input_error || input_errors_said_.insert(message).second) {
        if (progress_shown_) std::cerr << "\r\033[K";
        std::cerr << message << "\n";
      }
      ++failed;
      input_error = input_error || d.input_error;
      return;
    }
    ++computed;
    for (const PlausibilityWarning& warning : d.warnings)
      warnings.add(study::file_prefix(d.planned->vehicle_file) + "varovani: " + warning.text, d.planned->n);
    // A request the dialogue would have asked more of is an input error: nothing is written.
    if (!input_error) write(d, p);
  }

  std::size_t computed = 0, failed = 0;
  bool input_error = false;
  WarningRuns warnings;

 private:
  void write(const Done& d, std::size_t p) {
    const Outputs& o = parts_[p].outputs;
    if (!o.print.empty() || !o.result.empty()) {
      const study::ClassicTexts texts = study::classic_texts(d, !o.print.empty(), !o.result.empty());
      if (!o.print.empty()) files_.write_classic(study::expand_name(o.print, *d.planned), texts.print, patterns_[p][0]);
      if (!o.result.empty())
        files_.write_classic(study::expand_name(o.result, *d.planned), texts.result, patterns_[p][1]);
    }
    if (!o.json.empty()) files_.add_json(o.json, d.texts.json.view());
    if (!o.csv.empty()) files_.add_csv(o.csv, d.texts);
  }

  const std::vector<Part>& parts_;
  const StudyPlan& study_;
  StudyFiles& files_;
  std::vector<std::array<LockedOutput, 2>> patterns_;
  const bool& progress_shown_;
  std::set<std::string> input_errors_said_;
};

// After the last computation of [first, last): the warnings said, and the study's files kept
// whole or not at all; the exit status.
int conclude(const Delivery& delivery, StudyFiles& files, const StudyFiles::ClassicNames& classic_names,
             std::size_t first, std::size_t last) {
  if (!delivery.input_error)
    for (const std::string& line : delivery.warnings.lines()) std::cerr << line << "\n";
  if (delivery.input_error || (delivery.computed == 0 && first != last)) {
    files.abandon(classic_names);
    return 2;
  }
  // One message for a study that cannot be written whole: nothing of it is.
  if (const std::string e = files.commit(classic_names); !e.empty()) {
    std::cerr << e << "\n";
    return 2;
  }
  if (delivery.failed > 0) {
    std::cerr << kProgram << ": spocteno " << delivery.computed << " z " << last - first << " vypoctu\n";
    return 1;
  }
  return 0;
}

}  // namespace

int run_study(const std::vector<Part>& parts, const RunSettings& run, const std::atomic<int>& interruption) {
  std::vector<std::string> notices;
  // Ctrl-C while a long study is planned takes effect at once.
  const std::optional<StudyPlan> planned =
      plan_whole_study(parts, notices, [&interruption] { return interruption.load() != 0; });
  if (const int signal = interruption.load(); signal != 0) {
    std::cerr << kProgram << ": preruseno, nic nezapsano\n";
    return 128 + signal;
  }
  if (!planned) return 2;
  const StudyPlan& study = *planned;
  std::vector<LockedOutput> locked;
  if (std::string e = check_outputs(parts, study, run.job_file, &locked); !e.empty()) return usage_error(e);
  std::vector<CsvStyle> styles;
  if (std::string e = csv_styles(parts, styles); !e.empty()) return usage_error(e);

  // The whole study is planned and checked by every shard alike, so that each computation
  // keeps its number and every shard refuses the same bad request.
  const auto slice = study::shard_range(study.size(), run.shard);
  const std::size_t first = slice.first, last = slice.second;
  if (first == last)
    std::cerr << kProgram << ": --shard " << run.shard_text << ": na tuto cast studie (" << study.size()
              << " vypoctu) nepripada zadny vypocet\n";
  // A shard locks the numbers of its own slice of a pattern, so that the shards of one study
  // write side by side.
  for (LockedOutput& output : locked)
    if (output.pattern) {
      output.first = first + 1;
      output.last = last;
    }
  // Every print and result file of this shard's slice, named again from the computations'
  // indices rather than kept in a list.
  const StudyFiles::ClassicNames classic_names = [&](const std::function<void(const std::string&)>& each) {
    for (std::size_t k = first; k < last; ++k) {
      const Outputs& o = parts[study.part_of(k)].outputs;
      if (o.print.empty() && o.result.empty()) continue;
      const study::Planned naming = study.naming(k);
      if (!o.print.empty()) each(study::expand_name(o.print, naming));
      if (!o.result.empty()) each(study::expand_name(o.result, naming));
    }
  };
  StudyFiles files(run.replace_read_only);
  if (std::string e = ready_outputs(files, parts, study, locked, styles, first, last); !e.empty()) {
    files.abandon({});
    std::cerr << e << "\n";
    return 2;
  }
  // What the gear-stage lists say of each vehicle, as the dialogue shows it, once the study is
  // found sound and its outputs ready: nothing is said of a study that is refused.
  for (const std::string& line : notices) std::cerr << line << "\n";

  bool progress_shown = false;
  Delivery delivery(parts, study, files, progress_shown);
  // The JSON and CSV texts are made in the computing threads.
  auto finish = [&](Done& d) {
    if (!d.error.empty()) return;
    const std::size_t p = study.part_of(static_cast<std::size_t>(d.planned->n - 1));
    study::render_texts(d, !parts[p].outputs.json.empty(), !parts[p].outputs.csv.empty(), styles[p]);
  };
  // Memory that runs out or a thread that cannot be started ends the study by an exception:
  // its temporaries are removed on the way out, as for a study that fails.
  try {
    study::compute_in_order(
        study, first, last, static_cast<unsigned>(run.threads), run.recording_threads, finish,
        [&delivery](Done& d) { delivery.deliver(d); }, progress_line(progress_shown),
        [&] { return interruption.load() != 0 || files.failed(); });
  } catch (...) {
    if (progress_shown) std::cerr << "\r\033[K" << std::flush;
    files.abandon(classic_names);
    throw;
  }
  if (progress_shown) std::cerr << "\r\033[K" << std::flush;
  if (const int signal = interruption.load(); signal != 0) {
    files.abandon(classic_names);
    std::cerr << kProgram << ": preruseno, nic nezapsano\n";
    return 128 + signal;
  }
  return conclude(delivery, files, classic_names, first, last);
}

}  // namespace vorta::calc
