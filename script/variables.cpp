/*
 * Owns the variable table, with one record per variable number. Each record holds element arrays
 * of one type: integers, reals, or texts with a capacity for each element. createVariableTable
 * sizes the table, the create functions rebuild a record's elements from its dimensions, the set
 * and get functions address single elements by index, and resizeArray changes the element count.
 * variableStoreBytes equals the footprint summed over all records: each path subtracts a record's
 * footprint before freeing or growing it and adds it back afterwards.
 */
#include "script/variables.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/report.h"
#include "script/system_variables.h"

VariableRecord* variableTable = nullptr;
uint32_t variableCount = 0;
uint32_t variableSecondCount = 0;
// The bytes that all records' elements occupy, as computed by footprint.
int64_t variableStoreBytes = 0;

namespace {

// The bytes a record's elements occupy: the element arrays and every text buffer.
int64_t footprint(const VariableRecord& v)
{
    // For example, with 8-byte pointers, a text record of 3 elements with capacities 1, 1 and 6
    // counts 3 * (8 + 4) + 8 = 44 bytes.
    int64_t bytes = 0;
    if (v.integers)
        bytes += v.elementCount * int64_t(sizeof(int64_t));
    if (v.reals)
        bytes += v.elementCount * int64_t(sizeof(double));
    if (v.texts && v.capacities) {
        bytes += v.elementCount * int64_t(sizeof(char*) + sizeof(uint32_t));
        for (int64_t i = 0; i < v.elementCount; ++i)
            bytes += v.texts[i] ? v.capacities[i] : 0;
    }
    return bytes;
}

void freeElements(VariableRecord& v)
{
    // The subtraction comes first because footprint reads the arrays about to be freed.
    variableStoreBytes -= footprint(v);
    if (v.texts) {
        for (int64_t i = 0; i < v.elementCount; ++i)
            std::free(v.texts[i]);
    }
    std::free(v.integers);
    std::free(v.reals);
    std::free(v.texts);
    std::free(v.capacities);
    v.integers = nullptr;
    v.reals = nullptr;
    v.texts = nullptr;
    v.capacities = nullptr;
    // With elementCount at 0, the footprint is 0, so calling this again changes nothing.
    v.elementCount = 0;
}

// The element count from the record's dimensions, or -1 after 101100 / 101110.
int64_t countElements(const VariableRecord& v)
{
    // A record with no dimensions has one element.
    int64_t count = 1;
    for (uint8_t k = 0; k < v.dimensionCount && k < maxDimensions; ++k) {
        if (v.dimensions[k] == 0) {
            reportAtPlain(101110, 1);
            return -1;
        }
        count *= int64_t(v.dimensions[k]);  // at most 4e6 * 2^32 before the check below
        if (count > maxVariableElements) {
            reportAt(101100, 1, {int(maxVariableElements)});
            return -1;
        }
    }
    return count;
}

// Checks n and prepares the record for new elements of one type; the element count
// or -1 after a report.
int64_t prepareCreation(uint32_t n, uint8_t valueType, VariableRecord*& out)
{
    if (n >= variableCount) {
        reportAtPlain(900070, 1);
        return -1;
    }
    VariableRecord& v = variableTable[n];
    // Counting happens before freeing, so bad dimensions leave the old elements in place.
    int64_t count = countElements(v);
    if (count < 0)
        return -1;
    freeElements(v);
    // The type is set before allocation; callers reset it to valueTypeNone when allocation fails.
    v.valueType = valueType;
    out = &v;
    return count;
}

char* copyText(const char* text, size_t length, uint32_t& capacity)
{
    char* p = static_cast<char*>(std::malloc(length + 1));
    if (!p)
        return nullptr;
    std::memcpy(p, text, length);
    p[length] = 0;
    // The capacity is the number of bytes allocated, the length plus the terminator.
    capacity = uint32_t(length + 1);
    return p;
}

bool inside(const VariableRecord& v, int64_t element) { return element >= 0 && element < v.elementCount; }

int wrongType()
{
    reportAtPlain(101140, 1);
    return -1;
}

}  // namespace

int createVariableTable(uint32_t count)
{
    freeVariableTable();
    // The record array is zeroed, so every element pointer starts null. A count of 0 still
    // allocates one record, but variableCount stays 0.
    variableTable = static_cast<VariableRecord*>(std::calloc(count ? count : 1, sizeof(VariableRecord)));
    if (!variableTable) {
        reportPlain(100010, 1);
        return -1;
    }
    variableCount = count;
    return 0;
}

void freeVariableTable()
{
    for (uint32_t n = 0; n < variableCount; ++n)
        freeElements(variableTable[n]);
    std::free(variableTable);
    variableTable = nullptr;
    variableCount = 0;
    // This clears variableSecondCount too, so a caller must set it after createVariableTable.
    variableSecondCount = 0;
}

VariableRecord* findUserVariable(uint32_t n)
{
    if (n < firstUserVariable || n >= variableCount || variableTable[n].valueType == valueTypeNone)
        return nullptr;
    return &variableTable[n];
}

namespace {
// Creates variable n of a number type with every element set to initial; elements
// is the record's array for that type.
template <typename Element>
int createNumberVariable(uint32_t n, uint8_t valueType, Element* VariableRecord::*elements, Element initial)
{
    VariableRecord* v = nullptr;
    int64_t count = prepareCreation(n, valueType, v);
    if (count < 0)
        return -1;
    // The count is at least 1 and at most maxVariableElements, as checked by countElements.
    Element* values = static_cast<Element*>(std::malloc(size_t(count) * sizeof(Element)));
    if (!values) {
        v->valueType = valueTypeNone;
        reportAtPlain(100010, 1);
        return -1;
    }
    for (int64_t i = 0; i < count; ++i)
        values[i] = initial;
    v->*elements = values;
    v->elementCount = count;
    // The footprint is added only once elementCount is set, so it covers the new array.
    variableStoreBytes += footprint(*v);
    return 0;
}
}  // namespace

int createIntegerVariable(uint32_t n, int64_t initial)
{
    return createNumberVariable(n, valueTypeInteger, &VariableRecord::integers, initial);
}

int createRealVariable(uint32_t n, double initial)
{
    return createNumberVariable(n, valueTypeReal, &VariableRecord::reals, initial);
}

int createStringVariable(uint32_t n, const char* initial)
{
    VariableRecord* v = nullptr;
    int64_t count = prepareCreation(n, valueTypeText, v);
    if (count < 0)
        return -1;
    // calloc leaves unfilled texts null, so freeElements can free a partly filled array.
    v->texts = static_cast<char**>(std::calloc(size_t(count), sizeof(char*)));
    v->capacities = static_cast<uint32_t*>(std::calloc(size_t(count), sizeof(uint32_t)));
    size_t length = std::strlen(initial);
    bool ok = v->texts && v->capacities;
    // elementCount is set before the copies, so on a failure freeElements releases the copies
    // already made.
    v->elementCount = ok ? count : 0;
    for (int64_t i = 0; ok && i < count; ++i)
        ok = (v->texts[i] = copyText(initial, length, v->capacities[i])) != nullptr;
    if (!ok) {
        freeElements(*v);
        v->valueType = valueTypeNone;
        reportAtPlain(100010, 1);
        return -1;
    }
    variableStoreBytes += footprint(*v);
    return 0;
}

int setNumberElement(uint32_t n, int64_t element, int64_t value)
{
    VariableRecord* v = variableRecord(n);
    if (!v || (v->valueType != valueTypeInteger && v->valueType != valueTypeReal))
        return wrongType();
    // An element outside the variable returns -1 without a report.
    if (!inside(*v, element))
        return -1;
    if (v->valueType == valueTypeInteger)
        v->integers[element] = value;
    else
        v->reals[element] = double(value);
    return 0;
}

int setRealElement(uint32_t n, int64_t element, double value)
{
    VariableRecord* v = variableRecord(n);
    if (!v || (v->valueType != valueTypeInteger && v->valueType != valueTypeReal))
        return wrongType();
    if (!inside(*v, element))
        return -1;
    if (v->valueType == valueTypeInteger)
        v->integers[element] = truncateToInteger(value);
    else
        v->reals[element] = value;
    return 0;
}

int setStringElementBytes(uint32_t n, int64_t element, const char* bytes, size_t length)
{
    VariableRecord* v = variableRecord(n);
    if (!v || v->valueType != valueTypeText)
        return wrongType();
    if (!inside(*v, element))
        return -1;
    // The length plus the terminator must fit the uint32 capacity.
    if (length >= UINT32_MAX)
        return -1;
    // Buffers only grow; a shorter text reuses the old buffer.
    if (v->capacities[element] < length + 1) {
        char* grown = static_cast<char*>(std::realloc(v->texts[element], length + 1));
        if (!grown) {
            reportAtPlain(100010, 1);
            return -1;
        }
        v->texts[element] = grown;
        variableStoreBytes += int64_t(length + 1) - v->capacities[element];
        v->capacities[element] = uint32_t(length + 1);
    }
    // memmove allows bytes to overlap the element's own buffer when no growth was needed.
    std::memmove(v->texts[element], bytes, length);
    v->texts[element][length] = 0;
    return 0;
}

int setStringElement(uint32_t n, int64_t element, const char* text)
{
    return setStringElementBytes(n, element, text, std::strlen(text));
}

const char* getStringElement(uint32_t n, int64_t element)
{
    // System variables below firstUserVariable come from systemVariableText, whose buffer the next
    // read overwrites; non-text system variables give null.
    if (n < firstUserVariable)
        return systemVariableType(n) == valueTypeText ? systemVariableText(n, element) : nullptr;
    VariableRecord* v = variableRecord(n);
    if (!v || v->valueType != valueTypeText || !inside(*v, element))
        return nullptr;
    return v->texts[element];
}

namespace {
int resizeElements(VariableRecord* v, int64_t newCount);
}

int resizeArray(uint32_t n, int64_t newCount)
{
    VariableRecord* v = variableRecord(n);
    if (!v || v->valueType == valueTypeNone)
        return wrongType();
    // The footprint is counted around the resize, so even a partial result is counted correctly.
    variableStoreBytes -= footprint(*v);
    int result = resizeElements(v, newCount);
    variableStoreBytes += footprint(*v);
    return result;
}

namespace {
int resizeElements(VariableRecord* v, int64_t newCount)
{
    if (newCount < 1) {
        reportAtPlain(101110, 1);
        return -1;
    }
    if (newCount > maxVariableElements) {
        reportAt(101100, 1, {int(maxVariableElements)});
        return -1;
    }
    int64_t old = v->elementCount;
    size_t count = size_t(newCount);
    if (v->valueType == valueTypeText) {
        // When shrinking, the tail's texts are freed before the arrays are reallocated.
        for (int64_t i = newCount; i < old; ++i)
            std::free(v->texts[i]);
        if (newCount < old)
            v->elementCount = newCount;  // the freed tail is gone even if shrinking the arrays fails
        auto* texts = static_cast<char**>(std::realloc(v->texts, count * sizeof(char*)));
        // A failed realloc leaves the old array in place, so the record stays usable.
        if (texts)
            v->texts = texts;
        auto* caps = static_cast<uint32_t*>(std::realloc(v->capacities, count * sizeof(uint32_t)));
        if (caps)
            v->capacities = caps;
        if (!texts || !caps) {
            reportAtPlain(100010, 1);
            return -1;
        }
        for (int64_t i = old; i < newCount; ++i) {
            // New elements are empty texts with capacity 1.
            v->texts[i] = copyText("", 0, v->capacities[i]);
            if (!v->texts[i]) {
                // The count stops at the last element that received a buffer.
                v->elementCount = i;
                reportAtPlain(100010, 1);
                return -1;
            }
        }
    } else if (v->valueType == valueTypeInteger) {
        auto* ints = static_cast<int64_t*>(std::realloc(v->integers, count * sizeof(int64_t)));
        if (!ints) {
            reportAtPlain(100010, 1);
            return -1;
        }
        v->integers = ints;
        for (int64_t i = old; i < newCount; ++i)
            ints[i] = 0;
    } else {
        auto* reals = static_cast<double*>(std::realloc(v->reals, count * sizeof(double)));
        if (!reals) {
            reportAtPlain(100010, 1);
            return -1;
        }
        v->reals = reals;
        for (int64_t i = old; i < newCount; ++i)
            reals[i] = 0;
    }
    v->elementCount = newCount;
    // A record without dimensions becomes one-dimensional, and dimensions[0] holds the new count.
    if (v->dimensionCount == 0)
        v->dimensionCount = 1;
    v->dimensions[0] = uint32_t(newCount);
    return 0;
}
}  // namespace

// Converts toward zero, so 2.9 gives 2 and -2.9 gives -2; values with no 64-bit result, such as
// 1e19 or NaN, give INT64_MIN.
int64_t truncateToInteger(double d)
{
    // 2^63 is exactly representable; anything at or above it, below -2^63, or NaN has
    // no 64-bit value.
    if (std::isnan(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
        return INT64_MIN;
    return int64_t(d);
}
