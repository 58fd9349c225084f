// Compiled alone by the notation tests, with at most one PROBE_... macro defined. Each probe is
// a malformed layout that must stop the build, the compiler naming its fault; without a probe
// the source holds well-formed layouts only and must compile.
#include "format/layout.hpp"

namespace vorta {

#if defined(PROBE_UNTERMINATED_LITERAL)
constexpr auto kProbe = "'open"_layout;
#elif defined(PROBE_REAL_WITHOUT_POINT)
constexpr auto kProbe = "F6"_layout;
#elif defined(PROBE_REAL_WITHOUT_DECIMALS)
constexpr auto kProbe = "F6."_layout;
#elif defined(PROBE_FIELD_WITHOUT_WIDTH)
constexpr auto kProbe = "I"_layout;
#elif defined(PROBE_MISSING_CLOSING_PARENTHESIS)
constexpr auto kProbe = "2( I2"_layout;
#elif defined(PROBE_CLOSING_PARENTHESIS_WITHOUT_GROUP)
constexpr auto kProbe = "I2 )"_layout;
#elif defined(PROBE_DOLLAR_NOT_LAST)
constexpr auto kProbe = "'a' $ 'b'"_layout;
#elif defined(PROBE_UNKNOWN_ITEM)
constexpr auto kProbe = "Q3"_layout;
#elif defined(PROBE_NO_ROOM_FOR_THE_POINT)
constexpr auto kProbe = "F3.3"_layout;
#elif defined(PROBE_BLANKS_WITHOUT_COUNT)
constexpr auto kProbe = "X"_layout;
#elif defined(PROBE_ITEMS_NOT_SEPARATED)
constexpr auto kProbe = "I2F4.1"_layout;
#elif defined(PROBE_ZERO_REPEAT)
constexpr auto kProbe = "0I2"_layout;
#elif defined(PROBE_IN_A_LONG_LAYOUT)
// A fault deep in a layout split over several literals.
constexpr auto kProbe =
    "/ X3 'CAS JIZDY:' F10.1 ' [s], ' F8.2 / "
    "X3 2( I2 '-' ) I4 X4 A30 X8 'STR.' I4 / "
    "X3 'PRUMERNA RYCHLOST:' F6.1 ' [km/h]"_layout;
#else
constexpr auto kProbe =
    "/ X3 'CAS JIZDY:' F10.1 ' [s], ' F8.2 / "
    "X3 2( I2 '-' ) I4 X4 A30 X8 'STR.' I4 / 0( 'x' ) "
    "'$PRIP.'' ROVNY' 3X 20A1 x2 f4.0 $"_layout;
#endif

// The probe is used, so that nothing about it is left unevaluated.
Layout probe() { return kProbe; }

}  // namespace vorta
