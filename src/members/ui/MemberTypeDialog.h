#pragma once
// The member-type dialog (TF_M_TypeBasic): adds or edits one member grade.

#include "db/DbConnection.h"
#include "members/Members.h"

#include <QDialog>

class MoneyEdit;
class QLineEdit;
class QPushButton;

class TF_M_TypeBasic : public QDialog {
    Q_OBJECT
public:
    explicit TF_M_TypeBasic(DbConnection& db, QWidget* parent = nullptr);
    QLineEdit* AdvEdit1;
    MoneyEdit *AdvEdit2, *AdvEdit3, *AdvEdit4, *AdvEdit5;  // rate, start, end, yuan a point
    QPushButton *Button1, *Button2;
    QString OldTypeName;
    int64_t rowId = 0;  // Tag
    void loadForEdit(const ResultSet& rs, int row);
    void Button1Click();

private:
    DbConnection& db_;
};
