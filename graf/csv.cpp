#include "csv.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <system_error>

#include "number_text.hpp"

namespace vorta::graf {

namespace {

constexpr const char* kEnd = "\r\n";

// A missing value is an empty field.
std::string value(const Real& v, int decimals) { return v ? fixed(*v, decimals) : ""; }
std::string value(const Whole& v) { return v ? std::to_string(*v) : ""; }

std::string exponent(const Real& w) { return w ? trimmed_number(*w, 4) : "?"; }

}  // namespace

std::string csv_field(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string spectrum_csv(const ReductionRun& run) {
  std::string out = std::string("stupen,hladina,relativni moment M/MM [1],cykly hridele spojky [1]") + kEnd;
  auto rows = [&](const std::string& stage, const std::array<Real, kLevels>& cycles) {
    for (size_t l = 0; l < cycles.size(); ++l)
      out += csv_field(stage) + "," + std::to_string(l + 1) + "," + value(run.level_torques[l], 2) + "," +
             value(cycles[l], 0) + kEnd;
  };
  for (const StageRow& s : run.stages) rows(stage_name(s), s.cycles);
  rows("CEL.", run.total_cycles);
  return out;
}

std::string stages_csv(const ReductionRun& run, const InputData& input) {
  std::string out = "stupen";
  for (size_t k = 0; k < 6; ++k)
    out += ",MI" + std::to_string(k + 1) + " W=" + exponent(input.W[k]) + " [1]";
  out += std::string(",TAU [1],LAM [1],NY [1],DZETA [1],NRAZ [1],TR [s],ETA [1],PSI [1],C [1],") +
         "prevod v prevodovce [1],celkovy prevod [1],MOMENTOVY [1],CYKLOVY [1]" + kEnd;
  for (const StageRow& s : run.stages) {
    out += csv_field(stage_name(s));
    for (const Real& mi : s.MI) out += "," + value(mi, 3);
    for (const Real& v : {s.TAU, s.LAM, s.NY, s.DZETA}) out += "," + value(v, 3);
    out += "," + value(s.NRAZ) + "," + value(s.TR, 2) + "," + value(s.ETA, 2) + "," + value(s.PSI, 3) + "," +
           value(s.C, 0) + "," + value(s.UIG, 3) + "," + value(s.UC, 3) + "," + value(s.MOMENTOVY, 3) + "," +
           value(s.CYKLOVY, 3) + kEnd;
  }
  return out;
}

bool write_file_replacing(const std::filesystem::path& path, std::string_view content, std::string& error) {
  namespace fs = std::filesystem;
  std::random_device random;
  const fs::path temporary =
      path.parent_path() / ("." + path.filename().string() + ".tmp" + std::to_string(random() % 1000000));
  {
    errno = 0;
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) {
      error = "soubor " + path.string() + " nelze vytvorit: " + (errno ? std::strerror(errno) : "chyba zapisu");
      return false;
    }
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.close();
    if (!out) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      error = "soubor " + path.string() + " nelze zapsat";
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temporary, path, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    error = "soubor " + path.string() + " nelze zapsat: " + ec.message();
    return false;
  }
  return true;
}

bool write_csv_files(const ResultFile& file, const std::filesystem::path& folder,
                     std::vector<std::filesystem::path>& written, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec || !std::filesystem::is_directory(folder)) {
    error = "slozku " + folder.string() + " nelze vytvorit" + (ec ? ": " + ec.message() : "");
    return false;
  }
  for (const ReductionRun& run : file.runs) {
    const std::string n = std::to_string(run.reduction_stage);
    const auto spectrum = folder / ("spectrum_run" + n + ".csv");
    const auto stages = folder / ("stages_run" + n + ".csv");
    if (!write_file_replacing(spectrum, spectrum_csv(run), error)) return false;
    written.push_back(spectrum);
    if (!write_file_replacing(stages, stages_csv(run, file.input), error)) return false;
    written.push_back(stages);
  }
  return true;
}

}  // namespace vorta::graf
