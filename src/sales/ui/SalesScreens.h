#pragma once
// Registers the sales screens in the screen registry: the sale sheet
// "F_S_XS" and the sales order "F_S_DD".

void registerSalesScreens();
