// The script steps that have no file of their own yet.
#include "script/script_steps.h"

