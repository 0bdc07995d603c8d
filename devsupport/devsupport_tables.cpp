/*
 * Supplies the development support's system-variable row: variable 3 is answered by the reported
 * DirectX version code.
 */
#include "devsupport/devsupport_tables.h"

#include "devsupport/device_report.h"

namespace {
// Both arguments are ignored; the value comes from directXVersionCode on every read.
int64_t directXVersionValue(uint32_t, int64_t) { return directXVersionCode(); }

constexpr SystemVariableRow rows[] = {
    {3, 3, directXVersionValue, nullptr, nullptr, nullptr, nullptr, nullptr},
};
}  // namespace

std::span<const SystemVariableRow> devsupportVariableRows() { return rows; }
