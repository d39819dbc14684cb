#pragma once
// The road of a reverse posting or a deletion started from a document query,
// shared by the sales and the purchase queries: the right, the document, the
// rules that refuse it (read before anything is asked), the confirmation,
// then the one unit of work under the hourglass and its message. The result
// type is the core's (done, refusal, error).

#include "core/Messages.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/Popedom.h"

#include <QString>
#include <functional>

struct DocumentCorrection {
    int group = 0, pos = 0;   // the right (Rights::Group, position)
    QString id;               // the document; empty: nothing happens
    QString doneText;         // "反结账完成！" ...
    QString failCaption;      // "反结账失败" ...
    std::function<QString()> refusal;  // reads only
    std::function<bool()> ask;         // the dialog; false cancels

    // True when the correction was made (its message shown).
    template <class Run>
    bool run(Run&& correction) const
    {
        if (!CheckPopedom(group, pos) || id.isEmpty()) return false;
        if (const QString no = refusal ? refusal() : QString(); !no.isEmpty()) {
            messages().info(no);
            return false;
        }
        if (ask && !ask()) return false;
        const auto r = [&] {
            WaitCursor wait;
            return correction();
        }();
        if (!r.done) {
            if (!r.refusal.isEmpty()) messages().info(r.refusal);
            else messages().show(r.error, failCaption, MessageService::Icon::Information);
            return false;
        }
        messages().info(doneText);
        return true;
    }
};
