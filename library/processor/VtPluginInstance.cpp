#include "library/processor/VtPluginInstance.h"
#include "library/params/VtDawParameter.h"

namespace juce
{

VtPluginInstance::VtPluginInstance (std::unique_ptr<VtParamsManager> s, const BusesProperties& buses)
    : AudioProcessor (buses), store (std::move (s))
{
    if (store == nullptr)
        return;

    for (int i = 0; i < store->getNumAutomatableParameters(); ++i)
    {
        auto* p = store->getHostParameter (i);
        addParameter (p);

        if (auto* daw = dynamic_cast<VtDawParameter*> (p))
            daw->setAddedToProcessor();
    }
}

VtPluginInstance::~VtPluginInstance()
{
    // The store goes first, so no host parameter ever notifies a dead store.
    store.reset();
}

} // namespace juce
