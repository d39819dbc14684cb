/*
 * Keeps an INI file in memory as an ordered list of sections with ordered entries, and writes the
 * whole of it back after a change. reload parses the file into sections_; the Read methods look
 * only there, while the writing and erasing methods alter it and then call changed, which saves
 * unless auto-save is off. Names are compared without regard to case, and a search before each
 * insertion keeps them unique.
 */
#include "IniFile.h"

#include "AppPaths.h"

#include <QFile>
#include <QSaveFile>
#include <stdexcept>

IniFile::IniFile(const QString& path) : path_(path) { reload(); }

// Each call reads the file into a separate object. A change made through one object is not seen by
// another until that one calls reload.
IniFile IniFile::sysSetup() { return IniFile(AppPaths::file(QStringLiteral("SysSetup.ini"))); }
IniFile IniFile::sys_Setup() { return IniFile(AppPaths::file(QStringLiteral("Sys_Setup.ini"))); }
IniFile IniFile::grid() { return IniFile(AppPaths::file(QStringLiteral("Grid.ini"))); }

void IniFile::reload()
{
    // Cleared before the file is opened: a file that is missing or cannot be read leaves no
    // sections, and the reads then give their defaults.
    sections_.clear();
    QFile f(path_);
    if (!f.open(QIODevice::ReadOnly)) return;
    QByteArray data = f.readAll();
    if (data.startsWith("\xEF\xBB\xBF")) data.remove(0, 3);
    Section* cur = nullptr;
    for (const QString& raw : QString::fromUtf8(data).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        // Blank and comment lines are not kept in sections_, so the next save writes the file
        // without them.
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // sectionFor may grow the vector and move the sections, so cur is valid only until the
            // next header, where it is set anew. A header that occurs twice continues the first
            // section.
            cur = &sectionFor(line.mid(1, line.size() - 2).trimmed());
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips a line without '=', one with an empty key, and anything before the first header.
        // Only the first '=' divides: "a=b=c" is key "a" with value "b=c".
        if (eq <= 0 || !cur) continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        bool found = false;
        // For a repeated key the later value wins, in the place and spelling of the first.
        for (auto& e : cur->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) { e.value = value; found = true; break; }
        if (!found) cur->entries.push_back({key, value});
    }
}

void IniFile::save() const
{
    QByteArray out;
    for (const auto& s : sections_) {
        out += '[' + s.name.toUtf8() + "]\n";
        for (const auto& e : s.entries) out += e.key.toUtf8() + '=' + e.value.toUtf8() + '\n';
        out += '\n';
    }
    // A file that already holds these bytes, and is the owner's alone, is
    // left as it is: an unchanged save writes and syncs nothing.
    constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                 QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                 QFileDevice::WriteOther | QFileDevice::ExeOther;
    // The permissions are part of the test: a file that others can read is written again even if
    // its bytes are the same.
    if (QFile current(path_); current.open(QIODevice::ReadOnly) && !(current.permissions() & kOthers) &&
                              current.size() == out.size() && current.readAll() == out)
        return;
    // The settings hold protected secrets: the owner's alone.
    QSaveFile f(path_);
    // open creates a temporary file, which is restricted before the first byte goes in; commit
    // then puts it in place of the old file. A failure at any step leaves the old file as it was.
    if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        f.write(out) != out.size() || !f.commit())
        throw std::runtime_error(("无法写入 " + path_).toStdString());
}

void IniFile::changed()
{
    // If save throws, the change stays in memory although the file does not have it.
    if (autoSave_) save();
}

const IniFile::Section* IniFile::findSection(const QString& name) const
{
    for (const auto& s : sections_)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

// Adds the section at the end when it is not there. The reference holds only until sections_ next
// grows or shrinks.
IniFile::Section& IniFile::sectionFor(const QString& name)
{
    for (auto& s : sections_)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0) return s;
    sections_.push_back({name, {}});
    return sections_.back();
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    if (const Section* s = findSection(section))
        for (const auto& e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) return e.value;
    return def;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    bool ok = false;
    // A missing key reads as empty text, which toInt refuses just as it does "12a"; these cases
    // all end in def.
    const int v = ReadString(section, key).toInt(&ok);
    return ok ? v : def;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    // Asked first because a missing key would read as empty text, which is not "0" and would count
    // as true. A key that is present with an empty value does read as true.
    if (!ValueExists(section, key)) return def;
    return ReadString(section, key) != QLatin1String("0");
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& valueIn)
{
    QString value = valueIn;
    // A line break inside a value would end its line in the file, and reload would take the rest
    // for an entry or a header of its own.
    value.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    Section& s = sectionFor(section);
    bool found = false;
    for (auto& e : s.entries)
        if (e.key.compare(key, Qt::CaseInsensitive) == 0) { e.value = value; found = true; break; }
    if (!found) s.entries.push_back({key, value});
    changed();
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::SectionExists(const QString& section) const { return findSection(section) != nullptr; }

bool IniFile::ValueExists(const QString& section, const QString& key) const
{
    if (const Section* s = findSection(section))
        for (const auto& e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QStringList IniFile::ReadSection(const QString& section) const
{
    QStringList keys;
    if (const Section* s = findSection(section))
        for (const auto& e : s->entries) keys << e.key;
    return keys;
}

QStringList IniFile::ReadSections() const
{
    QStringList out;
    for (const auto& s : sections_) out << s.name;
    return out;
}

void IniFile::EraseSection(const QString& section)
{
    for (auto it = sections_.begin(); it != sections_.end(); ++it) {
        if (it->name.compare(section, Qt::CaseInsensitive) == 0) {
            // erase invalidates the iterator, so the method leaves at once; names are unique, so
            // there is no second match. An unknown section saves nothing.
            sections_.erase(it);
            changed();
            return;
        }
    }
}

void IniFile::DeleteKey(const QString& section, const QString& key)
{
    for (auto& s : sections_) {
        if (s.name.compare(section, Qt::CaseInsensitive) != 0) continue;
        for (auto it = s.entries.begin(); it != s.entries.end(); ++it) {
            if (it->key.compare(key, Qt::CaseInsensitive) == 0) {
                // The section stays, even when this was its last key.
                s.entries.erase(it);
                changed();
                return;
            }
        }
    }
}
