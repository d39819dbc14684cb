#pragma once
// Registers the sales, customer and staff analysis screens.

void registerAnalysisScreens();
