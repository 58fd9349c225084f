/*
 * Turns TOML values of a job into the text the command line would take, and reads the
 * required-life and class-torque settings shared by [defaults] and [[component]]. Each bad field
 * is reported through the caller's FieldFault callback. On a fault, read_required_life returns
 * none and read_class_torque leaves its target untouched. numbers_text builds on number_text for
 * each element.
 */
#include "job_values.hpp"

#include <charconv>
#include <cmath>

namespace vorta::calc {

std::optional<std::string> number_text(const toml::node& node) {
  if (const auto* i = node.as_integer()) return std::to_string(i->get());
  if (const auto* f = node.as_floating_point()) {
    char buffer[64];
    // to_chars with no format writes the shortest text that reads back to the same double, so 0.1
    // stays "0.1"; 64 characters hold any double.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, f->get()).ptr;
    return std::string(buffer, end);
  }
  return std::nullopt;
}

std::optional<std::string> numbers_text(const toml::node& node, std::size_t count) {
  if (const auto* list = node.as_array()) {
    // An empty array, or one whose length differs from a nonzero count, yields none; [1, 2.5] with
    // count 0 gives "1,2.5".
    if (list->empty() || (count != 0 && list->size() != count)) return std::nullopt;
    std::string text;
    for (const toml::node& element : *list) {
      const auto one = number_text(element);
      if (!one) return std::nullopt;
      text += (text.empty() ? "" : ",") + *one;
    }
    return text;
  }
  // A single number counts as a list of one, so it passes only when count is 0 or 1.
  if (count > 1) return std::nullopt;
  return number_text(node);
}

std::optional<RequiredLife> read_required_life(const toml::table& table, const FieldFault& fault) {
  const toml::node* km = table.get("required_life_km");
  const toml::node* h = table.get("required_life_h");
  // Both keys together are one fault that names both fields, and neither value is used.
  if (km && h) {
    fault("required_life_km, required_life_h",
          "zadejte jen jednu pozadovanou zivotnost: v km (required_life_km) nebo v hodinach jizdy (required_life_h)");
    return std::nullopt;
  }
  if (!km && !h) return std::nullopt;
  const char* field = km ? "required_life_km" : "required_life_h";
  const auto value = (km ? km : h)->value<double>();
  // Booleans are rejected separately; zero, negatives, NaN and infinity fail the other checks.
  if (!value || !(*value > 0.0) || !std::isfinite(*value) || (km ? km : h)->is_boolean()) {
    fault(field, std::string("ocekavano kladne konecne cislo, napr. ") +
                     (km ? "required_life_km = 1000000" : "required_life_h = 20000"));
    return std::nullopt;
  }
  // The flag is true when the life was given in hours of driving rather than in kilometres.
  return RequiredLife{*value, h != nullptr};
}

bool read_class_torque(const toml::node& node, ClassTorque& target, const FieldFault& fault) {
  const auto text = node.value<std::string>();
  if (text == std::optional<std::string>("upper"))
    target = ClassTorque::Upper;
  else if (text == std::optional<std::string>("middle"))
    target = ClassTorque::Middle;
  else {
    fault("class_torque", "povoleno \"upper\" (horni mez tridy L/10 x MM) nebo \"middle\" (stred tridy)");
    return false;
  }
  return true;
}

std::string nul_shown(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text)
    if (c == '\0')
      shown += "\\u0000";
    else
      shown += c;
  return shown;
}

}  // namespace vorta::calc
