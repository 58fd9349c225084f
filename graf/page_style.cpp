/*
 * Holds the one stylesheet that open_page writes into each page's head, ahead of any extra style a
 * page passes. Its rules lay out the header, the run sections and cards, the number tables, the
 * verdicts of checks, the inline SVG charts with their curves, bars and cut marks, and the switch
 * between references. The class names here must match those the page code writes, such as the
 * by-clutch and by-aggregate blocks of reference_switch.
 */
#include "page_style.hpp"

namespace vorta::graf {

// A raw string literal, so quotes and backslashes need no escaping, but it must never contain the
// sequence that closes it. The switch works without a script: aggregate blocks start hidden, and a
// checked aggregate radio shows them and hides the clutch blocks through the ~ selector, which
// only reaches later siblings inside the same .reference element. Data cells use tabular,
// monospaced digits and never wrap, so columns of numbers line up.
const char* const kPageStyle = R"(
body { font-family: "DejaVu Sans", "Segoe UI", Arial, Helvetica, sans-serif; font-size: 14px; color: #1d2430;
  background: #f4f5f7; margin: 0; }
main { max-width: 1280px; margin: 0 auto; padding: 16px 20px 40px; }
header { background: #24364f; color: #fff; padding: 14px 20px; }
header .inner { max-width: 1280px; margin: 0 auto; }
header h1 { font-size: 22px; margin: 0 0 4px; letter-spacing: 0.5px; }
header p { margin: 2px 0; color: #d4dceb; }
header b { color: #fff; }
nav a { color: #fff; margin-right: 16px; }
h2 { font-size: 20px; margin: 28px 0 10px; padding-bottom: 4px; border-bottom: 2px solid #24364f; }
h3 { font-size: 15px; margin: 4px 0 8px; color: #24364f; }
h4 { font-size: 15px; margin: 22px 0 6px; }
section.run { background: #fff; border: 1px solid #d5d9e0; border-radius: 6px; padding: 4px 18px 18px; margin: 24px 0;
  overflow-x: auto; }
section.run > h2 { margin-top: 14px; }
.cards { display: flex; flex-wrap: wrap; gap: 12px; }
.card { background: #fff; border: 1px solid #d5d9e0; border-radius: 6px; padding: 10px 14px; flex: 1 1 360px; }
.card.wide { flex-basis: 760px; }
.card p { margin: 4px 0; }
.big { font-size: 17px; font-weight: bold; }
table.kv { border-collapse: collapse; }
table.kv th { text-align: left; font-weight: normal; color: #4b5565; padding: 2px 14px 2px 0; white-space: nowrap; }
table.kv td { font-variant-numeric: tabular-nums; padding: 2px 0; white-space: nowrap; }
table.data { border-collapse: collapse; margin: 6px 0; font-variant-numeric: tabular-nums; }
table.data th, table.data td { border: 1px solid #d5d9e0; padding: 3px 8px; }
/* Numbers never break: their digit groups are parted by thin spaces, which a line may break at. */
table.data td { text-align: right; font-family: "DejaVu Sans Mono", Consolas, monospace; font-size: 13px;
  white-space: nowrap; }
table.data thead th { background: #e8ecf2; font-weight: bold; }
table.data tbody th, table.data tfoot th { text-align: left; background: #f4f6f9; }
table.data tfoot td, table.data tfoot th { font-weight: bold; border-top: 2px solid #24364f; }
table.small td, table.small th { font-size: 12px; padding: 2px 6px; }
table.wide { width: 100%; }
.sub { font-weight: normal; color: #5b6474; font-size: 12px; }
.unit { color: #5b6474; }
table.data td.cbar { width: 220px; text-align: left; }
.cfill { display: inline-block; height: 11px; background: #1f77b4; }
.cfill.reverse { background: #d62728; }
.trip { display: flex; gap: 14px; margin: 12px 0; }
.trip div { background: #eef3f9; border-radius: 6px; padding: 8px 16px; }
.trip .k { display: block; color: #4b5565; font-size: 12px; }
.trip .v { font-size: 20px; font-weight: bold; margin-right: 8px; white-space: nowrap; }
.warning { background: #fff4d6; border: 2px solid #d89b00; border-radius: 6px; padding: 10px 16px; margin: 16px 0; }
.warning h2 { border: 0; margin: 0 0 6px; font-size: 17px; color: #7a5300; }
.warning li { font-family: "DejaVu Sans Mono", Consolas, monospace; font-size: 13px; }
.missing { color: #b00020; font-weight: bold; }
table.checks tr.ok .verdict { color: #1b7a36; font-weight: bold; }
table.checks tr.bad .verdict { color: #b00020; font-weight: bold; }
table.checks tr.bad { background: #fde8ea; }
table.checks tr.unknown .verdict { color: #7a5300; font-weight: bold; }
table.checks td.note, table.checks td.verdict { text-align: left; font-family: inherit; }
table.checks td.note { white-space: normal; }
.check-summary { font-weight: bold; }
.check-summary.ok { color: #1b7a36; }
.check-summary.bad { color: #b00020; }
.note { color: #5b6474; }
p.hint { color: #4b5565; margin: 2px 0 8px; }
details { margin: 10px 0; }
summary { cursor: pointer; color: #24364f; font-weight: bold; }
svg { display: block; max-width: 100%; height: auto; font-family: inherit; }
svg .grid { stroke: #e6e9ee; stroke-width: 1; }
svg .grid.major { stroke: #c9ced8; }
svg .frame { fill: none; stroke: #6b7586; stroke-width: 1; }
svg .mm { stroke: #24364f; stroke-width: 1.5; stroke-dasharray: 6 4; }
svg .mm-label { font-size: 12px; fill: #24364f; font-weight: bold; }
svg .tick { font-size: 12px; fill: #3a4352; }
svg .axis { font-size: 13px; fill: #1d2430; }
svg .curve { fill: none; stroke-width: 2; stroke-linejoin: miter; }
svg .curve:hover { stroke-width: 4.5; }
svg .curve.total { stroke: #000; stroke-width: 3.5; }
svg .legend-line { stroke-width: 3; }
svg .legend-line.total { stroke: #000; stroke-width: 4; }
svg .legend, svg .num { font-size: 13px; fill: #1d2430; }
svg .num { font-family: "DejaVu Sans Mono", Consolas, monospace; }
svg .legend-head { font-size: 13px; font-weight: bold; fill: #24364f; }
svg .strong { font-weight: bold; }
svg .note { fill: #5b6474; font-size: 11px; }
svg .stripe { fill: #f4f6f9; }
svg .rule { stroke: #24364f; stroke-width: 1.5; }
svg .bar-tau { fill: #1f77b4; }
svg .bar-lam { fill: #ff7f0e; }
svg .bar-ny { fill: #2ca02c; }
svg .bar-nraz { fill: #9467bd; }
svg .cut-mark { stroke: #b00020; stroke-width: 2.5; fill: none; }
svg .cut-label, svg .cut-note { fill: #b00020; font-size: 12px; font-weight: bold; }
svg .curve.variant { stroke-width: 3; }
.reference > input { margin: 6px 4px 6px 0; }
.reference > label { margin-right: 18px; font-weight: bold; color: #24364f; }
.reference > div.by-aggregate { display: none; }
.reference > input.by-aggregate:checked ~ div.by-aggregate { display: block; }
.reference > input.by-aggregate:checked ~ div.by-clutch { display: none; }
.multiples { display: flex; flex-wrap: wrap; gap: 8px; }
.multiples svg { flex: 0 0 300px; background: #fff; border: 1px solid #e0e3e8; }
table.components td.damage { text-align: left; min-width: 260px; font-family: inherit; }
.dbar { display: flex; align-items: center; gap: 6px; margin: 1px 0; }
.dlabel { min-width: 44px; font-size: 12px; white-space: nowrap; }
.dfill { display: inline-block; height: 10px; background: #1f77b4; max-width: 160px; flex: 0 0 auto; }
.dfill.governing { background: #d62728; }
.dnum { font-size: 11px; color: #5b6474; white-space: nowrap; }
table.components tr.mix { background: #eef3f9; font-weight: bold; }
.changed li { font-size: 15px; }
table.differences td.up, table.differences td.down { font-weight: bold; }
.swatch { display: inline-block; width: 12px; height: 12px; border-radius: 2px; }
.incomparable { background: #fff4d6; border-left: 4px solid #d89b00; padding: 6px 10px; }
)";

}  // namespace vorta::graf
