#pragma once
// The report frame of the purchasing screens: the kit's report frame with
// the supplier search box, giving its filter as the purchase analyses take it.

#include "kit/ui/ReportFrame.h"
#include "purchasing/PurchaseAnalyses.h"

class PurchaseReportFrame : public ReportFrame {
    Q_OBJECT
public:
    PurchaseReportFrame(DbConnection& db, const Parts& parts, QWidget* parent = nullptr);
    PurchaseAnalyses::Filter filter() const;
};
