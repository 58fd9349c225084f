/*
 * Parses the fixed-column result file into a ResultFile. The text is split into lines, part one
 * (the input data) is read once, and then part-two blocks, one reduction run each, are read until
 * only blank lines remain. Each record is described by a layout string that parse_layout expands
 * into items; Reader::record reads one line per '/' and checks literals, blanks, numbers and
 * trailing text, and Fields hands out the resulting cells in order. Values written as asterisks
 * become empty and are listed as MissingValue entries, while any mismatch with a layout throws a
 * Failure that parse_result_text turns into one error with its line number.
 */
#include "result_reader.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

namespace vorta::graf {

namespace {

// The records, exactly as the program writes them.
// Part one: the input.
constexpr std::string_view kAggregateFlags = "4I5";
constexpr std::string_view kAggregateName = "X3 'na vstupu do : ' A24 X3";
constexpr std::string_view kConditionSetCount = "I2";
constexpr std::string_view kConditionSet = "A1 I2 A40";
constexpr std::string_view kFreeModel = "X3 'BETA   ' 6F7.3 / X3 'GAMA   ' 6F7.3 / X3 'DELTA  ' 6F7.3";
constexpr std::string_view kDesignation = "20A1";
constexpr std::string_view kEngineAndMasses = "7F9.2 X3 A1";
constexpr std::string_view kCounts = "3I5 I6 I5";
constexpr std::string_view kRatios = "3F8.3 / 20F8.3 / 2F8.3 2F6.3";
constexpr std::string_view kDrivetrain = "F8.3 F8.3 F8.3 F8.3 F8.3 / F9.2 F8.3";
constexpr std::string_view kTripLength = "F9.0 I3";
constexpr std::string_view kWohlerExponents = "6F8.4";
// Part two: the results of one reduction run.
constexpr std::string_view kReduction = "2I3";
constexpr std::string_view kStageCount = "I2";
// A stage record is four label characters followed by the figures in the order read_part_two takes
// them; the summary record has four blanks in place of the label.
constexpr std::string_view kStage = "4A1 6F6.3 3F6.3 F6.3 I4 2F5.2 F6.3 F12.0 2F7.3 2F8.3";
constexpr std::string_view kSummary = "X4 6F6.3 3F6.3 F6.3 I4 F5.2 F5.2 F6.3 F12.0 F7.3";
constexpr std::string_view kLevelTorques = "X4 24F8.2";
// One line per stage, whose four-character label must repeat the label of that stage's record.
constexpr std::string_view kStageCycles = "4A1 24F8.0";
constexpr std::string_view kTotalCycles = "X4 24F8.0";
constexpr std::string_view kTrip = "F10.1 F8.2 F6.2 F8.0 F6.1";

// ---- Layout notation ----------------------------------------------------------------------

enum class Kind { Literal, Blank, Integer, Real, Text, NextLine };

// One element of a layout: width is the number of columns it occupies (for a literal, its length),
// decimals matter only for Real, and NextLine stands for a '/' and occupies no columns.
struct Item {
  Kind kind = Kind::Blank;
  int width = 0;
  int decimals = 0;
  std::string text;  // of a literal
};

// Reads a run of digits starting at i and leaves i on the first non-digit; with no digits it
// returns 0 and leaves i where it was.
int read_count(std::string_view s, size_t& i) {
  int n = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') n = n * 10 + (s[i++] - '0');
  return n;
}

// The items of a layout; "3F8.3" gives three items. Only the forms the result file uses.
std::vector<Item> parse_layout(std::string_view layout) {
  std::vector<Item> items;
  size_t i = 0;
  // Spaces only separate items. For example, "2F5.2 X3" yields two Real items of width 5 with 2
  // decimals, then one Blank item of width 3.
  while (i < layout.size()) {
    const char c = layout[i];
    if (c == ' ') {
      ++i;
    } else if (c == '/') {
      items.push_back({Kind::NextLine, 0, 0, {}});
      ++i;
    } else if (c == '\'') {
      std::string text;
      for (++i; i < layout.size(); ++i) {
        if (layout[i] == '\'') {
          if (i + 1 < layout.size() && layout[i + 1] == '\'') {
            text += '\'';
            ++i;
          } else {
            break;
          }
        } else {
          text += layout[i];
        }
      }
      ++i;
      items.push_back({Kind::Literal, static_cast<int>(text.size()), 0, text});
    } else if (c == 'X') {
      ++i;
      items.push_back({Kind::Blank, read_count(layout, i), 0, {}});
    } else {
      int repeat = 1;
      // The repeat count is optional: "20A1" gives twenty one-column Text items, and "I2" gives
      // one Integer item of width 2.
      if (c >= '0' && c <= '9') repeat = read_count(layout, i);
      const char code = layout[i++];
      const int width = read_count(layout, i);
      int decimals = 0;
      if (i < layout.size() && layout[i] == '.') {
        ++i;
        decimals = read_count(layout, i);
      }
      // Any code letter other than I, F or A becomes a Blank item of the given width.
      const Kind kind = code == 'I' ? Kind::Integer : code == 'F' ? Kind::Real : code == 'A' ? Kind::Text : Kind::Blank;
      for (int k = 0; k < repeat; ++k) items.push_back({kind, width, decimals, {}});
    }
  }
  return items;
}

// ---- Reading records ----------------------------------------------------------------------

// A record that does not fit its layout; turned into the ReadError of the whole file.
struct Failure {
  // 1-based line of the offending record, or the line just past the end when the file stops early.
  int line;
  std::string message;
};

// One data field of a record as read.
struct Cell {
  Kind kind = Kind::Text;
  int line = 0;
  int column = 0;  // 1-based
  int width = 0;
  std::string text;  // text fields: as written, padded with blanks to the width
  // Set only for Real cells, and empty when the field was all asterisks.
  Real real;
  // Set only for Integer cells, and empty when the field was all asterisks.
  Whole whole;
};

// Names an inclusive 1-based column range; first 9 with width 8 gives columns 9-16.
std::string columns(int first, int width) {
  return "sloupce " + std::to_string(first) + "-" + std::to_string(first + width - 1);
}

// Also true for an empty view.
bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// True for an empty view, so callers check for emptiness where it matters.
bool digits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// An Iw field: right-aligned digits with an optional minus sign, or w asterisks.
bool parse_integer(std::string_view field, Whole& value) {
  // A field filled with asterisks means the value did not fit; it reads as present but empty, not
  // as an error.
  if (field.find_first_not_of('*') == std::string_view::npos) {
    value.reset();
    return true;
  }
  // Drops leading blanks. The min keeps substr in range when the field is all blank, which leaves
  // s empty so that the check below rejects it.
  std::string_view s = field.substr(std::min(field.size(), field.find_first_not_of(' ')));
  std::string_view magnitude = !s.empty() && s[0] == '-' ? s.substr(1) : s;
  // Only an optional minus followed by digits passes: inner blanks, a plus sign or a lone minus
  // fail. For example, "  -12" gives -12.
  if (magnitude.empty() || !digits(magnitude)) return false;
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars fails on values beyond int, and the end check rejects any unparsed remainder.
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  value = v;
  return true;
}

// An Fw.d field: right-aligned, a decimal point followed by exactly d digits (Fw.0 ends with
// the point), the zero before the point optional; or w asterisks.
bool parse_real(std::string_view field, int decimals, Real& value) {
  if (field.find_first_not_of('*') == std::string_view::npos) {
    value.reset();
    return true;
  }
  std::string_view s = field.substr(std::min(field.size(), field.find_first_not_of(' ')));
  std::string_view magnitude = !s.empty() && s[0] == '-' ? s.substr(1) : s;
  // For F6.3, " -.500" has an empty whole part and the fraction "500", so it passes; "  1.50"
  // fails because its fraction has two digits, not three.
  const size_t point = magnitude.find('.');
  if (point == std::string_view::npos) return false;
  const std::string_view whole = magnitude.substr(0, point);
  const std::string_view fraction = magnitude.substr(point + 1);
  if (!digits(whole) || !digits(fraction) || static_cast<int>(fraction.size()) != decimals) return false;
  // A lone point, which only an Fw.0 field can have, is not a number.
  if (whole.empty() && fraction.empty()) return false;
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  value = v;
  return true;
}

std::string in_quotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Holds the file's lines and the index of the next unread one; records are read strictly in file
// order, and each call consumes its lines.
struct Reader {
  std::vector<std::string_view> lines;
  size_t next = 0;
  std::vector<MissingValue>* missing = nullptr;

  // Trailing blank lines count as the end, so the loop over runs stops at them.
  bool at_end() const {
    for (size_t i = next; i < lines.size(); ++i)
      if (!blank(lines[i])) return false;
    return true;
  }

  // Reads one record (one line per '/' of the layout) and returns its data fields in order.
  std::vector<Cell> record(std::string_view layout, const std::string& what) {
    std::vector<Cell> cells;
    const std::vector<Item> items = parse_layout(layout);
    size_t i = 0;
    // Each pass reads one line and fills it with the items up to the next NextLine. The ++i at the
    // bottom steps past that '/', so a layout with two '/' reads three lines, and the loop ends
    // once i passes items.size().
    while (i <= items.size()) {
      // Running out of lines in the middle of a record is a Failure that points one line past the
      // last.
      if (next >= lines.size())
        throw Failure{static_cast<int>(next) + 1, "soubor konci predcasne, chybi " + what};
      const int line = static_cast<int>(next) + 1;
      const std::string_view text = lines[next++];
      size_t col = 0;
      for (; i < items.size() && items[i].kind != Kind::NextLine; ++i) {
        const Item& item = items[i];
        const auto width = static_cast<size_t>(item.width);
        // A line shorter than the layout gives a shorter or empty view, which is padded with
        // blanks so that literals, blanks and text are still compared at full width.
        const std::string_view present = col < text.size() ? text.substr(col, width) : std::string_view{};
        std::string field(present);
        field.resize(width, ' ');
        const int first = static_cast<int>(col) + 1;
        switch (item.kind) {
          case Kind::Literal:
            // Literals are compared with the blank padding, so a literal ending in blanks also
            // matches a line that ends early.
            if (field != item.text)
              throw Failure{line, what + ": " + columns(first, item.width) + " maji obsahovat " + in_quotes(item.text) +
                                      ", obsahuji " + in_quotes(field)};
            break;
          case Kind::Blank:
            if (!blank(field))
              throw Failure{line, what + ": " + columns(first, item.width) + " maji byt prazdne, obsahuji " +
                                      in_quotes(field)};
            break;
          case Kind::Text:
            cells.push_back({Kind::Text, line, first, item.width, field, {}, {}});
            break;
          case Kind::Integer:
          case Kind::Real: {
            // Unlike text, a number must lie wholly within the line; a short line is reported
            // rather than read as padded blanks.
            if (present.size() < width)
              throw Failure{line, what + ": radek je kratky (" + std::to_string(text.size()) +
                                      " znaku), cislo ma stat ve sloupcich " + std::to_string(first) + "-" +
                                      std::to_string(first + item.width - 1)};
            Cell cell{item.kind, line, first, item.width, field, {}, {}};
            const bool ok = item.kind == Kind::Integer ? parse_integer(field, cell.whole)
                                                       : parse_real(field, item.decimals, cell.real);
            if (!ok) {
              const std::string form = item.kind == Kind::Integer
                                           ? "I" + std::to_string(item.width)
                                           : "F" + std::to_string(item.width) + "." + std::to_string(item.decimals);
              throw Failure{line, what + ": " + columns(first, item.width) + " " + in_quotes(field) +
                                      " neni cislo ve tvaru " + form};
            }
            cells.push_back(std::move(cell));
            break;
          }
          case Kind::NextLine:
            break;
        }
        // Every item, literals and blanks included, advances the column by its width.
        col += width;
      }
      // Anything non-blank after the last item of a line is an error; col is the 0-based count of
      // columns consumed, so it names the last column of the layout.
      if (col < text.size() && !blank(text.substr(col)))
        throw Failure{line, what + ": za sloupcem " + std::to_string(col) + " je navic text " +
                                in_quotes(text.substr(col))};
      ++i;  // past the '/' (or the end of the layout)
    }
    return cells;
  }
};

// Takes the values out of the cells of one record, noting every missing one by name.
struct Fields {
  // The cells of one record, which must stay alive while values are taken.
  const std::vector<Cell>& cells;
  std::vector<MissingValue>& missing;
  std::string suffix;  // stage and run, added to the name of a missing value
  // Index of the next cell. Each getter takes exactly one cell, so the order of calls must follow
  // the layout.
  size_t next = 0;

  // at() throws std::out_of_range, not Failure, if more cells are taken than the layout produced.
  const Cell& take() { return cells.at(next++); }

  Real real(const std::string& name) {
    const Cell& cell = take();
    // An empty value is still returned, but it is recorded with its position and its name plus
    // suffix so that it can be reported.
    if (!cell.real) missing.push_back({cell.line, cell.column, cell.width, name + suffix});
    return cell.real;
  }

  Whole whole(const std::string& name) {
    const Cell& cell = take();
    if (!cell.whole) missing.push_back({cell.line, cell.column, cell.width, name + suffix});
    return cell.whole;
  }

  // An integer the rest of the file depends on: without it the file cannot be read further.
  int required(const std::string& name, int low, int high) {
    const Cell& cell = take();
    if (!cell.whole || *cell.whole < low || *cell.whole > high)
      throw Failure{cell.line, name + " (" + columns(cell.column, cell.width) + ") musi byt " +
                                   std::to_string(low) + " az " + std::to_string(high) + ", je " +
                                   in_quotes(cell.text)};
    return *cell.whole;
  }

  // Joins count consecutive text cells; for 20A1 this gives the 20-character designation with its
  // blank padding.
  std::string text(int count) {
    std::string s;
    for (int k = 0; k < count; ++k) s += take().text;
    return s;
  }

  template <size_t N>
  void reals(std::array<Real, N>& out, const std::string& name, int first_index = 1) {
    for (size_t k = 0; k < N; ++k) out[k] = real(name + "(" + std::to_string(first_index + static_cast<int>(k)) + ")");
  }
};

// Reads part one record by record in the file's fixed order; the number of condition sets and each
// set's code decide which records come next.
void read_part_one(Reader& reader, InputData& in, std::vector<MissingValue>& missing) {
  {
    const auto cells = reader.record(kAggregateFlags, "priznaky agregatu");
    Fields f{cells, missing, {}};
    for (size_t k = 0; k < 4; ++k) in.aggregate_flags[k] = f.whole("priznak agregatu " + std::to_string(k + 1));
  }
  {
    const auto cells = reader.record(kAggregateName, "jmeno agregatu");
    in.aggregate_name = cells.at(0).text;
  }
  int sets = 0;
  {
    const auto cells = reader.record(kConditionSetCount, "pocet sad provoznich podminek");
    // One or two condition sets may follow.
    sets = Fields{cells, missing, {}}.required("pocet sad provoznich podminek", 1, 2);
  }
  for (int k = 1; k <= sets; ++k) {
    const std::string what = "provozni podminky " + std::to_string(k);
    const auto cells = reader.record(kConditionSet, what);
    Fields f{cells, missing, {}};
    ConditionSet set;
    // Takes the single character of the A1 field; the A40 field then becomes the name, padding
    // included.
    set.letter = f.text(1)[0];
    set.code = f.required("kod provoznich podminek " + std::to_string(k), 0, 99);
    set.name = f.text(1);
    // Code 0 marks a free model, and its three-line weight record follows directly after the set's
    // own record.
    if (set.code == 0) {
      set.free_model = true;
      const auto weights = reader.record(kFreeModel, "volny model prepravniho nasazeni " + std::to_string(k));
      Fields w{weights, missing, {}};
      w.reals(set.BETA, "BETA");
      w.reals(set.GAMA, "GAMA");
      w.reals(set.DELTA, "DELTA");
    }
    in.conditions.push_back(std::move(set));
  }
  in.vehicle = Fields{reader.record(kDesignation, "jmeno vozidla"), missing, {}}.text(20);
  in.engine = Fields{reader.record(kDesignation, "jmeno motoru"), missing, {}}.text(20);
  in.gearbox = Fields{reader.record(kDesignation, "jmeno prevodovky"), missing, {}}.text(20);
  {
    const auto cells = reader.record(kEngineAndMasses, "hmotnosti a motor");
    Fields f{cells, missing, {}};
    in.GP = f.real("GP");
    in.GN = f.real("GN");
    in.MM = f.real("MM");
    in.NM = f.real("NM");
    in.LW = f.real("LW");
    in.NL = f.real("NL");
    in.MS = f.real("MS");
    // The A1 field that follows the three blanks gives the engine kind character.
    in.engine_kind = f.text(1)[0];
  }
  {
    const auto cells = reader.record(kCounts, "pocty stupnu");
    Fields f{cells, missing, {}};
    in.NP = f.whole("NP");
    in.NZ = f.whole("NZ");
    in.NC = f.whole("NC");
    in.levels = f.whole("pocet hladin momentu");
    in.NS = f.whole("NS");
  }
  {
    const auto cells = reader.record(kRatios, "prevodove pomery");
    Fields f{cells, missing, {}};
    f.reals(in.UIS, "UIS");
    f.reals(in.UIG, "UIG");
    f.reals(in.UID, "UID");
    f.reals(in.LAMD, "LAMD");
  }
  {
    const auto cells = reader.record(kDrivetrain, "naprava a kola");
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
    const auto cells = reader.record(kTripLength, "celkova draha");
    Fields f{cells, missing, {}};
    in.LC = f.real("LC");
    in.unloaded_switch = f.whole("prepinac EPSLC");
  }
  {
    const auto cells = reader.record(kWohlerExponents, "exponenty W-krivky");
    Fields{cells, missing, {}}.reals(in.W, "W");
  }
}

std::string level_name(const std::string& name, int level) { return name + " na hladine " + std::to_string(level); }

// Which stage of a road-terrain reduction a run drove: the letter of the auxiliary gearbox
// in its labels (H the first, D the second). Every other run is numbered in file order.
int reduction_stage_of(const ReductionRun& run, int ordinal) {
  // Only runs with NRED equal to 2 are recognised by label: every label must be four characters
  // long and all must end in H (stage 1) or all in D (stage 2); mixed or short labels fall back to
  // the ordinal.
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

// Reads one run starting at the reader's current line; the stage count read first fixes how many
// stage rows, and later cycle rows, follow.
ReductionRun read_part_two(Reader& reader, int ordinal, std::vector<MissingValue>& file_missing) {
  ReductionRun run;
  std::vector<MissingValue> missing;  // named once the run's reduction stage is known
  // 1-based line of the run's first record.
  run.first_line = static_cast<int>(reader.next) + 1;
  const std::string of_run = " (vysledky " + std::to_string(ordinal) + ")";
  {
    const auto cells = reader.record(kReduction, "druh a pocet redukci" + of_run);
    Fields f{cells, missing, {}};
    run.KRED = f.whole("KRED");
    run.NRED = f.whole("NRED");
  }
  {
    const auto cells = reader.record(kStageCount, "pocet stupnu" + of_run);
    // Bounded by kMaxStages, since it decides how many stage and cycle records are read.
    run.stage_count = Fields{cells, missing, {}}.required("pocet stupnu" + of_run, 1, kMaxStages);
  }
  for (int i = 1; i <= run.stage_count; ++i) {
    const auto cells = reader.record(
        kStage, "radek vyuziti stupne " + std::to_string(i) + " z " + std::to_string(run.stage_count) + of_run);
    StageRow stage;
    stage.line = cells.at(0).line;
    Fields f{cells, missing, {}};
    stage.label = f.text(4);
    // The suffix is set only after the label is taken, so that the row's missing values are named
    // after their stage.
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
    stage.UIG = f.real("prevod v prevodovce");
    stage.UC = f.real("celkovy prevod");
    stage.MOMENTOVY = f.real("MOMENTOVY");
    stage.CYKLOVY = f.real("CYKLOVY");
    run.stages.push_back(std::move(stage));
  }
  {
    const auto cells = reader.record(kSummary, "souhrnny radek vyuziti" + of_run);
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
    const auto cells = reader.record(kLevelTorques, "relativni momenty hladin" + of_run);
    Fields f{cells, missing, {}};
    for (int l = 0; l < kLevels; ++l) run.level_torques[static_cast<size_t>(l)] = f.real(level_name("M/MM", l + 1));
  }
  // Cycle rows come in the same order as the stage rows, and each must carry the same label, which
  // is checked below.
  for (StageRow& stage : run.stages) {
    const auto cells = reader.record(kStageCycles, "spektrum cyklu stupne " + stage_name(stage) + of_run);
    Fields f{cells, missing, " stupne " + stage_name(stage)};
    const std::string label = f.text(4);
    if (label != stage.label)
      throw Failure{cells.at(0).line, "spektrum cyklu" + of_run + ": radek oznaceny " + in_quotes(label) +
                                          " ma patrit stupni " + in_quotes(stage.label)};
    stage.cycles_line = cells.at(0).line;
    for (int l = 0; l < kLevels; ++l) stage.cycles[static_cast<size_t>(l)] = f.real(level_name("cykly", l + 1));
  }
  {
    const auto cells = reader.record(kTotalCycles, "celkove cykly na hladinach" + of_run);
    Fields f{cells, missing, {}};
    for (int l = 0; l < kLevels; ++l)
      run.total_cycles[static_cast<size_t>(l)] = f.real(level_name("celkove cykly", l + 1));
  }
  {
    const auto cells = reader.record(kTrip, "cas, draha a rychlost jizdy" + of_run);
    Fields f{cells, missing, {}};
    run.trip.time_s = f.real("cas jizdy [s]");
    run.trip.time_min = f.real("cas jizdy [min]");
    run.trip.time_h = f.real("cas jizdy [hod]");
    run.trip.distance_km = f.real("ujeta draha");
    run.trip.speed_kmh = f.real("prumerna rychlost");
  }
  // The stage is decided only after all rows are read, because it depends on every label; only
  // then are the run's missing values named and moved to the file's list.
  run.reduction_stage = reduction_stage_of(run, ordinal);
  // For NRED 2 the reduction stage number is appended to each missing value's name; other runs get
  // nothing added.
  const std::string run_name = run.NRED == 2 ? ", redukcni stupen " + std::to_string(run.reduction_stage) : "";
  for (MissingValue& m : missing) {
    m.what += run_name;
    file_missing.push_back(std::move(m));
  }
  return run;
}

// Splits at '\n' and drops one trailing '\r' per line; a final newline adds no empty line, and
// empty text yields no lines.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace

// Any Failure thrown while reading ends the whole read: the outcome then carries the error and an
// empty file, never partial data.
ReadOutcome parse_result_text(std::string_view text) {
  ReadOutcome outcome;
  Reader reader;
  reader.lines = split_lines(text);
  ResultFile& file = outcome.file;
  try {
    // No lines at all, or only blank ones.
    if (reader.at_end()) throw Failure{1, "soubor je prazdny"};
    read_part_one(reader, file.input, file.missing);
    // Part one alone, with no run after it, is treated as an error.
    if (reader.at_end())
      throw Failure{static_cast<int>(reader.next) + 1,
                    "soubor konci po vstupnich datech, vysledky zadneho redukcniho stupne v nem nejsou "
                    "(vypocet neprobehl, nebo je soubor zkraceny)"};
    // Runs follow one another until only blank lines remain, and each gets its 1-based ordinal.
    // Afterwards, unless the stage numbers rise strictly from run to run, every run is renumbered
    // 1, 2, … in file order; for example, two runs both labelled H (1, 1) become 1 and 2.
    while (!reader.at_end())
      file.runs.push_back(read_part_two(reader, static_cast<int>(file.runs.size()) + 1, file.missing));
    // Runs whose labels do not tell them apart are numbered in file order.
    for (size_t i = 1; i < file.runs.size(); ++i)
      if (file.runs[i].reduction_stage <= file.runs[i - 1].reduction_stage)
        for (size_t k = 0; k < file.runs.size(); ++k) file.runs[k].reduction_stage = static_cast<int>(k) + 1;
  } catch (const Failure& failure) {
    outcome.ok = false;
    outcome.error = {failure.line, failure.message};
    outcome.file = {};
    return outcome;
  }
  outcome.ok = true;
  return outcome;
}

ReadOutcome read_result_file(const std::filesystem::path& path) {
  std::error_code ec;
  // With ec, a failed check returns false instead of throwing, and the path is then tried as a
  // file.
  if (std::filesystem::is_directory(path, ec)) {
    ReadOutcome outcome;
    outcome.error = {0, "soubor " + path.string() + " nelze otevrit: je to adresar"};
    return outcome;
  }
  // Cleared so that only an error set by this open is reported.
  errno = 0;
  // Binary mode keeps any '\r' characters, which split_lines removes itself.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ReadOutcome outcome;
    const int error = errno;
    const std::string reason =
        !std::filesystem::exists(path, ec) ? "soubor neexistuje" : error != 0 ? std::strerror(error) : "nelze cist";
    outcome.error = {0, "soubor " + path.string() + " nelze otevrit: " + reason};
    return outcome;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // bad() signals an I/O error while the whole file was being copied into memory.
  if (in.bad()) {
    ReadOutcome outcome;
    outcome.error = {0, "soubor " + path.string() + " nelze precist"};
    return outcome;
  }
  return parse_result_text(text.str());
}

// A '-' as the second label character marks a reverse stage; a label shorter than two characters
// never does.
bool is_reverse(const StageRow& stage) { return stage.label.size() >= 2 && stage.label[1] == '-'; }

// The label without leading and trailing blanks; an all-blank label gives an empty name.
std::string stage_name(const StageRow& stage) {
  const size_t first = stage.label.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  const size_t last = stage.label.find_last_not_of(' ');
  return stage.label.substr(first, last - first + 1);
}

// Formats a missing value's position as its line and column range, followed by its name.
std::string describe(const MissingValue& missing) {
  return "radek " + std::to_string(missing.line) + ", " + columns(missing.column, missing.width) + ": " +
         missing.what;
}

}  // namespace vorta::graf
