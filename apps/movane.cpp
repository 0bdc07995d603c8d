// movane: the runtime that plays a title.
#include "engine/engine_main.h"
#include "script/product_tables.h"

int main(int argc, char** argv)
{
    if (installProductTables() != 0)
        return 1;
    return engineMain(argc, argv);
}
