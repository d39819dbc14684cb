#pragma once
// The rights gate of every guarded command: the right at position `pos` of
// group `group` (Rights::Group, 1..7) of the logged-in operator. A denied
// right shows TF_Popedom ("您没有权限操作该功能！") and the caller does
// nothing else.

#include <QDialog>

class TF_Popedom : public QDialog {
    Q_OBJECT
public:
    explicit TF_Popedom(QWidget* parent = nullptr);
};

// True when the operator holds the right; otherwise the prompt was shown.
bool CheckPopedom(int group, int pos);
