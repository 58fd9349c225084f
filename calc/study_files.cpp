/*
 * Gathers a study's outputs, a JSON document and CSV tables per folder, and puts them in place
 * only when the whole study has succeeded. Each output is written through `files::OutputFile`, or
 * held in memory when it is named "-". `lock` creates the CSV folders and acquires the lock, the
 * `open_*` calls add files, and `add_*` and `write_classic` fill them; the first write fault is
 * kept in `fault_`. `commit` finishes and syncs everything and journals the renames before making
 * them, then prints the held standard output. Any fault before the renames leads to `abandon`,
 * which drops the temporaries and removes the folders it created if they are empty.
 */
#include "study_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "files/output_file.hpp"
#include "study/input_files.hpp"

namespace vorta::calc {

using study::csv_file_name;
using study::csv_header;
using study::CsvTable;
using study::json_document_head;
using study::json_document_tail;
using study::json_separator;
using study::kProgram;
using study::Texts;

namespace fs = std::filesystem;

// One output: either a file written through `OutputFile`, or standard output held in memory until
// commit.
struct StudyFiles::File {
  std::string name;
  files::OutputFile output;
  bool to_standard_output = false;
  std::string held;         // what goes to standard output when the study is done
  std::size_t objects = 0;  // JSON objects written so far
  files::Fault fault;       // the first failed write; the file is abandoned then
  bool json = false;

  // Held text for standard output only grows in memory. For a file, once `fault` is set later
  // writes are dropped, so the first failure is the one reported.
  void write(std::string_view text) {
    if (to_standard_output) {
      held += text;
      return;
    }
    if (!fault) fault = output.write(text);
  }
};

namespace {

// Turns a fault into the bracketed reason of a message. Causes without their own text fall back to
// `strerror` of the saved errno, or of EIO when none was saved, so the reason is never empty.
std::string reason(const files::Fault& fault) {
  switch (fault.cause) {
    case files::Cause::NoReader: return "rouru nikdo necte";
    case files::Cause::NotAFile: return "neni obycejny soubor, ale " + files::kind_name(fault.kind);
    case files::Cause::IsInput: return "je to vstupni soubor";
    case files::Cause::ReadOnly: return "je jen pro cteni; prepise jej volba --replace-read-only";
    case files::Cause::ForeignLink: return "odkaz jineho uzivatele ve sdilene slozce se nenasleduje";
    default: return std::strerror(fault.error != 0 ? fault.error : EIO);
  }
}

// With an empty `why` the parentheses are left out, e.g. "vorta-calc: out.json: soubor nelze
// zapsat".
std::string cannot_write(const std::string& name, const std::string& why) {
  return std::string(kProgram) + ": " + name + ": soubor nelze zapsat" + (why.empty() ? "" : " (" + why + ")");
}

// Files opened by `open` pass `remove_stale` true, while in-place classic writes pass false. The
// mark is given so that temporaries carry `kTemporaryMark`.
files::OutputOptions study_output(bool remove_stale, bool replace_read_only) {
  files::OutputOptions options;
  options.remove_stale = remove_stale;
  options.replace_read_only = replace_read_only;
  options.temporary_mark = kTemporaryMark;
  return options;
}

}  // namespace

StudyFiles::StudyFiles(bool replace_read_only) : replace_read_only_(replace_read_only) {}

// Anything not committed is abandoned. After `commit` or `abandon`, `files_` is empty, so nothing
// is abandoned here.
StudyFiles::~StudyFiles() {
  for (auto& file : files_) file->output.abandon();
  lock_.release();
}

// Creates missing CSV folders and records only those it created, so that `abandon` can remove
// them. A folder already recorded is skipped rather than listed twice. The lock's message, or
// empty, is returned last.
std::string StudyFiles::lock(const std::vector<LockedOutput>& outputs, const std::vector<std::string>& csv_folders) {
  for (const std::string& folder : csv_folders) {
    std::error_code ec;
    if (fs::is_directory(folder, ec) || std::ranges::find(created_folders_, folder) != created_folders_.end()) continue;
    fs::create_directories(folder, ec);
    if (ec) return std::string(kProgram) + ": " + folder + ": slozku nelze vytvorit (" + ec.message() + ")";
    created_folders_.push_back(folder);
  }
  return lock_.acquire(outputs);
}

// Exact string comparison, so one file reached through two different path spellings counts as two
// outputs.
StudyFiles::File* StudyFiles::find(const std::string& name) {
  for (auto& file : files_)
    if (file->name == name) return file.get();
  return nullptr;
}

// On an open failure nothing is added to `files_`. The head goes out at once, into `held` for "-".
std::string StudyFiles::open(const std::string& name, const std::string& head) {
  auto file = std::make_unique<File>();
  file->name = name;
  if (name == "-") {
    file->to_standard_output = true;
  } else if (const files::Fault fault = file->output.open(name, study_output(true, replace_read_only_))) {
    return cannot_write(name, reason(fault));
  }
  file->write(head);
  files_.push_back(std::move(file));
  return {};
}

// A name already open is reused, so several computations can append objects to one document.
std::string StudyFiles::open_json(const std::string& name) {
  if (find(name) != nullptr) return {};
  std::string e = open(name, json_document_head());
  if (e.empty()) files_.back()->json = true;
  return e;
}

std::string StudyFiles::open_csv(const std::string& folder, const CsvStyle& style, bool components,
                                 std::span<const std::string> items, bool measured) {
  const fs::path dir(folder);
  // A folder whose Runs table is already open only gains the measured or component tables it
  // lacks. For example, a first call without components opens runs, stages and spectrum; a later
  // call with components opens Components and ComponentStages; a third returns at the Runs check.
  if (measured && find((dir / csv_file_name(CsvTable::MeasuredSpectrum)).string()) == nullptr &&
      find((dir / csv_file_name(CsvTable::Runs)).string()) != nullptr)
    for (const CsvTable table : {CsvTable::MeasuredSpectrum, CsvTable::MeasuredComparison})
      if (std::string e = open((dir / csv_file_name(table)).string(), csv_header(table, style, items)); !e.empty()) return e;
  if (components && find((dir / csv_file_name(CsvTable::Components)).string()) == nullptr &&
      find((dir / csv_file_name(CsvTable::Runs)).string()) != nullptr)
    for (const CsvTable table : {CsvTable::Components, CsvTable::ComponentStages})
      if (std::string e = open((dir / csv_file_name(table)).string(), csv_header(table, style, items)); !e.empty()) return e;
  // Runs open means the three base tables are open too.
  if (find((dir / csv_file_name(CsvTable::Runs)).string()) != nullptr) return {};
  std::error_code ec;
  // A folder created here is recorded so that `abandon` can remove it.
  if (!fs::is_directory(dir, ec)) {
    fs::create_directories(dir, ec);
    if (ec) return std::string(kProgram) + ": " + folder + ": slozku nelze vytvorit (" + ec.message() + ")";
    created_folders_.push_back(folder);
  }
  for (const CsvTable table : {CsvTable::Runs, CsvTable::Stages, CsvTable::Spectrum})
    if (std::string e = open((dir / csv_file_name(table)).string(), csv_header(table, style, items)); !e.empty()) return e;
  if (components)
    for (const CsvTable table : {CsvTable::Components, CsvTable::ComponentStages})
      if (std::string e = open((dir / csv_file_name(table)).string(), csv_header(table, style, items)); !e.empty()) return e;
  if (measured)
    for (const CsvTable table : {CsvTable::MeasuredSpectrum, CsvTable::MeasuredComparison})
      if (std::string e = open((dir / csv_file_name(table)).string(), csv_header(table, style, items)); !e.empty()) return e;
  return {};
}

// Names never opened are ignored. The separator gets the count before the increment, so the first
// object receives index 0. Only the first fault of the study is kept in `fault_`.
void StudyFiles::add_json(const std::string& name, std::string_view object) {
  File* file = find(name);
  if (file == nullptr) return;
  file->write(json_separator(file->objects++));
  file->write(object);
  if (file->fault && fault_.empty()) fault_ = cannot_write(file->name, reason(file->fault));
}

// Only tables opened in this folder get their rows; the text of any other table is dropped.
void StudyFiles::add_csv(const std::string& folder, const Texts& texts) {
  const fs::path dir(folder);
  for (const auto& [table, text] : {std::pair{CsvTable::Runs, &texts.runs},
                                    {CsvTable::Stages, &texts.stages},
                                    {CsvTable::Spectrum, &texts.spectrum},
                                    {CsvTable::Components, &texts.components},
                                    {CsvTable::ComponentStages, &texts.component_stages},
                                    {CsvTable::MeasuredSpectrum, &texts.measured_spectrum},
                                    {CsvTable::MeasuredComparison, &texts.measured_comparison}})
    if (File* file = find((dir / csv_file_name(table)).string())) {
      file->write(text->view());
      if (file->fault && fault_.empty()) fault_ = cannot_write(file->name, reason(file->fault));
    }
}

// Built from `files::link_target(name)`, `kTemporaryMark` and the lock's id; `commit` and
// `remove_temporaries` rebuild the same name.
std::string StudyFiles::temporary_of(const std::string& name) const {
  return files::link_target(name) + std::string(kTemporaryMark) + lock_.id();
}

namespace {

// Whether a file is one the program writes in place rather than replaces: a device, a pipe, or
// its own standard output or error.
bool written_in_place(const std::string& name) {
  struct stat named {};
  // A name that does not exist yet is replaced through a temporary.
  if (::stat(name.c_str(), &named) != 0) return false;
  // Anything that exists and is not a regular file is written in place.
  if (S_ISCHR(named.st_mode) || S_ISFIFO(named.st_mode) || !S_ISREG(named.st_mode)) return true;
  for (int output : {STDOUT_FILENO, STDERR_FILENO}) {
    struct stat open_output {};
    // Device and inode are compared, so a file that standard output or error is redirected to is
    // recognised under any path.
    if (::fstat(output, &open_output) == 0 && open_output.st_dev == named.st_dev && open_output.st_ino == named.st_ino)
      return true;
  }
  return false;
}

}  // namespace

// Once a fault is recorded, nothing more is written. In-place targets are opened, written and
// committed immediately. Other targets go to a temporary that `commit` renames later.
void StudyFiles::write_classic(const std::string& name, std::string_view text, const LockedOutput& pattern) {
  if (!fault_.empty()) return;
  if (written_in_place(name)) {
    files::OutputFile output;
    files::Fault fault = output.open(name, study_output(false, replace_read_only_));
    if (!fault) fault = output.write(text);
    if (!fault) fault = output.commit();
    if (fault) fault_ = cannot_write(name, reason(fault));
    return;
  }
  const std::string temporary = temporary_of(name);
  if (pattern.pattern) lock_.note_folder(fs::path(temporary).parent_path().string() + "/", pattern);
  // Two computations of one study never name one file: the check of the outputs sees to it.
  if (const files::Fault fault = files::write_waiting(temporary, text)) fault_ = cannot_write(name, reason(fault));
}

// Temporary names include the lock's id, so without an id there is nothing to find. Failures of
// `unlink` are ignored.
void StudyFiles::remove_temporaries(const ClassicNames& classic) {
  if (classic && !lock_.id().empty()) classic([&](const std::string& name) { ::unlink(temporary_of(name).c_str()); });
}

std::string StudyFiles::commit(const ClassicNames& classic) {
  // Every output complete before any is renamed.
  std::string fault = fault_;
  // The JSON tail is appended here, using the number of objects written.
  for (auto& file : files_) {
    if (!fault.empty()) break;
    if (file->json) file->write(json_document_tail(file->objects));
    if (file->to_standard_output) continue;
    if (!file->fault) file->fault = file->output.finish();
    if (file->fault) fault = cannot_write(file->name, reason(file->fault));
  }
  // All outputs are synced before the journal is written, so the journal never names temporaries
  // whose data are not yet on disk.
  if (fault.empty())
    if (const int error = lock_.sync_all(); error != 0)
      fault = std::string(kProgram) + ": vystupy nelze ulozit na disk (" + std::strerror(error) + ")";
  // The renames that put every output in place, in a journal on disk before the first of them:
  // a study killed half way through them is finished by the next study on the same outputs.
  std::vector<Rename> renames;
  // Only outputs whose way is Replacing have a temporary to rename.
  if (fault.empty()) {
    for (auto& file : files_)
      if (!file->to_standard_output && file->output.way() == files::Way::Replacing)
        renames.push_back({file->output.temporary(), file->output.target()});
    if (classic)
      classic([&](const std::string& name) {
        if (!written_in_place(name)) renames.push_back({temporary_of(name), files::link_target(name)});
      });
    if (const int error = lock_.write_journal(renames); error != 0)
      fault = std::string(kProgram) + ": denik studie nelze zapsat (" + std::strerror(error) + ")";
  }
  // A fault before any rename leaves every target untouched.
  if (!fault.empty()) {
    abandon(classic);
    return fault;
  }
  for (auto& file : files_) {
    if (file->to_standard_output) continue;
    // Placing continues after a failure, keeping the first message. `step_`, when set, is called
    // after each placement, before the folder syncs and at the end.
    if (const files::Fault f = file->output.place(); f && fault.empty()) fault = cannot_write(file->name, reason(f));
    if (step_) step_();
  }
  if (classic)
    classic([&](const std::string& name) {
      if (const files::Fault f = files::place_waiting(temporary_of(name), name); f && fault.empty())
        fault = cannot_write(name, reason(f));
      if (step_) step_();
    });
  // The renames on disk before the journal goes.
  std::vector<std::string> folders;
  for (const Rename& r : renames)
    if (const std::string folder = fs::path(r.target).parent_path().string();
        std::ranges::find(folders, folder) == folders.end())
      folders.push_back(folder);
  if (step_) step_();
  // Errors from syncing the folders are ignored.
  for (const std::string& folder : folders) (void)files::sync_folder(folder + "/");
  // Standard output last: a reader that has gone takes nothing from the files.
  for (auto& file : files_) {
    if (!file->to_standard_output) continue;
    // errno is cleared so the message only carries a cause from this write.
    errno = 0;
    std::cout << file->held << std::flush;
    if (!std::cout && fault.empty())
      fault = std::string(kProgram) + ": standardni vystup nelze zapsat" +
              (errno != 0 ? " (" + std::string(std::strerror(errno)) + ")" : "");
  }
  // With the state cleared, the destructor has nothing left to abandon.
  files_.clear();
  created_folders_.clear();
  lock_.release();
  if (step_) step_();
  return fault;
}

void StudyFiles::abandon(const ClassicNames& classic) {
  for (auto& file : files_) file->output.abandon();
  files_.clear();
  remove_temporaries(classic);
  lock_.release();
  // Errors are ignored, so a created folder that holds other files stays.
  for (const std::string& folder : created_folders_) {
    std::error_code ec;
    fs::remove(folder, ec);  // only when empty
  }
  created_folders_.clear();
}

}  // namespace vorta::calc
