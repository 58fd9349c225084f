#include "study_files.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "files/output_file.hpp"

namespace vorta::calc {

namespace fs = std::filesystem;

struct StudyFiles::File {
  std::string name;
  files::OutputFile output;
  bool to_standard_output = false;
  std::string held;         // what goes to standard output when the study is done
  std::size_t objects = 0;  // JSON objects written so far
  files::Fault fault;       // the first failed write; the file is abandoned then
  bool json = false;

  void write(std::string_view text) {
    if (to_standard_output) {
      held += text;
      return;
    }
    if (!fault) fault = output.write(text);
  }
};

// A print or result file: its temporary waits, written, for the end of the study.
struct StudyFiles::Classic {
  std::string name;
  files::OutputFile output;
  files::Fault fault;  // why it could not be opened
};

namespace {

// The temporary files of the study are the names with ".tmp" and six characters.
constexpr std::string_view kTemporaryMark = ".tmp";

std::string kind_name(files::Kind kind) {
  switch (kind) {
    case files::Kind::Folder: return "adresar";
    case files::Kind::Fifo: return "roura";
    case files::Kind::CharacterDevice: return "znakove zarizeni";
    case files::Kind::BlockDevice: return "blokove zarizeni";
    case files::Kind::Socket: return "soket";
    default: return "zvlastni soubor";
  }
}

std::string reason(const files::Fault& fault) {
  switch (fault.cause) {
    case files::Cause::NoReader: return "rouru nikdo necte";
    case files::Cause::NotAFile: return "neni obycejny soubor, ale " + kind_name(fault.kind);
    case files::Cause::IsInput: return "je to vstupni soubor";
    default: return std::strerror(fault.error != 0 ? fault.error : EIO);
  }
}

std::string cannot_write(const std::string& name, const std::string& why) {
  return std::string(kProgram) + ": " + name + ": soubor nelze zapsat" + (why.empty() ? "" : " (" + why + ")");
}

files::OutputOptions study_output(bool remove_stale) {
  files::OutputOptions options;
  options.remove_stale = remove_stale;
  options.temporary_mark = kTemporaryMark;
  return options;
}

}  // namespace

StudyFiles::StudyFiles() = default;

StudyFiles::~StudyFiles() { abandon(); }

StudyFiles::File* StudyFiles::find(const std::string& name) {
  for (auto& file : files_)
    if (file->name == name) return file.get();
  return nullptr;
}

std::string StudyFiles::open(const std::string& name, const std::string& head) {
  auto file = std::make_unique<File>();
  file->name = name;
  if (name == "-") {
    file->to_standard_output = true;
  } else if (const files::Fault fault = file->output.open(name, study_output(true))) {
    return cannot_write(name, reason(fault));
  }
  file->write(head);
  files_.push_back(std::move(file));
  return {};
}

std::string StudyFiles::open_json(const std::string& name) {
  if (find(name) != nullptr) return {};
  std::string e = open(name, json_document_head());
  if (e.empty()) files_.back()->json = true;
  return e;
}

std::string StudyFiles::open_csv(const std::string& folder, const CsvStyle& style, bool components) {
  const fs::path dir(folder);
  if (components && find((dir / csv_file_name(CsvTable::Components)).string()) == nullptr &&
      find((dir / csv_file_name(CsvTable::Runs)).string()) != nullptr)
    for (const CsvTable table : {CsvTable::Components, CsvTable::ComponentStages})
      if (std::string e = open((dir / csv_file_name(table)).string(), csv_header(table, style)); !e.empty()) return e;
  if (find((dir / csv_file_name(CsvTable::Runs)).string()) != nullptr) return {};
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    fs::create_directories(dir, ec);
    if (ec) return std::string(kProgram) + ": " + folder + ": slozku nelze vytvorit (" + ec.message() + ")";
    created_folders_.push_back(folder);
  }
  for (const CsvTable table : {CsvTable::Runs, CsvTable::Stages, CsvTable::Spectrum})
    if (std::string e = open((dir / csv_file_name(table)).string(), csv_header(table, style)); !e.empty()) return e;
  if (components)
    for (const CsvTable table : {CsvTable::Components, CsvTable::ComponentStages})
      if (std::string e = open((dir / csv_file_name(table)).string(), csv_header(table, style)); !e.empty()) return e;
  return {};
}

void StudyFiles::add_json(const std::string& name, std::string_view object) {
  File* file = find(name);
  if (file == nullptr) return;
  file->write(json_separator(file->objects++));
  file->write(object);
}

void StudyFiles::add_csv(const std::string& folder, const Texts& texts) {
  const fs::path dir(folder);
  for (const auto& [table, text] : {std::pair{CsvTable::Runs, &texts.runs}, {CsvTable::Stages, &texts.stages},
                                    {CsvTable::Spectrum, &texts.spectrum}, {CsvTable::Components, &texts.components},
                                    {CsvTable::ComponentStages, &texts.component_stages}})
    if (File* file = find((dir / csv_file_name(table)).string())) file->write(text->view());
}

void StudyFiles::write_classic(const std::string& name, std::string_view text) {
  auto classic = std::make_unique<Classic>();
  classic->name = name;
  // A study may write thousands of classic files into one folder: they do not look for stale
  // temporaries each.
  classic->fault = classic->output.open(name, study_output(false));
  if (!classic->fault) classic->fault = classic->output.write(text);
  classic_.push_back(std::move(classic));
}

std::vector<std::string> StudyFiles::commit() {
  std::vector<std::string> faults;
  for (auto& file : files_) {
    if (file->json) file->write(json_document_tail(file->objects));
    if (file->to_standard_output) {
      errno = 0;
      std::cout << file->held << std::flush;
      if (!std::cout)
        faults.push_back(std::string(kProgram) + ": standardni vystup nelze zapsat" +
                         (errno != 0 ? " (" + std::string(std::strerror(errno)) + ")" : ""));
      continue;
    }
    if (!file->fault) file->fault = file->output.commit();
    if (file->fault) faults.push_back(cannot_write(file->name, reason(file->fault)));
  }
  files_.clear();
  for (const auto& classic : classic_) {
    if (!classic->fault) classic->fault = classic->output.commit();
    if (classic->fault) faults.push_back(cannot_write(classic->name, reason(classic->fault)));
  }
  classic_.clear();
  created_folders_.clear();
  return faults;
}

void StudyFiles::abandon() {
  for (auto& file : files_) file->output.abandon();
  files_.clear();
  for (auto& classic : classic_) classic->output.abandon();
  classic_.clear();
  for (const std::string& folder : created_folders_) {
    std::error_code ec;
    fs::remove(folder, ec);  // only when empty
  }
  created_folders_.clear();
}

}  // namespace vorta::calc
