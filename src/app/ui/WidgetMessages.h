#pragma once
// The message service of the running program: real message boxes owned by
// the active window; questions are Yes/No with No preselected.

#include "app/Messages.h"

class WidgetMessageService : public MessageService {
public:
    void show(const QString& text, const QString& caption, Icon icon) override;
    bool ask(const QString& text, const QString& caption) override;
};
