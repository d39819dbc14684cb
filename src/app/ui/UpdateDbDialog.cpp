/*
 * Runs the schema upgrade on the caller's connection when the button is pressed and reports the
 * result, with the dialog staying open either way. The work happens in the GUI thread.
 */
#include "UpdateDbDialog.h"

#include "core/Messages.h"
#include "db/RmoHelper.h"
#include "db/Schema.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TF_SET_UpdateDB::TF_SET_UpdateDB(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(QStringLiteral("F_SET_UpdateDB"));
    setWindowTitle(QStringLiteral("升级数据库"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("提示：在程序的使用当中如果遇到缺少某个字段，\n\n"
                                       "或者其它的导常错误，可以使用该功能。在升级\n\n"
                                       "数据库时可能需要较长时间，请耐心等待。"),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(Label1);
    Button1 = new QPushButton(QStringLiteral("开始升级数据库"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Enter must not start the upgrade by accident; it takes a click or the space bar.
    Button1->setAutoDefault(false);
    layout->addWidget(Button1);
    connect(Button1, &QPushButton::clicked, this, &TF_SET_UpdateDB::Button1Click);
}

void TF_SET_UpdateDB::Button1Click()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // The progress callback lets the window repaint during the long run. User input is held
        // back, so a second click cannot start another upgrade inside this one.
        Schema::upgrade(db_, true, [](int) { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    } catch (...) {
        QApplication::restoreOverrideCursor();
        // The exception is turned into text here because std::current_exception() only yields it
        // inside the handler.
        messages().error(exceptionText(std::current_exception()));
        return;
    }
    QApplication::restoreOverrideCursor();
    messages().info(QStringLiteral("升级数据库完成！"));
}
