/*
 * Writes the frame every page shares into one growing string: open_page before the page's own
 * content and close_page after it, so the tags opened there close in order. reference_switch wraps
 * a section in one block per reference, and torques_known decides whether the aggregate block may
 * be offered.
 */
#include "page_skeleton.hpp"

#include "page_style.hpp"

namespace vorta::graf {

void open_page(std::string& h, const std::string& title, const std::string& heading, const std::string& lines,
               const std::vector<SectionLink>& links, const std::string& extra_style) {
  // The title, heading, lines and link texts go into the markup as they are, so callers pass them
  // already escaped.
  h += "<!DOCTYPE html>\n<html lang=\"cs\">\n<head>\n<meta charset=\"utf-8\">\n"
       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>VORTA - " +
       title + "</title>\n<style>" + kPageStyle + extra_style + "</style>\n</head>\n<body>\n";
  h += "<header><div class=\"inner\"><h1>" + heading + "</h1>\n" + lines + "<nav>";
  for (const SectionLink& link : links) h += "<a href=\"#" + link.id + "\">" + link.text + "</a>";
  h += "</nav></div></header>\n<main>\n";
}

void close_page(std::string& h) { h += "</main>\n</body>\n</html>\n"; }

bool torques_known(const ResultFile& file, const std::vector<ReductionRun>& runs) {
  // Starts from whether MM is present, then needs both factors of every stage; with no runs or no
  // stages, MM alone decides.
  bool known = file.input.MM.has_value();
  for (const ReductionRun& run : runs)
    for (const StageRow& s : run.stages) known = known && s.MOMENTOVY && s.CYKLOVY;
  return known;
}

const char* reference_class(Reference reference) {
  return reference == Reference::ClutchShaft ? "by-clutch" : "by-aggregate";
}

const char* reference_key(Reference reference) { return reference == Reference::ClutchShaft ? "clutch" : "aggregate"; }

void reference_switch(std::string& h, const std::string& name, const std::vector<ReferenceChoice>& choices,
                      const std::function<void(Reference)>& content) {
  h += "<div class=\"reference\">\n";
  // The radios come before all the blocks because the stylesheet reaches a block through a sibling
  // selector on a checked input. Ids are the name plus the index, e.g. "spectra-1", so each switch
  // of a page needs its own name.
  if (choices.size() > 1)
    for (std::size_t k = 0; k < choices.size(); ++k) {
      const std::string id = name + "-" + std::to_string(k);
      h += "<input type=\"radio\" class=\"" + std::string(reference_class(choices[k].reference)) + "\" name=\"" + name +
           "\" id=\"" + id + "\"" + (k == 0 ? " checked" : "") + "><label for=\"" + id + "\">" + choices[k].label +
           "</label>\n";
    }
  for (const ReferenceChoice& choice : choices) {
    h += "<div class=\"" + std::string(reference_class(choice.reference)) + "\">\n";
    content(choice.reference);
    h += "</div>\n";
  }
  h += "</div>\n";
}

}  // namespace vorta::graf
