// The drawing command of the command table.
#pragma once

int cmdLayerDraw();  // slot 2: scale, rotate, filter, paste, crop, copy or swap layer pictures
