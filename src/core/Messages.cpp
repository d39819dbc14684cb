/*
 * Holds the message service in use. messages looks at the installed pointer on each call and falls
 * back to the console service, which prints to standard error and declines every question, when
 * none is set.
 */
#include "Messages.h"

#include <cstdio>

namespace {
ConsoleMessageService g_console;
MessageService* g_service = nullptr;
}  // namespace

void ConsoleMessageService::show(const QString& text, const QString& caption, Icon)
{
    std::fprintf(stderr, "[%s] %s\n", caption.toUtf8().constData(), text.toUtf8().constData());
}

bool ConsoleMessageService::ask(const QString& text, const QString& caption)
{
    std::fprintf(stderr, "[%s] %s -> 否\n", caption.toUtf8().constData(), text.toUtf8().constData());
    return false;
}

MessageService& messages() { return g_service ? *g_service : g_console; }
void setMessageService(MessageService* service) { g_service = service; }
