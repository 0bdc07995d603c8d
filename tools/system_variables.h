// System variables (numbers 0-999) as the script language names them: $NUMBER or
// $name. The engine computes their values when read; the compiler needs their value
// type to type expressions. Numbers not in the table read as integers.
#pragma once
#include <cstdint>
#include <string_view>

#include "tools/expr_ast.h"

struct SystemVariable {
    uint16_t number;
    const char* name;  // used as $name
    ValueType type;
};

constexpr uint16_t highestSystemVariable = 999;

// The row for a name (ASCII case ignored), or nullptr.
const SystemVariable* systemVariableByName(std::string_view name);
// The row for a number, or nullptr when it has no name.
const SystemVariable* systemVariableByNumber(uint16_t number);
// Value type of a system variable number (integer when not listed).
ValueType systemVariableType(uint16_t number);
