// A folder of the system's temporary folder (TMPDIR) for the fuzz targets of the programs
// without a dialogue, holding copies of the sample vehicles (examples/*.dat) that a fuzzed job
// or command line may name. The working folder stays where libFuzzer keeps its corpus; the
// folder goes when the fuzzer ends.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace vorta::fuzz {

class SampleFolder {
 public:
  SampleFolder() {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "vorta-calc-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(VORTA_EXAMPLES, ignored))
      if (entry.path().extension() == ".dat") fs::copy_file(entry.path(), path_ / entry.path().filename(), ignored);
  }
  ~SampleFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  SampleFolder(const SampleFolder&) = delete;
  SampleFolder& operator=(const SampleFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

/// The one folder of the process.
inline const std::filesystem::path& sample_folder() {
  static const SampleFolder folder;
  return folder.path();
}

}  // namespace vorta::fuzz
