#include "plugin/editor/TypedValueParser.h"

#include <cmath>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>

namespace
{
bool hasDigit (const juce::String& s)
{
    return s.containsAnyOf ("0123456789");
}

bool isDigit (juce::juce_wchar c) { return c >= '0' && c <= '9'; }

// Two of one operator, two signs in a row, a second point in one operand or any
// character outside digits, points and the five operators fail.
bool charactersAllowed (const juce::String& text)
{
    int times = 0, plus = 0, divide = 0, ratio = 0, pendingMinus = 0;
    bool pointInOperand = false;
    juce::juce_wchar previous = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (isDigit (c))
        {
            if (pendingMinus > 0)
                --pendingMinus;
        }
        else if (c == '.')
        {
            if (pointInOperand)
                return false;
            pointInOperand = true;
        }
        else if (c == '-')
        {
            if (++pendingMinus > 1)
                return false;
            // A minus after a number is an operator and starts a new operand.
            if (isDigit (previous) || previous == '.')
                pointInOperand = false;
        }
        else
        {
            int* counter = c == '*' ? &times : c == '+' ? &plus
                                           : c == '/'   ? &divide
                                           : c == ':'   ? &ratio
                                                        : nullptr;
            if (counter == nullptr || ++*counter > 1)
                return false;
            pointInOperand = false;
        }

        previous = c;
    }

    return true;
}

juce::String formatted (float value, bool afterOperator)
{
    std::ostringstream out;
    out.imbue (std::locale::classic());
    if (afterOperator)
        out << std::fixed << std::setprecision (2);
    else
        out << std::setprecision (6);
    out << (value + 0.0f); // no "-0"
    return out.str();
}

// The reader keeps only a three-digit decimal exponent, so a long run of digits
// before the point would read as some unrelated number. (Places after the
// point beyond its precision are dropped, which is harmless.) Far beyond
// float's range either way.
constexpr int maxIntegerDigits = 40;

bool isReadable (const juce::String& s)
{
    int integerDigits = 0;

    for (auto p = s.getCharPointer(); ! p.isEmpty() && *p != '.'; ++p)
    {
        // Leading zeros say nothing of the size.
        if (isDigit (*p) && (integerDigits > 0 || *p != '0') && ++integerDigits > maxIntegerDigits)
            return false;
    }

    return true;
}

// Narrowed to float; a number beyond float's range becomes infinite (and then
// fails) rather than being converted out of range; one the reader would misread
// is NaN (and fails too).
float numberIn (const juce::String& s)
{
    if (! isReadable (s))
        return std::numeric_limits<float>::quiet_NaN();

    const auto d = s.getDoubleValue();
    if (std::abs (d) > (double) std::numeric_limits<float>::max())
        return d > 0.0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return (float) d;
}
} // namespace

bool parseTypedValue (juce::String& text, const juce::String& unitGiven)
{
    if (text.isEmpty())
        return false;

    float multiplier = 1.0f;

    if (unitGiven.isNotEmpty())
    {
        const auto unit = unitGiven.toLowerCase();
        text = text.toLowerCase().trim();

        if (text.endsWith (unit))
        {
            text = text.dropLastCharacters (unit.length());
            if (unit == "hz" && text.endsWith ("k"))
            {
                text = text.dropLastCharacters (1);
                multiplier = 1000.0f;
            }
        }
        else if (unit == "ms" && text.endsWith ("s"))
        {
            text = text.dropLastCharacters (1);
            multiplier = 1000.0f;
        }
        else if (unit == "db" && text.endsWith ("b"))
        {
            text = text.dropLastCharacters (1);
            multiplier = 10.0f;
        }
    }

    text = text.trim().replace (",", ".").removeCharacters (" ");

    if (text.isEmpty() || ! charactersAllowed (text) || ! hasDigit (text))
        return false;

    struct Operator
    {
        const char* symbol;
        int from;
    };
    static constexpr Operator operators[] { { "/", 0 }, { ":", 0 }, { "*", 0 }, { "+", 0 }, { "-", 1 } };

    float result = 0.0f;
    bool afterOperator = false;

    for (auto& op : operators)
    {
        const int at = text.indexOf (op.from, op.symbol);
        if (at < 1)
        {
            // An operator in front of everything has no left operand.
            if (at == 0 && op.from == 0)
                return false;
            continue;
        }

        const auto leftText = text.substring (0, at);
        const auto rightText = text.substring (at + 1);
        if (! hasDigit (leftText) || ! hasDigit (rightText))
            return false;

        const float left = numberIn (leftText), right = numberIn (rightText);
        afterOperator = true;

        if (op.symbol[0] == '/' || op.symbol[0] == ':')
        {
            if (right == 0.0f)
            {
                text = "1000";
                return true;
            }
            result = left * multiplier / right;
        }
        else if (op.symbol[0] == '*') result = left * multiplier * right;
        else if (op.symbol[0] == '+') result = (right + left) * multiplier;
        else result = (left - right) * multiplier;
        break;
    }

    if (! afterOperator)
        result = numberIn (text) * multiplier;

    if (! std::isfinite (result))
        return false;

    text = formatted (result, afterOperator);
    return true;
}
