// vorta-graf: the result file of a computation as a page of charts (and CSV files on request).
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "consistency.hpp"
#include "csv.hpp"
#include "page.hpp"
#include "result_reader.hpp"

namespace {

namespace fs = std::filesystem;
using namespace vorta::graf;

constexpr const char* kUsage = "Pouziti: vorta-graf [VYSLEDKOVY_SOUBOR] [-o STRANKA.html] [--csv SLOZKA]\n";

constexpr const char* kHelp =
    "\n"
    "Precte vysledkovy soubor programu VORTA (soubor pro navazujici programy) a zapise jednu\n"
    "stranku HTML s grafy: vstupni data, kumulativni spektrum zatizeni na hrideli spojky,\n"
    "vyuziti prevodovych stupnu, ekvivalentni momenty, cykly, cas a rychlost jizdy\n"
    "a kontrolu souctu, pro kazdy redukcni stupen. Stranka nepotrebuje nic dalsiho\n"
    "a otevre se v kazdem prohlizeci i bez site.\n"
    "\n"
    "  VYSLEDKOVY_SOUBOR  implicitne VORTA.TXT\n"
    "  -o STRANKA.html    jmeno stranky; implicitne jmeno vysledkoveho souboru s priponou .html\n"
    "  --csv SLOZKA       zapise do slozky (vytvori ji) spectrum_runN.csv a stages_runN.csv,\n"
    "                     N = redukcni stupen\n"
    "  -h, --help         tento navod\n"
    "\n"
    "Navratovy kod: 0 stranka zapsana; 1 soubor nelze precist nebo zapsat; 2 chybne parametry.\n";

struct Options {
  fs::path input = "VORTA.TXT";
  fs::path page;
  fs::path csv_folder;
  bool help = false;
};

// Returns an empty string when the arguments are sound, else what is wrong with them.
std::string parse_arguments(int argc, char** argv, Options& options) {
  bool have_input = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      options.help = true;
    } else if (arg == "-o" || arg == "--csv") {
      if (i + 1 >= argc || std::string_view(argv[i + 1]).empty()) return "za " + std::string(arg) + " chybi jmeno";
      (arg == "-o" ? options.page : options.csv_folder) = argv[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      return "neznamy parametr " + std::string(arg);
    } else if (have_input) {
      return "vysledkovy soubor muze byt jen jeden (" + options.input.string() + ", " + std::string(arg) + ")";
    } else {
      if (arg.empty()) return "prazdne jmeno vysledkoveho souboru";
      options.input = std::string(arg);
      have_input = true;
    }
  }
  if (options.page.empty()) options.page = fs::path(options.input).replace_extension(".html");
  return {};
}

bool same_file(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::exists(b, ec) && fs::equivalent(a, b, ec);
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

  if (same_file(options.input, options.page)) {
    std::cerr << "vorta-graf: stranka " << options.page.string() << " by prepsala vysledkovy soubor\n";
    return 2;
  }

  const ReadOutcome read = read_result_file(options.input);
  if (!read.ok) {
    std::cerr << "vorta-graf: " << options.input.string();
    if (read.error.line > 0) std::cerr << ", radek " << read.error.line;
    std::cerr << ": " << read.error.message << "\n";
    return 1;
  }
  const ResultFile& file = read.file;
  for (const MissingValue& m : file.missing)
    std::cerr << "vorta-graf: POZOR: " << options.input.string() << ", " << describe(m)
              << ": hodnota chybi (hvezdicky)\n";
  for (const ReductionRun& run : file.runs)
    for (const Check& check : check_run(run))
      if (check.verdict == Verdict::Differs)
        std::cerr << "vorta-graf: POZOR: redukcni stupen " << run.reduction_stage << ": " << check.title
                  << " NESOUHLASI (" << check.detail << ")\n";

  std::string error;
  if (!write_file_replacing(options.page, render_page(file, options.input.filename().string()), error)) {
    std::cerr << "vorta-graf: " << error << "\n";
    return 1;
  }
  std::cout << "vorta-graf: stranka " << options.page.string() << "\n";
  if (!options.csv_folder.empty()) {
    std::vector<fs::path> written;
    if (!write_csv_files(file, options.csv_folder, written, error)) {
      std::cerr << "vorta-graf: " << error << "\n";
      return 1;
    }
    for (const fs::path& p : written) std::cout << "vorta-graf: CSV " << p.string() << "\n";
  }
  return 0;
}
