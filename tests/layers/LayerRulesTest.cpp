// The layer table: includes that run down the layers pass, any that runs
// upward, into the program's folder, from a core file into screens, or
// against the business order fails.

#include "LayerRules.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct Case {
    const char* file;    // the including file, below src/
    const char* target;  // the included file, below src/
    bool allowed;
};

const Case kCases[] = {
    // Downward through the foundation.
    {"db/DbConnection.cpp", "core/Money.h", true},
    {"session/Login.cpp", "db/LoginMarker.h", true},
    {"kit/ui/SheetFrame.cpp", "session/Rights.h", true},
    {"reports/ui/DocumentPrints.cpp", "kit/ui/ScreenRegistry.h", true},
    {"sales/ui/SaleSheet.cpp", "reports/ui/ReportHost.h", true},
    {"app/ui/MainWindow.cpp", "sales/ui/SalesScreens.h", true},
    {"sales/ui/SaleSheet.cpp", "sales/ui/SaleLines.h", true},
    // Upward.
    {"db/DbConnection.cpp", "session/LoginMarker.h", false},
    {"sales/ui/SaleSheet.cpp", "app/ui/ScreenRegistry.h", false},
    {"kit/ui/SheetFrame.cpp", "reports/ui/ReportHost.h", false},
    {"reports/ReportData.cpp", "settings/Company.h", false},
    {"core/Money.cpp", "db/DbConnection.h", false},
    {"devices/SmsSend.cpp", "db/DbConnection.h", false},
    // A core file never includes screens, not even its own.
    {"sales/SalePosting.cpp", "sales/ui/SaleSheet.h", false},
    {"kit/GridModel.cpp", "kit/ui/DataGrid.h", false},
    // Business cores in their order; screens in theirs.
    {"purchasing/PurchasePosting.cpp", "inventory/StockCheck.h", true},
    {"customers/Lending.cpp", "sales/SalePosting.h", true},
    {"sales/SalePosting.cpp", "customers/Customers.h", false},
    {"sales/ui/SaleSheet.cpp", "customers/ui/SelectKh.h", true},
    {"sales/ui/SaleSheet.cpp", "customers/Customers.h", true},
    {"customers/ui/LendingScreens.cpp", "sales/ui/SaleSheet.h", false},
    {"goods/Goods.cpp", "purchasing/Suppliers.h", false},
    {"goods/Goods.cpp", "money/Accounts.h", true},
    // A folder the table does not know.
    {"newfolder/X.cpp", "core/Money.h", false},
};

TEST(LayerRules, EachIncludeIsJudgedByTheTable)
{
    for (const Case& c : kCases) {
        const std::string why = LayerRules::check(LayerRules::folderOf(c.file), LayerRules::folderOf(c.target));
        EXPECT_EQ(why.empty(), c.allowed) << c.file << " -> " << c.target << ": " << why;
    }
}

TEST(LayerRules, TheBusinessOrdersNameEverySubsystemOnce)
{
    for (const auto* order : {&LayerRules::kCoreOrder, &LayerRules::kScreenOrder}) {
        EXPECT_EQ(order->size(), 10u);
        for (const std::string& name : *order) EXPECT_EQ(std::count(order->begin(), order->end(), name), 1) << name;
    }
}

}  // namespace
