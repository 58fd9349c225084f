#include "input/basic_data_fields.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>

#include "input/basic_data_dialogue.hpp"
#include "input/basic_data_file.hpp"
#include "support/session_driver.hpp"

namespace vorta {
namespace {

using testing::run_session;
using testing::WorkFolder;

// What entry admits follows from the sign of each value and its field of the basic data file:
// one place is kept for the blank before the value, and a minus sign takes one more.
TEST(EntryLimits, TheRangeEndsAreAdmittedAndOneStepBeyondIsNot) {
  struct Case {
    const char* item;
    EntryLimit limit;
    const char* range;
    double step;  // a unit of the last printed digit
  } cases[] = {
      {"MM F9.2", entry::kMM, "0.01 .. 99999.99", 0.01},    {"GP F9.0", entry::kGP, "1 .. 9999999", 1},
      {"GN F9.0", entry::kGN, "0 .. 9999999", 1},           {"MS F9.2", entry::kMS, "0 .. 99999.99", 0.01},
      {"UIS F8.3", entry::kUIS, "0 .. 999.999", 0.001},     {"UIG F8.3", entry::kUIG, "-99.999 .. 999.999", 0.001},
      {"UID(1) F8.3", entry::kUID1, "0 .. 999.999", 0.001}, {"UID(2) F8.3", entry::kUID2, "-99.999 .. 999.999", 0.001},
      {"RD F8.3", entry::kRD, "0.001 .. 999.999", 0.001},   {"GK F9.0", entry::kGK, "1 .. 9999999", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(entry_range(c.limit), c.range) << c.item;
    double lowest = 0, highest = 0;
    ASSERT_EQ(std::sscanf(c.range, "%lf .. %lf", &lowest, &highest), 2) << c.item;
    EXPECT_TRUE(entry_admits(c.limit, static_cast<float>(lowest))) << c.item;
    EXPECT_TRUE(entry_admits(c.limit, static_cast<float>(highest))) << c.item;
    EXPECT_FALSE(entry_admits(c.limit, static_cast<float>(lowest - c.step))) << c.item;
    EXPECT_FALSE(entry_admits(c.limit, static_cast<float>(highest + c.step))) << c.item;
  }
  // The values of the fault: they would print as asterisks or run into the value before.
  EXPECT_FALSE(entry_admits(entry::kGP, 15000000.0f));
  EXPECT_FALSE(entry_admits(entry::kUID2, -100.0f));
  EXPECT_TRUE(entry_admits(entry::kUID2, -99.999f));
  // A positive value must not be saved as zero; one that rounds up to the smallest is kept.
  EXPECT_FALSE(entry_admits(entry::kRD, 0.0004f));
  EXPECT_TRUE(entry_admits(entry::kRD, 0.0006f));
}

// Saves a record on a console over strings: the keyboard answers the name questions.
struct Save {
  std::int16_t status;
  std::string screen;
};
Save save(const BasicData& data, const std::string& keyboard) {
  std::istringstream in(keyboard);
  std::ostringstream out;
  Console console(in, out);
  console.echo_answers = true;
  std::string name;
  const std::int16_t status = save_basic_data(console, kBasicDataOut, kBasicDataIn, name, data);
  return {status, out.str()};
}

BasicData tractor() {
  std::istringstream in(testing::test_data("tractor.dat"));
  BasicData d;
  EXPECT_EQ(parse_basic_data([&in](std::string& line) { return static_cast<bool>(std::getline(in, line)); }, d), 0);
  return d;
}

// The save reads back what it wrote before it replaces a file: a record whose file would not
// read back (the dialogues no longer let one through) is not saved, the old file stays, and
// the terminal names the value at fault.
TEST(BasicDataSave, AFileThatDoesNotReadBackReplacesNothing) {
  struct Case {
    const char* what;
    void (*spoil)(BasicData&);
    const char* item;
  } cases[] = {
      {"GP of asterisks", [](BasicData& d) { d.GP = 15000000.0f; }, "GP"},
      {"GK run into RD", [](BasicData& d) { d.GK = 11500000.0f; }, "GK"},
      {"UID(2) run into UID(1)", [](BasicData& d) { d.UID[1] = -100.0f; }, "UID(2)"},
      {"a reverse ratio run into the one before", [](BasicData& d) { d.UIG[6] = -1000.0f; }, "UIG(7)"},
  };
  for (const Case& c : cases) {
    WorkFolder folder;
    folder.put("old.dat", "old\n");
    BasicData d = tractor();
    c.spoil(d);
    const Save saved = save(d, "old.dat\nA\n");
    EXPECT_EQ(saved.status, kSaveNotReadBack) << c.what;
    EXPECT_NE(
        saved.screen.find("VORTA? DATA NEULOZENA: ZPETNE PRECTENY SOUBOR NESOUHLASI (" + std::string(c.item) + ")\n"),
        std::string::npos)
        << c.what << "\n"
        << saved.screen;
    EXPECT_EQ(folder.get("old.dat"), "old\n") << c.what;
    size_t files = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(folder.path())) ++files;
    EXPECT_EQ(files, 1u) << c.what;  // no temporary file left behind
  }
  WorkFolder folder;
  EXPECT_EQ(save(tractor(), "new.dat\n").status, 0);
  EXPECT_EQ(folder.get("new.dat"), testing::test_data("tractor.dat"));
}

// Random records typed into the creation dialogue and saved: every record the dialogue accepts
// reads back from its file with the same values, within the digits the file prints. The values
// are drawn over many magnitudes, with the ends of the fields among them; a value the dialogue
// refuses is followed by one it takes.
class RandomRecord {
 public:
  explicit RandomRecord(unsigned seed) : random_(seed) {}

  std::string answers;                      // the answers of the creation dialogue
  std::vector<std::pair<float, int>> kept;  // the values it keeps, with the decimals of their fields
  int refusals = 0;                         // answers it must refuse

  // One answer line of values for the limits; the first `drawn` are drawn, the others are 0.
  // A line with a value the dialogue must refuse is followed by one it takes.
  std::vector<float> line(std::initializer_list<const EntryLimit*> limits, size_t drawn) {
    std::vector<float> values;
    bool refused = false;
    for (const EntryLimit* limit : limits) {
      values.push_back(values.size() < drawn ? draw(limit->sign == Sign::Any || coin(0.05)) : 0.0f);
      refused = refused || !entry_admits(*limit, values.back());
    }
    if (refused) {
      ++refusals;
      answers += joined(values);
      size_t k = 0;
      for (const EntryLimit* limit : limits) {
        float& v = values[k++];
        if (!entry_admits(*limit, v)) v = static_cast<float>(std::uniform_real_distribution<double>(0.5, 50)(random_));
      }
    }
    answers += joined(values);
    size_t k = 0;
    for (const EntryLimit* limit : limits) kept.emplace_back(values[k++], limit->field.decimals);
    return values;
  }
  float one(const EntryLimit& limit) { return line({&limit}, 1)[0]; }

  bool coin(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }
  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  static std::string text(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(v));
    return buffer;
  }

 private:
  static std::string joined(const std::vector<float>& values) {
    std::string text;
    for (float v : values) {
      if (!text.empty()) text += ' ';
      text += RandomRecord::text(v);
    }
    return text + "\n";
  }
  float draw(bool any_sign) {
    static const double kEdges[] = {0,        0.0004,    0.0005,    0.0006,   0.0049,  0.005,     0.0051,    0.5,
                                    0.9999,   99.999,    99.9994,   99.9996,  999.999, 999.9994,  999.9996,  9999.99,
                                    99999.99, 99999.994, 99999.996, 999999.5, 9999999, 9999999.4, 9999999.5, 10000000};
    double v = coin(0.3) ? kEdges[between(0, static_cast<int>(std::size(kEdges)) - 1)]
                         : std::pow(10.0, std::uniform_real_distribution<double>(-4, 8)(random_));
    if (any_sign && coin(0.5)) v = -v;
    return static_cast<float>(v);
  }
  std::mt19937 random_;
};

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(BasicDataSave, EveryAcceptedRecordReadsBackWithinThePrintedDigits) {
  int refusals = 0;
  for (unsigned seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomRecord r(seed);
    r.answers = "1\nVOZIDLO\nMOTOR\nPREVODOVKA\nV\n";
    for (const EntryLimit* limit : {&entry::kMM, &entry::kNM, &entry::kLW, &entry::kNL}) r.one(*limit);
    const float GP = r.one(entry::kGP), GN = r.one(entry::kGN);
    r.one(entry::kMS);
    // The splitter: none, two or three ratios.
    const auto uis = r.line({&entry::kUIS, &entry::kUIS, &entry::kUIS}, static_cast<size_t>(r.between(1, 3)));
    const int NS = uis[2] > 0.0f ? 3 : uis[1] > 0.0f ? 2 : 1;
    // Counts that fit: (NP + NC + NZ) x NS <= 20 and NP x NS >= 2.
    const int NZ = r.between(0, 2);
    const int NP = r.between(NS == 1 ? 2 : 1, 20 / NS - NZ - 1);
    const bool asked = GP + GN > 3500.0f && NP * NS >= 6;
    const int NC = asked ? r.between(0, 1) : 0;
    r.answers += std::to_string(NP) + "\n" + std::to_string(NZ) + "\n" + (asked ? std::to_string(NC) + "\n" : "");
    for (int k = 0; k < NP + NC + NZ; ++k) r.one(entry::kUIG);
    r.line({&entry::kUID1, &entry::kUID2}, 2);
    r.one(entry::kDMD);
    r.one(entry::kUIK);
    r.one(entry::kDND);
    if (r.one(entry::kUIR) == 0.0f) r.kept.back().first = 1.0f;  // the creation dialogue takes 0 as 1
    r.one(entry::kRD);
    r.one(entry::kGK);
    refusals += r.refusals;

    WorkFolder folder;
    auto result = run_session(r.answers + "N\nA\nrecord.dat\nN\n0\n");
    ASSERT_EQ(result.exit_status, 0) << result.screen;
    // Every value drawn beyond its range was refused with its reason, and the save did not
    // complain.
    ASSERT_EQ(count(result.screen, "VORTA? NEPRIPUSTNA HODNOTA "), static_cast<size_t>(r.refusals)) << result.screen;
    ASSERT_EQ(result.screen.find("DATA NEULOZENA"), std::string::npos) << result.screen;

    const std::string saved = folder.get("record.dat");
    std::istringstream file(saved);
    BasicData d;
    ASSERT_EQ(parse_basic_data([&file](std::string& line) { return static_cast<bool>(std::getline(file, line)); }, d),
              0)
        << saved;
    ASSERT_EQ(d.NP, NP);
    ASSERT_EQ(d.NZ, NZ);
    ASSERT_EQ(d.NC, NC);
    std::vector<float> read{d.MM, d.NM, d.LW, d.NL, d.GP, d.GN, d.MS, d.UIS[0], d.UIS[1], d.UIS[2]};
    for (int k = 0; k < NP + NC + NZ; ++k) read.push_back(d.UIG[static_cast<size_t>(k)]);
    read.insert(read.end(), {d.UID[0], d.UID[1], d.DMD, d.UIK, d.DND, d.UIR, d.RD, d.GK});
    ASSERT_EQ(read.size(), r.kept.size());
    for (size_t k = 0; k < read.size(); ++k) {
      const auto [typed, decimals] = r.kept[k];
      // Half a unit of the last printed digit, and the rounding of single precision.
      const double tolerance = 0.5 * std::pow(10.0, -decimals) + 1e-7 * std::fabs(typed);
      EXPECT_LE(std::fabs(static_cast<double>(read[k]) - typed), tolerance)
          << "value " << k << ": typed " << RandomRecord::text(typed) << ", read " << RandomRecord::text(read[k])
          << "\n"
          << saved;
    }
    // What must be positive reads back positive.
    for (float v : {d.MM, d.NM, d.LW, d.NL, d.GP, d.RD, d.GK}) EXPECT_GT(v, 0.0f) << saved;
  }
  EXPECT_GT(refusals, 100);  // the draws do reach beyond the fields
}

}  // namespace
}  // namespace vorta
