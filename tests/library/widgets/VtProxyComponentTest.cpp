#include "library/widgets/VtProxyComponent.h"
#include "support/TestPrinters.h"
#include <gtest/gtest.h>

using juce::VtProxyComponent;

namespace
{
struct Solid : juce::Component
{
    Solid() : juce::Component ("solid") {}
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::red); }
};

struct Proxy : ::testing::Test
{
    juce::Component parent;
    std::unique_ptr<Solid> solid = std::make_unique<Solid>();

    void SetUp() override
    {
        parent.setBounds (0, 0, 200, 100);
        solid->setBounds (10, 20, 40, 30);
        solid->setAlpha (0.5f);
        parent.addAndMakeVisible (*solid);
    }
};
}

TEST_F (Proxy, StandsInForAVisibleComponentAndGivesItBack)
{
    {
        VtProxyComponent proxy (*solid);
        EXPECT_EQ (proxy.getParentComponent(), &parent);
        EXPECT_EQ (proxy.getBounds(), solid->getBounds());
        // JUCE stores a component's alpha in 8 bits, so 0.5 comes back up to 1 / 255 off.
        EXPECT_NEAR (proxy.getAlpha(), 0.5f, 1.0f / 255.0f);
        EXPECT_TRUE (proxy.isVisible());
        EXPECT_FALSE (solid->isVisible());

        bool self = true, children = true;
        proxy.getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self);
        EXPECT_FALSE (children);

        ASSERT_FALSE (proxy.getSnapshot().isNull());
        // At least 40, since the snapshot may hold more pixels than the component has units.
        EXPECT_GE (proxy.getSnapshot().getWidth(), 40);
        const auto centre = proxy.getSnapshot().getBounds().getCentre();
        // Fully opaque red although the component is at half alpha: the proxy applies the opacity
        // itself, and it must not count twice.
        EXPECT_EQ (proxy.getSnapshot().getPixelAt (centre.x, centre.y), juce::Colours::red);
    }

    EXPECT_TRUE (solid->isVisible());
    EXPECT_EQ (parent.getNumChildComponents(), 1);
}

TEST_F (Proxy, HiddenComponentStaysHiddenAndDeletedOneIsLeftAlone)
{
    solid->setVisible (false);
    {
        VtProxyComponent proxy (*solid);
        EXPECT_FALSE (proxy.isVisible());
    }
    EXPECT_FALSE (solid->isVisible());

    auto proxy = std::make_unique<VtProxyComponent> (*solid.get());
    solid->setVisible (true);
    // The second proxy sees a visible component and so has something to restore. The first one met
    // it hidden. Deleting the component checks both ways of going away.
    auto visibleProxy = std::make_unique<VtProxyComponent> (*solid);
    solid.reset();
    EXPECT_EQ (visibleProxy->getStandsFor(), nullptr);
    visibleProxy.reset(); // must not touch the deleted component
    proxy.reset();
    EXPECT_EQ (parent.getNumChildComponents(), 0);
}
