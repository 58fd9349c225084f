// Every bad request is refused with its message and exit code, and nothing is written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_support.hpp"

namespace {

using namespace vorta::calc::cli_test;

struct BadRequest {
  std::string arguments;
  std::string message;  // the whole of standard error
  int exit_code;
};

// The bad requests, each with the whole of its standard error and its exit status.
std::vector<BadRequest> bad_requests() {
  const std::string help = "vorta-calc: napoveda: vorta-calc --help\n";
  // Six sweeps of 60 values: 4.7e10 computations, more than can be numbered, refused at once
  // instead of checked one combination after another for hours.
  std::string sixty = "100";
  for (int k = 1; k < 60; ++k) sixty += "," + std::to_string(100 + k);
  std::string six_sweeps;
  for (const char* item : {"LC", "UIK", "TR", "NY", "ETA", "FI"})
    six_sweeps += std::string(" --vary ") + item + "=" + sixty;
  return {
      {"autobus.dat --json out.json",
       "vorta-calc: chybi provozni podminky: -c KOD (0, 1 .. 6, 11 .. 16), -c KOD/KOD nebo -c all\n", 2},
      {"autobus.dat -c 7 --json out.json",
       "vorta-calc: -c 7: povoleno 0, 1 .. 6, 11 .. 16, jeden kod na beh (12/16) nebo all\n", 2},
      {"autobus.dat -c 13 --bogus --json out.json", "vorta-calc: neznama volba nebo parametr: --bogus\n" + help, 2},
      {"autobus.dat -c 13", "vorta-calc: neni pozadovan zadny vystup (--print, --result, --json, --csv)\n" + help, 2},
      {"missing.dat -c 13 --json out.json",
       "vorta-calc: missing.dat: soubor zakladnich dat nelze cist (No such file or directory)\n", 2},
      {"autobus.dat -c 13 -a wheel --json out.json",
       "vorta-calc: autobus.dat: --aggregate wheel: vozidlo tento agregat nema (ma gearbox, axle)\n", 2},
      {"autobus.dat -c 13 -a clutch --json out.json",
       "vorta-calc: --aggregate clutch: povoleno gearbox, auxiliary, axle, wheel\n", 2},
      {"autobus.dat -c 13 --set LC=-5 --json out.json", "vorta-calc: autobus.dat: LC mimo povoleny rozsah (>= 0)\n", 2},
      {"autobus.dat -c 13 --set ETA=0 --json out.json",
       "vorta-calc: autobus.dat: ETA(1 .. 7) mimo povoleny rozsah (> 0)\n", 2},
      {"autobus.dat -c 13 --set W=1,2,0 --json out.json", "vorta-calc: autobus.dat: W(3) mimo povoleny rozsah (> 0)\n",
       2},
      {"autobus.dat -c 13" + six_sweeps + " --json out.json",
       "vorta-calc: studie by mela vice nez 2147483647 vypoctu (vozidla x sady podminek x hodnoty --vary); rozdelte ji "
       "do vice uloh\n",
       2},
      // Per-stage values for more gearbox speeds than the file has, said once for the whole sweep.
      {"autobus.dat -c 13 -c 11 --vary UIK=4,5 --set TR=1,2,3,4,5,6,7,8,9 --json out.json",
       "vorta-calc: autobus.dat: --set TR=1,2,3,4,5,6,7,8,9: zadano 9 hodnot, vozidlo ma 7 prevodu prevodovky "
       "(TR(1) .. TR(7))\n",
       2},
      {"autobus.dat -c 13 --set EPSLC=2 --json out.json",
       "vorta-calc: autobus.dat: EPSLC mimo povoleny rozsah (0 nebo 1)\n", 2},
      {"autobus.dat -c 13 --set XX=1 --json out.json",
       "vorta-calc: --set neznama polozka zvlastnich pozadavku XX (LC, ZPAT, PLIZ, NY, TR, ETA, FI, W, EPSLC, BETA, GAMA, DELTA)\n",
       2},
      {"autobus.dat -c 13 --set LC=abc --json out.json", "vorta-calc: --set LC: hodnota 'abc' neni cislo\n", 2},
      {"autobus.dat -c 13 --data MM=-1 --json out.json",
       "vorta-calc: autobus.dat: --data MM mimo povoleny rozsah (> 0)\n", 2},
      {"autobus.dat -c 13 --data NC=2 --json out.json",
       "vorta-calc: autobus.dat: --data NC mimo povoleny rozsah (0 .. 1)\n", 2},
      {"dodavka.dat -c 14 --json out.json",
       "vorta-calc: dodavka.dat: S(1) mimo povoleny rozsah (0, 1 .. 4, 11 .. 13) [-c 14]\n", 2},
      {"autobus.dat -c 12/13 --json out.json",
       "vorta-calc: autobus.dat: -c 12/13: vozidlo ma jen jeden beh, povolen jeden kod (0, 1 .. 6, 11 .. 16)\n", 2},
      {"terenni-6x6.dat -c 12 --json out.json",
       "vorta-calc: terenni-6x6.dat: redukce silnice-teren: chybi podily drahy --path-shares L1,L2 (0 .. 1, soucet 1)\n",
       2},
      {"terenni-6x6.dat -c 12 --path-shares 0.7,0.2 --json out.json",
       "vorta-calc: terenni-6x6.dat: --path-shares LAMD mimo povoleny rozsah (0 .. 1, LAMD(1) + LAMD(2) = 1)\n", 2},
      {"autobus.dat -c 12 -c 13 --print out.json",
       "vorta-calc: --print out.json: 2 vypoctu do stejnych souboru; pouzijte {n}, {vehicle}, {conditions} nebo {aggregate}\n" +
           help,
       2},
      {"wide-two-speed.dat -c 1 --json out.json",
       "vorta-calc: wide-two-speed.dat: bez redukce\n"
       "vorta-calc: wide-two-speed.dat: -c 1: rozsah prevodu mimo oblast modelu (kod 15)\n", 2},
      // Counts beyond the largest single-precision number would be written as that number.
      {"autobus.dat -c 13 --set LC=1e36 --json out.json",
       "vorta-calc: autobus.dat: bez redukce\n"
       "vorta-calc: autobus.dat: -c 13: LC 1e+36 km: pocty cyklu presahuji rozsah cisel jednoduche presnosti, zkratte drahu\n",
       2},
      {"autobus.dat -c 13 --shard 0/2 --json out.json",
       "vorta-calc: --shard 0/2: ocekavano K/N, cela cisla 1 <= K <= N\n" + help, 2},
      {"autobus.dat -c 13 --shard 3/2 --json out.json",
       "vorta-calc: --shard 3/2: ocekavano K/N, cela cisla 1 <= K <= N\n" + help, 2},
      {"autobus.dat -c 13 --shard 2 --json out.json",
       "vorta-calc: --shard 2: ocekavano K/N, cela cisla 1 <= K <= N\n" + help, 2},
      {"autobus.dat -c 13 -j -1 --json out.json", "vorta-calc: -j -1: pocet vlaken musi byt 0 nebo vic\n" + help, 2},
      {"autobus.dat -c 13 --data 'UIG(9)=0.5' --json out.json",
       "vorta-calc: autobus.dat: --data UIG(9)=0.5: vozidlo ma 7 prevodu prevodovky (UIG(1) .. UIG(7))\n", 2},
      {"autobus.dat -c 13 --data 'UIG(1e30)=0.5' --json out.json",
       "vorta-calc: autobus.dat: --data UIG(1e30): nejvyse 20 hodnot\n", 2},
      {"autobus.dat -c 13 --print out.json --result out.json",
       "vorta-calc: --print a --result: tiskovy soubor a soubor vysledku maji stejne jmeno out.json\n" + help, 2},
      // An output never replaces an input (the later cases read autobus.dat again).
      {"autobus.dat -c 13 --json ./autobus.dat",
       "vorta-calc: --json ./autobus.dat: vystup by prepsal vstupni soubor autobus.dat\n" + help, 2},
      {"autobus.dat tahac-16s.dat -c 13 --result '{vehicle}.dat'",
       "vorta-calc: --result autobus.dat: vystup by prepsal vstupni soubor autobus.dat\n" + help, 2},
      {"autobus.dat -c 13 --print -", "vorta-calc: --print -: na standardni vystup jde jen --json -\n" + help, 2},
      {"autobus.dat -c 13 --csv out.json --csv-sep x", "vorta-calc: --csv-sep x: povoleno , ; | nebo tab\n" + help, 2},
      {"autobus.dat -c 13 --csv out.json --csv-sep , --decimal-comma",
       "vorta-calc: --csv-sep ,: s desetinnou carkou je oddelovac ; | nebo tab\n" + help, 2},
      // A shard refuses what the whole study would, though the bad request is in another shard.
      {"dodavka.dat -c 13 -c 14 --shard 1/2 --json out.json",
       "vorta-calc: dodavka.dat: S(1) mimo povoleny rozsah (0, 1 .. 4, 11 .. 13) [-c 14]\n", 2},
  };
}

TEST(CalcBadRequests, EachIsRefusedWithItsMessageAndNothingIsWritten) {
  const std::vector<BadRequest> cases = bad_requests();
  const fs::path dir = work_folder("bad");
  for (const BadRequest& bad : cases) {
    SCOPED_TRACE(bad.arguments);
    const Outcome c = calc(dir, bad.arguments);
    EXPECT_EQ(c.exit_code, bad.exit_code);
    EXPECT_EQ(c.err, bad.message);
    EXPECT_TRUE(c.out.empty());
    EXPECT_FALSE(fs::exists(dir / "out.json"));
  }
  fs::remove_all(dir);
}

}  // namespace
