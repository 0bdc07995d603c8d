// The mathematics command, the variable information command and the parameter
// command: each computes from its operands and writes through the element access
// routines into the variable its first argument names.
#include <cmath>
#include <cstring>
#include <random>

#include "engine/report.h"
#include "formats/command_slots.h"
#include "formats/hash.h"
#include "formats/script_file_layout.h"
#include "formats/sjis.h"
#include "platform/clock.h"
#include "script/arguments.h"
#include "script/command_catalogue_file.h"
#include "script/expression.h"
#include "script/variable_commands.h"
#include "script/variables.h"

namespace {

// Shared by the random selector and mathRandomNext. It is seeded from the clock on its first draw,
// unless seedMathRandom ran before that.
std::mt19937 mathRandom;
// Set only by seedMathRandom. An explicit seed given before the first draw therefore keeps
// nextRandom from seeding from the clock.
bool mathRandomSeeded = false;


// A raw operand evaluated for a real result by its own kind; 0 when absent.
double realOperand(int id)
{
    // An absent operand counts as 0. For example, selector 12 with no y computes atan2(x, 0).
    if (!argGiven(id))
        return 0;
    // argPos maps an argument id to its position in the per-position arrays argKind, argRaw and
    // argLength. evaluateReal turns the raw bytes into a double according to the kind.
    uint8_t p = argPos[id];
    return evaluateReal(argKind[p], argRaw[p], argLength[p]);
}

// Kinds 1 and 3 are the kinds cmdMath evaluates with evaluateInteger for the absolute value, so
// the result stays an integer instead of passing through a double.
bool integerKind(int id)
{
    uint8_t kind = argKind[argPos[id]];
    return kind == 1 || kind == 3;
}

// ---- arithmetic text ----

struct ArithmeticParser {
    // p is the cursor into the NUL-terminated text and moves forward as characters are consumed.
    // depth is the current bracket nesting.
    const char* p;
    int depth;

    static constexpr int maxDepth = 200;  // deeper nesting counts as 0, the stack stays small

    void skipSpaces()
    {
        // Only the space character is skipped. A tab reaches the catch-all branch of primary and
        // counts as a 0 operand, so "\t5" evaluates to 0.
        while (*p == ' ')
            ++p;
    }

    // Returns one operand: a signed operand, a bracketed sum, a run of decimal digits, or 0 for
    // anything else.
    int64_t primary()
    {
        skipSpaces();
        char c = *p;
        // Signs recurse, so "--3" gives 3. Negation goes through unsigned subtraction, so the most
        // negative value negates to itself instead of overflowing.
        if (c == '+' || c == '-') {
            ++p;
            int64_t v = primary();
            return c == '-' ? int64_t(0 - uint64_t(v)) : v;
        }
        if (c == '(') {
            ++p;
            int64_t v = 0;
            // Past maxDepth the bracket's contents are skipped up to the first ')' and the group
            // counts as 0. The skip stops at that ')' whichever group it belongs to.
            if (++depth <= maxDepth)
                v = sum();
            else
                while (*p && *p != ')')
                    ++p;
            // Decremented on both paths, so depth again matches the nesting outside this bracket.
            --depth;
            skipSpaces();
            // A missing closing bracket at the end of the text is accepted: "(1+2" gives 3.
            if (*p == ')')
                ++p;
            return v;
        }
        if (c >= '0' && c <= '9') {
            uint64_t v = 0;
            // Builds the value left to right: for "12", 0*10+1 is 1, then 1*10+2 is 12. Longer
            // digit runs wrap modulo 2^64 before the cast.
            while (*p >= '0' && *p <= '9')
                v = v * 10 + uint64_t(*p++ - '0');  // wraps like the arithmetic
            return int64_t(v);
        }
        // The stray character is consumed so parsing moves on; "2*x" gives 0. A ')' is left for
        // the enclosing bracket, and the terminator is never passed.
        if (c && c != ')')
            ++p;  // anything else is a 0 operand
        return 0;
    }

    // Folds *, / and % from left to right over primaries, so "8/2*3" is 12.
    int64_t product()
    {
        int64_t v = primary();
        for (;;) {
            skipSpaces();
            char c = *p;
            if (c != '*' && c != '/' && c != '%')
                return v;
            ++p;
            int64_t r = primary();
            // Multiplication wraps through unsigned arithmetic. Division or remainder by 0 leaves
            // the left operand, so "7/0" and "7%0" are both 7. A divisor of -1 is handled
            // separately because dividing the most negative value by -1 overflows; the remainder
            // by -1 is 0.
            if (c == '*')
                v = int64_t(uint64_t(v) * uint64_t(r));
            else if (r == 0)
                continue;  // the left operand stays
            else if (r == -1)
                v = c == '/' ? int64_t(0 - uint64_t(v)) : 0;
            else
                v = c == '/' ? v / r : v % r;
        }
    }

    // Folds + and - from left to right over products, so "10-3-2" is 5 and "2+3*4" is 14.
    int64_t sum()
    {
        int64_t v = product();
        for (;;) {
            skipSpaces();
            char c = *p;
            if (c != '+' && c != '-')
                return v;
            ++p;
            int64_t r = product();
            // Addition and subtraction wrap modulo 2^64 through unsigned arithmetic.
            v = c == '+' ? int64_t(uint64_t(v) + uint64_t(r)) : int64_t(uint64_t(v) - uint64_t(r));
        }
    }
};

// ---- mathematics selectors ----

constexpr int mathResult = argOf(slotMath, "result"), mathX = argOf(slotMath, "x"), mathY = argOf(slotMath, "y"),
              mathText = argOf(slotMath, "text");

// Selectors in the order they are tested.
constexpr int mathSelectorOrder[] = {4, 7, 10, 5, 8, 6, 9, 13, 11, 12, 14, 15, 16, 17, 18, 19, 20, 21, 22};

// cmdMath sends the selectors 4–11, 13, 16, 17 and 18 here. Each one listed maps to its
// one-argument function, and 18 is the only one that reaches the default.
double singleFunction(int selector, double x)
{
    switch (selector) {
    case 4: return std::sin(x);
    case 5: return std::cos(x);
    case 6: return std::tan(x);
    case 7: return std::asin(x);
    case 8: return std::acos(x);
    case 9: return std::atan(x);
    case 10: return std::exp(x);
    case 11: return std::log(x);
    case 13: return std::log10(x);
    case 16: return std::sqrt(x);
    case 17: return std::floor(x);
    default: return std::ceil(x);  // 18
    }
}

// std::mt19937 yields values below 2^32, so the 64-bit result stays in that range.
uint64_t nextRandom()
{
    if (!mathRandomSeeded)
        seedMathRandom(clockMillis());
    return mathRandom();
}

// ---- variable information ----

constexpr int infoVariable = argOf(slotVariableInfo, "variable"), infoResult = argOf(slotVariableInfo, "result"),
              infoType = argOf(slotVariableInfo, "type"), infoCharWidth = argOf(slotVariableInfo, "charWidth"),
              infoDimensions = argOf(slotVariableInfo, "dimensions"), infoDim1 = argOf(slotVariableInfo, "dim1"),
              infoLength = argOf(slotVariableInfo, "length"), infoFind = argOf(slotVariableInfo, "find"),
              infoFindNext = argOf(slotVariableInfo, "findNext"), infoCharCode = argOf(slotVariableInfo, "charCode"),
              infoFindInt = argOf(slotVariableInfo, "findInt"), infoFindReal = argOf(slotVariableInfo, "findReal"),
              infoFindText = argOf(slotVariableInfo, "findText"), infoFrom = argOf(slotVariableInfo, "from"),
              infoTo = argOf(slotVariableInfo, "to");
// The eight dimension selectors follow one another.
static_assert(argOf(slotVariableInfo, "dim8") == infoDim1 + 7);

constexpr int parameterSource = argOf(slotParameterCompute, "source"),
              parameterDestination = argOf(slotParameterCompute, "destination");

// The first of findInt, findReal and findText that is given decides the comparison. Integers and
// reals match each other by conversion to double, and a text matches only in a text variable. With
// none given, no element matches, so the search yields -1.
bool elementEquals(const VariableRecord& v, int64_t i)
{
    if (argGiven(infoFindInt)) {
        int64_t want = argInteger(infoFindInt);
        return v.valueType == valueTypeInteger ? v.integers[i] == want
             : v.valueType == valueTypeReal    ? v.reals[i] == double(want)
                                               : false;
    }
    if (argGiven(infoFindReal)) {
        double want = realOperand(infoFindReal);
        return v.valueType == valueTypeReal ? v.reals[i] == want
             : v.valueType == valueTypeInteger ? double(v.integers[i]) == want
                                               : false;
    }
    if (argGiven(infoFindText))
        return v.valueType == valueTypeText && std::strcmp(v.texts[i], argText(infoFindText)) == 0;
    return false;
}

// The first index in [from, to] whose element equals the searched value, or -1.
int64_t findElement(const VariableRecord& v, int64_t from, int64_t to)
{
    // The bounds are clamped to the elements. With 5 elements, from -3 and to 10 scan 0 to 4. When
    // from ends up above to, the loop does not run and the result is -1.
    if (from < 0)
        from = 0;
    if (to >= v.elementCount)
        to = v.elementCount - 1;
    for (int64_t i = from; i <= to; ++i)
        if (elementEquals(v, i))
            return i;
    return -1;
}

// 1-8 for the first of the dimension selectors present, else 0.
int firstDimensionSelector()
{
    // The selectors are consecutive ids, as the static_assert checks, so k + 1 is the dimension
    // number. When several are given, the lowest wins.
    for (int k = 0; k < 8; ++k)
        if (argGiven(infoDim1 + k))
            return k + 1;
    return 0;
}

// Counts characters, not bytes, by stepping the length sjisCharLength reports at each offset. Two
// two-byte characters plus one single byte (5 bytes) count as 3.
int64_t characterCount(const char* text)
{
    size_t length = std::strlen(text);
    int64_t count = 0;
    for (size_t i = 0; i < length; i += sjisCharLength(text, i, length))
        ++count;
    return count;
}

}  // namespace

// Marks the generator seeded so nextRandom does not reseed it from the clock. Seeding again
// restarts the sequence.
void seedMathRandom(uint32_t seed)
{
    mathRandom.seed(seed);
    mathRandomSeeded = true;
}

uint32_t mathRandomNext() { return uint32_t(nextRandom()); }

// Evaluates one top-level sum and ignores whatever text follows it: "3)4" gives 3.
int64_t evaluateArithmeticText(const char* text)
{
    ArithmeticParser parser{text, 0};
    return parser.sum();
}

// Returns -1 when argument evaluation fails or the store reports below 0. With no result or no
// selector it returns 0 and writes nothing.
int cmdMath()
{
    if (evaluateArguments(slotMath))
        return -1;
    if (!argGiven(mathResult))
        return 0;
    const ElementReference target = argReference(mathResult);
    int selector = 0;
    // The first selector given in mathSelectorOrder wins. With both 5 and 7 given, 7 is used,
    // because 7 sits earlier in the list.
    for (int s : mathSelectorOrder) {
        if (argGiven(s)) {
            selector = s;
            break;
        }
    }
    int result = 0;
    switch (selector) {
    case 0:
        return 0;
    case 12:
        // mathX goes to atan2's first parameter, the numerator: x 1 and y 0 give π/2.
        result = storeRealIfInside(target, std::atan2(realOperand(mathX), realOperand(mathY)));
        break;
    case 14:
        result = storeRealIfInside(target, realOperand(mathX));
        break;
    case 15:
        // An integer operand keeps an integer result, and its negation uses unsigned arithmetic
        // like the parser. Any other operand, or none, goes through fabs.
        if (argGiven(mathX) && integerKind(mathX)) {
            uint8_t p = argPos[mathX];
            int64_t x = evaluateInteger(argKind[p], argRaw[p], argLength[p]);
            result = storeNumberIfInside(target, x < 0 ? int64_t(0 - uint64_t(x)) : x);
        } else {
            result = storeRealIfInside(target, std::fabs(realOperand(mathX)));
        }
        break;
    case 19:
        result = storeRealIfInside(target, std::pow(realOperand(mathX), realOperand(mathY)));
        break;
    case 20: {
        // The bounds may come in either order. a 5 and b 2 give low 2 and width 4, so the result
        // is 2 plus r % 4, which lies in [2, 5].
        int64_t a = truncateToInteger(realOperand(mathX));
        int64_t b = truncateToInteger(realOperand(mathY));
        int64_t low = a < b ? a : b;
        uint64_t width = uint64_t(a < b ? b : a) - uint64_t(low) + 1;  // 0: the whole 64-bit range
        uint64_t r = nextRandom();
        // The unsigned addition wraps back into the signed range when low is negative.
        result = storeNumberIfInside(target, int64_t(uint64_t(low) + (width ? r % width : r)));
        break;
    }
    case 21: {
        const char* text = argText(mathText);
        // The checksum covers the text's bytes up to its terminator.
        result = storeNumberIfInside(target, int64_t(crc32Of(text, std::strlen(text))));
        break;
    }
    case 22:
        result = storeNumberIfInside(target, evaluateArithmeticText(argText(mathText)));
        break;
    default:
        result = storeRealIfInside(target, singleFunction(selector, realOperand(mathX)));
        break;
    }
    // Only a negative store result turns into failure.
    return result < 0 ? -1 : 0;
}

// Exactly one selector is answered: the first given in the chain below. With none given, nothing
// is written.
int cmdVariableInfo()
{
    if (evaluateArguments(slotVariableInfo))
        return -1;
    if (!argGiven(infoVariable) || !argGiven(infoResult))
        return 0;
    // The referenced element picks which text charWidth, length and charCode read.
    const int64_t element = argReference(infoVariable).element;
    const VariableRecord* v = findUserVariable(argReference(infoVariable).variable);
    // An unknown variable writes nothing and still succeeds.
    if (!v)
        return 0;
    // A non-text variable or an element out of range reads as the empty text, so length and
    // charCode give 0.
    const char* text = v->valueType == valueTypeText && element >= 0 && element < v->elementCount ? v->texts[element] : "";
    int64_t value = 0;
    if (argGiven(infoType)) {
        value = v->valueType;
    } else if (argGiven(infoCharWidth)) {
        // Unlike length and charCode, charWidth of an empty text reports and fails.
        if (!text[0]) {
            reportAt(101450, 1, {commandName(slotVariableInfo)});
            return -1;
        }
        value = sjisCharLength(text, 0, std::strlen(text));
    } else if (argGiven(infoDimensions)) {
        value = v->dimensionCount;
    } else if (int dim = firstDimensionSelector(); dim > 0) {
        // For a 3×4 array, dim2 gives 4 and dim3 gives 0. A variable with no dimensions answers 1
        // for dim1 and 0 for the others.
        value = dim <= v->dimensionCount ? v->dimensions[dim - 1] : (dim == 1 && v->dimensionCount == 0 ? 1 : 0);
    } else if (argGiven(infoLength)) {
        value = characterCount(text);
    } else if (argGiven(infoFind)) {
        // find always searches to the last element and ignores the to argument; findNext honours
        // both bounds.
        value = findElement(*v, argGiven(infoFrom) ? argInteger(infoFrom) : 0, v->elementCount - 1);
    } else if (argGiven(infoFindNext)) {
        value = findElement(*v, argGiven(infoFrom) ? argInteger(infoFrom) : 0,
                            argGiven(infoTo) ? argInteger(infoTo) : v->elementCount - 1);
    } else if (argGiven(infoCharCode)) {
        // A two-byte first character combines its bytes high first: 130 and 160 give 130*256+160 =
        // 33440. A one-byte character gives its byte, and the empty text gives 0.
        size_t length = std::strlen(text);
        if (length == 0)
            value = 0;
        else if (sjisCharLength(text, 0, length) == 2)
            value = int64_t(uint8_t(text[0])) * 256 + uint8_t(text[1]);
        else
            value = uint8_t(text[0]);
    } else {
        return 0;
    }
    return storeNumberIfInside(argReference(infoResult), value) < 0 ? -1 : 0;
}

// From seven source values (level, base, growth, exponent, bonus percent, minimum,
// maximum) the parameter command derives: 31 the raw value base + growth * level^exponent,
// 32 that value with the bonus, 33 the bonused value limited to [minimum, maximum]
// (no limit when maximum < minimum), 34 the growth rate growth * exponent *
// level^(exponent - 1).
int cmdParameterCompute()
{
    if (evaluateArguments(slotParameterCompute))
        return -1;
    if (!argGiven(parameterSource) || !argGiven(parameterDestination))
        return 0;
    const VariableRecord* s = findUserVariable(argReference(parameterSource).variable);
    const uint32_t dest = argReference(parameterDestination).variable;
    // A missing or text source is reported and ends the command with -1.
    if (!s || s->valueType == valueTypeText) {
        reportAtPlain(101140, 1);
        return -1;
    }
    // Elements beyond the source's count stay 0. Only the first seven elements are read.
    double in[7] = {};
    for (int64_t k = 0; k < 7 && k < s->elementCount; ++k)
        in[k] = s->valueType == valueTypeInteger ? double(s->integers[k]) : s->reals[k];
    const double level = in[0], base = in[1], growth = in[2], exponent = in[3];
    const double bonus = in[4], minimum = in[5], maximum = in[6];
    // Level 2, base 10, growth 3, exponent 2, bonus 50 and limits 0 to 100 give raw 10+3*4 = 22,
    // bonused 33, limited 33 and rate 3*2*2 = 12.
    double raw = base + growth * std::pow(level, exponent);
    double bonused = raw * (1.0 + bonus / 100.0);
    double limited = maximum < minimum ? bonused : std::fmin(std::fmax(bonused, minimum), maximum);
    double rate = growth * exponent * std::pow(level, exponent - 1.0);
    const double results[4] = {raw, bonused, limited, rate};
    // The results go into elements 31 to 34 of the destination. The first failing store stops the
    // loop and leaves the later elements unwritten.
    for (int k = 0; k < 4; ++k)
        if (storeRealIfInside({dest, 31 + k}, results[k]) < 0)
            return -1;
    return 0;
}
