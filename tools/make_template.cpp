// Writes the account-set template Tovu_DB: make_template <output path>.

#include "db/Schema.h"

#include <cstdio>
#include <exception>

// Exit status 2 means a wrong argument count, 1 an exception, whose text goes to stderr, and 0
// that writeTemplate() returned without throwing.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_template <output file>\n");
        return 2;
    }
    try {
        Schema::writeTemplate(QString::fromLocal8Bit(argv[1]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_template: %s\n", e.what());
        return 1;
    }
    return 0;
}
