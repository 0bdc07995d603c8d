// The product's tables: what each subsystem hands over must fit the shared tables.
#include <gtest/gtest.h>

#include "formats/system_variable_table.h"
#include "script/command_table.h"
#include "shell/product_tables.h"
#include "script/system_variables.h"

namespace {

class ProductTablesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(installProductTables(), 0); }
    void TearDown() override { ASSERT_EQ(installProductTables(), 0); }
};

// Every number an assignment may target has a row with a writer of its type, so a
// title that compiles an assignment never meets "not writable" at run time.
TEST_F(ProductTablesTest, EveryWritableNumberHasAWriterOfItsType)
{
    for (uint32_t n = 0; n < systemVariableLimit; ++n) {
        if (!systemVariableWritable(n))
            continue;
        const SystemVariableRow* row = systemVariableRow(n);
        ASSERT_NE(row, nullptr) << n;
        switch (systemVariableType(n)) {
        case valueTypeText: EXPECT_NE(row->setText, nullptr) << n; break;
        case valueTypeReal: EXPECT_NE(row->setReal, nullptr) << n; break;
        default: EXPECT_NE(row->setInteger, nullptr) << n; break;
        }
    }
}

// A text variable with a name is read by a row that has a text reader.
TEST_F(ProductTablesTest, NamedTextNumbersHaveTextReaders)
{
    for (const SystemVariableDeclaration& d : systemVariableDeclarations) {
        if (d.type != valueTypeText || d.first == 105)  // 105 has no value yet
            continue;
        const SystemVariableRow* row = systemVariableRow(d.first);
        ASSERT_NE(row, nullptr) << d.name;
        EXPECT_NE(row->text, nullptr) << d.name;
    }
}

TEST_F(ProductTablesTest, InstallRefusesClashesAndLeavesNothingHalfDone)
{
    const CommandBinding first[] = {BIND(cmdPass)};
    const CommandBinding again[] = {BIND(cmdPass)};
    const CommandBinding outside[] = {{uint8_t(commandSlotCount), cmdPass}};
    const CommandBindingList clash[] = {first, again};
    const CommandBindingList past[] = {outside};
    const CommandBindingList one[] = {first};
    EXPECT_EQ(installCommandBindings(clash), -1);
    EXPECT_EQ(installCommandBindings(past), -1);
    ASSERT_EQ(installCommandBindings(one), 0);
    bindCommandTable();
    EXPECT_EQ(commandTable[slotPass], cmdPass);
    EXPECT_EQ(commandTable[slotLayer], cmdUnassigned);

    const SystemVariableRow a[] = {{10, 20, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}};
    const SystemVariableRow b[] = {{20, 20, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}};
    const SystemVariableRow beyond[] = {{999, 1000, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}};
    const SystemVariableRowSet overlap[] = {a, b};
    const SystemVariableRowSet tooHigh[] = {beyond};
    const SystemVariableRow* before = systemVariableRow(0);
    EXPECT_EQ(installSystemVariableRows(overlap), -1);
    EXPECT_EQ(installSystemVariableRows(tooHigh), -1);
    EXPECT_EQ(systemVariableRow(0), before);  // a refused set changes nothing
}

// The product binds every slot the catalogue gives the machine's shared handlers.
TEST_F(ProductTablesTest, SharedHandlersServeEveryRowThatNamesThem)
{
    bindCommandTable();
    for (size_t slot = 0; slot < commandCatalogue.size(); ++slot) {
        std::string_view handler = commandCatalogue[slot].handler;
        CommandHandler expected = handler == "cmdNothing"        ? cmdNothing
                                : handler == "cmdEvaluateOnly" ? cmdEvaluateOnly
                                : handler.empty()              ? cmdUnassigned
                                                               : commandTable[slot];
        EXPECT_EQ(commandTable[slot], expected) << slot;
    }
}

}  // namespace
