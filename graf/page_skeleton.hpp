// What every page of vorta-graf is built on: the document with its head and stylesheet, the
// header with the heading and the links to the sections, the switch between the two references
// of the spectra, and whether a page may offer the second one (the torques at the aggregate).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "charts.hpp"
#include "report/records.hpp"

namespace vorta::graf {

/// A link of the header to a section of the page.
struct SectionLink {
  std::string id;    ///< of the section
  std::string text;  ///< HTML
};

/// The document up to the page's own content: the head with the title "VORTA - `title`" and the
/// stylesheet, the header with the heading, the `lines` under it (HTML paragraphs) and the
/// links, then the opening of the main part. `extra_style` follows the stylesheet, for what only
/// some pages show.
void open_page(std::string& h, const std::string& title, const std::string& heading, const std::string& lines,
               const std::vector<SectionLink>& links, const std::string& extra_style = {});

/// The end of the main part and of the document.
void close_page(std::string& h);

/// The spectra can be shown at the aggregate's input, in N.m: the maximum torque MM and the
/// torque and cycle factors of every stage of `runs` are known.
bool torques_known(const ResultFile& file, const std::vector<ReductionRun>& runs);

/// One reference the reader may choose, with the label of its button.
struct ReferenceChoice {
  Reference reference;
  std::string label;  ///< HTML
};

/// The class of a reference's block ("by-clutch", "by-aggregate") and the value of the
/// data-reference attribute of its charts ("clutch", "aggregate").
const char* reference_class(Reference reference);
const char* reference_key(Reference reference);

/// The content of a section under every reference of `choices`, one shown at a time: radio
/// buttons named `name` (with more than one choice; the first checked) switch between the blocks
/// that `content` writes, by the stylesheet alone, without a script.
void reference_switch(std::string& h, const std::string& name, const std::vector<ReferenceChoice>& choices,
                      const std::function<void(Reference)>& content);

}  // namespace vorta::graf
