/*
 * Writes one computation's classic print and result files through a Console whose keyboard and
 * screen are empty string streams, and builds the file names a study writes. expand_name fills a
 * name pattern from the planned computation. write_classic_files opens only the files whose names
 * are not empty. It then writes, in the dialogue's order, the page header and input echo, part one
 * of the result file, and the run reports. A ProgramStop thrown on the way is turned into a
 * returned message, and the files opened so far are abandoned.
 */
#include "classic_files.hpp"

#include <filesystem>
#include <sstream>

#include "console/console.hpp"
#include "console/program_stop.hpp"
#include "report/computation_reports.hpp"
#include "report/page_header.hpp"
#include "report/result_file.hpp"

namespace vorta::calc {

namespace fs = std::filesystem;

namespace {

std::string vehicle_stem(const Planned& planned) { return fs::path(planned.vehicle_file).stem().string(); }

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  // The next search starts just past the inserted text, so a replacement that itself contains
  // `from` is not replaced again; an empty `text` or no match leaves it unchanged.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

std::string conditions_for_name(const Planned& planned) {
  // A road-terrain pair such as "12/16" becomes "12-16", so the slash cannot act as a directory
  // separator in a file name.
  std::string text = planned.conditions_text;
  replace_all(text, "/", "-");
  return text;
}

}  // namespace

std::string expand_name(const std::string& pattern, const Planned& planned) {
  // Every occurrence of each placeholder is replaced; a pattern without any is returned as it is.
  std::string name = pattern;
  replace_all(name, "{vehicle}", vehicle_stem(planned));
  replace_all(name, "{conditions}", conditions_for_name(planned));
  replace_all(name, "{aggregate}", planned.aggregate);
  replace_all(name, "{n}", std::to_string(planned.n));
  return name;
}

std::string write_classic_files(const Done& done, const std::string& print_name, const std::string& result_name) {
  // The console needs a keyboard and a screen, but nothing here asks or shows anything, so both
  // are string streams that stay unread.
  std::istringstream keyboard;
  std::ostringstream screen;
  Console console(keyboard, screen);
  // Without a clock the reports get a default-constructed Date.
  const Date date = console.clock ? console.clock() : Date{};
  const Request& request = done.planned->request;
  const bool print = !print_name.empty(), result = !result_name.empty();
  try {
    if (print) console.create(kPrintFile, print_name);
    if (result) console.create(kResultFile, result_name);
    // As the dialogue: the header and the echo of the input, part one of the result file,
    // then the reports of the runs.
    std::int16_t page = 0;
    // The page counter is raised only when a print file is wanted, and is then handed on to the
    // run reports.
    if (print) {
      ++page;
      write_page_header(console, kPrintFile, request, date, page, 0);
      write_input_echo(console, kPrintFile, request);
    }
    if (result) write_result_part_one(console, kResultFile, request);
    write_run_reports(console, request, done.computation, date, ReportTargets{print, false, result}, page);
    console.close_all();
  } catch (const ProgramStop& stop) {
    // Files opened before the stop are abandoned, not closed; an empty stop message falls back to
    // a fixed text.
    console.abandon_all();
    return std::string(kProgram) + ": " + (stop.message.empty() ? "chyba souboru" : stop.message);
  }
  return {};
}

}  // namespace vorta::calc
