/*
 * Turns a reduction run of a result file into CSV text, using the style's separator and decimal
 * point, and writes those texts to files. The Cell functor formats each optional value as the file
 * printed it. Each row starts with the same context fields: vehicle, LC, aggregate and conditions.
 * write_csv_files names two files per run and hands each text to write_file_replacing, which goes
 * through files::OutputFile and turns each failure cause into a message.
 */
#include "csv.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>

#include "files/output_file.hpp"
#include "format/charset.hpp"
#include "page_numbers.hpp"
#include "page_text.hpp"

namespace vorta::graf {

namespace {

constexpr const char* kEnd = "\r\n";

// A value as the file printed it (missing: an empty field); from a study of vorta-calc, where
// every value is complete, in its shortest exact form.
struct Cell {
  const ResultFile& file;
  const CsvStyle& style;
  // A missing value gives an empty field. Values from a study are printed by std::to_chars without
  // a precision, which gives the shortest text that reads back to the same double; other values
  // are fixed to `decimals` places.
  std::string operator()(const Real& v, int decimals) const {
    if (!v) return "";
    std::string text;
    if (file.from_study) {
      char buffer[64];
      text.assign(buffer, std::to_chars(buffer, buffer + sizeof buffer, *v).ptr);
    } else {
      text = fixed(*v, decimals);
    }
    // The point is swapped after formatting, so both branches get the style's point; for example,
    // 3.420 becomes 3,420.
    if (style.point != '.') std::replace(text.begin(), text.end(), '.', style.point);
    return text;
  }
  std::string operator()(const Whole& v) const { return v ? std::to_string(*v) : ""; }
};

// A missing exponent prints as ? inside the column title.
std::string exponent(const Real& w) { return w ? trimmed_number(*w, 4) : "?"; }

// The columns every row starts with: which vehicle, trip, aggregate and conditions it is of.
std::string context_header(char sep) {
  // These four titles must match, in order and count, the four fields that context() writes, each
  // followed by the separator.
  return std::string("vozidlo") + sep + "LC [km]" + sep + "agregat" + sep + "podminky" + sep;
}

// A use of a mix is of its own conditions.
const std::string& conditions_of(const ResultFile& file, const ReductionRun& run) {
  return run.conditions.empty() ? file.conditions : run.conditions;
}

std::string context(const ResultFile& file, const ReductionRun& run, const CsvStyle& style) {
  const Cell cell{file, style};
  const char sep = style.separator;
  // Vehicle and aggregate names are unpadded and converted from CP1250 to UTF-8 before csv_field
  // handles the separator; LC is written with no decimals.
  return csv_field(cp1250_to_utf8(unpadded(file.input.vehicle)), sep) + sep + cell(file.input.LC, 0) + sep +
         csv_field(cp1250_to_utf8(unpadded(file.input.aggregate_name)), sep) + sep +
         csv_field(conditions_of(file, run), sep) + sep;
}

}  // namespace

std::string spectrum_csv(const ReductionRun& run, const ResultFile& file, const CsvStyle& style) {
  const Cell cell{file, style};
  const char sep = style.separator;
  std::string out = context_header(sep) + "stupen" + sep + "hladina" + sep + "relativni moment M/MM [1]" + sep +
                    "cykly hridele spojky [1]" + kEnd;
  // The context is the same for every row of a run, so it is built once and prefixed to each row.
  const std::string start = context(file, run, style);
  // Writes one row per level: the level is numbered from 1, the relative torque has two decimals
  // and the cycles have none.
  auto rows = [&](const std::string& stage, const std::array<Real, kLevels>& cycles) {
    for (size_t l = 0; l < cycles.size(); ++l)
      out += start + csv_field(stage, sep) + sep + std::to_string(l + 1) + sep + cell(run.level_torques[l], 2) + sep +
             cell(cycles[l], 0) + kEnd;
  };
  for (const StageRow& s : run.stages) rows(cp1250_to_utf8(stage_name(s)), s.cycles);
  // The total row follows all stage rows under the fixed name CEL.
  rows("CEL.", run.total_cycles);
  return out;
}

std::string stages_csv(const ReductionRun& run, const ResultFile& file, const CsvStyle& style) {
  const Cell cell{file, style};
  const char sep = style.separator;
  std::string out = context_header(sep) + "stupen";
  // The six MI column titles each carry the matching input exponent W[k] next to the MI number.
  for (size_t k = 0; k < 6; ++k)
    out += sep + ("MI" + std::to_string(k + 1) + " W=" + exponent(file.input.W[k]) + " [1]");
  // These thirteen titles must stay in the same order as the thirteen values written for each
  // stage below.
  for (const char* title : {"TAU [1]", "LAM [1]", "NY [1]", "DZETA [1]", "NRAZ [1]", "TR [s]", "ETA [1]", "PSI [1]",
                            "C [1]", "prevod v prevodovce [1]", "celkovy prevod [1]", "MOMENTOVY [1]", "CYKLOVY [1]"})
    out += sep + std::string(title);
  out += kEnd;
  const std::string start = context(file, run, style);
  for (const StageRow& s : run.stages) {
    out += start + csv_field(cp1250_to_utf8(stage_name(s)), sep);
    for (const Real& mi : s.MI) out += sep + cell(mi, 3);
    for (const Real& v : {s.TAU, s.LAM, s.NY, s.DZETA}) out += sep + cell(v, 3);
    // NRAZ goes through the one-argument Whole overload, so it is written as an integer without
    // decimals.
    out += sep + cell(s.NRAZ) + sep + cell(s.TR, 2) + sep + cell(s.ETA, 2) + sep + cell(s.PSI, 3) + sep + cell(s.C, 0) +
           sep + cell(s.UIG, 3) + sep + cell(s.UC, 3) + sep + cell(s.MOMENTOVY, 3) + sep + cell(s.CYKLOVY, 3) + kEnd;
  }
  return out;
}

bool write_file_replacing(const std::filesystem::path& path, std::string_view content, std::string& error,
                          const std::vector<std::filesystem::path>& inputs, bool replace_read_only) {
  const std::string name = path.string();
  std::vector<std::string> input_names;
  for (const std::filesystem::path& input : inputs) input_names.push_back(input.string());
  files::OutputOptions options;
  options.remove_stale = true;
  options.inputs = input_names;
  options.replace_read_only = replace_read_only;
  files::OutputFile output;
  files::Fault fault = output.open(name, options);
  // A system fault at open means the file could not be created at all, so it gets its own message
  // and nothing is written.
  if (fault.cause == files::Cause::System) {
    error = "soubor " + name + " nelze vytvorit: " + std::strerror(fault.error);
    return false;
  }
  // Each step runs only while no fault has occurred, so the first fault's cause picks the message;
  // commit puts the completed file in place.
  if (!fault) fault = output.write(content);
  if (!fault) fault = output.commit();
  switch (fault.cause) {
    case files::Cause::None: return true;
    case files::Cause::IsInput:
      // fault.input indexes the inputs passed in, and input_names was built in the same order.
      error = "soubor " + name + " by prepsal vstupni soubor " + input_names[fault.input];
      break;
    case files::Cause::NoReader: error = "soubor " + name + " nelze zapsat: rouru nikdo necte"; break;
    case files::Cause::NotAFile:
      error = "soubor " + name + " nelze zapsat: neni obycejny soubor, ale " + files::kind_name(fault.kind);
      break;
    case files::Cause::ReadOnly:
      error = "soubor " + name + " nelze zapsat: je jen pro cteni (prepise jej volba --replace-read-only)";
      break;
    case files::Cause::ForeignLink:
      error = "soubor " + name + " nelze zapsat: odkaz jineho uzivatele ve sdilene slozce se nenasleduje";
      break;
    case files::Cause::System: error = "soubor " + name + " nelze zapsat: " + std::strerror(fault.error); break;
  }
  // Every cause except None ends here with false and the error set.
  return false;
}

bool write_csv_files(const ResultFile& file, const std::string& prefix, const std::filesystem::path& folder,
                     const CsvStyle& style, std::vector<std::filesystem::path>& written, std::string& error,
                     bool replace_read_only) {
  std::error_code ec;
  // Creates the folder and any missing parents; the error_code overload reports failure instead of
  // throwing. is_directory also catches a path that already exists as something other than a
  // folder.
  std::filesystem::create_directories(folder, ec);
  if (ec || !std::filesystem::is_directory(folder)) {
    error = "slozku " + folder.string() + " nelze vytvorit" + (ec ? ": " + ec.message() : "");
    return false;
  }
  // Plain runs come first, then the mix runs; each run gets a spectrum file and a stages file.
  for (const auto* runs : {&file.runs, &file.mix_runs})
    for (std::size_t k = 0; k < runs->size(); ++k) {
      const ReductionRun& run = (*runs)[k];
      // The runs of a mix's uses are told apart by their place in the list.
      const std::string n = runs == &file.mix_runs  ? "mix" + std::to_string(run.reduction_stage)
                            : file.mix_runs.empty() ? "run" + std::to_string(run.reduction_stage)
                                                    : "use" + std::to_string(k + 1);
      const auto spectrum = folder / (prefix + "spectrum_" + n + ".csv");
      const auto stages = folder / (prefix + "stages_" + n + ".csv");
      // The first failure stops the loop; the files already written stay listed in `written`.
      if (!write_file_replacing(spectrum, spectrum_csv(run, file, style), error, {}, replace_read_only)) return false;
      written.push_back(spectrum);
      if (!write_file_replacing(stages, stages_csv(run, file, style), error, {}, replace_read_only)) return false;
      written.push_back(stages);
    }
  return true;
}

}  // namespace vorta::graf
