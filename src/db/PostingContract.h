#pragma once
// The contract every posting service keeps with its callers (screens, tests
// and the history generator alike). A posting runs in two steps:
//
//   prepare   reads only, before any unit of work: a refusal (nothing is
//             posted; the screen shows it with caption "系统信息" and moves
//             to the control or line named), the questions the operator must
//             answer (caption "系统提示", Yes/No, No preselected, asked in
//             order) and the manual costs to ask for;
//   post      takes the answers, checks again, takes its rows and writes in
//             one unit of work, and says what happened in a PostResult.
//
// No dialog is shown while the unit of work is open: whatever a posting
// asks is asked between the two steps.

#include "core/Money.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace Posting {

// The control a refusal points at, for the screen to move to.
enum class Focus { None, Grid, Partner, Warehouse, ToWarehouse, Handler, Settlement, Amount };

// A goods costed by hand that has no stock row in the warehouse yet: the
// cost dialog shows it with the proposed cost.
struct CostRequest {
    QString goods, name, unit, brandType;
    Money proposed;
};

struct Preparation {
    QString refusal;        // nothing is posted ("系统信息")
    Focus focus = Focus::None;
    int refusalLine = -1;   // the line (0-based, in Auto_ID order) to move the grid to
    QStringList questions;  // asked in order ("系统提示", Yes/No, No preselected)
    std::vector<CostRequest> costs;
    bool ok() const { return refusal.isEmpty(); }
    // Sets the refusal; gives true so that a check can `return refuse(...)`.
    bool refuse(const QString& text, Focus f = Focus::None, int line = -1)
    {
        refusal = text;
        focus = f;
        refusalLine = line;
        return true;
    }
};

struct Answers {
    bool confirmed = false;       // Yes to every question of the preparation
    QHash<QString, Money> costs;  // typed cost per goods; a missing one is a Cancel
};

struct PostResult {
    bool posted = false;
    bool cancelled = false;  // a No to a question
    QString refusal;         // a check refused it ("系统信息"); nothing written
    Focus focus = Focus::None;
    int refusalLine = -1;
    QString error;   // the unit of work failed and was rolled back ("保存失败")
    QString detail;  // the engine's own text behind the error, for the detail and the debug log
    QString useLog;  // the operation log text written
    QString number;  // the document's number

    // Takes the preparation's refusal, or a missing Yes to its questions:
    // false when the posting stops here.
    bool accept(const Preparation& p, const Answers& a)
    {
        if (!p.ok()) {
            refusal = p.refusal;
            focus = p.focus;
            refusalLine = p.refusalLine;
            return false;
        }
        if (!p.questions.isEmpty() && !a.confirmed) {
            cancelled = true;
            return false;
        }
        return true;
    }
};

}  // namespace Posting
