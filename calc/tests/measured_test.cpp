// A vehicle's recording set beside the synthesised spectrum: a small hand-made recording of the
// long-haul tractor (MM 2500 N.m) whose counts are known exactly, read in every CSV style, and
// the rows the reader refuses.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli_support.hpp"

namespace vorta::calc::cli_test {
namespace {

// 600 1/min at the clutch, a sample a second: 10 revolutions an interval. 0.45 x MM in "L 4H" for
// 100 s, then the same in "S 4H" for 100 s, then braking at 0.45 x MM for 50 s, a gap of 10 s
// and one interval without torque. The distance grows 10 m a second while driving: 2.5 km.
std::string fixture(char separator = ',', char point = '.') {
  auto number = [&](double v) {
    std::string text = nlohmann::json(v).dump();
    if (point != '.') std::ranges::replace(text, '.', point);
    return text;
  };
  std::string text = "# hand-made recording\n";
  for (const char* name : {"time_s", "torque_Nm", "speed_rpm", "gear", "distance_km"})
    text += std::string(name) + (std::string_view(name) == "distance_km" ? "\n" : std::string(1, separator));
  auto row = [&](int t, double torque, const char* gear, double km) {
    text += std::to_string(t) + separator + number(torque) + separator + "600" + separator + gear + separator +
            number(km) + "\n";
  };
  for (int t = 0; t <= 99; ++t) row(t, 1125.0, "L 4H", t / 100.0);
  for (int t = 100; t <= 199; ++t) row(t, 1125.0, "S 4H", t / 100.0);
  for (int t = 200; t <= 250; ++t) row(t, -1125.0, "S 4H", t / 100.0);
  row(260, 0.0, "S 4H", 2.5);
  row(261, 0.0, "S 4H", 2.5);
  return text;
}

nlohmann::json stage(const nlohmann::json& measured, const std::string& label) {
  for (const auto& s : measured["runs"][0]["stages"])
    if (s["label"] == label) return s;
  return {};
}

TEST(Measured, HandMadeRecordingCountsExactlyInEveryCsvStyle) {
  const fs::path dir = work_folder("measured-fixture");
  const std::pair<char, char> styles[] = {{',', '.'}, {';', ','}, {';', '.'}, {'\t', ','}, {'|', '.'}};
  for (const auto& [separator, point] : styles) {
    SCOPED_TRACE(std::string("separator ") + separator + " point " + point);
    write_text(dir / "rec.csv", fixture(separator, point));
    const Outcome o = calc(dir, "tahac-16s.dat -c 11 --set LC=2.5 --measured rec.csv --json out.json");
    ASSERT_EQ(o.exit_code, 0) << o.err;
    const auto doc = nlohmann::json::parse(read_text(dir / "out.json"));
    const auto& m = doc["computations"][0]["measured"];
    EXPECT_EQ(m["shaft"], "clutch");
    EXPECT_EQ(m["distance_from"], "distance_km");
    EXPECT_DOUBLE_EQ(m["distance_km"].get<double>(), 2.5);
    // 2 km of the 2.5 driven pulling (the braking 0.5 km not), beside the model's 1 - EPSLC.
    EXPECT_NEAR(m["traction_share"].get<double>(), 0.8, 1e-12);
    EXPECT_GT(m["model_traction_share"].get<double>(), 0.0);
    EXPECT_LE(m["model_traction_share"].get<double>(), 1.0);
    EXPECT_EQ(m["gap_count"], 1);
    EXPECT_EQ(m["gaps"][0]["line"], 254);  // the sample at 260 s: a note, the header, 251 rows before
    EXPECT_EQ(m["gaps"][0]["from_s"], 250);
    const auto low = stage(m, "L 4H"), high = stage(m, "S 4H");
    ASSERT_FALSE(low.is_null());
    for (std::size_t l = 0; l < 24; ++l) {
      EXPECT_FLOAT_EQ(low["cycles"][l].get<float>(), l == 4 ? 1000.0f : 0.0f) << "level " << l + 1;
      EXPECT_FLOAT_EQ(high["cycles"][l].get<float>(), l == 4 ? 1000.0f : 0.0f) << "level " << l + 1;
      EXPECT_FLOAT_EQ(high["coast_cycles"][l].get<float>(), l == 4 ? 500.0f : 0.0f) << "level " << l + 1;
    }
    EXPECT_FLOAT_EQ(low["time_s"].get<float>(), 100.0f);
    EXPECT_FLOAT_EQ(m["zero_torque_revolutions"].get<float>(), 10.0f);
    // At the gearbox input behind the splitter: C = engine revolutions / CYKLOVY, MI of 0.45 x MM
    // there, for every exponent.
    const auto& comparison = doc["computations"][0]["comparison"];
    EXPECT_EQ(comparison["torques_at"], "gearbox");
    EXPECT_FLOAT_EQ(comparison["levels"]["measured"][4].get<float>(), 2000.0f);
    EXPECT_TRUE(comparison["levels"]["ratio"][23].is_null());  // the model has nothing there
  }
}

// The gap limit is the engineer's: the fixture's 10 s without a sample is a gap by default and
// counted under a limit of 15 s; a limit out of its range, or one without a recording, is refused.
TEST(Measured, TheGapLimitIsSetWithTheRecording) {
  const fs::path dir = work_folder("measured-gap");
  write_text(dir / "rec.csv", fixture());
  const Outcome o = calc(dir, "tahac-16s.dat -c 11 --set LC=2.5 --measured rec.csv --measured-gap 15 --json out.json");
  ASSERT_EQ(o.exit_code, 0) << o.err;
  const auto m = nlohmann::json::parse(read_text(dir / "out.json"))["computations"][0]["measured"];
  EXPECT_EQ(m["gap_limit_s"], 15);
  EXPECT_EQ(m["gap_count"], 0);
  // Braking held over the 10 s: 100 revolutions more at level 5 of the coast.
  EXPECT_FLOAT_EQ(stage(m, "S 4H")["coast_cycles"][4].get<float>(), 600.0f);
  write_text(dir / "job.toml", "[defaults]\nmeasured_at = \"clutch\"\n[[computation]]\nvehicle = \"tahac-16s.dat\"\n"
                               "conditions = 11\njson = \"j.json\"\nmeasured_gap_s = 5\n");
  const struct {
    std::string arguments, message;
  } refused[] = {
      {"tahac-16s.dat -c 11 --measured rec.csv --measured-gap 0 --json out.json",
       "vorta-calc: --measured-gap 0: povoleno 0.001 .. 3600 s\n"},
      {"tahac-16s.dat -c 11 --measured-gap 5 --json out.json",
       "vorta-calc: --measured-gap: bez zaznamu --measured nema co ridit; pridejte --measured ZAZNAM.csv\n"},
      {"--job job.toml",
       "vorta-calc: job.toml: [[computation]] 1: measured_gap_s: bez zaznamu --measured nema co ridit; pridejte "
       "--measured ZAZNAM.csv\n"},
  };
  for (const auto& r : refused) {
    const Outcome no = calc(dir, r.arguments);
    EXPECT_EQ(no.exit_code, 2) << r.arguments;
    EXPECT_EQ(no.err, r.message) << r.arguments;
  }
}

TEST(Measured, RefusesUnreadableRowsWithTheirLineColumnAndFix) {
  const fs::path dir = work_folder("measured-faults");
  const std::string head = "time_s,torque_Nm,speed_rpm,gear,vehicle_speed_kmh\n";
  const struct {
    std::string text, message;
  } cases[] = {
      {head + "0,1125,600,S 4H,36\n1,abc,600,S 4H,36\n",
       "rec.csv: radek 3, sloupec torque_Nm (2. pole): 'abc' neni cislo; zapiste cislo s desetinnou teckou (napr. 12.5)"},
      {head + "0,1125,600,S 4H,36\n1,1125,,S 4H,36\n",
       "rec.csv: radek 3, sloupec speed_rpm (3. pole): chybi hodnota; doplnte ji nebo radek vynechte"},
      {head + "0,1125,600,S 4H,36\n0,1125,600,S 4H,36\n",
       "rec.csv: radek 3, sloupec time_s (1. pole): cas 0 s neni pozdejsi nez 0 s na radku 2; radky musi jit po sobe "
       "s rostoucim casem"},
      {head + "0,1125,600,S 4H,36\n1,1125,600,X 9,36\n",
       "rec.csv: radek 3, sloupec gear (4. pole): stupen 'X 9' vozidlo nema; zapiste stitek stupne ("},
      {head + "0,1125,600\n", "rec.csv: radek 2: 3 pole misto 5; kazdy radek ma tolik poli jako zahlavi (oddelovac ',')"},
      {"time_s,torque,speed_rpm\n0,1,600\n",
       "rec.csv: radek 1: zahlavi nema sloupec torque_Nm (ma time_s, torque, speed_rpm); pojmenujte sloupce time_s, "
       "torque_Nm, speed_rpm"},
      {"time_s,torque_Nm,speed_rpm\n0,1125,600\n1,1125,600\n",
       "rec.csv: radek 1: zaznam neudava ujetou drahu; pridejte sloupec distance_km nebo vehicle_speed_kmh, nebo gear"},
      {"time_s,torque_Nm,speed_rpm,distance_km\n0,1,600,1.0\n1,1,600,0.5\n",
       "rec.csv: radek 3, sloupec distance_km (4. pole): draha klesla z 1 na 0.5 km (radek 2)"},
      {head, "rec.csv: zaznam nema pod zahlavim (radek 1) zadny radek dat"},
  };
  for (const auto& c : cases) {
    write_text(dir / "rec.csv", c.text);
    const Outcome o = calc(dir, "tahac-16s.dat -c 11 --measured rec.csv --json out.json");
    EXPECT_EQ(o.exit_code, 2) << c.text;
    EXPECT_NE(o.err.find("vorta-calc: " + c.message), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(dir / "out.json")) << c.text;
  }
  const Outcome o = calc(dir, "tahac-16s.dat -c 11 --measured rec.csv --measured-at flywheel");
  EXPECT_EQ(o.exit_code, 2);
  EXPECT_NE(o.err.find("--measured-at flywheel: povoleno clutch, gearbox, auxiliary, axle, wheel"), std::string::npos);
}

// Values no vehicle's shaft gives (a speed of 3e38 1/min, 201 rows of 1e37 N.m, a vehicle speed of
// 1e308 km/h, samples 1e-320 s apart, a distance below 0) are refused with their line, column,
// value and range, in a row read in one pass and in one read field by field alike: nothing is
// written, so no count overflows into a figure that is no number.
TEST(Measured, RefusesValuesOutsideTheirPhysicalRange) {
  const fs::path dir = work_folder("measured-ranges");
  // Rows a second apart at 600 1/min and 1125 N.m in S 4H at 36 km/h; `odd` replaces row `at`.
  auto recording = [](int rows, int at, const std::string& odd, bool quoted) {
    std::string text = "time_s,torque_Nm,speed_rpm,gear,vehicle_speed_kmh\n";
    const std::string gear = quoted ? "\"S 4H\"" : "S 4H";
    for (int t = 0; t < rows; ++t) text += t == at ? odd + "\n" : std::to_string(t) + ",1125,600," + gear + ",36\n";
    return text;
  };
  std::string torques = "time_s,torque_Nm,speed_rpm,gear,vehicle_speed_kmh\n";
  for (int t = 0; t < 201; ++t) torques += std::to_string(t) + ",1e37,600,S 4H,36\n";
  const struct {
    std::string text, message;
  } cases[] = {
      {recording(20, 5, "5,1125,3e38,S 4H,36", false),
       "rec.csv: radek 7, sloupec speed_rpm (3. pole): hodnota 3e+38 mimo povoleny rozsah (-30000 .. 30000 1/min)"},
      {recording(20, 5, "5,1125,-30000.5,\"S 4H\",36", true),
       "rec.csv: radek 7, sloupec speed_rpm (3. pole): hodnota -30000.5 mimo povoleny rozsah (-30000 .. 30000 1/min)"},
      {torques, "rec.csv: radek 2, sloupec torque_Nm (2. pole): hodnota 1e+37 mimo povoleny rozsah (-1e6 .. 1e6 N.m)"},
      {recording(20, 1, "1,1125,600,S 4H,1e308", false),
       "rec.csv: radek 3, sloupec vehicle_speed_kmh (5. pole): hodnota 1e+308 mimo povoleny rozsah (-500 .. 500 "
       "km/h)"},
      {recording(20, 1, "1e-320,1125,600,\"S 4H\",36", true),
       "rec.csv: radek 3, sloupec time_s (1. pole): cas 1e-320 s je jen 1e-320 s po 0 s na radku 2; vzorky musi jit "
       "po sobe nejmene po 0.000001 s"},
      {recording(20, 1, "0.0000005,1125,600,S 4H,36", false),
       "rec.csv: radek 3, sloupec time_s (1. pole): cas 5e-07 s je jen 5e-07 s po 0 s na radku 2"},
      {recording(20, 19, "2e9,1125,600,S 4H,36", false),
       "rec.csv: radek 21, sloupec time_s (1. pole): hodnota 2e+09 mimo povoleny rozsah (-1e9 .. 1e9 s)"},
      {"time_s,torque_Nm,speed_rpm,distance_km\n0,1,600,-1\n1,1,600,0\n",
       "rec.csv: radek 2, sloupec distance_km (4. pole): hodnota -1 mimo povoleny rozsah (0 .. 1e7 km)"},
  };
  for (const auto& c : cases) {
    write_text(dir / "rec.csv", c.text);
    const Outcome o = calc(dir, "tahac-16s.dat -c 11 --measured rec.csv --json out.json --csv out");
    EXPECT_EQ(o.exit_code, 2) << c.message;
    EXPECT_NE(o.err.find("vorta-calc: " + c.message), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(dir / "out.json")) << c.message;
    EXPECT_FALSE(fs::exists(dir / "out")) << c.message;
  }
}

// A recording whose rows are all in range but whose distance is too short for the trip (1e-300
// km): its counts scaled to LC are no numbers. That computation is refused with the reason, as a
// computation the model refuses (exit 1), and the other one (LC = 0) is written, every figure a
// number.
TEST(Measured, AComputationWhoseRecordingGivesNoNumberIsRefused) {
  const fs::path dir = work_folder("measured-non-finite");
  std::string text = "time_s,torque_Nm,speed_rpm,gear,distance_km\n";
  for (int t = 0; t < 20; ++t) text += std::to_string(t) + ",1125,600,S 4H," + (t > 10 ? "1e-300" : "0") + "\n";
  write_text(dir / "rec.csv", text);
  const Outcome o = calc(dir, "tahac-16s.dat -c 11 --vary LC=0,2.5 --measured rec.csv --json out.json --csv out");
  EXPECT_EQ(o.exit_code, 1) << o.err;
  EXPECT_NE(o.err.find("vorta-calc: tahac-16s.dat: -c 11: zaznam rec.csv: pocty cyklu mimo rozsah cisel (LC / draha "
                       "zaznamu = 2.4999999999999998e+300, draha 1e-300 km); zkontrolujte drahu zaznamu"),
            std::string::npos)
      << o.err;
  EXPECT_NE(o.err.find("vorta-calc: spocteno 1 z 2 vypoctu"), std::string::npos) << o.err;
  const std::string json = read_text(dir / "out.json");
  const auto doc = nlohmann::json::parse(json);
  ASSERT_EQ(doc["computations"].size(), 1u);
  EXPECT_EQ(doc["computations"][0]["n"], 1);
  std::string written = json;
  for (const auto& table : fs::directory_iterator(dir / "out")) written += read_text(table.path());
  for (const char* not_a_number : {"nan", "inf", "i.nf"})
    EXPECT_EQ(written.find(not_a_number), std::string::npos) << not_a_number;
}

TEST(Measured, RowsReadInOnePassCountAsRowsReadFieldByField) {
  // A recording longer than the reading buffer (1 MiB), with line ends \r\n, notes, a gap and
  // numbers of every plain spelling, written twice: as plain as it can be, and with every row
  // spelt so that it must be read field by field (a quoted note, a + sign, blanks around a number).
  const fs::path dir = work_folder("measured-one-pass");
  std::string plain = "time_s,torque_Nm,note,speed_rpm,gear,vehicle_speed_kmh\r\n";
  std::string spelt = plain;
  for (int i = 0; i < 40000; ++i) {
    if (i % 9000 == 1) {
      plain += "# note\r\n";
      spelt += "# note\r\n";
    }
    const int tenths = i + (i >= 20000 ? 50 : 0);  // a gap of 5 s before row 20000
    const std::string time = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + (i % 4 == 0 ? "0" : "");
    const std::string torque[] = {"-812.25", "1125", "0.0", "2999.999", ".5", "1200.", "-0", "123456.789012345"};
    const std::string speed = std::to_string(600 + i % 1300) + "." + std::to_string(i % 7);
    const std::string gear = i % 5000 < 2500 ? "S 4H" : "L 3H";
    plain += time + "," + torque[i % 8] + ",n," + speed + "," + gear + "," + std::to_string(20 + i % 70) + "\r\n";
    const std::string odd[] = {time + "," + torque[i % 8] + ",\"a,b\"," + speed + "," + gear,
                               "+" + time + "," + torque[i % 8] + ",n," + speed + "," + gear,
                               time + ", " + torque[i % 8] + " ,n," + speed + "," + gear};
    spelt += odd[i % 3] + "," + std::to_string(20 + i % 70) + "\r\n";
  }
  write_text(dir / "plain.csv", plain);
  write_text(dir / "spelt.csv", spelt);
  ASSERT_GT(plain.size(), std::size_t{1} << 20);
  nlohmann::json measured[2];
  for (int k = 0; k < 2; ++k) {
    const std::string file = k == 0 ? "plain.csv" : "spelt.csv";
    const Outcome o = calc(dir, "tahac-16s.dat -c 11 --vary LC=2.5,5 --measured " + file + " --json out.json");
    ASSERT_EQ(o.exit_code, 0) << o.err;
    const auto doc = nlohmann::json::parse(read_text(dir / "out.json"));
    measured[k] = doc["computations"][0]["measured"];
    EXPECT_EQ(measured[k]["file"], file);
    measured[k].erase("file");
    // The second computation shares the count and scales it to its own trip.
    const auto& twice = doc["computations"][1]["measured"];
    EXPECT_EQ(twice["distance_km"], measured[k]["distance_km"]);
    const auto a = stage(measured[k], "S 4H"), b = stage(twice, "S 4H");
    ASSERT_FALSE(a.is_null());
    for (std::size_t l = 0; l < 24; ++l)
      EXPECT_FLOAT_EQ(b["cycles"][l].get<float>(), 2.0f * a["cycles"][l].get<float>()) << "level " << l + 1;
  }
  EXPECT_EQ(measured[0]["gap_count"], 1);
  EXPECT_EQ(measured[0]["gaps"][0]["line"], 20005);  // the header, three notes, 20000 rows before
  EXPECT_EQ(measured[0], measured[1]);
}

// A recording of more than one stretch (4 MiB) gives the same outputs, byte for byte, counted on
// every core (no -j) and in one thread, and a row refused in its second stretch is named by its
// line in the file either way.
TEST(Measured, ALongRecordingCountsAlikeOnEveryCoreAndInOneThread) {
  const fs::path dir = work_folder("measured-long");
  std::string text = "time_s,torque_Nm,speed_rpm,gear,vehicle_speed_kmh\n";
  for (int i = 0; i < 160000; ++i)
    text += std::to_string(i / 10) + "." + std::to_string(i % 10) + "," + std::to_string(i % 2700 - 600) + ".5," +
            std::to_string(900 + i % 700) + "," + (i % 30000 < 15000 ? "S 4H" : "L 3H") + ",8" +
            std::to_string(i % 10) + ".25\n";
  ASSERT_GT(text.size(), std::size_t{4} << 20);
  write_text(dir / "long.csv", text);
  std::string outputs[2];
  for (int k = 0; k < 2; ++k) {
    const Outcome o = calc(dir, std::string("tahac-16s.dat -c 11 --measured long.csv --json out.json --csv t") +
                                    (k == 0 ? "" : " -j 1"));
    ASSERT_EQ(o.exit_code, 0) << o.err;
    outputs[k] = read_text(dir / "out.json") + read_text(dir / "t/measured_spectrum.csv");
  }
  EXPECT_EQ(outputs[0], outputs[1]);
  // Row 150000 is line 150002, in the second stretch.
  const std::size_t at = text.find("\n15000.0,") + 1;
  text.replace(at, text.find('\n', at) - at, "15000.0,x,900,S 4H,80");
  write_text(dir / "long.csv", text);
  for (const char* jobs : {"", " -j 1"}) {
    const Outcome o = calc(dir, std::string("tahac-16s.dat -c 11 --measured long.csv --json out.json") + jobs);
    EXPECT_EQ(o.exit_code, 2);
    EXPECT_NE(o.err.find("vorta-calc: long.csv: radek 150002, sloupec torque_Nm (2. pole): 'x' neni cislo"),
              std::string::npos)
        << o.err;
  }
}

TEST(Measured, AtTheAxleTheStagesReferTheRecordingToTheClutch) {
  // The axle input carries the engine torque x MOMENTOVY and turns at engine speed / CYKLOVY:
  // a recording made there in the stage "S 3H" counts as 0.45 x MM at the clutch.
  const fs::path dir = work_folder("measured-axle");
  write_text(dir / "clutch.csv", fixture());
  ASSERT_EQ(calc(dir, "tahac-16s.dat -c 11 -a axle --set LC=2.5 --measured clutch.csv --json c.json").exit_code, 0);
  const auto doc = nlohmann::json::parse(read_text(dir / "c.json"));
  float mom = 0, cyk = 0;
  for (const auto& s : doc["computations"][0]["runs"][0]["stages"])
    if (s["label"] == "S 3H") mom = s["MOMENTOVY"], cyk = s["CYKLOVY"];
  ASSERT_GT(mom, 1.0f);
  std::string text = "time_s,torque_Nm,speed_rpm,gear,distance_km\n";
  for (int t = 0; t <= 100; ++t)
    text += std::to_string(t) + "," + nlohmann::json(1125.0 * mom).dump() + "," + nlohmann::json(600.0 / cyk).dump() +
            ",S 3H," + nlohmann::json(t / 40.0).dump() + "\n";
  write_text(dir / "axle.csv", text);
  const Outcome o = calc(dir, "tahac-16s.dat -c 11 -a axle --set LC=2.5 --measured axle.csv --measured-at axle --csv out");
  ASSERT_EQ(o.exit_code, 0) << o.err;
  const std::string spectrum = read_text(dir / "out" / "measured_spectrum.csv");
  EXPECT_EQ(spectrum.substr(0, spectrum.find('\n')),
            "computation,vehicle_file,vehicle,conditions,aggregate,LC_km,settings,run,stage,label,level,relative_torque,"
            "cycles,coast_cycles");
  EXPECT_NE(spectrum.find(",M11,axle,2.5,LC=2.5,1,3,S 3H,5,0.5,1000,0\n"), std::string::npos) << spectrum.substr(0, 2000);
  const std::string comparison = read_text(dir / "out" / "measured_comparison.csv");
  EXPECT_NE(comparison.find(",1,S 3H,time_share,,,1,"), std::string::npos);
}

}  // namespace
}  // namespace vorta::calc::cli_test
