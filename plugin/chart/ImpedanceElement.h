#pragma once

#include <array>

/** One node of a passive network: an impedance Z(s) = N(s) / D(s) held as two
    polynomials in the Laplace variable s, coefficient k multiplying s^k.

    Leaves (resistor, capacitor, inductor) carry a component value; composites
    (series, parallel, star arm) are rebuilt from their operands whenever one of
    them changes, and pass the change on to their own dependants, so that setting
    a leaf keeps every element above it current.

    Elements refer to each other by address, so they are neither copied nor moved;
    PassiveNetwork owns a fixed set of them. */
class ImpedanceElement
{
public:
    enum class Kind : int
    {
        None = 0,
        Resistor = 1,
        Capacitor = 2,
        Inductor = 3,
        Series = 4,
        Parallel = 5,
        StarArm = 6
    };

    /** Enough for every element of the unit's network (the largest has five). */
    static constexpr int maxCoefficients = 8;
    static constexpr int maxLinks = 3;

    ImpedanceElement() = default;
    ImpedanceElement (const ImpedanceElement&) = delete;
    ImpedanceElement& operator= (const ImpedanceElement&) = delete;

    void makeResistor (float ohms);
    void makeCapacitor (float farads);
    void makeInductor (float henries);

    /** Z = Z_A + Z_B. */
    void makeSeries (ImpedanceElement& a, ImpedanceElement& b);
    /** Z = Z_A Z_B / (Z_A + Z_B). */
    void makeParallel (ImpedanceElement& a, ImpedanceElement& b);

    /** Delta-to-star conversion of the delta p, q, r (sum S = Z_P + Z_Q + Z_R):
        y0 = Z_P Z_R / S, y1 = Z_P Z_Q / S, y2 = Z_Q Z_R / S. */
    static void makeStar (ImpedanceElement& p, ImpedanceElement& q, ImpedanceElement& r,
                          ImpedanceElement& y0, ImpedanceElement& y1, ImpedanceElement& y2);

    /** Leaves only: stores the component value and updates everything above it. */
    void setValue (float value);

    /** Composites: rebuilds this element from its operands, then its dependants. */
    void recompute();

    /** Copies the polynomials only; the structure stays as it is. Used to copy a
        whole network between two instances of the same topology. */
    void copyCoefficientsFrom (const ImpedanceElement& other) noexcept;

    Kind getKind() const noexcept { return kind; }
    bool isLeaf() const noexcept;
    /** The component value of a leaf; 0 for a composite. */
    float getValue() const noexcept;

    int getNumeratorCount() const noexcept { return numeratorCount; }
    int getDenominatorCount() const noexcept { return denominatorCount; }
    const float* getNumerator() const noexcept { return numerator.data(); }
    const float* getDenominator() const noexcept { return denominator.data(); }

    ImpedanceElement* getDependant (int index) const noexcept;
    ImpedanceElement* getOperand (int index) const noexcept;

private:
    using Coefficients = std::array<float, maxCoefficients>;

    void initialise (Kind newKind);
    void initialiseComposite (Kind newKind, ImpedanceElement* a, ImpedanceElement* b, ImpedanceElement* c);
    void addDependant (ImpedanceElement& dependant) noexcept;
    void rebuildFromOperands() noexcept;
    void recomputeDependants();

    Coefficients numerator {}, denominator {};
    int numeratorCount = 0, denominatorCount = 0;
    std::array<ImpedanceElement*, maxLinks> dependants {}, operands {};
    Kind kind = Kind::None;
};
