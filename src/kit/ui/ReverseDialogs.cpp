/*
 * Builds a confirmation dialog and a small step-by-step help window, both laid out in code. The
 * confirmation shows labels that its caller fills and gives its answer through the dialog result
 * alone: accepted for the first button, rejected for the second or Escape. Its link opens the help
 * window on top of it, and that window turns a fixed table of steps into one page each.
 */
#include "ReverseDialogs.h"

#include "EditBoxes.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#define S(x) QStringLiteral(x)

TF_wx_fjz::TF_wx_fjz(QWidget* parent) : QDialog(parent)
{
    // Label3, Label5 and Label7 are empty after construction, so the caller sets their text before
    // exec().
    setObjectName(S("F_wx_fjz"));
    setWindowTitle(S("反结账"));
    auto* lay = new QVBoxLayout(this);

    auto* hint = new QGroupBox(S("反结账提示"), this);
    auto* hl = new QVBoxLayout(hint);
    auto* text = new QLabel(S("反结账可以把已结过帐的单据修改成未结账时的状态，用户可以到采购、退货、销售、\n"
                              "销售退货窗口中点击“打开”按钮，在打开的窗口中选择临时保存记录，重新结账即可。"),
                            hint);
    text->setWordWrap(true);
    hl->addWidget(text);
    // The target "steps" is only a token: external links are not turned on, so a click raises
    // linkActivated, and the handler ignores which link it was.
    HelpLink = new QLabel(S("<a href=\"steps\">查看反结账流程</a>"), hint);
    HelpLink->setObjectName(S("Label8"));
    HelpLink->setTextFormat(Qt::RichText);
    connect(HelpLink, &QLabel::linkActivated, this, [this] { showSteps(); });
    hl->addWidget(HelpLink, 0, Qt::AlignRight);
    lay->addWidget(hint);

    auto* info = new QGroupBox(S("单据信息"), this);
    auto* g = new QGridLayout(info);
    // The labels start as children of the dialog; adding them to g moves them into the group box
    // that owns the layout.
    auto named = [this](const char* name, const QString& t = QString()) {
        auto* l = new QLabel(t, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    Label3 = named("Label3");
    Label5 = named("Label5");
    Label6 = named("Label6", S("客户名称："));
    Label7 = named("Label7");
    g->addWidget(new QLabel(S("单据号码："), info), 0, 0);
    g->addWidget(Label3, 0, 1);
    g->addWidget(new QLabel(S("单据日期："), info), 1, 0);
    g->addWidget(Label5, 1, 1);
    g->addWidget(Label6, 2, 0);
    g->addWidget(Label7, 2, 1);
    g->setColumnStretch(1, 1);
    lay->addWidget(info);

    auto* row = new QHBoxLayout;
    row->addStretch();
    Button1 = new QPushButton(S("反结账"), this);
    Button1->setObjectName(S("Button1"));
    Button2 = new QPushButton(S("退出"), this);
    Button2->setObjectName(S("Button2"));
    // Only the button confirms: Enter does not.
    Button1->setAutoDefault(false);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then click
    // one of them.
    Button2->setAutoDefault(false);
    row->addWidget(Button1);
    row->addWidget(Button2);
    lay->addLayout(row);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    auto* keys = new KeyPreview(this);
    keys->bind(Qt::Key_Escape, [this] { reject(); });
    // Qt reports the main Return key and the keypad Enter as two keys, so each needs its own empty
    // handler.
    keys->bind(Qt::Key_Return, [] {});
    keys->bind(Qt::Key_Enter, [] {});
    resize(520, 300);
}

void TF_wx_fjz::showSteps()
{
    // The window lives on the stack: exec() returns when it closes, and the next click starts
    // again at the first step.
    TF_fjzlc steps(this);
    steps.exec();
}

namespace {

struct Step {
    const char* caption;
    const char* text;
};

// One row makes one page, in this order; the constructor takes the page count from the table, so a
// new row needs no other change.
const Step kSteps[] = {
    {"第一步 反结账", "在单据查询窗口中选中要修改的单据，点击“反结账”按钮，确认后该单据回到未结账时的状态。"},
    {"第二步 打开采购、采购退货、销售、销售退货窗口", "打开与该单据同类的单据窗口。"},
    {"第三步 打开选择反结账单据窗口", "在单据窗口中点击“打开”按钮，打开选择单据的窗口。"},
    {"第四步 选择反结账单据", "在“临时保存单据”中选择备注为“反结帐单据:”加原单号的记录。"},
    {"第五步 对结算单的内容进行修改并保存", "修改单据的内容后保存，单据以新的单号重新结账。"},
};

}  // namespace

TF_fjzlc::TF_fjzlc(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("F_fjzlc"));
    setWindowTitle(S("反结账流程"));
    auto* lay = new QVBoxLayout(this);
    Pages = new QStackedWidget(this);
    lay->addWidget(Pages);
    const int n = int(std::size(kSteps));
    for (int i = 0; i < n; ++i) {
        auto* page = new QWidget(Pages);
        // Pages are named from "1" on, the same numbering that page() returns, while the stack
        // counts from 0.
        page->setObjectName(QString::number(i + 1));
        auto* pl = new QVBoxLayout(page);
        auto* box = new QGroupBox(QString::fromUtf8(kSteps[i].caption), page);
        auto* bl = new QVBoxLayout(box);
        auto* t = new QLabel(QString::fromUtf8(kSteps[i].text), box);
        t->setWordWrap(true);
        t->setMinimumHeight(120);
        bl->addWidget(t);
        pl->addWidget(box);
        auto* row = new QHBoxLayout;
        row->addStretch();
        if (i > 0) {
            auto* b = new QPushButton(S("上一步"), page);
            // i is captured by value because the click comes long after the loop has ended. On the
            // third page i is 2, so its buttons lead to indexes 1 and 3.
            connect(b, &QPushButton::clicked, this, [this, i] { Pages->setCurrentIndex(i - 1); });
            row->addWidget(b);
        }
        if (i < n - 1) {
            auto* b = new QPushButton(S("下一步"), page);
            connect(b, &QPushButton::clicked, this, [this, i] { Pages->setCurrentIndex(i + 1); });
            row->addWidget(b);
        } else {
            auto* b = new QPushButton(S("完成"), page);
            connect(b, &QPushButton::clicked, this, &QDialog::accept);
            row->addWidget(b);
        }
        auto* quit = new QPushButton(S("退出"), page);
        connect(quit, &QPushButton::clicked, this, &QDialog::reject);
        row->addWidget(quit);
        pl->addLayout(row);
        Pages->addWidget(page);
    }
    Pages->setCurrentIndex(0);
    resize(480, 260);
}

// Turns the stack's index into the step number: index 0 is step 1.
int TF_fjzlc::page() const { return Pages->currentIndex() + 1; }
