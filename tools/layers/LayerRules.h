#pragma once
// Which folder of src/ may include which. The layers, bottom to top:
//
//   core <- db (db/remote) <- session <- kit <- reports
//        <- business cores <- business screens <- app
//
// devices sit beside db (they use core only). In every folder the core
// files (src/<folder>/) never include screen files (src/<folder>/ui/).
// Business cores may use the cores of the subsystems before them in
// kCoreOrder; business screens may use the screens and cores of the
// subsystems before them in kScreenOrder, and every core their own core
// may use. src/app/ knows every folder and nothing includes it.

#include <string>
#include <vector>

namespace LayerRules {

// The business subsystems in the order their cores may use each other.
extern const std::vector<std::string> kCoreOrder;
// The order in which business screens may use each other's screens.
extern const std::vector<std::string> kScreenOrder;

// The folder of a file given by its path below src/ ("sales/ui/SaleSheet.cpp"
// -> "sales/ui").
std::string folderOf(const std::string& pathBelowSrc);

// A folder of screen files ("sales/ui", "app/ui").
bool isScreenFolder(const std::string& folder);

// Empty when a file of folder `from` may include a file of folder `to`;
// otherwise why not.
std::string check(const std::string& from, const std::string& to);

}  // namespace LayerRules
