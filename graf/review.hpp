// What a page shows so that a study can be defended in a design review: the plausibility
// warnings of its computations, what each component's life rests on (its stages and S-N line,
// as evaluated for the computation) and how the life stands against the life required of it.
// Documents of older versions of vorta-calc have none of these, and their pages stay as they were.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "report/records.hpp"

namespace vorta::graf {

/// The warnings of one computation, under the heading that names it (empty on the page of a
/// single computation; HTML).
struct WarningGroup {
  std::string heading;
  const std::vector<std::string>* warnings = nullptr;
};

/// The box that opens a page whose computations were warned about, listing every warning; nothing
/// when none was.
void warnings_box(std::string& h, const std::vector<WarningGroup>& groups);

/// Does any of the components bring its definition, or a required life?
bool any_definition(const std::vector<ComponentLifeRow>& components);
bool any_required(const std::vector<ComponentLifeRow>& components);

/// The stylesheet of the definition and requirement cells, added only to pages that show them.
extern const char* const kReviewStyle;

/// A paragraph that says how to read the definition cells.
std::string definition_hint();

/// The header cells and a component's cells of its definition: stages, rule, class torque, the
/// S-N line with its knee, the expressions it was given by and the required life.
std::string definition_head();
std::string definition_cells(const ComponentLifeRow& c);

/// The stage names of `runs` in gear order: the order of each run's stage list (the program's
/// list, as the utilization table shows it), a name once, the runs one after another.
std::vector<std::string> gear_order(const std::vector<const ReductionRun*>& runs);

/// A component's damage per stage in gear order. The document gives the stages by name, and a
/// reader of it may hand them over sorted by name; a stage that `gears` does not name follows
/// the others in the order given.
std::vector<std::pair<std::string, double>> damage_in_gear_order(const ComponentLifeRow& c,
                                                                 const std::vector<std::string>& gears);

/// The header cells and a component's cells of its life against the required life: the required
/// life, the damage over it, the reserve (life / required) and whether it is met, in words and a
/// mark as well as colour.
std::string requirement_head();
std::string requirement_cells(const ComponentLifeRow& c);

}  // namespace vorta::graf
