#pragma once
// TF_Report ("报表设计"): one button per document template; each opens the
// designer on that template of the program folder. Esc and "退出" close.

#include <QDialog>
#include <vector>

class ReportHost;
class QPushButton;

class TF_Report : public QDialog {
    Q_OBJECT
public:
    explicit TF_Report(ReportHost& host, QWidget* parent = nullptr);
    // The buttons in the order of their templates, then "退出".
    std::vector<QPushButton*> buttons;
    QPushButton* button(const QString& caption) const;

private:
    ReportHost& host_;
};

// "设计维修单", "设计估价单", "单据设置", "设计付款单" and the buttons above:
// the designer on the template of that kind.
void designTemplate(ReportHost& host, const QString& kind);
