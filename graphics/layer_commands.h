// The layer commands of the command table.
#pragma once

int cmdLayer();        // slot 1: create a layer or layer set, load a picture, set attributes
int cmdLayerDelete();  // slot 3: delete a layer, or a layer set with its subtree
int cmdLayerGet();     // slot 4: read one value of a layer into a variable
