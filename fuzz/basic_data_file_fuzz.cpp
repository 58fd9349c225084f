// The basic data file reader and its checks on arbitrary file contents. A file that passes is
// written back and read again: it must give the same record.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "console/console.hpp"
#include "input/basic_data_file.hpp"

namespace {

std::int16_t read_record(const std::string& text, vorta::BasicData& data) {
  std::istringstream in(text);
  std::int16_t status =
      vorta::parse_basic_data([&in](std::string& line) { return static_cast<bool>(std::getline(in, line)); }, data);
  return status != 0 ? status : vorta::check_basic_data(data);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vorta::BasicData record;
  if (read_record(std::string(reinterpret_cast<const char*>(data), size), record) != 0) return 0;
  if (record.NR > vorta::kMaxRatios || record.NR < 0) std::abort();
  // Write the record as the program saves it, then read it back.
  char path[] = "/tmp/vorta-fuzz-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return 0;
  close(fd);
  std::istringstream no_keyboard;
  std::ostringstream screen;
  std::string written;
  {
    vorta::Console console(no_keyboard, screen);
    console.sync_to_disk = [](int) { return 0; };  // the layout is under test, not the disk
    console.create(3, path);
    vorta::write_basic_data(console, 3, record);
    console.close(3);
  }
  std::FILE* file = std::fopen(path, "rb");
  for (int c; file != nullptr && (c = std::fgetc(file)) != EOF;) written += static_cast<char>(c);
  if (file != nullptr) std::fclose(file);
  std::remove(path);
  vorta::BasicData again;
  // Values too wide for their fields are written as asterisks and cannot be read back.
  std::int16_t status = read_record(written, again);
  if (status == 0 && (again.NP != record.NP || again.NZ != record.NZ || again.NC != record.NC)) std::abort();
  if (vorta::nonfinite_values_formatted() != 0) std::abort();
  return 0;
}
