// The command-line grammar of vorta-calc on arbitrary arguments, one a line: the items of
// -c, --mix, --set, --data, --vary, --aggregate, --path-shares and --shard, each read by its
// grammar function and checked for what a reader of it relies on, then the whole set of
// options planned against copies of the sample vehicles (tahac-16s.dat when none is named)
// and its first computation computed.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "calc_study.hpp"
#include "input/basic_data_file.hpp"
#include "sample_folder.hpp"
#include "study/setting_grammar.hpp"
#include "study/study_compute.hpp"

namespace {

namespace fs = std::filesystem;
using namespace vorta::study;

void check_conditions(const std::string& text) {
  ConditionSet codes;
  if (!parse_condition_set(text, codes)) return;
  // The canonical form reads back as the same set.
  ConditionSet again;
  if (codes.empty() || codes.size() > 2 || !parse_condition_set(codes_text(codes), again) || again != codes)
    std::abort();
}

void check_mix(const std::string& text) {
  MixOfUses mix;
  if (!parse_mix(text, mix).empty()) return;
  double sum = 0.0;
  for (const auto& [codes, share] : mix.uses) {
    if (codes.empty() || codes.size() > 2 || !(share > 0.0 && share <= 1.0)) std::abort();
    sum += share;
  }
  if (mix.uses.empty() || !(std::fabs(sum - 1.0) <= 1e-4)) std::abort();
}

void check_item(const std::string& item) {
  std::string name, values;
  if (!name_and_values(item, name, values)) return;
  vorta::SpecialRequirements special;
  vorta::Conditions conditions;
  (void)apply_setting(name, values, special, conditions);
  vorta::BasicData record;
  vorta::clear_basic_data(record);
  if (apply_data(name, values, record).empty()) (void)vorta::check_basic_data(record);
  (void)highest_position(name, values);
}

void check_shard(const std::string& text) {
  Shard shard;
  if (!parse_shard(text, shard).empty()) return;
  if (shard.index < 1 || shard.index > shard.count) std::abort();
  for (std::size_t total : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{10000000}}) {
    const auto [first, last] = shard_range(total, shard);
    if (first > last || last > total) std::abort();
  }
}

// The path shares as the command line reads them, "L1,L2".
void read_path_shares(const std::string& text, Options& options) {
  const auto comma = text.find(',');
  if (comma == std::string::npos) return;
  char* end1 = nullptr;
  char* end2 = nullptr;
  const std::string a = text.substr(0, comma), b = text.substr(comma + 1);
  const float l1 = std::strtof(a.c_str(), &end1), l2 = std::strtof(b.c_str(), &end2);
  if (a.empty() || b.empty() || end1 != a.c_str() + a.size() || end2 != b.c_str() + b.size()) return;
  options.path_shares = std::array<float, 2>{l1, l2};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> arguments = split(std::string(reinterpret_cast<const char*>(data), size), '\n');
  const fs::path& folder = vorta::fuzz::sample_folder();
  Options options;
  for (std::size_t k = 0; k < arguments.size(); ++k) {
    const std::string& option = arguments[k];
    const bool takes_value = option == "-c" || option == "--conditions" || option == "--mix" || option == "--set" ||
                             option == "--data" || option == "--vary" || option == "-a" || option == "--aggregate" ||
                             option == "--path-shares" || option == "--shard";
    if (option.empty()) continue;  // the end of the last line
    if (!takes_value) {
      // A vehicle: a file of the sample folder.
      std::string flat = fs::path(option).filename().string();
      if (flat.empty() || flat == "." || flat == "..") flat = "_";
      options.vehicles.push_back((folder / flat.substr(0, 40)).string());
      continue;
    }
    if (++k == arguments.size()) break;
    const std::string& value = arguments[k];
    if (option == "-c" || option == "--conditions") {
      check_conditions(value);
      options.conditions.push_back(value);
    } else if (option == "--mix") {
      check_mix(value);
      options.mixes.push_back(value);
    } else if (option == "--set") {
      check_item(value);
      options.settings.push_back(value);
    } else if (option == "--data") {
      check_item(value);
      options.data.push_back(value);
    } else if (option == "--vary") {
      check_item(value);
      options.sweeps.push_back(value);
    } else if (option == "-a" || option == "--aggregate") {
      options.aggregate = value;
    } else if (option == "--path-shares") {
      read_path_shares(value, options);
    } else {
      check_shard(value);
    }
  }
  if (options.vehicles.empty()) options.vehicles.push_back((folder / "tahac-16s.dat").string());
  vorta::fuzz::plan_and_compute(options);
  return 0;
}
