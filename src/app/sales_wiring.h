// Puts the sales screen's parts together: the rules that add an article, the camera scanner,
// the bill panel and the HoReCa positions. The screens are built apart and meet only here,
// at start-up; the tile grid is built by its host with its own parts.
#pragma once

namespace sales_wiring {

void install();

} // namespace sales_wiring
