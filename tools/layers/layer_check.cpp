// Checks the includes of src/ against the layer table (LayerRules): every
// `#include "..."` that names a file of the project is resolved (beside the
// including file first, then below src/), and an include against the table
// is printed as file:line with the reason. Two screen files that include
// each other (a .cpp counting with its own header: the sale sheet's unit
// and the sales order's unit, say) are printed too: what both need belongs
// in one of them or a third file. Exit 1 when anything was printed.
//
//   layer_check <src folder>

#include "LayerRules.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>

namespace fs = std::filesystem;

namespace {

std::string below(const fs::path& root, const fs::path& p) { return fs::relative(p, root).generic_string(); }

// A .cpp and its header are one unit: "sales/ui/SaleSheet".
std::string unitOf(const std::string& file)
{
    const auto dot = file.rfind('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: layer_check <src folder>\n";
        return 2;
    }
    const fs::path root = fs::canonical(argv[1]);
    const std::regex include(R"re(^\s*#\s*include\s+"([^"]+)")re");
    std::map<std::string, std::set<std::string>> unitUses;  // unit -> units it includes
    std::map<std::pair<std::string, std::string>, std::string> firstLine;
    int faults = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const std::string ext = entry.path().extension().string();
        if (ext != ".h" && ext != ".cpp") continue;
        const std::string file = below(root, entry.path());
        const std::string from = LayerRules::folderOf(file);
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            const std::string name = m[1];
            fs::path target = entry.path().parent_path() / name;
            if (!fs::exists(target)) target = root / name;
            if (!fs::exists(target)) continue;  // generated or outside the project
            const std::string to = below(root, fs::weakly_canonical(target));
            const std::string where = file + ":" + std::to_string(number);
            const std::string why = LayerRules::check(from, LayerRules::folderOf(to));
            if (!why.empty()) {
                std::cout << where << ": #include \"" << name << "\": " << why << "\n";
                ++faults;
            }
            const std::string a = unitOf(file), b = unitOf(to);
            if (a != b && LayerRules::isScreenFolder(from) && LayerRules::isScreenFolder(LayerRules::folderOf(to)) &&
                unitUses[a].insert(b).second)
                firstLine[{a, b}] = where;
        }
    }
    for (const auto& [a, uses] : unitUses)
        for (const std::string& b : uses) {
            if (a >= b) continue;
            const auto back = unitUses.find(b);
            if (back == unitUses.end() || !back->second.count(a)) continue;
            std::cout << firstLine[{a, b}] << " and " << firstLine[{b, a}] << ": " << a << " and " << b
                      << " include each other\n";
            ++faults;
        }
    if (faults) std::cout << faults << " include(s) against the layer order\n";
    return faults ? 1 : 0;
}
