/*
 * Edits one of the handset word lists as plain text, one entry to a line. The constructor builds
 * the window for colours; setMode then has to be called before use, because it loads the list and
 * sets Tag, which tells save() where to write. Until then the editor is empty and Tag is 0.
 */
#include "ListEditor.h"

#include "core/Messages.h"
#include "settings/PhoneLists.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }
}  // namespace

TF_Ys_Set::TF_Ys_Set(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(S("F_Ys_Set"));
    setWindowTitle(S("手机颜色设置"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(S("Memo1"));
    Label5 = new QLabel(this);
    Label5->setObjectName(S("Label5"));
    QFont bold = Label5->font();
    bold.setBold(true);
    Label5->setFont(bold);
    Label6 = new QLabel(this);
    Label6->setObjectName(S("Label6"));
    SpeedButton5 = new QToolButton(this);
    SpeedButton5->setObjectName(S("SpeedButton5"));
    SpeedButton5->setText(S("保存"));
    SpeedButton6 = new QToolButton(this);
    SpeedButton6->setObjectName(S("SpeedButton6"));
    SpeedButton6->setText(S("退出"));
    for (QToolButton* b : {SpeedButton5, SpeedButton6}) b->setMinimumWidth(70);

    auto* side = new QVBoxLayout;
    side->addWidget(Label5);
    side->addWidget(Label6);
    side->addStretch();
    side->addWidget(SpeedButton5);
    side->addWidget(SpeedButton6);
    auto* lay = new QHBoxLayout(this);
    lay->addWidget(Memo1, 1);
    lay->addLayout(side);
    resize(340, 300);
    connect(SpeedButton5, &QToolButton::clicked, this, &TF_Ys_Set::save);
    connect(SpeedButton6, &QToolButton::clicked, this, &QDialog::reject);
}

void TF_Ys_Set::setMode(int tag)
{
    Tag = tag;
    QString text = PhoneLists::load(db_, tag);
    // The editor works with bare line feeds, and toPlainText in save() returns them that way, so
    // the text goes back without carriage returns.
    text.replace(S("\r\n"), S("\n"));
    Memo1->setPlainText(text);
    // A tag other than 2 or 3 gets the word for colours, which matches the title set by the
    // constructor.
    const char* word = tag == 2 ? "配置" : tag == 3 ? "功能" : "颜色";
    if (tag == 2) setWindowTitle(S("手机配置"));
    if (tag == 3) setWindowTitle(S("手机功能"));
    const QString w = S(word);
    // The word is split after its first character to fit the narrow column: 颜色 puts 颜 at the end
    // of the second line and 色 at the start of the third.
    Label5->setText(S("编辑手机") + w);
    // Shown as three lines.
    Label6->setText(S("请在左边框中\n编辑，每个") + w.left(1) + S("\n") + w.mid(1) + S("写成一行。"));
}

void TF_Ys_Set::save()
{
    try {
        // Success gives no message and does not close the window; only a failure is reported, and
        // the text stays in the editor.
        PhoneLists::save(db_, Tag, Memo1->toPlainText());
    } catch (const std::exception& e) {
        messages().error(QString::fromUtf8(e.what()));
    }
}
