/*
 * Defines vorta-calc's command line with CLI11 and checks what was typed before a study is built
 * from it. read_command_line builds the app: the Czech help labels, the study options and the
 * output options, all written into a CommandLine. It parses argv and turns CLI11's refusals into
 * the program's messages through parse_error_text and usage_error. It then fills the fields CLI11
 * cannot set on its own and bounds the thread count. command_line_part runs afterwards on the
 * parsed result: it sorts the typed path shares into per-vehicle and global ones and appends the
 * command line's single Part.
 */
#include "command_line.hpp"

#include <algorithm>
#include <iostream>
#include <thread>

#include <CLI/CLI.hpp>

#include "study/setting_grammar.hpp"

namespace vorta::calc {

using study::kProgram;

namespace {

// The message of a command line CLI11 refused, in the program's language.
std::string parse_error_text(const CLI::ParseError& e) {
  // CLI11's own text, searched below for the pieces to keep.
  const std::string what = e.what();
  // Unknown options or parameters: whatever follows the first colon of CLI11's text, leading
  // blanks removed, is named in the message.
  if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
    std::string extra = what.substr(what.find(':') + 1);
    extra.erase(0, extra.find_first_not_of(' '));
    return "neznama volba nebo parametr: " + extra;
  }
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) {
    // This text marks an option given more than once; its name is what precedes the first colon.
    if (what.find("At Most 1 required") != std::string::npos)
      return what.substr(0, what.find(':')) + ": volbu lze zadat jen jednou";
    return "volbe chybi hodnota: " + what;
  }
  if (dynamic_cast<const CLI::RequiredError*>(&e)) return "chybi soubor zakladnich dat VOZIDLO.dat";
  // A value that could not be converted and a value a validator refused get the same message.
  if (dynamic_cast<const CLI::ConversionError*>(&e) || dynamic_cast<const CLI::ValidationError*>(&e))
    return "chybna hodnota: " + what;
  // Any other parse error keeps CLI11's text after a generic prefix.
  return "chybny prikazovy radek: " + what;
}

// The program's name and version, the labels of the help in Czech, and the flags of help and version.
void describe_program(CLI::App& app) {
  app.get_formatter()->label("OPTIONS", "VOLBY");
  app.get_formatter()->label("Usage", "Pouziti");
  app.get_formatter()->label("Positionals", "Parametry");
  app.get_formatter()->label("REQUIRED", "POVINNE");
  app.get_formatter()->column_width(32);
  // Every option added after this call falls into this one group in the help.
  app.option_defaults()->group("Volby");
  app.set_help_flag("-h,--help", "tento navod");
  // The version text is the program name and the VORTA_VERSION macro, joined by a blank.
  app.set_version_flag("--version", std::string(kProgram) + " " VORTA_VERSION, "verze programu");
  app.footer(
      "Navratovy kod: 0 vse spocteno, 1 cast vypoctu odmitnuta (ostatni zapsany), 2 chyba zadani nebo souboru.\n"
      "Hlaseni jdou na standardni chybovy vystup.");
}

// What the study is made of: the vehicles, the conditions and the requests.
void add_study_options(CLI::App& app, CommandLine& typed) {
  app.add_option("VOZIDLO.dat", typed.options.vehicles, "soubory zakladnich dat vozidel (nebo --job ULOHA.toml)")
      ->type_name("");
  // The later multi_option_policy call replaces the policy set by take_last, so each repetition of
  // -c is kept as its own set and gives its own computation.
  app.add_option("-c,--conditions", typed.options.conditions,
                 "provozni podminky (povinne): kod 0, 1-6 nebo 11-16; kod na beh redukce silnice-teren 12/16; "
                 "all = kazdy jednotlivy kod, ktery vozidlo pripousti; opakovatelne, jeden vypocet na sadu")
      ->type_name("SADA")
      ->take_last()
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  app.add_option("--mix", typed.options.mixes,
                 "smes pouziti: sady podminek s podily drahy, soucet 1 (11:0.5,12:0.3,14:0.2; i 12/16:0.2); "
                 "jeden vypocet kazde sady a jejich vazeny soucet; opakovatelne")
      ->type_name("SADA:PODIL,...")
      ->take_last()
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  // The option has a default value, so whether -a was typed is read from the parse result
  // afterwards.
  app.add_option("-a,--aggregate", typed.options.aggregate,
                 "agregat, na jehoz vstupu jsou vysledky: gearbox (vychozi), auxiliary, axle, wheel")
      ->type_name("AGREGAT");
  // Kept as raw text; command_line_part reads each entry into the study's options.
  app.add_option("--path-shares", typed.path_shares,
                 "podily drahy redukce silnice-teren LAMD(1),LAMD(2), soucet 1: vozidlum, jejichz redukce je "
                 "potrebuje; VOZIDLO.dat=L1,L2 danemu vozidlu zamerne (opakovatelne)")
      ->type_name("[VOZIDLO.dat=]L1,L2")
      ->take_last()
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  app.add_option("--set", typed.options.settings,
                 "zvlastni pozadavek: LC, ZPAT, PLIZ, FI, EPSLC (0/1), W (6 hodnot), NY, TR, ETA (po rychlostech "
                 "prevodovky v poradi souboru, od 1.; jedna hodnota TR nebo ETA plati pro vsechny), "
                 "BETA, GAMA, DELTA (volny model, 6 trid)")
      ->type_name("NAZEV=H[,H...]");
  app.add_option("--data", typed.options.data, "zmena polozky zakladnich dat (MM, UIK, UIG(3), UIG=..., ...)")
      ->type_name("NAZEV=H");
  app.add_option("--vary", typed.options.sweeps,
                 "rada vypoctu pres hodnoty polozky --set nebo --data; vice --vary a -c dava jejich soucin")
      ->type_name("NAZEV=H1,H2,...");
  app.add_option("--measured", typed.options.measured,
                 "zaznam z vozidla (CSV: time_s, torque_Nm, speed_rpm, volitelne gear, vehicle_speed_kmh nebo "
                 "distance_km) spocteny do hladin a porovnany se spektrem modelu")
      ->type_name("ZAZNAM.csv");
  app.add_option("--measured-at", typed.options.measured_at,
                 "hridel zaznamu: clutch (vychozi), gearbox, auxiliary, axle, wheel")
      ->type_name("HRIDEL");
  app.add_option("--measured-gap", typed.options.measured_gap_s,
                 "nejdelsi interval mezi vzorky zaznamu; delsi je mezera, hlasena a nepocitana (s, vychozi 2)")
      ->type_name("S");
  app.add_flag("--calibrate", typed.options.calibrate,
               "provozni podminky (volny model 0: BETA, GAMA, DELTA po tridach) prizpusobene zaznamu --measured");
}

// Where the computations go, and how the study is run.
void add_output_options(CLI::App& app, CommandLine& typed) {
  app.add_option("--print", typed.outputs.print,
                 "tiskovy soubor, jak jej pise dialog; {vehicle} {conditions} {aggregate} {n}")
      ->type_name("SOUBOR");
  app.add_option("--result", typed.outputs.result,
                 "soubor pro navazujici programy (VORTA.TXT), jak jej pise dialog; zastupne "
                 "znaky jako u --print")
      ->type_name("SOUBOR");
  app.add_option("--json", typed.outputs.json, "vsechny vypocty jako jeden dokument JSON (- = standardni vystup)")
      ->type_name("SOUBOR");
  app.add_option("--csv", typed.outputs.csv, "slozka pro runs.csv, stages.csv, spectrum.csv")->type_name("SLOZKA");
  app.add_option("--csv-sep", typed.outputs.csv_separator, "oddelovac poli CSV: , (vychozi), ; | nebo tab")
      ->type_name("ZNAK");
  app.add_flag("--decimal-comma", typed.outputs.decimal_comma,
               "desetinna carka v CSV (oddelovac pak ; pokud neni zadan)");
  app.add_option("-j,--jobs", typed.run.threads,
                 "pocet vlaken (0 = vsechna jadra); bez -j se pocita v 1 vlakne a zaznam --measured se cte na "
                 "vsech jadrech; vysledky v poradi zadani")
      ->type_name("N");
  app.add_option("--shard", typed.run.shard_text,
                 "spocti jen K-tou z N stejnych casti studie (K = 1 .. N); cisla vypoctu zustavaji jako v cele studii")
      ->type_name("K/N");
  app.add_flag("--replace-read-only", typed.run.replace_read_only,
               "vystupy jen pro cteni (bez prava zapisu) prepsat; bez teto volby je studie odmitne");
  app.add_option("--recover", typed.recover,
                 "dokonci nebo uklidi studie ve slozce, ktere byly preruseny zabitim (jinak to udela az dalsi "
                 "studie na tychz vystupech); misto studie")
      ->type_name("SLOZKA");
  app.add_option("--job", typed.run.job_file,
                 "studie ze souboru ulohy TOML ([defaults], [[computation]]); misto voleb vozidla, podminek a vystupu")
      ->type_name("ULOHA.toml");
}

}  // namespace

// Path shares are checked on their typed texts, because options.path_shares is filled only later
// by command_line_part. The aggregate counts only when typed, since the option always holds a
// value.
bool CommandLine::names_a_study() const {
  const study::Options& o = options;
  return !o.vehicles.empty() || !o.conditions.empty() || !o.mixes.empty() || !o.settings.empty() || !o.data.empty() ||
         !o.sweeps.empty() || !path_shares.empty() || !o.measured.empty() || !o.measured_detail.empty() || o.calibrate ||
         outputs.any() || !outputs.csv_separator.empty() || outputs.decimal_comma || aggregate_given;
}

std::optional<int> read_command_line(int argc, char** argv, CommandLine& typed) {
  CLI::App app{"vorta-calc " VORTA_VERSION
               " - vypocet vyuziti prevodovych stupnu a spekter zatizeni ze souboru zakladnich dat, bez dialogu",
               kProgram};
  describe_program(app);
  add_study_options(app, typed);
  add_output_options(app, typed);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // Every other refusal is said in the program's language and ends with status 2.
    return usage_error(parse_error_text(e));
  }
  // Only the first of these options that was typed, --measured-at before --measured-gap, is kept
  // in measured_detail, and only if nothing is there yet.
  for (const char* detail : {"--measured-at", "--measured-gap"})
    if (app.count(detail) > 0 && typed.options.measured_detail.empty()) typed.options.measured_detail = detail;
  typed.aggregate_given = app.count("--aggregate") > 0;

  RunSettings& run = typed.run;
  // The shard is parsed only when --shard was typed; otherwise the default Shard stays, which
  // means the whole study.
  if (!run.shard_text.empty())
    if (std::string e = study::parse_shard(run.shard_text, run.shard); !e.empty()) return usage_error(e);
  // A negative -j is refused before 0 is read as "all processors".
  if (run.threads < 0) return usage_error("-j " + std::to_string(run.threads) + ": pocet vlaken musi byt 0 nebo vic");
  // The machine runs as many threads at once as it has processors; more would only take memory.
  const int processors = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  if (run.threads == 0) run.threads = processors;
  // Too many threads are cut down with a notice rather than refused: for example, -j 64 on 8
  // processors runs 8 threads.
  if (run.threads > processors) {
    std::cerr << kProgram << ": -j " << run.threads << ": pocitac ma " << processors << " procesoru, pocita se v "
              << processors << " vlaknech\n";
    run.threads = processors;
  }
  // Without -j the computations run one after another and a recording is counted on every
  // processor; the outputs are the same either way, only the time differs. -j N sets both.
  run.recording_threads = app.count("--jobs") > 0 ? 0u : static_cast<unsigned>(processors);
  // No exit status: the program goes on with the study.
  return std::nullopt;
}

std::string command_line_part(CommandLine& typed, std::vector<Part>& parts) {
  study::Options& options = typed.options;
  // Checked here too, because a job file can stand instead of the vehicles, so the parser does not
  // require them.
  if (options.vehicles.empty()) return "chybi soubor zakladnich dat VOZIDLO.dat";
  for (const std::string& text : typed.path_shares) {
    std::string file;
    std::array<float, 2> LAMD{};
    // Each entry is parsed separately; any fault names the entry as it was typed.
    if (std::string e = study::parse_path_shares(text, file, LAMD); !e.empty())
      return "--path-shares " + text + ": " + e;
    // An entry with a vehicle file applies to that vehicle only; its file name fills both of the
    // first two fields.
    if (!file.empty()) {
      options.vehicle_path_shares.push_back({file, file, LAMD});
    } else if (options.path_shares) {
      return "--path-shares " + text +
             ": podily drahy bez vozidla lze zadat jen jednou; jinym vozidlum je dejte jako VOZIDLO.dat=L1,L2";
    } else {
      options.path_shares = LAMD;
    }
  }
  // The command line always gives exactly one part, with an empty third field.
  parts.push_back({options, typed.outputs, ""});
  return {};
}

int usage_error(const std::string& message) {
  // The message is followed by a line pointing to --help; the status is always 2.
  std::cerr << kProgram << ": " << message << "\n" << kProgram << ": napoveda: vorta-calc --help\n";
  return 2;
}

}  // namespace vorta::calc
