// System variables (numbers 0-999) as the script language names them: $NUMBER or
// $name. The engine computes their values when read; the compiler needs their value
// type to type expressions. The rows are the shared table of formats/.
#pragma once
#include <cstdint>
#include <string_view>

#include "formats/system_variable_table.h"
#include "tools/expr_ast.h"

// The row for a name (ASCII case ignored), or nullptr.
const SystemVariableDeclaration* systemVariableByName(std::string_view name);
// The row that names a number, or nullptr when it has no name.
const SystemVariableDeclaration* systemVariableByNumber(uint16_t number);
// Value type of a system variable number (integer when not listed).
ValueType systemVariableType(uint16_t number);
// True for the numbers an assignment may target.
bool systemVariableWritable(uint16_t number);
