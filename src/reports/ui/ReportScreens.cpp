/*
 * Builds a grid of buttons from a fixed table of captions and template kinds, and opens the
 * designer on the kind of the button clicked. The dialog keeps only a reference to the host, which
 * must outlive it.
 */
#include "ReportScreens.h"

#include "ReportHost.h"

#include <QGridLayout>
#include <QPushButton>

namespace {

struct Entry {
    const char* caption;
    const char* kind;
};
// The order here sets the places in the grid and the object names Button1, Button2 and so on;
// inserting an entry renames those after it.
const Entry kEntries[] = {
    {"入库单", "rkd"},     {"采购退货单", "thd"}, {"销售单", "xsd"},   {"销售退货单", "xsthd"}, {"销售换货单", "xshhd"},
    {"采购订单", "cgdd"},  {"调拔单", "dbd"},     {"报损单", "bsd"},   {"报溢单", "byd"},       {"付款单", "fkd"},
    {"收款单", "skd"},     {"销售订单", "xsdd"},  {"客户借货单", "khjh"},
};

}  // namespace

void designTemplate(ReportHost& host, const QString& kind)
{
    // Load first: DesignReport takes no kind of its own.
    host.LoadFromFile(kind);
    host.DesignReport();
}

TF_Report::TF_Report(ReportHost& host, QWidget* parent) : QDialog(parent), host_(host)
{
    setObjectName(QStringLiteral("F_Report"));
    setWindowTitle(QStringLiteral("报表设计"));
    setModal(true);
    auto* grid = new QGridLayout(this);
    grid->setSpacing(8);
    grid->setContentsMargins(16, 16, 16, 16);
    int i = 0;
    for (const Entry& e : kEntries) {
        auto* b = new QPushButton(QString::fromUtf8(e.caption), this);
        b->setObjectName(QStringLiteral("Button%1").arg(i + 1));
        b->setMinimumSize(110, 36);
        // Keeps Enter from opening a designer through a focused button.
        b->setAutoDefault(false);
        const QString kind = QString::fromLatin1(e.kind);
        connect(b, &QPushButton::clicked, this, [this, kind] { designTemplate(host_, kind); });
        // Four to a row: the 13th entry (i = 12) lands in row 3, column 0, and the quit button
        // beside it.
        grid->addWidget(b, i / 4, i % 4);
        buttons.push_back(b);
        ++i;
    }
    auto* quit = new QPushButton(QStringLiteral("退出"), this);
    quit->setObjectName(QStringLiteral("Button%1").arg(i + 1));
    quit->setMinimumSize(110, 36);
    quit->setAutoDefault(false);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    grid->addWidget(quit, i / 4, i % 4);
    buttons.push_back(quit);
}

// Exact caption match; null when no button has it.
QPushButton* TF_Report::button(const QString& caption) const
{
    for (QPushButton* b : buttons)
        if (b->text() == caption) return b;
    return nullptr;
}
