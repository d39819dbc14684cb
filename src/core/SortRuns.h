#pragma once
// Sorting rows that mostly arrive in order already: a list read through an
// index comes as a few ascending runs (one per kind or per index range).
// The runs are merged in pairs instead of sorting the whole; a list in more
// than `maxRuns` runs is sorted. The order of equal elements is not kept.

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

template <typename It, typename Less>
void sortRuns(It first, It last, Less less, size_t maxRuns = 16)
{
    const size_t n = size_t(std::distance(first, last));
    std::vector<size_t> runs{0};
    for (size_t i = 1; i < n; ++i)
        if (less(first[i], first[i - 1])) {
            if (runs.size() == maxRuns) {
                std::sort(first, last, less);
                return;
            }
            runs.push_back(i);
        }
    runs.push_back(n);
    while (runs.size() > 2) {
        std::vector<size_t> merged{0};
        for (size_t k = 2; k < runs.size(); k += 2) {
            std::inplace_merge(first + runs[k - 2], first + runs[k - 1], first + runs[k], less);
            merged.push_back(runs[k]);
        }
        if (runs.size() % 2 == 0) merged.push_back(runs.back());
        runs = std::move(merged);
    }
}
