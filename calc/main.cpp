// vorta-calc: computes from basic data files without a dialogue, through the same entry point
// and with the same checks as the interactive program, and writes the classic print and result
// files, a JSON document or CSV tables.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>

#include "job.hpp"
#include "output_check.hpp"
#include "output_names.hpp"
#include "study/classic_files.hpp"
#include "study/computation_text.hpp"
#include "study/planner.hpp"
#include "study/study.hpp"
#include "study/study_compute.hpp"
#include "study_files.hpp"

namespace {

using vorta::study::kProgram;

// Ctrl-C, a closed terminal or a scheduler's stop: the study ends between computations and its
// temporary files are removed, so an interrupted study leaves nothing behind.
std::atomic<int> interruption{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void on_interruption(int signal) { interruption.store(signal); }

void catch_interruptions() {
  struct sigaction action {};
  action.sa_handler = on_interruption;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;  // a second signal ends the program at once
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
  // A reader that closes the pipe of --json - early is a write fault to report, not a death
  // that leaves the temporary files of the other outputs behind.
  std::signal(SIGPIPE, SIG_IGN);
}

int usage_error(const std::string& message) {
  std::cerr << kProgram << ": " << message << "\n" << kProgram << ": napoveda: vorta-calc --help\n";
  return 2;
}

// The message of a command line CLI11 refused, in the program's language.
std::string parse_error_text(const CLI::ParseError& e) {
  const std::string what = e.what();
  if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
    std::string extra = what.substr(what.find(':') + 1);
    extra.erase(0, extra.find_first_not_of(' '));
    return "neznama volba nebo parametr: " + extra;
  }
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) {
    if (what.find("At Most 1 required") != std::string::npos)
      return what.substr(0, what.find(':')) + ": volbu lze zadat jen jednou";
    return "volbe chybi hodnota: " + what;
  }
  if (dynamic_cast<const CLI::RequiredError*>(&e)) return "chybi soubor zakladnich dat VOZIDLO.dat";
  if (dynamic_cast<const CLI::ConversionError*>(&e) || dynamic_cast<const CLI::ValidationError*>(&e))
    return "chybna hodnota: " + what;
  return "chybny prikazovy radek: " + what;
}

// A message of the planner placed in its part of a job: "vorta-calc: JOB.toml: [[computation]] 2: ...".
std::string placed(const std::string& message, const std::string& where) {
  const std::string head = std::string(kProgram) + ": ";
  if (where.empty() || !message.starts_with(head)) return message;
  return head + where + message.substr(head.size());
}

void report(const std::string& message, bool& fault) {
  std::cerr << message << "\n";
  fault = true;
}

// Plans every part and checks the whole study, giving the messages of the faults found; the
// study, or none when it is refused. `notices`: the gear-stage lists' notices, once per vehicle.
std::optional<vorta::study::StudyPlan> plan_whole_study(const std::vector<vorta::calc::Part>& parts,
                                                        std::vector<std::string>& notices) {
  vorta::study::StudyPlan study;
  bool input_fault = false;
  std::vector<std::string> component_errors;  // each said once, though every part meets it
  std::vector<vorta::study::PathSharesUse> shares;
  for (const vorta::calc::Part& part : parts) {
    vorta::study::Plan plan = vorta::study::plan_study(part.options);
    for (const std::string& line : plan.skipped) std::cerr << placed(line, part.where) << "\n";
    shares.push_back({&part.options, part.where, part.options.vehicles, plan.bare_shares_used,
                      std::move(plan.vehicle_shares_used)});
    for (std::string& line : plan.notices)
      if (std::ranges::find(notices, line) == notices.end()) notices.push_back(std::move(line));
    for (const std::string& line : plan.errors) report(placed(line, part.where), input_fault);
    for (const std::string& line : plan.component_errors)
      if (std::ranges::find(component_errors, line) == component_errors.end()) {
        component_errors.push_back(line);
        report(line, input_fault);
      }
    study.add(std::move(plan.part));
  }
  if (study.size() > vorta::study::kMaxComputations)
    report(std::string(kProgram) + ": studie by mela vice nez " + std::to_string(vorta::study::kMaxComputations) +
               " vypoctu; rozdelte ji do vice uloh",
           input_fault);
  // Path shares that no vehicle takes are an input nobody would see ignored.
  if (!input_fault)
    for (const std::string& line : vorta::study::unused_path_shares(shares)) report(line, input_fault);
  if (input_fault) return std::nullopt;
  return study;
}

// Plans every part, checks the whole study, computes this shard's slice of it and writes each
// computation where its part asks; the exit status.
int run_study(const std::vector<vorta::calc::Part>& parts, const vorta::study::Shard& shard,
              const std::string& shard_text, int threads, unsigned recording_threads, const std::string& job_file) {
  using vorta::study::Done;
  std::vector<std::string> notices;
  const std::optional<vorta::study::StudyPlan> planned = plan_whole_study(parts, notices);
  if (!planned) return 2;
  const vorta::study::StudyPlan& study = *planned;
  std::vector<vorta::calc::LockedOutput> locked;
  if (std::string e = vorta::calc::check_outputs(parts, study, job_file, &locked); !e.empty()) return usage_error(e);
  std::vector<vorta::CsvStyle> styles;
  if (std::string e = vorta::calc::csv_styles(parts, styles); !e.empty()) return usage_error(e);

  // The whole study is planned and checked by every shard alike, so that each computation
  // keeps its number and every shard refuses the same bad request.
  const auto slice = vorta::study::shard_range(study.size(), shard);
  const std::size_t first = slice.first, last = slice.second;
  // A shard locks the numbers of its own slice of a pattern, so that the shards of one study
  // write side by side.
  for (vorta::calc::LockedOutput& output : locked)
    if (output.pattern) {
      output.first = first + 1;
      output.last = last;
    }
  if (first == last)
    std::cerr << kProgram << ": --shard " << shard_text << ": na tuto cast studie (" << study.size()
              << " vypoctu) nepripada zadny vypocet\n";

  // The patterns of the print and result files of each part, as the study's lock names them.
  std::vector<std::array<vorta::calc::LockedOutput, 2>> patterns(parts.size());
  for (std::size_t p = 0; p < parts.size(); ++p)
    for (std::size_t r = 0; r < 2; ++r)
      if (const std::string& pattern = r == 0 ? parts[p].outputs.print : parts[p].outputs.result; !pattern.empty())
        patterns[p][r] = {vorta::calc::canonical_pattern(pattern), vorta::calc::has_placeholder(pattern), pattern};
  // Every print and result file of this shard's slice, named again from the computations'
  // indices rather than kept in a list.
  const vorta::calc::StudyFiles::ClassicNames classic_names = [&](const std::function<void(const std::string&)>& each) {
    for (std::size_t k = first; k < last; ++k) {
      const vorta::calc::Outputs& o = parts[study.part_of(k)].outputs;
      if (o.print.empty() && o.result.empty()) continue;
      const vorta::study::Planned naming = study.naming(k);
      if (!o.print.empty()) each(vorta::study::expand_name(o.print, naming));
      if (!o.result.empty()) each(vorta::study::expand_name(o.result, naming));
    }
  };

  // The study's outputs are locked against another study, and every JSON document and table
  // is opened and every print and result file checked before the first computation, so that
  // a file that cannot be written stops the study before it starts.
  vorta::calc::StudyFiles files;
  std::vector<std::string> csv_folders;
  for (const vorta::calc::Part& part : parts)
    if (!part.outputs.csv.empty()) csv_folders.push_back(part.outputs.csv);
  if (std::string e = files.lock(locked, csv_folders); !e.empty()) {
    files.abandon({});
    std::cerr << e << "\n";
    return 2;
  }
  for (std::size_t p = 0; p < parts.size(); ++p) {
    const vorta::calc::Outputs& o = parts[p].outputs;
    std::string e;
    if (!o.json.empty()) e = files.open_json(o.json);
    if (e.empty() && !o.csv.empty())
      e = files.open_csv(o.csv, styles[p], !parts[p].options.components.empty(), study.item_names(),
                         !parts[p].options.measured.empty());
    if (!e.empty()) {
      files.abandon({});
      std::cerr << e << "\n";
      return 2;
    }
  }
  if (std::string e = vorta::calc::check_classic_writable(parts, study, first, last); !e.empty()) {
    files.abandon({});
    std::cerr << e << "\n";
    return 2;
  }
  // What the gear-stage lists say of each vehicle, as the dialogue shows it, once the study is
  // found sound and its outputs ready: nothing is said of a study that is refused.
  for (const std::string& line : notices) std::cerr << line << "\n";

  // A progress line only for a person watching a terminal, and only when the wait is felt.
  bool progress_shown = false;
  vorta::study::Progress progress;
  if (::isatty(STDERR_FILENO) == 1)
    progress = [&progress_shown](std::size_t finished, std::size_t total, std::chrono::steady_clock::duration elapsed) {
      if (elapsed < std::chrono::seconds(1)) return;
      std::cerr << "\r" << kProgram << ": spocteno " << finished << " z " << total << " vypoctu" << std::flush;
      progress_shown = true;
    };
  auto part_index = [&](const Done& d) { return study.part_of(static_cast<std::size_t>(d.planned->n - 1)); };
  // The JSON and CSV texts are made in the computing threads.
  auto finish = [&](Done& d) {
    if (!d.error.empty()) return;
    const std::size_t p = part_index(d);
    vorta::study::render_texts(d, !parts[p].outputs.json.empty(), !parts[p].outputs.csv.empty(), styles[p]);
  };
  std::size_t computed = 0, failed = 0;
  bool input_error = false;
  std::set<std::string> input_errors_said;  // an input error met by many computations is said once
  // Each plausibility warning once, with the computations it concerns as runs of numbers.
  struct Warned {
    std::string message;
    std::vector<std::pair<int, int>> computations;
  };
  std::vector<Warned> warned;
  auto deliver = [&](Done& d) {
    const std::size_t p = part_index(d);
    const vorta::calc::Part& part = parts[p];
    if (!d.error.empty()) {
      std::string message = d.error_names_its_place ? d.error : placed(d.error, part.where);
      if (!d.input_error || input_errors_said.insert(message).second) {
        if (progress_shown) std::cerr << "\r\033[K";
        std::cerr << message << "\n";
      }
      ++failed;
      input_error = input_error || d.input_error;
      return;
    }
    ++computed;
    for (const vorta::PlausibilityWarning& warning : d.warnings) {
      const std::string message = vorta::study::file_prefix(d.planned->vehicle_file) + "varovani: " + warning.text;
      auto same = std::ranges::find(warned, message, &Warned::message);
      if (same == warned.end()) same = warned.insert(warned.end(), {message, {}});
      const int n = d.planned->n;
      if (!same->computations.empty() && same->computations.back().second + 1 == n)
        same->computations.back().second = n;
      else
        same->computations.emplace_back(n, n);
    }
    // A request the dialogue would have asked more of is an input error: nothing is written.
    if (input_error) return;
    const vorta::calc::Outputs& o = part.outputs;
    if (!o.print.empty() || !o.result.empty()) {
      const vorta::study::ClassicTexts texts = vorta::study::classic_texts(d, !o.print.empty(), !o.result.empty());
      if (!o.print.empty())
        files.write_classic(vorta::study::expand_name(o.print, *d.planned), texts.print, patterns[p][0]);
      if (!o.result.empty())
        files.write_classic(vorta::study::expand_name(o.result, *d.planned), texts.result, patterns[p][1]);
    }
    if (!o.json.empty()) files.add_json(o.json, d.texts.json.view());
    if (!o.csv.empty()) files.add_csv(o.csv, d.texts);
  };
  vorta::study::compute_in_order(study, first, last, static_cast<unsigned>(threads), recording_threads, finish, deliver,
                                 progress, [&files] { return interruption.load() != 0 || files.failed(); });
  if (progress_shown) std::cerr << "\r\033[K" << std::flush;
  if (const int signal = interruption.load(); signal != 0) {
    files.abandon(classic_names);
    std::cerr << kProgram << ": preruseno, nic nezapsano\n";
    return 128 + signal;
  }

  if (!input_error)
    for (const Warned& w : warned) {
      std::string numbers;
      for (const auto& [from, to] : w.computations)
        numbers += (numbers.empty() ? "" : ", ") + std::to_string(from) +
                   (to == from ? "" : (to == from + 1 ? ", " : " .. ") + std::to_string(to));
      const bool one = w.computations.size() == 1 && w.computations.front().first == w.computations.front().second;
      std::cerr << w.message << " (" << (one ? "vypocet " : "vypocty ") << numbers << ")\n";
    }
  if (input_error || (computed == 0 && first != last)) {
    files.abandon(classic_names);
    return 2;
  }
  // One message for a study that cannot be written whole: nothing of it is.
  if (const std::string e = files.commit(classic_names); !e.empty()) {
    std::cerr << e << "\n";
    return 2;
  }
  if (failed > 0) {
    std::cerr << kProgram << ": spocteno " << computed << " z " << last - first << " vypoctu\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  vorta::study::Options options;
  std::vector<std::string> path_shares;
  std::string print, result, json, csv, csv_separator, shard_text, job_file;
  bool decimal_comma = false;
  int threads = 1;
  CLI::App app{"vorta-calc " VORTA_VERSION
               " - vypocet vyuziti prevodovych stupnu a spekter zatizeni ze souboru zakladnich dat, bez dialogu",
               kProgram};
  app.get_formatter()->label("OPTIONS", "VOLBY");
  app.get_formatter()->label("Usage", "Pouziti");
  app.get_formatter()->label("Positionals", "Parametry");
  app.get_formatter()->label("REQUIRED", "POVINNE");
  app.get_formatter()->column_width(32);
  app.option_defaults()->group("Volby");
  app.set_help_flag("-h,--help", "tento navod");
  app.set_version_flag("--version", std::string(kProgram) + " " VORTA_VERSION, "verze programu");
  app.add_option("VOZIDLO.dat", options.vehicles, "soubory zakladnich dat vozidel (nebo --job ULOHA.toml)")
      ->type_name("");
  app.add_option("-c,--conditions", options.conditions,
                 "provozni podminky (povinne): kod 0, 1-6 nebo 11-16; kod na beh redukce silnice-teren 12/16; "
                 "all = kazdy jednotlivy kod, ktery vozidlo pripousti; opakovatelne, jeden vypocet na sadu")
      ->type_name("SADA")
      ->take_last()
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  app.add_option("--mix", options.mixes,
                 "smes pouziti: sady podminek s podily drahy, soucet 1 (11:0.5,12:0.3,14:0.2; i 12/16:0.2); "
                 "jeden vypocet kazde sady a jejich vazeny soucet; opakovatelne")
      ->type_name("SADA:PODIL,...")
      ->take_last()
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  app.add_option("-a,--aggregate", options.aggregate,
                 "agregat, na jehoz vstupu jsou vysledky: gearbox (vychozi), auxiliary, axle, wheel")
      ->type_name("AGREGAT");
  app.add_option("--path-shares", path_shares,
                 "podily drahy redukce silnice-teren LAMD(1),LAMD(2), soucet 1: vozidlum, jejichz redukce je "
                 "potrebuje; VOZIDLO.dat=L1,L2 danemu vozidlu zamerne (opakovatelne)")
      ->type_name("[VOZIDLO.dat=]L1,L2")
      ->take_last()
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  app.add_option("--set", options.settings,
                 "zvlastni pozadavek: LC, ZPAT, PLIZ, FI, EPSLC (0/1), W (6 hodnot), NY, TR, ETA (po rychlostech "
                 "prevodovky v poradi souboru, od 1.; jedna hodnota TR nebo ETA plati pro vsechny), "
                 "BETA, GAMA, DELTA (volny model, 6 trid)")
      ->type_name("NAZEV=H[,H...]");
  app.add_option("--data", options.data, "zmena polozky zakladnich dat (MM, UIK, UIG(3), UIG=..., ...)")
      ->type_name("NAZEV=H");
  app.add_option("--vary", options.sweeps,
                 "rada vypoctu pres hodnoty polozky --set nebo --data; vice --vary a -c dava jejich soucin")
      ->type_name("NAZEV=H1,H2,...");
  app.add_option("--measured", options.measured,
                 "zaznam z vozidla (CSV: time_s, torque_Nm, speed_rpm, volitelne gear, vehicle_speed_kmh nebo "
                 "distance_km) spocteny do hladin a porovnany se spektrem modelu")
      ->type_name("ZAZNAM.csv");
  app.add_option("--measured-at", options.measured_at,
                 "hridel zaznamu: clutch (vychozi), gearbox, auxiliary, axle, wheel")
      ->type_name("HRIDEL");
  app.add_option("--measured-gap", options.measured_gap_s,
                 "nejdelsi interval mezi vzorky zaznamu; delsi je mezera, hlasena a nepocitana (s, vychozi 2)")
      ->type_name("S");
  app.add_option("--print", print, "tiskovy soubor, jak jej pise dialog; {vehicle} {conditions} {aggregate} {n}")
      ->type_name("SOUBOR");
  app.add_option("--result", result,
                 "soubor pro navazujici programy (VORTA.TXT), jak jej pise dialog; zastupne "
                 "znaky jako u --print")
      ->type_name("SOUBOR");
  app.add_option("--json", json, "vsechny vypocty jako jeden dokument JSON (- = standardni vystup)")
      ->type_name("SOUBOR");
  app.add_option("--csv", csv, "slozka pro runs.csv, stages.csv, spectrum.csv")->type_name("SLOZKA");
  app.add_option("--csv-sep", csv_separator, "oddelovac poli CSV: , (vychozi), ; | nebo tab")->type_name("ZNAK");
  app.add_flag("--decimal-comma", decimal_comma, "desetinna carka v CSV (oddelovac pak ; pokud neni zadan)");
  app.add_option("-j,--jobs", threads,
                 "pocet vlaken (0 = vsechna jadra); bez -j se pocita v 1 vlakne a zaznam --measured se cte na "
                 "vsech jadrech; vysledky v poradi zadani")
      ->type_name("N");
  app.add_option("--shard", shard_text,
                 "spocti jen K-tou z N stejnych casti studie (K = 1 .. N); cisla vypoctu zustavaji jako v cele studii")
      ->type_name("K/N");
  app.add_option("--job", job_file,
                 "studie ze souboru ulohy TOML ([defaults], [[computation]]); misto voleb vozidla, podminek a vystupu")
      ->type_name("ULOHA.toml");
  app.footer(
      "Navratovy kod: 0 vse spocteno, 1 cast vypoctu odmitnuta (ostatni zapsany), 2 chyba zadani nebo souboru.\n"
      "Hlaseni jdou na standardni chybovy vystup.");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    return usage_error(parse_error_text(e));
  }

  vorta::study::Shard shard;
  if (!shard_text.empty())
    if (std::string e = vorta::study::parse_shard(shard_text, shard); !e.empty()) return usage_error(e);
  if (threads < 0) return usage_error("-j " + std::to_string(threads) + ": pocet vlaken musi byt 0 nebo vic");
  // The machine runs as many threads at once as it has processors; more would only take memory.
  const int processors = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  if (threads == 0) threads = processors;
  if (threads > processors) {
    std::cerr << kProgram << ": -j " << threads << ": pocitac ma " << processors << " procesoru, pocita se v "
              << processors << " vlaknech\n";
    threads = processors;
  }
  // Without -j the computations run one after another and a recording is counted on every
  // processor; the outputs are the same either way, only the time differs. -j N sets both.
  const unsigned recording_threads = app.count("--jobs") > 0 ? 0u : static_cast<unsigned>(processors);

  std::vector<vorta::calc::Part> parts;
  if (!job_file.empty()) {
    const bool study_options = !options.vehicles.empty() || !options.conditions.empty() || !options.mixes.empty() ||
                               !options.settings.empty() || !options.data.empty() || !options.sweeps.empty() ||
                               !path_shares.empty() || !options.measured.empty() || app.count("--measured-at") > 0 ||
                               app.count("--measured-gap") > 0 || !print.empty() || !result.empty() || !json.empty() ||
                               !csv.empty() || !csv_separator.empty() || decimal_comma || app.count("--aggregate") > 0;
    if (study_options)
      return usage_error(
          "--job: vozidla, podminky, pozadavky a vystupy jsou v souboru ulohy; "
          "s --job lze pouzit jen -j a --shard");
    vorta::calc::Job job = vorta::calc::read_job(job_file);
    if (!job.errors.empty()) {
      for (const std::string& line : job.errors) std::cerr << line << "\n";
      return 2;
    }
    parts = std::move(job.parts);
  } else {
    if (options.vehicles.empty()) return usage_error("chybi soubor zakladnich dat VOZIDLO.dat");
    for (const char* detail : {"--measured-at", "--measured-gap"})
      if (app.count(detail) > 0 && options.measured_detail.empty()) options.measured_detail = detail;
    for (const std::string& typed : path_shares) {
      // VEHICLE.dat=L1,L2 gives them to one vehicle; a file name may hold a '=' itself.
      const auto equals = typed.rfind('=');
      const std::string file = equals == std::string::npos ? std::string() : typed.substr(0, equals);
      const std::string values = equals == std::string::npos ? typed : typed.substr(equals + 1);
      const auto comma = values.find(',');
      std::array<float, 2> LAMD{};
      try {
        std::size_t used1 = 0, used2 = 0;
        if (comma == std::string::npos || (equals != std::string::npos && file.empty()))
          throw std::invalid_argument("");
        const std::string a = values.substr(0, comma), b = values.substr(comma + 1);
        LAMD = {std::stof(a, &used1), std::stof(b, &used2)};
        if (used1 != a.size() || used2 != b.size()) throw std::invalid_argument("");
      } catch (const std::exception&) {
        return usage_error("--path-shares " + typed + ": ocekavano " + (file.empty() ? "L1,L2" : "VOZIDLO.dat=L1,L2") +
                           " (0 .. 1, soucet 1)");
      }
      if (!file.empty()) {
        options.vehicle_path_shares.push_back({file, file, LAMD});
      } else if (options.path_shares) {
        return usage_error("--path-shares " + typed + ": podily drahy bez vozidla lze zadat jen jednou; "
                           "jinym vozidlum je dejte jako VOZIDLO.dat=L1,L2");
      } else {
        options.path_shares = LAMD;
      }
    }
    parts.push_back({options, {print, result, json, csv, csv_separator, decimal_comma}, ""});
  }
  vorta::calc::unify_spellings(parts);
  catch_interruptions();
  return run_study(parts, shard, shard_text, threads, recording_threads, job_file);
}
