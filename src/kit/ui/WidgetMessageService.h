#pragma once
// The message service with real boxes (QMessageBox): notices with the
// caption given, questions Yes/No with No preselected.

#include "core/Messages.h"

class WidgetMessageService : public MessageService {
public:
    void show(const QString& text, const QString& caption, Icon icon) override;
    bool ask(const QString& text, const QString& caption) override;
};

// Installs one WidgetMessageService for the whole run.
void installWidgetMessages();
