// The JSON values of the study reader: members found by key in any order, the last of a key
// written twice counting, and values written back as compact JSON with the text nlohmann's
// writer gave the pages before.
#include <simdjson.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "json_value.hpp"

namespace vorta::graf {
namespace {

struct Parsed {
  simdjson::dom::parser parser;
  JsonValue value{simdjson::dom::element()};
  explicit Parsed(const std::string& text) {
    simdjson::dom::element root;
    if (parser.parse(text).get(root) != simdjson::SUCCESS) ADD_FAILURE() << "not JSON: " << text;
    value = JsonValue(root);
  }
};

TEST(GrafJsonValue, WritesEveryValueAsNlohmannsWriterDid) {
  const std::vector<std::string> documents{
      R"(null)",
      R"(true)",
      R"([false, 0, -0, 7, -5, 9223372036854775807, 18446744073709551615, -9223372036854775808])",
      // Fractional and large values: plain from 10^-5 to 10^15 with a point always, else an exponent.
      R"([0.1, 1.0, 1000.0, 3.73, 0.6666666666666666, -0.0, 0.0, 1e-4, 1e-5, 1.5e-7, 123456.789, 1e15, 1e16,
          999999999999999.9, 1e21, 1.2345678901234568e17, 5e-324, 1.7976931348623157e308, 2.5e-3, 3E+2, 1e2])",
      // Strings: quote, backslash and control characters escaped, the rest of UTF-8 as it is.
      R"(["t\u00e9xt\n\t\"q\" \\ \u0001 \u007f \u001f \b\f\r /", "\ud83d\ude00", "", "<&>"])",
      // Objects by their keys in order, a key written twice by its last value.
      R"({"b": [1, {"z": null, "a": true}], "a": "x", "c": {}, "d": [], "a": 2.50, "B": 1})",
  };
  for (const std::string& text : documents) {
    SCOPED_TRACE(text);
    const Parsed parsed(text);
    EXPECT_EQ(json_text(parsed.value), nlohmann::json::parse(text).dump());
  }
  // Where nlohmann's digits were not the shortest that read back as the value, the shortest.
  EXPECT_EQ(json_number_text(9.5207e20), "9.5207e+20");
  EXPECT_EQ(json_number_text(149313080689706.62), "149313080689706.62");
}

TEST(GrafJsonValue, FindsMembersInAnyOrderAndTheLastOfAKeyWrittenTwice) {
  const Parsed once(R"({"a": 1, "b": 2, "c": 3, "d": 4})");
  // In order, backwards, and again: each lookup starts after the last member found.
  for (const char* key : {"a", "b", "c", "d", "d", "c", "b", "a", "c", "a"})
    EXPECT_EQ(once.value[key].get<int>(), key[0] - 'a' + 1) << key;
  EXPECT_FALSE(once.value.contains("e"));
  EXPECT_FALSE(once.value.contains("A"));

  const Parsed twice(R"({"a": 1, "b": 2, "a": 3, "c": {"x": 1, "x": [5]}, "b": 4})");
  for (const auto& [key, value] : std::vector<std::pair<const char*, int>>{{"b", 4}, {"a", 3}, {"b", 4}, {"a", 3}})
    EXPECT_EQ(twice.value[key].get<int>(), value) << key;
  EXPECT_TRUE(twice.value["c"]["x"].is_array());
  const auto items = twice.value.items();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].first + items[1].first + items[2].first, "abc");
  EXPECT_EQ(items[0].second.get<int>(), 3);

  // An object too large to compare its keys pairwise: its keys are sorted to find a repeat.
  std::string large = "{";
  for (int k = 0; k < 200; ++k) large += "\"key" + std::to_string(k) + "\": " + std::to_string(k) + ", ";
  const Parsed many(large + "\"key7\": -7}");
  EXPECT_EQ(many.value["key7"].get<int>(), -7);
  EXPECT_EQ(many.value["key199"].get<int>(), 199);
  const Parsed distinct(large + "\"last\": 0}");
  EXPECT_EQ(distinct.value["key7"].get<int>(), 7);
  EXPECT_EQ(distinct.value["key3"].get<int>(), 3);
}

TEST(GrafJsonValue, AValueOfAnotherKindHasNoMembersAndCountsAsOne) {
  const Parsed list(R"([1, "x", null, {"a": 1}])");
  EXPECT_EQ(list.value.size(), 4u);
  EXPECT_EQ(list.value[1].size(), 1u);     // a value that holds no others
  EXPECT_EQ(list.value[2].size(), 0u);     // null
  EXPECT_FALSE(list.value.contains("a"));  // not an object: no member
  EXPECT_FALSE(list.value[0].member("a").has_value());
  EXPECT_THROW(list.value["a"], WrongKind);
  EXPECT_THROW(list.value[4], WrongKind);
  EXPECT_THROW(list.value[3][0], WrongKind);
  EXPECT_THROW(list.value[1].get<double>(), WrongKind);
  EXPECT_THROW(list.value[0].get<std::string>(), WrongKind);
  EXPECT_THROW(list.value[3].items()[0].second.get<bool>(), WrongKind);
}

}  // namespace
}  // namespace vorta::graf
