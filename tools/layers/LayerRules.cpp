/*
 * A folder is judged by its path text alone: a trailing "/ui" marks screens, and the rest names
 * the layer or subsystem. check() runs through early returns, each relying on the cases settled
 * above it. Foundation folders are looked up in a table of allowed targets, while business folders
 * are compared by their positions in the two orders.
 */
#include "LayerRules.h"

#include <algorithm>
#include <set>

namespace LayerRules {

const std::vector<std::string> kCoreOrder = {"money", "settings", "goods", "inventory", "sales",
                                             "purchasing", "customers", "members", "repairs", "analyses"};
const std::vector<std::string> kScreenOrder = {"money", "settings", "goods", "inventory", "customers",
                                               "purchasing", "sales", "members", "repairs", "analyses"};

namespace {

// The size test keeps the subtraction from wrapping below zero on short names.
bool isUi(const std::string& folder) { return folder.size() > 3 && folder.compare(folder.size() - 3, 3, "/ui") == 0; }

std::string baseOf(const std::string& folder) { return isUi(folder) ? folder.substr(0, folder.size() - 3) : folder; }

// A missing name gives -1, which would compare as earlier than everything. So each subsystem has
// to stand in both order lists.
int indexIn(const std::vector<std::string>& order, const std::string& name)
{
    const auto it = std::find(order.begin(), order.end(), name);
    return it == order.end() ? -1 : int(it - order.begin());
}

bool isBusiness(const std::string& name) { return indexIn(kCoreOrder, name) >= 0; }

// The foundation's folders and what each may include besides itself.
const std::set<std::string>& foundationAllowed(const std::string& folder)
{
    static const std::set<std::string> none;
    // Each row is complete in itself: nothing is inherited from the folders it lists. A new folder
    // needs a row here and its name in isFoundation().
    static const std::vector<std::pair<std::string, std::set<std::string>>> table = {
        {"core", {}},
        {"db", {"core"}},
        {"db/remote", {"core", "db"}},
        {"devices", {"core"}},
        {"session", {"core", "db", "db/remote", "devices"}},
        {"kit", {"core", "db", "db/remote", "devices", "session"}},
        {"kit/ui", {"core", "db", "db/remote", "devices", "session", "kit"}},
        {"reports", {"core", "db", "db/remote", "devices", "session", "kit"}},
        {"reports/ui", {"core", "db", "db/remote", "devices", "session", "kit", "kit/ui", "reports"}},
    };
    for (const auto& [name, allowed] : table)
        if (name == folder) return allowed;
    return none;
}

bool isFoundation(const std::string& folder)
{
    return folder == "core" || folder == "db" || folder == "db/remote" || folder == "devices" || folder == "session" ||
           folder == "kit" || folder == "kit/ui" || folder == "reports" || folder == "reports/ui";
}

// Foundation folders are matched by their full path, so "db/ui" is unknown although "db" is known.
bool known(const std::string& folder)
{
    const std::string base = baseOf(folder);
    if (base == "app") return true;
    if (isFoundation(folder)) return true;
    return isBusiness(base);
}

}  // namespace

bool isScreenFolder(const std::string& folder) { return isUi(folder); }

std::string folderOf(const std::string& pathBelowSrc)
{
    const auto slash = pathBelowSrc.rfind('/');
    return slash == std::string::npos ? std::string() : pathBelowSrc.substr(0, slash);
}

std::string check(const std::string& from, const std::string& to)
{
    if (from == to) return {};
    if (!known(from)) return "the folder " + from + " has no place in the layer table";
    if (!known(to)) return "the folder " + to + " has no place in the layer table";
    const std::string fromBase = baseOf(from), toBase = baseOf(to);
    if (toBase == "app") return "nothing outside src/app/ includes src/app/ (the program's folder is the top layer)";
    if (fromBase == "app") return {};
    // Past this line a screen target implies a screen source, in the foundation as well as in
    // business folders.
    if (!isUi(from) && isUi(to)) return "a core file of " + from + " includes the screens of " + to;
    if (isFoundation(from)) {
        if (foundationAllowed(from).count(to)) return {};
        return from + " lies below " + to;
    }
    // A business folder.
    if (isFoundation(to)) return {};
    if (to == fromBase) return {};  // a screen of a subsystem uses its own core
    const int core = indexIn(kCoreOrder, toBase);
    if (!isUi(from)) {
        // Strictly earlier only: sales (4) may use goods (2), but not the reverse.
        if (core < indexIn(kCoreOrder, fromBase)) return {};
        return "the core of " + from + " may not use the core of " + to + " (it comes later in the core order)";
    }
    // The core order is tried first for a core target. purchasing/ui may use the sales core (4
    // before 5), yet not sales/ui, which the screen order puts later (6 after 5).
    if (!isUi(to) && core < indexIn(kCoreOrder, fromBase)) return {};
    if (indexIn(kScreenOrder, toBase) < indexIn(kScreenOrder, fromBase)) return {};
    return "the screens of " + fromBase + " may not use " + to + " (it comes later in the screen order)";
}

}  // namespace LayerRules
