#pragma once

#include "library/analysis/VtDecorationLayer.h"

#include <memory>

namespace juce
{

/** A component with two optional decorations that live beside it in its
    parent: a back layer kept directly behind it and a front layer above that
    never takes the mouse. Both follow the component's bounds, grown by the
    back layer's spread. */
template <typename BaseComponent>
class VtRodAvudoComponent : public BaseComponent
{
public:
    ~VtRodAvudoComponent() override
    {
        frontLayer.reset();
        backLayer.reset();
    }

    void parentHierarchyChanged() override
    {
        BaseComponent::parentHierarchyChanged();
        auto* parent = this->getParentComponent();

        if (parent == nullptr)
            return;

        if (backLayer != nullptr)
        {
            parent->addChildComponent (*backLayer);
            backLayer->toBehind (this);
        }

        if (frontLayer != nullptr)
        {
            parent->addChildComponent (*frontLayer);
            frontLayer->setInterceptsMouseClicks (false, false);
        }

        syncLayerBounds();
    }

    void moved() override
    {
        BaseComponent::moved();
        syncLayerBounds();
    }

    VtDecorationLayer* getBackLayer() const noexcept { return backLayer.get(); }
    VtDecorationLayer* getFrontLayer() const noexcept { return frontLayer.get(); }

protected:
    void syncLayerBounds()
    {
        const auto spread = backLayer != nullptr ? backLayer->getSpread() : 0;

        for (auto* layer : { backLayer.get(), frontLayer.get() })
            if (layer != nullptr)
            {
                layer->setBounds (this->getBounds().expanded (spread));
                layer->setVisible (this->isVisible());
            }
    }

    std::unique_ptr<VtDecorationLayer> backLayer, frontLayer;
};

} // namespace juce
