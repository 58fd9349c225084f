// The stylesheet of the page, written into its head.
#pragma once

namespace vorta::graf {

extern const char* const kPageStyle;

}  // namespace vorta::graf
