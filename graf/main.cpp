// vorta-graf: result files of computations, or the JSON of vorta-calc, as a page of charts; several
// computations as one comparison page (and CSV files on request).
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <CLI/CLI.hpp>

#include "comparison.hpp"
#include "consistency.hpp"
#include "csv.hpp"
#include "groups.hpp"
#include "page.hpp"
#include "study_reader.hpp"

namespace {

namespace fs = std::filesystem;
using namespace vorta::graf;

constexpr const char* kUsage =
    "Pouziti: vorta-graf [SOUBOR...] [-o STRANKA.html] [--csv SLOZKA] [--csv-sep ZNAK] [--decimal-comma]\n"
    "                    [-g POLOZKA]... [-s POLOZKA=H1,H2,...]... [--replace-read-only] [--version]\n";

constexpr const char* kHelp =
    "\n"
    "Precte vysledkove soubory programu VORTA (soubor pro navazujici programy) nebo dokumenty JSON\n"
    "programu vorta-calc (rozlisi je podle obsahu) a zapise jednu stranku HTML s grafy: vstupni data,\n"
    "kumulativni spektra zatizeni (na hrideli spojky nebo v N.m na vstupu agregatu, celkem i po\n"
    "stupnich), vyuziti prevodovych stupnu, ekvivalentni momenty, cykly, cas a rychlost jizdy,\n"
    "kontrolu souctu, smes pouziti a zivotnost soucasti. Vice vypoctu (vice souboru, nebo dokument\n"
    "JSON s vice vypocty) da jednu srovnavaci stranku variant. Stranka nepotrebuje nic dalsiho\n"
    "a otevre se v kazdem prohlizeci i bez site.\n"
    "\n"
    "  SOUBOR             vysledkovy soubor nebo JSON; implicitne VORTA.TXT\n"
    "  -o, --output STRANKA.html\n"
    "                     jmeno stranky; implicitne jmeno (prvniho) souboru s priponou .html,\n"
    "                     u srovnani -srovnani.html\n"
    "  --csv SLOZKA       zapise do slozky (vytvori ji) JMENO_spectrum_runN.csv a JMENO_stages_runN.csv,\n"
    "                     JMENO = jmeno vstupniho souboru (a cislo vypoctu studie), N = redukcni stupen;\n"
    "                     kazdy radek nese vozidlo, LC, agregat a podminky\n"
    "  --csv-sep ZNAK     oddelovac poli CSV: , (implicitne), ; | nebo tab\n"
    "  --decimal-comma    desetinna carka v CSV (oddelovac pak ; pokud neni zadan)\n"
    "  -g, --group-by POLOZKA\n"
    "                     srovnavaci stranka po skupinach, kazda srovnana sama v sobe (rozdily vuci\n"
    "                     jeji prvni variante): vehicle (vozidlo), conditions (podminky), aggregate\n"
    "                     (agregat) nebo polozka studie (UIK, LC, ...); opakovane = vnorene skupiny;\n"
    "                     none = bez skupin; implicitne po vozidlech, ma-li studie vice vozidel\n"
    "  -s, --select POLOZKA=H1,H2,...\n"
    "                     jen varianty, jejichz polozka ma nekterou z hodnot (UIK=3.7,4.11,\n"
    "                     vehicle=tahac-16s); opakovane = vsechny podminky zaroven\n"
    "  --replace-read-only\n"
    "                     vystupy jen pro cteni (bez prava zapisu) prepsat; bez teto volby je program\n"
    "                     odmitne\n"
    "  -h, --help         tento navod\n"
    "  --version          verze programu\n"
    "\n"
    "Skupina s vice nez 8 variantami ma male grafy na spolecnych osach misto jednoho grafu. Stranka\n"
    "s vice nez 1500 variantami se nezapise (mela by pres 8 MB a prohlizec by ji otviral dlouho):\n"
    "vyberte varianty (--select), nebo kreslete kazdou skupinu na vlastni stranku.\n"
    "\n"
    "Navratovy kod: 0 stranka zapsana; 1 soubor nelze precist nebo zapsat, nebo stranka by byla prilis\n"
    "velka; 2 chybne parametry.\n";

struct Options {
  std::vector<fs::path> inputs;
  fs::path page;
  fs::path csv_folder;
  std::string csv_separator;
  bool decimal_comma = false;
  bool replace_read_only = false;
  bool help = false;
  std::vector<std::string> group_by;
  std::vector<std::string> select;
};

// The options that take a value, as the engineer may type them.
bool takes_value(std::string_view arg) {
  for (const char* name : {"-o", "--output", "--csv", "--csv-sep", "-g", "--group-by", "-s", "--select"})
    if (arg == name) return true;
  return false;
}

// The first argument that names no option, in the order typed (CLI11 lists them otherwise).
std::string first_unknown(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;
    const std::string_view name = arg.substr(0, arg.find('='));
    if (takes_value(name)) {
      if (name.size() == arg.size()) ++i;
      continue;
    }
    if (arg == "-h" || arg == "--help" || arg == "--version" || arg == "--decimal-comma" ||
        arg == "--replace-read-only")
      continue;
    if (arg.size() > 1 && arg[0] == '-') return std::string(arg);
  }
  return {};
}

// The message of a command line CLI11 refused, in the program's language.
std::string parse_error_text(const CLI::ParseError& e, int argc, char** argv) {
  const std::string what = e.what();
  if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
    if (const std::string unknown = first_unknown(argc, argv); !unknown.empty()) return "neznamy parametr " + unknown;
    std::string extra = what.substr(what.find(':') + 1);
    extra.erase(0, extra.find_first_not_of(' '));
    return "neznamy parametr " + extra.substr(0, extra.find(' '));
  }
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) return "za " + what.substr(0, what.find(':')) + " chybi hodnota";
  return "chybny prikazovy radek: " + what;
}

// Returns an empty string when the arguments are sound, else what is wrong with them.
std::string parse_arguments(int argc, char** argv, Options& options) {
  // An option without its value (at the end, or an empty one) is named as typed.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;
    if (takes_value(arg)) {
      if (i + 1 >= argc || std::string_view(argv[i + 1]).empty()) return "za " + std::string(arg) + " chybi hodnota";
      ++i;
    }
  }
  std::vector<std::string> inputs;
  std::string page, csv_folder;
  CLI::App app{"vorta-graf " VORTA_VERSION, "vorta-graf"};
  app.set_help_flag();
  app.set_version_flag("--version", "vorta-graf " VORTA_VERSION);
  app.add_flag("-h,--help", options.help);
  app.add_option("SOUBOR", inputs);
  app.add_option("-o,--output", page)->take_last();
  app.add_option("--csv", csv_folder)->take_last();
  app.add_option("--csv-sep", options.csv_separator)->take_last();
  app.add_flag("--decimal-comma", options.decimal_comma);
  app.add_flag("--replace-read-only", options.replace_read_only,
               "vystupy jen pro cteni (bez prava zapisu) prepsat; bez teto volby je program odmitne");
  app.add_option("-g,--group-by", options.group_by)->delimiter(',');
  app.add_option("-s,--select", options.select);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForVersion& e) {
    std::exit(app.exit(e));
  } catch (const CLI::ParseError& e) {
    return parse_error_text(e, argc, argv);
  }
  for (const std::string& input : inputs) {
    if (input.empty()) return "prazdne jmeno vstupniho souboru";
    options.inputs.emplace_back(input);
  }
  options.page = page;
  options.csv_folder = csv_folder;
  if (options.inputs.empty()) options.inputs.emplace_back("VORTA.TXT");
  return {};
}

bool same_file(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::exists(b, ec) && fs::equivalent(a, b, ec);
}

// After a selection, one vehicle may be all that is left: its page needs no groups.
bool several_vehicles_left(const std::vector<Variant>& variants) {
  return std::any_of(variants.begin(), variants.end(), [&variants](const Variant& v) {
    return v.file.input.vehicle != variants.front().file.input.vehicle;
  });
}

constexpr const char* kItems =
    "povoleno vehicle (vozidlo), conditions (podminky), aggregate (agregat) nebo polozka studie (UIK, LC, ...)\n";

std::string letter(std::size_t k) {
  std::string text;
  for (std::size_t n = k + 1; n > 0; n = (n - 1) / 26) text.insert(text.begin(), static_cast<char>('A' + (n - 1) % 26));
  return text;
}

// What the command line asks for beyond the options as typed: the CSV style, the selections
// and the items to group by (none: the default grouping).
struct Request {
  CsvStyle style;
  std::vector<Selection> selections;
  std::optional<std::vector<std::string>> group_by;
};

// The request of the options; an empty string when it is sound, else what is wrong with it.
std::string read_request(const Options& options, Request& request) {
  if (const std::string problem = csv_style(options.csv_separator, options.decimal_comma, request.style);
      !problem.empty())
    return "--csv-sep " + problem;
  for (const std::string& text : options.select) {
    Selection selection;
    if (const std::string problem = parse_selection(text, selection); !problem.empty()) return problem;
    request.selections.push_back(std::move(selection));
  }
  // "none" alone asks for no groups, also where the default would group by vehicle.
  if (!options.group_by.empty()) {
    request.group_by.emplace();
    for (const std::string& item : options.group_by)
      if (item_name(item) != "NONE" && item_name(item) != "NIC") request.group_by->push_back(item_name(item));
  }
  return {};
}

// A page must never replace an input: true, and said so, where it would.
bool replaces_an_input(const Options& options, const fs::path& page) {
  for (const fs::path& input : options.inputs)
    if (same_file(input, page)) {
      std::cerr << "vorta-graf: stranka " << page.string() << " by prepsala vstupni soubor " << input.string() << "\n";
      return true;
    }
  return false;
}

// Every computation of every input is a variant; beside each the prefix of its CSV files.
struct Variants {
  std::vector<Variant> variants;
  std::vector<std::string> csv_prefixes;
  bool by_vehicle = false;  // a study of several vehicles is grouped by vehicle unless asked otherwise
};

// The variants of every input; false, and said why, where an input cannot be read.
bool read_variants(const Options& options, Variants& read) {
  for (const fs::path& input : options.inputs) {
    InputOutcome outcome = read_input(input);
    if (!outcome.ok) {
      std::cerr << "vorta-graf: " << input.string();
      if (outcome.error.line > 0) std::cerr << ", radek " << outcome.error.line;
      std::cerr << ": " << outcome.error.message << "\n";
      return false;
    }
    const bool several = outcome.computations.size() > 1;
    read.by_vehicle = read.by_vehicle || several_vehicles(outcome.computations);
    for (ResultFile& file : outcome.computations) {
      Variant v;
      v.source = input.filename().string() + (several ? " #" + std::to_string(file.computation) : std::string());
      read.csv_prefixes.push_back(input.stem().string() + "_" +
                                  (several ? std::to_string(file.computation) + "_" : std::string()));
      v.file = std::move(file);
      read.variants.push_back(std::move(v));
    }
  }
  return true;
}

// The variants asked for, in the order of the study; false, and said why, where a selection
// names an item no variant has or keeps none.
bool keep_selected(const std::vector<Selection>& selections, Variants& read) {
  std::vector<Variant>& variants = read.variants;
  for (const Selection& selection : selections) {
    if (const std::string unknown = unknown_item(variants, {selection.item}); !unknown.empty()) {
      std::cerr << "vorta-graf: --select " << item_label(unknown) << ": polozku nema zadna varianta; " << kItems;
      return false;
    }
    std::size_t kept = 0;
    for (std::size_t k = 0; k < variants.size(); ++k) {
      const std::optional<std::string> value = item_value(variants[k].file, selection.item);
      const bool match =
          value && std::any_of(selection.values.begin(), selection.values.end(), [&](const std::string& v) {
            return value_matches(variants[k].file, selection.item, *value, v);
          });
      if (!match) continue;
      if (kept != k) {
        variants[kept] = std::move(variants[k]);
        read.csv_prefixes[kept] = std::move(read.csv_prefixes[k]);
      }
      ++kept;
    }
    variants.resize(kept);
    read.csv_prefixes.resize(kept);
    if (variants.empty()) {
      std::cerr << "vorta-graf: --select " << item_label(selection.item) << ": zadna varianta nema nekterou z hodnot\n";
      return false;
    }
  }
  return true;
}

// A browser opens a page of some thousand variants slowly and barely scrolls it: such a page
// is not written at all rather than written half usable. True, and said so, for such a page.
bool too_many_for_a_page(const std::vector<Variant>& variants) {
  if (variants.size() <= kMostVariants) return false;
  const std::string vehicle =
      variants.front().file.source.empty() ? "..." : fs::path(variants.front().file.source).stem().string();
  std::cerr << "vorta-graf: " << variants.size() << " variant je na jednu stranku prilis mnoho (nejvyse "
            << kMostVariants << ": " << kWhyMostVariants
            << "); vyberte varianty (--select POLOZKA=H1,H2,...), nebo kreslete kazdou skupinu na vlastni "
               "stranku (--select vehicle="
            << vehicle << ")\n";
  return true;
}

// The values the page shows as missing, and the checks of a run's sums that fail.
void warn_of_doubtful_values(const std::vector<Variant>& variants) {
  for (const Variant& v : variants) {
    const std::string where = v.source;
    for (const MissingValue& m : v.file.missing)
      std::cerr << "vorta-graf: POZOR: " << where << ", " << describe(m) << ": hodnota chybi (hvezdicky)\n";
    for (const auto* runs : {&v.file.runs, &v.file.mix_runs})
      for (const ReductionRun& run : *runs)
        for (const Check& check : check_run(run))
          if (check.verdict == Verdict::Differs)
            std::cerr << "vorta-graf: POZOR: " << where << ", redukcni stupen " << run.reduction_stage << ": "
                      << check.title << " NESOUHLASI (" << check.detail << ")\n";
  }
}

// The page of the variants (one variant's own page, or the comparison page of several) and,
// where asked for, their CSV files; the program's exit status.
int write_outputs(const Options& options, const Variants& read, const std::vector<std::string>& grouping,
                  const CsvStyle& style) {
  const std::vector<Variant>& variants = read.variants;
  std::string error;
  const std::string page = variants.size() > 1
                               ? render_comparison(variants, group_variants(variants, grouping), grouping)
                               : render_page(variants.front().file, options.inputs.front().filename().string());
  if (!write_file_replacing(options.page, page, error, options.inputs, options.replace_read_only)) {
    std::cerr << "vorta-graf: " << error << "\n";
    return 1;
  }
  std::cout << "vorta-graf: stranka " << options.page.string() << "\n";
  if (options.csv_folder.empty()) return 0;
  std::vector<fs::path> written;
  for (std::size_t k = 0; k < variants.size(); ++k)
    if (!write_csv_files(variants[k].file, read.csv_prefixes[k], options.csv_folder, style, written, error,
                         options.replace_read_only)) {
      std::cerr << "vorta-graf: " << error << "\n";
      return 1;
    }
  for (const fs::path& p : written) std::cout << "vorta-graf: CSV " << p.string() << "\n";
  return 0;
}

// The program; its exit status.
int run(int argc, char** argv) {
  Options options;
  if (const std::string problem = parse_arguments(argc, argv, options); !problem.empty()) {
    std::cerr << "vorta-graf: " << problem << "\n" << kUsage;
    return 2;
  }
  if (options.help) {
    std::cout << kUsage << kHelp;
    return 0;
  }
  Request request;
  if (const std::string problem = read_request(options, request); !problem.empty()) {
    std::cerr << "vorta-graf: " << problem << "\n" << kUsage;
    return 2;
  }
  // With one input the page is named after it.
  fs::path page_name = options.page;
  if (page_name.empty()) page_name = fs::path(options.inputs.front()).replace_extension(".html");
  if (replaces_an_input(options, page_name)) return 2;

  Variants read;
  if (!read_variants(options, read)) return 1;
  if (!keep_selected(request.selections, read)) return 2;
  std::vector<Variant>& variants = read.variants;
  for (std::size_t k = 0; k < variants.size(); ++k) variants[k].letter = letter(k);

  const bool comparison = variants.size() > 1;
  const std::vector<std::string> grouping = request.group_by ? *request.group_by
                                            : read.by_vehicle && several_vehicles_left(variants)
                                                ? std::vector<std::string>{"vehicle"}
                                                : std::vector<std::string>{};
  if (const std::string unknown = unknown_item(variants, grouping); !unknown.empty()) {
    std::cerr << "vorta-graf: --group-by " << item_label(unknown) << ": polozku nema zadna varianta; " << kItems;
    return 2;
  }
  if (too_many_for_a_page(variants)) return 1;
  if (options.page.empty()) {
    fs::path page = options.inputs.front();
    options.page =
        comparison ? page.replace_filename(page.stem().string() + "-srovnani.html") : page.replace_extension(".html");
    if (replaces_an_input(options, options.page)) return 2;
  }
  warn_of_doubtful_values(variants);
  return write_outputs(options, read, grouping, request.style);
}

}  // namespace

// Memory that runs out or a thread the system does not start ends the program with a message,
// not with an abort; an output being written is removed as the exception passes.
int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc& e) {
    std::cerr << "vorta-graf: nedostatek pameti (" << e.what() << ")\n";
  } catch (const std::filesystem::filesystem_error& e) {
    std::cerr << "vorta-graf: " << e.what() << "\n";
  } catch (const std::system_error& e) {
    std::cerr << "vorta-graf: nelze spustit vlakno (" << e.what() << ")\n";
  }
  return 1;
}
