#pragma once
// Registers the sales screens in the screen registry: the sale sheet
// "F_S_XS" and the sales order "F_S_DD"; the return sheet "F_S_XSTH"; the
// sales and returns query "F_S_XS_TH".

void registerSalesScreens();
void registerReturnScreens();
void registerSalesQueryScreens();
