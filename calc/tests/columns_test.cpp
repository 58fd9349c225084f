// The column tables of a computation's outputs: the JSON and the CSV of the same row say the same
// values under the names the tables give them, every CSV row has its header's fields, and the
// numbers' shortest text is the one std::to_chars gives, written out without an exponent.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "study/computation_step.hpp"
#include "study/computation_text.hpp"
#include "study/number_text.hpp"
#include "study/output_columns.hpp"
#include "study/planner.hpp"
#include "study/study.hpp"
#include "support/paths.hpp"

namespace {

using namespace vorta::study;

// The shortest text as std::to_chars writes it, the exponent written out as places.
std::string reference_text(float value, char point) {
  if (value == 0.0f) return "0";
  char buffer[64];
  char* end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  std::string text(buffer, end);
  std::string sign;
  if (text[0] == '-') {
    sign = "-";
    text.erase(0, 1);
  }
  int exponent = 0;
  if (const auto e = text.find('e'); e != std::string::npos) {
    exponent = std::stoi(text.substr(e + 1));
    text.erase(e);
  }
  std::string digits;
  int point_at = -1;
  for (char c : text)
    if (c == '.')
      point_at = static_cast<int>(digits.size());
    else
      digits += c;
  if (point_at < 0) point_at = static_cast<int>(digits.size());
  point_at += exponent;
  const int count = static_cast<int>(digits.size());
  if (point_at <= 0) return sign + "0" + point + std::string(static_cast<std::size_t>(-point_at), '0') + digits;
  if (point_at >= count) return sign + digits + std::string(static_cast<std::size_t>(point_at - count), '0');
  return sign + digits.substr(0, static_cast<std::size_t>(point_at)) + point +
         digits.substr(static_cast<std::size_t>(point_at));
}

std::string written(float value, char point) {
  char buffer[kMaxNumberText];
  return std::string(buffer, write_shortest(buffer, value, point));
}

TEST(ShortestText, AgreesWithToCharsAcrossTheFloats) {
  // A spread of bit patterns over every exponent and sign, and the places where the digits or
  // the way of writing change: whole numbers up to 2^24 and beyond, powers of ten, the
  // smallest and largest values.
  std::vector<float> values;
  for (std::uint64_t bits = 0; bits <= 0xffffffffull; bits += 9973) {
    float v;
    const auto b = static_cast<std::uint32_t>(bits);
    std::memcpy(&v, &b, sizeof v);
    if (std::isfinite(v)) values.push_back(v);
  }
  for (float v : {16777215.0f, 16777216.0f, 16777218.0f, 16777215.5f, 8388607.5f, 0.1f, 1e-5f, 1e-4f, 9.999999e-5f,
                  1e7f, 1.5e7f, 3.4156552e7f, 1e16f, 1.4e-45f, 1.17549435e-38f, 3.4028235e38f, 2926.5164f, 4.1174307f})
    for (float sign : {1.0f, -1.0f}) values.push_back(sign * v);
  for (float v = 1e-10f; v < 1e10f; v *= 10.0f)
    values.insert(values.end(), {v, std::nextafter(v, 0.0f), std::nextafter(v, 1e30f)});
  for (float v : values)
    for (char point : {'.', ','}) ASSERT_EQ(written(v, point), reference_text(v, point)) << "bits of " << v;
}

TEST(ShortestText, WholeNumbersHaveEveryDigit) {
  char buffer[kMaxNumberText];
  for (long v : {0L, 7L, -7L, 10L, 99L, 100L, 4294967295L, -9223372036854775807L - 1})
    EXPECT_EQ(std::string(buffer, write_integer(buffer, v)), std::to_string(v));
}

// --- one computation's JSON and CSV ---------------------------------------------------------

std::vector<std::string> lines(std::string_view text) {
  std::vector<std::string> out;
  std::istringstream in{std::string(text)};
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::vector<std::string> fields(const std::string& line, char separator) {
  std::vector<std::string> out(1);
  bool quoted = false;
  for (char c : line) {
    if (c == '"')
      quoted = !quoted;
    else if (c == separator && !quoted)
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

// A JSON value against the CSV's text: strings and absent values (null) as they are, numbers
// by the value the text reads back as, true and false as words, a list of texts joined by ", "
// and an object of texts as "NAME = TEXT; ...".
::testing::AssertionResult same_value(const nlohmann::ordered_json& value, const std::string& text) {
  std::string joined;
  if (value.is_array())
    for (const auto& element : value) joined += (joined.empty() ? "" : ", ") + element.get<std::string>();
  if (value.is_object())
    for (const auto& [name, element] : value.items())
      joined += (joined.empty() ? "" : "; ") + name + " = " + element.get<std::string>();
  if (value.is_string()    ? value.get<std::string>() == text
      : value.is_null()    ? text.empty()
      : value.is_boolean() ? text == (value.get<bool>() ? "true" : "false")
      : value.is_structured() ? joined == text
                              : !text.empty() && std::strtod(text.c_str(), nullptr) == value.get<double>())
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << value.dump() << " in the JSON, " << text << " in the CSV";
}

struct Rendered {
  Options options;
  std::vector<Planned> planned;
  std::vector<DeclaredComponent> components;
  std::vector<Done> done;
};

// The terrain truck, both runs of its road-terrain reduction, under a mix of two uses, with
// components (one with its torque as an expression and a required life): every table of the
// outputs has rows.
Rendered render(const vorta::CsvStyle& style) {
  Rendered r;
  DeclaredComponent axle;
  axle.component = {"axle drive pinion", {}, 6.0, 18000.0, 3.0e6, std::nullopt, vorta::DamageRule::Elementary};
  axle.aggregate = 2;
  DeclaredComponent pinion = axle;
  pinion.component.name = "pinion of the ratio";
  pinion.component.stages = {"2H", "2D"};
  pinion.component.knee_cycles = 1.0e7;
  pinion.expressions[1] = "18000.5 * 4.11 / UIK";
  pinion.required = vorta::RequiredLife{2.5e5, false};
  r.components = {axle, pinion};
  Options& o = r.options;
  o.vehicles = {(vorta::test::examples() / "terenni-6x6.dat").string()};
  o.conditions = {"12/16"};
  o.mixes = {"12/16:0.6,15:0.4"};
  o.aggregate = "axle";
  o.path_shares = std::array<float, 2>{0.7f, 0.3f};
  o.components = r.components;
  const Plan plan = plan_study(o);
  for (std::size_t k = 0; k < plan.part.size(); ++k)
    r.planned.push_back(plan.part.computation(k, static_cast<int>(k) + 1));
  for (const Planned& p : r.planned) {
    r.done.push_back(compute_planned(p));
    EXPECT_EQ(r.done.back().error, "");
    render_texts(r.done.back(), true, true, style);
  }
  return r;
}

// The CSV rows of a table by the names of its header.
std::vector<std::map<std::string, std::string>> table(CsvTable t, std::string_view rows, const vorta::CsvStyle& style) {
  const auto header = fields(lines(csv_header(t, style, {})).front(), style.separator);
  std::vector<std::map<std::string, std::string>> out;
  for (const std::string& line : lines(rows)) {
    const auto values = fields(line, style.separator);
    EXPECT_EQ(values.size(), header.size()) << csv_file_name(t) << ": " << line;
    std::map<std::string, std::string> row;
    for (std::size_t k = 0; k < std::min(values.size(), header.size()); ++k) row[header[k]] = values[k];
    out.push_back(row);
  }
  return out;
}

// Every member of `object` named by a column says what the CSV row says in that column.
template <typename Row>
void same_values(std::span<const Column<Row>> columns, const nlohmann::ordered_json& object,
                 const std::map<std::string, std::string>& row, const std::string& where) {
  for (const Column<Row>& column : columns) {
    if (column.json == nullptr || column.csv == nullptr) continue;
    const nlohmann::ordered_json* value = &object;
    if (column.object != nullptr) value = &object.at(column.object);
    ASSERT_TRUE(value->contains(column.json)) << where << ": " << column.json;
    const nlohmann::ordered_json& member = value->at(column.json);
    if (column.count == 1) {
      EXPECT_TRUE(same_value(member, row.at(column.csv))) << where << ": " << column.json;
    } else {
      ASSERT_EQ(member.size(), column.count) << where << ": " << column.json;
      for (std::size_t n = 0; n < column.count; ++n)
        EXPECT_TRUE(same_value(member[n], row.at(column.csv + std::to_string(n + 1)))) << where << ": " << column.json;
    }
  }
}

TEST(OutputColumns, JsonAndCsvOfARowSayTheSame) {
  const vorta::CsvStyle style;
  const Rendered r = render(style);
  ASSERT_EQ(r.done.size(), 2u);
  for (const Done& d : r.done) {
    const auto json = nlohmann::ordered_json::parse(d.texts.json.view());
    const auto runs = table(CsvTable::Runs, d.texts.runs.view(), style);
    const auto stages = table(CsvTable::Stages, d.texts.stages.view(), style);
    const auto spectrum = table(CsvTable::Spectrum, d.texts.spectrum.view(), style);
    const auto components = table(CsvTable::Components, d.texts.components.view(), style);
    const auto component_stages = table(CsvTable::ComponentStages, d.texts.component_stages.view(), style);
    // The runs of the JSON (of each use, then the mix's) in the order of the CSV rows.
    std::vector<const nlohmann::ordered_json*> json_runs;
    for (const auto& run : json.at("runs")) json_runs.push_back(&run);
    if (json.contains("mix")) {
      const auto& mix = json.at("mix");
      if (mix.contains("runs"))
        for (const auto& run : mix.at("runs")) json_runs.push_back(&run);
      else
        json_runs.push_back(&mix);
    }
    ASSERT_EQ(json_runs.size(), runs.size());
    std::size_t stage_row = 0;
    for (std::size_t k = 0; k < runs.size(); ++k) {
      const std::string where = "computation " + std::to_string(d.planned->n) + " run row " + std::to_string(k + 1);
      same_values(run_columns(), *json_runs[k], runs[k], where);
      for (const auto& stage : json_runs[k]->at("stages")) {
        ASSERT_LT(stage_row, stages.size()) << where;
        same_values(stage_columns(), stage, stages[stage_row], where + " stage " + stages[stage_row].at("stage"));
        // The stage's lists, level by level, against its spectrum rows.
        for (std::size_t l = 0; l < static_cast<std::size_t>(vorta::kLevels); ++l) {
          const auto& level = spectrum.at(stage_row * static_cast<std::size_t>(vorta::kLevels) + l);
          EXPECT_EQ(level.at("label"), stages[stage_row].at("label"));
          EXPECT_EQ(level.at("level"), std::to_string(l + 1));
          EXPECT_TRUE(same_value(json_runs[k]->at("levels")[l], level.at("relative_torque")));
          for (const auto& column : level_columns()) {
            if (column.json == nullptr) continue;
            EXPECT_TRUE(same_value(stage.at(column.json)[l], level.at(column.csv))) << where << ": " << column.json;
          }
        }
        ++stage_row;
      }
    }
    EXPECT_EQ(stage_row, stages.size());
    EXPECT_EQ(spectrum.size(), stages.size() * static_cast<std::size_t>(vorta::kLevels));
    // The component's life under each use and under the mix.
    // The CSV has them in the order they were worked out; the JSON those under the mix apart.
    std::vector<const nlohmann::ordered_json*> lives;
    std::size_t of_use = 0, of_mix = 0;
    for (const ComponentResult& result : d.components)
      lives.push_back(result.use < 0 ? &json.at("mix").at("components").at(of_mix++)
                                     : &json.at("components").at(of_use++));
    ASSERT_EQ(lives.size(), components.size());
    std::size_t damage_row = 0;
    for (std::size_t k = 0; k < components.size(); ++k) {
      same_values(component_columns(), *lives[k], components[k], "component row " + std::to_string(k + 1));
      for (const auto& [label, damage] : lives[k]->at("damage_per_stage").items()) {
        ASSERT_LT(damage_row, component_stages.size());
        EXPECT_EQ(component_stages[damage_row].at("stage"), label);
        EXPECT_TRUE(same_value(damage, component_stages[damage_row].at("damage")));
        ++damage_row;
      }
    }
    EXPECT_EQ(damage_row, component_stages.size());
  }
}

TEST(OutputColumns, DecimalCommaChangesOnlyTheNumbers) {
  const vorta::CsvStyle dot, comma{';', ','};
  const Rendered a = render(dot), b = render(comma);
  ASSERT_EQ(a.done.size(), b.done.size());
  for (std::size_t k = 0; k < a.done.size(); ++k) {
    const Texts &x = a.done[k].texts, &y = b.done[k].texts;
    EXPECT_EQ(x.json.view(), y.json.view());
    for (const auto& [t, rows_x, rows_y] :
         {std::tuple{CsvTable::Runs, x.runs.view(), y.runs.view()},
          {CsvTable::Stages, x.stages.view(), y.stages.view()},
          {CsvTable::Spectrum, x.spectrum.view(), y.spectrum.view()},
          {CsvTable::Components, x.components.view(), y.components.view()},
          {CsvTable::ComponentStages, x.component_stages.view(), y.component_stages.view()}}) {
      const auto rx = table(t, rows_x, dot), ry = table(t, rows_y, comma);
      ASSERT_EQ(rx.size(), ry.size());
      for (std::size_t n = 0; n < rx.size(); ++n)
        for (const auto& [name, value] : rx[n]) {
          std::string expected = value;
          // The numbers' point; the names of files and labels keep theirs.
          if (name != "vehicle_file" && name != "settings" && name != "conditions" && name != "label" &&
              name != "stage" && name != "governing_stage" && name != "component" && name != "expressions")
            std::ranges::replace(expected, '.', ',');
          EXPECT_EQ(ry[n].at(name), expected) << csv_file_name(t) << " " << name;
        }
    }
  }
}

TEST(OutputColumns, EveryJsonMemberWithAUnitIsListed) {
  std::map<std::string, std::string> listed;
  for (const auto& [name, unit] : units()) EXPECT_TRUE(listed.emplace(name, unit).second) << "twice: " << name;
  auto check = [&](const auto& columns) {
    for (const auto& column : columns) {
      if (column.json == nullptr || column.unit == nullptr) continue;
      EXPECT_EQ(listed[column.json], column.unit) << column.json;
    }
  };
  check(run_columns());
  check(stage_columns());
  check(level_columns());
  check(component_columns());
}

}  // namespace
