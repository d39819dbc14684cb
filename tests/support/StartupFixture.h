#pragma once
// A fresh program folder, recorded messages, an observable process end and a
// scripted account-set chooser for the start-up tests.

#include "TestHome.h"
#include "session/DataModule.h"
#include "core/Messages.h"
#include "devices/ProcessExit.h"
#include "session/Session.h"

#include <functional>
#include <gtest/gtest.h>

struct ScriptedChooser : IAccountChooser {
    int calls = 0;
    int lastTag = -1;
    std::vector<AccountSetRow> lastRows;
    // Index of the row to choose; -1 cancels.
    std::function<int(const std::vector<AccountSetRow>&)> pick = [](const auto&) { return 0; };
    // Chooses the row of that database name (S_Name); none there cancels.
    void choose(const QString& sName)
    {
        pick = [sName](const std::vector<AccountSetRow>& rows) {
            for (size_t i = 0; i < rows.size(); ++i)
                if (rows[i].S_Name == sName) return int(i);
            return -1;
        };
    }
    bool ChooseAccount(int tag, const std::vector<AccountSetRow>& rows, QString& db, QString& name) override
    {
        ++calls;
        lastTag = tag;
        lastRows = rows;
        const int i = pick(rows);
        if (i < 0 || i >= int(rows.size())) return false;
        db = rows[size_t(i)].S_Name;
        name = rows[size_t(i)].DB_Name;
        return true;
    }
};

class StartupFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSession();
        setMessageService(&msgs);
        setEndProcessHook([](int code) { throw ProcessEnded(code); });
    }
    void TearDown() override
    {
        setEndProcessHook({});
        setMessageService(nullptr);
        resetSession();
    }
    // A data module that went through the start road.
    std::unique_ptr<TDM> start()
    {
        auto dm = std::make_unique<TDM>();
        dm->DataModuleCreate(chooser);
        return dm;
    }
    // Another account set in the registry of that data module: its set name
    // (DB_Name) and database name (S_Name).
    static void addAccountSet(TDM& dm, const QString& dbName, const QString& sName)
    {
        NewAccountSetParams p;
        p.DB_Name = dbName;
        p.S_Name = sName;
        AccountSets::create(dm.ADObasicDB(), p);
    }
    // The code the process ended with, -1 when it did not end.
    int endCode(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const ProcessEnded& e) {
            return e.code;
        }
        return -1;
    }

    TestHome home;
    RecordingMessageService msgs;
    ScriptedChooser chooser;
};
