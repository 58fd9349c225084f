#include "study_files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>

namespace vorta::calc {

namespace fs = std::filesystem;

struct StudyFiles::File {
  std::string name, temporary;
  int fd = -1;
  bool to_standard_output = false;
  std::string held;            // what goes to standard output when the study is done
  std::size_t objects = 0;     // JSON objects written so far
  std::string fault;           // the system's reason of the first failed write
  bool json = false;

  void write(std::string_view text) {
    if (to_standard_output) {
      held += text;
      return;
    }
    while (fault.empty() && !text.empty()) {
      const ssize_t written = ::write(fd, text.data(), text.size());
      if (written < 0) {
        if (errno == EINTR) continue;
        fault = std::strerror(errno);
      } else {
        text.remove_prefix(static_cast<std::size_t>(written));
      }
    }
  }
};

namespace {

std::string temporary_for(const std::string& name) { return name + ".tmp" + std::to_string(::getpid()); }

std::string cannot_write(const std::string& name, const std::string& reason) {
  return std::string(kProgram) + ": " + name + ": soubor nelze zapsat" + (reason.empty() ? "" : " (" + reason + ")");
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
  } else {
    file->temporary = temporary_for(name);
    file->fd = ::open(file->temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file->fd < 0) return cannot_write(name, std::strerror(errno));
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

std::string StudyFiles::temporary_name(const std::string& name) {
  const std::string temporary = temporary_for(name);
  classic_.emplace_back(temporary, name);
  return temporary;
}

void StudyFiles::drop_temporary(const std::string& temporary) {
  std::remove(temporary.c_str());
  std::erase_if(classic_, [&](const auto& pair) { return pair.first == temporary; });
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
    if (::close(file->fd) != 0 && file->fault.empty()) file->fault = std::strerror(errno);
    file->fd = -1;
    std::error_code ec;
    if (file->fault.empty()) fs::rename(file->temporary, file->name, ec);
    if (!file->fault.empty() || ec) {
      std::remove(file->temporary.c_str());
      faults.push_back(cannot_write(file->name, file->fault.empty() ? ec.message() : file->fault));
    }
  }
  files_.clear();
  for (const auto& [temporary, name] : classic_) {
    std::error_code ec;
    fs::rename(temporary, name, ec);
    if (ec) {
      std::remove(temporary.c_str());
      faults.push_back(cannot_write(name, ec.message()));
    }
  }
  classic_.clear();
  created_folders_.clear();
  return faults;
}

void StudyFiles::abandon() {
  for (auto& file : files_) {
    if (file->fd >= 0) ::close(file->fd);
    if (!file->temporary.empty()) std::remove(file->temporary.c_str());
  }
  files_.clear();
  for (const auto& [temporary, name] : classic_) std::remove(temporary.c_str());
  classic_.clear();
  for (const std::string& folder : created_folders_) {
    std::error_code ec;
    fs::remove(folder, ec);  // only when empty
  }
  created_folders_.clear();
}

}  // namespace vorta::calc
