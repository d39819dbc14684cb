#pragma once
// Plain INI files of the program folder (UTF-8): SysSetup.ini, Sys_Setup.ini
// and Grid.ini. Sections and keys are found without regard to case and keep
// the order in which they were written. A Boolean is written "1" or "0" and
// read as false only for "0"; a missing key gives the default. Every write
// is saved at once (atomically) unless auto-save is switched off.

#include <QString>
#include <QStringList>
#include <vector>

class IniFile {
public:
    explicit IniFile(const QString& path);

    // The program's three settings files.
    static IniFile sysSetup();   // SysSetup.ini
    static IniFile sys_Setup();  // Sys_Setup.ini
    static IniFile grid();       // Grid.ini

    const QString& path() const { return path_; }

    QString ReadString(const QString& section, const QString& key, const QString& def = QString()) const;
    int ReadInteger(const QString& section, const QString& key, int def = 0) const;
    bool ReadBool(const QString& section, const QString& key, bool def = false) const;
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList ReadSection(const QString& section) const;  // keys
    QStringList ReadSections() const;
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& key);

    void setAutoSave(bool on) { autoSave_ = on; }
    // Writes the file; throws std::runtime_error when it cannot be written.
    void save() const;
    void reload();

private:
    struct Entry {
        QString key, value;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
    };
    const Section* findSection(const QString& name) const;
    Section& sectionFor(const QString& name);
    void changed();

    QString path_;
    std::vector<Section> sections_;
    bool autoSave_ = true;
};
