#pragma once
// The one service through which the program shows its message boxes and
// asks its questions. Captions: "系统信息" for notices, "系统提示" for
// questions (Yes/No, No preselected), "保存失败" for a failed save.
// The screens install a service with real boxes; tests install one that
// records what was said and answers as scripted.

#include <QString>
#include <QStringList>
#include <deque>

class MessageService {
public:
    enum class Icon { Information, Warning, Error, Question };
    virtual ~MessageService() = default;
    virtual void show(const QString& text, const QString& caption, Icon icon) = 0;
    // True for Yes. The default answer is No.
    virtual bool ask(const QString& text, const QString& caption) = 0;

    void info(const QString& text) { show(text, QStringLiteral("系统信息"), Icon::Information); }
    void error(const QString& text) { show(text, QStringLiteral("系统信息"), Icon::Error); }
    void saveFailed(const QString& text) { show(text, QStringLiteral("保存失败"), Icon::Information); }
    bool question(const QString& text) { return ask(text, QStringLiteral("系统提示")); }
};

// Writes to standard error and answers every question with No.
class ConsoleMessageService : public MessageService {
public:
    void show(const QString& text, const QString& caption, Icon icon) override;
    bool ask(const QString& text, const QString& caption) override;
};

// For tests: keeps every message and answers from a queue (No when empty).
class RecordingMessageService : public MessageService {
public:
    struct Shown {
        QString text, caption;
        Icon icon;
    };
    std::vector<Shown> shown;
    std::deque<bool> answers;
    void show(const QString& text, const QString& caption, Icon icon) override { shown.push_back({text, caption, icon}); }
    bool ask(const QString& text, const QString& caption) override
    {
        shown.push_back({text, caption, Icon::Question});
        if (answers.empty()) return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    QString last() const { return shown.empty() ? QString() : shown.back().text; }
};

MessageService& messages();
// Null restores the console service. The service is not owned.
void setMessageService(MessageService* service);
