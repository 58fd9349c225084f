// A recording read in stretches, one after another or several at once, counts as one pass
// over the file does, and a row refused in a later stretch is named by its line in the file.
#include "study/recording.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vorta::study {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kOneStretch = std::int64_t{1} << 40;

fs::path write_recording(const std::string& name, const std::string& text) {
  const fs::path path = fs::temp_directory_path() / ("vorta-recording-" + name + "-" + std::to_string(::getpid()));
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// 3000 rows at 10 Hz with notes, blank lines, line ends of both kinds, a quoted field now and
// then (read field by field), two gaps, gear changes, neutral and braking torque.
std::string long_recording() {
  std::string text = "# zkusebni jizda\ntime_s,torque_Nm,note,speed_rpm,gear,distance_km\r\n";
  double distance = 0.0;
  for (int i = 0; i < 3000; ++i) {
    if (i % 700 == 3) text += "# poznamka\n\n";
    const int tenths = i + (i >= 1200 ? 40 : 0) + (i >= 2500 ? 25 : 0);
    distance += 0.0005 * (i % 7);
    const char* gear = i % 900 < 400 ? "S 4H" : i % 900 < 450 ? "N" : "L 4H";
    text += std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "," +
            std::to_string((i * 37) % 2900 - 700) + "." + std::to_string(i % 10) + "," +
            (i % 11 == 0 ? "\"a,b\"" : "n") + "," + std::to_string(900 + i % 800) + "," + gear + "," +
            std::to_string(distance) + (i % 2 == 0 ? "\r\n" : "\n");
  }
  return text;
}

MeasuredShaft two_stage_shaft() {
  MeasuredShaft shaft;
  shaft.MM = 2000.0;
  shaft.stages = {{1.0, 1.0, 10.0}, {2.0, 2.0, 20.0}};
  shaft.distance = DistanceSource::Odometer;
  return shaft;
}

const GearNames kGears = {{"S 4H", 0}, {"L 4H", 1}, {"N", -1}};

struct Counted {
  std::string error;
  MeasuredCounts counts;
  std::vector<RecordingGap> gaps;
};

Counted count(const fs::path& file, unsigned threads, std::int64_t stretch_bytes) {
  Counted counted;
  Recording recording(file.string());
  counted.error = recording.open();
  if (!counted.error.empty()) return counted;
  MeasuredCounter counter(two_stage_shaft());
  counted.error = recording.count(counter, kGears, counted.gaps, threads, stretch_bytes);
  counted.counts = counter.counts();
  return counted;
}

void expect_close(const StageCounts& a, const StageCounts& b) {
  for (std::size_t L = 0; L < kLevels; ++L) {
    EXPECT_NEAR(a.drive[L], b.drive[L], 1e-9 * std::max(1.0, a.drive[L])) << "drive level " << L + 1;
    EXPECT_NEAR(a.coast[L], b.coast[L], 1e-9 * std::max(1.0, a.coast[L])) << "coast level " << L + 1;
  }
  EXPECT_NEAR(a.time_s, b.time_s, 1e-9 * a.time_s);
}

TEST(RecordingStretches, CountAsOnePassWhateverTheStretchesAndThreads) {
  const fs::path file = write_recording("stretches", long_recording());
  const Counted whole = count(file, 1, kOneStretch);
  ASSERT_EQ(whole.error, "");
  ASSERT_EQ(whole.counts.gaps, 2);
  ASSERT_EQ(whole.gaps.size(), 2u);
  for (const std::int64_t stretch : {std::int64_t{7}, std::int64_t{97}, std::int64_t{4096}}) {
    SCOPED_TRACE("stretch " + std::to_string(stretch));
    const Counted one = count(file, 1, stretch), three = count(file, 3, stretch);
    ASSERT_EQ(one.error, "");
    ASSERT_EQ(three.error, "");
    EXPECT_EQ(one.counts.samples, whole.counts.samples);
    EXPECT_EQ(one.counts.gaps, whole.counts.gaps);
    EXPECT_DOUBLE_EQ(one.counts.first_s, whole.counts.first_s);
    EXPECT_DOUBLE_EQ(one.counts.last_s, whole.counts.last_s);
    EXPECT_NEAR(one.counts.counted_s, whole.counts.counted_s, 1e-9);
    EXPECT_NEAR(one.counts.gap_s, whole.counts.gap_s, 1e-9);
    EXPECT_NEAR(one.counts.distance_km, whole.counts.distance_km, 1e-9);
    EXPECT_NEAR(one.counts.zero_torque_revolutions, whole.counts.zero_torque_revolutions, 1e-9);
    for (std::size_t s = 0; s < whole.counts.stages.size(); ++s)
      expect_close(one.counts.stages[s], whole.counts.stages[s]);
    expect_close(one.counts.unassigned, whole.counts.unassigned);
    ASSERT_EQ(one.gaps.size(), whole.gaps.size());
    for (std::size_t g = 0; g < whole.gaps.size(); ++g) {
      EXPECT_EQ(one.gaps[g].line, whole.gaps[g].line);
      EXPECT_DOUBLE_EQ(one.gaps[g].from_s, whole.gaps[g].from_s);
    }
    // Threads change nothing, to the last bit: the stretches are joined in the order of the file.
    for (std::size_t s = 0; s < whole.counts.stages.size(); ++s) {
      EXPECT_EQ(three.counts.stages[s].drive, one.counts.stages[s].drive);
      EXPECT_EQ(three.counts.stages[s].coast, one.counts.stages[s].coast);
    }
    EXPECT_EQ(three.counts.distance_km, one.counts.distance_km);
    EXPECT_EQ(three.gaps.size(), one.gaps.size());
  }
  fs::remove(file);
}

// Each fault set into the long recording at a row: the message read in small stretches by
// three threads is the message of one pass, line and all.
TEST(RecordingStretches, ARowRefusedInALaterStretchIsNamedByItsLineInTheFile) {
  const std::string base = long_recording();
  struct Fault {
    const char* what;
    int row;  // the row of data (from 0) whose line is replaced
    std::string line;
  };
  const std::vector<Fault> faults = {
      {"unreadable torque", 2100, "210.0,12x,n,900,S 4H,9.0"},
      {"too few fields", 2999, "300.0,12"},
      {"time going back", 1700, "1.0,100,n,900,S 4H,9.0"},
      {"odometer going back", 900, "94.1,100,n,900,S 4H,0.001"},
      {"unknown gear", 1500, "154.1,100,n,900,X 9,9.0"},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.what);
    // The line of the row: past the header block and the notes before it.
    std::string text;
    std::size_t at = 0;
    int row = -1;
    for (std::size_t end; (end = base.find('\n', at)) != std::string::npos; at = end + 1) {
      std::string line = base.substr(at, end + 1 - at);
      const bool data = !line.starts_with("#") && !line.starts_with("time_s") && line != "\n";
      if (data && ++row == fault.row) line = fault.line + "\n";
      text += line;
    }
    const fs::path file = write_recording("fault", text);
    const Counted whole = count(file, 1, kOneStretch);
    ASSERT_NE(whole.error, "");
    EXPECT_EQ(count(file, 3, 113).error, whole.error);
    EXPECT_EQ(count(file, 1, 113).error, whole.error);
    fs::remove(file);
  }
}

}  // namespace
}  // namespace vorta::study
