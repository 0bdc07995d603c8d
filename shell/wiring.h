// The slots through which a lower layer reaches the layers above it. The shell fills
// them once, before the first start-up step; a test that runs pieces of the engine
// without the shell leaves them empty, and each slot's owner says what empty means.
#pragma once

void connectSubsystems();
