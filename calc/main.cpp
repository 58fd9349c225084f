// vorta-calc: computes from basic data files without a dialogue, through the same entry point
// and with the same checks as the interactive program, and writes the classic print and result
// files, a JSON document or CSV tables.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>

#include "classic_files.hpp"
#include "computation_text.hpp"
#include "job.hpp"
#include "study.hpp"
#include "study_files.hpp"

namespace {

using vorta::calc::kProgram;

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
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) return "volbe chybi hodnota: " + what;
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

// The input an output file would replace (a vehicle file or the job file), or empty.
std::string input_replaced(const std::string& output, const std::set<std::string>& inputs) {
  for (const std::string& input : inputs) {
    std::error_code ec;
    if (std::filesystem::equivalent(output, input, ec)) return input;
  }
  return {};
}

// Plans every part, checks the whole study, computes this shard's slice of it and writes each
// computation where its part asks; the exit status.
int run_study(const std::vector<vorta::calc::Part>& parts, const vorta::calc::Shard& shard,
              const std::string& shard_text, int threads, const std::string& job_file) {
  using vorta::calc::Done;
  using vorta::calc::Planned;
  // The computations of all parts, numbered through the whole study, and the part of each.
  std::vector<Planned> planned;
  std::vector<std::size_t> part_of;
  bool input_fault = false;
  std::vector<std::string> component_errors;  // each said once, though every part meets it
  for (std::size_t p = 0; p < parts.size(); ++p) {
    vorta::calc::Plan plan = vorta::calc::plan_study(parts[p].options);
    for (const std::string& line : plan.skipped) std::cerr << placed(line, parts[p].where) << "\n";
    for (const std::string& line : plan.errors) report(placed(line, parts[p].where), input_fault);
    for (const std::string& line : plan.component_errors)
      if (std::ranges::find(component_errors, line) == component_errors.end()) {
        component_errors.push_back(line);
        report(line, input_fault);
      }
    for (Planned& one : plan.computations) {
      one.n = static_cast<int>(planned.size()) + 1;
      planned.push_back(std::move(one));
      part_of.push_back(p);
    }
  }
  if (input_fault) return 2;
  for (const vorta::calc::Part& part : parts) {
    if (!part.outputs.any()) return usage_error("neni pozadovan zadny vystup (--print, --result, --json, --csv)");
    // The classic files hold one use; a mix is given in JSON and CSV.
    if (!part.options.mixes.empty() && (!part.outputs.print.empty() || !part.outputs.result.empty()))
      return usage_error((part.where.empty() ? std::string("--mix") : part.where + "mix") +
                         ": smes se zapisuje jen do --json a --csv, ne do --print a --result");
  }
  // Several computations into one classic file would replace each other, and a print file
  // must not be a result file or a JSON document.
  std::set<std::string> classic_names;
  for (const auto& [option, wanted] : {std::pair{"--print", &vorta::calc::Outputs::print}, {"--result", &vorta::calc::Outputs::result}}) {
    std::set<std::string> names;
    std::size_t count = 0;
    std::string pattern;
    for (std::size_t k = 0; k < planned.size(); ++k) {
      const std::string& own = parts[part_of[k]].outputs.*wanted;
      if (own.empty()) continue;
      pattern = own;
      names.insert(vorta::calc::expand_name(own, planned[k]));
      ++count;
    }
    if (names.size() != count)
      return usage_error(std::string(option) + " " + pattern + ": " + std::to_string(count) +
                         " vypoctu do stejnych souboru; pouzijte {n}, {vehicle}, {conditions} nebo {aggregate}");
    for (const std::string& name : names)
      if (!classic_names.insert(name).second)
        return usage_error("--print a --result: tiskovy soubor a soubor vysledku maji stejne jmeno " + name);
  }
  for (const vorta::calc::Part& part : parts)
    if (!part.outputs.json.empty() && classic_names.contains(part.outputs.json))
      return usage_error("--json " + part.outputs.json + ": stejne jmeno jako tiskovy soubor nebo soubor vysledku");
  // Standard output takes the JSON only; and no output may replace a file the study reads.
  for (const vorta::calc::Part& part : parts)
    for (const auto& [name, file] : {std::pair{"--print", &part.outputs.print}, {"--result", &part.outputs.result}})
      if (*file == "-") return usage_error(std::string(name) + " -: na standardni vystup jde jen --json -");
  std::set<std::string> inputs;
  for (const Planned& one : planned) inputs.insert(one.vehicle_file);
  if (!job_file.empty()) inputs.insert(job_file);
  // The option (or the job's field) and the file of every output.
  std::vector<std::pair<std::string, std::string>> outputs;
  auto option = [](const vorta::calc::Part& part, const char* name) {
    return part.where.empty() ? std::string("--") + name : part.where + name;
  };
  for (std::size_t k = 0; k < planned.size(); ++k) {
    const vorta::calc::Part& part = parts[part_of[k]];
    for (const auto& [name, file] : {std::pair{"print", &part.outputs.print}, {"result", &part.outputs.result}})
      if (!file->empty()) outputs.emplace_back(option(part, name), vorta::calc::expand_name(*file, planned[k]));
  }
  for (const vorta::calc::Part& part : parts) {
    if (!part.outputs.json.empty() && part.outputs.json != "-") outputs.emplace_back(option(part, "json"), part.outputs.json);
    if (!part.outputs.csv.empty())
      for (const auto table : {vorta::calc::CsvTable::Runs, vorta::calc::CsvTable::Stages, vorta::calc::CsvTable::Spectrum,
                               vorta::calc::CsvTable::Components, vorta::calc::CsvTable::ComponentStages})
        outputs.emplace_back(option(part, "csv"),
                             (std::filesystem::path(part.outputs.csv) / vorta::calc::csv_file_name(table)).string());
  }
  for (const auto& [name, file] : outputs)
    if (const std::string input = input_replaced(file, inputs); !input.empty())
      return usage_error(name + " " + file + ": vystup by prepsal vstupni soubor " + input);

  // The CSV style of each folder; parts that share a folder must write it alike.
  std::vector<vorta::calc::CsvStyle> styles(parts.size());
  for (std::size_t p = 0; p < parts.size(); ++p) {
    const vorta::calc::Outputs& o = parts[p].outputs;
    if (std::string e = vorta::csv_style(o.csv_separator, o.decimal_comma, styles[p]); !e.empty())
      return usage_error(parts[p].where.empty() ? "--csv-sep " + e : parts[p].where + "csv_sep " + e);
    for (std::size_t q = 0; q < p; ++q)
      if (!o.csv.empty() && parts[q].outputs.csv == o.csv &&
          (styles[q].separator != styles[p].separator || styles[q].point != styles[p].point))
        return usage_error("--csv " + o.csv + ": casti studie zapisuji tutez slozku s ruznym oddelovacem");
  }

  // The whole study is planned and checked by every shard alike, so that each computation
  // keeps its number and every shard refuses the same bad request.
  const auto [first, last] = vorta::calc::shard_range(planned.size(), shard);
  const std::span<const Planned> slice(planned.data() + first, last - first);
  if (slice.empty())
    std::cerr << kProgram << ": --shard " << shard_text << ": na tuto cast studie (" << planned.size()
              << " vypoctu) nepripada zadny vypocet\n";

  // Every JSON document and table is opened before the first computation, so that a file that
  // cannot be written stops the study before it starts.
  vorta::calc::StudyFiles files;
  for (std::size_t p = 0; p < parts.size(); ++p) {
    const vorta::calc::Outputs& o = parts[p].outputs;
    std::string e;
    if (!o.json.empty()) e = files.open_json(o.json);
    if (e.empty() && !o.csv.empty()) e = files.open_csv(o.csv, styles[p], !parts[p].options.components.empty());
    if (!e.empty()) {
      std::cerr << e << "\n";
      return 2;
    }
  }

  // A progress line only for a person watching a terminal, and only when the wait is felt.
  bool progress_shown = false;
  vorta::calc::Progress progress;
  if (::isatty(STDERR_FILENO) == 1)
    progress = [&progress_shown](std::size_t finished, std::size_t total, std::chrono::steady_clock::duration elapsed) {
      if (elapsed < std::chrono::seconds(1)) return;
      std::cerr << "\r" << kProgram << ": spocteno " << finished << " z " << total << " vypoctu" << std::flush;
      progress_shown = true;
    };
  auto part_index = [&](const Done& d) { return part_of[static_cast<std::size_t>(d.planned->n - 1)]; };
  // The JSON and CSV texts are made in the computing threads.
  auto finish = [&](Done& d) {
    if (!d.error.empty()) return;
    const std::size_t p = part_index(d);
    vorta::calc::render_texts(d, !parts[p].outputs.json.empty(), !parts[p].outputs.csv.empty(), styles[p]);
  };
  std::size_t computed = 0, failed = 0;
  bool input_error = false, file_fault = false;
  auto deliver = [&](Done& d) {
    const vorta::calc::Part& part = parts[part_index(d)];
    if (!d.error.empty()) {
      if (progress_shown) std::cerr << "\r\033[K";
      std::cerr << (d.error_names_its_place ? d.error : placed(d.error, part.where)) << "\n";
      ++failed;
      input_error = input_error || d.input_error;
      return;
    }
    ++computed;
    // A request the dialogue would have asked more of is an input error: nothing is written.
    if (input_error) return;
    const vorta::calc::Outputs& o = part.outputs;
    if (!o.print.empty() || !o.result.empty()) {
      const std::string p = o.print.empty() ? "" : files.temporary_name(vorta::calc::expand_name(o.print, *d.planned));
      const std::string r = o.result.empty() ? "" : files.temporary_name(vorta::calc::expand_name(o.result, *d.planned));
      if (std::string e = vorta::calc::write_classic_files(d, p, r); !e.empty()) {
        for (const std::string& temporary : {p, r})
          if (!temporary.empty()) files.drop_temporary(temporary);
        report(e, file_fault);
      }
    }
    if (!o.json.empty()) files.add_json(o.json, d.texts.json.view());
    if (!o.csv.empty()) files.add_csv(o.csv, d.texts);
  };
  vorta::calc::compute_in_order(slice, static_cast<unsigned>(threads), finish, deliver, progress,
                                [] { return interruption.load() != 0; });
  if (progress_shown) std::cerr << "\r\033[K" << std::flush;
  if (const int signal = interruption.load(); signal != 0) {
    files.abandon();
    std::cerr << kProgram << ": preruseno, nic nezapsano\n";
    return 128 + signal;
  }

  if (input_error || (computed == 0 && !slice.empty())) {
    files.abandon();
    return 2;
  }
  for (const std::string& e : files.commit()) report(e, file_fault);
  if (file_fault) return 2;
  if (failed > 0) {
    std::cerr << kProgram << ": spocteno " << computed << " z " << slice.size() << " vypoctu\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  vorta::calc::Options options;
  std::string path_shares, print, result, json, csv, csv_separator, shard_text, job_file;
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
  app.add_option("VOZIDLO.dat", options.vehicles, "soubory zakladnich dat vozidel (nebo --job ULOHA.toml)")->type_name("");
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
  app.add_option("--path-shares", path_shares, "podily drahy redukce silnice-teren LAMD(1),LAMD(2), soucet 1")
      ->type_name("L1,L2");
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
  app.add_option("--print", print, "tiskovy soubor, jak jej pise dialog; {vehicle} {conditions} {aggregate} {n}")
      ->type_name("SOUBOR");
  app.add_option("--result", result, "soubor pro navazujici programy (VORTA.TXT), jak jej pise dialog; zastupne "
                                      "znaky jako u --print")
      ->type_name("SOUBOR");
  app.add_option("--json", json, "vsechny vypocty jako jeden dokument JSON (- = standardni vystup)")
      ->type_name("SOUBOR");
  app.add_option("--csv", csv, "slozka pro runs.csv, stages.csv, spectrum.csv")->type_name("SLOZKA");
  app.add_option("--csv-sep", csv_separator, "oddelovac poli CSV: , (vychozi), ; | nebo tab")->type_name("ZNAK");
  app.add_flag("--decimal-comma", decimal_comma, "desetinna carka v CSV (oddelovac pak ; pokud neni zadan)");
  app.add_option("-j,--jobs", threads, "pocet vlaken vypoctu (vychozi 1, 0 = vsechna jadra); vysledky v poradi zadani")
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

  vorta::calc::Shard shard;
  if (!shard_text.empty())
    if (std::string e = vorta::calc::parse_shard(shard_text, shard); !e.empty()) return usage_error(e);
  if (threads < 0) return usage_error("-j " + std::to_string(threads) + ": pocet vlaken musi byt 0 nebo vic");
  if (threads == 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

  std::vector<vorta::calc::Part> parts;
  if (!job_file.empty()) {
    const bool study_options = !options.vehicles.empty() || !options.conditions.empty() || !options.mixes.empty() ||
                               !options.settings.empty() ||
                               !options.data.empty() || !options.sweeps.empty() || !path_shares.empty() ||
                               !print.empty() || !result.empty() || !json.empty() || !csv.empty() ||
                               !csv_separator.empty() || decimal_comma ||
                               app.count("--aggregate") > 0;
    if (study_options)
      return usage_error("--job: vozidla, podminky, pozadavky a vystupy jsou v souboru ulohy; "
                         "s --job lze pouzit jen -j a --shard");
    vorta::calc::Job job = vorta::calc::read_job(job_file);
    if (!job.errors.empty()) {
      for (const std::string& line : job.errors) std::cerr << line << "\n";
      return 2;
    }
    parts = std::move(job.parts);
  } else {
    if (options.vehicles.empty()) return usage_error("chybi soubor zakladnich dat VOZIDLO.dat");
    if (!path_shares.empty()) {
      const auto comma = path_shares.find(',');
      try {
        std::size_t used1 = 0, used2 = 0;
        if (comma == std::string::npos) throw std::invalid_argument("");
        const std::string a = path_shares.substr(0, comma), b = path_shares.substr(comma + 1);
        const float l1 = std::stof(a, &used1), l2 = std::stof(b, &used2);
        if (used1 != a.size() || used2 != b.size()) throw std::invalid_argument("");
        options.path_shares = std::array<float, 2>{l1, l2};
      } catch (const std::exception&) {
        return usage_error("--path-shares " + path_shares + ": ocekavano L1,L2 (0 .. 1, soucet 1)");
      }
    }
    parts.push_back({options, {print, result, json, csv, csv_separator, decimal_comma}, ""});
  }
  catch_interruptions();
  return run_study(parts, shard, shard_text, threads, job_file);
}
