/*
 * Registers each group of analysis screens in one call, so that the program's start-up needs to
 * know only this function and not the separate screen headers.
 */
#include "AnalysisScreens.h"

#include "CustomerTrackingScreens.h"
#include "GoodsAnalysisScreens.h"
#include "JournalScreens.h"
#include "PosSalesScreen.h"
#include "SalesReportScreens.h"
#include "SalesSummaryScreens.h"
#include "StaffSalesScreens.h"
#include "StockAnalysisScreens.h"

void registerAnalysisScreens()
{
    registerSalesSummaryScreens();
    registerCustomerTrackingScreens();
    registerSalesReportScreens();
    registerStaffSalesScreens();
    registerJournalScreens();
    registerStockAnalysisScreens();
    registerGoodsAnalysisScreens();
    registerPosSalesScreen();
}
