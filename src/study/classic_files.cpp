#include "study/classic_files.hpp"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <utility>

#include "format/record_sink.hpp"
#include "report/computation_reports.hpp"
#include "report/page_header.hpp"
#include "report/result_file.hpp"

namespace vorta::study {

namespace fs = std::filesystem;

namespace {

std::string vehicle_stem(const Planned& planned) { return fs::path(planned.vehicle_file).stem().string(); }

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// The records of the print file and the result file, each file's text as it grows.
class ClassicRecords final : public RecordSink {
 public:
  ClassicRecords(bool print, bool result) : print_(print), result_(result) {}
  ClassicTexts texts;

  void write(std::int16_t channel, Layout layout, std::span<const Value> values) override {
    std::string* text = channel == kPrintFile && print_     ? &texts.print
                        : channel == kResultFile && result_ ? &texts.result
                                                            : nullptr;
    if (text == nullptr) return;
    render(layout, values, rendered_);
    text->append(rendered_.text);
  }

 private:
  bool print_, result_;
  RenderedText rendered_;
};

std::string conditions_for_name(const Planned& planned) {
  std::string text = planned.conditions_text;
  replace_all(text, "/", "-");
  return text;
}

}  // namespace

std::string expand_name(const std::string& pattern, const Planned& planned) {
  // In one pass, so that a value put in (a vehicle file "{n}.dat") is never expanded again.
  const std::pair<std::string_view, std::string> values[] = {{"{vehicle}", vehicle_stem(planned)},
                                                             {"{conditions}", conditions_for_name(planned)},
                                                             {"{aggregate}", planned.aggregate},
                                                             {"{n}", std::to_string(planned.n)}};
  std::string name;
  for (std::size_t at = 0; at < pattern.size();) {
    const auto placeholder = std::ranges::find_if(
        values, [&](const auto& v) { return std::string_view(pattern).substr(at).starts_with(v.first); });
    if (placeholder == std::end(values)) {
      name += pattern[at++];
    } else {
      name += placeholder->second;
      at += placeholder->first.size();
    }
  }
  return name;
}

ClassicTexts classic_texts(const Done& done, bool print, bool result) {
  ClassicRecords records(print, result);
  const Date date = local_date();
  const Request& request = done.planned->request;
  // As the dialogue: the header and the echo of the input, part one of the result file, then
  // the reports of the runs.
  std::int16_t page = 0;
  if (print) {
    ++page;
    write_page_header(records, kPrintFile, request, date, page, 0);
    write_input_echo(records, kPrintFile, request);
  }
  if (result) write_result_part_one(records, kResultFile, request);
  write_run_reports(records, request, done.computation, date, ReportTargets{print, false, result}, page);
  return records.texts;
}

}  // namespace vorta::study
