#pragma once

// What the editor marks when a parameter's control is hovered or dragged.

/** The "nothing" values of MOUSE OVER PARAM and of the band ids. */
constexpr int noHighlightBit = 0x80000;
constexpr int noBandId = 128;

/** The bit of an automatable parameter in MOUSE OVER PARAM; several bits may be
    combined (a chart handle that edits several parameters). noHighlightBit for
    an index outside the parameter set. */
int highlightBitForParameter (int automatableIndex) noexcept;

/** The band id of the EQ band a parameter belongs to (HPF 1, LPF 2, LO BOOST 4,
    LO CUT 8, LO Hz 12 for both low bands, HI BOOST 16, HI CUT 32); noBandId for
    parameters of no band. */
int bandIdForParameter (int automatableIndex) noexcept;
