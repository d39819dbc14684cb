#pragma once
// The commands of the main window, its hubs and its menu, registered once in
// the screen registry (ScreenRegistry.h): which screen each opens, how, behind
// which right and with which recent operation.

// Idempotent; the main window calls it when it is created.
void registerMainCommands();
