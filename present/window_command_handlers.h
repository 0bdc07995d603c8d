// The window commands as the virtual machine calls them: frameRate (slot 28),
// trayIcon (100), window (105), windowHide (106) and windowGet (107).
#pragma once

int cmdFrameRate();
int cmdWindowSet();
int cmdWindowHide();
int cmdWindowGet();
int cmdTrayIcon();
