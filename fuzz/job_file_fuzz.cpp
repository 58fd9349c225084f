// The job file reader of vorta-calc on arbitrary file contents: every fault must come back as a
// message. A job that reads is planned (its vehicles kept to copies of the sample vehicles), its
// first and last computations made from their indices and the first one computed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "calc_study.hpp"
#include "job.hpp"
#include "sample_folder.hpp"

namespace {

namespace fs = std::filesystem;

// A vehicle named by the job, as a file of the sample folder: a path elsewhere (a device, a
// folder of the system) is not what is under test.
std::string confined(const std::string& name) {
  const fs::path& folder = vorta::fuzz::sample_folder();
  std::string flat = fs::path(name).filename().string();
  if (flat.empty() || flat == "." || flat == "..") flat = "_";
  return (folder / flat.substr(0, 40)).string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path file = vorta::fuzz::sample_folder() / "job.toml";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  vorta::calc::Job job = vorta::calc::read_job(file.string());
  if (job.errors.empty() && job.parts.empty()) std::abort();  // a job without a computation reads as a fault
  if (!job.errors.empty()) return 0;
  for (vorta::calc::Part& part : job.parts) {
    for (std::string& vehicle : part.options.vehicles) vehicle = confined(vehicle);
    vorta::fuzz::plan_and_compute(part.options);
  }
  return 0;
}
