/*
 * Evaluates the S-N figures of a component written as muparser expressions, using the items of one
 * computation. Items turns a Request into parser variables (the scalars) and indexed functions
 * (the lists), with every value rounded to its printed decimal. evaluate builds a fresh parser for
 * each expression, binds the Items to it, and turns parser exceptions and IndexFault into
 * messages. check_expression runs against a names-only Items, so only syntax and names can fail.
 * evaluate_figures then range-checks each value it evaluates and requires knee_cycles >= cycles.
 */
#include "study/component_figures.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <span>
#include <vector>

#include <muParser.h>

#include "study/number_text.hpp"

namespace vorta::study {

namespace {

// An item with one value per position, written NAME(i) in an expression.
struct ListItem {
  const char* name;
  std::vector<double> values;
};

// An index that is no position of its list: said with the list's name.
struct IndexFault {
  std::string item;
};

// muparser callback for NAME(i), with the ListItem passed as user data. The index arrives as a
// double and must be a whole number within 1 .. size: UIG(2.5) or UIG(0) throws. A NaN index also
// throws, because NaN == NaN is false.
double list_value(void* user, double index) {
  const ListItem& list = *static_cast<const ListItem*>(user);
  const double whole = std::trunc(index);
  if (!(whole == index) || whole < 1.0 || whole > static_cast<double>(list.values.size())) {
    char shown[32];
    const auto end = std::to_chars(shown, shown + sizeof shown, index).ptr;
    throw IndexFault{std::string(list.name) + "(" + std::string(shown, end) + "): pozice mimo 1 .. " +
                     std::to_string(list.values.size())};
  }
  // Positions count from 1, so UIS(1) reads values[0].
  return list.values[static_cast<std::size_t>(whole) - 1];
}

// An item's single-precision value as the outputs write it, its shortest decimal (UIK 4.11,
// not 4.110000133514404), so that an expression gives what the hand calculation from the
// printed items gives.
double decimal(float value) {
  char buffer[kMaxNumberText];
  double exact = value;
  // If the parse fails, exact keeps the float widened to double.
  std::from_chars(buffer, write_shortest(buffer, value), exact);
  return exact;
}

// The items of a computation by their names, and a parser that knows them.
class Items {
 public:
  explicit Items(const Request& r) {
    const BasicData& d = r.data;
    const SpecialRequirements& s = r.special;
    // The parser receives the addresses of these doubles, so scalars_ must not grow after
    // construction.
    for (auto [name, value] :
         {std::pair{"MM", d.MM}, {"NM", d.NM}, {"LW", d.LW}, {"NL", d.NL}, {"GP", d.GP}, {"GN", d.GN}, {"MS", d.MS},
          {"DMD", d.DMD}, {"UIK", d.UIK}, {"DND", d.DND}, {"UIR", d.UIR}, {"RD", d.RD}, {"GK", d.GK}, {"LC", s.LC},
          {"ZPAT", s.ZPAT}, {"PLIZ", s.PLIZ}, {"FI", s.FI}})
      scalars_.emplace_back(name, decimal(value));
    // Counts and the EPSLC flag become plain double variables.
    for (auto [name, count] : {std::pair{"NS", d.NS}, {"NP", d.NP}, {"NZ", d.NZ}, {"NC", d.NC},
                               {"EPSLC", s.respect_unloaded}})
      scalars_.emplace_back(name, count);
    // The per-speed items hold as many positions as the record has gearbox ratios.
    const auto speeds = static_cast<std::size_t>(std::clamp<int>(d.NR, 0, kMaxRatios));
    auto list = [](const char* name, std::span<const float> values) {
      ListItem item{name, {}};
      for (float v : values) item.values.push_back(decimal(v));
      return item;
    };
    // NY, TR and ETA are additionally capped at their own array sizes. UIS, UID and W always
    // expose their whole arrays.
    lists_ = {list("UIS", d.UIS),
              list("UIG", std::span(d.UIG).first(speeds)),
              list("UID", d.UID),
              list("W", s.W),
              list("NY", std::span(s.NY).first(std::min(speeds, s.NY.size()))),
              list("TR", std::span(s.TR).first(std::min(speeds, s.TR.size()))),
              list("ETA", std::span(s.ETA).first(std::min(speeds, s.ETA.size())))};
  }

  // Only the names: every value 1, every list as long as it can be.
  Items() {
    // Uses the same names as the request constructor, so any name accepted here is also defined
    // for a real computation.
    for (const char* name : {"MM", "NM", "LW", "NL", "GP", "GN", "MS", "NS", "NP", "NZ", "NC", "DMD", "UIK", "DND",
                             "UIR", "RD", "GK", "LC", "ZPAT", "PLIZ", "FI", "EPSLC"})
      scalars_.push_back({name, 1.0});
    // Every list has its largest length, so no index that some request could allow is rejected by
    // the check.
    for (auto [name, size] : {std::pair{"UIS", std::size_t{3}}, {"UIG", std::size_t{kMaxRatios}}, {"UID", std::size_t{2}},
                              {"W", std::size_t{kExponents}}, {"NY", std::size_t{kMaxStages}},
                              {"TR", std::size_t{kMaxStages}}, {"ETA", std::size_t{kMaxStages}}})
      lists_.push_back({name, std::vector<double>(size, 1.0)});
  }

  // Copying is deleted because define hands out pointers into scalars_ and lists_, and a copy
  // would leave those pointers aimed at the original.
  Items(const Items&) = delete;
  Items& operator=(const Items&) = delete;

  void define(mu::Parser& parser) {
    // DefineVar binds the address, and Eval reads the value at evaluation time.
    for (auto& [name, value] : scalars_) parser.DefineVar(name, &value);
    for (ListItem& list : lists_) parser.DefineFunUserData(list.name, list_value, &list);
  }

 private:
  std::vector<std::pair<std::string, double>> scalars_;
  std::vector<ListItem> lists_;
};

// A parser's fault in the program's language, with the position counted from 1.
std::string parser_fault(const mu::Parser::exception_type& e, const std::string& text) {
  const std::string token = e.GetToken();
  const int pos = e.GetPos();
  // A negative position means the parser gave none. A position at or past the end is reported as
  // the end, and any other position is shown counted from 1.
  const std::string at = pos < 0                                    ? std::string()
                         : static_cast<std::size_t>(pos) >= text.size() ? std::string(" na konci vyrazu")
                                                                    : " na znaku " + std::to_string(pos + 1);
  switch (e.GetCode()) {
    case mu::ecUNASSIGNABLE_TOKEN: {
      std::string upper = token;
      std::ranges::transform(upper, upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
      // If the upper-cased token passes check_expression, it is offered as a hint, for example
      // "uik" → "UIK". This recursion runs on the names-only items.
      const std::string hint = upper != token && check_expression(upper).empty() ? " (myslite " + upper + "?)" : "";
      return "neznamy nazev nebo zapis '" + token + "'" + at + hint + "; povoleno " + expression_names();
    }
    case mu::ecUNEXPECTED_EOF: return "vyraz konci predcasne" + at;
    case mu::ecMISSING_PARENS: return "chybi zaviraci zavorka" + at;
    case mu::ecUNEXPECTED_PARENS: return "neocekavana zavorka" + at;
    case mu::ecUNEXPECTED_ARG_SEP:
      return "neocekavana carka" + at + " (desetinna mista oddeluje tecka: 4.11)";
    case mu::ecEMPTY_EXPRESSION: return "prazdny vyraz";
    case mu::ecTOO_MANY_PARAMS:
    case mu::ecTOO_FEW_PARAMS: return "spatny pocet argumentu funkce '" + token + "'" + at;
    default: return "chybny zapis" + (token.empty() ? std::string() : " '" + token + "'") + at;
  }
}

// Evaluates `text` with `items`; the value, or the fault's message.
std::optional<double> evaluate(const std::string& text, Items& items, std::string& fault) {
  try {
    // Each call builds a new parser, so no expression or variable from an earlier call carries
    // over.
    mu::Parser parser;
    items.define(parser);
    parser.SetExpr(text);
    const double value = parser.Eval();
    // The parser takes "4,11" for two results and gives the last one.
    if (parser.GetNumResults() != 1) {
      fault = "neocekavana carka (desetinna mista oddeluje tecka: 4.11)";
      return std::nullopt;
    }
    return value;
  } catch (const mu::Parser::exception_type& e) {
    fault = parser_fault(e, text);
  } catch (const IndexFault& e) {
    fault = e.item;
  }
  return std::nullopt;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// A value as the outputs write it: 1000000, not 1e+06.
std::string number(double value) {
  // Non-finite values are spelled out, so a range message can still show NaN or infinity.
  if (!std::isfinite(value)) return std::isnan(value) ? "nan" : value > 0.0 ? "inf" : "-inf";
  char buffer[kMaxDoubleText];
  return std::string(buffer, write_shortest(buffer, value));
}

}  // namespace

FigureRange figure_range(Figure figure) {
  switch (figure) {
    case Figure::Exponent: return {1.0, 30.0, "1 .. 30"};
    case Figure::Torque: return {1.0, 1e7, "1 .. 1e7"};
    case Figure::Cycles:
    case Figure::Knee: return {1.0, 1e15, "1 .. 1e15"};
  }
  // Reached only for a value outside the enum. The range 1 .. 1 with empty text then rejects
  // everything except 1.
  return {1.0, 1.0, ""};
}

const char* expression_names() {
  return "MM, NM, LW, NL, GP, GN, MS, NS, NP, NZ, NC, DMD, UIK, DND, UIR, RD, GK, UIS(i), UIG(i), UID(i), LC, "
         "ZPAT, PLIZ, FI, EPSLC, W(k), NY(i), TR(i), ETA(i)";
}

std::string check_expression(const std::string& text) {
  Items names;
  std::string fault;
  evaluate(text, names, fault);
  return fault;
}

std::string evaluate_figures(const Component& declared, const FigureExpressions& expressions, const Request& request,
                             Component& evaluated) {
  evaluated = declared;
  // With no expressions, declared is returned unchanged and no Items is built.
  if (std::ranges::all_of(expressions, &std::string::empty)) return {};
  // Items is built once and shared by all four expressions of the component.
  Items items(request);
  for (std::size_t f = 0; f < expressions.size(); ++f) {
    const std::string& text = expressions[f];
    if (text.empty()) continue;
    const std::string field = std::string(kFigureNames[f]) + ": vyraz " + quoted(text);
    std::string fault;
    const std::optional<double> value = evaluate(text, items, fault);
    if (!value) return field + ": " + fault;
    const FigureRange range = figure_range(static_cast<Figure>(f));
    // isfinite comes first because NaN would slip through both comparisons.
    if (!std::isfinite(*value) || *value < range.low || *value > range.high)
      return field + " dava " + number(*value) + ", mimo povoleny rozsah (" + range.text + ")";
    // Index f follows the Figure order, which is also the order of kFigureNames and
    // FigureExpressions.
    switch (static_cast<Figure>(f)) {
      case Figure::Exponent: evaluated.exponent = *value; break;
      case Figure::Torque: evaluated.torque_Nm = *value; break;
      case Figure::Cycles: evaluated.cycles = *value; break;
      case Figure::Knee: evaluated.knee_cycles = *value; break;
    }
  }
  // Checked only after every figure is set, so a knee given as a number is compared against an
  // evaluated cycles value. For example, cycles 1e6 with knee 5e5 is refused.
  if (evaluated.knee_cycles && *evaluated.knee_cycles < evaluated.cycles)
    return "knee_cycles: koleno " + number(*evaluated.knee_cycles) + " cyklu lezi pred zadanym bodem krivky (cycles " +
           number(evaluated.cycles) + "): knee_cycles musi byt >= cycles";
  return {};
}

}  // namespace vorta::study
