// The script steps that have no file of their own yet.
#include "script/script_steps.h"

// The message text buffer arrives with the message text commands; until then there is
// no text to reset.
void resetMessageTextBuffer() {}
