/*
 * Writes the outputs of computed studies: the classic print and result files through a console
 * that writes files instead of talking to a terminal, one JSON document of every computation, and
 * three CSV tables keyed by computation and run. The floats of the reports go out through
 * shortest(), so JSON and CSV show the same digits without an exponent. Each JSON builder in the
 * unnamed namespace turns one part of a Done (request, vehicle record, run) into an object, and
 * study_json() assembles them. key() and csv_text() give the leading columns shared by every CSV
 * row. The writers return an empty string on success and a message otherwise, and the CSV tables
 * reach disk through write_whole_file().
 */
#include "outputs.hpp"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "compute/trip_values.hpp"
#include "console/console.hpp"
#include "console/program_stop.hpp"
#include "report/computation_reports.hpp"
#include "report/page_header.hpp"
#include "report/report_common.hpp"
#include "report/result_file.hpp"

namespace vorta::calc {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// std::to_chars without a format gives the shortest text that reads back as the same float, but it
// switches to an exponent for very large or small values; that case is rewritten below by moving
// the decimal point by the exponent.
std::string shortest(float value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  const std::string text(buffer, result.ptr);
  const auto e = text.find('e');
  if (e == std::string::npos) return text;
  // The shortest digits written out without an exponent: a million kilometres reads 1000000
  // in every table program.
  std::string mantissa = text.substr(0, e);
  const int exponent = std::stoi(text.substr(e + 1));
  const bool negative = mantissa[0] == '-';
  if (negative) mantissa.erase(0, 1);
  const auto dot = mantissa.find('.');
  std::string digits = mantissa;
  // point counts the digits before the decimal point; a mantissa without a dot is all whole
  // digits.
  int point = static_cast<int>(mantissa.size());
  if (dot != std::string::npos) {
    digits.erase(dot, 1);
    point = static_cast<int>(dot);
  }
  // Worked: "1e+06" gives digits "1" and point 1+6=7, so six zeros are appended: "1000000".
  // "1.5e-07" gives digits "15" and point 1-7=-6, so "0." is followed by six zeros: "0.00000015".
  point += exponent;
  std::string plain;
  // A point inside the digits, such as digits "12345" with point 3, gives "123.45".
  if (point <= 0)
    plain = "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
  else if (point >= static_cast<int>(digits.size()))
    plain = digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0');
  else
    plain = digits.substr(0, static_cast<std::size_t>(point)) + "." + digits.substr(static_cast<std::size_t>(point));
  // The sign taken off before the digits were counted is put back in front.
  return negative ? "-" + plain : plain;
}

namespace {

// The float's shortest text read as a double: JSON then shows exactly that text.
Json number(float value) { return Json(std::strtod(shortest(value).c_str(), nullptr)); }

template <typename Array>
Json numbers(const Array& values, std::size_t count) {
  Json list = Json::array();
  // At most count values, and fewer when the array is shorter, so a count taken from the record
  // cannot index past the array.
  for (std::size_t k = 0; k < count && k < values.size(); ++k) list.push_back(number(values[k]));
  return list;
}

std::string trimmed(const std::string& text) {
  // Only trailing blanks go and leading ones stay; a text of blanks only becomes empty.
  const auto end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// The vehicle file's name without its folders and extension, which is what {vehicle} stands for.
std::string vehicle_stem(const Planned& planned) { return fs::path(planned.vehicle_file).stem().string(); }

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  // Each search resumes after the inserted text, so a replacement that itself holds `from` is not
  // replaced again and the loop ends.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

std::string conditions_for_name(const Planned& planned) {
  // A '/' in the conditions text becomes '-', so {conditions} cannot add folders to a file name.
  std::string text = planned.conditions_text;
  replace_all(text, "/", "-");
  return text;
}

Json vehicle_json(const BasicData& d) {
  // Texts are trimmed and every float goes through number(); UIG holds one ratio per gearbox
  // speed, NR of them, and a negative NR gives an empty list.
  Json v;
  v["VOZIDLO"] = trimmed(d.VOZIDLO);
  v["MOTOR"] = trimmed(d.MOTOR);
  v["PREVODOVKA"] = trimmed(d.PREVODOVKA);
  v["DRUH_MOTORU"] = std::string(1, d.DRUH_MOTORU);
  for (auto [name, value] : {std::pair{"MM", d.MM}, {"NM", d.NM}, {"LW", d.LW}, {"NL", d.NL}, {"GP", d.GP},
                             {"GN", d.GN}, {"MS", d.MS}})
    v[name] = number(value);
  v["UIS"] = numbers(d.UIS, 3);
  v["NS"] = d.NS;
  v["NP"] = d.NP;
  v["NZ"] = d.NZ;
  v["NC"] = d.NC;
  v["UIG"] = numbers(d.UIG, static_cast<std::size_t>(std::max<int>(d.NR, 0)));
  v["UID"] = numbers(d.UID, 2);
  for (auto [name, value] : {std::pair{"DMD", d.DMD}, {"UIK", d.UIK}, {"DND", d.DND}, {"UIR", d.UIR},
                             {"RD", d.RD}, {"GK", d.GK}})
    v[name] = number(value);
  return v;
}

Json units_json() {
  return Json{{"MM", "N.m"},      {"NM", "1/min"},         {"LW", "kW"},           {"NL", "1/min"},
              {"GP", "kg"},       {"GN", "kg"},            {"MS", "N.m"},          {"RD", "m"},
              {"GK", "kg"},       {"LC", "km"},            {"TR", "s"},            {"TAU", "1"},
              {"LAM", "1"},       {"NY", "1 (x NL)"},      {"DZETA", "1 (x MM)"},  {"NRAZ", "1/100 km"},
              {"ETA", "1"},       {"PSI", "1"},            {"C", "revolutions at the aggregate input"},
              {"MI", "1 (x MM)"}, {"MIS", "1 (x MM)"},     {"levels", "1 (x MM)"}, {"cycles", "engine revolutions"},
              {"percent", "%"},   {"torque_at_aggregate_Nm", "N.m"},
              {"cycles_at_aggregate", "revolutions at the aggregate input"},
              {"total_cycles", "engine revolutions"}, {"time_s", "s"}, {"distance_km", "km"},
              {"speed_kmh", "km/h"}};
}

Json request_json(const Planned& p, const Computation& c) {
  // What was asked: the vehicle, the conditions, the aggregate, the special requirements, the free
  // model when it applies, and what the command line set.
  const Request& r = p.request;
  Json q;
  q["vehicle_file"] = p.vehicle_file;
  q["conditions"] = p.conditions_text;
  q["condition_codes"] = Json::array({r.conditions.S[0], r.conditions.S[1]});
  q["aggregate"] = p.aggregate;
  q["path_shares"] = numbers(c.special.LAMD, 2);
  const SpecialRequirements& s = r.special;
  Json special;
  special["LC"] = number(s.LC);
  special["ZPAT"] = number(s.ZPAT);
  special["PLIZ"] = number(s.PLIZ);
  special["FI"] = number(s.FI);
  special["W"] = numbers(s.W, kExponents);
  special["EPSLC"] = s.respect_unloaded;
  // Per gearbox speed of the record, as set; the values per stage of the list are in the runs.
  const auto speeds = static_cast<std::size_t>(std::clamp<int>(r.data.NR, 0, kMaxStages));
  special["NY"] = numbers(s.NY, speeds);
  special["TR"] = numbers(s.TR, speeds);
  special["ETA"] = numbers(s.ETA, speeds);
  q["special"] = special;
  // The BETA, GAMA and DELTA lists are written only when the first condition code is 0.
  if (r.conditions.S[0] == 0) {
    q["free_model"] = Json{{"BETA", numbers(r.conditions.BETA, 6)},
                           {"GAMA", numbers(r.conditions.GAMA, 6)},
                           {"DELTA", numbers(r.conditions.DELTA, 6)}};
  }
  // Both start as empty objects, so a computation with no settings or data shows {} rather than
  // null.
  Json set = Json::object(), data = Json::object();
  for (const auto& [name, value] : p.settings) set[name] = value;
  for (const auto& [name, value] : p.data) data[name] = value;
  q["set"] = set;
  q["data"] = data;
  return q;
}

Json run_json(const Computation& c, const RunResults& run) {
  // The rows of the stages are as many as report::stage_rows() gives; they are followed by the run
  // summary, the torque levels, the total cycles and the trip.
  const BasicData& d = c.data;
  const SpecialRequirements& s = c.special;
  Json j;
  j["run"] = run.run;
  j["KRED"] = c.stages.KRED;
  j["NRED"] = c.stages.NRED;
  // Runs are numbered from 1, so run r takes its path share from LAMD[r-1].
  j["path_share"] = number(s.LAMD[static_cast<std::size_t>(run.run - 1)]);
  const std::array<float, kLevels> levels = report::level_torques();
  Json stages = Json::array();
  for (int i = 0; i < report::stage_rows(run); ++i) {
    const auto k = static_cast<std::size_t>(i);
    Json st;
    st["label"] = run.labels[k];
    st["TAU"] = number(run.TAU[k]);
    st["LAM"] = number(run.LAM[k]);
    st["NY"] = number(run.NYR[k]);
    st["DZETA"] = number(run.DZETA[k]);
    st["NRAZ"] = run.NRAZ[k];
    st["TR"] = number(s.TR[k]);
    st["ETA"] = number(s.ETA[k]);
    st["PSI"] = number(run.PSI[k]);
    st["C"] = number(run.C[k]);
    st["MI"] = numbers(run.MI[k], kExponents);
    st["gearbox_ratio"] = number(report::gearbox_ratio(c, run, i));
    st["overall_ratio"] = number(report::overall_ratio(c, run, i));
    st["MOMENTOVY"] = number(run.MOMENTOVY[k]);
    st["CYKLOVY"] = number(run.CYKLOVY[k]);
    // Index 0 of cycles and percent holds the totals of the run (written as total_cycles below),
    // so stage k is found at k+1.
    const auto& cycles = run.cycles[k + 1];
    st["cycles"] = numbers(cycles, kLevels);
    st["percent"] = numbers(run.percent[k + 1], kLevels);
    Json torque = Json::array(), at_aggregate = Json::array();
    for (std::size_t l = 0; l < kLevels; ++l) {
      // The torque of level l in N.m is the relative level times MM times the stage's MOMENTOVY;
      // the cycles at the aggregate are the stage's cycles divided by CYKLOVY, and 0 when CYKLOVY
      // is 0.
      torque.push_back(number(levels[l] * d.MM * run.MOMENTOVY[k]));
      at_aggregate.push_back(number(run.CYKLOVY[k] != 0.0f ? cycles[l] / run.CYKLOVY[k] : 0.0f));
    }
    st["torque_at_aggregate_Nm"] = torque;
    st["cycles_at_aggregate"] = at_aggregate;
    stages.push_back(st);
  }
  j["stages"] = stages;
  j["summary"] = Json{{"TAUC", number(run.TAUC)},   {"LAMC", number(run.LAMC)}, {"NYC", number(run.NYC)},
                      {"DZETC", number(run.DZETC)}, {"NRAZC", run.NRAZC},       {"PDR", number(run.PDR)},
                      {"ETAC", number(run.ETAC)},   {"EPSLC", number(run.EPSLC)}, {"CC", number(run.CC)},
                      {"MIS", numbers(run.MIS, kExponents)}, {"ratio_range", number(report::ratio_range(d))}};
  j["levels"] = numbers(levels, kLevels);
  j["total_cycles"] = numbers(run.cycles[0], kLevels);
  j["trip"] = Json{{"time_s", number(run.time_s)},
                   {"distance_km", number(run.distance_km)},
                   {"speed_kmh", number(run.speed_kmh)}};
  return j;
}

}  // namespace

bool names_each_computation(const std::string& pattern) {
  // True when any of {n}, {vehicle}, {conditions} or {aggregate} occurs, that is, when the name
  // can differ between computations.
  return pattern.find("{n}") != std::string::npos || pattern.find("{vehicle}") != std::string::npos ||
         pattern.find("{conditions}") != std::string::npos || pattern.find("{aggregate}") != std::string::npos;
}

std::string expand_name(const std::string& pattern, const Planned& planned) {
  // The placeholders are replaced one after another, each wherever it occurs; a pattern without
  // any comes back unchanged.
  std::string name = pattern;
  replace_all(name, "{vehicle}", vehicle_stem(planned));
  replace_all(name, "{conditions}", conditions_for_name(planned));
  replace_all(name, "{aggregate}", planned.aggregate);
  replace_all(name, "{n}", std::to_string(planned.n));
  return name;
}

std::string write_classic_files(const Done& done, const std::string& print_name, const std::string& result_name) {
  // The console reads from an empty stream and writes its screen output to a string, so the
  // dialogue's report writers run without a terminal and only the files they create remain.
  std::istringstream keyboard;
  std::ostringstream screen;
  Console console(keyboard, screen);
  // Without a clock the headers get a default Date.
  const Date date = console.clock ? console.clock() : Date{};
  const Request& request = done.planned->request;
  const bool print = !print_name.empty(), result = !result_name.empty();
  try {
    if (print) console.create(kPrintFile, print_name);
    if (result) console.create(kResultFile, result_name);
    // As the dialogue: the header and the echo of the input, part one of the result file,
    // then the reports of the runs.
    std::int16_t page = 0;
    // The page count starts at 0, is 1 after the print header, and is then handed on to the run
    // reports.
    if (print) {
      ++page;
      write_page_header(console, kPrintFile, request, date, page, 0);
      write_input_echo(console, kPrintFile, request);
    }
    if (result) write_result_part_one(console, kResultFile, request);
    write_run_reports(console, request, done.computation, date, ReportTargets{print, false, result}, page);
    console.close_all();
  } catch (const ProgramStop& stop) {
    console.abandon_all();
    return std::string(kProgram) + ": " + (stop.message.empty() ? "chyba souboru" : stop.message);
  }
  return {};
}

std::string study_json(const std::vector<const Done*>& computed) {
  // There is one object per computation, in the order given; the document is dumped with an indent
  // of one space and ends with a newline.
  Json document;
  document["program"] = kProgram;
  document["version"] = VORTA_VERSION;
  Json list = Json::array();
  for (const Done* done : computed) {
    const Computation& c = done->computation;
    Json j;
    j["n"] = done->planned->n;
    j["request"] = request_json(*done->planned, c);
    j["vehicle"] = vehicle_json(done->planned->request.data);
    Json notices = Json::array();
    // The first character of each notice is dropped, and an empty notice stays empty.
    for (const std::string& notice : c.notices) notices.push_back(notice.substr(notice.empty() ? 0 : 1));
    j["notices"] = notices;
    j["units"] = units_json();
    Json runs = Json::array();
    // Runs that are not marked reported are left out, as they are in the CSV tables.
    for (const RunResults& run : c.runs)
      if (run.reported) runs.push_back(run_json(c, run));
    j["runs"] = runs;
    // Computations that combine their runs also get the trip worked out from TSUM over LC.
    if (c.combined) {
      const CombinedTrip trip = combined_trip(c.TSUM, c.special.LC);
      j["combined_trip"] = Json{{"time_s", number(trip.time_s)},
                                {"distance_km", number(trip.distance_km)},
                                {"speed_kmh", number(trip.speed_kmh)}};
    }
    list.push_back(j);
  }
  document["computations"] = list;
  return document.dump(1) + "\n";
}

namespace {

std::string csv_text(const std::string& text) {
  // A text is quoted only when it holds a comma, a quote or a line end, and quotes inside are
  // doubled, so a"b becomes "a""b".
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char ch : text) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
  return quoted + "\"";
}

// What the command line set for a computation, "UIK=4.11;TR=2": tells the rows of a sweep apart.
std::string varied(const Planned& p) {
  // Data entries come before settings, each in the order its list holds, joined by ';'; the text
  // is empty when the command line set nothing.
  std::string text;
  for (const auto* list : {&p.data, &p.settings})
    for (const auto& [name, value] : *list) text += (text.empty() ? "" : ";") + name + "=" + value;
  return text;
}

// The key columns of every row.
std::string key(const Done& done, const RunResults& run) {
  // The aggregate goes in unquoted and LC goes through shortest(); the eight fields follow the
  // order of kKeyHeader.
  const Planned& p = *done.planned;
  return std::to_string(p.n) + "," + csv_text(p.vehicle_file) + "," + csv_text(trimmed(p.request.data.VOZIDLO)) +
         "," + csv_text(p.conditions_text) + "," + p.aggregate + "," + shortest(done.computation.special.LC) + "," +
         csv_text(varied(p)) + "," + std::to_string(run.run);
}

constexpr const char* kKeyHeader = "computation,vehicle_file,vehicle,conditions,aggregate,LC_km,settings,run";

}  // namespace

std::string write_csv_files(const std::vector<const Done*>& computed, const std::string& folder) {
  // An existing folder is no fault. All three tables are built in memory and then written one by
  // one; a write fault returns at once and leaves the tables written before it in place.
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return std::string(kProgram) + ": " + folder + ": slozku nelze vytvorit (" + ec.message() + ")";
  std::ostringstream runs, stages, spectrum;
  // Each header lists its columns in the order the rows below write them; it names six MIS and six
  // MI columns for the elements the loops over MIS and MI write.
  runs << kKeyHeader
       << ",KRED,NRED,path_share,TAUC,LAMC,NYC,DZETC,NRAZC_per_100km,PDR,ETAC,EPSLC,CC,MIS1,MIS2,MIS3,MIS4,MIS5,MIS6,"
          "ratio_range,time_s,distance_km,speed_kmh\n";
  stages << kKeyHeader
         << ",stage,label,TAU,LAM,NY,DZETA,NRAZ_per_100km,TR_s,ETA,PSI,C,MI1,MI2,MI3,MI4,MI5,MI6,gearbox_ratio,"
            "overall_ratio,MOMENTOVY,CYKLOVY\n";
  spectrum << kKeyHeader
           << ",stage,label,level,relative_torque,torque_Nm,cycles,percent,cycles_at_aggregate\n";
  const std::array<float, kLevels> levels = report::level_torques();
  for (const Done* done : computed) {
    const Computation& c = done->computation;
    for (const RunResults& run : c.runs) {
      if (!run.reported) continue;
      // The key is built once per run; stage and spectrum rows extend it by the stage number
      // (counted from 1) and the label.
      const std::string k = key(*done, run);
      runs << k << "," << c.stages.KRED << "," << c.stages.NRED << ","
           << shortest(c.special.LAMD[static_cast<std::size_t>(run.run - 1)]);
      for (float v : {run.TAUC, run.LAMC, run.NYC, run.DZETC}) runs << "," << shortest(v);
      runs << "," << run.NRAZC;
      for (float v : {run.PDR, run.ETAC, run.EPSLC, run.CC}) runs << "," << shortest(v);
      for (float v : run.MIS) runs << "," << shortest(v);
      runs << "," << shortest(report::ratio_range(c.data)) << "," << shortest(run.time_s) << ","
           << shortest(run.distance_km) << "," << shortest(run.speed_kmh) << "\n";
      for (int i = 0; i < report::stage_rows(run); ++i) {
        const auto s = static_cast<std::size_t>(i);
        const std::string stage_key = k + "," + std::to_string(i + 1) + "," + csv_text(run.labels[s]);
        stages << stage_key;
        for (float v : {run.TAU[s], run.LAM[s], run.NYR[s], run.DZETA[s]}) stages << "," << shortest(v);
        stages << "," << run.NRAZ[s];
        for (float v : {c.special.TR[s], c.special.ETA[s], run.PSI[s], run.C[s]}) stages << "," << shortest(v);
        for (float v : run.MI[s]) stages << "," << shortest(v);
        stages << "," << shortest(report::gearbox_ratio(c, run, i)) << ","
               << shortest(report::overall_ratio(c, run, i)) << "," << shortest(run.MOMENTOVY[s]) << ","
               << shortest(run.CYKLOVY[s]) << "\n";
        // There is one spectrum row per torque level of the stage, numbered from 1, with the same
        // torque and aggregate cycles as the JSON gives.
        for (std::size_t l = 0; l < kLevels; ++l) {
          const float cycles = run.cycles[s + 1][l];
          spectrum << stage_key << "," << l + 1 << "," << shortest(levels[l]) << ","
                   << shortest(levels[l] * c.data.MM * run.MOMENTOVY[s]) << "," << shortest(cycles) << ","
                   << shortest(run.percent[s + 1][l]) << ","
                   << shortest(run.CYKLOVY[s] != 0.0f ? cycles / run.CYKLOVY[s] : 0.0f) << "\n";
        }
      }
    }
  }
  const fs::path dir(folder);
  for (const auto& [name, text] : {std::pair{"runs.csv", runs.str()}, {"stages.csv", stages.str()},
                                   {"spectrum.csv", spectrum.str()}})
    if (std::string e = write_whole_file((dir / name).string(), text); !e.empty()) return e;
  return {};
}

std::string write_whole_file(const std::string& name, const std::string& text) {
  // A name of "-" writes to standard output, and a fault shows in the stream's state after the
  // flush.
  if (name == "-") {
    std::cout << text;
    std::cout.flush();
    return std::cout ? std::string() : std::string(kProgram) + ": standardni vystup nelze zapsat";
  }
  // The text goes to a temporary file beside the target, named with the process id, which is then
  // renamed over the target, so readers see either the old file or the complete new one.
  const std::string temp = name + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing before the check makes a fault of the final flush count as well; on a fault the
    // temporary file is removed.
    out.close();
    if (!out) {
      std::remove(temp.c_str());
      return std::string(kProgram) + ": " + name + ": soubor nelze zapsat";
    }
  }
  std::error_code ec;
  // A failed rename also removes the temporary file and leaves any file already under that name as
  // it was.
  fs::rename(temp, name, ec);
  if (ec) {
    std::remove(temp.c_str());
    return std::string(kProgram) + ": " + name + ": soubor nelze zapsat (" + ec.message() + ")";
  }
  return {};
}

}  // namespace vorta::calc
