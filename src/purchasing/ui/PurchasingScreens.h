#pragma once
// Registers the purchasing screens by their form names.

void registerPurchasingScreens();
