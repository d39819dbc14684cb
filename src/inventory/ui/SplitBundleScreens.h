#pragma once
// The split screen TF_KC_Cf ("商品拆分", F_KC_Cf) and the bundle screen
// TF_KC_Kb ("捆绑商品", F_KC_Kb): one frame with the roles reversed, and the
// coefficient dialog TF_cfsl they share.

#include "db/DbConnection.h"
#include "inventory/SplitBundle.h"
#include "kit/ui/ScreenRegistry.h"

#include <QDialog>
#include <QWidget>

class DataGrid;
class MoneyEdit;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;

class TF_cfsl : public QDialog {
    Q_OBJECT
public:
    explicit TF_cfsl(QWidget* parent = nullptr);
    QLabel* Label2 = nullptr;  // code
    QLabel* Label4 = nullptr;  // name
    QLabel* Label6 = nullptr;  // brand
    QLabel* Label8 = nullptr;  // model
    QLabel* Label9 = nullptr;  // field caption
    QLabel* Label10 = nullptr;  // note
    MoneyEdit* AdvEdit3 = nullptr;
    Money PartSL;
    int Tag = 0;  // 0 split, 1 bundle
    bool Fkc = false;
    void save();  // 保存(F5)
};

class SplitBundleScreen : public QWidget {
    Q_OBJECT
public:
    SplitBundleScreen(DbConnection& db, SplitBundle::Kind kind, QWidget* parent);

    QLineEdit* AdvEdit1 = nullptr;  // the whole item / product search
    QLabel* Label2 = nullptr;       // name
    QLabel* Label4 = nullptr;       // unit
    QLabel* Label6 = nullptr;       // brand + model
    QLabel* Label8 = nullptr;       // stock
    QLabel* Label10 = nullptr;      // retail price
    MoneyEdit* AdvEdit2 = nullptr;  // quantity
    QComboBox* AdvComboBox1 = nullptr;
    QLineEdit* AdvEdit3 = nullptr;  // the part / component search
    QComboBox* AdvComboBox2 = nullptr;
    DataGrid* DBGridEh1 = nullptr;
    DataGrid* list = nullptr;       // the floating result list
    QFrame* listPanel = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QString number;                 // Label12

    void searchMain();
    void searchLine();
    void choose(int row);
    void changeLine();
    void removeLine();
    bool post();  // 拆分(F5) / 捆绑(F5)

private:
    QString mainWarehouse() const;  // where the whole item / product is searched
    QString lineWarehouse() const;
    void showLines();
    void showList(ResultSet rows, bool forMain);
    bool askCoefficient(const QString& goods, const QString& name, const QString& brand, const QString& model, Money stock, Money& value);
    void clear();
    DbConnection& db_;
    SplitBundle::Kind kind_;
    QString formName_;
    bool listForMain_ = true;
    QString goods_;
    Money stock_;
    std::vector<SplitBundle::Line> lines_;
    std::vector<Money> lineStock_;
};

class TF_KC_Cf : public SplitBundleScreen {
    Q_OBJECT
public:
    explicit TF_KC_Cf(DbConnection& db, QWidget* parent = nullptr) : SplitBundleScreen(db, SplitBundle::Kind::Split, parent) {}
};

class TF_KC_Kb : public SplitBundleScreen {
    Q_OBJECT
public:
    explicit TF_KC_Kb(DbConnection& db, QWidget* parent = nullptr) : SplitBundleScreen(db, SplitBundle::Kind::Bundle, parent) {}
};

void registerSplitBundleScreens();
