/*
 * Listens to two manager parameters that hold the index of a hovered control, looks that index up
 * in a static table and writes the text found back to the manager as HINT_DESCRIPTION. Which of
 * the two parameters changed decides which table is searched, so indices of automatable and
 * non-automatable controls are kept apart. The object holds no hint text of its own: data goes
 * from the manager through a lookup and back to the manager. The static lookups can be used
 * without a HintBar.
 */
#include "plugin/editor/HintBar.h"

namespace
{
struct HintRow
{
    int index;
    const char* text;
};

// Order does not matter for the search, but an index listed twice would show its first row. The
// texts are UTF-8: the bytes c2 b1 in the GAIN row are the plus-minus sign. Its literal is split
// after them because a hex escape takes in as many hex digits as follow, so "8d" would otherwise
// become part of it.
const HintRow automatableHints[] {
    // clang-format off
    { ENGAGE,         "<b>ENGAGE:</b> Engages the VKVQ. When it is off the VKVQ is in true bypass." },
    { LO_BOOST,       "<b>LO BOOST:</b> Simultaneously boost (LO BOOST) and attenuate (LO CUT) low band within the same shelving band to create a complex curve. 14dB of Boost" },
    { LO_CUT,         "<b>LO CUT:</b> Simultaneously boost (LO BOOST) and attenuate (LO CUT) low band within the same shelving band to create a complex curve. 14dB of Attentuation" },
    { LO_HZ,          "<b>LO HZ:</b> Low band frequency selector (20-100Hz)" },
    { HI_BOOST_CURVE,     "<b>HI BOOST CURVE:</b> Also called Band Width (BW). Affects how much boost is applied (Broader = reduced boost)" },
    { HI_BOOST,       "<b>HI BOOST:</b> Boost center on selected frequency" },
    { HI_BOOST_KHZ,   "<b>HI BOOST KHZ:</b> High boost frequency selector (3-28kHz)" },
    { HI_CUT,         "<b>HI CUT:</b> Attenuate on selected frequency" },
    { HI_CUT_KHZ,     "<b>HI CUT KHZ:</b> High cut frequency selector (5-20kHz)" },
    { GAIN,           "<b>GAIN:</b> \xc2\xb1" "8dB output gain" },
    { HPF_FREQUENCY,  "<b>DSP HPF FREQ:</b> Adjust digital high pass filter frequency." },
    { HPF_ENGAGE,     "<b>DSP HPF ENGAGE:</b> digital HPF on/off button. If set to off then no digital processing is performed." },
    { SNAPSHOT,       "<b>SNAPSHOTS:</b> Saveable snapshots." },
    // clang-format on
};

const char* const levelMetersHint = "<b>LEVEL METERS:</b> Input level meters. It only shows gear inpul signal, so when gear VKVQ is disconnected then level meters show nothing.";

// The snapshot and meter rows are published by no control yet; they are
// the texts to show if one does.
const HintRow nonAutomatableHints[] {
    // clang-format off
    { SNAPSHOT_VISIBLE,              "<b>OPEN SNAPSHOTS PANEL:</b> Press to open/close snapshots panel." },
    { ANALYSER_ON_OFF,               "<b>ANALYSER:</b> Press to open/close frequency analyser and EQ chart." },
    { HARDWARE_IN_LEVEL_L,           levelMetersHint },
    { HARDWARE_IN_LEVEL_R,           levelMetersHint },
    { HARDWARE_OUT_LEVEL_L,          levelMetersHint },
    { HARDWARE_OUT_LEVEL_R,          levelMetersHint },
    { ANALYSER_SETTINGS_WINDOW_OPEN, "<b>ANALYSER SETTINGS:</b> Press to open analyser settings panel." },
    { AUDITING_OPTION,               "<b>AUDITION:</b> When enabled then adjusting EQ params automatically separates selected frequency to hear changes more distinguish." },
    // clang-format on
};

// N is deduced from the array, so a table can gain or lose rows without a count to update.
template <size_t N>
juce::String lookUp (const HintRow (&table)[N], int index)
{
    for (auto& row : table)
        if (row.index == index)
            return juce::String::fromUTF8 (row.text);
    // An unknown index gives an empty string, which the callers store like any other text, so the
    // previous hint does not linger.
    return {};
}
}

HintBar::HintBar (KVQqParamsManager* m) : juce::vt_hint_bar (m), manager (m)
{
    // Nothing to compute until something is hovered.
    manager->addNonAutomatableListener (this, AUTOMATABLE_PARAM_ID, true);
    manager->addNonAutomatableListener (this, NON_AUTOMATABLE_PARAM_ID, true);
}

HintBar::~HintBar()
{
    // The manager was given a pointer to this object under both ids, so both registrations must
    // end before it is gone.
    manager->removeNonAutomatableListener (this, AUTOMATABLE_PARAM_ID);
    manager->removeNonAutomatableListener (this, NON_AUTOMATABLE_PARAM_ID);
}

void HintBar::nonAutomatableParamChanged (int index, const juce::var& value)
{
    // The base class gets the change first, since overriding this method would otherwise keep
    // changes from it.
    juce::vt_hint_bar::nonAutomatableParamChanged (index, value);

    if (index == AUTOMATABLE_PARAM_ID)
        showAutomatableHint ((int) value);
    else if (index == NON_AUTOMATABLE_PARAM_ID)
        showNonAutomatableHint ((int) value);
}

juce::String HintBar::automatableHintText (int index) { return lookUp (automatableHints, index); }
juce::String HintBar::nonAutomatableHintText (int index) { return lookUp (nonAutomatableHints, index); }

void HintBar::showAutomatableHint (int index)
{
    manager->setNonAutomatableValue (nullptr, HINT_DESCRIPTION, automatableHintText (index));
}

void HintBar::showNonAutomatableHint (int index)
{
    manager->setNonAutomatableValue (nullptr, HINT_DESCRIPTION, nonAutomatableHintText (index));
}
