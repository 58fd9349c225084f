// vorta-graf: result files of computations, or the JSON of vorta-calc, as a page of charts; several
// computations as one comparison page (and CSV files on request).
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "comparison.hpp"
#include "consistency.hpp"
#include "csv.hpp"
#include "page.hpp"
#include "study_reader.hpp"

namespace {

namespace fs = std::filesystem;
using namespace vorta::graf;

constexpr const char* kUsage =
    "Pouziti: vorta-graf [SOUBOR...] [-o STRANKA.html] [--csv SLOZKA] [--csv-sep ZNAK] [--decimal-comma]\n";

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
    "  -o STRANKA.html    jmeno stranky; implicitne jmeno (prvniho) souboru s priponou .html,\n"
    "                     u srovnani -srovnani.html\n"
    "  --csv SLOZKA       zapise do slozky (vytvori ji) JMENO_spectrum_runN.csv a JMENO_stages_runN.csv,\n"
    "                     JMENO = jmeno vstupniho souboru (a cislo vypoctu studie), N = redukcni stupen;\n"
    "                     kazdy radek nese vozidlo, LC, agregat a podminky\n"
    "  --csv-sep ZNAK     oddelovac poli CSV: , (implicitne), ; | nebo tab\n"
    "  --decimal-comma    desetinna carka v CSV (oddelovac pak ; pokud neni zadan)\n"
    "  -h, --help         tento navod\n"
    "\n"
    "Navratovy kod: 0 stranka zapsana; 1 soubor nelze precist nebo zapsat; 2 chybne parametry.\n";

struct Options {
  std::vector<fs::path> inputs;
  fs::path page;
  fs::path csv_folder;
  std::string csv_separator;
  bool decimal_comma = false;
  bool help = false;
};

// Returns an empty string when the arguments are sound, else what is wrong with them.
std::string parse_arguments(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      options.help = true;
    } else if (arg == "--decimal-comma") {
      options.decimal_comma = true;
    } else if (arg == "-o" || arg == "--csv" || arg == "--csv-sep") {
      if (i + 1 >= argc || std::string_view(argv[i + 1]).empty()) return "za " + std::string(arg) + " chybi hodnota";
      const std::string value = argv[++i];
      if (arg == "-o")
        options.page = value;
      else if (arg == "--csv")
        options.csv_folder = value;
      else
        options.csv_separator = value;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return "neznamy parametr " + std::string(arg);
    } else {
      if (arg.empty()) return "prazdne jmeno vstupniho souboru";
      options.inputs.emplace_back(std::string(arg));
    }
  }
  if (options.inputs.empty()) options.inputs.emplace_back("VORTA.TXT");
  return {};
}

bool same_file(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::exists(b, ec) && fs::equivalent(a, b, ec);
}

std::string letter(std::size_t k) {
  std::string text;
  for (std::size_t n = k + 1; n > 0; n = (n - 1) / 26) text.insert(text.begin(), static_cast<char>('A' + (n - 1) % 26));
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (const std::string problem = parse_arguments(argc, argv, options); !problem.empty()) {
    std::cerr << "vorta-graf: " << problem << "\n" << kUsage;
    return 2;
  }
  if (options.help) {
    std::cout << kUsage << kHelp;
    return 0;
  }
  CsvStyle style;
  if (const std::string problem = csv_style(options.csv_separator, options.decimal_comma, style); !problem.empty()) {
    std::cerr << "vorta-graf: --csv-sep " << problem << "\n" << kUsage;
    return 2;
  }

  // A page must never replace an input; with one input the page is named after it.
  auto replaces_an_input = [&options](const fs::path& page) {
    for (const fs::path& input : options.inputs)
      if (same_file(input, page)) {
        std::cerr << "vorta-graf: stranka " << page.string() << " by prepsala vstupni soubor " << input.string()
                  << "\n";
        return true;
      }
    return false;
  };
  fs::path page_name = options.page;
  if (page_name.empty()) page_name = fs::path(options.inputs.front()).replace_extension(".html");
  if (replaces_an_input(page_name)) return 2;

  // Every computation of every input is a variant.
  std::vector<Variant> variants;
  std::vector<std::string> csv_prefixes;
  for (const fs::path& input : options.inputs) {
    InputOutcome read = read_input(input);
    if (!read.ok) {
      std::cerr << "vorta-graf: " << input.string();
      if (read.error.line > 0) std::cerr << ", radek " << read.error.line;
      std::cerr << ": " << read.error.message << "\n";
      return 1;
    }
    const bool several = read.computations.size() > 1;
    for (ResultFile& file : read.computations) {
      Variant v;
      v.letter = letter(variants.size());
      v.source = input.filename().string() + (several ? " #" + std::to_string(file.computation) : std::string());
      csv_prefixes.push_back(input.stem().string() + "_" +
                             (several ? std::to_string(file.computation) + "_" : std::string()));
      v.file = std::move(file);
      variants.push_back(std::move(v));
    }
  }
  const bool comparison = variants.size() > 1;
  if (options.page.empty()) {
    fs::path page = options.inputs.front();
    options.page =
        comparison ? page.replace_filename(page.stem().string() + "-srovnani.html") : page.replace_extension(".html");
    if (replaces_an_input(options.page)) return 2;
  }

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

  std::string error;
  const std::string page = comparison ? render_comparison(variants)
                                      : render_page(variants.front().file, options.inputs.front().filename().string());
  if (!write_file_replacing(options.page, page, error, options.inputs)) {
    std::cerr << "vorta-graf: " << error << "\n";
    return 1;
  }
  std::cout << "vorta-graf: stranka " << options.page.string() << "\n";
  if (!options.csv_folder.empty()) {
    std::vector<fs::path> written;
    for (std::size_t k = 0; k < variants.size(); ++k)
      if (!write_csv_files(variants[k].file, csv_prefixes[k], options.csv_folder, style, written, error)) {
        std::cerr << "vorta-graf: " << error << "\n";
        return 1;
      }
    for (const fs::path& p : written) std::cout << "vorta-graf: CSV " << p.string() << "\n";
  }
  return 0;
}
