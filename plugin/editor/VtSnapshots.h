#pragma once

#include "library/widgets/Shadows.h"
#include "library/widgets/Vt_ComponentWithHint.h"
#include <array>

namespace juce
{

/** A strip of 32 snapshot buttons in two rows, each showing its number (01 to
    32) as two slanted sixteen-segment digits, lit while it is the selected one.
    A click that leaves a button on reports its index; selecting from outside
    reports nothing. Message thread only. */
class VtSnapshots : public Vt_ComponentWithHint<Component>
{
public:
    static constexpr int numSnapshots = 32, radioGroupId = 897132;

    /** What the faces of the strip's buttons share (defined with them). */
    struct SharedLayers;

    class SnapshotNumber : public Button
    {
    public:
        /** Keeps its faces' shared layers in the given ones, which outlive it. */
        SnapshotNumber (int number, SharedLayers&);
        ~SnapshotNumber() override = default;

        /** Where the plate and digits go, in this button's coordinates. */
        void setNumberArea (Rectangle<float>);
        Rectangle<float> getNumberArea() const noexcept { return numberArea; }
        int getNumber() const noexcept { return number; }

        Colour getSegmentColour() const noexcept { return segmentColour; }
        const Path& getLitSegments() const noexcept { return litSegments; }
        const AffineTransform& getNumberTransform() const noexcept { return numberTransform; }

        /** Off, a layout keeps no faces and renders none; on, the missing
            faces are rendered at once. On by default. */
        void setFacesWanted (bool);
        /** The face shown when off (false) or on (true); null while not rendered. */
        const Image& getFace (bool lit) const noexcept { return faces[lit ? 1 : 0]; }

        void resized() override;
        void paintButton (Graphics&, bool highlighted, bool down) override;

    private:
        void renderFaces();
        const SharedLayers& sharedLayers();
        SharedLayers& shared;
        bool facesWanted = true;

        int number;
        Path unlitSegments, litSegments;
        AffineTransform numberTransform;
        Rectangle<float> numberArea;
        ShadowParams shadow { Colour (0xff000000u), { 0, 2 }, 5, 0 };
        Colour plateColour { 0xff111111u }, segmentColour { 0xfff32426u };
        std::array<Image, 2> faces; // off and on, rendered at layout
        Path plate;
    };

    VtSnapshots();
    ~VtSnapshots() override;

    std::function<void (int)> onSnapshotClicked;

    /** Whether the buttons keep their faces rendered (64 images of 120 x 80
        at the editor's size). The holder turns this off while the strip
        cannot be seen, so that a strip that is never shown costs neither the
        memory nor the time; faces already rendered stay for the next show. */
    void setFacesWanted (bool);

    /** Lights a snapshot (clamped to 0..31) without calling back. */
    void setSelectedSnapshot (int index);
    SnapshotNumber& getButton (int index) { return *buttons[(size_t) index]; }
    Colour getBackgroundColour() const noexcept { return backgroundColour; }

    void mouseEnter (const MouseEvent&) override;
    void mouseExit (const MouseEvent&) override;
    void paint (Graphics&) override;
    void resized() override;

private:
    bool isAnyMouseOver() const;

    std::unique_ptr<SharedLayers> faceLayers;
    std::array<std::unique_ptr<SnapshotNumber>, numSnapshots> buttons;
    Colour backgroundColour { 0xff1d1c1cu };
    bool mouseOver = false;

    JUCE_DECLARE_NON_COPYABLE (VtSnapshots)
};

} // namespace juce
