#pragma once

#include "library/params/VtParamsManager.h"
#include "library/widgets/VtFormattedText.h"
#include "library/widgets/VtViewRefresh.h"

namespace juce
{

/** The one-line hint strip: shows the store's HINT DESCRIPTION through a
    formatted text, white on black, 14 px times the enclosing editor's scale.
    Clicks pass through to whatever lies beneath. Message thread only. */
class vt_hint_bar : public Component,
                    public VtParamsManager::NonAutomatableParamListener
{
public:
    static constexpr int hintDescriptionIndex = 41;

    /** A change heard off the message thread is shown later, from the store. */
    explicit vt_hint_bar (VtParamsManager* manager);
    ~vt_hint_bar() override;

    void setFont (const Font&);
    VtFormattedText& getFormattedText() noexcept { return formattedText; }

    void nonAutomatableParamChanged (int index, const var& value) override;
    void paint (Graphics&) override;
    void resized() override;

private:
    VtParamsManager* manager;
    const int textParamIndex = hintDescriptionIndex;
    VtFormattedText formattedText;
    Colour backgroundColour { 0xff000000u };
    VtViewRefresh refresh { [this] { showText (manager->getNonAutomatableValue (textParamIndex)); } };

    void showText (const var&);

    JUCE_DECLARE_NON_COPYABLE (vt_hint_bar)
};

} // namespace juce
