/*
 * Parses a result file back into a ResultFile: part one once into InputData, then part two
 * repeatedly into ReductionRuns until the text ends, each record read with the same layout that
 * wrote it. A value that cannot be read is collected as a MissingValue with its line and columns,
 * and parsing goes on. A record that does not fit, or text that ends too early, throws a Failure,
 * and parse_result_text turns that into an error with an empty file. The second half reads files
 * from disk: read_input_text reads a file whole, and InputFile reads one piece by piece. Both
 * refuse anything but a regular file within kInputLimit, with messages from input_fault_message.
 */
#include "report/result_reader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "files/input_file.hpp"
#include "format/record_parser.hpp"
#include "report/result_file_layouts.hpp"

namespace vorta::graf {

namespace {

using records::columns;
using records::Failure;
using records::Fields;
using records::in_quotes;
using records::RecordReader;

// Reads the records in the order write_result_part_one writes them; each name passed to
// reader.record labels the record in error messages.
void read_part_one(RecordReader& reader, InputData& in, std::vector<MissingValue>& missing) {
  {
    const auto cells = reader.record(vorta::result_file::kAggregateFlags, "priznaky agregatu");
    Fields f{cells, missing, {}};
    for (size_t k = 0; k < 4; ++k) in.aggregate_flags[k] = f.whole("priznak agregatu " + std::to_string(k + 1));
  }
  {
    const auto cells = reader.record(vorta::result_file::kAggregateName, "jmeno agregatu");
    in.aggregate_name = cells.at(0).text;
  }
  int sets = 0;
  {
    const auto cells = reader.record(vorta::result_file::kConditionSetCount, "pocet sad provoznich podminek");
    // The count read here drives the loop of condition-set records that follows.
    sets = Fields{cells, missing, {}}.required("pocet sad provoznich podminek", 1, 2);
  }
  for (int k = 1; k <= sets; ++k) {
    const std::string what = "provozni podminky " + std::to_string(k);
    const auto cells = reader.record(vorta::result_file::kConditionSet, what);
    Fields f{cells, missing, {}};
    ConditionSet set;
    // The text, required and text calls take the cells in their layout order: letter, code, name.
    set.letter = f.text(1)[0];
    set.code = f.required("kod provoznich podminek " + std::to_string(k), 0, 99);
    set.name = f.text(1);
    // A free-model record is expected right after a set of code 0, and nowhere else.
    if (set.code == 0) {
      set.free_model = true;
      const auto weights =
          reader.record(vorta::result_file::kFreeModel, "volny model prepravniho nasazeni " + std::to_string(k));
      Fields w{weights, missing, {}};
      w.reals(set.BETA, "BETA");
      w.reals(set.GAMA, "GAMA");
      w.reals(set.DELTA, "DELTA");
    }
    in.conditions.push_back(std::move(set));
  }
  // The three designations come in writer order: vehicle, engine, gearbox.
  in.vehicle = Fields{reader.record(vorta::result_file::kDesignation, "jmeno vozidla"), missing, {}}.text(20);
  in.engine = Fields{reader.record(vorta::result_file::kDesignation, "jmeno motoru"), missing, {}}.text(20);
  in.gearbox = Fields{reader.record(vorta::result_file::kDesignation, "jmeno prevodovky"), missing, {}}.text(20);
  {
    const auto cells = reader.record(vorta::result_file::kEngineAndMasses, "hmotnosti a motor");
    Fields f{cells, missing, {}};
    in.GP = f.real("GP");
    in.GN = f.real("GN");
    in.MM = f.real("MM");
    in.NM = f.real("NM");
    in.LW = f.real("LW");
    in.NL = f.real("NL");
    in.MS = f.real("MS");
    in.engine_kind = f.text(1)[0];
  }
  {
    const auto cells = reader.record(vorta::result_file::kCounts, "pocty stupnu");
    Fields f{cells, missing, {}};
    in.NP = f.whole("NP");
    in.NZ = f.whole("NZ");
    in.NC = f.whole("NC");
    in.levels = f.whole("pocet hladin momentu");
    in.NS = f.whole("NS");
  }
  {
    const auto cells = reader.record(vorta::result_file::kRatios, "prevodove pomery");
    Fields f{cells, missing, {}};
    f.reals(in.UIS, "UIS");
    // UIG receives all twenty places, including the zeros the writer puts beyond the entered
    // speeds.
    f.reals(in.UIG, "UIG");
    f.reals(in.UID, "UID");
    f.reals(in.LAMD, "LAMD");
  }
  {
    const auto cells = reader.record(vorta::result_file::kDrivetrain, "naprava a kola");
    Fields f{cells, missing, {}};
    in.DMD = f.real("DMD");
    in.UIK = f.real("UIK");
    in.DND = f.real("DND");
    in.UIR = f.real("UIR");
    in.RD = f.real("RD");
    in.GK = f.real("GK");
    in.FI = f.real("FI");
  }
  {
    const auto cells = reader.record(vorta::result_file::kTripLength, "celkova draha");
    Fields f{cells, missing, {}};
    in.LC = f.real("LC");
    in.unloaded_switch = f.whole("prepinac EPSLC");
  }
  {
    const auto cells = reader.record(vorta::result_file::kWohlerExponents, "exponenty W-krivky");
    Fields{cells, missing, {}}.reals(in.W, "W");
  }
}

// For example, level_name("cykly", 3) gives "cykly na hladine 3".
std::string level_name(const std::string& name, int level) { return name + " na hladine " + std::to_string(level); }

// Which stage of a road-terrain reduction a run drove: the letter of the auxiliary gearbox
// in its labels (H the first, D the second). Every other run is numbered in file order.
int reduction_stage_of(const ReductionRun& run, int ordinal) {
  // Only a run with NRED 2 and at least one stage is looked at. Every label has to be four
  // characters long and share the same fourth letter. Mixed letters, or any label of another
  // length, fall back to the ordinal.
  if (run.NRED == 2 && !run.stages.empty()) {
    bool all_h = true, all_d = true;
    for (const StageRow& s : run.stages) {
      all_h = all_h && s.label.size() == 4 && s.label[3] == 'H';
      all_d = all_d && s.label.size() == 4 && s.label[3] == 'D';
    }
    if (all_h) return 1;
    if (all_d) return 2;
  }
  return ordinal;
}

// Reads one run in the order write_result_part_two writes it, and returns it with its reduction
// stage set.
ReductionRun read_part_two(RecordReader& reader, int ordinal, std::vector<MissingValue>& file_missing) {
  ReductionRun run;
  std::vector<MissingValue> missing;  // named once the run's reduction stage is known
  // reader.next is the index of the next line, so adding one gives the 1-based line of the run's
  // first record.
  run.first_line = static_cast<int>(reader.next) + 1;
  // This suffix is appended to every record name of the run, so that messages say which run in the
  // file they concern.
  const std::string of_run = " (vysledky " + std::to_string(ordinal) + ")";
  {
    const auto cells = reader.record(vorta::result_file::kReduction, "druh a pocet redukci" + of_run);
    Fields f{cells, missing, {}};
    run.KRED = f.whole("KRED");
    run.NRED = f.whole("NRED");
  }
  {
    const auto cells = reader.record(vorta::result_file::kStageCount, "pocet stupnu" + of_run);
    // The checked count drives both the stage-row loop and, through run.stages, the cycle-row loop
    // below.
    run.stage_count = Fields{cells, missing, {}}.required("pocet stupnu" + of_run, 1, kMaxStages);
  }
  for (int i = 1; i <= run.stage_count; ++i) {
    const auto cells = reader.record(vorta::result_file::kStage, "radek vyuziti stupne " + std::to_string(i) + " z " +
                                                                     std::to_string(run.stage_count) + of_run);
    StageRow stage;
    stage.line = cells.at(0).line;
    Fields f{cells, missing, {}};
    stage.label = f.text(4);
    // The suffix is set only after the label has been read, so that every later missing value
    // names its stage.
    f.suffix = " stupne " + stage_name(stage);
    for (size_t k = 0; k < 6; ++k) stage.MI[k] = f.real("MI" + std::to_string(k + 1));
    stage.TAU = f.real("TAU");
    stage.LAM = f.real("LAM");
    stage.NY = f.real("NY");
    stage.DZETA = f.real("DZETA");
    stage.NRAZ = f.whole("NRAZ");
    stage.TR = f.real("TR");
    stage.ETA = f.real("ETA");
    stage.PSI = f.real("PSI");
    stage.C = f.real("C");
    // The gearbox ratio and the overall ratio are read in the writer's order, UIG before UC.
    stage.UIG = f.real("prevod v prevodovce");
    stage.UC = f.real("celkovy prevod");
    stage.MOMENTOVY = f.real("MOMENTOVY");
    stage.CYKLOVY = f.real("CYKLOVY");
    run.stages.push_back(std::move(stage));
  }
  {
    const auto cells = reader.record(vorta::result_file::kSummary, "souhrnny radek vyuziti" + of_run);
    Fields f{cells, missing, {}};
    RunSummary& s = run.summary;
    for (size_t k = 0; k < 6; ++k) s.MIS[k] = f.real("MIS" + std::to_string(k + 1));
    s.TAUC = f.real("TAUC");
    s.LAMC = f.real("LAMC");
    s.NYC = f.real("NYC");
    s.DZETC = f.real("DZETC");
    s.NRAZC = f.whole("NRAZC");
    s.PDR = f.real("PDR");
    s.ETAC = f.real("ETAC");
    s.EPSLC = f.real("EPSLC");
    s.CC = f.real("CC");
    s.ratio_range = f.real("rozsah prevodu");
  }
  {
    const auto cells = reader.record(vorta::result_file::kLevelTorques, "relativni momenty hladin" + of_run);
    Fields f{cells, missing, {}};
    for (int l = 0; l < kLevels; ++l) run.level_torques[static_cast<size_t>(l)] = f.real(level_name("M/MM", l + 1));
  }
  // Cycle rows are expected in the same order as the stage rows. A label that differs from its
  // stage's label aborts the whole parse, so reordered or mismatched rows are never silently
  // attached to the wrong stage.
  for (StageRow& stage : run.stages) {
    const auto cells =
        reader.record(vorta::result_file::kStageCycles, "spektrum cyklu stupne " + stage_name(stage) + of_run);
    Fields f{cells, missing, " stupne " + stage_name(stage)};
    const std::string label = f.text(4);
    if (label != stage.label)
      throw Failure{cells.at(0).line, "spektrum cyklu" + of_run + ": radek oznaceny " + in_quotes(label) +
                                          " ma patrit stupni " + in_quotes(stage.label)};
    stage.cycles_line = cells.at(0).line;
    for (int l = 0; l < kLevels; ++l) stage.cycles[static_cast<size_t>(l)] = f.real(level_name("cykly", l + 1));
  }
  {
    const auto cells = reader.record(vorta::result_file::kTotalCycles, "celkove cykly na hladinach" + of_run);
    Fields f{cells, missing, {}};
    for (int l = 0; l < kLevels; ++l)
      run.total_cycles[static_cast<size_t>(l)] = f.real(level_name("celkove cykly", l + 1));
  }
  {
    const auto cells = reader.record(vorta::result_file::kTrip, "cas, draha a rychlost jizdy" + of_run);
    Fields f{cells, missing, {}};
    run.trip.time_s = f.real("cas jizdy [s]");
    run.trip.time_min = f.real("cas jizdy [min]");
    run.trip.time_h = f.real("cas jizdy [hod]");
    run.trip.distance_km = f.real("ujeta draha");
    run.trip.speed_kmh = f.real("prumerna rychlost");
  }
  // The stage can only be decided once every label of the run is known, which is why the missing
  // values were held back until now.
  run.reduction_stage = reduction_stage_of(run, ordinal);
  // Only a run with NRED 2 has its reduction stage added to the names of its missing values.
  const std::string run_name = run.NRED == 2 ? ", redukcni stupen " + std::to_string(run.reduction_stage) : "";
  // Moves the run's missing values into the file's list, each renamed with the run's stage.
  for (MissingValue& m : missing) {
    m.what += run_name;
    file_missing.push_back(std::move(m));
  }
  return run;
}

}  // namespace

ReadOutcome parse_result_text(std::string_view text) {
  ReadOutcome outcome;
  RecordReader reader;
  reader.lines = records::split_lines(text);
  ResultFile& file = outcome.file;
  try {
    if (reader.at_end()) throw Failure{1, "soubor je prazdny"};
    read_part_one(reader, file.input, file.missing);
    // The condition codes are joined with '/': codes 3 and 0 give "3/0".
    for (const ConditionSet& set : file.input.conditions) {
      if (!file.conditions.empty()) file.conditions += '/';
      file.conditions += std::to_string(*set.code);
    }
    // At least one run has to follow part one.
    if (reader.at_end())
      throw Failure{static_cast<int>(reader.next) + 1,
                    "soubor konci po vstupnich datech, vysledky zadneho redukcniho stupne v nem nejsou "
                    "(vypocet neprobehl, nebo je soubor zkraceny)"};
    // Runs are read until the text ends, each numbered by its position starting at 1. If the
    // stages that follow are not strictly rising, for example 1 then 1, or 2 then 1, every run is
    // renumbered 1, 2, and so on.
    while (!reader.at_end())
      file.runs.push_back(read_part_two(reader, static_cast<int>(file.runs.size()) + 1, file.missing));
    // Runs whose labels do not tell them apart are numbered in file order.
    for (size_t i = 1; i < file.runs.size(); ++i)
      if (file.runs[i].reduction_stage <= file.runs[i - 1].reduction_stage)
        for (size_t k = 0; k < file.runs.size(); ++k) file.runs[k].reduction_stage = static_cast<int>(k) + 1;
  } catch (const Failure& failure) {
    // Any Failure discards what was parsed so far; the error keeps the line and the message.
    outcome.ok = false;
    outcome.error = {failure.line, failure.message};
    outcome.file = {};
    return outcome;
  }
  outcome.ok = true;
  return outcome;
}

namespace {

// The message of an input that cannot be read.
std::string input_fault_message(const std::filesystem::path& path, const files::InputFault& fault) {
  std::string reason;
  // A folder is named as such and any other non-regular kind by files::kind_name. A file that is
  // too large is reported in whole MiB of the limit, so 64 MiB gives "64". Every other cause uses
  // strerror, except ENOENT, which has its own text, and an error of 0, which is reported as EIO.
  switch (fault.cause) {
    case files::InputCause::NotAFile:
      reason = fault.kind == files::Kind::Folder ? "je to adresar"
                                                 : "neni obycejny soubor, ale " + files::kind_name(fault.kind);
      break;
    case files::InputCause::TooLarge:
      reason = "soubor je vetsi nez " + std::to_string(fault.limit / (1024 * 1024)) +
               " MiB; vetsi studii rozdelte (--shard ve vorta-calc)";
      break;
    default:
      reason = fault.error == ENOENT ? "soubor neexistuje" : std::strerror(fault.error != 0 ? fault.error : EIO);
      break;
  }
  return "soubor " + path.string() + " nelze otevrit: " + reason;
}

// An errno of 0 is replaced by EIO so that the fault always carries a cause.
files::InputFault system_fault(int error) {
  return {files::InputCause::System, error != 0 ? error : EIO, files::Kind::Missing, 0, 0};
}

// A folder gets EISDIR and any other non-regular kind gets EINVAL.
files::InputFault kind_fault(mode_t mode) {
  const files::Kind kind = files::kind_of(mode);
  return {files::InputCause::NotAFile, kind == files::Kind::Folder ? EISDIR : EINVAL, kind, 0, 0};
}

files::InputFault size_fault(std::uint64_t size) {
  return {files::InputCause::TooLarge, EFBIG, files::Kind::Regular, size, kInputLimit};
}

// A negative st_size counts as 0.
std::uint64_t size_of(const struct stat& info) {
  return info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

}  // namespace

bool read_input_text(const std::filesystem::path& path, std::string& text, ReadError& error) {
  const files::InputFault fault = files::read_input_file(path.string(), kInputLimit, text);
  if (!fault) return true;
  error = {0, input_fault_message(path, fault)};
  return false;
}

// Closes only a descriptor that open actually obtained.
InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

// Checks the path with stat, opens it, then checks it again with fstat. Any refusal leaves its
// message in error, and a descriptor that was already opened stays with the object until it is
// destroyed.
bool InputFile::open(const std::filesystem::path& path, ReadError& error) {
  path_ = path;
  auto refuse = [&](const files::InputFault& fault) {
    error = {0, input_fault_message(path, fault)};
    return false;
  };
  // The kind is looked at before the file is opened: opening a device can act on it.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return refuse(system_fault(errno));
  if (!S_ISREG(info.st_mode)) return refuse(kind_fault(info.st_mode));
  if (size_of(info) > kInputLimit) return refuse(size_fault(size_of(info)));
  // O_NONBLOCK keeps the open call from waiting on a FIFO, O_NOCTTY keeps a terminal from becoming
  // the controlling terminal, and O_CLOEXEC keeps the descriptor out of child programs.
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) return refuse(system_fault(errno));
  // Another file may have taken the name since it was looked at.
  if (::fstat(fd_, &info) != 0) return refuse(system_fault(errno));
  if (!S_ISREG(info.st_mode)) return refuse(kind_fault(info.st_mode));
  if (size_of(info) > kInputLimit) return refuse(size_fault(size_of(info)));
  // The size at open is kept only for the message of a file that later grows past the limit.
  size_ = size_of(info);
  return true;
}

// Grows text by most bytes for the read, then shrinks it to what arrived. On an error the text is
// cut back to its earlier length, and a call that has once failed keeps returning false.
bool InputFile::read(std::string& text, std::size_t most) {
  if (fd_ < 0 || failed()) return false;
  const std::size_t start = text.size();
  text.resize(start + most);
  for (;;) {
    const ssize_t n = ::read(fd_, text.data() + start, most);
    // A read interrupted by a signal is simply retried.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      text.resize(start);
      error_ = {0, input_fault_message(path_, system_fault(errno))};
      return false;
    }
    text.resize(start + static_cast<std::size_t>(n));
    got_ += static_cast<std::uint64_t>(n);
    // A file that has grown past the limit since it was opened, or whose size was not known.
    if (got_ > kInputLimit) {
      text.resize(start);
      // The larger of the bytes read and the size at open is named in the message.
      error_ = {0, input_fault_message(path_, size_fault(std::max(got_, size_)))};
      return false;
    }
    // Zero bytes, at the end of the file or when most is 0, return false with no error, so
    // failed() tells the two apart.
    return n > 0;
  }
}

ReadOutcome read_result_file(const std::filesystem::path& path) {
  std::string text;
  ReadOutcome outcome;
  if (!read_input_text(path, text, outcome.error)) return outcome;
  return parse_result_text(text);
}

std::string describe(const MissingValue& missing) {
  return "radek " + std::to_string(missing.line) + ", " + columns(missing.column, missing.width) + ": " + missing.what;
}

}  // namespace vorta::graf
