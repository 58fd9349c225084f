// vorta-calc: computes from basic data files without a dialogue, through the same entry point
// and with the same checks as the interactive program, and writes the classic print and result
// files, a JSON document or CSV tables. The program is its pipeline: the command line read, the
// study's parts taken from it or from a job file, then planned, computed and written.
#include <atomic>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "command_line.hpp"
#include "job.hpp"
#include "output_check.hpp"
#include "study_lock.hpp"
#include "study_run.hpp"

namespace {

using vorta::calc::CommandLine;
using vorta::calc::Part;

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

// The parts of the study: the tables of the job file, or the command line as the one part; the
// exit status when they are refused (the messages said).
std::optional<int> study_parts(CommandLine& typed, std::vector<Part>& parts) {
  if (typed.run.job_file.empty()) {
    if (const std::string e = vorta::calc::command_line_part(typed, parts); !e.empty())
      return vorta::calc::usage_error(e);
    return std::nullopt;
  }
  if (typed.names_a_study())
    return vorta::calc::usage_error(
        "--job: vozidla, podminky, pozadavky a vystupy jsou v souboru ulohy; s --job lze pouzit jen -j a --shard");
  vorta::calc::Job job = vorta::calc::read_job(typed.run.job_file);
  if (!job.errors.empty()) {
    for (const std::string& line : job.errors) std::cerr << line << "\n";
    return 2;
  }
  parts = std::move(job.parts);
  return std::nullopt;
}

// --recover FOLDER: what studies killed in the folder left is put right (their commits finished
// or their temporaries removed), each said on standard error.
int recover(const CommandLine& typed) {
  if (typed.names_a_study() || !typed.run.job_file.empty())
    return vorta::calc::usage_error("--recover: slozka se obnovuje bez studie; zadejte jen --recover SLOZKA");
  std::error_code ec;
  if (!std::filesystem::is_directory(typed.recover, ec))
    return vorta::calc::usage_error("--recover " + typed.recover + ": neni slozka");
  const std::vector<std::string> done = vorta::calc::recover_folder(typed.recover);
  for (const std::string& line : done)
    std::cerr << vorta::study::kProgram << ": " << typed.recover << ": studie " << line << "\n";
  if (done.empty()) std::cerr << vorta::study::kProgram << ": " << typed.recover << ": neni co obnovit\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine typed;
  if (const std::optional<int> ended = vorta::calc::read_command_line(argc, argv, typed)) return *ended;
  if (!typed.recover.empty()) return recover(typed);
  std::vector<Part> parts;
  if (const std::optional<int> refused = study_parts(typed, parts)) return *refused;
  vorta::calc::unify_spellings(parts);
  catch_interruptions();
  // Memory that runs out or a thread the system does not start ends the study with a message
  // (its temporaries removed as the exception passes), not with an abort.
  try {
    return vorta::calc::run_study(parts, typed.run, interruption);
  } catch (const std::bad_alloc& e) {
    std::cerr << vorta::study::kProgram << ": nedostatek pameti (" << e.what() << ")\n";
  } catch (const std::filesystem::filesystem_error& e) {
    std::cerr << vorta::study::kProgram << ": " << e.what() << "\n";
  } catch (const std::system_error& e) {
    std::cerr << vorta::study::kProgram << ": nelze spustit vlakno (" << e.what() << ")\n";
  }
  return 1;
}
