#pragma once
// What the sale-side sheets (sale, sales order) do with their lines alike:
// the line editor on the current line and the sale-side goods picker.

#include "core/Money.h"
#include "sales/SalePosting.h"

#include <QString>

#include <functional>

class SheetFrame;

// TF_XG_SL on the grid's current line; its price, quantity, discount and
// remark are written back through the line rules (a serial line keeps its
// quantity, a discount outside 0..1 is refused). Without the price right the
// price and discount stay as they are.
void editSaleLine(SheetFrame& sheet, bool priceRight);

struct SalePickerRequest {
    QString customerId, customerName;
    Money discount = Money(1);  // the customer's rate for new lines
    int priceLevel = 0;
    bool priceRight = true;
};

// The sale-side goods picker on the sheet's number and warehouse; true when
// it was closed with OK (the sheet reloads its lines then).
bool pickSaleGoods(SheetFrame& sheet, const SalePickerRequest& r);

// The price button of a "单价" cell: the goods' prices and the last price
// to the sheet's customer; the chosen one becomes the line's price. Nothing
// happens without the price right.
void connectSalePriceButton(SheetFrame& sheet, std::function<QString()> customerId, bool (*priceRight)());

// The stock and price questions of the sale-side postings as the shop's
// parameters set them.
Sales::PostingSettings salePostingSettings();
