// The step of one computation: the planned request (or the requests of a mix's uses) put
// through the computation's one entry point, refused as the dialogue would refuse it, the uses
// of a mix weighted into the mix, and the lives of the job's components worked out.
#pragma once

#include "study/study.hpp"

namespace vorta::study {

/// Computes one planned computation; a refusal comes back as the message in `Done::error`.
Done compute_planned(const Planned& planned);

}  // namespace vorta::study
