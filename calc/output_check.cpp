#include "output_check.hpp"

#include <filesystem>
#include <set>
#include <utility>

#include "classic_files.hpp"

namespace vorta::calc {

namespace {

// The option (or the job's field) of an output of a part: "--json" or "JOB.toml: [[computation]] 2: json".
std::string option_of(const Part& part, const char* name) {
  return part.where.empty() ? std::string("--") + name : part.where + name;
}

// The print and result file names of one computation (empty: not wanted).
struct ClassicNames {
  std::size_t part = 0;
  std::string print, result;
};

// The classic file names of every computation of the parts that write them, in the order of
// the study.
std::vector<ClassicNames> classic_names(const std::vector<Part>& parts, const StudyPlan& study) {
  std::vector<ClassicNames> names;
  for (std::size_t k = 0; k < study.size(); ++k) {
    const std::size_t p = study.part_of(k);
    const Outputs& o = parts[p].outputs;
    if (o.print.empty() && o.result.empty()) continue;
    const Planned planned = study.computation(k);
    names.push_back({p, o.print.empty() ? "" : expand_name(o.print, planned),
                     o.result.empty() ? "" : expand_name(o.result, planned)});
  }
  return names;
}

// Several computations into one classic file would replace each other, and a print file must
// not be a result file or a JSON document.
std::string names_kept_apart(const std::vector<Part>& parts, const std::vector<ClassicNames>& computations) {
  std::set<std::string> classic;
  for (const auto& [option, wanted, name_of] :
       {std::tuple{"--print", &Outputs::print, &ClassicNames::print}, {"--result", &Outputs::result, &ClassicNames::result}}) {
    std::set<std::string> names;
    std::size_t count = 0;
    std::string pattern;
    for (const ClassicNames& computation : computations) {
      const std::string& name = computation.*name_of;
      if (name.empty()) continue;
      pattern = parts[computation.part].outputs.*wanted;
      names.insert(name);
      ++count;
    }
    if (names.size() != count)
      return std::string(option) + " " + pattern + ": " + std::to_string(count) +
             " vypoctu do stejnych souboru; pouzijte {n}, {vehicle}, {conditions} nebo {aggregate}";
    for (const std::string& name : names)
      if (!classic.insert(name).second) return "--print a --result: tiskovy soubor a soubor vysledku maji stejne jmeno " + name;
  }
  for (const Part& part : parts)
    if (!part.outputs.json.empty() && classic.contains(part.outputs.json))
      return "--json " + part.outputs.json + ": stejne jmeno jako tiskovy soubor nebo soubor vysledku";
  return {};
}

// The input an output file would replace (a vehicle file or the job file), or empty.
std::string input_replaced(const std::string& output, const std::set<std::string>& inputs) {
  for (const std::string& input : inputs) {
    std::error_code ec;
    if (std::filesystem::equivalent(output, input, ec)) return input;
  }
  return {};
}

// No output replaces a file the study reads.
std::string inputs_kept(const std::vector<Part>& parts, const StudyPlan& study, const std::vector<ClassicNames>& computations,
                        const std::string& job_file) {
  std::set<std::string> inputs;
  for (std::size_t p = 0; p < study.parts(); ++p)
    for (std::string& file : study.part(p).vehicle_files()) inputs.insert(std::move(file));
  if (!job_file.empty()) inputs.insert(job_file);
  // The option (or the job's field) and the file of every output.
  std::vector<std::pair<std::string, std::string>> outputs;
  for (const ClassicNames& computation : computations) {
    const Part& part = parts[computation.part];
    if (!computation.print.empty()) outputs.emplace_back(option_of(part, "print"), computation.print);
    if (!computation.result.empty()) outputs.emplace_back(option_of(part, "result"), computation.result);
  }
  for (const Part& part : parts) {
    if (!part.outputs.json.empty() && part.outputs.json != "-") outputs.emplace_back(option_of(part, "json"), part.outputs.json);
    if (!part.outputs.csv.empty())
      for (const auto table : {CsvTable::Runs, CsvTable::Stages, CsvTable::Spectrum, CsvTable::Components, CsvTable::ComponentStages})
        outputs.emplace_back(option_of(part, "csv"), (std::filesystem::path(part.outputs.csv) / csv_file_name(table)).string());
  }
  for (const auto& [option, file] : outputs)
    if (const std::string input = input_replaced(file, inputs); !input.empty())
      return option + " " + file + ": vystup by prepsal vstupni soubor " + input;
  return {};
}

}  // namespace

std::string check_outputs(const std::vector<Part>& parts, const StudyPlan& study, const std::string& job_file) {
  for (const Part& part : parts) {
    if (!part.outputs.any()) return "neni pozadovan zadny vystup (--print, --result, --json, --csv)";
    // The classic files hold one use; a mix is given in JSON and CSV.
    if (!part.options.mixes.empty() && (!part.outputs.print.empty() || !part.outputs.result.empty()))
      return (part.where.empty() ? std::string("--mix") : part.where + "mix") +
             ": smes se zapisuje jen do --json a --csv, ne do --print a --result";
  }
  const std::vector<ClassicNames> computations = classic_names(parts, study);
  if (std::string e = names_kept_apart(parts, computations); !e.empty()) return e;
  // Standard output takes the JSON only.
  for (const Part& part : parts)
    for (const auto& [name, file] : {std::pair{"--print", &part.outputs.print}, {"--result", &part.outputs.result}})
      if (*file == "-") return std::string(name) + " -: na standardni vystup jde jen --json -";
  return inputs_kept(parts, study, computations, job_file);
}

std::string csv_styles(const std::vector<Part>& parts, std::vector<CsvStyle>& styles) {
  styles.assign(parts.size(), CsvStyle{});
  for (std::size_t p = 0; p < parts.size(); ++p) {
    const Outputs& o = parts[p].outputs;
    if (std::string e = vorta::csv_style(o.csv_separator, o.decimal_comma, styles[p]); !e.empty())
      return parts[p].where.empty() ? "--csv-sep " + e : parts[p].where + "csv_sep " + e;
    for (std::size_t q = 0; q < p; ++q)
      if (!o.csv.empty() && parts[q].outputs.csv == o.csv &&
          (styles[q].separator != styles[p].separator || styles[q].point != styles[p].point))
        return "--csv " + o.csv + ": casti studie zapisuji tutez slozku s ruznym oddelovacem";
  }
  return {};
}

}  // namespace vorta::calc
