// The reading and counting of a recording on arbitrary bytes: the bytes are a recording's CSV
// file, set beside the long-haul tractor's computation under code 11 at the shaft the first
// byte chooses, read row by row and counted into the torque levels. A recording that cannot be
// read must be refused with its message, never crash, hang or count beyond the file.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "calc_study.hpp"
#include "sample_folder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  using namespace vorta::study;
  if (size == 0) return 0;
  static constexpr const char* kShafts[] = {"clutch", "gearbox", "auxiliary", "axle", "wheel", "nowhere"};
  const fs::path& folder = vorta::fuzz::sample_folder();
  const fs::path recording = folder / "recording.csv";
  {
    std::ofstream out(recording, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  Options options;
  options.vehicles = {(folder / "tahac-16s.dat").string()};
  options.conditions = {"11"};
  options.aggregate = "axle";
  options.measured = recording.string();
  options.measured_at = kShafts[data[0] % std::size(kShafts)];
  const Plan plan = plan_study(options);
  if (!plan.errors.empty() || plan.part.size() == 0) return 0;
  const Done done = compute_planned(plan.part.computation(0, 1));
  // What is counted is a finite number of revolutions.
  if (done.error.empty() && done.measured)
    for (const auto& run : done.measured->runs)
      for (const auto& level : run.drive.cycles[0])
        if (!std::isfinite(level)) std::abort();
  return 0;
}
