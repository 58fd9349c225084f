// The whole program driven by arbitrary keyboard bytes, its files kept in a folder of its own:
// every session must end (the input is finite, each question reads a line), and no number
// that reaches a report may be NaN or infinite.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "format/layout.hpp"
#include "session/program_flow.hpp"

namespace {

namespace fs = std::filesystem;

// A folder of the system's temporary folder (TMPDIR) with sample basic data files that the
// input may name. Every name is confined to it, so the working folder stays where libFuzzer
// reads and writes the corpus; the folder goes when the fuzzer ends.
struct WorkFolder {
  fs::path path;
  WorkFolder() {
    std::string pattern = (fs::temp_directory_path() / "vorta-session-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern;
  }
  ~WorkFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

const fs::path& work_folder() {
  static const WorkFolder folder;
  return folder.path;
}

void reset_folder() {
  const fs::path& folder = work_folder();
  for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
  std::ofstream(folder / "a.dat") << "TAHAC\nMOTOR\nPREVODOVKA\n V\n"
                                     "2100 1100 353 1900 7500 32500 3000\n1 1.2 0\n6 1 0\n"
                                     "1 1.4 1.96 2.75 3.85 5.4 5\n1 0 1 3.7 1 1 .52 11500\n";
  std::ofstream(folder / "b.dat") << "TEREN\nMOTOR\nPREVODOVKA\n V\n"
                                     "1500 1300 300 2100 13000 12000 2200\n0 0 0\n6 1 1\n"
                                     "1 1.35 1.8 2.5 3.5 5 8 6\n1 2 .5 4.1 .5 1.6 .6 8000\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  reset_folder();
  std::istringstream keyboard(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream screen;
  {
    vorta::Console console(keyboard, screen);
    console.echo_answers = true;
    console.clock = [] { return vorta::Date{2026, 12, 12}; };
    console.sync_to_disk = [](int) { return 0; };  // thousands of saves; the disk is not under test
    // Any typed name, paths included, lands in the work folder.
    console.confine_name = [](const std::string& name) {
      std::string flat;
      for (char c : name) flat += (c == '/' || c == '\0') ? '_' : c;
      if (flat == "." || flat == "..") flat = "_";
      return (work_folder() / flat.substr(0, 40)).string();
    };
    vorta::run_program(console);
  }
  if (vorta::nonfinite_values_formatted() != 0) std::abort();
  return 0;
}
