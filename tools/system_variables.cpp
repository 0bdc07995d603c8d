/*
 * Looks up rows of the shared system variable table by name or by number, and answers type and
 * writability from per-number arrays bounded by systemVariableLimit.
 */
#include "tools/system_variables.h"

#include "formats/sjis.h"

namespace {
bool sameName(std::string_view a, const char* b)
{
    size_t i = 0;
    for (; b[i]; ++i)
        if (i >= a.size() || asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    // Both strings must end together: "Abc" matches "abc" but not "abcd" or "ab".
    return i == a.size();
}
}  // namespace

const SystemVariableDeclaration* systemVariableByName(std::string_view name)
{
    if (name.empty())
        return nullptr;
    for (const SystemVariableDeclaration& v : systemVariableDeclarations)
        if (v.first == v.last && sameName(name, v.name))
            return &v;
    return nullptr;
}

const SystemVariableDeclaration* systemVariableByNumber(uint16_t number)
{
    for (const SystemVariableDeclaration& v : systemVariableDeclarations)
        if (v.first == number && v.last == number && v.name[0])
            return &v;
    return nullptr;
}

ValueType systemVariableType(uint16_t number)
{
    return number < systemVariableLimit ? ValueType(systemVariableTypes[number]) : ValueType::Integer;
}

bool systemVariableWritable(uint16_t number)
{
    return number < systemVariableLimit && systemVariableWritableFlags[number];
}
