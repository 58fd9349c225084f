// Nothing a study is given goes unused or unsaid: path shares reach only the vehicles they are
// meant for (or are refused), the path shares a vehicle takes are said on standard error, and a
// vehicle whose figures lie outside those of road vehicles is computed and warned of.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli_support.hpp"
#include "study/setting_grammar.hpp"

namespace {

using namespace vorta::calc::cli_test;
using Json = nlohmann::json;

// Per computation: its vehicle file, its path shares and its number of runs.
struct Taken {
  std::string vehicle;
  Json shares;
  std::size_t runs;
  bool operator==(const Taken&) const = default;
};

std::vector<Taken> taken(const std::string& json) {
  std::vector<Taken> list;
  const Json doc = Json::parse(json);
  for (const Json& c : doc["computations"])
    list.push_back({c["request"]["vehicle_file"], c["request"]["path_shares"], c["runs"].size()});
  return list;
}

void PrintTo(const Taken& t, std::ostream* os) { *os << t.vehicle << " " << t.shares.dump() << " " << t.runs; }

// Path shares without a file name go only to the road-terrain vehicle; with a file name to the
// vehicle named, whatever kind its reduction is. The vehicle that takes them is said once,
// however many computations it has.
TEST(CalcPathShares, BareSharesGoToRoadTerrainVehiclesOnlyAndNamedSharesToTheirVehicle) {
  const fs::path dir = work_folder("shares");
  Outcome c = calc(dir, "terenni-6x6.dat tahac-16s.dat --path-shares 0.7,0.3 -c 12 -c 13 --json -");
  ASSERT_EQ(c.exit_code, 0) << c.err;
  EXPECT_EQ(c.err, "vorta-calc: terenni-6x6.dat: zadane vyuziti redukcnich stupnu\n" + kTractorNotices);
  const Json road_terrain = Json::parse("[0.7, 0.3]"), single_row = Json::parse("[1, 0]");
  EXPECT_EQ(taken(c.out), (std::vector<Taken>{{"terenni-6x6.dat", road_terrain, 2},
                                              {"terenni-6x6.dat", road_terrain, 2},
                                              {"tahac-16s.dat", single_row, 1},
                                              {"tahac-16s.dat", single_row, 1}}));

  // Named: the long-haul tractor's range group is driven as two runs on purpose.
  c = calc(dir,
           "terenni-6x6.dat tahac-16s.dat --path-shares tahac-16s.dat=0.6,0.4 --path-shares ./terenni-6x6.dat=0.5,0.5 "
           "-c 12 --json line.json");
  ASSERT_EQ(c.exit_code, 0) << c.err;
  EXPECT_EQ(c.err,
            "vorta-calc: terenni-6x6.dat: zadane vyuziti redukcnich stupnu\n"
            "vorta-calc: tahac-16s.dat: pulici delic (split)\n"
            "vorta-calc: tahac-16s.dat: zadane vyuziti redukcnich stupnu\n");
  EXPECT_EQ(taken(read_text(dir / "line.json")),
            (std::vector<Taken>{{"terenni-6x6.dat", Json::parse("[0.5, 0.5]"), 2},
                                {"tahac-16s.dat", Json::parse("[0.6, 0.4]"), 2}}));
  // The same in a job file.
  write_text(dir / "named.toml", R"toml([[computation]]
vehicle = ["terenni-6x6.dat", "tahac-16s.dat"]
conditions = 12
path_shares = { "tahac-16s.dat" = [0.6, 0.4], "terenni-6x6.dat" = [0.5, 0.5] }
json = "job.json"
)toml");
  c = calc(dir, "--job named.toml");
  ASSERT_EQ(c.exit_code, 0) << c.err;
  EXPECT_EQ(taken(read_text(dir / "job.json")), taken(read_text(dir / "line.json")));
  fs::remove_all(dir);
}

// Path shares that no vehicle would take are refused before anything is computed, naming the
// option, the vehicles and the way to give them on purpose.
TEST(CalcPathShares, SharesNoVehicleTakesAreRefused) {
  const std::string help = "vorta-calc: napoveda: vorta-calc --help\n";
  struct Refused {
    std::string arguments, message;
  };
  const std::vector<Refused> cases = {
      {"tahac-16s.dat autobus.dat --path-shares 0.7,0.3 -c 12 --json out.json",
       "vorta-calc: --path-shares 0.7,0.3: zadne vozidlo studie nema redukci silnice-teren, ktera podily drahy "
       "potrebuje (tahac-16s.dat, autobus.dat); vynechte je, nebo je dejte vozidlu zamerne: --path-shares "
       "VOZIDLO.dat=0.7,0.3\n"},
      {"tahac-16s.dat --path-shares autobus.dat=0.7,0.3 -c 12 --json out.json",
       "vorta-calc: --path-shares autobus.dat=0.7,0.3: autobus.dat neni vozidlem studie (tahac-16s.dat); uvedte "
       "soubor, jak je zadan mezi vozidly\n"},
      {"autobus.dat --path-shares autobus.dat=0.7,0.3 -c 12 --json out.json",
       "vorta-calc: autobus.dat: --path-shares autobus.dat=0.7,0.3: vozidlo nema dvoustupnovou pridavnou prevodovku "
       "(UID(2) = 0), podily drahy nelze pouzit\n"},
      {"terenni-6x6.dat --path-shares terenni-6x6.dat=0.7,0.3 --path-shares ./terenni-6x6.dat=0.5,0.5 -c 12 "
       "--json out.json",
       "vorta-calc: --path-shares ./terenni-6x6.dat=0.5,0.5: vozidlu ./terenni-6x6.dat uz jsou podily drahy dany "
       "(--path-shares terenni-6x6.dat=0.7,0.3)\n"},
      {"terenni-6x6.dat --path-shares 0.7,0.3 --path-shares 0.5,0.5 -c 12 --json out.json",
       "vorta-calc: --path-shares 0.5,0.5: podily drahy bez vozidla lze zadat jen jednou; jinym vozidlum je dejte "
       "jako VOZIDLO.dat=L1,L2\n" +
           help},
      {"terenni-6x6.dat --path-shares 0.7 -c 12 --json out.json",
       "vorta-calc: --path-shares 0.7: ocekavano L1,L2 (0 .. 1, soucet 1)\n" + help},
      {"terenni-6x6.dat --path-shares terenni-6x6.dat=0.7,x -c 12 --json out.json",
       "vorta-calc: --path-shares terenni-6x6.dat=0.7,x: ocekavano VOZIDLO.dat=L1,L2 (0 .. 1, soucet 1)\n" + help},
      // Shares of a job's defaults count for every table that takes them: used by none here.
      {"--job defaults.toml",
       "vorta-calc: defaults.toml: [defaults]: path_shares [0.7, 0.3]: zadne vozidlo studie nema redukci "
       "silnice-teren, ktera podily drahy potrebuje (tahac-16s.dat, autobus.dat); vynechte je, nebo je dejte "
       "vozidlu zamerne: path_shares = { \"VOZIDLO.dat\" = [0.7, 0.3] }\n"},
      {"--job table.toml",
       "vorta-calc: table.toml: [[computation]] 1: path_shares \"dodavka.dat\" = [0.5, 0.5]: dodavka.dat neni "
       "vozidlem studie (tahac-16s.dat); uvedte soubor, jak je zadan mezi vozidly\n"},
  };
  const fs::path dir = work_folder("shares-refused");
  write_text(dir / "defaults.toml", R"toml([defaults]
path_shares = [0.7, 0.3]
json = "out.json"
[[computation]]
vehicle = "tahac-16s.dat"
conditions = 12
[[computation]]
vehicle = "autobus.dat"
conditions = 12
)toml");
  write_text(dir / "table.toml", R"toml([[computation]]
vehicle = "tahac-16s.dat"
conditions = 12
path_shares = { "dodavka.dat" = [0.5, 0.5] }
json = "out.json"
)toml");
  for (const Refused& r : cases) {
    SCOPED_TRACE(r.arguments);
    const Outcome c = calc(dir, r.arguments);
    EXPECT_EQ(c.exit_code, 2);
    EXPECT_EQ(c.err, r.message);
    EXPECT_FALSE(fs::exists(dir / "out.json"));
  }
  fs::remove_all(dir);
}

// "[VEHICLE.dat=]L1,L2": the file ends at the last '=', each share is the whole of its text.
TEST(CalcPathShares, TheGrammarReadsTheVehicleAndTheShares) {
  const struct {
    std::string typed, file;
    std::array<float, 2> LAMD;
    std::string message;
  } cases[] = {
      {"0.7,0.3", "", {0.7f, 0.3f}, ""},
      {" 0.6, 0.4", "", {0.6f, 0.4f}, ""},
      {"x.dat=0.5,0.5", "x.dat", {0.5f, 0.5f}, ""},
      {"a=b.dat=0.25,0.75", "a=b.dat", {0.25f, 0.75f}, ""},
      {"0.7", "", {}, "ocekavano L1,L2 (0 .. 1, soucet 1)"},
      {"0.7,", "", {}, "ocekavano L1,L2 (0 .. 1, soucet 1)"},
      {"0.5,0.3,0.2", "", {}, "ocekavano L1,L2 (0 .. 1, soucet 1)"},
      {"=0.5,0.5", "", {}, "ocekavano L1,L2 (0 .. 1, soucet 1)"},
      {"1e-50,1", "", {}, "ocekavano L1,L2 (0 .. 1, soucet 1)"},
      {"x.dat=0.5", "x.dat", {}, "ocekavano VOZIDLO.dat=L1,L2 (0 .. 1, soucet 1)"},
      {"x.dat=0.5,half", "x.dat", {}, "ocekavano VOZIDLO.dat=L1,L2 (0 .. 1, soucet 1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    std::string file;
    std::array<float, 2> LAMD{};
    EXPECT_EQ(vorta::study::parse_path_shares(c.typed, file, LAMD), c.message);
    EXPECT_EQ(file, c.file);
    if (c.message.empty()) {
      EXPECT_EQ(LAMD, c.LAMD);
    }
  }
}

// A rolling radius typed in millimetres computes, and is warned of once per text for the
// study, naming its computations; the JSON holds the warnings of each computation right after
// its notices, and the exit status stays 0.
TEST(CalcWarnings, AnImplausibleVehicleIsComputedAndWarnedOf) {
  const fs::path dir = work_folder("warnings");
  const Outcome c = calc(dir, "tahac-16s.dat autobus.dat -c 11 -c 12 --data RD=492 --json -");
  ASSERT_EQ(c.exit_code, 0) << c.err;
  const std::string top =
      "nejvyssi rychlost 126463.4 km/h (NL 1800 1/min v nejvyssim stupni) je mimo meze 20 az 200 km/h; je RD v "
      "metrech?";
  const std::string average = "prumerna rychlost 4949.7 km/h (beh 1) je mimo meze 3 az 130 km/h";
  EXPECT_EQ(after_notices(c.err).substr(0, after_notices(c.err).find("vorta-calc: autobus.dat")),
            "vorta-calc: tahac-16s.dat: varovani: " + top + " (vypocty 1, 2)\n" +
                "vorta-calc: tahac-16s.dat: varovani: " + average + " (vypocty 1, 2)\n");
  EXPECT_NE(c.err.find("vorta-calc: autobus.dat: varovani: nejvyssi rychlost "), std::string::npos) << c.err;
  const Json doc = Json::parse(c.out);
  ASSERT_EQ(doc["computations"].size(), 4u);
  EXPECT_EQ(doc["computations"][0]["warnings"], Json({top, average}));
  EXPECT_EQ(doc["computations"][1]["warnings"], Json({top, average}));
  const auto notices = c.out.find("\"notices\""), warnings = c.out.find("\"warnings\""), units = c.out.find("\"units\"");
  EXPECT_TRUE(notices < warnings && warnings < units);
  fs::remove_all(dir);
}

// None of the sample vehicles is implausible, under any condition code it admits or a mix.
TEST(CalcWarnings, TheSampleVehiclesRaiseNone) {
  const fs::path dir = work_folder("no-warnings");
  const Outcome c =
      calc(dir,
           "autobus.dat dodavka.dat nakladni-pulici.dat sklapec-8x4.dat tahac-16s.dat tahac-fuller.dat "
           "terenni-6x6.dat -c all --mix 11:0.5,12:0.5 --path-shares 0.7,0.3 --json -");
  ASSERT_EQ(c.exit_code, 0) << c.err;
  EXPECT_EQ(c.err.find("varovani"), std::string::npos) << c.err;
  const Json doc = Json::parse(c.out);
  EXPECT_GT(doc["computations"].size(), 70u);
  for (const Json& computation : doc["computations"]) EXPECT_EQ(computation["warnings"], Json::array());
  fs::remove_all(dir);
}

}  // namespace
