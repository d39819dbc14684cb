#pragma once
// The repair screens the hub opens, registered with the screen registry.

void registerRepairScreens();
