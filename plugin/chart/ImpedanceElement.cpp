/*
 * Does the polynomial arithmetic of the network. The make methods turn an element into a leaf or a
 * composite; a composite notes its operands, registers with them as a dependant and builds its
 * coefficients at once, so operands must be made first. Afterwards setValue changes one
 * coefficient of a leaf, and the change climbs through recompute, each composite rebuilding itself
 * before its dependants. Fractions are not reduced, so common factors stay in numerator and
 * denominator.
 */
#include "plugin/chart/ImpedanceElement.h"

#include <JuceHeader.h>

#include <algorithm>

namespace
{
// A view of n coefficients, lowest power first. It owns nothing, so the array behind it must
// outlive it.
struct Poly
{
    const float* c;
    int n;
};

// Lengths are one more than degrees, hence the minus one: 2 and 3 coefficients multiply to 4.
int productCount (Poly a, Poly b) noexcept { return a.n + b.n - 1; }
int productCount (Poly a, Poly b, Poly c) noexcept { return a.n + b.n + c.n - 2; }

// Coefficient i of one times coefficient j of the other adds to coefficient i + j.
void accumulate (float* out, int outCount, Poly a, Poly b) noexcept
{
    // Adds to out instead of overwriting it, so several calls build a sum of products. The array
    // must start at zero, and powers from outCount up are dropped.
    for (int i = 0; i < a.n; ++i)
        for (int j = 0; j < b.n && i + j < outCount; ++j)
            out[i + j] += a.c[i] * b.c[j];
}

void accumulate (float* out, int outCount, Poly a, Poly b, Poly c) noexcept
{
    for (int i = 0; i < a.n; ++i)
        for (int j = 0; j < b.n; ++j)
            for (int l = 0; l < c.n && i + j + l < outCount; ++l)
                out[i + j + l] += a.c[i] * b.c[j] * c.c[l];
}

int clampCount (int count) noexcept
{
    // Only a network larger than the unit's could exceed the capacity.
    jassert (count <= ImpedanceElement::maxCoefficients);
    // Without assertions the clamp still keeps writes inside the arrays, at the price of losing
    // the highest powers.
    return std::clamp (count, 0, ImpedanceElement::maxCoefficients);
}
} // namespace

bool ImpedanceElement::isLeaf() const noexcept
{
    return kind == Kind::Resistor || kind == Kind::Capacitor || kind == Kind::Inductor;
}

// Reads the coefficient in which the make method stored the component: R / 1, 1 / (C s) or L s /
// 1.
float ImpedanceElement::getValue() const noexcept
{
    switch (kind)
    {
        case Kind::Resistor: return numerator[0];
        case Kind::Capacitor: return denominator[1];
        case Kind::Inductor: return numerator[1];
        case Kind::None:
        case Kind::Series:
        case Kind::Parallel:
        case Kind::StarArm: break;
    }

    return 0.0f;
}

ImpedanceElement* ImpedanceElement::getDependant (int index) const noexcept
{
    return index >= 0 && index < maxLinks ? dependants[(size_t) index] : nullptr;
}

ImpedanceElement* ImpedanceElement::getOperand (int index) const noexcept
{
    return index >= 0 && index < maxLinks ? operands[(size_t) index] : nullptr;
}

// Also clears the dependants, so an element has to be made before any composite registers with it.
void ImpedanceElement::initialise (Kind newKind)
{
    numerator = {};
    denominator = {};
    numeratorCount = denominatorCount = 0;
    dependants = {};
    operands = {};
    kind = newKind;
}

void ImpedanceElement::makeResistor (float ohms)
{
    initialise (Kind::Resistor);
    numerator[0] = ohms;
    denominator[0] = 1.0f;
    numeratorCount = denominatorCount = 1;
}

void ImpedanceElement::makeCapacitor (float farads)
{
    initialise (Kind::Capacitor);
    numerator[0] = 1.0f;
    // Z = 1 / (C s): the farads multiply s, and the constant term stays 0 from initialise.
    denominator[1] = farads;
    numeratorCount = 1;
    denominatorCount = 2;
}

void ImpedanceElement::makeInductor (float henries)
{
    initialise (Kind::Inductor);
    // Z = L s, so the constant term of the numerator stays 0.
    numerator[1] = henries;
    denominator[0] = 1.0f;
    numeratorCount = 2;
    denominatorCount = 1;
}

// Operand order matters for a star arm: a and b are multiplied, while c appears only in the sum.
void ImpedanceElement::initialiseComposite (Kind newKind, ImpedanceElement* a, ImpedanceElement* b, ImpedanceElement* c)
{
    initialise (newKind);
    operands = { a, b, c };
}

void ImpedanceElement::addDependant (ImpedanceElement& dependant) noexcept
{
    // Takes the first free place, so an element used by several composites keeps them all.
    for (auto& slot : dependants)
    {
        // An element passed as both operands registers once, so a change rebuilds the composite
        // once for it.
        if (slot == &dependant)
            return;

        if (slot == nullptr)
        {
            slot = &dependant;
            return;
        }
    }

    // All places are taken by others. The new dependant is not recorded and would miss later
    // changes.
    jassertfalse;
}

void ImpedanceElement::makeSeries (ImpedanceElement& a, ImpedanceElement& b)
{
    initialiseComposite (Kind::Series, &a, &b, nullptr);
    a.addDependant (*this);
    b.addDependant (*this);
    rebuildFromOperands();
}

void ImpedanceElement::makeParallel (ImpedanceElement& a, ImpedanceElement& b)
{
    initialiseComposite (Kind::Parallel, &a, &b, nullptr);
    a.addDependant (*this);
    b.addDependant (*this);
    rebuildFromOperands();
}

void ImpedanceElement::makeStar (ImpedanceElement& p, ImpedanceElement& q, ImpedanceElement& r,
                                 ImpedanceElement& y0, ImpedanceElement& y1, ImpedanceElement& y2)
{
    // The first two operands are the delta sides whose product forms the arm; the third completes
    // the sum.
    y0.initialiseComposite (Kind::StarArm, &p, &r, &q);
    y1.initialiseComposite (Kind::StarArm, &p, &q, &r);
    y2.initialiseComposite (Kind::StarArm, &q, &r, &p);

    // The three arms fill all maxLinks places, so a delta side cannot feed any further composite.
    for (auto* arm : { &p, &q, &r })
    {
        arm->addDependant (y0);
        arm->addDependant (y1);
        arm->addDependant (y2);
    }

    y0.rebuildFromOperands();
    y1.rebuildFromOperands();
    y2.rebuildFromOperands();
}

// Only the coefficient changes, not the counts. A composite asserts and stays as it was.
void ImpedanceElement::setValue (float value)
{
    switch (kind)
    {
        case Kind::Resistor: numerator[0] = value; break;
        case Kind::Capacitor: denominator[1] = value; break;
        case Kind::Inductor: numerator[1] = value; break;
        case Kind::None:
        case Kind::Series:
        case Kind::Parallel:
        case Kind::StarArm: jassertfalse; return;
    }

    recomputeDependants();
}

// Depth first: a composite reached along several paths is rebuilt once for each, and the last pass
// sees all its operands current. The links must not form a loop, or the recursion would not end.
void ImpedanceElement::recompute()
{
    if (isLeaf() || kind == Kind::None)
        return;

    rebuildFromOperands();
    recomputeDependants();
}

void ImpedanceElement::recomputeDependants()
{
    for (auto* dependant : dependants)
        if (dependant != nullptr)
            dependant->recompute();
}

void ImpedanceElement::rebuildFromOperands() noexcept
{
    // Cleared because accumulate only adds to what is there.
    numerator = {};
    denominator = {};

    auto num = [] (const ImpedanceElement* e) { return Poly { e->numerator.data(), e->numeratorCount }; };
    auto den = [] (const ImpedanceElement* e) { return Poly { e->denominator.data(), e->denominatorCount }; };

    switch (kind)
    {
        case Kind::Series:
        case Kind::Parallel:
        {
            const auto* a = operands[0];
            const auto* b = operands[1];
            // Both cross products land in one array, so the longer sets its count. A resistor and
            // a capacitor give products of 2 and 1 coefficients, hence 2.
            const auto crossCount = std::max (productCount (num (a), den (b)), productCount (num (b), den (a)));

            if (kind == Kind::Series)
            {
                // Over a common denominator, 1000 ohms in series with 1e-6 F gives (1 + 0.001 s) /
                // (1e-6 s).
                numeratorCount = clampCount (crossCount);
                denominatorCount = clampCount (productCount (den (a), den (b)));
                accumulate (numerator.data(), numeratorCount, num (a), den (b));
                accumulate (numerator.data(), numeratorCount, num (b), den (a));
                accumulate (denominator.data(), denominatorCount, den (a), den (b));
            }
            else
            {
                // The common denominator cancels between product and sum: 2000 ohms across 1e-6 F
                // gives 2000 / (1 + 0.002 s).
                numeratorCount = clampCount (productCount (num (a), num (b)));
                denominatorCount = clampCount (crossCount);
                accumulate (numerator.data(), numeratorCount, num (a), num (b));
                accumulate (denominator.data(), denominatorCount, num (a), den (b));
                accumulate (denominator.data(), denominatorCount, num (b), den (a));
            }
            break;
        }

        case Kind::StarArm:
        {
            // Z_Q Z_R / (Z_Q + Z_R + Z_S) with every denominator cleared.
            const auto* q = operands[0];
            const auto* r = operands[1];
            const auto* s = operands[2];

            // The locals q, r and s are operand places 0 to 2, not the sides makeStar calls by
            // those names. Resistors of 10, 20 and 30 ohms give 200 / (10 + 30 + 20), about 3.33
            // ohms.
            numeratorCount = clampCount (productCount (num (q), num (r), den (s)));
            denominatorCount = clampCount (std::max ({ productCount (num (q), den (r), den (s)),
                                                       productCount (den (q), den (r), num (s)),
                                                       productCount (den (q), num (r), den (s)) }));

            accumulate (numerator.data(), numeratorCount, num (q), num (r), den (s));
            accumulate (denominator.data(), denominatorCount, num (q), den (r), den (s));
            accumulate (denominator.data(), denominatorCount, den (q), den (r), num (s));
            accumulate (denominator.data(), denominatorCount, den (q), num (r), den (s));
            break;
        }

        // These kinds must not get here, since their coefficients were cleared above; recompute
        // returns early for them.
        case Kind::None:
        case Kind::Resistor:
        case Kind::Capacitor:
        case Kind::Inductor:
            break;
    }
}

// Dependants are not told, so composites match the copied leaves only if every element is copied
// as well.
void ImpedanceElement::copyCoefficientsFrom (const ImpedanceElement& other) noexcept
{
    numerator = other.numerator;
    denominator = other.denominator;
    numeratorCount = other.numeratorCount;
    denominatorCount = other.denominatorCount;
}
