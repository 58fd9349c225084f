// The names of the study's JSON document are one table for vorta-calc, which writes them, and
// vorta-graf, which reads them: every name in documents of real studies (every vehicle of the
// examples under every condition set, a mix with component lives, a free model, a recording
// with a gap compared with a component and its required life) is one of the table's, every
// name the reader looks up is one of the table's, and every name of the table is written by
// some study.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "json_value.hpp"
#include "study/json_keys.hpp"
#include "study_reader.hpp"
#include "support/paths.hpp"
#include "test_files.hpp"

namespace vorta::graf {
namespace {

namespace fs = std::filesystem;
namespace json_key = study::json_key;
using testing::read_text;
using testing::run_command;
using testing::shell_quoted;

// The names of the objects in `value` and below, but in the objects whose names are data: the
// items a study set ("set", "data") and the stages of a component ("damage_per_stage").
void collect_names(const nlohmann::json& value, std::set<std::string>& names) {
  if (value.is_array())
    for (const nlohmann::json& element : value) collect_names(element, names);
  if (!value.is_object()) return;
  for (const auto& [name, member] : value.items()) {
    names.insert(name);
    if (name != "set" && name != "data" && name != "damage_per_stage") collect_names(member, names);
  }
}

// The keys the reader looks up while a test reads a document.
std::set<std::string> asked;
void ask(std::string_view key) { asked.emplace(key); }

TEST(GrafJsonKeys, WriterAndReaderUseTheNamesOfOneTable) {
  const fs::path folder = testing::with_samples("json-keys");
  const std::string calc = shell_quoted(test::calc_binary());
  std::vector<std::string> commands;
  for (const char* vehicle : {"autobus", "dodavka", "nakladni-pulici", "sklapec-8x4", "tahac-16s", "tahac-fuller"})
    commands.push_back(std::string(vehicle) + ".dat -c all --json " + vehicle + ".json");
  // A road-terrain reduction: two runs and their combined trip.
  commands.push_back("terenni-6x6.dat -c all --path-shares 0.7,0.3 --json terenni-6x6.json");
  commands.push_back("--job tahac-16s-zivotnost.toml");
  testing::write_text(folder / "free.toml", R"toml([[computation]]
vehicle = "tahac-16s.dat"
conditions = 0
free_model = { BETA = [1, 1, 0.5, 0.5, 0.5, 0], GAMA = [0.7, 0.7, 1, 1, 1, 0], DELTA = [0.3, 0.3, 0.2, 0.1, 0.1, 0] }
json = "free.json"
)toml");
  commands.push_back("--job free.toml");
  // The recording with a gap: a hundred seconds of its rows left out.
  {
    const std::string rows = read_text(folder / "tahac-16s-zaznam-synteticky.csv");
    std::size_t from = 0;
    for (int line = 0; line < 1000; ++line) from = rows.find('\n', from) + 1;
    std::size_t to = from;
    for (int line = 0; line < 100; ++line) to = rows.find('\n', to) + 1;
    testing::write_text(folder / "gap.csv", rows.substr(0, from) + rows.substr(to));
  }
  testing::write_text(folder / "recording.toml", R"toml([[computation]]
vehicle = "tahac-16s.dat"
conditions = 11
measured = "gap.csv"
json = "recording.json"

[[component]]
name = "output shaft"
aggregate = "gearbox"
exponent = 8.0
torque_Nm = 9000.0
cycles = 2.0e6
required_life_km = 1.0e6
)toml");
  commands.push_back("--job recording.toml");
  // The free model calibrated on the recording.
  commands.push_back("tahac-16s.dat -c 11 --measured tahac-16s-zaznam-synteticky.csv --calibrate --json calibrated.json");
  for (const std::string& command : commands)
    ASSERT_EQ(
        run_command("cd " + shell_quoted(folder.string()) + " && " + calc + " " + command + " > out.txt 2> err.txt"), 0)
        << command << ": " << read_text(folder / "err.txt");

  std::set<std::string> written;
  asked.clear();
  watch_keys(ask);
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".json") continue;
    SCOPED_TRACE(entry.path().filename().string());
    collect_names(nlohmann::json::parse(read_text(entry.path())), written);
    const InputOutcome read = read_input(entry.path());
    EXPECT_TRUE(read.ok) << read.error.message;
  }
  watch_keys(nullptr);

  for (const std::string& name : written) EXPECT_TRUE(json_key::known(name)) << name << " is written, not in the table";
  for (const std::string& name : asked) EXPECT_TRUE(json_key::known(name)) << name << " is read, not in the table";
  for (const std::string_view name : json_key::kAll)
    EXPECT_TRUE(written.contains(std::string(name))) << name << " is in the table, written by no study";
  EXPECT_TRUE(asked.contains(json_key::computations) || asked.contains(json_key::request));
  fs::remove_all(folder);
}

}  // namespace
}  // namespace vorta::graf
