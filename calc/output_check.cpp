/*
 * Checks a planned study's outputs before anything is computed or written, turning the first fault
 * found into a message. check_outputs runs its steps in a fixed order: each part's requests, the
 * {vehicle} values, the classic print and result slots against each other, the JSON documents and
 * CSV tables against those slots and each other, and every output against the files the study
 * reads, then optionally lists the outputs to lock. Names are compared in canonical form from
 * output_names, and Slot::computation_of tells which computation of a slot a file would belong to.
 * unify_spellings, check_classic_writable and csv_styles are separate checks on the same parts.
 */
#include "output_check.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "files/output_file.hpp"
#include "study/classic_files.hpp"

namespace vorta::calc {

using study::csv_file_name;
using study::CsvTable;
using study::expand_name;
using study::kProgram;
using study::Planned;
using study::StudyPlan;

namespace {

// The option (or the job's field) of an output of a part: "--json" or "JOB.toml: [[computation]] 2: json".
std::string option_of(const Part& part, const char* name) {
  return part.where.empty() ? std::string("--") + name : part.where + name;
}

// The print or result files of one part: a pattern whose names are made from the indices of
// the part's computations [first, last).
struct Slot {
  // Index of the part in the study's part list; print tells whether the slot holds print files or
  // result files.
  std::size_t part = 0;
  bool print = true;
  // pattern is as typed and used in messages; canonical has its folder resolved and is what names
  // are made from and compared with.
  std::string pattern, canonical;
  // The study's computation indices of this part, first taken from StudyPlan::first.
  std::size_t first = 0, last = 0;
  // placeholders: the pattern has one; recoverable: number_of can read the computation's number
  // back from a name.
  bool placeholders = false, recoverable = false;
  // The names of a pattern that does not give its numbers back, to find those that coincide.
  std::unordered_set<std::string> names;

  std::string name(const StudyPlan& study, std::size_t k) const { return expand_name(canonical, study.naming(k)); }
  // The computation of this slot whose file is `file` (canonical), if any.
  std::optional<std::size_t> computation_of(const StudyPlan& study, const std::string& file) const {
    // Without a placeholder the slot has one file, charged to its first computation;
    // names_kept_apart refuses such a slot when it has more than one computation.
    if (!placeholders) return file == canonical ? std::optional<std::size_t>(first) : std::nullopt;
    if (recoverable) {
      // The number read back is the computation's index plus one, so it must lie in (first, last],
      // and the name made for that computation must equal the file, since other placeholders shape
      // it too. Example: first 3 and last 6 take numbers 4 to 6; a file with number 5 is
      // computation 4.
      const std::optional<std::size_t> n = number_of(canonical, file);
      if (!n || *n < first + 1 || *n > last) return std::nullopt;
      return name(study, *n - 1) == file ? std::optional<std::size_t>(*n - 1) : std::nullopt;
    }
    // Other patterns are answered from `names`, which only names_kept_apart fills, so that step
    // must run before any other lookup; then the scan gives the index.
    if (!pattern_matches(canonical, file) || !names.contains(file)) return std::nullopt;
    for (std::size_t k = first; k < last; ++k)
      if (name(study, k) == file) return k;
    return std::nullopt;
  }
};

// The text of a pattern before its first and after its last placeholder.
std::pair<std::string_view, std::string_view> fixed_ends(std::string_view pattern) {
  // first ends as the earliest place of any placeholder and last_end as the end of the latest one;
  // with no placeholder both ends are the whole pattern.
  std::size_t first = std::string_view::npos, last_end = 0;
  for (std::string_view p : {"{vehicle}", "{conditions}", "{aggregate}", "{n}"}) {
    first = std::min(first, pattern.find(p));
    if (const std::size_t at = pattern.rfind(p); at != std::string_view::npos)
      last_end = std::max(last_end, at + p.size());
  }
  return {pattern.substr(0, first), pattern.substr(last_end)};
}

// Whether two patterns can name one file at all, from their fixed ends.
bool may_meet(const Slot& a, const Slot& b) {
  // A pattern without placeholders is a single name that computation_of tests exactly, so it is
  // always passed on.
  if (!a.placeholders || !b.placeholders) return true;
  const auto [a_head, a_tail] = fixed_ends(a.canonical);
  const auto [b_head, b_tail] = fixed_ends(b.canonical);
  // A name both patterns make must start with both heads and end with both tails, so one head must
  // prefix the other and one tail end the other. Example: a/{n}.prt and a/x{n}.res agree in heads
  // but not tails, so they never meet.
  const bool heads = a_head.starts_with(b_head) || b_head.starts_with(a_head);
  const bool tails = a_tail.ends_with(b_tail) || b_tail.ends_with(a_tail);
  return heads && tails;
}

std::vector<Slot> classic_slots(const std::vector<Part>& parts, const StudyPlan& study) {
  std::vector<Slot> slots;
  for (std::size_t p = 0; p < parts.size(); ++p)
    for (const bool print : {true, false}) {
      const std::string& pattern = print ? parts[p].outputs.print : parts[p].outputs.result;
      // Empty means no such file is asked for, - is standard output (refused later in
      // check_outputs), and a part with no computations writes nothing.
      if (pattern.empty() || pattern == "-" || study.part(p).size() == 0) continue;
      Slot slot;
      slot.part = p;
      slot.print = print;
      slot.pattern = pattern;
      slot.canonical = canonical_pattern(pattern);
      slot.first = study.first(p);
      slot.last = slot.first + study.part(p).size();
      slot.placeholders = has_placeholder(slot.canonical);
      slot.recoverable = number_recoverable(slot.canonical);
      slots.push_back(std::move(slot));
    }
  return slots;
}

// Several computations into one classic file would replace each other, and a print file must
// not be a result file.
std::string names_kept_apart(const StudyPlan& study, std::vector<Slot>& slots) {
  for (const bool print : {true, false}) {
    // count and pattern are gathered over every slot of the kind only for the message, which names
    // the last such pattern seen.
    std::size_t count = 0;
    std::string pattern;
    for (const Slot& slot : slots)
      if (slot.print == print) {
        count += slot.last - slot.first;
        pattern = slot.pattern;
      }
    const std::string coincide = std::string(print ? "--print " : "--result ") + pattern + ": " +
                                 std::to_string(count) +
                                 " vypoctu do stejnych souboru; pouzijte {n}, {vehicle}, {conditions} nebo {aggregate}";
    for (Slot& slot : slots) {
      // A recoverable pattern gives each computation of its slot a different number and so a
      // different name; it needs no listing.
      if (slot.print != print || slot.recoverable) continue;
      if (!slot.placeholders && slot.last - slot.first > 1) return coincide;
      // Other placeholder patterns are expanded for each computation; a name made twice means two
      // computations share a file. The set filled here is what computation_of searches afterwards.
      if (slot.placeholders)
        for (std::size_t k = slot.first; k < slot.last; ++k)
          if (!slot.names.insert(slot.name(study, k)).second) return coincide;
    }
    // Between two slots of one kind, each name of the later slot is looked up in the earlier one,
    // only where their fixed ends allow a common name.
    for (std::size_t a = 0; a < slots.size(); ++a)
      for (std::size_t b = a + 1; b < slots.size(); ++b)
        if (slots[a].print == print && slots[b].print == print && may_meet(slots[a], slots[b]))
          for (std::size_t k = slots[b].first; k < slots[b].last; ++k)
            if (slots[a].computation_of(study, slots[b].name(study, k))) return coincide;
  }
  // Print against result runs over every ordered pair of slots, including the two slots of one
  // part.
  for (const Slot& a : slots)
    for (const Slot& b : slots)
      if (a.print && !b.print && may_meet(a, b))
        for (std::size_t k = b.first; k < b.last; ++k)
          if (a.computation_of(study, b.name(study, k)))
            return "--print a --result: tiskovy soubor a soubor vysledku maji stejne jmeno " +
                   expand_name(b.pattern, study.naming(k));
  return {};
}

// A JSON document or a CSV table: an output of one name.
struct FixedOutput {
  // option names the request for messages, name is the file as written (for a CSV table, the
  // folder joined with the table's file name), canonical is what gets compared.
  std::string option, name, canonical;
  bool json = false;
};

std::vector<FixedOutput> fixed_outputs(const std::vector<Part>& parts) {
  std::vector<FixedOutput> outputs;
  for (const Part& part : parts) {
    if (!part.outputs.json.empty() && part.outputs.json != "-")
      outputs.push_back({option_of(part, "json"), part.outputs.json, canonical_file(part.outputs.json), true});
    if (!part.outputs.csv.empty())
      for (const auto table :
           {CsvTable::Runs, CsvTable::Stages, CsvTable::Spectrum, CsvTable::Components, CsvTable::ComponentStages,
            CsvTable::MeasuredSpectrum, CsvTable::MeasuredComparison}) {
        // A --csv folder becomes one output per table, seven in all, each then compared like a
        // JSON document.
        const std::string name = (std::filesystem::path(part.outputs.csv) / csv_file_name(table)).string();
        outputs.push_back({option_of(part, "csv"), name, canonical_file(name), false});
      }
  }
  return outputs;
}

bool character_device(const std::string& name) {
  struct stat info {};
  // A character device such as /dev/null may take several outputs, so callers leave it out of the
  // clash test and the lock list.
  return ::stat(name.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

// Two outputs that are one file: a JSON document named like a table of a --csv folder, or a
// print or result file named like either.
std::string outputs_kept_apart(const StudyPlan& study, const std::vector<Slot>& slots,
                               const std::vector<FixedOutput>& fixed) {
  auto clash = [](const std::string& a, const std::string& b) {
    return a + " a " + b + ": dva vystupy do tehoz souboru";
  };
  for (std::size_t a = 0; a < fixed.size(); ++a) {
    if (character_device(fixed[a].name)) continue;
    // Two outputs with one canonical name clash unless they are the same kind under the same text,
    // which is how parts share one JSON document or CSV folder once unify_spellings has made their
    // spellings equal.
    for (std::size_t b = a + 1; b < fixed.size(); ++b)
      if (fixed[a].canonical == fixed[b].canonical &&
          !(fixed[a].json == fixed[b].json && fixed[a].name == fixed[b].name))
        return clash(fixed[a].option + " " + (fixed[a].json ? fixed[a].name : fixed[a].name),
                     fixed[b].option + " " + fixed[b].name);
    // A fixed output that some computation's print or result file would also name clashes;
    // check_outputs refuses the JSON case before this runs, so here it reaches the CSV tables.
    for (const Slot& slot : slots)
      if (const std::optional<std::size_t> k = slot.computation_of(study, fixed[a].canonical)) {
        if (fixed[a].json) return "--json " + fixed[a].name + ": stejne jmeno jako tiskovy soubor nebo soubor vysledku";
        return clash(std::string(slot.print ? "--print " : "--result ") + expand_name(slot.pattern, study.naming(*k)),
                     fixed[a].option + " " + fixed[a].name);
      }
  }
  return {};
}

// No output replaces a file the study reads.
std::string inputs_kept(const std::vector<Part>& parts, const StudyPlan& study, const std::vector<Slot>& slots,
                        const std::vector<FixedOutput>& fixed, const std::string& job_file) {
  std::vector<std::string> inputs;
  // Vehicle files of every part, each taken once, then the job file if any; outputs are compared
  // with them by canonical name.
  for (std::size_t p = 0; p < study.parts(); ++p)
    for (std::string& file : study.part(p).vehicle_files())
      if (std::ranges::find(inputs, file) == inputs.end()) inputs.push_back(std::move(file));
  if (!job_file.empty()) inputs.push_back(job_file);
  std::vector<std::string> canonical;
  for (const std::string& input : inputs) canonical.push_back(canonical_file(input));
  std::vector<std::pair<std::string, std::string>> found;  // option and file of each output
  // Each classic slot is tested by asking whether an input's canonical name is one of its
  // computations' files.
  for (const Slot& slot : slots)
    for (std::size_t i = 0; i < inputs.size(); ++i)
      if (const std::optional<std::size_t> k = slot.computation_of(study, canonical[i]))
        return option_of(parts[slot.part], slot.print ? "print" : "result") + " " +
               expand_name(slot.pattern, study.naming(*k)) + ": vystup by prepsal vstupni soubor " + inputs[i];
  for (const FixedOutput& output : fixed)
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      std::error_code ec;
      // Fixed outputs are also compared as files, which catches a second name of one file such as
      // a hard link; with an error code, equivalent gives false on error instead of throwing.
      if (output.canonical == canonical[i] || std::filesystem::equivalent(output.name, inputs[i], ec))
        return output.option + " " + output.name + ": vystup by prepsal vstupni soubor " + inputs[i];
    }
  return {};
}

// A placeholder stands for one name: a vehicle file named "...dat" would make {vehicle} "..".
std::string placeholders_kept_in(const std::vector<Part>& parts, const StudyPlan& study) {
  for (std::size_t p = 0; p < parts.size(); ++p)
    for (const auto& [option, pattern] :
         {std::pair{"print", &parts[p].outputs.print}, {"result", &parts[p].outputs.result}}) {
      // Only patterns with {vehicle} are checked; its value is the stem of each vehicle file of
      // the part, which must be a plain name that changes no folder.
      if (pattern->find("{vehicle}") == std::string::npos) continue;
      for (const std::string& file : study.part(p).vehicle_files()) {
        const std::string stem = std::filesystem::path(file).stem().string();
        if (stem.empty() || stem == "." || stem == ".." || stem.find('/') != std::string::npos)
          return option_of(parts[p], option) + " " + *pattern + ": {vehicle} souboru " + file + " by byl '" + stem +
                 "', coz neni jmeno souboru (zmenil by slozku); prejmenujte soubor vozidla";
      }
    }
  return {};
}

}  // namespace

std::string check_outputs(const std::vector<Part>& parts, const StudyPlan& study, const std::string& job_file,
                          std::vector<LockedOutput>* locked) {
  for (const Part& part : parts) {
    if (!part.outputs.any()) return "neni pozadovan zadny vystup (--print, --result, --json, --csv)";
    // The classic files hold one use; a mix is given in JSON and CSV.
    if (!part.options.mixes.empty() && (!part.outputs.print.empty() || !part.outputs.result.empty()))
      return (part.where.empty() ? std::string("--mix") : part.where + "mix") +
             ": smes se zapisuje jen do --json a --csv, ne do --print a --result";
  }
  // names_kept_apart must run before every later step here, since it fills the name sets
  // computation_of searches.
  if (std::string e = placeholders_kept_in(parts, study); !e.empty()) return e;
  std::vector<Slot> slots = classic_slots(parts, study);
  if (std::string e = names_kept_apart(study, slots); !e.empty()) return e;
  const std::vector<FixedOutput> fixed = fixed_outputs(parts);
  for (const FixedOutput& output : fixed)
    if (output.json)
      for (const Slot& slot : slots)
        if (slot.computation_of(study, output.canonical))
          return "--json " + output.name + ": stejne jmeno jako tiskovy soubor nebo soubor vysledku";
  // Standard output takes the JSON only.
  for (const Part& part : parts)
    for (const auto& [name, file] : {std::pair{"--print", &part.outputs.print}, {"--result", &part.outputs.result}})
      if (*file == "-") return std::string(name) + " -: na standardni vystup jde jen --json -";
  if (std::string e = inputs_kept(parts, study, slots, fixed, job_file); !e.empty()) return e;
  if (std::string e = outputs_kept_apart(study, slots, fixed); !e.empty()) return e;
  // The lock list takes each file once by canonical name: fixed outputs other than character
  // devices, marked false, then each slot's canonical pattern, marked by whether it has
  // placeholders, each with the name or pattern as typed.
  if (locked != nullptr) {
    locked->clear();
    for (const FixedOutput& output : fixed)
      if (!character_device(output.name) &&
          std::ranges::none_of(*locked, [&](const LockedOutput& l) { return l.canonical == output.canonical; }))
        locked->push_back({output.canonical, false, output.name});
    for (const Slot& slot : slots)
      if (std::ranges::none_of(*locked, [&](const LockedOutput& l) { return l.canonical == slot.canonical; }))
        locked->push_back({slot.canonical, slot.placeholders, slot.pattern});
  }
  return {};
}

void unify_spellings(std::vector<Part>& parts) {
  for (std::size_t p = 0; p < parts.size(); ++p)
    for (std::string Outputs::*field : {&Outputs::json, &Outputs::csv}) {
      std::string& name = parts[p].outputs.*field;
      if (name.empty() || name == "-") continue;
      const std::string canonical = canonical_file(name);
      for (std::size_t q = 0; q < p; ++q) {
        const std::string& earlier = parts[q].outputs.*field;
        if (!earlier.empty() && earlier != "-" && earlier != name && canonical_file(earlier) == canonical) {
          name = earlier;
          break;
        }
      }
    }
}

std::string check_classic_writable(const std::vector<Part>& parts, const StudyPlan& study, std::size_t first,
                                   std::size_t last, bool replace_read_only) {
  std::string checked_folder = "\n";  // no folder has this name
  // Only computations [first, last) are looked at, so the classic files can be checked a range at
  // a time.
  for (std::size_t k = first; k < last; ++k) {
    const Outputs& o = parts[study.part_of(k)].outputs;
    if (o.print.empty() && o.result.empty()) continue;
    const Planned naming = study.naming(k);
    for (const std::string* pattern : {&o.print, &o.result}) {
      if (pattern->empty()) continue;
      const std::string name = expand_name(*pattern, naming);
      // The folder judged is that of link_target's result for the expanded name.
      const std::string target = files::link_target(name);
      const std::string folder = std::filesystem::path(target).parent_path().string();
      auto fault = [&](const std::string& why) {
        return std::string(kProgram) + ": " + name + ": soubor nelze zapsat (" + why + ")";
      };
      // Only the last folder checked is remembered, so consecutive computations writing one folder
      // stat it once; the folder must exist, be a directory and allow writing and entry, an empty
      // folder meaning the current one.
      if (folder != checked_folder) {
        struct stat info {};
        const char* place = folder.empty() ? "." : folder.c_str();
        if (::stat(place, &info) != 0) return fault("slozka " + folder + ": " + std::strerror(errno));
        if (!S_ISDIR(info.st_mode)) return fault("slozka " + folder + ": " + std::strerror(ENOTDIR));
        if (::access(place, W_OK | X_OK) != 0) return fault("slozka " + folder + ": " + std::strerror(errno));
        checked_folder = folder;
      }
      struct stat info {};
      // A missing target passes, as does a regular file, a character device or a FIFO; any other
      // existing kind is named in the message.
      if (::stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISCHR(info.st_mode) &&
          !S_ISFIFO(info.st_mode))
        return fault(std::string("neni obycejny soubor, ale ") + (S_ISDIR(info.st_mode)    ? "adresar"
                                                                  : S_ISSOCK(info.st_mode) ? "soket"
                                                                  : S_ISBLK(info.st_mode)  ? "blokove zarizeni"
                                                                                           : "zvlastni soubor"));
      // A refusal from replaceable is told by its cause: read only, which --replace-read-only
      // lifts, or otherwise the message about another user's link in a shared folder.
      if (const files::Fault refused = files::replaceable(name, replace_read_only))
        return fault(refused.cause == files::Cause::ReadOnly
                         ? "je jen pro cteni; prepise jej volba --replace-read-only"
                         : "odkaz jineho uzivatele ve sdilene slozce se nenasleduje");
    }
  }
  return {};
}

std::string csv_styles(const std::vector<Part>& parts, std::vector<CsvStyle>& styles) {
  // Every part gets a default style before any can fail, so after a message the later entries stay
  // default.
  styles.assign(parts.size(), CsvStyle{});
  for (std::size_t p = 0; p < parts.size(); ++p) {
    const Outputs& o = parts[p].outputs;
    if (std::string e = vorta::csv_style(o.csv_separator, o.decimal_comma, styles[p]); !e.empty())
      return parts[p].where.empty() ? "--csv-sep " + e : parts[p].where + "csv_sep " + e;
    // Parts giving the same --csv text must agree on separator and decimal point; the test
    // compares text, so two spellings of one folder meet here only after unify_spellings.
    for (std::size_t q = 0; q < p; ++q)
      if (!o.csv.empty() && parts[q].outputs.csv == o.csv &&
          (styles[q].separator != styles[p].separator || styles[q].point != styles[p].point))
        return "--csv " + o.csv + ": casti studie zapisuji tutez slozku s ruznym oddelovacem";
  }
  return {};
}

}  // namespace vorta::calc
