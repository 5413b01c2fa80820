/*
 * Gives the host a parameter with a string ID while a nested VtDawParameter does the work. The
 * constructor builds that holder from the same name, range, default and version hint, and the
 * store's notifications are passed on to it as they come.
 */
#include "library/params/VtDawParameter232P.h"

namespace juce
{

VtDawParameter232P::Holder::Holder (VtDawParameter232P& o, VtParamsManager* s, int idx, const String& paramName,
                                    NormalisableRange<double> r, float def, int versionHint, const String& unitLabel)
    : VtDawParameter (s, idx, paramName, std::move (r), def, versionHint), owner (o)
{
    label = unitLabel;
}

VtDawParameter232P::VtDawParameter232P (VtParamsManager* s, int idx, const ParameterID& parameterID,
                                        const String& paramName, NormalisableRange<double> r, float def,
                                        const AudioProcessorParameterWithIDAttributes& attributes)
    : AudioProcessorParameterWithID (parameterID, paramName, attributes),
      holder (*this, s, idx, paramName, std::move (r), def, parameterID.getVersionHint(), attributes.getLabel())
{
}

// The store registers this outer object as listener, so the holder hears of a change only through
// here.
void VtDawParameter232P::automatableParamChangedBy (AutomatableParamListener* source, int idx, float value)
{
    holder.automatableParamChangedBy (source, idx, value);
}

void VtDawParameter232P::automatableParamGestureBy (AutomatableParamListener* source, int idx, bool starting)
{
    holder.automatableParamGestureBy (source, idx, starting);
}

} // namespace juce
