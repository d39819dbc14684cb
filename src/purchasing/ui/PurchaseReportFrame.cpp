/*
 * Builds the purchasing report frame by filling in the supplier search box before the base class
 * is constructed, then hands the base filter on in the form the purchase analyses take, with the
 * generic partner as the supplier.
 */
#include "PurchaseReportFrame.h"

#include "purchasing/SupplierAccounts.h"

namespace {

// Works on its own copy of the parts, so the caller's stay unchanged. Picker settings assigned
// here replace whatever the caller had put there.
ReportFrame::Parts withSuppliers(ReportFrame::Parts p)
{
    auto id = GridColumn::of("Provide_id", "供货商编号", 80);
    id.footer = GridColumn::Footer::Text;
    id.footerText = QStringLiteral("记录数：");
    auto name = GridColumn::of("Provide_Name", "供货商名称", 140);
    name.footer = GridColumn::Footer::Count;
    p.picker.label = QStringLiteral("供货商名称：");
    p.picker.hint = QStringLiteral("可以输入供货商编号、名称、简码查询");
    p.picker.columns = {id, name, GridColumn::of("Provide_Linkman", "联系人", 70), GridColumn::of("Provide_Tel", "联系电话", 90),
                        GridColumn::of("Provide_Address", "联系地址", 120), GridColumn::of("mr", "默认供货商", 60),
                        GridColumn::of("Provide_Stop", "是否禁用", 60), GridColumn::of("Provide_BZ", "备注", 100)};
    p.picker.nameField = QStringLiteral("Provide_Name");
    p.picker.rows = [](DbConnection& db, const QString& text) { return SupplierAccounts::suppliersMatching(db, text); };
    return p;
}

}  // namespace

PurchaseReportFrame::PurchaseReportFrame(DbConnection& db, const Parts& parts, QWidget* parent)
    : ReportFrame(db, withSuppliers(parts), parent)
{
}

PurchaseAnalyses::Filter PurchaseReportFrame::filter() const
{
    // The qualified call is needed because this method hides the base one of the same name.
    const ReportFilter r = ReportFrame::filter();
    PurchaseAnalyses::Filter f;
    f.from = r.from;
    f.to = r.to;
    f.text = r.text;
    f.supplier = r.partner;
    f.categories = r.categories;
    return f;
}
